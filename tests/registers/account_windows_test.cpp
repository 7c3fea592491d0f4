// The three account windows typed into: expense and income accounts by
// group, other accounts, cash and bank accounts.
#include "window_fixture.h"

#include "platform/forms/colours.h"
#include "registers/accounts.h"
#include "registers/formComptes.h"
#include "registers/frmTesoreria_cuentas.h"
#include "registers/frmTesoreria_otrascuentas.h"
#include "tests/registers/register_window_testing.h"

#include <QGroupBox>
#include <QRadioButton>

#include <tuple>

using forms::test::child;
using namespace registers;
using forms::vbYes;
using registerstest::WindowTest;
using strings::str;

namespace {

// Runs formComptes against a year that already holds four accounts, spread over the first three
// group options, so a test can tell which group's table a list or a save worked on. The checks
// read both the window and the database files behind it.
class AccountsWindow : public WindowTest {
protected:
    // Set at the end of SetUp and not deleted here. It points at the window that open() returns by
    // reference.
    formComptes *w = nullptr;

    void SetUp() override
    {
        // The order matters: the base fixture, then the year, then the accounts in it, and the
        // window last, so that it opens on rows that are already there.
        WindowTest::SetUp();
        openYear(false, false);
        // The number is an index into accountGroupOptions(), in step with the buttons OpData0 to
        // OpData2. The order of the rows counts as well: Ventas, saved first in its group, becomes
        // account 1 and Alquileres account 2, which the tests rely on.
        for (const auto &[option, description, tipus] : {std::tuple {0, "Ventas", "Ingresos"},
                 {0, "Alquileres", "Otros ingresos"}, {1, "Mercaderias", "Compras"}, {2, "Luz", "Suministros"}}) {
            // The zeros and the empty value leave the number, the group and its name to the save.
            // Luz, for one, is read back as 1|62|Servicios|Luz|Suministros.
            const SaveResult s = saveAccount(ctx, accountGroupOptions()[option],
                {0, 0, {}, QString::fromLatin1(description), QString::fromLatin1(tipus)}, true);
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with w
            // still null.
            ASSERT_TRUE(s.saved());
        }
        w = &open<formComptes>(false, false);
    }
    // Reads a group's table straight from the file, one string per account with its fields joined
    // by "|", in order of account number. The table name goes into the SQL as it stands, so pass a
    // fixed name such as "Serveis".
    QStringList accounts(const char *table) const
    {
        return rows(yearFile("Comptes.mdb"),
            QStringLiteral("SELECT Compte, Grup, NomGrup, NomCompte, Tipus FROM %1 ORDER BY Compte")
                .arg(QLatin1String(table)));
    }
};

TEST_F(AccountsWindow, AGroupOptionFillsTheListWithTheAccountNumbers)
{
    EXPECT_EQ(child<forms::ListBox>(w, "ListComptes")->count(), 0); // no group chosen yet
    EXPECT_EQ(child<QGroupBox>(w, "frame")->title(), QStringLiteral("Información del Gasto (AMORTIZACIONES)"));
    EXPECT_EQ(child<QRadioButton>(w, "OPData5")->objectName(), QStringLiteral("OPData5"));
    // click() rather than setChecked(), so that the button also sends its clicked signal, as it
    // does under a user's mouse.
    child<QRadioButton>(w, "OpData0")->click();
    EXPECT_TRUE(child<QRadioButton>(w, "OpData0")->font().bold());
    // The list shows descriptions in capitals and in alphabetical order, so Ventas, saved first,
    // comes second.
    EXPECT_EQ(lines(child<forms::ListBox>(w, "ListComptes")),
        (QStringList {QStringLiteral("ALQUILERES"), QStringLiteral("VENTAS")}));
    EXPECT_EQ(child<forms::ListBox>(w, "ListComptes")->itemValue(0), 2);
    clickLine(child<forms::ListBox>(w, "ListComptes"), 1);
    EXPECT_EQ(child<QLineEdit>(w, "txtcompte")->text(), QStringLiteral("1"));
    // SetUp passed no group; 70 was filled in when the account was saved under the first option.
    EXPECT_EQ(child<QLineEdit>(w, "txtGrup")->text(), QStringLiteral("70"));
    EXPECT_EQ(child<QLineEdit>(w, "txtdescripcio")->text(), QStringLiteral("Ventas"));
    EXPECT_EQ(child<forms::ComboBox>(w, "ComboExplotacio")->currentText(), QStringLiteral("Ingresos"));
    EXPECT_EQ(child<forms::ComboBox>(w, "ComboExplotacio")->count(), 2);
    EXPECT_EQ(child<QGroupBox>(w, "frame")->title(), QStringLiteral("Cuentas de INGRESOS"));
    EXPECT_TRUE(child<QLineEdit>(w, "txtcompte")->isReadOnly());
    // Another option replaces the list instead of adding to it, and the bold caption moves with
    // the choice.
    child<QRadioButton>(w, "OpData1")->click();
    EXPECT_FALSE(child<QRadioButton>(w, "OpData0")->font().bold());
    EXPECT_EQ(lines(child<forms::ListBox>(w, "ListComptes")), QStringList {QStringLiteral("MERCADERIAS")});
}

// Drives a new account by keyboard alone: Ctrl+A begins it, Enter goes from the description to the
// classification, and Enter there saves. A refused Enter must leave the keyboard where it was,
// since the test goes on typing without setting the focus.
TEST_F(AccountsWindow, EnterWalksDescriptionClassificationAndSave)
{
    child<QRadioButton>(w, "OpData2")->click();
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::New);
    // "ALTA" stands in for the number, which is given at the save: the row read back below has 2,
    // the next after Luz.
    EXPECT_EQ(child<QLineEdit>(w, "txtcompte")->text(), QStringLiteral("ALTA"));
    EXPECT_EQ(statusText(), QStringLiteral("Alta ..."));
    EXPECT_TRUE(menuLocks.empty()); // this register leaves the main window unlocked
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txtdescripcio"));
    type(QStringLiteral("Agua d'Osona"));
    // The apostrophe types the acute accent, as the template charts write an elision.
    EXPECT_EQ(child<QLineEdit>(w, "txtdescripcio")->text(), QStringLiteral("Agua d´Osona"));
    key(Qt::Key_Return);
    key(Qt::Key_Return); // no classification yet
    EXPECT_EQ(messages.texts(), QStringList {str(510)});
    // Lands in the classification, where the refused Enter left the focus.
    type(QStringLiteral("Suministros"));
    key(Qt::Key_Return);
    // The refusal is still in the record of messages, so the last one is checked and not the whole
    // list.
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Registros guardados: 1"));
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Browse);
    // The record was empty when the entry began, so its single value came in during the entry or
    // its save.
    EXPECT_EQ(menuLocks, std::vector<bool> {true});
    EXPECT_EQ(accounts("Serveis"),
        (QStringList {QStringLiteral("1|62|Servicios|Luz|Suministros"),
            QStringLiteral("2|62|Servicios|Agua d´Osona|Suministros")}));
    EXPECT_EQ(lines(child<forms::ListBox>(w, "ListComptes")),
        (QStringList {QStringLiteral("AGUA D´OSONA"), QStringLiteral("LUZ")}));
    // The refill after a save leaves no line chosen, so a test must click one before it changes or
    // deletes an account.
    EXPECT_EQ(child<forms::ListBox>(w, "ListComptes")->listIndex(), -1);
}

// Covers the two effects a new description has outside its own row: it is compared with the
// accounts of the other groups, and it is copied to the invoices booked to the account.
TEST_F(AccountsWindow, ARenameIsRefusedWhenAnotherAccountHasTheDescription)
{
    // Group 70 and account 1 are those of Ventas, which ties this invoice to the account renamed
    // below.
    addIssuedInvoice(1, 1, QStringLiteral("C"), 70, 1, QStringLiteral("Ventas"));
    child<QRadioButton>(w, "OpData0")->click();
    clickLine(child<forms::ListBox>(w, "ListComptes"), 1);
    w->button(QStringLiteral("Modificar"))->trigger();
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Change);
    EXPECT_FALSE(child<QGroupBox>(w, "SSPanel2")->isEnabled());
    // Luz belongs to the third option and the account being changed to the first, so the
    // comparison crosses the groups. It also ignores case, as "LUZ" meets "Luz".
    child<QLineEdit>(w, "txtdescripcio")->setText(QStringLiteral("LUZ"));
    keypadPlus();
    EXPECT_EQ(messages.texts(), QStringList {str(6843)});
    // The refusal keeps the window in Change, so the description can be corrected and saved again.
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Change);
    // Pasted, a "+" reaches the field; the save drops it, and shows so.
    child<QLineEdit>(w, "txtdescripcio")->setText(QStringLiteral("Ventas + servicios"));
    keypadPlus();
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Registros guardados: 1"));
    // Dropping the "+" leaves the spaces on both sides of it, hence the two in a row. The invoice
    // gets the cleaned text, the same as the account.
    EXPECT_EQ(rows(yearFile("FrasOUT.mdb"), QStringLiteral("SELECT NomCompte FROM FrasOut")),
        QStringList {QStringLiteral("Ventas  servicios")});
    // Browsing, the keypad "+" writes nothing.
    clickLine(child<forms::ListBox>(w, "ListComptes"), 1);
    // Without this the message of the save above would still be in the record and the check for
    // none would fail.
    messages.clear();
    keypadPlus();
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(AccountsWindow, InvoicesOfTheAccountRefuseItsDeleteEscClosesFromTheList)
{
    addReceivedInvoice(1, 1, QStringLiteral("P"), 60, 1, QStringLiteral("Mercaderias"));
    child<QRadioButton>(w, "OpData1")->click();
    clickLine(child<forms::ListBox>(w, "ListComptes"), 0);
    // The answer has to be ready before the button is triggered, because the question comes up
    // while trigger() is still running.
    messages.answer(vbYes);
    w->button(QStringLiteral("Esborrar"))->trigger();
    // The question comes first and the refusal second: invoices are looked for after the user has
    // said yes.
    EXPECT_EQ(messages.texts(), (QStringList {str(516) + str(25), str(517)}));
    // With the invoice gone, the same delete goes through, which shows that it was the invoice
    // that held it back.
    exec(yearFile("FrasIN.mdb"), QStringLiteral("DELETE FROM FrasIN"));
    messages.answer(vbYes);
    w->button(QStringLiteral("Esborrar"))->trigger();
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Se ha eliminado: 1"));
    EXPECT_EQ(child<forms::ListBox>(w, "ListComptes")->count(), 0);
    EXPECT_TRUE(accounts("Compres").isEmpty());

    child<QRadioButton>(w, "OpData0")->click();
    clickLine(child<forms::ListBox>(w, "ListComptes"), 0);
    child<forms::ListBox>(w, "ListComptes")->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Change);
    // In the description: the change is dropped, the list has the keyboard,
    // and the key's release there closes nothing.
    key(Qt::Key_Escape);
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Browse);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), child<forms::ListBox>(w, "ListComptes"));
    // This second Escape starts from the list with no change open, and there it hides the window.
    key(Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// Adds nothing to the base fixture but a name of its own for the tests; the window is opened in
// the test itself.
class OtherAccountsWindow : public WindowTest { };

// Follows one account from its entry to a refused delete. Amounts and groups are checked at two
// moments: while typing, where text that is no number empties the field, and at the save, where
// the values are checked in turn and the first bad one stops it.
TEST_F(OtherAccountsWindow, AnAccountWithItsBalanceTypeAndGroup)
{
    frmTesoreria_otrascuentas &w = open<frmTesoreria_otrascuentas>(true, false);
    EXPECT_EQ(child<QLabel>(&w, "lbl_titulo_gral")->text(), QStringLiteral("MANTENIMIENTO DE CUENTAS "));
    // A new year comes with three accounts here, so the queries below pick out the added one by
    // its group, 180.
    EXPECT_EQ(lines(child<forms::ListBox>(&w, "ListCuentas")).size(), 3);
    EXPECT_EQ(QApplication::focusWidget(), child<forms::ListBox>(&w, "ListCuentas"));
    EXPECT_EQ(child<forms::ListBox>(&w, "ListCuentas")->listIndex(), -1);
    clickLine(child<forms::ListBox>(&w, "ListCuentas"), 0);
    EXPECT_EQ(child<forms::ComboBox>(&w, "CmbActivo_Pasivo")->currentText(), QStringLiteral("Pasivo"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtsaldo")->text(), QStringLiteral("0,00"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtGrup")->text(), QStringLiteral("550"));

    w.button(QStringLiteral("Alta"))->trigger();
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtdescripcio"));
    type(QStringLiteral("Fianza d'en Joan"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtdescripcio")->text(), QStringLiteral("Fianza d´en Joan"));
    key(Qt::Key_Return);
    type(QStringLiteral("12'"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtsaldo")->text(), QString()); // "´" is no amount
    // The point typed is turned into the decimal comma at once; the thousands point and the second
    // decimal come when Enter leaves the field, giving -1.500,50.
    type(QStringLiteral("-1500.5"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtsaldo")->text(), QStringLiteral("-1500,5"));
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<forms::ComboBox>(&w, "CmbActivo_Pasivo"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtsaldo")->text(), QStringLiteral("-1.500,50"));
    // The first entry is stored as "A" in Tipus, as the row read back shows.
    child<forms::ComboBox>(&w, "CmbActivo_Pasivo")->setCurrentIndex(0);
    key(Qt::Key_Return);
    type(QStringLiteral("1x"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtGrup")->text(), QString()); // emptied at the key's release
    // "1,5" passes while typing, being a number, and Enter moves on. It is the save that refuses
    // it, because a group must be whole.
    type(QStringLiteral("1,5"));
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtNomGrup"));
    // Enter in the last field goes round to the first and does not save.
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtdescripcio"));
    // The values in the order of the fields: the group number, then its name.
    w.button(QStringLiteral("Grabar"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList {QString::fromUtf8("El número de grupo no es válido.")});
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtGrup"));
    child<QLineEdit>(&w, "txtGrup")->setText(QStringLiteral("180"));
    // The group is valid now, so the check gets as far as the group's name, which is still empty.
    w.button(QStringLiteral("Grabar"))->trigger();
    EXPECT_EQ(messages.texts().back(), str(9302));
    EXPECT_EQ(registers::RegisterWindowTesting {w}.mode(), RegisterWindow::Mode::New);
    child<QLineEdit>(&w, "txtNomGrup")->setText(QStringLiteral("Fianzas 100%"));
    w.button(QStringLiteral("Grabar"))->trigger();
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Registros guardados: 1"));
    // The balance is stored as a plain number, -1500.5, without the formatting of the field, and
    // the "%" is gone from the group's name.
    EXPECT_EQ(rows(yearFile("Comptes.mdb"),
                  QStringLiteral("SELECT Grup, NomGrup, NomCompte, Saldo, Tipus FROM Otras WHERE Grup = 180")),
        QStringList {QStringLiteral("180|Fianzas 100|Fianza d´en Joan|-1500.5|A")});
    EXPECT_EQ(QApplication::focusWidget(), child<forms::ListBox>(&w, "ListCuentas"));

    // A movement on the account is enough to have its delete refused, even after a yes.
    addMovement("cuenta", child<forms::ListBox>(&w, "ListCuentas")->itemValue(1));
    child<forms::ListBox>(&w, "ListCuentas")->setListIndex(1);
    messages.answer(vbYes);
    w.button(QStringLiteral("Esborrar"))->trigger();
    EXPECT_EQ(messages.texts().back(), str(6653));
}

class CashAccountsWindow : public WindowTest { };

// This window cleans the name at the save, where the other two change the apostrophe as it is
// typed, so the field and the stored row differ until then.
TEST_F(CashAccountsWindow, ABankAccountAndItsGroup)
{
    frmTesoreria_cuentas &w = open<frmTesoreria_cuentas>(true, false);
    EXPECT_EQ(child<QLabel>(&w, "lbl_titulo_gral")->text(), QStringLiteral("TESORERIA"));
    EXPECT_EQ(lines(child<forms::ListBox>(&w, "ListCuentas")), QStringList {QStringLiteral("CAJA EFECTIVO")});
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(child<forms::ComboBox>(&w, "cmb_grupo")->currentIndex(), 0);
    // Typed as it comes; the save writes "´" for the apostrophe and drops "%".
    type(QStringLiteral("Banc d'Or 100%"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtcuenta")->text(), QStringLiteral("Banc d'Or 100%"));
    key(Qt::Key_Return);
    type(QStringLiteral("2100-0001"));
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtsaldo"));
    type(QStringLiteral("12a"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtsaldo")->text(), QString());
    type(QStringLiteral("12.5"));
    key(Qt::Key_Return); // formats, the focus stays
    EXPECT_EQ(child<QLineEdit>(&w, "txtsaldo")->text(), QStringLiteral("12,50"));
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtsaldo"));
    // The second entry is group 572, as the row saved below shows; a new account starts on the
    // first.
    child<forms::ComboBox>(&w, "cmb_grupo")->setCurrentIndex(1);
    keypadPlus();
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Registros guardados: 1")});
    EXPECT_EQ(
        rows(yearFile("tesorer.mdb"), QStringLiteral("SELECT Grup, entidad, ccc, Saldo FROM entidades ORDER BY Id")),
        (QStringList {QStringLiteral("570|Caja efectivo||0"), QStringLiteral("572|Banc d´Or 100|2100-0001|12.5")}));

    // A new account named like another in other letters is refused and stays, cleaned.
    key(Qt::Key_A, Qt::ControlModifier);
    // Once cleaned, this differs from the stored "Banc d´Or 100" in case alone, so it is the
    // cleaning that lets the comparison find the duplicate.
    type(QStringLiteral("BANC D'OR 100"));
    keypadPlus();
    EXPECT_EQ(child<QLineEdit>(&w, "txtcuenta")->text(), QStringLiteral("BANC D´OR 100"));
    EXPECT_EQ(messages.texts().back(), str(6843));
    EXPECT_EQ(registers::RegisterWindowTesting {w}.mode(), RegisterWindow::Mode::New);
    // Escape drops the refused account: the list still has the two that were saved.
    key(Qt::Key_Escape);
    EXPECT_EQ(registers::RegisterWindowTesting {w}.mode(), RegisterWindow::Mode::Browse);
    EXPECT_EQ(lines(child<forms::ListBox>(&w, "ListCuentas")),
        (QStringList {QStringLiteral("BANC D´OR 100"), QStringLiteral("CAJA EFECTIVO")}));
    clickLine(child<forms::ListBox>(&w, "ListCuentas"), 0);
    // The group chosen before the save comes back from the stored row, since the abandoned entry
    // in between had begun anew.
    EXPECT_EQ(child<forms::ComboBox>(&w, "cmb_grupo")->currentIndex(), 1);
    key(Qt::Key_F1);
    EXPECT_EQ(helpPages, QStringList {QStringLiteral("10_4_1.html")});
}

} // namespace
