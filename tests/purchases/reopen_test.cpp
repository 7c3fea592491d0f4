// Reopening a saved received invoice: refused while an entry is typed, read
// whole before the window is written, the stored values shown as stored, and
// the log's modify cell that reopens and saves again.
#include "window_fixture.h"

#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/strings/strings.h"
#include "purchases/purchases.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"

#include <QGroupBox>
#include <QLabel>

using purchases::FormCompres;

namespace purchasestest {
namespace {

using forms::test::child;

using strings::str;
using text::Currency;

// The tests build the year first, then store the invoice, open the window and reopen by number.
// The order matters: addInvoice writes the supplier key that buildYear has fetched.
class ReopenTest : public WindowTest {
protected:
    void buildYear(bool treasury)
    {
        testsupport::CompanyOptions o;
        o.treasury = treasury;
        build(o);
        purchases::registerWindows();
        testsupport::Supplier s;
        s.nom = QStringLiteral("Acme");
        // The key is kept because the invoice, the bank movement and the supplier list all refer
        // to Acme by it.
        acme = testsupport::addSupplier(yearDir, s);
        addAccount("Serveis", QStringLiteral("Luz"));
    }

    // Invoice 3: 100 at a rate of 18 (not the year's), withholding 15 shown as stored.
    void addInvoice(qint32 Grup = 62)
    {
        testsupport::ReceivedInvoice inv;
        inv.Ordre = 3;
        inv.data = text::Date(2008, 3, 15);
        inv.Proveidor = acme;
        inv.NomProveidor = QStringLiteral("Acme");
        // 18 % of 100 is 18, so rate and quota are the same figure here.
        inv.rates[0] = {Currency::fromUnits(100), Currency::fromUnits(18), Currency::fromUnits(18)};
        inv.BaseIRPF = Currency::fromUnits(100);
        inv.TipusIRPF = Currency::fromUnits(15);
        // 15 % of 100 would be 15. The 14 is deliberately off, so a window that worked the
        // withholding out again would show 15,00 and be caught.
        inv.Retencio = Currency::fromUnits(14);
        inv.descripcio = QStringLiteral("F7");
        // 62 is a group the window's list knows; the test of an unknown group passes 99.
        inv.Grup = Grup;
        inv.NomGrup = QStringLiteral("Servicios");
        inv.NomCompte = QStringLiteral("Luz");
        testsupport::addReceivedInvoice(yearDir, inv);
    }

    // Zero until buildYear has run.
    qint32 acme = 0;
};

TEST_F(ReopenTest, TheStoredInvoiceFillsTheWindow)
{
    buildYear(true);
    addBank(QStringLiteral("Caixa"));
    addBank(QStringLiteral("Caixa")); // two accounts of one name: chosen by number
    addInvoice();
    dao::Database db = dao::Database::open(yearDir / "tesorer.mdb");
    // The highest Id is taken as the second Caixa. By name the two banks cannot be told apart, so
    // a choice made by text could land on the first.
    const qint32 second = static_cast<qint32>(db.scalar(QStringLiteral("SELECT MAX(Id) FROM entidades")).toLong());
    testsupport::Movement m;
    m.data = text::Date(2008, 3, 15);
    m.entidad = second;
    m.proveedor = acme;
    m.FrasIn = 3;
    // What was paid: 100 of base plus 18 of VAT less 14 withheld.
    m.H = Currency::fromUnits(104);
    testsupport::addMovement(yearDir, m);
    testsupport::PortfolioRow other; // another year's payable of the same number
    other.In_Out = QStringLiteral("In");
    // The invoice is of 2008. Matched by number alone, this row would bring its due date of 1 May
    // 2007 into the window.
    other.Ejercicio = QStringLiteral("2007");
    other.FrasIn = 3;
    other.Vencimiento = text::Date(2007, 5, 1);
    testsupport::addPortfolioRow(yearDir, other);

    FormCompres &w = open();
    // Read before the reopening, as the test fixes no starting date; further down the picker must
    // still hold this value.
    const text::Date dueBefore = child<forms::DatePicker>(&w, "DtVencimiento")->value();
    purchases::Modifica_FraIN(QStringLiteral("3"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(child<forms::Label>(&w, "lblOrdre")->caption(), QStringLiteral("3"));
    EXPECT_EQ(child<QLabel>(&w, "lblFecha")->text(), QStringLiteral("15/03/2008"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtDia")->text(), QStringLiteral("15"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtMes")->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtProveidor")->text(), QStringLiteral("Acme"));
    // The supplier is checked by the key of the chosen line, beyond the name in the text box.
    EXPECT_EQ(
        child<forms::ListBox>(&w, "ListProv")->itemValue(child<forms::ListBox>(&w, "ListProv")->listIndex()), acme);
    EXPECT_EQ(child<QLabel>(&w, "lbliva1")->text(), QStringLiteral("18%"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtRetencio")->text(), QStringLiteral("14,00"));
    EXPECT_TRUE(child<forms::ComboBox>(&w, "CmbIva")->isHidden());
    // Group 62 is on the second line of the list, counted from 0.
    EXPECT_EQ(child<forms::ComboBox>(&w, "ComboOP")->listIndex(), 1);
    // Fatal, because with nothing chosen the index is -1 and there is no line whose key could be
    // read.
    ASSERT_GE(child<forms::ComboBox>(&w, "ListEntitats")->listIndex(), 0);
    EXPECT_EQ(
        child<forms::ComboBox>(&w, "ListEntitats")->itemValue(child<forms::ComboBox>(&w, "ListEntitats")->listIndex()),
        second);
    EXPECT_EQ(child<forms::DatePicker>(&w, "DtVencimiento")->value(), dueBefore);
    EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Status), str(726));
    EXPECT_TRUE(w.isVisible());
    // Reopened from another window: Esc hides it without a question.
    key(w, Qt::Key_Escape);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w.isHidden());
}

TEST_F(ReopenTest, AnUnknownGroupKeepsTheChosenOne)
{
    buildYear(false);
    // No line of ComboOP stands for group 99.
    addInvoice(99);
    FormCompres &w = open();
    child<forms::ComboBox>(&w, "ComboOP")->setListIndex(2);
    purchases::Modifica_FraIN(QStringLiteral("3"));
    EXPECT_EQ(child<forms::Label>(&w, "lblOrdre")->caption(), QStringLiteral("3"));
    EXPECT_EQ(child<forms::ComboBox>(&w, "ComboOP")->listIndex(), 2);
}

TEST_F(ReopenTest, PaidFromThePortfolioShowsOnlyTheMark)
{
    buildYear(true);
    addBank(QStringLiteral("Caixa"));
    addInvoice();
    // -1 is how an Access yes/no field holds true. The UPDATE needs the row to be there, so it
    // follows addInvoice.
    exec(yearDir / "FrasIN.mdb", QStringLiteral("UPDATE FrasIN SET Marca = -1 WHERE Ordre = 3"));
    FormCompres &w = open();
    purchases::Modifica_FraIN(QStringLiteral("3"));
    // isHidden() asks about the box itself; !isVisible() would also hold if only a parent were
    // hidden.
    EXPECT_TRUE(child<QGroupBox>(&w, "FrameTesoreria")->isHidden());
    EXPECT_TRUE(child<QGroupBox>(&w, "FrmVencimiento")->isHidden());
    // The Caixa added above is gone from the list: "Marca" stands alone, and the flag checked next
    // tells it from a bank of that name.
    EXPECT_EQ(lines(child<forms::ComboBox>(&w, "ListEntitats")), QStringList {QStringLiteral("Marca")});
    EXPECT_TRUE(purchases::FormCompresTesting::paidFromPortfolio(w));
}

TEST_F(ReopenTest, NothingIsWrittenUnlessTheWholeInvoiceIsRead)
{
    buildYear(true);
    addInvoice();
    FormCompres &w = open();
    // A number no invoice has, one that merely begins like invoice 3, and an empty one. Each is
    // passed over without a message, and the status panel must not be left at "Procesando...".
    for (const char *number : {"17", "3x", ""}) {
        purchases::Modifica_FraIN(QString::fromLatin1(number));
        EXPECT_TRUE(child<forms::Label>(&w, "lblOrdre")->caption().isEmpty()) << number;
        EXPECT_TRUE(messages.texts().isEmpty()) << number;
        EXPECT_NE(forms::statusPanels().text(forms::StatusPanels::Status), QStringLiteral("Procesando...")) << number;
    }
    // A file that cannot be read: told, and the window as it was.
    std::filesystem::remove(yearDir / "tesorer.mdb");
    // Invoice 3 itself is still in FrasIN.mdb; only the treasury file is gone. The empty supplier
    // box below shows that the invoice's own values were held back until everything had been read.
    purchases::Modifica_FraIN(QStringLiteral("3"));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().front().startsWith(QStringLiteral("ERROR: ")));
    EXPECT_TRUE(child<forms::Label>(&w, "lblOrdre")->caption().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(&w, "txtProveidor")->text().isEmpty());
}

TEST_F(ReopenTest, RefusedWhileAnEntryIsTyped)
{
    buildYear(false);
    addInvoice();
    FormCompres &w = open();
    startEntry(w);
    child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("4"));
    // Goes by the registered routine name, where the other tests call Modifica_FraIN directly.
    shell::callRoutine(shell::routine::ModificaFraIN, QStringLiteral("3"));
    ASSERT_EQ(messages.texts().size(), 1);
    // One message made of three texts with a blank line between them. The typed day must survive
    // it.
    EXPECT_EQ(
        messages.texts().front(), str(657) + QStringLiteral("\r\r") + str(658) + QStringLiteral("\r\r") + str(659));
    EXPECT_TRUE(child<forms::Label>(&w, "lblOrdre")->caption().isEmpty());
    EXPECT_EQ(child<QLineEdit>(&w, "txtDia")->text(), QStringLiteral("4"));
}

TEST_F(ReopenTest, TheLogsModifyCellReopensAndTheSaveKeepsTheWindowOpen)
{
    buildYear(false);
    FormCompres &w = open();
    typeAcmeInvoice(w);
    save(w);
    forms::FlexGrid &log = *child<forms::FlexGrid>(&w, "ListRegistres");
    // Stays -1 if no such cell is found, and the assertion then stops the test before it clicks.
    // With several, the last one would win.
    int modifyRow = -1;
    for (int r = 0; r < log.rowCount(); ++r) {
        if (log.textMatrix(r, 0) == QLatin1String("MODIFICAR"))
            modifyRow = r;
    }
    ASSERT_GE(modifyRow, 0);
    child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("9")); // typing: the click is ignored
    clickLog(w, modifyRow, 0);
    EXPECT_TRUE(child<forms::Label>(&w, "lblOrdre")->caption().isEmpty());
    // The day has to be emptied first: with it still typed the next click would be ignored anyway
    // and say nothing about the column.
    child<QLineEdit>(&w, "txtDia")->clear();
    clickLog(w, modifyRow, 1); // the number cell is no modify cell
    EXPECT_TRUE(child<forms::Label>(&w, "lblOrdre")->caption().isEmpty());
    clickLog(w, modifyRow, 0);
    EXPECT_EQ(child<forms::Label>(&w, "lblOrdre")->caption(), QStringLiteral("1"));
    EXPECT_TRUE(purchases::FormCompresTesting::reopenedFromLog(w));
    EXPECT_EQ(child<QLineEdit>(&w, "txtProveidor")->text(), QStringLiteral("ACME")); // as typed and stored
    // The row count before the second save is the index of the first row that save adds. It must
    // carry str(651), the heading of a reopened invoice, and not the str(649) of a new one.
    const int before = log.rowCount();
    showVatPanel(w);
    save(w);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(log.textMatrix(before, 0), str(651));
    dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
    // Still one record: the second save replaced invoice 1 and did not add another.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM FrasIN")).toLong(), 1);
}

} // namespace
} // namespace purchasestest
