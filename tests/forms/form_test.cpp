#include "sample_form.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace forms;

namespace {

// Two small windows that note their lifecycle in one shared log.
QStringList lifeLog;

class FormUna : public Form {
public:
    explicit FormUna(WindowKind kind = WindowKind::TopLevel)
        : Form(kind)
    {
        setObjectName(QStringLiteral("FormUna"));
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("txtUna"));
    }
    QLineEdit *field;
    bool refuse = false;
    bool failComingBack = false;
    int resizes = 0;

protected:
    void onLoad() override { lifeLog << objectName() + QStringLiteral(" load"); }
    void onActivate() override { lifeLog << objectName() + QStringLiteral(" activate"); }
    void onDeactivate() override { lifeLog << objectName() + QStringLiteral(" leaves"); }
    void onComeBack() override
    {
        if (failComingBack)
            throw std::runtime_error("Peña: base de datos bloqueada");
        lifeLog << objectName() + QStringLiteral(" back");
    }
    void onQueryUnload(bool &Cancel, UnloadMode mode) override
    {
        lifeLog << objectName() + QStringLiteral(" queryunload %1").arg(mode);
        Cancel = refuse;
    }
    void onUnload(bool &) override { lifeLog << objectName() + QStringLiteral(" unload"); }
    void onResize() override { ++resizes; }
};

class FormDues : public FormUna {
public:
    FormDues()
        : FormUna(WindowKind::MdiChild)
    {
        setObjectName(QStringLiteral("FormDues"));
    }
};

class FormTres : public FormUna {
public:
    FormTres()
        : FormUna(WindowKind::MdiChild)
    {
        setObjectName(QStringLiteral("FormTres"));
    }
};

// A second top-level window, for the modal showings.
class FormQuatre : public FormUna {
public:
    FormQuatre() { setObjectName(QStringLiteral("FormQuatre")); }
};

// A main window of the program's own kind: a form that holds the MDI area.
class FormMain : public FormUna {
public:
    FormMain()
    {
        setObjectName(QStringLiteral("FormMain"));
        area = new QMdiArea(this);
        resize(700, 500);
        area->setGeometry(rect());
    }
    QMdiArea *area;
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class Forms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }
    void SetUp() override { lifeLog.clear(); }
    void TearDown() override
    {
        for (Form *f : loadedForms()) {
            if (auto *una = dynamic_cast<FormUna *>(f))
                una->refuse = false;
            f->unloadForm();
        }
        setMdiArea(nullptr);
        flushDeletes();
    }
};

TEST_F(Forms, LoadedOnFirstUseAndListedInLoadOrder)
{
    FormDues &dues = form<FormDues>();
    FormUna &una = form<FormUna>();
    EXPECT_EQ(&form<FormDues>(), &dues);
    EXPECT_EQ(lifeLog, (QStringList {QStringLiteral("FormDues load"), QStringLiteral("FormUna load")}));
    EXPECT_EQ(loadedForms(), (QList<Form *> {&dues, &una}));
    EXPECT_EQ(loadedForm<FormTres>(), nullptr); // asking does not load
    EXPECT_EQ(loadedForm<FormUna>(), &una);

    una.field->setText(QStringLiteral("lo que tenía"));
    ASSERT_TRUE(dues.unloadForm());
    EXPECT_EQ(loadedForms(), (QList<Form *> {&una}));
    EXPECT_EQ(loadedForm<FormDues>(), nullptr);
    flushDeletes();
    // The next use loads a fresh window, now the newest.
    FormDues &again = form<FormDues>();
    EXPECT_EQ(loadedForms(), (QList<Form *> {&una, &again}));
    EXPECT_EQ(lifeLog.count(QStringLiteral("FormDues load")), 2);
    EXPECT_EQ(una.field->text(), QStringLiteral("lo que tenía"));
}

TEST_F(Forms, QueryUnloadCanKeepTheWindow)
{
    FormUna &una = form<FormUna>();
    una.showForm();
    una.refuse = true;
    EXPECT_FALSE(una.unloadForm());
    EXPECT_TRUE(una.isLoaded());
    EXPECT_TRUE(una.isVisible());
    // The close box asks too, and says so.
    una.close();
    EXPECT_TRUE(una.isLoaded());
    EXPECT_EQ(lifeLog.filter(QStringLiteral("queryunload")),
        (QStringList {QStringLiteral("FormUna queryunload 1"), QStringLiteral("FormUna queryunload 0")}));
    EXPECT_EQ(lifeLog.count(QStringLiteral("FormUna unload")), 0);
    una.refuse = false;
    una.close();
    EXPECT_FALSE(una.isLoaded());
    EXPECT_FALSE(una.isVisible());
    EXPECT_EQ(lifeLog.last(), QStringLiteral("FormUna unload"));
    EXPECT_TRUE(loadedForms().isEmpty());
}

TEST_F(Forms, ChildWindowsOpenInsideTheMainWindow)
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(900, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    setMdiArea(area);

    FormDues &dues = form<FormDues>();
    dues.showForm();
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(area->subWindowList().first()->widget(), &dues);
    EXPECT_EQ(dues.frameWidget(), area->subWindowList().first());
    EXPECT_EQ(activeForm(), &dues);
    FormTres &tres = form<FormTres>();
    tres.showForm();
    EXPECT_EQ(activeForm(), &tres);
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(dues.frameWidget()));
    EXPECT_EQ(activeForm(), &dues);
    // Hidden and shown again, a window runs Activate again.
    dues.hideForm();
    EXPECT_TRUE(dues.isLoaded());
    EXPECT_FALSE(dues.frameWidget()->isVisible());
    dues.showForm();
    EXPECT_EQ(lifeLog.filter(QStringLiteral("activate")),
        (QStringList {QStringLiteral("FormDues activate"), QStringLiteral("FormTres activate"),
            QStringLiteral("FormDues activate"), QStringLiteral("FormTres activate"),
            QStringLiteral("FormDues activate")}));
    // The window that was active is told when another takes its place; a hidden one is not.
    EXPECT_EQ(lifeLog.filter(QStringLiteral("leaves")),
        (QStringList {
            QStringLiteral("FormDues leaves"), QStringLiteral("FormTres leaves"), QStringLiteral("FormTres leaves")}));

    // The sub-window's close box unloads the window inside.
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(tres.frameWidget());
    sub->close();
    EXPECT_FALSE(tres.isLoaded());
    EXPECT_TRUE(lifeLog.contains(QStringLiteral("FormTres queryunload 0")));
    flushDeletes();
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(loadedForms(), (QList<Form *> {&dues}));
}

TEST_F(Forms, TopLevelWindowsRunActivateWhenTheyBecomeActive)
{
    FormUna &una = form<FormUna>();
    una.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&una));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    una.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&una));
    // A window that is no form in between does not count as a change of window.
    EXPECT_EQ(lifeLog.filter(QStringLiteral("activate")), QStringList {QStringLiteral("FormUna activate")});
    EXPECT_EQ(activeForm(), &una);
    una.hideForm();
    EXPECT_EQ(activeForm(), nullptr);
    una.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&una));
    EXPECT_EQ(lifeLog.filter(QStringLiteral("activate")).size(), 2);
}

TEST_F(Forms, KeyPreviewLetsTheWindowSeeKeysFirst)
{
    FormUna &una = form<FormUna>();
    QStringList seen;
    una.events(&una).keyDown = [&seen](int &KeyCode, int) { seen << QStringLiteral("form %1").arg(KeyCode); };
    una.events(una.field).keyDown = [&seen](int &KeyCode, int) { seen << QStringLiteral("field %1").arg(KeyCode); };
    QTest::keyClick(una.field, Qt::Key_F5);
    EXPECT_EQ(seen, QStringList {QStringLiteral("field 116")});
    una.setKeyPreview(true);
    seen.clear();
    QTest::keyClick(una.field, Qt::Key_F5);
    EXPECT_EQ(seen, (QStringList {QStringLiteral("form 116"), QStringLiteral("field 116")}));
    // KeyCode 0 in the window keeps the key from the control.
    una.events(&una).keyDown = [](int &KeyCode, int) { KeyCode = 0; };
    seen.clear();
    QTest::keyClick(una.field, Qt::Key_Left);
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(Forms, ModalWindowsAreDrivenByTheScript)
{
    test::ModalScript modal;
    test::MsgBoxRecorder messages;
    QString typed;
    modal.then([&typed](Form &shown) {
        auto &una = static_cast<FormUna &>(shown);
        EXPECT_TRUE(una.isVisible());
        QTest::keyClicks(una.field, QStringLiteral("2008"));
        typed = una.field->text();
        MsgBox(QStringLiteral("dentro"), vbInformation);
        una.hideForm();
    });
    FormUna &una = form<FormUna>();
    una.showModal();
    EXPECT_EQ(typed, QStringLiteral("2008"));
    EXPECT_FALSE(una.isVisible());
    EXPECT_TRUE(una.isLoaded());
    // No action queued: the window is shown and hidden at once.
    una.showModal();
    EXPECT_FALSE(una.isVisible());
    EXPECT_EQ(modal.shown(), (QStringList {QStringLiteral("FormUna"), QStringLiteral("FormUna")}));
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("dentro")});
}

// A modal window unloaded while something run inside its loop waits on
// its own events (a close typed by another program, a box): the window its
// loop still serves stays until the loop ends, and goes then. Deleted
// inside it, the loop went on with a freed window and the program crashed.
TEST_F(Forms, AModalWindowUnloadedInsideItsLoopGoesOnlyWhenTheLoopEnds)
{
    test::ModalScript modal;
    QPointer<Form> during;
    bool aliveAtTheEnd = false;
    modal.then([&](Form &shown) {
        during = &shown;
        QEventLoop inner;
        QTimer::singleShot(0, &shown, [&] {
            EXPECT_TRUE(shown.unloadForm());
            QTimer::singleShot(0, &inner, &QEventLoop::quit);
        });
        inner.exec();
        // Deferred deletions posted inside run here, at the loop's level.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
        aliveAtTheEnd = !during.isNull();
    });
    form<FormUna>().showModal();
    EXPECT_TRUE(aliveAtTheEnd);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(during.isNull()) << "an unloaded window goes once its loop ends";
    EXPECT_EQ(loadedForm<FormUna>(), nullptr);
}

TEST_F(Forms, AModalWindowWithNoScriptDoesNotWaitHeadless)
{
    FormUna &una = form<FormUna>();
    una.showModal(); // would wait for a user; headless it returns
    EXPECT_FALSE(una.isVisible());
    EXPECT_TRUE(una.isLoaded());
}

TEST_F(Forms, ResizeRunsOnceLoaded)
{
    FormUna &una = form<FormUna>();
    una.resize(300, 200);
    una.showForm();
    const int before = una.resizes;
    una.resize(500, 400);
    EXPECT_EQ(una.resizes, before + 1);
}

TEST_F(Forms, NewChildWindowsOpenWholeInsideTheAreaCascaded)
{
    FormMain &main = form<FormMain>();
    main.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    setMdiArea(main.area);
    FormDues &dues = form<FormDues>();
    dues.resize(520, 330);
    dues.showForm();
    FormTres &tres = form<FormTres>();
    tres.resize(520, 330);
    tres.showForm();
    const QRect room = main.area->viewport()->rect();
    const QWidget *first = dues.frameWidget(), *second = tres.frameWidget();
    EXPECT_TRUE(room.contains(first->geometry())) << first->x() << "," << first->y();
    EXPECT_TRUE(room.contains(second->geometry())) << second->x() << "," << second->y();
    // Each a step down and right of the one before, where a step still fits.
    EXPECT_EQ(first->pos(), QPoint(0, 0));
    EXPECT_GT(second->x(), first->x());
    EXPECT_GT(second->y(), first->y());
    // One that no step of the cascade holds whole opens at the top left.
    tres.unloadForm();
    dues.frameWidget()->resize(room.width() - 10, room.height() - 10);
    FormTres &big = form<FormTres>();
    big.resize(room.width() - 20, room.height() - 40);
    big.showForm();
    EXPECT_EQ(big.frameWidget()->pos(), QPoint(0, 0));
}

TEST_F(Forms, AMessageAnsweredOverAChildWindowIsNoActivation)
{
    FormMain &main = form<FormMain>();
    main.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    setMdiArea(main.area);
    // The main window's activation reaches every child window inside it:
    // the one behind is no more activated by it than the one in front.
    form<FormTres>().showForm();
    FormDues &dues = form<FormDues>();
    dues.showForm();
    lifeLog.clear();
    // A box takes the activation and gives it back to the main window.
    QWidget box;
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.hide();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_TRUE(lifeLog.filter(QStringLiteral("activate")).isEmpty()) << lifeLog.join(u',').toStdString();
    EXPECT_EQ(activeForm(), &dues);
}

// Back from another program, which may have changed what any window shows:
// every window shown reads again, the one in front first, none activated by
// it. One hidden, disabled as it works or midway through a handler is left
// alone, and a failure in one stays there: the others read all the same. The
// program's first activation is no coming back.
TEST_F(Forms, EveryWindowShownReadsAgainAsTheUserComesBack)
{
    FormMain &main = form<FormMain>();
    main.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    setMdiArea(main.area);
    FormTres &tres = form<FormTres>();
    tres.showForm();
    FormDues &dues = form<FormDues>();
    dues.showForm();
    form<FormQuatre>(); // loaded, never shown
    ASSERT_EQ(activeForm(), &dues);
    const auto comingBack = [] {
        lifeLog.clear();
        test::backFromAnotherProgram();
        return lifeLog.join(u',').toStdString();
    };

    const QSignalSpy read(&tres, &Form::readOnComingBack);
    EXPECT_EQ(comingBack(), "FormDues back,FormMain back,FormTres back");
    EXPECT_EQ(read.count(), 1);
    EXPECT_EQ(activeForm(), &dues);

    tres.setEnabled(false);
    EXPECT_EQ(comingBack(), "FormDues back,FormMain back");
    tres.setEnabled(true);
    guarded(&tres, [&] { EXPECT_EQ(comingBack(), "FormDues back,FormMain back"); });
    EXPECT_EQ(read.count(), 1);

    test::MsgBoxRecorder messages;
    dues.failComingBack = true;
    EXPECT_EQ(comingBack(), "FormMain back,FormTres back");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages().front().text.indexOf(QStringLiteral("Peña")), -1);
    dues.failComingBack = false;

    tres.hideForm();
    EXPECT_EQ(comingBack(), "FormDues back,FormMain back");

    // Made active with no leaving before it, as the program is at its start: no coming back.
    lifeLog.clear();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(lifeLog.join(u',').toStdString(), "");
}

// A child window hidden or closed takes no more keys: a field of it given
// the focus afterwards (a window's own road after its hiding) hands the
// keyboard to the field the user had in the child window in front, or to the
// main window when none is left; typed keys reach none of its fields.
TEST_F(Forms, AHiddenChildWindowHandsTheKeyboardOnToTheWindowInFront)
{
    FormMain &main = form<FormMain>();
    main.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    setMdiArea(main.area);
    FormTres &tres = form<FormTres>();
    tres.showForm();
    tres.field->setFocus();
    FormDues &dues = form<FormDues>();
    dues.showForm();
    dues.field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), dues.field);

    dues.hideForm();
    EXPECT_EQ(QApplication::focusWidget(), tres.field);
    dues.field->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), tres.field);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    EXPECT_EQ(dues.field->text(), QString());
    EXPECT_EQ(tres.field->text(), QStringLiteral("7"));

    // None left in front: the main window has it.
    ASSERT_TRUE(tres.unloadForm());
    EXPECT_TRUE(!QApplication::focusWidget() || QApplication::focusWidget() == &main);
    dues.field->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), &main);

    // Shown again, the window takes the keyboard as before.
    dues.showForm();
    dues.field->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), dues.field);
}

// A child window disabled while it works gives its field the keyboard again
// the moment it is enabled, before anything else can take it; its lists
// drop down meanwhile by no focus nor call.
TEST_F(Forms, AWindowEnabledAfterItsWorkGivesItsFieldTheKeyboardAtOnce)
{
    FormMain &main = form<FormMain>();
    main.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    setMdiArea(main.area);
    FormDues &dues = form<FormDues>();
    auto *list = new ComboBox(&dues);
    list->addItems({QStringLiteral("COMPRAS"), QStringLiteral("TRIBUTOS")});
    dues.showForm();
    dues.field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), dues.field);
    {
        const KeptField kept(dues);
        dues.setEnabled(false);
        EXPECT_NE(QApplication::focusWidget(), dues.field);
        dues.setEnabled(true);
        EXPECT_EQ(QApplication::focusWidget(), dues.field);
        list->dropDown();
        EXPECT_FALSE(list->view()->isVisible());
    }
    list->dropDown();
    EXPECT_TRUE(list->view()->isVisible());
    list->hidePopup();
}

// A list of a window that will not close when asked (its own close refused)
// while another window becomes the active one: it is asked once, and the
// program goes on with the window now in front.
TEST_F(Forms, AListThatWillNotCloseIsAskedOnceAsItsWindowStopsBeingActive)
{
    class Stubborn : public QWidget {
    public:
        explicit Stubborn(QWidget *parent)
            : QWidget(parent, Qt::Popup)
        {
        }
        int asked = 0;
        bool gives = false;

    protected:
        void closeEvent(QCloseEvent *event) override
        {
            ++asked;
            // Closing all the same after many askings, so that a loop asking for ever ends the test.
            if (gives || asked > 100)
                event->accept();
            else
                event->ignore();
        }
    };
    FormMain &main = form<FormMain>();
    main.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    setMdiArea(main.area);
    FormDues &dues = form<FormDues>();
    dues.showForm();
    auto *list = new Stubborn(&dues);
    list->resize(100, 80);
    list->show();
    ASSERT_EQ(QApplication::activePopupWidget(), list);
    FormTres &tres = form<FormTres>();
    tres.showForm();
    EXPECT_EQ(list->asked, 1);
    EXPECT_EQ(activeForm(), &tres);
    EXPECT_TRUE(lifeLog.contains(QStringLiteral("FormTres activate"))) << lifeLog.join(u',').toStdString();
    list->gives = true;
    list->close();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// An Alt key (Alt and a letter or digit) that no menu's or window's command
// took types nothing: the window's KeyDown sees it, no KeyPress, no text.
// A character that Alt gives on its own (AltGr, Option) is typed.
TEST_F(Forms, AnAltKeyThatNamesNoCommandTypesNothing)
{
    FormUna &una = form<FormUna>();
    una.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&una));
    QStringList seen;
    ControlEvents &e = una.events(una.field);
    e.keyDown = [&seen](int &KeyCode, int Shift) { seen << QStringLiteral("down %1 %2").arg(KeyCode).arg(Shift); };
    e.keyPress = [&seen](int &KeyAscii) { seen << QStringLiteral("press %1").arg(KeyAscii); };
    QTest::keyClick(una.field, Qt::Key_G, Qt::AltModifier);
    QTest::keyClick(una.field, Qt::Key_7, Qt::AltModifier);
    EXPECT_EQ(una.field->text(), QString());
    EXPECT_EQ(seen,
        (QStringList {QStringLiteral("down 18 4"), QStringLiteral("down 71 4"), QStringLiteral("down 18 4"),
            QStringLiteral("down 55 4")}));
    seen.clear();
    QTest::sendKeyEvent(QTest::Click, una.field, Qt::Key_2, QStringLiteral("@"), Qt::AltModifier);
    QTest::sendKeyEvent(
        QTest::Click, una.field, Qt::Key_E, QString(QChar(0x20ac)), Qt::AltModifier | Qt::ControlModifier);
    QTest::keyClick(una.field, Qt::Key_G);
    EXPECT_EQ(una.field->text(), QStringLiteral("@") + QChar(0x20ac) + QStringLiteral("g"));
    EXPECT_EQ(seen.filter(QStringLiteral("press")),
        (QStringList {QStringLiteral("press 64"), QStringLiteral("press 128"), QStringLiteral("press 103")}));
}

TEST_F(Forms, AModalWindowOpensCentredOnTheWindowItIsShownFrom)
{
    test::ModalScript modal;
    QRect shownAt;
    modal.then([&shownAt](Form &shown) { shownAt = shown.frameGeometry(); });
    modal.then([&shownAt](Form &shown) { shownAt = shown.frameGeometry(); });
    FormUna &una = form<FormUna>();
    una.setGeometry(150, 120, 600, 420);
    una.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&una));
    FormQuatre &quatre = form<FormQuatre>();
    quatre.resize(300, 200);
    quatre.showModal();
    EXPECT_LE((shownAt.center() - una.frameGeometry().center()).manhattanLength(), 2)
        << shownAt.x() << "," << shownAt.y();
    // Shown from no window, it opens in the middle of the screen.
    una.hideForm();
    QApplication::setActiveWindow(nullptr);
    quatre.showModal();
    const QRect screen = quatre.screen()->availableGeometry();
    EXPECT_LE((shownAt.center() - screen.center()).manhattanLength(), 2) << shownAt.x() << "," << shownAt.y();
}

TEST_F(Forms, AShortMessageGetsABoxWideEnoughForItsTitle)
{
    const std::unique_ptr<QMessageBox> box = messageBox(QStringLiteral("Hecho."), vbOKOnly);
    box->show();
    EXPECT_GE(box->width(), twipsToPixels(MessageBoxMinWidthTwips));
    box->hide();
    // The answers stay with their buttons.
    const std::unique_ptr<QMessageBox> question = messageBox(QStringLiteral("¿Seguro?"), vbYesNo + vbDefaultButton2);
    EXPECT_EQ(question->defaultButton()->property("velmoraAnswer").toInt(), vbNo);
    EXPECT_EQ(question->buttons().size(), 2);
}
