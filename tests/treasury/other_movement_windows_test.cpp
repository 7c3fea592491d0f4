/*
 * Works the entry window and the query window of the other movements through their own controls,
 * then compares what they show with the rows left in the treasury file. A test usually opens a
 * window, fills or clicks it, and reads entries() or a grid back. A MsgBoxRecorder has to exist
 * before the action that raises a message, because it gathers the texts and supplies the answers.
 * Tests that call registerWindows() empty the shell's two registries at their end, since those are
 * shared state outside the fixture.
 */
#include "other_movements_fixture.h"
#include "shell/common/routine_names.h"
#include "window_fixture.h"

#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "shell/common/routine_registry.h"
#include "shell/common/window_registry.h"
#include "shell/companies/blockmes.h"
#include "shell/main_window/menus.h"
#include "tests/support/amount_keys.h"
#include "treasury/FormConsOtros.h"
#include "treasury/FrmTesoreriaOtros.h"
#include "treasury/treasury.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

using namespace treasurytest;
using forms::test::MsgBoxRecorder;
using strings::str;
using treasury::FormConsOtros;
using treasury::FrmTesoreriaOtros;

// Puts the window helpers on top of the other movements' fixture and gives each test one treasury
// account and one other account to choose from.
class OtherMovementWindowsTest : public WindowTest<OtherMovementsTest> {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because addBank and addOther insert into the company's own
        // files.
        WindowTest::SetUp();
        bank = addBank(QStringLiteral("Banco Norte"));
        socios = addOther(QStringLiteral("Socios"));
    }
    // A bank-to-other entry typed and saved with Enter in the amount box.
    static void typeEntry(FrmTesoreriaOtros &w, const QString &concepto, const QString &typedAmount)
    {
        // The entry window lists names in capitals, so "Banco Norte" as inserted in SetUp is
        // picked as "BANCO NORTE".
        pick(comboOf(w, "cmbSaleTesoreria"), QStringLiteral("BANCO NORTE"));
        pick(comboOf(w, "cmbEntraOtrasCuentas"), QStringLiteral("SOCIOS"));
        editOf(w, "txtConcepte")->setText(concepto);
        editOf(w, "txtImporte")->setFocus(Qt::OtherFocusReason);
        // The amount goes in whole, not key by key. Enter is the one real key event, and it starts
        // the save without the button.
        editOf(w, "txtImporte")->setText(typedAmount);
        QTest::keyClick(editOf(w, "txtImporte"), Qt::Key_Return);
    }
    static QString status() { return forms::statusPanels().text(forms::StatusPanels::Status); }

    // Keys the database gave in SetUp. In the rows of entries() they stand in the account columns,
    // where 0 means that the column's account is not used.
    qint32 bank = 0, socios = 0;
};

TEST_F(OtherMovementWindowsTest, SaveChecksInOrderWithTheirMessagesAndFocus)
{
    FrmTesoreriaOtros &w = open<FrmTesoreriaOtros>();
    pickerOf(w, "Fecha")->setValue(Date(2008, 7, 10));
    // The index of the check box is the month: 7 locks July, the month of the date just set.
    forms::test::child<QCheckBox>(&forms::form<shell::blockmes>(), "chkmesos", 7)->setChecked(true);
    // One press of the save button. The steps build on each other: each fill adds or changes one
    // field and leaves the earlier ones as they were, so the order of the array is the order of
    // the window's checks.
    struct Step {
        const char *what;
        std::function<void()> fill; // what the user adds before pressing the button
        int message;
        // Where the keyboard must be after the message; null leaves the focus unchecked for that
        // step.
        QWidget *focus;
    };
    // Each step mends what the one before was refused for, so the message moves on from 6730 to
    // 6731, 6733 and 6732. In the last step -20 passes the amount check, which shows that a
    // negative amount is valid, and only the locked month is left to refuse.
    const Step steps[] = {
        {"nothing chosen", [] {}, 6730, nullptr},
        {"leaving side only", [&] { pick(comboOf(w, "cmbSaleOtrasCuentas"), QStringLiteral("SOCIOS")); }, 6731,
            nullptr},
        {"no concept", [&] { pick(comboOf(w, "cmbEntraTesoreria"), QStringLiteral("BANCO NORTE")); }, 6733,
            editOf(w, "txtConcepte")},
        {"no amount", [&] { editOf(w, "txtConcepte")->setText(QStringLiteral("Aportación")); }, 6732,
            editOf(w, "txtImporte")},
        {"a lone minus", [&] { editOf(w, "txtImporte")->setText(QStringLiteral("-")); }, 6732, editOf(w, "txtImporte")},
        {"zero", [&] { editOf(w, "txtImporte")->setText(QStringLiteral("0,00")); }, 6732, editOf(w, "txtImporte")},
        {"locked month", [&] { editOf(w, "txtImporte")->setText(QStringLiteral("-20")); }, 622, pickerOf(w, "Fecha")},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.fill();
        MsgBoxRecorder messages;
        // The focus is put on the button first, so that finding it in a field afterwards proves
        // the window moved it. Three steps in a row expect the amount box and would otherwise pass
        // with the focus merely left there.
        buttonOf(w, "btnContabilizar")->setFocus(Qt::OtherFocusReason);
        buttonOf(w, "btnContabilizar")->click();
        // Exactly one message: the checks stop at the first that fails.
        ASSERT_EQ(messages.texts(), QStringList {str(s.message)});
        EXPECT_EQ(messages.messages().front().style, s.message == 622 ? forms::vbInformation : forms::vbCritical);
        if (s.focus) {
            // The date picker may hand the focus to an editor inside it, so a focused descendant
            // counts as well.
            EXPECT_TRUE(s.focus == QApplication::focusWidget() || s.focus->isAncestorOf(QApplication::focusWidget()));
        }
        EXPECT_TRUE(entries().empty());
    }
    // Nothing is typed again. Unlocking July is enough for the same entry to be saved, so the
    // refusals left every field in place.
    forms::test::child<QCheckBox>(&forms::form<shell::blockmes>(), "chkmesos", 7)->setChecked(false);
    MsgBoxRecorder messages;
    buttonOf(w, "btnContabilizar")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    // After the amount come the leaving treasury account, the leaving other account, the entering
    // treasury account and the entering other account. Here the money leaves Socios for the bank,
    // so the first and the last are 0.
    EXPECT_EQ(entries(),
        std::vector<std::string>(
            {"1|2008-07-10|Aportación|-20|0|" + std::to_string(socios) + "|" + std::to_string(bank) + "|0"}));
}

TEST_F(OtherMovementWindowsTest, EnterInTheAmountSavesAndAddsAJournalLine)
{
    FrmTesoreriaOtros &w = open<FrmTesoreriaOtros>();
    pickerOf(w, "Fecha")->setValue(Date(2008, 5, 2));
    // The concept as the books store it: "´" for the apostrophe, no "+" or "%", in every row.
    typeEntry(w, QStringLiteral("O'Neill +5%"), QStringLiteral("1234,5"));
    EXPECT_EQ(entries(),
        std::vector<std::string>(
            {"1|2008-05-02|O´Neill 5|1234.5|" + std::to_string(bank) + "|0|0|" + std::to_string(socios)}));
    // DISTINCT gives a single row only if the movements written for the entry share one text, so a
    // leg saved with the raw concept would show up as a second row.
    EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT DISTINCT concepto FROM movimientos")),
        std::vector<std::string>({"O´Neill 5"}));
    // Row 0 holds the headings, so two rows mean one journal line.
    ASSERT_EQ(gridOf(w, "ListRegistres")->rowCount(), 2);
    const forms::FlexGrid *journal = gridOf(w, "ListRegistres");
    const QStringList line {journal->textMatrix(1, 0), journal->textMatrix(1, 1), journal->textMatrix(1, 2),
        journal->textMatrix(1, 3), journal->textMatrix(1, 4), journal->textMatrix(1, 5)};
    // The entering account is in column 1 and the leaving one in column 5. The typed "1234,5" is
    // shown with a thousands point and two decimals, as "1.234,50".
    EXPECT_EQ(line,
        QStringList({QStringLiteral("1"), QStringLiteral("SOCIOS"), QStringLiteral("02/05/2008"),
            QStringLiteral("O´Neill 5"), QStringLiteral("1.234,50"), QStringLiteral("BANCO NORTE")}));
    // Blue, with the colour's bytes in the order blue, green, red. It marks the cell that reopens
    // the entry when clicked.
    EXPECT_EQ(gridOf(w, "ListRegistres")->cell(1, 0).foreColor(), 0xFF0000U);
    // Cleared for the next entry, which keeps the date.
    EXPECT_FALSE(w.entryInProgress());
    EXPECT_EQ(pickerOf(w, "Fecha")->value(), Date(2008, 5, 2));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isEnabled());
    // A key that makes the amount no amount empties the box at once; "-" may begin one.
    editOf(w, "txtImporte")->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(editOf(w, "txtImporte"), QStringLiteral("-"));
    EXPECT_EQ(editOf(w, "txtImporte")->text(), QStringLiteral("-"));
    QTest::keyClicks(editOf(w, "txtImporte"), QStringLiteral("x"));
    EXPECT_TRUE(editOf(w, "txtImporte")->text().isEmpty());
}

// In a year kept in pesetas an amount typed whole is saved as the pesetas
// typed, and in euros its cents as before; "205.400", the decimal key making
// it "205,400", is refused at Enter and at the save in the registers' words,
// the keyboard back in the amount, nothing saved, and left it stays as typed.
TEST_F(OtherMovementWindowsTest, AnAmountWithAFractionInAPesetaYearIsRefusedAndAWholeOneSavedAsTyped)
{
    FrmTesoreriaOtros &w = open<FrmTesoreriaOtros>();
    pickerOf(w, "Fecha")->setValue(Date(2008, 5, 2));
    // 44 is the character code of the comma.
    shell::app().ui.SeparadorDecimal = 44;
    QLineEdit *amount = editOf(w, "txtImporte");
    for (const testsupport::AmountKeys &k : testsupport::kAmountKeys) {
        SCOPED_TRACE(k.keys);
        // The currency changes under a window that stays open, so the window has to look at the
        // year's currency for each amount and cannot keep what it found on opening.
        shell::app().year.Moneda = QString::fromUtf8(k.currency);
        // The saved entries add up from round to round, so each round compares with its own
        // starting count.
        const std::size_t before = entries().size();
        // A save clears the fields, so the accounts and the concept are chosen afresh in each
        // round.
        pick(comboOf(w, "cmbSaleTesoreria"), QStringLiteral("BANCO NORTE"));
        pick(comboOf(w, "cmbEntraOtrasCuentas"), QStringLiteral("SOCIOS"));
        editOf(w, "txtConcepte")->setText(QStringLiteral("Aportación"));
        amount->setFocus(Qt::OtherFocusReason);
        MsgBoxRecorder messages;
        QTest::keyClicks(amount, QString::fromUtf8(k.keys));
        QTest::keyClick(amount, Qt::Key_Return);
        // A null refusedAs marks an amount that has to be saved.
        if (!k.refusedAs) {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
            const std::vector<std::string> saved
                = rows(tesorer(), QStringLiteral("SELECT Importe FROM otros_movimientos ORDER BY asiento DESC"));
            // The newest entry comes first in the query, so front() is this round's. The size is
            // asserted before it, as front() on an empty vector is undefined.
            ASSERT_EQ(saved.size(), before + 1);
            EXPECT_EQ(saved.front(), k.stored);
            continue;
        }
        const QString refused = testsupport::refusalOf(k);
        EXPECT_EQ(messages.texts(), QStringList {refused});
        EXPECT_EQ(QApplication::focusWidget(), amount);
        buttonOf(w, "btnContabilizar")->click();
        // The recorder lives through the whole round, so the refusal at Enter and the one at the
        // button are both in its list.
        EXPECT_EQ(messages.texts(), (QStringList {refused, refused}));
        EXPECT_EQ(QApplication::focusWidget(), amount);
        editOf(w, "txtConcepte")->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(amount->text(), testsupport::shownOf(k));
        EXPECT_EQ(entries().size(), before);
    }
}

TEST_F(OtherMovementWindowsTest, TheMenuRoutinesOpenBothWindows)
{
    // The windows are registered before the menu routines are called, which are then expected to
    // load and show them.
    treasury::registerWindows();
    shell::Obre_TesoreriaOtros();
    ASSERT_NE(forms::loadedForm<FrmTesoreriaOtros>(), nullptr);
    EXPECT_TRUE(forms::loadedForm<FrmTesoreriaOtros>()->isVisible());
    shell::Obre_ConsOtros();
    ASSERT_NE(forms::loadedForm<FormConsOtros>(), nullptr);
    EXPECT_TRUE(forms::loadedForm<FormConsOtros>()->isVisible());
    shell::clearWindowRegistry();
    shell::clearRoutineRegistry();
}

// The trigger refuses only the insert into movimientos, yet entries(), which reads
// otros_movimientos, must be empty too. An entry and its legs are saved together or not at all,
// and the typed text stays for another try.
TEST_F(OtherMovementWindowsTest, AFailedSaveSaysSoAndKeepsTheEntry)
{
    FrmTesoreriaOtros &w = open<FrmTesoreriaOtros>();
    // A file that cannot be written: the save fails whole.
    dao::Database::open(tesorer()).execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON movimientos BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    MsgBoxRecorder messages;
    typeEntry(w, QStringLiteral("Uno"), QStringLiteral("10"));
    ASSERT_EQ(messages.messages().size(), 1U);
    // Only the start is compared, because the rest of the message comes from the failure itself.
    EXPECT_TRUE(messages.texts().front().startsWith(QStringLiteral("ERROR: ")));
    EXPECT_EQ(messages.messages().front().style, forms::vbCritical);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(editOf(w, "txtConcepte")->text(), QStringLiteral("Uno"));
    EXPECT_TRUE(w.isEnabled());
    // The progress text has to go on the failing path as well, and the journal keeps just its
    // heading row.
    EXPECT_TRUE(labelOf(w, "lblproces")->text().isEmpty());
    EXPECT_EQ(gridOf(w, "ListRegistres")->rowCount(), 1);
}

TEST_F(OtherMovementWindowsTest, OnlyAUsersPickClearsTheOtherListOfItsSide)
{
    FrmTesoreriaOtros &w = open<FrmTesoreriaOtros>();
    // The same account is chosen on both sides on purpose: the pick of a leaving bank below must
    // clear the leaving list and not the entering one, although both show SOCIOS.
    pick(comboOf(w, "cmbSaleOtrasCuentas"), QStringLiteral("SOCIOS"));
    pick(comboOf(w, "cmbEntraOtrasCuentas"), QStringLiteral("SOCIOS"));
    pick(comboOf(w, "cmbSaleTesoreria"), QStringLiteral("BANCO NORTE"));
    EXPECT_EQ(comboOf(w, "cmbSaleOtrasCuentas")->currentIndex(), -1);
    EXPECT_EQ(comboOf(w, "cmbEntraOtrasCuentas")->currentText(), QStringLiteral("SOCIOS"));
    // A choice made by the program leaves the other list alone.
    FrmTesoreriaOtros::chooseByKey(comboOf(w, "cmbSaleOtrasCuentas"), socios);
    // Both lists of the leaving side now hold a choice. The clear button is tried from this state,
    // so that emptying one list can be told from emptying the whole side.
    EXPECT_EQ(comboOf(w, "cmbSaleTesoreria")->currentText(), QStringLiteral("BANCO NORTE"));
    // A clear button empties only its own list.
    pictureOf(w, "clearSaleOtrasCuentas")->click();
    EXPECT_EQ(comboOf(w, "cmbSaleOtrasCuentas")->currentIndex(), -1);
    EXPECT_EQ(comboOf(w, "cmbSaleTesoreria")->currentText(), QStringLiteral("BANCO NORTE"));
    // A refill keeps each choice by its key, also after a rename.
    dao::Database::open(tesorer()).execute(
        QStringLiteral("UPDATE entidades SET entidad = 'Banco Sur' WHERE Id = ?"), {bank});
    w.Omple_Llistes();
    EXPECT_EQ(comboOf(w, "cmbSaleTesoreria")->currentText(), QStringLiteral("BANCO SUR"));
    EXPECT_EQ(comboOf(w, "cmbEntraOtrasCuentas")->currentText(), QStringLiteral("SOCIOS"));
}

TEST_F(OtherMovementWindowsTest, DigitsTypedInADateBoxGiveTheDate)
{
    struct Box {
        const char *name;
        // A function and not a pointer, so that each window is opened only when its turn in the
        // loop comes.
        std::function<forms::DatePicker *()> picker;
    };
    const Box boxes[] = {
        {"the entry's date", [&] { return pickerOf(open<FrmTesoreriaOtros>(), "Fecha"); }},
        {"the query's first date", [&] { return pickerOf(open<FormConsOtros>(), "Dtdata1"); }},
        {"the query's last date", [&] { return pickerOf(open<FormConsOtros>(), "Dtdata2"); }},
    };
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.name);
        forms::DatePicker *picker = b.picker();
        picker->setValue(Date(2008, 5, 2));
        // A click in the date's text just after the characters before, as the user aims it.
        auto *text = picker->dateEdit()->findChild<QLineEdit *>();
        ASSERT_NE(text, nullptr);
        const auto clickAfter = [text](const char *before) {
            // The width of the characters before the target, plus 3 pixels, brings the click just
            // past their right edge, and half the height keeps it on the line of text.
            const int x = text->fontMetrics().horizontalAdvance(QString::fromLatin1(before)) + 3;
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
        };
        clickAfter("0"); // in the day
        // The keys go to whichever widget the click gave the keyboard to, as they would for a
        // user. The box starts at 02/05/2008, and "15" typed in the day must leave month and year
        // alone.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15"));
        EXPECT_EQ(picker->value().toDisplay(), QStringLiteral("15/05/2008"));
        // Measured on the text as it now stands, "15/05/2008", so the click falls inside the
        // month.
        clickAfter("15/0"); // in the month
        // One digit is enough: 7 gives month 07, and the value is read without leaving the box.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        EXPECT_EQ(picker->value().toDisplay(), QStringLiteral("15/07/2008"));
    }
}

TEST_F(OtherMovementWindowsTest, EscapeAsksWithAnEntryThenHides)
{
    FrmTesoreriaOtros &w = open<FrmTesoreriaOtros>();
    editOf(w, "txtConcepte")->setText(QStringLiteral("Uno"));
    MsgBoxRecorder messages;
    // The answers are used up in order. The first Escape gets No and keeps the entry, the second
    // gets Yes and empties it.
    messages.answer({forms::vbNo, forms::vbYes});
    QTest::keyClick(editOf(w, "txtConcepte"), Qt::Key_Escape);
    EXPECT_EQ(editOf(w, "txtConcepte")->text(), QStringLiteral("Uno"));
    QTest::keyClick(editOf(w, "txtConcepte"), Qt::Key_Escape);
    EXPECT_EQ(messages.texts(), QStringList({str(618) + str(25), str(618) + str(25)}));
    EXPECT_TRUE(editOf(w, "txtConcepte")->text().isEmpty());
    // Yes only drops the entry. Closing takes one more Escape, pressed with nothing in progress.
    EXPECT_TRUE(w.isVisible());
    // Nothing in progress (a changed date does not count): hidden, still loaded.
    pickerOf(w, "Fecha")->setValue(Date(2008, 2, 3));
    QTest::keyClick(editOf(w, "txtConcepte"), Qt::Key_Escape);
    // Still two messages, so the third Escape asked nothing.
    EXPECT_EQ(messages.texts().size(), 2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.isLoaded());
}

TEST_F(OtherMovementWindowsTest, AModificationFromTheJournalKeepsTheWindow)
{
    FrmTesoreriaOtros &w = open<FrmTesoreriaOtros>();
    pickerOf(w, "Fecha")->setValue(Date(2008, 5, 2));
    typeEntry(w, QStringLiteral("Uno"), QStringLiteral("10"));
    typeEntry(w, QStringLiteral("Dos"), QStringLiteral("20"));
    // Taken before the modification, to show afterwards that the entry's row was written anew.
    const auto oldIds = ids("otros_movimientos");
    // A plain cell does nothing; the blue number cell reopens its entry.
    clickCell(gridOf(w, "ListRegistres"), 1, 3);
    // Column 3 is the concept. The next click is in the number column but on the heading row,
    // which has no entry to reopen.
    EXPECT_FALSE(w.entryInProgress());
    clickCell(gridOf(w, "ListRegistres"), 0, 0);
    EXPECT_FALSE(w.entryInProgress());
    clickCell(gridOf(w, "ListRegistres"), 1, 0);
    EXPECT_EQ(control<forms::Label>(w, "lblOrdre")->caption(), QStringLiteral("1"));
    EXPECT_EQ(editOf(w, "txtConcepte")->text(), QStringLiteral("Uno"));
    EXPECT_EQ(editOf(w, "txtImporte")->text(), QStringLiteral("10"));
    EXPECT_EQ(labelOf(w, "lblproces")->text(), QStringLiteral("Modificando apunte..."));
    EXPECT_EQ(status(), str(726));
    // The mark of an entry reopened from this window's own journal. The window then stays on
    // screen after the save, while an entry reopened from outside hides it.
    EXPECT_EQ(w.OrigenApunt, QStringLiteral("aqui"));

    editOf(w, "txtImporte")->setText(QStringLiteral("15"));
    buttonOf(w, "btnContabilizar")->click();
    EXPECT_EQ(entries(),
        std::vector<std::string>({"1|2008-05-02|Uno|15|" + std::to_string(bank) + "|0|0|" + std::to_string(socios),
            "2|2008-05-02|Dos|20|" + std::to_string(bank) + "|0|0|" + std::to_string(socios)}));
    // The entry keeps its number 1 while its row gets a new Id, so code that refers to an entry
    // across a modification must go by the number and not by the Id.
    EXPECT_NE(ids("otros_movimientos"), oldIds);
    // Each entry has one treasury account, here on the leaving side, and so one leg with its
    // amount in H. An old leg of 10 left behind would make a third row.
    EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT Otros, H FROM movimientos ORDER BY Otros")),
        std::vector<std::string>({"1|15", "2|20"}));
    // The journal is a record of what was done: the headings, Uno at 10, Dos at 20, and a new line
    // for Uno at 15. Row 1 goes on showing "10,00".
    EXPECT_EQ(gridOf(w, "ListRegistres")->rowCount(), 4);
    EXPECT_EQ(gridOf(w, "ListRegistres")->textMatrix(3, 0), QStringLiteral("1"));
    EXPECT_EQ(gridOf(w, "ListRegistres")->textMatrix(1, 4), QStringLiteral("10,00"));
    EXPECT_TRUE(w.isVisible());
    // The number is cleared with the other fields, so the finished modification no longer shows as
    // the entry being worked on.
    EXPECT_TRUE(control<forms::Label>(w, "lblOrdre")->caption().isEmpty());
}

TEST_F(OtherMovementWindowsTest, ReopeningFromElsewhere)
{
    treasury::registerWindows();
    save(entry(Date(2008, 3, 4), "Uno", "1234,5", 0, socios, bank, 0));
    FrmTesoreriaOtros &w = open<FrmTesoreriaOtros>();
    // A renamed account is still chosen by its key.
    dao::Database::open(testCompany.yearFile("Comptes.mdb"))
        .execute(QStringLiteral("UPDATE Otras SET NomCompte = 'Socios 2' WHERE Compte = ?"), {socios});
    // The window holds the names it read earlier, so the lists are filled again to take in the
    // rename.
    w.Omple_Llistes();

    // An unknown or empty number does nothing.
    MsgBoxRecorder messages;
    // Only entry 1 exists in this company.
    treasury::Modifica_Moviment_Otros(QStringLiteral("9"));
    treasury::Modifica_Moviment_Otros(QString());
    EXPECT_FALSE(w.entryInProgress());

    EXPECT_TRUE(shell::callRoutine(shell::routine::ModificaMovimentOtros, QStringLiteral("1")));
    EXPECT_EQ(control<forms::Label>(w, "lblOrdre")->caption(), QStringLiteral("1"));
    EXPECT_EQ(pickerOf(w, "Fecha")->value(), Date(2008, 3, 4));
    // For editing, the amount has neither the thousands point nor the padded decimals of the
    // journal, where the same value reads "1.234,50".
    EXPECT_EQ(editOf(w, "txtImporte")->text(), QStringLiteral("1234,5"));
    EXPECT_EQ(comboOf(w, "cmbSaleOtrasCuentas")->currentText(), QStringLiteral("SOCIOS 2"));
    EXPECT_EQ(comboOf(w, "cmbEntraTesoreria")->currentText(), QStringLiteral("BANCO NORTE"));
    EXPECT_EQ(comboOf(w, "cmbSaleTesoreria")->currentIndex(), -1);
    EXPECT_EQ(comboOf(w, "cmbEntraOtrasCuentas")->currentIndex(), -1);
    // The recorder has been listening since before the number 9, so the unknown number, the empty
    // one and the good one all passed without a message.
    EXPECT_TRUE(messages.texts().isEmpty());

    // With an entry in progress: refused, the entry as it was.
    editOf(w, "txtConcepte")->setText(QStringLiteral("Cambiado"));
    // The number asked for is the one already open, and it is still refused: reading it again
    // would lose the changed concept.
    treasury::Modifica_Moviment_Otros(QStringLiteral("1"));
    EXPECT_EQ(messages.texts(),
        QStringList {str(657) + QStringLiteral("\n\n") + str(658) + QStringLiteral("\n\n") + str(659)});
    EXPECT_EQ(editOf(w, "txtConcepte")->text(), QStringLiteral("Cambiado"));
    EXPECT_TRUE(w.isVisible());

    // Saved: the window hides, back to the window that reopened it.
    buttonOf(w, "btnContabilizar")->click();
    EXPECT_EQ(entries(),
        std::vector<std::string>(
            {"1|2008-03-04|Cambiado|1234.5|0|" + std::to_string(socios) + "|" + std::to_string(bank) + "|0"}));
    EXPECT_FALSE(w.isVisible());
    shell::clearWindowRegistry();
    shell::clearRoutineRegistry();
}

TEST_F(OtherMovementWindowsTest, AnAccountGoneSinceLeavesItsSideEmptyAndTheSaveRefusesIt)
{
    const qint32 gone = addOther(QStringLiteral("Cerrada"));
    // The entry is saved while the account exists, so it goes on holding the key after the account
    // is deleted from the accounts file.
    save(entry(Date(2008, 3, 4), "Uno", "10", bank, 0, 0, gone));
    FrmTesoreriaOtros &w = open<FrmTesoreriaOtros>();
    dao::Database::open(testCompany.yearFile("Comptes.mdb"))
        .execute(QStringLiteral("DELETE FROM Otras WHERE Compte = ?"), {gone});
    w.Omple_Llistes();
    treasury::Modifica_Moviment_Otros(QStringLiteral("1"));
    EXPECT_EQ(comboOf(w, "cmbSaleTesoreria")->currentText(), QStringLiteral("BANCO NORTE"));
    // No item has the stored key, so the list stays without a choice and does not fall on some
    // other account.
    EXPECT_EQ(comboOf(w, "cmbEntraOtrasCuentas")->currentIndex(), -1);
    MsgBoxRecorder messages;
    buttonOf(w, "btnContabilizar")->click();
    // 6731 is also what a new entry gets when its entering side is missing, so the reopened entry
    // goes through the same checks.
    EXPECT_EQ(messages.texts(), QStringList {str(6731)});
    EXPECT_EQ(entries().size(), 1U);
}

TEST_F(OtherMovementWindowsTest, TheQueryListsDeletesAndKeepsItsFilters)
{
    save(entry(Date(2008, 3, 15), "Uno", "10", bank, 0, 0, socios));
    save(entry(Date(2008, 4, 1), "Dos", "20", 1, 0, bank, 0));
    FormConsOtros &q = open<FormConsOtros>();
    ASSERT_TRUE(gridOf(q, "ListRegistres")->isVisible());
    ASSERT_EQ(gridOf(q, "ListRegistres")->rowCount(), 3);
    // Entering account in column 1 and leaving account in column 5, as in the entry window's
    // journal, but with the names as stored and not in capitals.
    EXPECT_EQ(gridOf(q, "ListRegistres")->textMatrix(1, 1), QStringLiteral("Socios"));
    EXPECT_EQ(gridOf(q, "ListRegistres")->textMatrix(1, 5), QStringLiteral("Banco Norte"));
    EXPECT_EQ(gridOf(q, "ListRegistres")->textMatrix(1, 4), QStringLiteral("10,00"));
    EXPECT_EQ(gridOf(q, "ListRegistres")->textMatrix(2, 1), QStringLiteral("Banco Norte"));

    // Text that is no amount lists nothing.
    for (const char *typed : {"-", "1' or 1=1"}) {
        // Taken as part of a condition, the second text would match every entry, so the hidden
        // grid shows that it was refused as an amount.
        editOf(q, "txtImport")->setText(QString::fromLatin1(typed));
        EXPECT_FALSE(gridOf(q, "ListRegistres")->isVisible()) << typed;
    }
    // Setting the text is enough to search again. With the operator at "=", 20 finds entry 2 and
    // leaves out entry 1, whose amount is 10.
    editOf(q, "txtImport")->setText(QStringLiteral("20"));
    EXPECT_EQ(comboOf(q, "cmbOperacio")->currentText(), QStringLiteral("="));
    ASSERT_EQ(gridOf(q, "ListRegistres")->rowCount(), 2);
    EXPECT_EQ(gridOf(q, "ListRegistres")->textMatrix(1, 0), QStringLiteral("2"));

    // Hidden and shown again, the filters stand.
    QTest::keyClick(gridOf(q, "ListRegistres"), Qt::Key_Escape);
    EXPECT_FALSE(q.isVisible());
    // Escape only hid the window, so the reference q is still good and the same window comes back.
    open<FormConsOtros>();
    EXPECT_EQ(editOf(q, "txtImport")->text(), QStringLiteral("20"));
    ASSERT_EQ(gridOf(q, "ListRegistres")->rowCount(), 2);

    // Delete asks with the entry's number and date; No keeps it, Yes removes it with its legs.
    MsgBoxRecorder messages;
    messages.answer({forms::vbNo, forms::vbYes});
    QTest::keyClick(gridOf(q, "ListRegistres"), Qt::Key_Delete);
    EXPECT_EQ(entries().size(), 2U);
    QTest::keyClick(gridOf(q, "ListRegistres"), Qt::Key_Delete);
    EXPECT_EQ(messages.texts(),
        QStringList(
            {str(815) + QStringLiteral("\n\n(2) 01/04/2008"), str(815) + QStringLiteral("\n\n(2) 01/04/2008")}));
    EXPECT_EQ(entries().size(), 1U);
    EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT Otros FROM movimientos")), std::vector<std::string>({"1"}));
    // Entry 1 is still in the file, but the amount filter of 20 still stands and matches nothing,
    // so the grid is hidden.
    EXPECT_FALSE(gridOf(q, "ListRegistres")->isVisible());

    // The account filter: either other-account side.
    pictureOf(q, "Toolbar4")->click();
    // The amount filter is gone after this click, and entry 1 is listed under the headings again.
    ASSERT_EQ(gridOf(q, "ListRegistres")->rowCount(), 2);
    const int index = comboOf(q, "CmbCuenta")->findText(QStringLiteral("SOCIOS"));
    // Without this check a missing account would give -1, which chooses nothing, and the
    // unfiltered search would list the same single entry and pass.
    ASSERT_GE(index, 0);
    comboOf(q, "CmbCuenta")->setCurrentIndex(index);
    q.Busca_Registres(QString());
    EXPECT_EQ(gridOf(q, "ListRegistres")->rowCount(), 2);
}

// Back from another program that deleted an entry and saved another: the
// query lists them as they stand, and its dates and the entry chosen stay.
TEST_F(OtherMovementWindowsTest, TheQueryComingBackListsWhatAnotherProgramChangedKeepingTheEntryChosen)
{
    // save() returns the entry's number, the value the grid shows in column 0.
    const qint32 first = save(entry(Date(2008, 3, 15), "Uno", "10", bank, 0, 0, socios));
    const qint32 second = save(entry(Date(2008, 4, 1), "Dos", "20", 1, 0, bank, 0));
    FormConsOtros &q = open<FormConsOtros>();
    // Late enough to take in the entry of May saved below.
    pickerOf(q, "Dtdata2")->setValue(Date(2008, 11, 30));
    forms::FlexGrid *grid = gridOf(q, "ListRegistres");
    ASSERT_EQ(grid->rowCount(), 3);
    // A search leaves the last row current, so row 1 is chosen to tell a restored choice from that
    // default.
    grid->setRow(1);

    // The changes go straight to the file and not through the window, so its grid is out of date
    // until the return.
    treasury::deleteOtherMovement(ctx(), second);
    const qint32 third = save(entry(Date(2008, 5, 2), "Tres", "5", bank, 0, 0, socios));
    forms::test::backFromAnotherProgram();

    // One entry went and one came, so the count is 3 as before and only the numbers in the rows
    // show that the list was read again.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->textMatrix(1, 0), QString::number(first));
    EXPECT_EQ(grid->textMatrix(2, 0), QString::number(third));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(pickerOf(q, "Dtdata2")->value(), Date(2008, 11, 30));
}

TEST_F(OtherMovementWindowsTest, ARefusedDeletionIsToldAndTheEntryStays)
{
    save(entry(Date(2008, 3, 15), "Uno", "10", bank, 0, 0, socios));
    dao::Database::open(tesorer()).execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE DELETE ON otros_movimientos BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    FormConsOtros &q = open<FormConsOtros>();
    MsgBoxRecorder messages;
    messages.answer(forms::vbYes);
    QTest::keyClick(gridOf(q, "ListRegistres"), Qt::Key_Delete);
    // The question comes first, answered with Yes, and then the refusal.
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_TRUE(messages.texts().back().startsWith(str(9807)));
    // The words of the SQL statement must not reach the user.
    EXPECT_FALSE(messages.texts().back().contains(QStringLiteral("DELETE"), Qt::CaseInsensitive));
    EXPECT_EQ(entries().size(), 1U);
    // The trigger guards only otros_movimientos, so the leg still being there shows that a refused
    // deletion leaves both tables whole.
    EXPECT_EQ(legs().size(), 1U);
    EXPECT_TRUE(gridOf(q, "ListRegistres")->isVisible());
    EXPECT_EQ(gridOf(q, "ListRegistres")->rowCount(), 2);
}

TEST_F(OtherMovementWindowsTest, TheQueryReopensTheCurrentRow)
{
    treasury::registerWindows();
    save(entry(Date(2008, 3, 15), "Uno", "10", bank, 0, 0, socios));
    save(entry(Date(2008, 4, 1), "Dos", "20", 1, 0, bank, 0));
    FormConsOtros &q = open<FormConsOtros>();
    // After a search the last row is current.
    commandOf(q, "Modificar")->trigger();
    // This test has not opened the entry window itself, so finding it loaded is the work of the
    // command. The pointer is checked before use, as it is null for a window that is not loaded.
    FrmTesoreriaOtros *w = forms::loadedForm<FrmTesoreriaOtros>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(control<forms::Label>(*w, "lblOrdre")->caption(), QStringLiteral("2"));
    EXPECT_TRUE(w->isVisible());
    shell::clearWindowRegistry();
    shell::clearRoutineRegistry();
}

} // namespace
