// The disbursement window typed into: its load with and without the
// treasury, the kind switch, the keyboard road to the save, the checks at
// the save, Esc in each state, and the entry log that reopens a saved entry.
#include "window_fixture.h"

#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/strings/strings.h"
#include "purchases/FormSuplidos.h"
#include "purchases/disbursements.h"
#include "purchases/purchases.h"
#include "shell/common/routine_registry.h"
#include "shell/common/window_registry.h"
#include "shell/companies/month_locks.h"
#include "tests/support/amount_keys.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>

using purchases::FormSuplidos;

using forms::vbNo;
using forms::vbYes;
using strings::str;
using text::Currency;
namespace fs = std::filesystem;

namespace {

using forms::test::child;
using testsupport::controls::commandOf;

// Fixture for tests that drive the window through its widgets and then check both what it shows
// and what reached the data files. A test calls build first, because openWindow loads its lists
// from the company's files, and sets up locks, triggers or a missing file between the two when the
// load must meet them.
class SuplidosTest : public purchasestest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        purchases::registerWindows();
    }
    void TearDown() override
    {
        // The registries are emptied after the base has finished with its windows. They are
        // reached through free functions, not through the fixture, so what registerWindows added
        // would otherwise carry over into the next test.
        WindowTest::TearDown();
        shell::clearWindowRegistry();
        shell::clearRoutineRegistry();
    }

    // The four names are chosen for the searches. "alm" matches one supplier and one customer, so
    // the line found tells which table was searched, while "gest" exists just among the suppliers
    // and "bod" just among the customers.
    void build(bool treasury, const QString &language = QStringLiteral("esp"))
    {
        testsupport::CompanyOptions o;
        o.treasury = treasury;
        o.language = language;
        WindowTest::build(o);
        testsupport::addSupplier(yearDir, {.nom = QStringLiteral("Almacenes Sur")});
        testsupport::addSupplier(yearDir, {.nom = QStringLiteral("Gestoría Pla")});
        testsupport::addCustomer(yearDir, {.nom = QStringLiteral("Almacenes Norte")});
        testsupport::addCustomer(yearDir, {.nom = QStringLiteral("Bodegas Roca")});
    }

    // Shows the window and waits until it is active, since the key presses that follow depend on
    // where the focus is. The wait is checked with EXPECT because the ASSERT macros of GoogleTest
    // return without a value and cannot be used in a function that returns a reference.
    FormSuplidos &openWindow()
    {
        shell::app().ui.PantallesMaximitzades = true;
        FormSuplidos &w = forms::form<FormSuplidos>();
        w.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        closePopups();
        return w;
    }
    // Another window used meanwhile, then this one again: its activation runs.
    static void activateAgain(FormSuplidos &w)
    {
        closePopups();
        purchasestest::OtherWindow &other = forms::form<purchasestest::OtherWindow>();
        // The other window has to become active first. Activating a window that is active already
        // raises no new activation, and the code that runs on it would not be exercised.
        other.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
        other.hideForm();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        closePopups();
    }
    static void press(FormSuplidos &w, Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        closePopups();
        // Keys go to the field that holds the focus, as they would from a real keyboard. With no
        // focused field the window itself receives them, so Esc and F1 can still be pressed.
        QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, k, mods);
    }
    static void typeIn(FormSuplidos &w, const QString &text)
    {
        closePopups();
        // Unlike press there is no fallback to the window, so a field must have the focus before
        // this is called.
        QTest::keyClicks(w.focusWidget(), text);
    }
    // Day, month, counterpart from the list, description, total: each with Enter.
    static void typeEntry(
        FormSuplidos &w, const char *day, const char *month, const char *name, const char *desc, const char *total)
    {
        // Just the day is focused by hand. After that each Enter has to move the keyboard to the
        // next field, so the helper also tests that road. Enter on the total saves when there is
        // no treasury and goes on to the bank list when there is one.
        focus(child<QLineEdit>(&w, "txtDia"));
        for (const char *t : {day, month, name, desc, total}) {
            // A null pointer ends the typing with the keyboard in that field and nothing typed
            // there. An empty string is different: it types nothing but still presses Enter, so
            // the field is passed over empty.
            if (!t)
                return; // left in the field
            typeIn(w, QLatin1String(t));
            press(w, Qt::Key_Return);
        }
    }
    qint64 storedCount() const
    {
        // The file is opened anew at each call, so the count comes from what is stored and not
        // from anything the window holds.
        dao::Database db = dao::Database::open(yearDir / "Supl.mdb");
        return db.scalar(QStringLiteral("SELECT count(*) FROM Suplidos")).toLong();
    }
    QStringList logColumn0(FormSuplidos &w) const
    {
        QStringList out;
        for (int r = 0; r < child<forms::FlexGrid>(&w, "ListRegistres")->rowCount(); ++r)
            out << child<forms::FlexGrid>(&w, "ListRegistres")->textMatrix(r, 0);
        return out;
    }
    // Finds the row of the nth "MODIFICAR" cell, counting from zero, or -1 when there are not that
    // many. The countdown sits behind the && and so runs on matching rows alone: with nth = 1 the
    // first match brings it to 0 and the second is returned.
    int modifyRow(FormSuplidos &w, int nth = 0) const
    {
        for (int r = 0; r < child<forms::FlexGrid>(&w, "ListRegistres")->rowCount(); ++r)
            if (child<forms::FlexGrid>(&w, "ListRegistres")->textMatrix(r, 0) == QLatin1String("MODIFICAR")
                && nth-- == 0)
                return r;
        return -1;
    }
};

TEST_F(SuplidosTest, WithoutTreasuryTheBankFrameIsHiddenAndItsFileNeverRead)
{
    build(false);
    // The file goes before the window opens. A load that tried to read the banks would find it
    // missing, and the empty message list below shows that no such attempt was reported.
    fs::remove(yearDir / "tesorer.mdb");
    FormSuplidos &w = openWindow();
    EXPECT_TRUE(child<QGroupBox>(&w, "FrameTesoreria")->isHidden());
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(child<forms::ComboBox>(&w, "ListEntitats")->count(), 0);
    EXPECT_TRUE(child<QRadioButton>(&w, "OpSuplido")->isChecked());
    // The suppliers were added in mixed case and are listed in capitals. The later tests compare
    // with the capitals for this reason.
    EXPECT_EQ(lines(child<forms::ListBox>(&w, "ListClients")),
        (QStringList {QStringLiteral("ALMACENES SUR"), QStringLiteral("GESTORÍA PLA")}));
}

TEST_F(SuplidosTest, CaptionsInBothLanguages)
{
    for (const QString &lang : {QStringLiteral("esp"), QStringLiteral("cat")}) {
        SCOPED_TRACE(lang.toStdString());
        build(true, lang);
        FormSuplidos &w = openWindow();
        EXPECT_EQ(w.windowTitle(), str(6500));
        EXPECT_EQ(child<QRadioButton>(&w, "OpSuplido")->text(), str(6501));
        EXPECT_EQ(child<QRadioButton>(&w, "OpProvision")->text(), str(6502));
        EXPECT_EQ(child<QGroupBox>(&w, "FrameTesoreria")->title(), str(6677));
        EXPECT_EQ(child<QLabel>(&w, "lblPanels")->text(), str(6633));
        EXPECT_EQ(child<QLabel>(&w, "lblclient")->text(), QStringLiteral("Perceptor"));
        // Changing the kind renames both the counterpart label and the bank frame: money goes out
        // to a "Perceptor" or comes in from a "Pagador".
        child<QRadioButton>(&w, "OpProvision")->setChecked(true);
        EXPECT_EQ(child<QLabel>(&w, "lblclient")->text(), QStringLiteral("Pagador"));
        EXPECT_EQ(child<QGroupBox>(&w, "FrameTesoreria")->title(), str(6758));
        EXPECT_EQ(commandOf(w, "Cancelar")->text(), str(308));
        // The window is unloaded before its company is torn down, so the next pass builds both
        // again in the other language instead of finding captions already set.
        w.unloadForm();
        testCompany.tearDown();
    }
    // String 6506 is looked up at both offsets, 16506 and 26506. The two texts must differ, and
    // the first must fit the length allowed for a kind's name.
    EXPECT_NE(strings::LoadResString(10000 + 6506), strings::LoadResString(20000 + 6506));
    EXPECT_LE(strings::LoadResString(10000 + 6506).size(), purchases::kKindNameLength);
}

TEST_F(SuplidosTest, SwitchingTheKindKeepsTheNameAndSearchesTheOtherTable)
{
    build(false);
    FormSuplidos &w = openWindow();
    child<QLineEdit>(&w, "txtClient")->setText(QStringLiteral("alm"));
    EXPECT_EQ(child<forms::ListBox>(&w, "ListClients")->selectedText(), QStringLiteral("ALMACENES SUR"));
    // The text stays "alm", but the search has to run again by itself on the customers, moving the
    // choice from ALMACENES SUR to ALMACENES NORTE with no key pressed.
    child<QRadioButton>(&w, "OpProvision")->setChecked(true);
    EXPECT_EQ(child<QLineEdit>(&w, "txtClient")->text(), QStringLiteral("alm"));
    EXPECT_EQ(child<forms::ListBox>(&w, "ListClients")->selectedText(), QStringLiteral("ALMACENES NORTE"));
    child<QLineEdit>(&w, "txtClient")->setText(QStringLiteral("gest"));
    child<QRadioButton>(&w, "OpSuplido")->setChecked(true);
    EXPECT_EQ(child<forms::ListBox>(&w, "ListClients")->selectedText(), QStringLiteral("GESTORÍA PLA"));
    // No customer begins with "gest". The search must then leave no line chosen, rather than keep
    // the index of the supplier found before.
    child<QRadioButton>(&w, "OpProvision")->setChecked(true);
    EXPECT_EQ(child<forms::ListBox>(&w, "ListClients")->listIndex(), -1);
}

TEST_F(SuplidosTest, TypedEntrySavesWithoutTreasuryAndTheLogReopensIt)
{
    build(false);
    FormSuplidos &w = openWindow();
    // With no treasury the Enter after the total is what saves, so no call to save follows. The
    // total is negative on purpose: it has to be accepted, and its colour in the log is compared
    // further down.
    typeEntry(w, "12", "3", "gest", "", "-12,5");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(storedCount(), 1);
    const std::optional<purchases::Disbursement> d
        = purchases::readDisbursement(testCompany.yearContext(), QStringLiteral("1"), false);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->descripcio, QStringLiteral("1")); // "-" becomes the number
    EXPECT_EQ(d->NomProveidor, QStringLiteral("GESTORÍA PLA"));
    EXPECT_EQ(d->TOTAL, Currency::parse(QStringLiteral("-12,5")));
    EXPECT_EQ(d->data, text::Date(2008, 3, 12));
    // The window is clear for the next one; the log tells the save, red for a negative total.
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    EXPECT_TRUE(w.isVisible());
    // The row with "MODIFICAR" carries the entry's number in column 1. Column 0 is the cell that
    // responds to a click, which is why the two clicks below differ in the column and not in the
    // row.
    const int row = modifyRow(w);
    ASSERT_GE(row, 0);
    EXPECT_EQ(child<forms::FlexGrid>(&w, "ListRegistres")->textMatrix(row, 1), QStringLiteral("1"));
    EXPECT_TRUE(logColumn0(w).contains(QStringLiteral("GESTORÍA PLA")));

    // A click beside the cell does nothing; on it the entry comes back.
    clickLog(w, row, 1);
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    clickLog(w, row, 0);
    EXPECT_EQ(child<forms::Label>(&w, "lblOrdre")->caption(), QStringLiteral("1"));
    EXPECT_TRUE(purchases::FormSuplidosTesting::reopenedFromLog(w));
    EXPECT_EQ(child<QLineEdit>(&w, "txtDia")->text(), QStringLiteral("12"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtMes")->text(), QStringLiteral("3"));
    EXPECT_EQ(child<forms::ListBox>(&w, "ListClients")->selectedText(), QStringLiteral("GESTORÍA PLA"));
    // Esc on it asks, and a No keeps it in the window.
    messages.answer(vbNo);
    press(w, Qt::Key_Escape);
    EXPECT_EQ(messages.texts(), QStringList {str(618) + str(25)});
    EXPECT_EQ(child<forms::Label>(&w, "lblOrdre")->caption(), QStringLiteral("1"));
    EXPECT_TRUE(w.isVisible());
    // The list of messages keeps growing until it is cleared. Without this the question just
    // answered would fail the check for an empty list after the save.
    messages.clear();

    // Turned into a provision of a client and saved: the same number, a block of its own.
    child<QRadioButton>(&w, "OpProvision")->setChecked(true);
    child<QLineEdit>(&w, "txtClient")->setText(QStringLiteral("bod"));
    ASSERT_EQ(child<forms::ListBox>(&w, "ListClients")->selectedText(), QStringLiteral("BODEGAS ROCA"));
    // Setting the text from code skips the Enter that would take the chosen line into the field,
    // so the full name is put there directly and agrees with the line selected by "bod".
    child<QLineEdit>(&w, "txtClient")->setText(QStringLiteral("BODEGAS ROCA"));
    child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("30,00"));
    save(w);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    // Still one row: saving a reopened entry replaces it under its number, even when its kind and
    // its counterpart have changed.
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(purchases::readDisbursement(testCompany.yearContext(), QStringLiteral("1"), false)->kind,
        purchases::DisbursementKind::Provision);
    // The log adds a second block and keeps the first, so nth = 1 finds the new one. Both blocks
    // bear the number 1.
    const int second = modifyRow(w, 1);
    ASSERT_GE(second, 0);
    EXPECT_EQ(child<forms::FlexGrid>(&w, "ListRegistres")->textMatrix(second, 1), QStringLiteral("1"));
    EXPECT_TRUE(w.isVisible());
    // The negative total of the first block shows in another colour than the positive one.
    std::vector<forms::VbColor> totals;
    // Rows are collected from top to bottom, so totals[0] belongs to the first save, -12,5, and
    // totals[1] to the second, 30,00.
    for (int r = 0; r < child<forms::FlexGrid>(&w, "ListRegistres")->rowCount(); ++r)
        if (child<forms::FlexGrid>(&w, "ListRegistres")->textMatrix(r, 0) == QLatin1String("TOTAL: "))
            totals.push_back(child<forms::FlexGrid>(&w, "ListRegistres")->cell(r, 1).foreColor());
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_NE(totals[0], totals[1]);

    // While an entry is typed a click is refused and the entry stays as it is.
    focus(child<QLineEdit>(&w, "txtDia"));
    typeIn(w, QStringLiteral("5"));
    clickLog(w, second, 0);
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(child<forms::Label>(&w, "lblOrdre")->caption().isEmpty());
    EXPECT_FALSE(purchases::FormSuplidosTesting::reopenedFromLog(w));
}

TEST_F(SuplidosTest, ReopeningAProvisionSelectsItsKindBankAndClient)
{
    build(true);
    FormSuplidos &w = openWindow();
    // Two banks share a name, and so do two clients below. A choice made by name could stop at the
    // first of them, so the checks compare the stored ids, not the texts.
    addBank(QStringLiteral("BANCO UNO"));
    addBank(QStringLiteral("BANCO UNO")); // same name, another account
    // A second client of the same name: the entry's own is the one chosen.
    const qint32 second = testsupport::addCustomer(yearDir, {.nom = QStringLiteral("Bodegas Roca")});
    purchases::Disbursement p;
    p.data = text::Date(2008, 4, 2);
    p.Proveidor = second;
    p.NomProveidor = QStringLiteral("BODEGAS ROCA");
    p.TOTAL = Currency::parse(QStringLiteral("75"));
    p.descripcio = QStringLiteral("R-1");
    p.kind = purchases::DisbursementKind::Provision;
    dao::Database db = dao::Database::open(yearDir / "tesorer.mdb");
    // The highest id belongs to the bank added last, the one that a search by name from the top of
    // the list would miss.
    p.entidad = static_cast<qint32>(db.scalar(QStringLiteral("SELECT max(Id) FROM entidades")).toLong());
    purchases::saveDisbursement(testCompany.yearContext(), p, true, {});
    // Hidden first, so that the visibility checked after Modifica_Suplit is due to that call.
    w.hideForm();

    ASSERT_TRUE(purchases::Modifica_Suplit(QStringLiteral("1")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(child<QRadioButton>(&w, "OpProvision")->isChecked());
    EXPECT_EQ(child<QLabel>(&w, "lblclient")->text(), QStringLiteral("Pagador"));
    EXPECT_EQ(
        child<forms::ListBox>(&w, "ListClients")->itemValue(child<forms::ListBox>(&w, "ListClients")->listIndex()),
        second);
    // Activation runs while a reopened entry is on screen. The client and the bank chosen by id
    // must survive it, and not slip to their namesakes.
    activateAgain(w);
    EXPECT_EQ(
        child<forms::ListBox>(&w, "ListClients")->itemValue(child<forms::ListBox>(&w, "ListClients")->listIndex()),
        second);
    EXPECT_EQ(
        child<forms::ComboBox>(&w, "ListEntitats")->itemValue(child<forms::ComboBox>(&w, "ListEntitats")->listIndex()),
        p.entidad);
    EXPECT_EQ(
        child<forms::ComboBox>(&w, "ListEntitats")->itemValue(child<forms::ComboBox>(&w, "ListEntitats")->listIndex()),
        p.entidad);
    EXPECT_EQ(child<QLineEdit>(&w, "txtTotal")->text(), QStringLiteral("75,00"));
    EXPECT_EQ(child<forms::Label>(&w, "lblproces")->caption(), QStringLiteral("Modificando apunte..."));

    // Saved from there: stored with its bank, the window cleared and hidden.
    child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("80,00"));
    // The entry was reopened through Modifica_Suplit, so the save hides the window. After a
    // reopening from the log, as in the test above, the window stays visible for the next entry.
    save(w);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    const std::optional<purchases::Disbursement> back
        = purchases::readDisbursement(testCompany.yearContext(), QStringLiteral("1"), true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->TOTAL, Currency::parse(QStringLiteral("80")));
    EXPECT_EQ(back->entidad, p.entidad);
    EXPECT_EQ(back->Proveidor, second);

    // Reopened from elsewhere, Esc clears and hides without a question.
    ASSERT_TRUE(purchases::Modifica_Suplit(QStringLiteral("1")));
    EXPECT_TRUE(w.isVisible());
    press(w, Qt::Key_Escape);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());

    // A number with no entry shows nothing.
    EXPECT_FALSE(purchases::Modifica_Suplit(QStringLiteral("9")));
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    EXPECT_TRUE(forms::statusPanels().text(forms::StatusPanels::Status).isEmpty());
}

TEST_F(SuplidosTest, KeysAndToolbar)
{
    build(false);
    FormSuplidos &w = openWindow();
    // The null description stops the helper with the keyboard in that field, ready for the text
    // with the "+" in it.
    typeEntry(w, "2", "5", "alm", nullptr, nullptr);
    typeIn(w, QStringLiteral("A+1"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtdescripcio")->text(), QStringLiteral("A1")); // the main keyboard's "+" is lost
    press(w, Qt::Key_Return);
    typeIn(w, QStringLiteral("0"));
    // The keypad's "+" saves: the zero total is refused and the entry stays.
    press(w, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(messages.texts(), QStringList {str(643)});
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtTotal"));
    EXPECT_EQ(storedCount(), 0);
    press(w, Qt::Key_F1);
    commandOf(w, "Ayuda")->trigger();
    EXPECT_EQ(helpPages, (QStringList {QStringLiteral("4_7.html"), QStringLiteral("4_7.html")}));
    // The same entry is still in the window after the refusal, so a total above zero is enough for
    // the toolbar to save it.
    child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("5"));
    commandOf(w, "Guardar")->trigger();
    EXPECT_EQ(storedCount(), 1);
    // The save left the window clear, so the command closes it straight away.
    commandOf(w, "Cancelar")->trigger();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(SuplidosTest, EscAsksOnlyWhileAnEntryIsTyped)
{
    build(false);
    FormSuplidos &w = openWindow();
    focus(child<QLineEdit>(&w, "txtDia"));
    typeIn(w, QStringLiteral("4"));
    // The command's caption follows the state: it reads str(308) in a window with nothing typed
    // and str(6408) from the first digit on.
    EXPECT_EQ(commandOf(w, "Cancelar")->text(), str(6408));
    messages.answer(vbNo);
    press(w, Qt::Key_Escape);
    EXPECT_EQ(messages.texts(), QStringList {str(618) + str(25)});
    EXPECT_EQ(child<QLineEdit>(&w, "txtDia")->text(), QStringLiteral("4"));
    // A Yes clears the entry but leaves the window open. The next Esc finds nothing typed and
    // hides it without asking, which is why the count of messages ends at two after three presses.
    messages.answer(vbYes);
    press(w, Qt::Key_Escape);
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    EXPECT_TRUE(w.isVisible());
    press(w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(messages.texts().size(), 2);
}

TEST_F(SuplidosTest, DayAndMonthFiltersAndTheOnlyOpenMonth)
{
    build(false);
    shell::MonthLocks locks {};
    // The locks are written before the window opens. The index counts months from zero, so with 6
    // alone open July is the one month that can be offered.
    locks.fill(true);
    locks[6] = false; // July
    shell::writeMonthLocks(shell::monthLockFile(yearDir, QStringLiteral("2008")), locks);
    FormSuplidos &w = openWindow();

    focus(child<QLineEdit>(&w, "txtDia"));
    // A third digit makes no valid day: the field is emptied and one beep sounds, with no message.
    typeIn(w, QStringLiteral("123"));
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    EXPECT_EQ(beeps.count(), 1);
    // A lone "-" is no day either. After Enter the field is empty, the beeps have gone from one to
    // two and the keyboard has not moved on.
    typeIn(w, QStringLiteral("-"));
    press(w, Qt::Key_Return);
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtDia"));

    typeIn(w, QStringLiteral("9"));
    // Leaving the day fills in the month, since a single one is open: 7 appears without being
    // typed. Enter there accepts it, and day 9 gives the date 09/07/2008.
    press(w, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtMes"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtMes")->text(), QStringLiteral("7"));
    press(w, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtClient"));
    EXPECT_EQ(child<QLabel>(&w, "lblFecha")->text(), QStringLiteral("09/07/2008"));
}

TEST_F(SuplidosTest, LeavingTheListTakesItsChoice)
{
    build(false);
    FormSuplidos &w = openWindow();
    typeEntry(w, "2", "5", nullptr, nullptr, nullptr);
    ASSERT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtClient"));
    // Enter on a name that is in no line: nothing happens.
    typeIn(w, QStringLiteral("zz"));
    press(w, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtClient"));
    child<QLineEdit>(&w, "txtClient")->clear();
    // The two presses bring the keyboard from the name field into the list and leave it on the
    // second supplier, GESTORÍA PLA.
    press(w, Qt::Key_Down);
    press(w, Qt::Key_Down);
    ASSERT_EQ(w.focusWidget(), child<forms::ListBox>(&w, "ListClients"));
    // A click on another field.
    focus(child<QLineEdit>(&w, "txtDia"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtClient")->text(), QStringLiteral("GESTORÍA PLA"));
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtdescripcio"));
    EXPECT_TRUE(child<QGroupBox>(&w, "PanelClients")->isHidden());
}

TEST_F(SuplidosTest, TotalTakesTheDecimalKeyAndWithTreasuryGoesToTheBank)
{
    build(true);
    shell::app().ui.SeparadorDecimal = 44;
    FormSuplidos &w = openWindow();
    typeEntry(w, "2", "5", "alm", "F1", nullptr);
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtTotal"));
    typeIn(w, QStringLiteral("7.5"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtTotal")->text(), QStringLiteral("7,5"));
    // With the treasury an entry also needs a bank, so this Enter moves to the bank list and saves
    // nothing yet.
    press(w, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), child<forms::ComboBox>(&w, "ListEntitats"));
    EXPECT_EQ(storedCount(), 0);
}

// In a year kept in pesetas a total typed whole is saved as the pesetas
// typed, and in euros its cents as before; "205.400", the decimal key making
// it "205,400", is refused at Enter and at the save in the registers' words,
// the keyboard back in the total, nothing saved, and left it stays as typed.
TEST_F(SuplidosTest, ATotalWithAFractionInAPesetaYearIsRefusedAndAWholeOneSavedAsTyped)
{
    build(false);
    shell::app().ui.SeparadorDecimal = 44;
    FormSuplidos &w = openWindow();
    QLineEdit *total = child<QLineEdit>(&w, "txtTotal");
    for (const testsupport::AmountKeys &k : testsupport::kAmountKeys) {
        SCOPED_TRACE(k.keys);
        // The currency changes while the window stays open, so the total must be judged by the
        // year's currency at the moment of the check and not by one remembered from the load.
        shell::app().year.Moneda = QString::fromUtf8(k.currency);
        const qint64 before = storedCount();
        messages.clear();
        typeEntry(w, "2", "5", "alm", "F1", k.keys);
        // A row of the table with no refusal text is an amount that must be saved. Entries are
        // numbered in sequence from 1, so the new one is before + 1: with two stored it is read
        // back as "3".
        if (!k.refusedAs) {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
            ASSERT_EQ(storedCount(), before + 1);
            EXPECT_EQ(purchases::readDisbursement(testCompany.yearContext(), QString::number(before + 1), false)
                          ->TOTAL.toPlainString(),
                QLatin1String(k.stored));
            continue;
        }
        const QString refused = testsupport::refusalOf(k);
        EXPECT_EQ(messages.texts(), QStringList {refused});
        EXPECT_EQ(w.focusWidget(), total);
        // Saving again without touching the field must run the check anew, hence the same refusal
        // twice. The check at Enter alone would not stop a save started in another way.
        save(w);
        EXPECT_EQ(messages.texts(), (QStringList {refused, refused}));
        EXPECT_EQ(w.focusWidget(), total);
        focus(child<QLineEdit>(&w, "txtdescripcio"));
        EXPECT_EQ(total->text(), testsupport::shownOf(k));
        EXPECT_EQ(storedCount(), before);
    }
}

TEST_F(SuplidosTest, FailedCheckOrSaveKeepsTheEntryOnScreen)
{
    build(true);
    addBank(QStringLiteral("CAJA"));
    FormSuplidos &w = openWindow();
    // Enter on the total stops at the bank list here, so the entry is complete except for its bank
    // and still unsaved.
    typeEntry(w, "2", "5", "alm", "F1", "10");
    closePopups();
    // The blank bank item: message 6678, nothing stored.
    child<forms::ComboBox>(&w, "ListEntitats")->setListIndex(0);
    save(w);
    EXPECT_EQ(messages.texts(), QStringList {str(6678)});
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(child<QLineEdit>(&w, "txtDia")->text(), QStringLiteral("2"));
    EXPECT_TRUE(w.isEnabled());

    // The movement refused by the engine: told, nothing stored, the entry kept.
    {
        dao::Database db = dao::Database::open(yearDir / "tesorer.mdb");
        db.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON movimientos BEGIN SELECT RAISE(ABORT, 'no'); END"));
    }
    // Item 0 is the blank one, so CAJA is item 1.
    child<forms::ComboBox>(&w, "ListEntitats")->setListIndex(1);
    messages.clear();
    save(w);
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(child<QLineEdit>(&w, "txtClient")->text(), QStringLiteral("ALMACENES SUR"));
    // The running mark and the disabled state must both be undone on the failing path as well. If
    // either stayed, the entry would be on screen with no way to try again.
    EXPECT_FALSE(purchases::FormSuplidosTesting::saveRunning(w));
    EXPECT_TRUE(w.isEnabled());
}

// Enter on the total saves without the treasury; a save the engine refuses
// names no field: the keyboard stays in the total, for another try, and the
// status bar says what it said of the entry before.
TEST_F(SuplidosTest, AFailedSaveLeavesTheKeyboardAndTheStatusBarAsTheyWere)
{
    build(false);
    {
        dao::Database db = dao::Database::open(yearDir / "Supl.mdb");
        db.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON suplidos BEGIN SELECT RAISE(ABORT, 'no'); END"));
    }
    FormSuplidos &w = openWindow();
    // The null total leaves the keyboard in that field, so the label and the status bar can be
    // noted before the save is attempted.
    typeEntry(w, "2", "5", "alm", "F1", nullptr);
    const QString progress = child<forms::Label>(&w, "lblproces")->caption();
    ASSERT_FALSE(progress.isEmpty());
    forms::statusPanels().setText(forms::StatusPanels::Hint, str(6633));
    const QString status = forms::statusPanels().text(forms::StatusPanels::Status);
    ASSERT_EQ(status, str(623));
    typeIn(w, QStringLiteral("10"));
    press(w, Qt::Key_Return);
    EXPECT_EQ(messages.texts().size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedCount(), 0);
    // The application's focus widget is asked for, not the window's. A window remembers its
    // focused child even while it is inactive, so w.focusWidget() could pass with the keyboard
    // elsewhere.
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtTotal"));
    EXPECT_EQ(child<forms::Label>(&w, "lblproces")->caption(), progress);
    EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Hint), str(6633));
    EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Status), status);
}

} // namespace
