// Receipts of issued invoices: the frame filled from the client register,
// its lines and buttons, the save that prints two copies of the receipt on
// the report control, and the laid-out receipt.
#include "sales_fixture.h"

#include "platform/forms/busy.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "store/year_databases.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

using namespace sales;
using namespace salestest;
using forms::vbCritical;
using forms::vbNo;
using forms::vbYes;
using text::Currency;

namespace {

// Each test drives the sales window over a company built for it, with the report control's output
// and the shell's printer check replaced meanwhile. What would go to paper is kept as text in
// `printed`, and what the user is asked or told is read from `messages`.
class ReceiptTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // The control is shared by the whole shell, so its template folder is remembered before
        // the program's reports folder is set, and TearDown puts it back.
        report::Crystal &control = shell::crystal();
        savedFolder = control.templateFolder();
        control.setTemplateFolder(std::filesystem::path(VELMORA_PROGRAM_DIR) / "reports");
        // The handler takes the place of the printer and runs once per print job, not once per
        // copy: a receipt of two copies adds one entry to `printed`.
        control.setPrintHandler([this](const report::Document &doc, QPrinter &) { printed.push_back(doc.toText()); });
        shell::installPrinterCheck([this] { return hasPrinter; });
    }
    // Both lambdas hold `this`, so they are taken out before the fixture goes; a later print or
    // printer check would otherwise reach a destroyed object.
    void TearDown() override
    {
        shell::installPrinterCheck({});
        shell::crystal().setPrintHandler({});
        shell::crystal().setTemplateFolder(savedFolder);
        forms::setBusyPointer(false);
        SalesTest::TearDown();
    }

    // The order matters: build makes the company, then the shell's settings, the clients and the
    // sales type are put in place, and the window is opened last so that it finds them.
    // withCompany goes into the receipt settings alone; the company data is filled in either way.
    FormVendes &openWith(bool withCompany = true)
    {
        build();
        shell::receipts() = {true, withCompany};
        shell::OpenCompany &c = shell::app().company;
        c.NomEmpresa = QStringLiteral("L'EMPRESA SL");
        c.NIFEmpresa = QStringLiteral("B7654321");
        c.CPEmpresa = QStringLiteral("08500");
        c.PoblacioEmpresa = QStringLiteral("Vic");
        c.DomiciliEmpresa = QStringLiteral("Pl. Major 2");
        shell::OpenYear &y = shell::app().year;
        y.IVAVendes = {Currency::fromUnits(16), Currency::fromUnits(7), Currency::fromUnits(4)};
        // Two clients of one name, one with an apostrophe: each is read by its number.
        for (const char *nif : {"A1111111", "B2222222"}) {
            testsupport::Customer cli;
            cli.nom = QStringLiteral("L'AVENÇ");
            // The last character of the NIF numbers the street, so the client of B2222222 lives at
            // "C/ Major 2" and the tests can tell which of the two was read.
            cli.direccio = QStringLiteral("C/ Major ") + QLatin1String(nif).right(1);
            cli.poblacio = QStringLiteral("Manlleu");
            cli.NIF = QLatin1String(nif);
            clients.push_back(testsupport::addCustomer(company.yearDir(), cli));
        }
        exec("Comptes.mdb",
            QStringLiteral("INSERT INTO Ingresos (Grup, NomGrup, NomCompte) VALUES (70, 'Ingresos', 'VENTAS TEST')"));
        FormVendes &w = open();
        checkOf(w, "chk_rebut")->setVisible(true);
        // With the box ticked, Enter in the last base opens the receipt frame, and GrabaApunt
        // called directly prints the receipt of the entry it saves.
        checkOf(w, "chk_rebut")->setChecked(true);
        return w;
    }
    // An entry of March 14th for the second client: 100 at 16 %, total 116.
    void typeEntry(FormVendes &w, const QString &number = QStringLiteral("-"))
    {
        editOf(w, "txtDia")->setText(QStringLiteral("14"));
        editOf(w, "txtMes")->setText(QStringLiteral("3"));
        editOf(w, "txtClient")->setText(QStringLiteral("L'AVENÇ"));
        // Both rows carry the same name, so the row is chosen by the client number it holds; a
        // search by text could not tell the second from the first.
        for (int i = 0; i < listOf(w, "ListClients")->count(); ++i)
            if (listOf(w, "ListClients")->itemValue(i) == clients[1])
                listOf(w, "ListClients")->setListIndex(i);
        editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS TEST"));
        listOf(w, "ListVendes")->setListIndex(listOf(w, "ListVendes")->findString(QStringLiteral("VENTAS TEST")));
        editOf(w, "txtdescripcio")->setText(number);
        sales::FormVendesTesting::setDate(w, QStringLiteral("14/03/") + shell::app().year.Exercici);
        editOf(w, "txtTotal")->setText(QStringLiteral("116,00"));
        editOf(w, "txtBase", 1)->setText(QStringLiteral("100,00"));
        editOf(w, "txtIVA", 1)->setText(QStringLiteral("16,00"));
        frameOf(w, "PanelIVA")->setVisible(true);
    }
    // Enter in the last base shown opens the receipt frame of the entry.
    void openReceipt(FormVendes &w)
    {
        // isHidden asks for the box's own flag, not whether its parents are showing. The loop
        // keeps the last slot not hidden: with 1 and 2 in use, Enter goes to slot 2. A failed
        // ASSERT leaves just this helper, and the calling test goes on.
        QLineEdit *last = nullptr;
        for (std::size_t s = 1; s <= 3; ++s)
            if (!editOf(w, "txtBase", s)->isHidden())
                last = editOf(w, "txtBase", s);
        ASSERT_NE(last, nullptr);
        last->setFocus(Qt::OtherFocusReason);
        key(Qt::Key_Return);
    }
    // setText moves no focus, so the cursor stays in the first line, where opening the frame put
    // it and from where the Enter test starts.
    void typeLines(FormVendes &w)
    {
        for (std::size_t k = 0; k < 5; ++k)
            conceptLineOf(w, k)->setText(QStringLiteral("Concepto %1").arg(k + 1));
    }
    dao::Database fras()
    {
        return dao::Database::open(store::dbFilePath(company.yearContext(), store::DbFile::FrasOUT));
    }
    qint64 invoices() { return fras().scalar(QStringLiteral("SELECT COUNT(*) FROM FrasOut")).toLong(); }

    // Client numbers in order of registration; clients[1] is the one typeEntry picks.
    std::vector<qint32> clients;
    std::vector<QString> printed;
    // Read by the printer check when it is called, so a test may change it after the window is
    // open.
    bool hasPrinter = true;
    std::filesystem::path savedFolder;
};

TEST_F(ReceiptTest, TheFrameShowsTheSelectedClientAndTheReceiptNumber)
{
    FormVendes &w = openWith();
    struct Case {
        QString typed, shown;
    } cases[] = {{QStringLiteral("-"), QStringLiteral("RECIBO: NUEVO RECIBO")},
        {QStringLiteral("125"), QStringLiteral("RECIBO: 125")}};
    // The same window opens the frame twice, "-" standing for a receipt still to be numbered, so
    // the second caption also shows that the first is replaced.
    for (const Case &c : cases) {
        typeEntry(w, c.typed);
        openReceipt(w);
        EXPECT_EQ(labelOf(w, "lbl_rebut_num")->caption(), c.shown);
    }
    EXPECT_EQ(labelOf(w, "lbl_rebut_client")->caption(), QString::number(clients[1]) + QStringLiteral("  L'AVENÇ"));
    EXPECT_EQ(labelOf(w, "lbl_rebut_domicili")->caption(), QStringLiteral("C/ Major 2"));
    EXPECT_EQ(labelOf(w, "lbl_rebut_nif")->caption(), QStringLiteral("B2222222"));
    EXPECT_EQ(labelOf(w, "lbl_rebut_data")->caption(), QStringLiteral("FECHA: 14/03/") + shell::app().year.Exercici);
    EXPECT_TRUE(frameOf(w, "FRAME_recibos")->isVisible());
    EXPECT_TRUE(conceptLineOf(w, 0)->hasFocus());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(ReceiptTest, EnterInTheLastBaseOpensTheFrameInsteadOfSaving)
{
    FormVendes &w = openWith();
    typeEntry(w);
    QLineEdit *last = nullptr;
    for (std::size_t s = 1; s <= 3; ++s)
        if (!editOf(w, "txtBase", s)->isHidden())
            last = editOf(w, "txtBase", s);
    ASSERT_NE(last, nullptr);
    // A further slot gets a zero base, so that the entry still adds up to 116: 100 at 16 % and
    // nothing else.
    if (last != editOf(w, "txtBase", 1))
        last->setText(QStringLiteral("0"));
    last->setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Return);
    EXPECT_TRUE(frameOf(w, "FRAME_recibos")->isVisible());
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(invoices(), 0);
}

TEST_F(ReceiptTest, AClientNoLongerInTheRegisterShowsNoFrame)
{
    FormVendes &w = openWith();
    typeEntry(w);
    // Deleted after it was picked: the window already has its number, and the lookup in the
    // register is what finds nothing.
    exec("gest.mdb", QStringLiteral("DELETE FROM Clients WHERE client = ?"), {clients[1]});
    openReceipt(w);
    EXPECT_FALSE(frameOf(w, "FRAME_recibos")->isVisible());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(ReceiptTest, NoKeepsTheLinesAndCancelSavesNothing)
{
    FormVendes &w = openWith();
    typeEntry(w);
    openReceipt(w);
    typeLines(w);
    // The answer is set before the click, since the question comes up inside it.
    messages.answer(vbNo);
    buttonOf(w, "btn_rebut_grava")->click();
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("¿Es correcto el recibo?")});
    EXPECT_EQ(conceptLineOf(w, 2)->text(), QStringLiteral("Concepto 3"));
    EXPECT_TRUE(conceptLineOf(w, 0)->hasFocus());
    EXPECT_TRUE(frameOf(w, "FRAME_recibos")->isVisible());

    buttonOf(w, "btn_rebut_cancela")->click();
    EXPECT_FALSE(frameOf(w, "FRAME_recibos")->isVisible());
    EXPECT_TRUE(editOf(w, "txtBase", 3)->hasFocus());
    EXPECT_EQ(invoices(), 0);
    EXPECT_TRUE(printed.empty());
}

TEST_F(ReceiptTest, EnterRunsTheLinesAndYesSavesAndPrintsTwoCopiesOfThatInvoice)
{
    FormVendes &w = openWith();
    typeEntry(w);
    openReceipt(w);
    typeLines(w);
    messages.answer(vbYes);
    // Four Enters walk from the first line to the fifth, and the fifth Enter asks the question,
    // which is answered yes.
    for (int k = 0; k < 5; ++k)
        key(Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("¿Es correcto el recibo?")});
    ASSERT_EQ(invoices(), 1);
    dao::Database db = fras();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT direccio || '|' || NIF || '|' || concepte1 || '|' || concepte5 "
                                       "FROM FrasOut"))
                  .toString(),
        QStringLiteral("C/ Major 2|B2222222|Concepto 1|Concepto 5"));
    const qint32 number = static_cast<qint32>(db.scalar(QStringLiteral("SELECT Ordre FROM FrasOut")).toLong());
    // SelFras is the selection the receipt is printed from, so the invoice just saved must be
    // found in it by its number.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SelFras WHERE Ordre = ?"), {number}).toLong(), 1);

    const report::Crystal &control = shell::crystal();
    EXPECT_EQ(control.copiesToPrinter(), 2);
    EXPECT_EQ(control.formula(2), QStringLiteral("pob= '08500-Vic'"));
    ASSERT_EQ(printed.size(), 1u);
    // The client of older data, "L'Avenç", as the invoice stores the name: with "´".
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NomClient FROM FrasOut")).toString(), QStringLiteral("L´AVENÇ"));
    for (const char *shown : {"RECIBO", "L´AVENÇ", "C/ Major 2", "Concepto 4", "116,00", "L'EMPRESA SL"})
        EXPECT_TRUE(printed[0].contains(QString::fromUtf8(shown))) << shown << printed[0].toStdString();
    EXPECT_FALSE(frameOf(w, "FRAME_recibos")->isVisible());
    EXPECT_TRUE(conceptLineOf(w, 0)->text().isEmpty());
}

TEST_F(ReceiptTest, WithoutTheCompanyDataTheFourFormulasAreEmpty)
{
    // The company still has its name, NIF and address here; the false passed on is what leaves the
    // formulas empty.
    FormVendes &w = openWith(false);
    typeEntry(w);
    w.GrabaApunt(); // the receipt is chosen: the save prints it
    const report::Crystal &control = shell::crystal();
    EXPECT_EQ((QStringList {control.formula(0), control.formula(1), control.formula(2), control.formula(3)}),
        (QStringList {QStringLiteral("nom= ''"), QStringLiteral("nif= ''"), QStringLiteral("pob= ''"),
            QStringLiteral("dom= ''")}));
}

TEST_F(ReceiptTest, WithoutAPrinterTheEntryIsSavedAndNothingPrinted)
{
    FormVendes &w = openWith();
    hasPrinter = false;
    typeEntry(w);
    w.GrabaApunt();
    EXPECT_EQ(invoices(), 1);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(ReceiptTest, AReportErrorIsToldTheRowKeptAndTheWindowCleared)
{
    FormVendes &w = openWith();
    // The year's folder stands in for one without the receipt's template, so the print fails while
    // the row is kept. TearDown restores the folder.
    shell::crystal().setTemplateFolder(company.yearDir());
    typeEntry(w);
    w.GrabaApunt();
    EXPECT_EQ(invoices(), 1);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.texts()[0], strings::str(6994));
    EXPECT_EQ(messages.messages()[0].style & vbCritical, vbCritical);
    EXPECT_TRUE(editOf(w, "txtDia")->text().isEmpty());
    EXPECT_TRUE(printed.empty());
}

// The invoice stays although the selection could not be rebuilt, and the user gets the same
// message 6994 as when the report itself fails.
TEST_F(ReceiptTest, AQueryThatCannotBeRecreatedPrintsNothing)
{
    FormVendes &w = openWith();
    // A table in the query's place: the previous receipt's selection must not print.
    fras().execute(QStringLiteral("CREATE TABLE SelFras (Ordre integer)"));
    typeEntry(w);
    w.GrabaApunt();
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(messages.texts(), QStringList {strings::str(6994)});
    EXPECT_TRUE(printed.empty());
}

} // namespace
