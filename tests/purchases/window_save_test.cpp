// The window's save: the checks, the write, then the window ready for the
// next entry, hidden for an invoice of another window, or kept as it was
// after a failure.
#include "window_fixture.h"

#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "purchases/purchases.h"
#include "shell/common/amounts.h"
#include "shell/common/window_registry.h"
#include "tests/support/test_rows.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>

#include <functional>

using purchases::FormCompres;

namespace purchasestest {
namespace {

using forms::test::child;

using strings::str;

class WindowSaveTest : public WindowTest {
protected:
    void buildWithTreasury()
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        build(o);
        testsupport::Supplier s;
        s.nom = QStringLiteral("Acme");
        testsupport::addSupplier(yearDir, s);
        addAccount("Serveis", QStringLiteral("Luz"));
    }

    qint64 invoices()
    {
        dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
        return db.scalar(QStringLiteral("SELECT count(*) FROM FrasIN")).toLong();
    }
};

TEST_F(WindowSaveTest, ASavedInvoiceLeavesTheWindowReadyForTheNext)
{
    buildWithTreasury();
    addBank(QStringLiteral("Marca")); // a bank so named is an ordinary bank
    FormCompres &w = open();
    typeAcmeInvoice(w);
    child<forms::ComboBox>(&w, "ListEntitats")
        ->setListIndex(child<forms::ComboBox>(&w, "ListEntitats")->findString(QStringLiteral("Marca")));
    ASSERT_GE(child<forms::ComboBox>(&w, "ListEntitats")->listIndex(), 0);
    save(w);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(invoices(), 1);
    {
        dao::Database db = dao::Database::open(yearDir / "tesorer.mdb");
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM movimientos WHERE FrasIn = 1")).toLong(), 1);
    }
    EXPECT_EQ(purchases::FormCompresTesting::entryNumber(w), 1);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(purchases::FormCompresTesting::saveRunning(w));
    EXPECT_FALSE(child<QGroupBox>(&w, "PanelDades")->isHidden());
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    EXPECT_EQ(child<QLineEdit>(&w, "txtTotal")->text(), QStringLiteral("0"));
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtDia"));
}

TEST_F(WindowSaveTest, AFailingSaveIsToldAndKeepsTheEntry)
{
    buildWithTreasury();
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        db.deleteTable(QStringLiteral("cartera"));
    }
    FormCompres &w = open();
    typeAcmeInvoice(w);
    save(w);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(str(9100)));
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(invoices(), 0);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(purchases::FormCompresTesting::saveRunning(w));
    EXPECT_EQ(child<QLineEdit>(&w, "txtTotal")->text(), QStringLiteral("121"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtProveidor")->text(), QStringLiteral("ACME"));
}

TEST_F(WindowSaveTest, AnUnreadableRegisterDuringTheChecksIsTold)
{
    buildWithTreasury();
    FormCompres &w = open();
    typeAcmeInvoice(w);
    {
        dao::Database db = dao::Database::open(yearDir / "Comptes.mdb");
        db.deleteTable(QStringLiteral("Serveis"));
    }
    save(w);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(str(9100)));
    EXPECT_EQ(invoices(), 0);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(purchases::FormCompresTesting::saveRunning(w));
    EXPECT_EQ(child<QLineEdit>(&w, "txtTotal")->text(), QStringLiteral("121"));
}

TEST_F(WindowSaveTest, AnInvoiceOfAnotherWindowIsSavedAndTheWindowHides)
{
    buildWithTreasury();
    testsupport::ReceivedInvoice inv;
    inv.Ordre = 5;
    inv.data = text::Date(2008, 2, 1);
    testsupport::addReceivedInvoice(yearDir, inv);
    FormCompres &w = open();
    w.reopen(QStringLiteral("5"));
    ASSERT_EQ(child<forms::Label>(&w, "lblOrdre")->caption(), QStringLiteral("5"));
    typeAcmeInvoice(w);
    save(w);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(invoices(), 1);
    {
        dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT TOTAL FROM FrasIN WHERE Ordre = 5")).toCurrency(),
            text::Currency::fromUnits(121));
    }
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(purchases::FormCompresTesting::saveRunning(w));
}

TEST_F(WindowSaveTest, ARefusedEntryLeavesTheWindowUsable)
{
    build();
    FormCompres &w = open();
    startEntry(w);
    purchases::FormCompresTesting::simulateSaveRunning(w, true); // a save running: another request is dropped
    save(w);
    EXPECT_TRUE(messages.texts().isEmpty());
    purchases::FormCompresTesting::simulateSaveRunning(w, false);
    child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("15"));
    child<QLineEdit>(&w, "txtMes")->setText(QStringLiteral("3"));
    save(w);
    EXPECT_EQ(messages.texts(), QStringList {str(720)});
    EXPECT_EQ(child<QLabel>(&w, "lblFecha")->text(), QStringLiteral("15/03/2008"));
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(purchases::FormCompresTesting::saveRunning(w));
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtProveidor"));
}

// A refusal of the breakdown, and its question answered No, move no field:
// the keyboard is where it was when the save was asked.
TEST_F(WindowSaveTest, ABreakdownRefusedOrNotAcceptedLeavesTheKeyboardWhereItWas)
{
    buildWithTreasury();
    FormCompres &w = open();
    typeAcmeInvoice(w);
    QLineEdit *base = child<QLineEdit>(&w, "txtBase1");
    struct Case {
        const char *total;
        int message;
    } cases[] = {{"120,99", 923}, {"150", 644}};
    for (const Case &c : cases) {
        child<QLineEdit>(&w, "txtTotal")->setText(QLatin1String(c.total));
        focus(base);
        messages.clear();
        messages.answer(forms::vbNo);
        save(w);
        ASSERT_EQ(messages.texts().size(), 1) << c.total;
        EXPECT_TRUE(messages.texts()[0].startsWith(str(c.message))) << c.total;
        EXPECT_EQ(invoices(), 0);
        EXPECT_EQ(QApplication::focusWidget(), base) << c.total;
    }
}

// After a message the group box may have the keyboard, never with its list
// dropped down by itself: a key typed next would choose another group. A
// save with no group chosen is refused (6632); Escape's question answered
// Yes clears the window for the next group.
TEST_F(WindowSaveTest, AfterAMessageTheGroupBoxHasTheKeyboardWithItsListClosed)
{
    build();
    FormCompres &w = open();
    auto *group = child<forms::ComboBox>(&w, "ComboOP");
    startEntry(w);
    typeHeader(w);
    group->setListIndex(-1);
    focus(child<QLineEdit>(&w, "txtDia"));
    save(w);
    EXPECT_EQ(messages.texts(), QStringList {str(6632)});
    EXPECT_EQ(QApplication::focusWidget(), group);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    group->setListIndex(1);
    focus(child<QLineEdit>(&w, "txtDia"));
    messages.clear();
    messages.answer(forms::vbYes);
    key(w, Qt::Key_Escape);
    EXPECT_EQ(messages.texts(), QStringList {str(618) + str(25)});
    EXPECT_TRUE(child<QGroupBox>(&w, "PanelDades")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), group);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// A refused save leaves the status bar saying what it said before: the hint
// of the field under the mouse and the entry's progress, though the
// withholding the save leaves empties the hint, and the save says it saves.
TEST_F(WindowSaveTest, ARefusedSaveLeavesTheStatusBarAsItWas)
{
    buildWithTreasury();
    struct Case {
        const char *name;
        std::function<void(FormCompres &)> refuse;
        int message;
    } cases[] = {
        {"no supplier", [](FormCompres &w) { child<QLineEdit>(&w, "txtProveidor")->clear(); }, 720},
        {"a breakdown not accepted",
            [this](FormCompres &w) {
                child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("150"));
                messages.answer(forms::vbNo);
            },
            644},
        {"a save the engine refuses",
            [this](FormCompres &) {
                dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
                db.deleteTable(QStringLiteral("cartera"));
            },
            9100},
    };
    FormCompres &w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        typeAcmeInvoice(w);
        c.refuse(w);
        focus(child<QLineEdit>(&w, "txtRetencio"));
        forms::statusPanels().setText(forms::StatusPanels::Hint, str(718));
        forms::statusPanels().setText(forms::StatusPanels::Status, str(623));
        messages.clear();
        save(w);
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts()[0].startsWith(str(c.message))) << messages.texts()[0].toStdString();
        EXPECT_EQ(invoices(), 0);
        EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Hint), str(718));
        EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Status), str(623));
    }
}

// The save stores the supplier, the account and the number as the books
// write texts ("´" for an apostrophe, no "%"), and shows them so; a supplier
// of older data whose name keeps the apostrophe stays the one chosen, not its
// namesake written with "´" that the list holds first.
TEST_F(WindowSaveTest, TextsAreSavedCleanedAndTheChosenNamesakeStays)
{
    build();
    testsupport::Supplier s;
    s.nom = QStringLiteral("L´Àncora");
    const qint32 first = testsupport::addSupplier(yearDir, s);
    s.nom = QStringLiteral("L'Àncora");
    const qint32 older = testsupport::addSupplier(yearDir, s);
    addAccount("Serveis", QStringLiteral("Luz"));
    FormCompres &w = open();
    typeAcmeInvoice(w);
    forms::ListBox *list = child<forms::ListBox>(&w, "ListProv");
    child<QLineEdit>(&w, "txtProveidor")->setText(QStringLiteral("L'ÀNCORA"));
    ASSERT_EQ(list->itemValue(list->listIndex()), first); // the first line of the name
    for (int i = 0; i < list->count(); ++i)
        if (list->itemValue(i) == older)
            list->setListIndex(i);
    child<QLineEdit>(&w, "txtdescripcio")->setText(QStringLiteral("F'1 50%"));
    save(w);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Proveidor || '|' || NomProveidor || '|' || descripcio FROM FrasIN"))
                  .toString(),
        QString::number(older) + QStringLiteral("|L´ÀNCORA|F´1 50"));
}

TEST(PurchasesRegistry, TheEntryWindowOpensByItsRoutineName)
{
    purchases::registerWindows();
    EXPECT_TRUE(shell::isWindowRegistered(QStringLiteral("Obre_Compres")));
}

// The log's rows from the first of the block that begins at row `from`, column by column.
QStringList logColumn(forms::FlexGrid &g, int from, int col)
{
    QStringList out;
    for (int r = from; r < g.rowCount(); ++r)
        out << g.textMatrix(r, col);
    return out;
}

TEST_F(WindowSaveTest, EachSaveAddsItsBlockToTheLogStoredOrNot)
{
    buildWithTreasury();
    FormCompres &w = open();
    forms::FlexGrid &log = *child<forms::FlexGrid>(&w, "ListRegistres");
    ASSERT_EQ(log.rowCount(), 1); // the title row
    typeAcmeInvoice(w);
    save(w);
    ASSERT_EQ(invoices(), 1);
    const QStringList saved = logColumn(log, 1, 0);
    EXPECT_EQ(saved.value(0), str(649));
    EXPECT_TRUE(saved.contains(str(6676))) << saved.join(QLatin1Char('|')).toStdString();
    const int modifyRow = 1 + int(saved.indexOf(QStringLiteral("MODIFICAR")));
    ASSERT_GT(modifyRow, 1);
    EXPECT_EQ(log.textMatrix(modifyRow, 1), QStringLiteral("1"));
    EXPECT_TRUE(logColumn(log, 1, 1).contains(str(654)));

    // A reopened invoice deleted meanwhile: nothing stored, told in red.
    const int before = log.rowCount();
    // Numbered first: the entry the group opens then belongs to this window.
    w.reopen(QStringLiteral("1"));
    ASSERT_EQ(child<forms::Label>(&w, "lblOrdre")->caption(), QStringLiteral("1"));
    typeAcmeInvoice(w);
    {
        dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
        testsupport::writeByHand(db, QStringLiteral("DELETE FROM FrasIN"));
    }
    const QString status = forms::statusPanels().text(forms::StatusPanels::Status);
    save(w);
    EXPECT_EQ(invoices(), 0);
    EXPECT_TRUE(messages.texts().contains(str(9863).arg(1))) << messages.texts().join(QLatin1Char('|')).toStdString();
    // The entry stays, and no longer said to be saving.
    EXPECT_EQ(child<forms::Label>(&w, "lblproces")->caption(), QStringLiteral("Modificando apunte..."));
    EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Status), status);
    const QStringList failed = logColumn(log, before, 0);
    EXPECT_EQ(failed.value(0), str(651));
    EXPECT_FALSE(failed.contains(QStringLiteral("MODIFICAR")));
    EXPECT_TRUE(failed.contains(str(656)));
    EXPECT_TRUE(logColumn(log, before, 1).contains(str(655)));
}

// Fault: in a year kept in pesetas "205.400" typed into an amount box, the
// decimal key making it "205,400", was rounded to 205 pesetas as the box was
// left, or saved as 205,4. Each amount box refuses it at Enter, and the save
// refuses it, in the registers' words, the keyboard back in the box, nothing
// saved; left, a box keeps it as typed. Typed whole it is saved as typed.
TEST_F(WindowSaveTest, AFractionTypedIntoAnAmountBoxOfAPesetaYearIsRefusedAndAWholeAmountSaved)
{
    testsupport::CompanyOptions o;
    o.newYear.currency = QStringLiteral("Ptes.");
    build(o);
    testsupport::addSupplier(yearDir, {.nom = QStringLiteral("Acme")});
    addAccount("Serveis", QStringLiteral("Luz"));
    shell::app().ui.SeparadorDecimal = 44; // the point key types the decimal comma
    FormCompres &w = open();
    typeAcmeInvoice(w);
    const QString refused = str(shell::FractionInWholeUnits).arg(QStringLiteral("205,400"), QStringLiteral("205,4"));
    // The withholding is left out: leaving it, the save's included, computes it again from its base and rate.
    for (const char *name : {"txtTotal", "txtBaseIRPF", "txtBase2", "txtIVA1"}) {
        SCOPED_TRACE(name);
        for (const char *zero : {"txtBaseIRPF", "txtRetencio", "txtBase2", "txtIVA2"})
            child<QLineEdit>(&w, zero)->setText(QStringLiteral("0"));
        child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("121"));
        child<QLineEdit>(&w, "txtBase1")->setText(QStringLiteral("100"));
        child<QLineEdit>(&w, "txtIVA1")->setText(QStringLiteral("21"));
        QLineEdit *box = child<QLineEdit>(&w, name);
        box->clear();
        focus(box);
        ASSERT_EQ(QApplication::focusWidget(), box);
        messages.clear();
        type(w, QStringLiteral("205.400"));
        key(w, Qt::Key_Return);
        EXPECT_EQ(messages.texts(), QStringList {refused});
        EXPECT_EQ(QApplication::focusWidget(), box);
        save(w);
        EXPECT_EQ(messages.texts(), (QStringList {refused, refused}));
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(invoices(), 0);
        focus(child<QLineEdit>(&w, "txtdescripcio"));
        EXPECT_EQ(box->text(), QStringLiteral("205,400"));
    }

    // 169.752 + 21 % is 205.400: typed whole, saved as typed.
    for (const char *zero : {"txtBaseIRPF", "txtRetencio", "txtBase2", "txtIVA2"})
        child<QLineEdit>(&w, zero)->setText(QStringLiteral("0"));
    child<QLineEdit>(&w, "txtBase1")->setText(QStringLiteral("169.752"));
    child<QLineEdit>(&w, "txtIVA1")->setText(QStringLiteral("35.648"));
    QLineEdit *total = child<QLineEdit>(&w, "txtTotal");
    total->clear();
    focus(total);
    type(w, QStringLiteral("205400"));
    messages.clear();
    save(w);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TOTAL FROM FrasIN")).toCurrency(), text::Currency::fromUnits(205400));
}

} // namespace
} // namespace purchasestest
