// The trap under every handler: a handler that throws is told in a critical
// message, the window is left usable (pointer, enabled, status text) and the
// next event runs as usual.
#include "platform/forms/trap.h"

#include "platform/forms/busy.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "platform/text/currency.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace forms;
using strings::str;

namespace {

// Makes handlers of several kinds throw on purpose and checks what remains afterwards. The window
// here offers two fields, a button, a grid and a replaceable close handler, enough to raise each
// event under test. The fixture opens it afresh and records the message boxes; the tests arm a
// handler, trigger its event, then read the recorder, the pointer, the window's enabled state and
// the status panel. Pointer and status panel belong to the whole application, so they are reset
// between runs.
class FormTrampa : public Form {
public:
    FormTrampa()
    {
        setObjectName(QStringLiteral("FormTrampa"));
        auto *layout = new QVBoxLayout(this);
        txtA = new QLineEdit(this);
        txtA->setObjectName(QStringLiteral("txtA"));
        txtB = new QLineEdit(this);
        txtB->setObjectName(QStringLiteral("txtB"));
        btnA = new QPushButton(QStringLiteral("A"), this);
        btnA->setObjectName(QStringLiteral("btnA"));
        grid = new FlexGrid(this);
        grid->setObjectName(QStringLiteral("grid"));
        // Rows 1 and 2 are both needed: the EnterCell case moves from one to the other so that
        // each trigger enters a new cell.
        grid->setRowCount(3);
        grid->setColumnCount(2);
        for (QWidget *w : {static_cast<QWidget *>(txtA), static_cast<QWidget *>(txtB), static_cast<QWidget *>(btnA),
                 static_cast<QWidget *>(grid)})
            layout->addWidget(w);
        resize(300, 300);
    }
    QLineEdit *txtA;
    QLineEdit *txtB;
    QPushButton *btnA;
    FlexGrid *grid;
    std::function<void()> queryUnload;

protected:
    void onQueryUnload(bool &, UnloadMode) override
    {
        // Calling an empty std::function throws, which would itself look like a failing handler.
        if (queryUnload)
            queryUnload();
    }
};

class Trap : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }
    void SetUp() override
    {
        w = &form<FormTrampa>();
        w->showForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        statusPanels().clear();
    }
    void TearDown() override
    {
        // Unloading may ask onQueryUnload, and a handler left from a test would run then, with
        // references to locals that no longer exist.
        w->queryUnload = nullptr;
        w->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The busy pointer is the application's and outlives the window, so a test that failed
        // midway could pass it on to the next.
        setBusyPointer(false);
    }
    // The text the trap is expected to show: the general sentence, then a blank line and the
    // exception's words. For something without words, such as a thrown 42, the sentence stands
    // alone.
    static QString message(const QString &words)
    {
        return words.isEmpty() ? str(9100) : str(9100) + QStringLiteral("\n\n") + words;
    }

    FormTrampa *w = nullptr;
    test::MsgBoxRecorder messages;
};

TEST_F(Trap, AFailingHandlerIsToldAndTheNextEventRuns)
{
    using Handler = std::function<void()>;
    struct Case {
        const char *event;
        // Hangs the given handler on the event, dropping the event's own arguments where it has
        // some.
        std::function<void(FormTrampa &, Handler)> arm;
        // Runs twice for each case and must raise the event both times.
        std::function<void(FormTrampa &)> trigger;
        std::function<void()> raise;
        const char *words;
        bool disablesWindow; // not from a focus handler, whose window would lose the focus again
    } cases[] = {
        {"KeyPress", [](FormTrampa &f, Handler h) { f.events(f.txtA).keyPress = [h](int &) { h(); }; },
            [](FormTrampa &f) { QTest::keyClick(f.txtA, Qt::Key_X); }, [] { throw std::runtime_error("disco lleno"); },
            "disco lleno", true},
        {"Click", [](FormTrampa &f, Handler h) { f.events(f.btnA).click = h; },
            [](FormTrampa &f) { QTest::mouseClick(f.btnA, Qt::LeftButton); },
            [] { throw text::CurrencyError("importe fuera de rango"); }, "importe fuera de rango", true},
        {"LostFocus", [](FormTrampa &f, Handler h) { f.events(f.txtA).lostFocus = h; },
            [](FormTrampa &f) {
                // Goes to txtA first so that there is a focus to lose; after an earlier trigger it
                // may be on txtB.
                f.txtA->setFocus();
                f.txtB->setFocus();
            },
            [] { throw 42; }, "", false},
        {"Validate", [](FormTrampa &f, Handler h) { f.events(f.txtA).validate = [h](bool &) { h(); }; },
            [](FormTrampa &f) {
                f.txtA->setFocus();
                f.txtB->setFocus();
            },
            [] { throw std::logic_error("sin cuenta"); }, "sin cuenta", false},
        {"EnterCell", [](FormTrampa &f, Handler h) { f.events(f.grid).enterCell = h; },
            [](FormTrampa &f) { f.grid->setRow(f.grid->currentRow() == 1 ? 2 : 1); },
            [] { throw std::runtime_error("fila perdida"); }, "fila perdida", true},
        {"QueryUnload", [](FormTrampa &f, Handler h) { f.queryUnload = h; }, [](FormTrampa &f) { f.close(); },
            [] { throw std::runtime_error("no se puede cerrar"); }, "no se puede cerrar", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event);
        // SetUp has already run once for the test. Closing and reopening by hand gives each case a
        // window with no handlers from the case before.
        TearDown();
        SetUp();
        // The recorder lives as long as the whole test, while the counts below are for one case.
        messages.clear();
        int runs = 0;
        bool failNext = true;
        c.arm(*w, [&] {
            ++runs;
            // exchange gives the old value and stores false: the first run goes on to fail, the
            // second returns here.
            if (!std::exchange(failNext, false))
                return;
            // A long command under way: busy, its window disabled, a status text.
            BusyPointer busy;
            // Set on top of the scoped pointer. Unwinding ends only the scoped one, so this one is
            // left for the trap to clear.
            setBusyPointer(true);
            statusPanels().setText(StatusPanels::Status, QStringLiteral("Procesando..."));
            if (c.disablesWindow)
                w->setEnabled(false);
            c.raise();
        });
        c.trigger(*w);
        EXPECT_EQ(runs, 1);
        // An assertion that stops the test, since the next line reads the first message.
        ASSERT_EQ(messages.texts(), QStringList {message(QString::fromUtf8(c.words))});
        EXPECT_EQ(messages.messages()[0].style, vbCritical);
        EXPECT_TRUE(w->isEnabled());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(statusPanels().text(StatusPanels::Status), QString());

        c.trigger(*w);
        EXPECT_EQ(runs, 2);
        // Still the one message: the second run came through and ended normally.
        EXPECT_EQ(messages.texts().size(), 1);
    }
}

TEST_F(Trap, AHandlerThatFailsInsideAnotherLeavesTheOuterOneItsPointer)
{
    w->events(w->txtB).change = [] { throw std::runtime_error("fallo interior"); };
    bool outerEnded = false;
    w->events(w->btnA).click = [&] {
        BusyPointer busy;
        // setText runs the Change handler at once, inside the Click. Its exception must stop at
        // the inner trap, or the two lines below would never run.
        w->txtB->setText(QStringLiteral("x")); // its Change fails and is trapped there
        setBusyPointer(true); // busy until the command says otherwise
        outerEnded = true;
    };
    QTest::mouseClick(w->btnA, Qt::LeftButton);
    EXPECT_TRUE(outerEnded);
    EXPECT_EQ(messages.texts(), QStringList {message(QStringLiteral("fallo interior"))});
    // The busy pointer the trap ended does not end the one set after it.
    EXPECT_TRUE(isBusyPointer());
    setBusyPointer(false);
    // One call was enough to bring the normal pointer back, so the inner trap left no extra cursor
    // on Qt's stack.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Trap, AWindowsOwnSlotsRunInIt)
{
    QAction command(w);
    int clean = 0;
    // trapped wraps a function as a slot. The count rises before the throw, so the failed run is
    // counted too and two triggers give 2.
    QObject::connect(&command, &QAction::triggered, w, trapped(w, [&] {
        if (++clean == 1)
            throw std::runtime_error("orden fallida");
    }));
    // A slot given the signal's arguments.
    QObject::connect(&command, &QAction::toggled, w, trapped(w, [](bool on) {
        if (on)
            throw std::runtime_error("marcada");
    }));
    command.trigger();
    command.trigger();
    EXPECT_EQ(clean, 2);
    // Must come first: an action that is not checkable emits no toggled. setChecked emits toggled
    // but not triggered, so the first slot stays quiet.
    command.setCheckable(true);
    command.setChecked(true);
    EXPECT_EQ(
        messages.texts(), (QStringList {message(QStringLiteral("orden fallida")), message(QStringLiteral("marcada"))}));
    // guarded runs the function at once and tells whether it ended without an exception. It also
    // takes a null window.
    EXPECT_FALSE(guarded(w, [] { throw std::runtime_error("directa"); }));
    EXPECT_TRUE(guarded(nullptr, [] {}));
}

} // namespace
