// Every message of every window that asks one, from every road that asks it
// (a key that saves, Enter in the last field or slot, Escape, a button), on a
// real display (tests/support/real_display.h): once the message is answered,
// the window that asked is in front and active, the keyboard is in the field
// the message names or in the one the user was in, the next key lands there,
// and Escape does what it does in that window (asks its question, drops the
// edit or closes it). One table, one program: a change to one window's
// messages breaks its row, never another's unseen.
#include "real_display_fixture.h"

#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "registers/parties.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/named_party.h"
#include "shell/main_window/FormMDI.h"
#include "shell/main_window/menus.h"
#include "tests/support/controls.h"
#include "tests/support/real_display.h"
#include "tests/support/test_rows.h"
#include "treasury/other_movements.h"
#include "treasury/staging.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <optional>
#include <vector>

namespace {

using forms::test::child;
using strings::str;
using testsupport::controls::editOf;
using text::Currency;
using text::Date;

// One key or line of text through the X server, the program's events
// running meanwhile; what it leads to is waited for by the caller.
void xdo(const QStringList &args)
{
    // The process lives on the stack and is waited for until it has ended, so each keystroke or
    // click has been sent before the next helper runs, and no two of them overlap.
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    // The wait runs the event loop, so the windows take the events just sent and the timers, such
    // as the one in Boxes, go on meanwhile. ASSERT leaves this function only: the caller
    // continues, and learns of it from HasFatalFailure.
    ASSERT_TRUE(QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}
// The name is an X key name as xdotool takes it, alone or with modifiers: "Return", "KP_Add" (the
// plus of the numeric pad), "ctrl+a". It goes to whatever has the keyboard on the display, not to
// a chosen widget.
void key(const QString &name)
{
    xdo({QStringLiteral("key"), name});
}
// The 20 are milliseconds between characters. As with key(), the text lands wherever the keyboard
// is, so the caller first waits until the right field has it.
void type(const QString &text)
{
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}
// A click at a point of a widget, its middle by default.
void click(const QWidget *w, std::optional<QPoint> point = std::nullopt)
{
    // Qt gives the point in its own screen units and xdotool takes pixels of the display; the two
    // agree at a scale factor of 1. The widget must be on the screen and uncovered at that point,
    // since the click reaches whatever is drawn there.
    const QPoint at = w->mapToGlobal(point.value_or(w->rect().center()));
    // No --sync: a pointer already there would wait for ever for a move.
    xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
        QStringLiteral("1")});
}
// A toolbar's button, by its key, clicked.
void clickButton(const forms::Form &w, const char *toolbar, const char *key)
{
    // The key is the action's object name. The widget clicked is the one the toolbar made for that
    // action, so the press goes through focus and mouse handling as a user's does, which
    // triggering the action would skip.
    auto *bar = child<QToolBar>(&w, toolbar);
    click(bar->widgetForAction(child<QAction>(bar, key)));
}

// Answers each message box, as it comes, by a click on the button of the
// next answer given (OK once they are spent), and keeps its text.
class Boxes {
public:
    // Must be made before the key or click that brings the box: a message box runs its own event
    // loop inside the program's handler, and what still works there is this timer, already
    // started. One object at a time, as two would both click on the same box.
    explicit Boxes(QList<int> answers)
        : m_answers(std::move(answers))
    {
        // Polls every 20 ms instead of waiting for a signal, since the box is made deep inside the
        // program's code and nothing here is told of it.
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The click goes to a point of the screen, so the box has to be visible and the active
            // window first; otherwise the press could reach the window beneath. Any other modal
            // window fails the cast and is left alone.
            if (!box || box == m_answered || !box->isVisible() || QApplication::activeWindow() != box)
                return;
            // The box can stay up for a tick or two after its button was pressed. Without this
            // mark such a tick would add its text again and use up the answer meant for the next
            // box.
            m_answered = box;
            texts << box->text();
            // With answers {OK, No} the first box gets OK, the second No, and a third would get OK
            // again. An unexpected extra box is therefore closed, and shows as the last text,
            // which run() compares.
            const int answer = m_answers.isEmpty() ? forms::vbOK : m_answers.takeFirst();
            // Buttons are told apart by the answer stored in their property, not by their caption,
            // so the same row works in Spanish and in Catalan.
            for (QAbstractButton *b : box->buttons())
                if (b->property("velmoraAnswer").toInt() == answer)
                    return click(b);
            // A box without the wanted button is a failure, but it is still closed: left up, it
            // would hold the program in its loop and no later key would reach a window.
            ADD_FAILURE() << "no button answers " << answer << " in: " << box->text().toStdString();
            box->reject();
        });
        m_timer.start();
    }
    // n boxes answered and none up.
    bool answered(qsizetype n)
    {
        // The text is kept before the button is pressed, so the count alone would be true with the
        // last box still up; the second condition waits for it to go. More than n boxes pass too,
        // and the caller then looks at the last one. Returns false after 10 s.
        return QTest::qWaitFor([&] { return texts.size() >= n && !QApplication::activeModalWidget(); }, 10000);
    }
    // In the order the boxes came; read by the caller once answered() has returned.
    QStringList texts;

private:
    // Used up from the front, one for each box.
    QList<int> m_answers;
    // A member, so the polling ends with the object: its lambda holds this and must not run after
    // it.
    QTimer m_timer;
    // A QPointer, not a plain pointer: it turns null when the box is destroyed, so a later box
    // made at the same address is not taken for the one already answered.
    QPointer<QMessageBox> m_answered;
};

// What Escape does in a window after the message: asks its question (the
// text it begins with), or does something else that shows it reached the window.
struct Escape {
    // Not empty: Escape must bring this question, it is answered No, and did is not looked at. The
    // text is fixed when the row is built, in the language set at that moment, so rows for another
    // language have to be built after the switch.
    QString asks;
    // Asked again and again for up to 3 s after Escape, so it must be cheap and change nothing.
    std::function<bool()> did; // when it asks nothing
};

// One case of the table, carried out by RealMessages::run in the order prepare, ask, answers,
// text, field, next key, Escape, undo, more. Its steps are functions because the rows are built
// before the windows exist: each reads the window pointer, and text() the language, when the row
// runs. What a lambda holds by reference must therefore outlive runAll.
struct Row {
    std::string what; // window, message and road, as a failure names the row
    const char *window;
    std::function<void()> prepare; // the window in front with the entry, the user's field with the keyboard
    std::function<void()> ask; // the key or button
    // Also sets how many boxes run() waits for: two answers, two boxes. An empty list still waits
    // for one.
    QList<int> answers; // the boxes', in order
    // Called after the boxes were answered, and compared with the beginning of the last one only.
    std::function<QString()> text; // how the last box begins
    // Called after the message too, so it may depend on what the window shows by then, as the last
    // visible slot of the purchases window does.
    std::function<QWidget *()> field; // the field with the keyboard afterwards
    Escape escape;
    std::function<void()> more = {}; // what else the row holds to
};

// The fixture that carries out the rows. Windows are kept from row to row where they stay open, so
// a row may find what the one before it left; each test sets mdi before its first row.
class RealMessages : public apptest::ProgramTest {
protected:
    // The working window in front, opened by its routine when it is not.
    forms::Form &front(void (*open)(), const char *name)
    {
        // A window already in front is used as it stands, which keeps its contents and spares a
        // new opening. One that Escape closed in the row before is no longer visible and goes
        // through its routine again.
        forms::Form *w = forms::activeForm();
        if (w && w->objectName() == QLatin1String(name) && w->isVisible())
            return *w;
        return openWindow(open, name);
    }
    forms::Form &frontRegistered(const char *name)
    {
        // For windows reached by their name in the registry, with no opening routine called here;
        // brought forward with showForm when hidden or behind another.
        forms::Form *w = shell::registeredWindow(QLatin1String(name));
        EXPECT_TRUE(w);
        if (forms::activeForm() != w || !w->isVisible())
            openWindow([w] { w->showForm(); }, name);
        return *w;
    }

    // A party of the year's register by its name, 0 for none.
    qint32 partyKey(bool client, const QString &name) const
    {
        // Table and column names cannot be bound as parameters, so they are put in from fixed
        // words; the party's name is bound. min gives the lowest key where several rows share the
        // name, and coalesce turns the NULL of no match into 0.
        return static_cast<qint32>(dao::Database::open(company.yearDir() / "gest.mdb")
                                       .scalar(QStringLiteral("SELECT coalesce(min(%1), 0) FROM %2 WHERE nom = ?")
                                                   .arg(QLatin1String(client ? "client" : "proveidor"),
                                                       QLatin1String(client ? "Clients" : "Proveidors")),
                                           {name})
                                       .toLong());
    }
    qint32 clientKey(const QString &name) const { return partyKey(true, name); }
    // Whether a window's party list offers a line of that text.
    static bool offers(forms::Form &w, const char *list, const QString &name)
    {
        // The whole line must equal the name; a line that merely contains it does not count.
        auto *l = child<forms::ListBox>(&w, list);
        for (int i = 0; i < l->count(); ++i)
            if (l->lineText(i) == name)
                return true;
        return false;
    }

    // The field the user is in, with the keyboard.
    static void focus(QWidget *field)
    {
        // The keyboard moves at once only if the window is active; on a real display the window
        // manager may take a moment, hence the wait. A miss is an EXPECT, so the row goes on and
        // its own checks tell the rest.
        field->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }, 3000))
            << named(QApplication::focusWidget()).toStdString();
    }

    // A key typed in the field lands there; what undoes it, to run once Escape was seen.
    std::function<void()> nextKeyLandsIn(QWidget *field)
    {
        // Each kind of control shows a received key in its own way: a text by changing, a grid or
        // list by moving its row, a closed choice by moving its index. The key is really typed,
        // since a control may be named as the focus and still not be the one that gets it.
        if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            const QString before = edit->text();
            // A digit is taken by name fields and amount fields alike. The check is just that the
            // text changed, because the 7 may be added to it or replace a selection: "120,00"
            // selected as a whole becomes "7".
            type(QStringLiteral("7"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return edit->text() != before; }, 3000)) << before.toStdString();
            // Handed back, not run here: Escape is to be tried with the keyed text still in the
            // field. The lambda holds the plain pointer, so the control has to outlive Escape; a
            // window that Escape merely hides keeps it.
            return [edit, before] { edit->setText(before); };
        }
        if (auto *grid = qobject_cast<forms::FlexGrid *>(field)) {
            // Up needs a row above that can be chosen. That is why the listings choose their row 2
            // and not the first, and why the billing row adds two lines and stands on the second.
            const int row = grid->currentRow();
            key(QStringLiteral("Up"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return grid->currentRow() == row - 1; }, 3000)) << row;
            // Nothing typed, nothing to put back; the row stays where the key moved it.
            return [] {};
        }
        if (auto *list = qobject_cast<forms::ListBox *>(field)) {
            const int row = list->currentRow();
            key(QStringLiteral("Down"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return list->currentRow() != row; }, 3000)) << row;
            return [] {};
        }
        // Comes before the general combo case, which would match it as well: an editable box takes
        // a typed character as text, so its text is what tells, not its index.
        if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->isEditable()) {
            const QString before = combo->currentText();
            type(QStringLiteral("7"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return combo->currentText() != before; }, 3000)) << before.toStdString();
            return [combo, before] { combo->setEditText(before); };
        }
        if (auto *combo = qobject_cast<QComboBox *>(field)) {
            // Down in a closed box moves the choice by one without dropping the list. From index
            // -1 it goes to 0, so a box with nothing chosen works too, as long as it holds one
            // line.
            const int index = combo->currentIndex();
            key(QStringLiteral("Down"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return combo->currentIndex() != index; }, 3000)) << index;
            // The key must have worked the box itself and not an open list, which would take the
            // Escape that follows.
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            return [combo, index] { combo->setCurrentIndex(index); };
        }
        // A control of a kind not handled above fails the row aloud instead of passing untested.
        ADD_FAILURE() << "no next key for " << named(field).toStdString();
        return [] {};
    }

    // Carries out one row. The order matters: the box answerer exists before the key that asks,
    // the focus is judged before the next key is typed, Escape comes while that key's change is
    // still in the field, and the change is undone before the row's own checks.
    void run(const Row &r)
    {
        // Puts the row's name on every failure below, those inside its lambdas and the helpers
        // included.
        SCOPED_TRACE(r.what);
        r.prepare();
        // An ASSERT inside prepare leaves just that lambda; this is where it stops the row, before
        // a key is sent to a window that is not ready.
        if (HasFatalFailure())
            return;
        {
            // In a block of its own so that its timer is gone before Escape: the question Escape
            // brings is answered by a second Boxes, with No.
            Boxes boxes(r.answers);
            r.ask();
            // On failure the texts so far, whether a box is still up and who has the keyboard are
            // told, which separates a message that did not come from one that was not closed.
            ASSERT_TRUE(boxes.answered(std::max<qsizetype>(1, r.answers.size())))
                << boxes.texts.join(QLatin1Char('|')).toStdString()
                << " up: " << (QApplication::activeModalWidget() ? "a box" : "none") << " focus "
                << named(QApplication::focusWidget()).toStdString();
            ASSERT_FALSE(boxes.texts.isEmpty());
            // With two boxes it is the second that counts: for 6641 followed by 638, the text
            // compared is 638's.
            EXPECT_TRUE(boxes.texts.back().startsWith(r.text())) << boxes.texts.back().toStdString();
        }
        // Looked up now, not before the message; the pointer is then used until the end of the
        // row.
        QWidget *field = r.field();
        // The keyboard given back may wait for the main window's activation.
        static_cast<void>(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }, 2000));
        // Time for a late change of focus to arrive: a field that gets the keyboard and loses it
        // again at once must not pass.
        QTest::qWait(100);
        // No list left dropped by the way back to the field; an open one would swallow the next
        // key.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::activeWindow(), mdi);
        EXPECT_EQ(frontWindow(*mdi), QLatin1String(r.window));
        // Compared by window and control name, so a failure reads as names and not as addresses.
        // ASSERT, because the next key typed elsewhere would change another field and spoil the
        // rows that follow.
        ASSERT_EQ(named(QApplication::focusWidget()), named(field));
        const auto undo = nextKeyLandsIn(field);
        // The question is answered No, which must leave the entry, the window in front and the
        // keyboard in the same field.
        if (!r.escape.asks.isEmpty()) {
            Boxes boxes({forms::vbNo});
            key(QStringLiteral("Escape"));
            ASSERT_TRUE(boxes.answered(1));
            EXPECT_TRUE(boxes.texts.front().startsWith(r.escape.asks)) << boxes.texts.front().toStdString();
            // The result is dropped on purpose: the comparison that follows judges, and names both
            // fields when they differ.
            static_cast<void>(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }, 2000));
            EXPECT_EQ(named(QApplication::focusWidget()), named(field));
            EXPECT_EQ(frontWindow(*mdi), QLatin1String(r.window));
        } else {
            key(QStringLiteral("Escape"));
            // Given 3 s, as the closing of a window or the end of an edit happens some events
            // after the key.
            EXPECT_TRUE(QTest::qWaitFor(r.escape.did, 3000));
        }
        // After Escape, so that more() sees the field with the text it had once the message was
        // answered.
        undo();
        if (r.more)
            r.more();
    }

    // Every row, a failing one told and passed over, as long as no box of it stays up.
    void runAll(const std::vector<Row> &rows)
    {
        for (const Row &r : rows) {
            run(r);
            // A box still up holds the whole program: the following rows would send their keys to
            // it and fail for no reason of their own.
            if (QApplication::activeModalWidget()) {
                ADD_FAILURE() << r.what << ": a box stays up, the rows after it not run";
                return;
            }
        }
    }

    // The main window. Set by each test from openYear; run() compares the active window with it.
    shell::FormMDI *mdi = nullptr;
};

// Runs in three batches: the windows with billing off, the billing rows with it on, then the sales
// rows in Catalan. Each batch is built right before it runs, since the rows fix the Escape
// question's text and the stored counts when they are built. The locals below are shared by
// reference with the rows.
TEST_F(RealMessages, AfterEveryMessageTheKeyboardIsWhereTheUserWasInTheWindowThatAsked)
{
    VELMORA_ON_REAL_DISPLAY();
    testsupport::CompanyOptions o;
    o.treasury = true;
    o.billing = true; // the company's billing file made, the module off until the billing rows
    mdi = &openYear(o);
    shell::app().company.FacturacioActiva = false;
    const std::filesystem::path year = company.yearDir();
    addClient(QStringLiteral("CLIENTE ALFA"));
    // A second client, because the deletion rows want at least two lines in the list and Down then
    // needs one to go to.
    addClient(QStringLiteral("GARCÍA E HIJOS"));
    // Deleted by another program while the sales window asks, one for each language's rows.
    addClient(QStringLiteral("PEÑA Y GARCÍA, S.L."));
    addClient(QStringLiteral("MUÑOZ I FILLS, S.L."));
    testsupport::addSupplier(year, {.nom = QStringLiteral("ACME")});
    // The second supplier, for the same reason.
    testsupport::addSupplier(year, {.nom = QStringLiteral("PEÑA HERMANOS")});
    {
        // The name is looked for again by statementRow, to tell this account from the one the
        // set-up made.
        dao::Database::open(year / "tesorer.mdb")
            .execute(QStringLiteral("INSERT INTO entidades (Grup, entidad) VALUES (572, 'BANCO RURAL')"));
        dao::Database::open(year / "Comptes.mdb")
            .execute(QStringLiteral(
                "INSERT INTO Otras (Grup, NomGrup, NomCompte, Tipus) VALUES (173, 'Otras', 'PRÉSTAMO', 'P')"));
        // Two references, as the register's deletion row needs; the billing row that wants an
        // unknown one types NADA, which is neither of them.
        dao::Database::open(company.companyFile("fact.mdb"))
            .execute(QStringLiteral("INSERT INTO Referencias (Referencia, Descripcion, Precio) VALUES (?, ?, ?), "
                                    "(?, ?, ?)"),
                {QStringLiteral("TOR-1"), QStringLiteral("Tornillo"), Currency::fromUnits(2), QStringLiteral("TUE-1"),
                    QStringLiteral("Tuerca"), Currency::fromUnits(1)});
    }
    // Two cash movements of other entries, for the statement.
    for (const qint32 entry : {11, 12}) {
        testsupport::Movement m;
        m.data = Date(2008, 3, 14);
        // "Ingreso 11" and "Ingreso 12": statementRow finds its row by this first word. Two of
        // them, because one of the statement's rows deletes one for good.
        m.concepto = QStringLiteral("Ingreso %1").arg(entry);
        m.D = Currency::fromUnits(50);
        m.Otros = entry;
        testsupport::addMovement(year, m);
    }
    // Two other entries, for their query.
    for (const char *words : {"Traspaso 1", "Traspaso 2"}) {
        // Two, so that the query has a row 2 to stand on and a row above it for the Up key.
        treasury::OtherMovement e;
        e.data = Date(2008, 3, 15);
        e.concepto = QLatin1String(words);
        e.Importe = Currency::fromUnits(20);
        e.cta_sale_tesoreria = 1;
        e.cta_entra_tesoreria = 2;
        treasury::saveOtherMovement(company.yearContext(), e, std::nullopt);
    }
    // A receivable and a payable staged, and a receivable pending.
    for (const char *side : {"Out", "In", "Out"}) {
        testsupport::PortfolioRow p;
        p.data = Date(2008, 2, 1);
        // Decides which party column gets the 1: the client's for Out, the supplier's for the
        // other side.
        p.In_Out = QLatin1String(side);
        (p.In_Out == QLatin1String("Out") ? p.cliente : p.proveedor) = 1;
        p.Factura = QStringLiteral("F-1");
        p.Total = Currency::fromUnits(100);
        // In a new year the keys run 1, 2, 3, so the third, an Out row, is the one left unstaged.
        // The collections window then has a staged row for its posting and a pending one of 100
        // for staging.
        const qint32 id = testsupport::addPortfolioRow(year, p);
        if (id != 3)
            treasury::stageRow(company.yearContext(), id, Currency());
    }

    const auto line = [](forms::Form &w, const char *name) { return child<QLineEdit>(&w, name); };
    // str is called when the row runs, so the text is in the language of that moment; str(25) is
    // what these questions have after their own text.
    const auto question = [](int n) { return [n] { return str(n) + str(25); }; };
    // The same for messages compared by their own text alone.
    const auto message = [](int n) { return [n] { return str(n); }; };
    // Built here, with the first language still set; the sales rows, which run in both languages,
    // make their own.
    const Escape dropsTheEntry {str(618) + str(25), {}};
    std::vector<Row> rows;

    // The issued-invoice window, in Spanish and in Catalan: the breakdown's
    // question and refusal asked by Enter in the last slot lost the keyboard.
    forms::Form *sales = nullptr;
    // Makes a row's prepare. The parameters are copied into it, as it runs long after this call
    // has returned. The breakdown is 100 at 16 %, which makes 116: a total of 116,00 agrees and
    // brings no question, 120,00 is above it and brings 644, and 100,00 is below it and brings
    // 923.
    const auto salesEntry = [&](const char *total, QWidget *(*at)(forms::Form &), QString client = {}) {
        return [&, total, at, client] {
            sales = &front(shell::Obre_Vendes, "FormVendes");
            fillEntry(*sales, QLatin1String(total));
            if (!client.isEmpty())
                child<QLineEdit>(sales, "txtClient")->setText(client);
            // The focus moves before the slots are written: leaving the total fills them by
            // itself, and would overwrite what was put in earlier.
            focus(at(*sales));
            // After the total, left, broke itself down: 100 at 16 %, nothing else.
            for (int slot = 1; slot <= 3; ++slot) {
                // Every slot is written, the unused ones with 0, so nothing of an earlier row's
                // breakdown counts in the sum.
                editOf(*sales, "txtBase", slot)->setText(slot == 1 ? QStringLiteral("100,00") : QStringLiteral("0,00"));
                editOf(*sales, "txtIVA", slot)->setText(slot == 1 ? QStringLiteral("16,00") : QStringLiteral("0"));
                editOf(*sales, "txtRE", slot)->setText(QStringLiteral("0"));
            }
        };
    };
    // Functions of the window, not pointers, as the window does not exist yet when the rows are
    // built.
    const auto lastSlot = [](forms::Form &w) -> QWidget * { return editOf(w, "txtBase", 3); };
    const auto salesTotal = [](forms::Form &w) -> QWidget * { return child<QLineEdit>(&w, "txtTotal"); };
    // Gives a row's field: the name is kept and the control looked up in the window when the row
    // asks for it.
    const auto inSales = [&](const char *name) { return [&, name]() -> QWidget * { return line(*sales, name); }; };
    // To be called with the language already set. The argument just labels the rows and chooses
    // the client to be deleted.
    const auto salesRows = [&](const char *language) {
        const std::string in = std::string(", ") + language;
        const Escape entryDropped {str(618) + str(25), {}}; // in the language of the rows
        // Read while the rows are built, before the first of them runs. The rows before the last
        // one must store nothing, so the last one, which saves, expects exactly one more.
        const qint64 saved = storedRows("FrasOUT.mdb", "FrasOut");
        const auto noClient = [&] { child<QLineEdit>(sales, "txtClient")->clear(); };
        // The client is cleared after the entry was filled in, as filling it would write the
        // client again.
        rows.push_back({"sales: 638 no client, save key" + in, "FormVendes",
            [&, prepare = salesEntry("116,00", salesTotal), noClient] {
                prepare();
                noClient();
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK}, message(638), inSales("txtClient"), entryDropped});
        rows.push_back({"sales: 641 no sales type, save key" + in, "FormVendes",
            [&, prepare = salesEntry("116,00", salesTotal)] {
                prepare();
                child<QLineEdit>(sales, "txtTipus")->clear();
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK}, message(641), inSales("txtTipus"), entryDropped});
        rows.push_back({"sales: 643 a total of 0, save key" + in, "FormVendes",
            [&, prepare = salesEntry("116,00", lastSlot)] {
                // The total is changed while the keyboard is in the last slot: the refusal has to
                // bring it to the total, so a window that merely left the focus alone would fail.
                prepare();
                child<QLineEdit>(sales, "txtTotal")->setText(QStringLiteral("0"));
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK}, message(643), inSales("txtTotal"), entryDropped});
        // 120 against a breakdown of 116: asked, and No must put the keyboard back in the slot,
        // not in the total.
        rows.push_back({"sales: 644 answered No, Enter in the last slot" + in, "FormVendes",
            salesEntry("120,00", lastSlot), [] { key(QStringLiteral("Return")); }, {forms::vbNo}, message(644),
            [&] { return editOf(*sales, "txtBase", 3); }, entryDropped});
        // 116 broken down for a total of 100: refused with a single button, the entry kept.
        rows.push_back({"sales: 923 a breakdown above the total, Enter in the last slot" + in, "FormVendes",
            salesEntry("100,00", lastSlot), [] { key(QStringLiteral("Return")); }, {forms::vbOK}, message(923),
            [&] { return editOf(*sales, "txtBase", 3); }, entryDropped});
        rows.push_back({"sales: 644 answered No, save key in the last slot" + in, "FormVendes",
            salesEntry("120,00", lastSlot), [] { key(QStringLiteral("KP_Add")); }, {forms::vbNo}, message(644),
            [&] { return editOf(*sales, "txtBase", 3); }, entryDropped});
        // Here Escape is itself the key that asks. After the No, run() sends it once more and
        // expects the same question again.
        rows.push_back({"sales: 618 answered No, Escape" + in, "FormVendes", salesEntry("116,00", salesTotal),
            [] { key(QStringLiteral("Escape")); }, {forms::vbNo}, question(618), inSales("txtTotal"), entryDropped});
        // Two boxes in a row: the first is closed with OK, the second is the refusal whose field
        // gets the keyboard.
        rows.push_back({"sales: 6641 then 638 no client, the save button" + in, "FormVendes",
            [&, prepare = salesEntry("116,00", salesTotal), noClient] {
                prepare();
                noClient();
            },
            [&] { clickButton(*sales, "Toolbar1", "Guardar"); }, {forms::vbOK, forms::vbOK}, message(638),
            inSales("txtClient"), entryDropped});
        // The client deleted by another program while the question is up: the
        // save refuses it naming it as the checks would, the entry stays, the
        // keyboard in the client's field, and the list no longer offers it.
        const QString gone = QLatin1String(language) == QLatin1String("es") ? QStringLiteral("PEÑA Y GARCÍA, S.L.")
                                                                            : QStringLiteral("MUÑOZ I FILLS, S.L.");
        // Read before the row runs: once the client is deleted its key can no longer be looked up,
        // and the expected message names it.
        const qint32 goneKey = clientKey(gone);
        // The total of 120 is there to make the window ask: while the question waits for its Yes,
        // the client can vanish between the checks and the writing.
        rows.push_back({"sales: 644 answered Yes, the client deleted meanwhile: named" + in, "FormVendes",
            salesEntry("120,00", lastSlot, gone),
            [this, gone] {
                // Started before the key, because the question holds the program in its own loop
                // and what still runs there is a timer. It belongs to the main window, so it goes
                // with it should the question not come.
                auto *watch = new QTimer(mdi);
                // Ticks each 5 ms where Boxes looks each 20 ms, to have the row deleted before Yes
                // is pressed.
                watch->setInterval(5);
                QObject::connect(watch, &QTimer::timeout, [this, watch, gone] {
                    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    // Waits for the question itself; a different box leaves the client where it
                    // is.
                    if (!box || !box->text().startsWith(str(644)))
                        return;
                    testsupport::writeByHand(dao::Database::open(company.yearDir() / "gest.mdb"),
                        QStringLiteral("DELETE FROM Clients WHERE nom = ?"), {gone});
                    watch->stop();
                    // deleteLater, as the timer is still inside its own signal here.
                    watch->deleteLater();
                });
                watch->start();
                key(QStringLiteral("Return"));
            },
            {forms::vbYes, forms::vbOK},
            [gone, goneKey] { return shell::partyGoneText(shell::PartyKind::Client, gone, goneKey); },
            inSales("txtClient"), entryDropped,
            [&, saved, gone] {
                // Nothing stored, the name still in the field, and the list filled anew without
                // it.
                EXPECT_EQ(storedRows("FrasOUT.mdb", "FrasOut"), saved);
                EXPECT_EQ(child<QLineEdit>(sales, "txtClient")->text(), gone);
                EXPECT_FALSE(offers(*sales, "ListClients", gone));
            }});
        // Last of the sales rows, as it is the one that saves: the count then moves and the entry
        // is replaced by an empty one, with the keyboard in its day.
        rows.push_back({"sales: 644 answered Yes, Enter in the last slot: saved, the next entry's day" + in,
            "FormVendes", salesEntry("120,00", lastSlot), [] { key(QStringLiteral("Return")); }, {forms::vbYes},
            message(644), inSales("txtDia"), entryDropped,
            [this, saved] { EXPECT_EQ(storedRows("FrasOUT.mdb", "FrasOut"), saved + 1); }});
    };

    // The received-invoice window, opened by its key, its group picked by
    // the keys: no message drops its list nor changes the group.
    forms::Form *purchases = nullptr;
    // Set by the first purchases row, which picks the group by keys, and compared by the rows
    // after it; that row has to stay first.
    int picked = -1;
    // Counts how often the group gets the keyboard after it was picked. A pointer, because it can
    // be made only once the window and its group exist.
    std::unique_ptr<apptest::FocusCount> groupTaken;
    // What the purchases rows hold to: the list closed, the group not focused once since it was
    // picked, its choice unchanged.
    const auto groupAsPicked = [&] {
        auto *group = child<forms::ComboBox>(purchases, "ComboOP");
        EXPECT_FALSE(group->view()->isVisible());
        EXPECT_EQ(groupTaken->count, 0);
        EXPECT_EQ(group->currentIndex(), picked) << group->currentText().toStdString();
    };
    const auto inPurchases
        = [&](const char *name) { return [&, name]() -> QWidget * { return line(*purchases, name); }; };
    // Fills in everything but the group, which has to stay as the keys picked it. The breakdown is
    // 100 at 21 %, which makes 121: 150,00 is above it and brings 644, 100,00 is below it and
    // brings 923.
    const auto purchaseEntry = [&](const char *total, const char *at) {
        return [&, total, at] {
            purchases = &front(shell::Obre_Compres, "FormCompres");
            line(*purchases, "txtDia")->setText(QStringLiteral("12"));
            line(*purchases, "txtMes")->setText(QStringLiteral("3"));
            line(*purchases, "txtProveidor")->setText(QStringLiteral("ACME"));
            auto *accounts = child<forms::ListBox>(purchases, "ListDespeses");
            // The account's name is taken from the list's first line, so the field holds an
            // account the window really offers.
            accounts->setListIndex(0);
            line(*purchases, "txtDespesa")->setText(accounts->selectedText());
            line(*purchases, "txtdescripcio")->setText(QStringLiteral("F1"));
            line(*purchases, "txtTotal")->setText(QLatin1String(total));
            // The panel with the slots must be shown and on top first: a hidden field cannot take
            // the keyboard.
            child<QWidget>(purchases, "PanelIVA")->show();
            child<QWidget>(purchases, "PanelIVA")->raise();
            // Before the slots are written, for the same reason as in the sales window: leaving
            // the total breaks it down anew.
            focus(line(*purchases, at));
            // After the total, left, broke itself down: 100 at 21 %, nothing else.
            for (int slot = 1; slot <= 4; ++slot) {
                line(*purchases, qPrintable(QStringLiteral("txtBase%1").arg(slot)))
                    ->setText(slot == 1 ? QStringLiteral("100,00") : QStringLiteral("0"));
                line(*purchases, qPrintable(QStringLiteral("txtIVA%1").arg(slot)))
                    ->setText(slot == 1 ? QStringLiteral("21,00") : QStringLiteral("0"));
            }
        };
    };
    // The window may show fewer than four slots, and the last one shown is where Enter ends the
    // entry. With slots 1 and 2 shown and 3 and 4 hidden it gives "txtBase2". isHidden tells of
    // the slot itself, whether or not the panel around it is up.
    const auto lastPurchaseSlot = [&]() -> QString {
        QString last = QStringLiteral("txtBase1");
        for (int slot = 2; slot <= 4; ++slot)
            if (!line(*purchases, qPrintable(QStringLiteral("txtBase%1").arg(slot)))->isHidden())
                last = QStringLiteral("txtBase%1").arg(slot);
        return last;
    };
    const auto purchaseRows = [&] {
        rows.push_back({"purchases: 720 no supplier, save key", "FormCompres",
            [&] {
                // Opened with its key as the user does, not through front(): the row is also about
                // where the keyboard is when the window has just opened.
                purchases = &openWindow([] { key(QStringLiteral("F6")); }, "FormCompres");
                // Opened with the keyboard in the group, its list closed: Down chooses the next.
                auto *group = child<forms::ComboBox>(purchases, "ComboOP");
                ASSERT_EQ(QApplication::focusWidget(), group);
                ASSERT_FALSE(group->view()->isVisible());
                // Down must move the choice with the list still closed; Enter then accepts it and
                // goes on to the day.
                key(QStringLiteral("Down"));
                key(QStringLiteral("Return"));
                // The wait ends when the group shows text 6624, and only then is its index noted
                // as the one to keep.
                ASSERT_TRUE(QTest::qWaitFor([&] { return group->currentText() == str(6624); }, 3000));
                picked = group->currentIndex();
                // Day and month, each ended with Enter, must lead to the supplier, which stays
                // empty: that is what the save key then refuses.
                for (const char *typed : {"12", "3"}) {
                    type(QLatin1String(typed));
                    key(QStringLiteral("Return"));
                }
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return QApplication::focusWidget() == line(*purchases, "txtProveidor"); }, 3000));
                // Made after the keyboard has left the group, so the picking itself is not counted
                // and the expected number is 0.
                groupTaken = std::make_unique<apptest::FocusCount>(group);
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK}, message(720), inPurchases("txtProveidor"),
            dropsTheEntry,
            [&] {
                // A letter and Enter typed next leave the group as picked.
                type(QStringLiteral("t"));
                key(QStringLiteral("Return"));
                // Time for a wrongly moved focus or choice to show itself before it is judged.
                QTest::qWait(100);
                groupAsPicked();
            }});
        rows.push_back({"purchases: 722 no account, save key", "FormCompres",
            [&] {
                // purchaseEntry returns a function, and the second pair of brackets runs it at
                // once. The account is emptied after that, as the entry fills it in.
                purchaseEntry("150,00", "txtBase1")();
                line(*purchases, "txtDespesa")->clear();
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK}, message(722), inPurchases("txtDespesa"),
            dropsTheEntry, groupAsPicked});
        rows.push_back({"purchases: 643 a total of 0, save key", "FormCompres",
            [&] {
                purchaseEntry("150,00", "txtBase1")();
                line(*purchases, "txtTotal")->setText(QStringLiteral("0"));
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK}, message(643), inPurchases("txtTotal"), dropsTheEntry,
            groupAsPicked});
        rows.push_back({"purchases: 644 answered No, save key in a slot", "FormCompres",
            purchaseEntry("150,00", "txtBase1"), [] { key(QStringLiteral("KP_Add")); }, {forms::vbNo}, message(644),
            inPurchases("txtBase1"), dropsTheEntry, groupAsPicked});
        rows.push_back({"purchases: 618 answered No, Escape", "FormCompres", purchaseEntry("150,00", "txtBase1"),
            [] { key(QStringLiteral("Escape")); }, {forms::vbNo}, question(618), inPurchases("txtBase1"), dropsTheEntry,
            groupAsPicked});
        rows.push_back({"purchases: 644 answered No, Enter in the last slot", "FormCompres",
            [&] {
                purchaseEntry("150,00", "txtBase1")();
                // The slot is chosen after the entry was filled in, when the panel is up and shows
                // how many slots there are.
                focus(line(*purchases, qPrintable(lastPurchaseSlot())));
            },
            [] { key(QStringLiteral("Return")); }, {forms::vbNo}, message(644),
            [&]() -> QWidget * { return line(*purchases, qPrintable(lastPurchaseSlot())); }, dropsTheEntry,
            groupAsPicked});
        rows.push_back({"purchases: 923 a breakdown above the total, Enter in the last slot", "FormCompres",
            [&] {
                purchaseEntry("100,00", "txtBase1")();
                focus(line(*purchases, qPrintable(lastPurchaseSlot())));
            },
            [] { key(QStringLiteral("Return")); }, {forms::vbOK}, message(923),
            [&]() -> QWidget * { return line(*purchases, qPrintable(lastPurchaseSlot())); }, dropsTheEntry,
            groupAsPicked});
        // The button brings 6641 first and the question second. The keyboard was in the total, so
        // it must come back there after the No.
        rows.push_back({"purchases: 6641 then 644 answered No, the save button", "FormCompres",
            purchaseEntry("150,00", "txtTotal"), [&] { clickButton(*purchases, "Toolbar1", "Guardar"); },
            {forms::vbOK, forms::vbNo}, message(644), inPurchases("txtTotal"), dropsTheEntry, groupAsPicked});
        rows.push_back({"purchases: 644 answered Yes, save key: saved, the next entry's day", "FormCompres",
            purchaseEntry("150,00", "txtBase1"), [] { key(QStringLiteral("KP_Add")); }, {forms::vbYes}, message(644),
            inPurchases("txtDia"), dropsTheEntry,
            [&] {
                // Exactly one: this is the purchases row that saves, and nothing was stored before
                // it. It stands last for that reason.
                EXPECT_EQ(storedRows("FrasIN.mdb", "FrasIN"), 1);
                groupAsPicked();
            }});
    };

    // The disbursement window: the refusals name their fields, the bank's
    // with its list closed.
    forms::Form *disbursements = nullptr;
    // Looked up as a plain widget, since the field may be an edit or the bank's combo box.
    const auto inDisbursements
        = [&](const char *name) { return [&, name]() -> QWidget * { return child<QWidget>(disbursements, name); }; };
    // The bank's box is left at index 0, which the window treats as no bank chosen: a save with it
    // there is refused with 6678.
    const auto disbursement = [&](const char *client, const char *total, const char *at) {
        return [&, client, total, at] {
            // Opened with its key combination when it is not in front already.
            disbursements = &front([] { key(QStringLiteral("ctrl+s")); }, "FormSuplidos");
            line(*disbursements, "txtDia")->setText(QStringLiteral("12"));
            line(*disbursements, "txtMes")->setText(QStringLiteral("3"));
            line(*disbursements, "txtClient")->setText(QLatin1String(client));
            line(*disbursements, "txtdescripcio")->setText(QStringLiteral("F1"));
            line(*disbursements, "txtTotal")->setText(QLatin1String(total));
            child<forms::ComboBox>(disbursements, "ListEntitats")->setCurrentIndex(0);
            focus(child<QWidget>(disbursements, at));
        };
    };
    const auto disbursementRows = [&] {
        rows.push_back({"disbursements: 638 no counterpart, save key", "FormSuplidos", disbursement("", "", "txtMes"),
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK}, message(638), inDisbursements("txtClient"),
            dropsTheEntry});
        // The counterpart is typed and accepted by keys, and three Enters must end in the total.
        // The bank rows that follow do not fill the entry again: they go on with what this row
        // leaves in the window, so it must run before them.
        rows.push_back({"disbursements: 643 no total, save key", "FormSuplidos",
            [&] {
                disbursement("", "", "txtClient")();
                type(QStringLiteral("ac"));
                for (int i = 0; i < 3; ++i)
                    key(QStringLiteral("Return"));
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return QApplication::focusWidget() == line(*disbursements, "txtTotal"); }, 3000));
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK}, message(643), inDisbursements("txtTotal"),
            dropsTheEntry});
        rows.push_back({"disbursements: 6678 no bank, save key", "FormSuplidos",
            [&] {
                // Only the total is missing by now. With 45 in it the checks pass on to the bank,
                // still at index 0.
                child<QLineEdit>(disbursements, "txtTotal")->setText(QStringLiteral("45"));
                focus(line(*disbursements, "txtTotal"));
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK}, message(6678), inDisbursements("ListEntitats"),
            dropsTheEntry});
        rows.push_back({"disbursements: 6678 no bank, Enter in the bank", "FormSuplidos",
            [&] {
                // Enter in the total takes the bank's box, which drops its list.
                child<forms::ComboBox>(disbursements, "ListEntitats")->setCurrentIndex(0);
                // From here the bank's list is dropped by Enter as the user would see it. The
                // refusal then has to come with the list closed, which run() checks by asking for
                // no open popup.
                focus(line(*disbursements, "txtTotal"));
                key(QStringLiteral("Return"));
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return child<forms::ComboBox>(disbursements, "ListEntitats")->view()->isVisible(); }, 3000));
            },
            [] { key(QStringLiteral("Return")); }, {forms::vbOK}, message(6678), inDisbursements("ListEntitats"),
            dropsTheEntry});
        // The button's road to the same refusal. Being the last of these rows, it also finishes
        // the entry by keys and saves it.
        rows.push_back({"disbursements: 6678 no bank, the save button", "FormSuplidos",
            [&] {
                child<forms::ComboBox>(disbursements, "ListEntitats")->setCurrentIndex(0);
                focus(line(*disbursements, "txtTotal"));
            },
            [&] { clickButton(*disbursements, "Toolbar1", "Guardar"); }, {forms::vbOK}, message(6678),
            inDisbursements("ListEntitats"), dropsTheEntry,
            [&] {
                // The keys work the bank's box itself: Down twice chooses the bank, Enter saves.
                auto *bank = child<forms::ComboBox>(disbursements, "ListEntitats");
                bank->setCurrentIndex(0);
                key(QStringLiteral("Down"));
                key(QStringLiteral("Down"));
                // From index 0, Down twice makes 2: the keys moved the box itself, one line at a
                // time, with no list open.
                EXPECT_TRUE(QTest::qWaitFor([bank] { return bank->listIndex() == 2; }, 3000)) << bank->listIndex();
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                key(QStringLiteral("Return"));
                // One stored row proves that the refusals before it wrote nothing and that this
                // Enter saved once.
                EXPECT_TRUE(QTest::qWaitFor([this] { return storedRows("Supl.mdb", "Suplidos") == 1; }, 3000));
            }});
    };

    // The other movements' entry.
    forms::Form *others = nullptr;
    const auto inOthers = [&](const char *name) { return [&, name]() -> QWidget * { return line(*others, name); }; };
    // With accounts, the first pays and the second receives; without, both boxes are at -1,
    // nothing chosen. Both fields of text are written each time, so a row does not depend on the
    // one before.
    const auto otherEntry = [&](bool accounts, const char *words, const char *amount, const char *at) {
        return [&, accounts, words, amount, at] {
            others = &front(shell::Obre_TesoreriaOtros, "FrmTesoreriaOtros");
            child<forms::ComboBox>(others, "cmbSaleTesoreria")->setCurrentIndex(accounts ? 0 : -1);
            child<forms::ComboBox>(others, "cmbEntraTesoreria")->setCurrentIndex(accounts ? 1 : -1);
            line(*others, "txtConcepte")->setText(QLatin1String(words));
            line(*others, "txtImporte")->setText(QLatin1String(amount));
            focus(line(*others, at));
        };
    };
    const auto otherRows = [&] {
        // The refusal is about an account, yet the keyboard stays in the amount, where Enter was
        // pressed; the next two rows move it to the field they name.
        rows.push_back({"other movements: 6730 no account paying, Enter in the amount", "FrmTesoreriaOtros",
            otherEntry(false, "Traspaso", "10", "txtImporte"), [] { key(QStringLiteral("Return")); }, {forms::vbOK},
            message(6730), inOthers("txtImporte"), dropsTheEntry});
        rows.push_back({"other movements: 6733 no concept, Enter in the amount", "FrmTesoreriaOtros",
            otherEntry(true, "", "10", "txtImporte"), [] { key(QStringLiteral("Return")); }, {forms::vbOK},
            message(6733), inOthers("txtConcepte"), dropsTheEntry});
        rows.push_back({"other movements: 6732 no amount, the post button", "FrmTesoreriaOtros",
            otherEntry(true, "Traspaso", "", "txtConcepte"),
            [&] { click(child<QPushButton>(others, "btnContabilizar")); }, {forms::vbOK}, message(6732),
            inOthers("txtImporte"), dropsTheEntry});
    };

    // The listings that ask before deleting: the row's list keeps the keyboard.
    forms::Form *listing = nullptr;
    // Puts the user on a row by a real click in its column 1, so the grid gets row and keyboard
    // together. The place is taken from the grid as it is scrolled now: the row must be in view.
    const auto onRow = [&](forms::Form &w, const char *grid, int row) {
        auto *g = child<forms::FlexGrid>(&w, grid);
        ASSERT_GT(g->rowCount(), row);
        const QRect cell = g->visualRect(g->model()->index(row, 1));
        click(g->viewport(), cell.center());
        // Both are waited for: a row chosen without the keyboard would send Delete to another
        // control.
        ASSERT_TRUE(QTest::qWaitFor([&] { return g->currentRow() == row && g->hasFocus(); }, 3000));
    };
    const auto statementRow = [&] {
        listing = &front(shell::Obre_ConsExtracto, "FormConsEXTRACTO");
        auto *accounts = child<QComboBox>(listing, "CmbTesoreria");
        // The cash account the treasury's set-up made, before the bank added.
        const int cash = accounts->findText(QStringLiteral("BANCO RURAL")) == 0 ? 1 : 0;
        ASSERT_GT(accounts->count(), cash);
        accounts->setCurrentIndex(cash);
        // Setting the index by program does not send activated, which Qt keeps for a choice made
        // by the user; it is sent by hand so that the window loads that account's movements.
        emit accounts->activated(cash);
        // The last cash movement of no entry of the other movements' query.
        auto *grid = child<forms::FlexGrid>(listing, "DbGrid1");
        // Searched from the bottom up and ending at row 1 at the latest; the click then lands on
        // the last "Ingreso" movement still there.
        int row = grid->rowCount() - 1;
        while (row > 1 && !grid->textMatrix(row, 2).startsWith(QStringLiteral("Ingreso")))
            --row;
        onRow(*listing, "DbGrid1", row);
    };
    const auto inListing
        = [&](const char *grid) { return [&, grid]() -> QWidget * { return child<QWidget>(listing, grid); }; };
    // Taken just before the deletion and compared after it, so it has to live outside the row's
    // lambdas.
    qint64 movements = 0;
    const auto listingRows = [&] {
        // Escape asks nothing in this window: it closes it. The next row's prepare opens it again
        // through front().
        rows.push_back({"statement: 815 answered No, Delete", "FormConsEXTRACTO", statementRow,
            [] { key(QStringLiteral("Delete")); }, {forms::vbNo}, message(815), inListing("DbGrid1"),
            {{}, [&] { return !listing->isVisible(); }}});
        rows.push_back({"statement: 815 answered No, the delete button", "FormConsEXTRACTO", statementRow,
            [&] { clickButton(*listing, "Toolbar5", "Esborrar"); }, {forms::vbNo}, message(815), inListing("DbGrid1"),
            {{}, [&] { return !listing->isVisible(); }}});
        // Comes after the two answered No, since it really removes a movement. The list must keep
        // the keyboard even though the row under it is gone.
        rows.push_back({"statement: 815 answered Yes, Delete: the movement gone", "FormConsEXTRACTO",
            [&] {
                movements = storedRows("tesorer.mdb", "movimientos");
                statementRow();
            },
            [] { key(QStringLiteral("Delete")); }, {forms::vbYes}, message(815), inListing("DbGrid1"),
            {{}, [&] { return !listing->isVisible(); }},
            [&] { EXPECT_EQ(storedRows("tesorer.mdb", "movimientos"), movements - 1); }});
        rows.push_back({"other movements query: 815 answered No, Delete", "FormConsOtros",
            [&] {
                listing = &front(shell::Obre_ConsOtros, "FormConsOtros");
                // Row 2 of the two entries made above, which leaves row 1 for the Up key.
                onRow(*listing, "ListRegistres", 2);
            },
            [] { key(QStringLiteral("Delete")); }, {forms::vbNo}, message(815), inListing("ListRegistres"),
            {{}, [&] { return !listing->isVisible(); }}});
    };

    // The collections and payments windows: the posting without an account
    // names the account; staging above what is owed keeps the amount typed in.
    forms::Form *portfolio = nullptr;
    const auto inPortfolio
        = [&](const char *name) { return [&, name]() -> QWidget * { return child<QWidget>(portfolio, name); }; };
    // A staged row is needed first, or there would be nothing to post; then the account is taken
    // away by index -1, so the account is what the refusal is about.
    const auto noAccount = [&](void (*open)(), const char *name) {
        return [&, open, name] {
            portfolio = &front(open, name);
            ASSERT_GT(child<forms::FlexGrid>(portfolio, "DbGrid2")->rowCount(), 1);
            child<QComboBox>(portfolio, "cmbEntitats")->setCurrentIndex(-1);
        };
    };
    const auto portfolioRows = [&] {
        rows.push_back({"collections: 6703 no account, the post button", "FormCarteraCobrar",
            noAccount(shell::Obre_CarteraCobrar, "FormCarteraCobrar"),
            [&] { click(child<QPushButton>(portfolio, "btnContabilizar")); }, {forms::vbOK}, message(6703),
            inPortfolio("cmbEntitats"), {{}, [&] { return !portfolio->isVisible(); }}});
        rows.push_back({"collections: above what is owed, the stage button", "FormCarteraCobrar",
            [&] {
                portfolio = &front(shell::Obre_CarteraCobrar, "FormCarteraCobrar");
                // Chooses the pending receivable of 100. The 999 typed in next is above it, so
                // staging is refused, and the amount has to stay as the user's field.
                onRow(*portfolio, "DbGrid1", 1);
                line(*portfolio, "txtCobrar")->setText(QStringLiteral("999"));
                focus(line(*portfolio, "txtCobrar"));
            },
            [&] { clickButton(*portfolio, "Toolbar1", "un"); }, {forms::vbOK}, message(6702), inPortfolio("txtCobrar"),
            {{}, [&] { return !portfolio->isVisible(); }}});
        rows.push_back({"payments: 6728 no account, the post button", "FormCarteraPagar",
            noAccount(shell::Obre_CarteraPagar, "FormCarteraPagar"),
            [&] { click(child<QPushButton>(portfolio, "btnContabilizar")); }, {forms::vbOK}, message(6728),
            inPortfolio("cmbEntitats"), {{}, [&] { return !portfolio->isVisible(); }}});
    };

    // The registers: a new record saved without its name, and the deletion's
    // question; Escape drops the edit, or closes the window.
    forms::Form *reg = nullptr;
    // What differs from one register to the next: how it opens, its window, the field of the name,
    // its list, and the numbers of its two messages.
    struct Register {
        void (*open)();
        const char *window, *name, *list;
        int emptyName, deleteQuestion;
    };
    // For the first line: frmclients, saved without a name, says 312, and its deletion asks 309.
    const Register registersTable[] = {
        {shell::Obre_Clients, "frmclients", "txtnom", "ListClients", 312, 309},
        {shell::Obre_Proveidors, "frmProveidors", "txtnom", "ListProv", 412, 409},
        {shell::Obre_Tesoreria_Cuentas, "frmTesoreria_cuentas", "txtcuenta", "ListCuentas", 6654, 6663},
        {shell::Obre_Tesoreria_OtrasCuentas, "frmTesoreria_otrascuentas", "txtdescripcio", "ListCuentas", 6654, 6663},
        {shell::Obre_Referencias, "frmReferencias", "txtReferencia", "ListReferencias", 7000, 6999},
    };
    const auto registerRows = [&] {
        // The rows run after this loop has ended, so their lambdas copy r, or the name in it,
        // instead of holding a reference to it.
        for (const Register &r : registersTable) {
            const auto inRegister = [&, name = r.name]() -> QWidget * { return child<QWidget>(reg, name); };
            // ctrl+a begins a new record; the row goes on when the name field has the keyboard,
            // which means the edit has begun. The name is left empty.
            const auto newRecord = [&, r] {
                reg = &front(r.open, r.window);
                key(QStringLiteral("ctrl+a"));
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return QApplication::focusWidget() == child<QWidget>(reg, r.name); }, 3000));
            };
            // Here Escape does not close the window but drops the edit: the sign of it is that the
            // name field is disabled again.
            rows.push_back({std::string(r.window) + ": no name, save key", r.window, newRecord,
                [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK}, message(r.emptyName), inRegister,
                {{}, [&, r] { return !child<QWidget>(reg, r.name)->isEnabled(); }}});
            rows.push_back({std::string(r.window) + ": no name, the save button", r.window, newRecord,
                [&] { clickButton(*reg, "Toolbar1", "Grabar"); }, {forms::vbOK}, message(r.emptyName), inRegister,
                {{}, [&, r] { return !child<QWidget>(reg, r.name)->isEnabled(); }}});
            rows.push_back({std::string(r.window) + ": the deletion asked, answered No, the delete button", r.window,
                [&, r] {
                    reg = &front(r.open, r.window);
                    auto *list = child<forms::ListBox>(reg, r.list);
                    // Two lines at least: the first is chosen, and the key after the answer has to
                    // find another below.
                    ASSERT_GT(list->count(), 1);
                    focus(list);
                    list->setListIndex(0);
                },
                [&] { clickButton(*reg, "Toolbar1", "Esborrar"); }, {forms::vbNo}, question(r.deleteQuestion),
                [&, r]() -> QWidget * { return child<QWidget>(reg, r.list); },
                {{}, [&] { return !reg->isVisible(); }}});
        }
        // Escape drops the edit; the list has the keyboard, and the window stays open.
        const Escape dropsTheEdit {{}, [&] { return !child<QWidget>(reg, "txtdescripcio")->isEnabled(); }};
        const auto listHasTheKeyboard = [&] {
            // A late closing of the window or a late change of focus would come within this time;
            // the list must still have the keyboard after it.
            QTest::qWait(200);
            EXPECT_TRUE(reg->isVisible());
            EXPECT_EQ(named(QApplication::focusWidget()), named(child<QWidget>(reg, "ListComptes")));
        };
        // Like the other registers' first row, but with the data choice OpData0 clicked before the
        // new record is begun.
        rows.push_back({"formComptes: 509 no description, save key", "formComptes",
            [&] {
                reg = &front(shell::Obre_Comptes, "formComptes");
                child<QRadioButton>(reg, "OpData0")->click();
                key(QStringLiteral("ctrl+a"));
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return QApplication::focusWidget() == child<QWidget>(reg, "txtdescripcio"); }, 3000));
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK}, message(509),
            [&]() -> QWidget * { return child<QWidget>(reg, "txtdescripcio"); }, dropsTheEdit, listHasTheKeyboard});
        rows.push_back({"formComptes: 510 no classification, Enter in it", "formComptes",
            [&] {
                reg = &front(shell::Obre_Comptes, "formComptes");
                focus(child<QWidget>(reg, "ListComptes"));
                key(QStringLiteral("ctrl+a"));
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return QApplication::focusWidget() == child<QWidget>(reg, "txtdescripcio"); }, 3000));
                // A description is given so that the first check, 509, passes and the save gets as
                // far as the classification.
                line(*reg, "txtdescripcio")->setText(QStringLiteral("LUZ Y AGUA"));
                auto *kind = child<QComboBox>(reg, "ComboExplotacio");
                // Emptied through its text, as this box is editable; it is then also the text that
                // the next key has to change.
                kind->setEditText(QString());
                focus(kind);
            },
            [] { key(QStringLiteral("Return")); }, {forms::vbOK}, message(510),
            [&]() -> QWidget * { return child<QWidget>(reg, "ComboExplotacio"); }, dropsTheEdit, listHasTheKeyboard});
    };

    // The billing panel of the issued-invoice window and a listing of the
    // saved documents, with the module on.
    forms::Form *billing = nullptr;
    const auto inBilling
        = [&](const char *name) { return [&, name]() -> QWidget * { return child<QWidget>(billing, name); }; };
    // The lines' tab is chosen before the focus is moved, since a field on a tab not shown cannot
    // take the keyboard.
    const auto billingEntry = [&](const char *at) {
        return [&, at] {
            billing = &front(shell::Obre_Vendes, "FormVendes");
            fillEntry(*billing, QStringLiteral("116,00"));
            testsupport::controls::tabStripOf(*billing, "TabFacturacion")->setSelectedItem(2);
            focus(child<QWidget>(billing, at));
            line(*billing, "txtFacturacionPrecio")->setText(QStringLiteral("2"));
        };
    };
    const auto billingRows = [&] {
        // The button is on the lines' tab, but the refusal names the client, so the keyboard has
        // to go back to the entry.
        rows.push_back({"billing: 638 no client, the add-line button", "FormVendes",
            [&] {
                billingEntry("txtFacturacionPrecio")();
                line(*billing, "txtClient")->clear();
            },
            [&] { click(child<QPushButton>(billing, "btnFacturacionAlta")); }, {forms::vbOK}, message(638),
            inBilling("txtClient"), dropsTheEntry});
        // The reference's own search is opened by its button and given a name that is not in the
        // table. The row ends by pressing its cancel button, so the next row does not find it
        // open.
        rows.push_back({"billing: 7007 no such reference, Enter in the reference", "FormVendes",
            [&] {
                billingEntry("txtFacturacionPrecio")();
                click(child<QPushButton>(billing, "FacRef_Muestra"));
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return QApplication::focusWidget() == line(*billing, "FacRef_txtReferencia"); }, 3000));
                line(*billing, "FacRef_txtReferencia")->setText(QStringLiteral("NADA"));
            },
            [] { key(QStringLiteral("Return")); }, {forms::vbOK}, message(7007), inBilling("FacRef_txtReferencia"),
            dropsTheEntry, [&] { click(child<QPushButton>(billing, "FacRef_Cancelar")); }});
        rows.push_back({"billing: the line's deletion asked, answered No, the delete button", "FormVendes",
            [&] {
                // Two lines added, the second to be deleted.
                billingEntry("txtFacturacionCantidad")();
                auto *lines = child<forms::FlexGrid>(billing, "GridFacturacion");
                // Each line is waited for by the growing row count before the next is typed;
                // otherwise the second could be typed into fields still busy with the first.
                for (int i = 0; i < 2; ++i) {
                    const int before = lines->rowCount();
                    focus(line(*billing, "txtFacturacionCantidad"));
                    type(QStringLiteral("1"));
                    line(*billing, "txtFacturacionPrecio")->setText(QStringLiteral("2"));
                    click(child<QPushButton>(billing, "btnFacturacionAlta"));
                    ASSERT_TRUE(QTest::qWaitFor([&] { return lines->rowCount() > before; }, 3000))
                        << before << " " << line(*billing, "txtFacturacionCantidad")->text().toStdString();
                }
                // The last line, so the first one is above it for the Up key.
                onRow(*billing, "GridFacturacion", lines->rowCount() - 1);
            },
            [&] { click(child<QPushButton>(billing, "btnFacturacionEliminaLinea")); }, {forms::vbNo},
            [] { return QStringLiteral("Desea eliminar la linea"); }, inBilling("GridFacturacion"), dropsTheEntry});
        // Row 2 of the two quotations stored just before this batch is built.
        rows.push_back({"quotations: 815 answered No, Delete", "FormConsDOCS_Pre",
            [&] {
                listing = &frontRegistered("FormConsDOCS_Pre");
                onRow(*listing, "DbGrid1", 2);
            },
            [] { key(QStringLiteral("Delete")); }, {forms::vbNo}, message(815), inListing("DbGrid1"),
            {{}, [&] { return !listing->isVisible(); }}});
    };

    // Building the rows opens nothing; it reads counts and keys from the stored data. Here all are
    // built first and then run in this order, the registers last.
    salesRows("es");
    purchaseRows();
    disbursementRows();
    otherRows();
    listingRows();
    portfolioRows();
    registerRows();
    runAll(rows);
    if (HasFatalFailure())
        return;

    // The billing module on, the issued-invoice window loaded with it.
    rows.clear();
    // The window reads the billing switch as it loads, so the one still loaded has to go before
    // the switch is turned.
    sales->unloadForm();
    // Objects given to deleteLater go when control returns to the event loop, which has not
    // happened yet. Sending those events now makes sure the old window is gone before a new one of
    // the same name is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::app().company.FacturacioActiva = true;
    // Two, so that the listing has a row 2 with another above it.
    for (const qint32 number : {1, 2}) {
        testsupport::BillingDocument quotation;
        quotation.Client = 1;
        quotation.Presupuesto = number;
        quotation.Fecha = Date(2008, 3, 10);
        testsupport::addBillingDocument(year, quotation);
    }
    billingRows();
    runAll(rows);
    if (HasFatalFailure())
        return;
    shell::app().company.FacturacioActiva = false;
    // The window sales pointed to was unloaded above; the billing rows opened the present one.
    // Without this the unloading below would use a pointer to a destroyed window.
    sales = billing;

    // The issued-invoice window again, in Catalan.
    rows.clear();
    sales->unloadForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Before salesRows, which takes the text of the Escape question and the label of its rows at
    // once.
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    // Reads the stored count afresh, now with the Spanish rows' sale in it, and uses the second of
    // the two clients meant for deletion.
    salesRows("ca");
    runAll(rows);
}

// A sale, a received invoice and a delivery note whose party another
// program deletes (through the register's own road) after the window listed
// it and before the save, in Spanish and in Catalan: the save key is
// refused naming the party with its number and how to go on, nothing is
// written, the entry stays as typed with the keyboard in the party's field,
// and the list no longer offers the party.
TEST_F(RealMessages, APartyDeletedBeforeTheSaveIsNamedTheEntryKeptAndTheListNoLongerOffersIt)
{
    VELMORA_ON_REAL_DISPLAY();
    // Treasury and billing both on, as the delivery note row needs the billing document and its
    // lines.
    testsupport::CompanyOptions o;
    o.treasury = true;
    o.billing = true;
    mdi = &openYear(o);
    const std::filesystem::path year = company.yearDir();
    addClient(QStringLiteral("CLIENTE ALFA"));
    testsupport::addSupplier(year, {.nom = QStringLiteral("ACME")});
    // Each row's party, for the rows of each language.
    struct Gone {
        // sale and note are clients, supplier a supplier. A deleted party cannot be used again, so
        // each row and each language has its own.
        const char *sale, *note, *supplier;
    };
    const Gone es {"PEÑA Y GARCÍA, S.L.", "ALBARÁN PEÑA", "PEÑA HERMANOS"};
    const Gone ca {"MUÑOZ I FILLS, S.L.", "ALBARÀ MUÑOZ", "FERRERIA MUÑOZ"};
    // All of them are stored before a window is opened, so the lists offer them from the start.
    for (const Gone &g : {es, ca}) {
        addClient(QString::fromUtf8(g.sale));
        addClient(QString::fromUtf8(g.note));
        testsupport::addSupplier(year, {.nom = QString::fromUtf8(g.supplier)});
    }
    const auto line = [](forms::Form &w, const char *name) { return child<QLineEdit>(&w, name); };
    // Deleted as another program deletes it: the register's own road.
    const auto deleteParty = [this](bool client, const QString &name) {
        const qint32 key = partyKey(client, name);
        // 0 means that no such party is stored, and then there would be nothing to delete. The
        // ASSERT leaves this lambda, and run() stops the row because of it.
        ASSERT_NE(key, 0) << name.toStdString();
        const registers::DeleteResult r = registers::deleteParty(
            company.yearContext(), client ? registers::PartyKind::Customer : registers::PartyKind::Supplier, key);
        // The register may refuse a deletion; that would leave the party in place and the save
        // would go through, so it is told here with the register's own reason.
        ASSERT_TRUE(r.deleted()) << r.message << " " << r.failure.toStdString();
    };

    forms::Form *sales = nullptr;
    forms::Form *purchases = nullptr;
    // Kept as the window writes it, so the later comparison does not depend on how it formats the
    // amount.
    QString shownTotal; // as the sales window shows it once typed
    std::vector<Row> rows;
    // Builds the three rows of one language, to be called with that language set. What it declares
    // itself is gone when the rows run, so they copy it; the test's own locals they hold by
    // reference.
    const auto rowsIn = [&](const char *language, const Gone &g) {
        const std::string in = std::string(", ") + language;
        const Escape entryDropped {str(618) + str(25), {}}; // in the language of the rows
        // Counted before the rows run. None of the three may store anything, so each compares with
        // the same number afterwards.
        const qint64 invoices = storedRows("FrasOUT.mdb", "FrasOut");
        const qint64 received = storedRows("FrasIN.mdb", "FrasIN");
        // Counts the documents in the company's billing file, where a delivery note is stored
        // without an invoice.
        const auto documents = [this] {
            return dao::Database::open(company.companyFile("fact.mdb"))
                .scalar(QStringLiteral("SELECT count(*) FROM documentos"))
                .toLong();
        };
        const qint64 notes = documents();
        const QString sale = QString::fromUtf8(g.sale), note = QString::fromUtf8(g.note),
                      supplier = QString::fromUtf8(g.supplier);
        // The keys are read now, while the parties exist: the refusal names the key, and the
        // deletion takes it away.
        const qint32 saleKey = clientKey(sale), noteKey = clientKey(note), supplierKey = partyKey(false, supplier);
        // The sale's client chosen as typed, the keyboard in the total.
        const auto salesEntry = [&, this](const QString &client, bool deliveryNote) {
            sales = &front(shell::Obre_Vendes, "FormVendes");
            fillEntry(*sales, QStringLiteral("116,00"));
            line(*sales, "txtClient")->setText(client);
            ASSERT_TRUE(offers(*sales, "ListClients", client));
            // The client must be listed and selected before it is deleted: the row is about a
            // party the window already knows, not about a name it could not find.
            ASSERT_EQ(child<forms::ListBox>(sales, "ListClients")->selectedText(), client);
            if (deliveryNote) {
                // One line typed on the lines' tab, the note chosen, back to the entry.
                testsupport::controls::tabStripOf(*sales, "TabFacturacion")->setSelectedItem(2);
                auto *lines = child<forms::FlexGrid>(sales, "GridFacturacion");
                const int before = lines->rowCount();
                focus(line(*sales, "txtFacturacionCantidad"));
                type(QStringLiteral("1"));
                line(*sales, "txtFacturacionPrecio")->setText(QStringLiteral("100"));
                click(child<QPushButton>(sales, "btnFacturacionAlta"));
                ASSERT_TRUE(QTest::qWaitFor([&] { return lines->rowCount() > before; }, 3000));
                child<QRadioButton>(sales, "OpFacturacionAlbaran")->setChecked(true);
                // Back to the entry's tab, so that the save key is pressed from a field there, as
                // the user would press it.
                testsupport::controls::tabStripOf(*sales, "TabFacturacion")->setSelectedItem(1);
                focus(line(*sales, "txtBaseIRPF"));
            } else {
                focus(line(*sales, "txtTotal"));
            }
            shownTotal = line(*sales, "txtTotal")->text();
        };
        // The total of 116,00 agrees with its breakdown, so the one box expected is the refusal.
        rows.push_back({"a sale, its client deleted before the save key" + in, "FormVendes",
            [&, sale, salesEntry] {
                salesEntry(sale, false);
                // Last step of the prepare: the window has already listed and chosen the client
                // and is not told of the deletion.
                deleteParty(true, sale);
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK},
            [sale, saleKey] { return shell::partyGoneText(shell::PartyKind::Client, sale, saleKey); },
            [&]() -> QWidget * { return line(*sales, "txtClient"); }, entryDropped,
            [&, sale, invoices] {
                // Nothing written, client and total as typed, and the client out of the list the
                // window offers.
                EXPECT_EQ(storedRows("FrasOUT.mdb", "FrasOut"), invoices);
                EXPECT_EQ(line(*sales, "txtClient")->text(), sale);
                EXPECT_EQ(line(*sales, "txtTotal")->text(), shownTotal);
                EXPECT_FALSE(offers(*sales, "ListClients", sale));
            }});
        rows.push_back({"a received invoice, its supplier deleted before the save key" + in, "FormCompres",
            [&, supplier] {
                // Opened by its key each time, since the keyboard has to start in the group for
                // the keys that follow.
                purchases = &openWindow([] { key(QStringLiteral("F6")); }, "FormCompres");
                // Its group picked by the keys, the day and month typed, as a clerk types them.
                auto *group = child<forms::ComboBox>(purchases, "ComboOP");
                ASSERT_EQ(QApplication::focusWidget(), group);
                key(QStringLiteral("Down"));
                key(QStringLiteral("Return"));
                ASSERT_TRUE(QTest::qWaitFor([&] { return group->currentText() == str(6624); }, 3000));
                for (const char *typed : {"12", "3"}) {
                    type(QLatin1String(typed));
                    key(QStringLiteral("Return"));
                }
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return QApplication::focusWidget() == line(*purchases, "txtProveidor"); }, 3000));
                line(*purchases, "txtProveidor")->setText(supplier);
                // The supplier is selected in the list before it is deleted, as the client is in
                // the sales row.
                ASSERT_EQ(child<forms::ListBox>(purchases, "ListProv")->selectedText(), supplier);
                auto *accounts = child<forms::ListBox>(purchases, "ListDespeses");
                accounts->setListIndex(0);
                line(*purchases, "txtDespesa")->setText(accounts->selectedText());
                line(*purchases, "txtdescripcio")->setText(QStringLiteral("F1"));
                // 100 at 21 % makes 121, so the breakdown agrees and no question about the total
                // comes before the refusal.
                line(*purchases, "txtTotal")->setText(QStringLiteral("121,00"));
                child<QWidget>(purchases, "PanelIVA")->show();
                line(*purchases, "txtBase1")->setText(QStringLiteral("100,00"));
                line(*purchases, "txtIVA1")->setText(QStringLiteral("21,00"));
                focus(line(*purchases, "txtTotal"));
                // After everything else is filled in, so the save finds nothing to object to but
                // the supplier.
                deleteParty(false, supplier);
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK},
            [supplier, supplierKey] { return shell::partyGoneText(shell::PartyKind::Supplier, supplier, supplierKey); },
            [&]() -> QWidget * { return line(*purchases, "txtProveidor"); }, entryDropped,
            [&, supplier, received] {
                EXPECT_EQ(storedRows("FrasIN.mdb", "FrasIN"), received);
                EXPECT_EQ(line(*purchases, "txtProveidor")->text(), supplier);
                EXPECT_EQ(line(*purchases, "txtTotal")->text(), QStringLiteral("121,00"));
                EXPECT_FALSE(offers(*purchases, "ListProv", supplier));
            }});
        rows.push_back({"a delivery note, its client deleted before the save key" + in, "FormVendes",
            [&, note, salesEntry] {
                salesEntry(note, true);
                deleteParty(true, note);
            },
            [] { key(QStringLiteral("KP_Add")); }, {forms::vbOK},
            [note, noteKey] { return shell::partyGoneText(shell::PartyKind::Client, note, noteKey); },
            [&]() -> QWidget * { return line(*sales, "txtClient"); }, entryDropped,
            [&, note, notes, documents] {
                // The documents are counted here, not the invoices: a delivery note is stored as a
                // document alone.
                EXPECT_EQ(documents(), notes);
                EXPECT_EQ(line(*sales, "txtClient")->text(), note);
                EXPECT_EQ(line(*sales, "txtTotal")->text(), shownTotal);
                EXPECT_TRUE(child<QRadioButton>(sales, "OpFacturacionAlbaran")->isChecked());
                // More than one row means that the line typed is still there under the grid's
                // first row.
                EXPECT_GT(child<forms::FlexGrid>(sales, "GridFacturacion")->rowCount(), 1) << "its line kept";
                EXPECT_FALSE(offers(*sales, "ListClients", note));
            }});
    };

    // The billing module on: a sale is an invoice with its document, a delivery note a document alone.
    shell::app().company.FacturacioActiva = true;
    rowsIn("es", es);
    runAll(rows);
    if (HasFatalFailure())
        return;

    // In Catalan, the windows loaded afresh.
    rows.clear();
    // A pointer is still null if its rows did not get as far as opening the window.
    for (forms::Form *w : {sales, purchases})
        if (w)
            w->unloadForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Between the unloading and the building of the rows: the windows then load in Catalan, and
    // the Escape question is taken in Catalan too.
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    rowsIn("ca", ca);
    runAll(rows);
}

// Every register and working window closed as the user closes it, Escape
// (or its close box), then Down and Enter typed on: once it is gone the
// keyboard is in the window then in front, or in the main window, the keys
// change nothing of the closed window, and the main window's menus and
// buttons are as they were before it opened. The books, exchange and
// settings windows, which hold the program while open, closed by the window
// manager or their own button: the main window has the keyboard again.
// Registers in Spanish and in Catalan. Fault: a register closed by Escape kept the keyboard, so Down and
// Enter began an edit no one saw and greyed every menu.
TEST_F(RealMessages, AClosedWindowTakesNoMoreKeys)
{
    VELMORA_ON_REAL_DISPLAY();
    testsupport::CompanyOptions o;
    o.treasury = true;
    o.billing = true;
    mdi = &openYear(o);
    const std::filesystem::path year = company.yearDir();
    // Two clients and two suppliers, so that Down in a closed register's list would have a line to
    // move to and the move would show.
    addClient(QStringLiteral("CLIENTE ALFA"));
    addClient(QStringLiteral("GARCÍA E HIJOS"));
    testsupport::addSupplier(year, {.nom = QStringLiteral("ACME")});
    testsupport::addSupplier(year, {.nom = QStringLiteral("PEÑA HERMANOS")});

    // What the main window offers: every named command, enabled or not.
    const auto commands = [&] {
        QStringList out;
        for (const QAction *a : mdi->findChildren<QAction *>()) {
            // Climbs from the action to the nearest form above it. Actions whose nearest form is
            // another window are left out, so the opening of a child window adds nothing of its
            // own to the list.
            const QObject *p = a->parent();
            while (p && !qobject_cast<const forms::Form *>(p))
                p = p->parent();
            // A command that is off is written with " off" after its name, so a changed state
            // shows as a changed text.
            if (p == mdi && !a->objectName().isEmpty())
                out << a->objectName() + (a->isEnabled() ? QString() : QStringLiteral(" off"));
        }
        return out;
    };
    // What a window holds: every named control's text, choice and state.
    const auto contents = [](const forms::Form &w) {
        QStringList out;
        for (const QWidget *c : w.findChildren<QWidget *>()) {
            // Controls without a name, and those Qt names itself with "qt_" inside its own
            // widgets, are not the window's and are passed over.
            if (c->objectName().isEmpty() || c->objectName().startsWith(QStringLiteral("qt_")))
                continue;
            // An empty, disabled name field gives "txtnom off:". If a key began an edit, the field
            // would be enabled and the line would differ.
            QString v = c->objectName() + (c->isEnabled() ? QStringLiteral(":") : QStringLiteral(" off:"));
            if (const auto *edit = qobject_cast<const QLineEdit *>(c))
                v += edit->text();
            else if (const auto *combo = qobject_cast<const QComboBox *>(c))
                v += QString::number(combo->currentIndex()) + combo->currentText();
            else if (const auto *list = qobject_cast<const QListWidget *>(c))
                v += QString::number(list->currentRow()) + QString::number(list->selectedItems().size());
            else if (const auto *grid = qobject_cast<const forms::FlexGrid *>(c))
                v += QString::number(grid->currentRow());
            out << v;
        }
        return out;
    };
    const auto viaClose = [](forms::Form &w) {
        // The frame around a child window is the one that has the close box; closing it takes the
        // same road as a click there.
        auto *sub = qobject_cast<QMdiSubWindow *>(w.frameWidget());
        ASSERT_TRUE(sub);
        sub->close();
    };

    // One window to close. The arrays hold functions only, so a window is opened when its turn
    // comes in run, not when the table is built.
    struct Closing {
        const char *window;
        std::function<forms::Form &()> open; // in front, ready for the closing
        std::function<void(forms::Form &)> close = {}; // Escape when none
    };
    const auto opened = [&](void (*open)(), const char *name) {
        return [&, open, name]() -> forms::Form & { return openWindow(open, name); };
    };
    const auto registered = [&](const char *name) {
        return [&, name]() -> forms::Form & {
            return openWindow([name] { shell::registeredWindow(QLatin1String(name))->showForm(); }, name);
        };
    };
    // The commands are noted before the window opens and compared after it closed and two more
    // keys were typed; its contents are noted just after the closing, before those keys.
    const auto run = [&](const Closing &c) {
        SCOPED_TRACE(c.window);
        const QStringList before = commands();
        forms::Form &w = c.open();
        ASSERT_EQ(frontWindow(*mdi), QLatin1String(c.window));
        if (c.close)
            c.close(w);
        else
            key(QStringLiteral("Escape"));
        // From here on the window counts as closed, whether it was hidden or is about to be
        // destroyed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 3000));
        // Turns null if the window is deleted while the keys below are handled; its contents are
        // then not looked at.
        const QPointer<forms::Form> closed = &w;
        const QStringList held = contents(w);
        // In a register's list Down would move the line and Enter would open it for editing, so
        // keys that still reached the closed window would show in its contents or in the menus.
        key(QStringLiteral("Down"));
        key(QStringLiteral("Return"));
        QTest::qWait(150);
        EXPECT_EQ(QApplication::activeWindow(), mdi);
        const QString front = frontWindow(*mdi);
        QWidget *focus = QApplication::focusWidget();
        // No control with the keyboard at all is accepted; one that has it must be visible and
        // belong to the window in front.
        if (focus) {
            EXPECT_TRUE(focus->isVisible()) << named(focus).toStdString();
            // frontWindow gives a text beginning with "(" when no child window is in front. The
            // focus then has to be named "FormMDI/" and the control, the main window's own.
            const QString in = front.startsWith(QLatin1Char('(')) ? QStringLiteral("FormMDI") : front;
            EXPECT_TRUE(named(focus).startsWith(in + QLatin1Char('/')))
                << named(focus).toStdString() << " in front: " << front.toStdString();
        }
        if (closed) {
            EXPECT_EQ(
                contents(*closed).join(QLatin1Char('\n')).toStdString(), held.join(QLatin1Char('\n')).toStdString());
        }
        const QStringList after = commands();
        // Compared place by place, and written so that a failure tells what changed, for instance
        // "Mnu1 > Mnu1 off".
        QStringList changed;
        for (qsizetype i = 0; i < after.size() && i < before.size(); ++i)
            if (after[i] != before[i])
                changed << before[i] + QStringLiteral(" > ") + after[i];
        EXPECT_EQ(changed.join(QStringLiteral(", ")).toStdString(), "");
    };

    // A register in the middle of an edit, closed by its close box: the menus it locked come back.
    const auto editing = [&](void (*open)(), const char *name) {
        return [&, open, name]() -> forms::Form & {
            forms::Form &w = openWindow(open, name);
            // The edit has begun once the menu Mnu1 is off. As the commands were noted before the
            // window opened, closing it has to turn that menu on again.
            key(QStringLiteral("ctrl+a"));
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !mdi->findChild<QAction *>(QStringLiteral("Mnu1"))->isEnabled(); }, 3000));
            return w;
        };
    };
    // Apart from the others because these two are run a second time in Catalan.
    const Closing registers[] = {
        {"frmclients", opened(shell::Obre_Clients, "frmclients")},
        {"frmProveidors", opened(shell::Obre_Proveidors, "frmProveidors")},
    };
    // No close given means Escape. The last ones name viaClose: the clients' register in the
    // middle of an edit, the sales window, and the one opened by its menu command.
    const Closing others[] = {
        {"formComptes",
            [&]() -> forms::Form & {
                // Escape acts in its list only: the user is there.
                forms::Form &w = openWindow(shell::Obre_Comptes, "formComptes");
                focus(child<QWidget>(&w, "ListComptes"));
                return w;
            }},
        {"frmTesoreria_cuentas", opened(shell::Obre_Tesoreria_Cuentas, "frmTesoreria_cuentas")},
        {"frmTesoreria_otrascuentas", opened(shell::Obre_Tesoreria_OtrasCuentas, "frmTesoreria_otrascuentas")},
        {"frmReferencias", opened(shell::Obre_Referencias, "frmReferencias")},
        {"FormVendes", opened(shell::Obre_Vendes, "FormVendes")},
        {"FormCompres",
            [&]() -> forms::Form & {
                forms::Form &w = openWindow(shell::Obre_Compres, "FormCompres");
                // Its group list stays closed as it opens: Escape reaches the window.
                EXPECT_FALSE(child<forms::ComboBox>(&w, "ComboOP")->view()->isVisible());
                return w;
            }},
        {"FormSuplidos", registered("FormSuplidos")},
        {"FrmTesoreriaOtros", opened(shell::Obre_TesoreriaOtros, "FrmTesoreriaOtros")},
        {"FormConsOtros", opened(shell::Obre_ConsOtros, "FormConsOtros")},
        {"FormConsEXTRACTO", opened(shell::Obre_ConsExtracto, "FormConsEXTRACTO")},
        {"FormCarteraCobrar", opened(shell::Obre_CarteraCobrar, "FormCarteraCobrar")},
        {"FormCarteraPagar", opened(shell::Obre_CarteraPagar, "FormCarteraPagar")},
        {"FormCarteraRecibos", opened(shell::Obre_CarteraRecibos, "FormCarteraRecibos")},
        {"FormConsOUT", opened(shell::Obre_ConsOUT, "FormConsOUT")},
        {"FormConsIN", opened(shell::Obre_ConsIN, "FormConsIN")},
        {"FormConsSupl", opened(shell::Obre_ConsSupl, "FormConsSupl")},
        {"FormConsDOCS_Pre", registered("FormConsDOCS_Pre")},
        {"FormConsDOCS_Bor", registered("FormConsDOCS_Bor")},
        {"FormConsDOCS_Alb", registered("FormConsDOCS_Alb")},
        {"FormConsDOCS_Pro", registered("FormConsDOCS_Pro")},
        {"frmclients", editing(shell::Obre_Clients, "frmclients"), viaClose},
        {"FormVendes", opened(shell::Obre_Vendes, "FormVendes"), viaClose},
        {"FormVistaRapida",
            [&]() -> forms::Form & {
                return openWindow(
                    [&] { mdi->findChild<QAction *>(QStringLiteral("mnuAsistente"))->trigger(); }, "FormVistaRapida");
            },
            viaClose},
    };
    // On before the first window is opened, so that each loads with it.
    shell::app().company.FacturacioActiva = true;
    for (const Closing &c : registers)
        run(c);
    for (const Closing &c : others)
        run(c);

    // The windows that hold the program until they close, opened from their
    // menus and closed by the window manager (Alt+F4) or their own button.
    // The close is typed while the window's own loop runs and left to it, as
    // a user's: nothing here waits inside that loop.
    struct ModalClosing {
        const char *window;
        const char *command;
        // Gives the arguments instead of acting: the caller starts xdotool with them without
        // waiting for it, inside the window's loop.
        std::function<QStringList(QWidget &)> close; // xdotool's arguments
    };
    const auto byWindowManager = [](QWidget &) {
        return QStringList {QStringLiteral("key"), QStringLiteral("alt+F4")};
    };
    // FormConfiguracio is there twice, once for each way of closing it.
    const ModalClosing modal[] = {
        {"FormLLibres", "mnullibres", byWindowManager},
        {"frmImportar", "mnuimportar", byWindowManager},
        {"FormConfiguracio", "mnuConfiguracio", byWindowManager},
        {"FormConfiguracio", "mnuConfiguracio",
            [](QWidget &w) {
                const QWidget *cancel = child<QPushButton>(&w, "btnCancelar");
                const QPoint at = cancel->mapToGlobal(cancel->rect().center());
                // The centre of the cancel button in screen coordinates, worked out while the
                // window is up.
                return QStringList {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")};
            }},
    };
    for (const ModalClosing &m : modal) {
        SCOPED_TRACE(m.window);
        const QStringList before = commands();
        // Set when the close has been sent. It keeps the timer from sending a second one, and
        // tells the wait below that the window did come up.
        bool closing = false;
        // How long the window has been the active one without a break; not valid while it is not.
        QElapsedTimer up;
        QTimer closer;
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeWindow();
            // Not in front, or already being closed: the measuring starts again from nothing.
            if (closing || !w || w->objectName() != QLatin1String(m.window) || !w->isVisible()) {
                up.invalidate();
                return;
            }
            if (!up.isValid())
                up.start();
            // With a tick each 50 ms the close goes out about 200 ms after the window came to the
            // front, when it has settled enough to take a key.
            if (up.elapsed() < 200)
                return;
            closing = true;
            // Started on its own and not waited for: the window's loop has to go on running to
            // receive the key or click.
            EXPECT_TRUE(QProcess::startDetached(QStringLiteral("xdotool"), m.close(*w)));
        });
        closer.start();
        QAction *command = mdi->findChild<QAction *>(QLatin1String(m.command));
        ASSERT_TRUE(command);
        // The command does not return until its window has closed, so it is left to the event
        // loop. It then runs inside the wait below, which looks at its condition again once the
        // window's loop has ended.
        QTimer::singleShot(0, command, &QAction::trigger);
        // Without closing in the condition the wait would be over at once, before the window had
        // even opened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return closing && !QApplication::activeModalWidget(); }, 15000));
        closer.stop();
        key(QStringLiteral("Down"));
        key(QStringLiteral("Return"));
        QTest::qWait(150);
        EXPECT_EQ(QApplication::activeWindow(), mdi);
        // Return in the main window must not start the command again that has just been used, or
        // any other.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Return opened something";
        if (QWidget *focus = QApplication::focusWidget()) {
            EXPECT_TRUE(focus->isVisible()) << named(focus).toStdString();
            // A child window's controls count too: they sit inside the main window, which is the
            // top window of them all.
            EXPECT_EQ(focus->window(), mdi) << named(focus).toStdString();
        }
        EXPECT_EQ(commands(), before);
    }

    // In Catalan, and with no window left in front: the main window has the keyboard.
    const QList<forms::Form *> open = forms::loadedForms();
    for (forms::Form *f : open)
        if (f->kind() == forms::WindowKind::MdiChild)
            f->unloadForm();
    // Makes sure the unloaded windows are gone before the language changes and the registers are
    // opened anew.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    // The same two registers, this time with nothing behind them, so after the closing the
    // keyboard has to belong to the main window.
    for (const Closing &c : registers)
        run(c);
}

} // namespace
