// The sales window with the billing module: an entry saved as a billing
// document under its number, together with its invoice or not at all; a
// saved document reopened in the window and saved again; billing off in the
// window when the year's counters cannot be made.
#include "sales_fixture.h"

#include "billing/document_save.h"
#include "platform/forms/colours.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/tab_strip.h"
#include "platform/report/crystal.h"
#include "sales/sales.h"
#include "shell/common/billing_documents.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "store/year_databases.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

using namespace sales;
using namespace salestest;
using forms::vbCritical;
using text::Currency;
using text::Date;

namespace {

// VbColor keeps its bytes as blue, green, red from the high end, so 0xC0 is a dark red and
// 0x800000 a dark blue. Red marks the option of the kind reopened, blue the other ones.
constexpr forms::VbColor Red = 0xC0;
constexpr forms::VbColor Blue = 0x800000;

// Drives the real window over a company built on disk, then reads the result back from its
// database files. A test opens the window, types an entry with typeEntry, calls GrabaApunt and
// counts rows. The billing documents and their counters live in one file of the company, the
// invoices in a file of the year, so a save has to agree across both.
class DocumentWindowTest : public SalesTest {
protected:
    // The routines are registered before a test opens its window, because some tests reach the
    // window through callRoutine and a routine name instead of a direct call.
    void SetUp() override
    {
        SalesTest::SetUp();
        billing::registerSaveRoutines();
        sales::registerRoutines();
    }
    // The registries outlive a single test, so they are emptied here, after the base class has
    // finished its own teardown. Otherwise the next SetUp would register on top of what this test
    // left.
    void TearDown() override
    {
        SalesTest::TearDown();
        shell::clearDocumentRoutines();
        shell::clearRoutineRegistry();
    }

    // The VAT rates, the client and the sales type are all put in before open(). A customer added
    // afterwards is not in the window's list until OMPLE_LLISTA_Clients is called, as the
    // surcharge test does.
    FormVendes &openWithBilling(bool treasury = false)
    {
        testsupport::CompanyOptions o;
        o.billing = true;
        o.treasury = treasury;
        build(o);
        shell::OpenYear &y = shell::app().year;
        y.IVAVendes = {Currency::fromUnits(16), Currency::fromUnits(7), Currency::fromUnits(4)};
        testsupport::Customer cli;
        cli.nom = QStringLiteral("Cliente");
        client = testsupport::addCustomer(company.yearDir(), cli);
        addSalesType(QStringLiteral("VENTAS TEST"));
        return open();
    }
    // A whole entry of March 14th: 100 at 16 %, total 116, of the kind's option.
    void typeEntry(FormVendes &w, QRadioButton *kind = nullptr)
    {
        // The kind is clicked before anything is typed. Without one the option stays as the window
        // has it, which is the invoice in a fresh window.
        if (kind)
            kind->click();
        editOf(w, "txtDia")->setText(QStringLiteral("14"));
        editOf(w, "txtMes")->setText(QStringLiteral("3"));
        editOf(w, "txtClient")->setText(QStringLiteral("CLIENTE"));
        editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS TEST"));
        // Only an empty description gets the dash, so a text the window has already put there is
        // kept.
        if (editOf(w, "txtdescripcio")->text().isEmpty())
            editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
        // The figures must agree: base 100 plus VAT 16 gives the total of 116. A breakdown below
        // the total would raise a question and one above it a refusal, and the save would stop
        // there.
        editOf(w, "txtTotal")->setText(QStringLiteral("116,00"));
        editOf(w, "txtBase", 1)->setText(QStringLiteral("100,00"));
        editOf(w, "txtIVA", 1)->setText(QStringLiteral("16,00"));
        chooseLists(w);
    }
    // What the user confirms with Enter on a reopened entry.
    static void chooseLists(FormVendes &w)
    {
        // The check wants a list line chosen whose text is the one in the field, so typing the
        // name alone is not enough. This must run after the text is set, since the line is looked
        // up from it.
        listOf(w, "ListClients")->setListIndex(listOf(w, "ListClients")->findString(editOf(w, "txtClient")->text()));
        listOf(w, "ListVendes")->setListIndex(listOf(w, "ListVendes")->findString(editOf(w, "txtTipus")->text()));
        // With the VAT panel hidden, a first save only shows the panel and stores nothing. Showing
        // it here lets a single GrabaApunt go all the way.
        frameOf(w, "PanelIVA")->setVisible(true);
    }
    // This file belongs to the company and not to one year, which is why its rows carry an
    // Ejercicio and the queries on the counters filter by 2008.
    dao::Database fact() { return dao::Database::open(company.companyFile("fact.mdb")); }
    qint64 factNumber(const QString &sql)
    {
        dao::Database db = fact();
        return db.scalar(sql).toLong();
    }
    // The kind is the name of a column, which cannot be bound as a parameter, so it is written
    // into the SQL. The value is the last number given out: with 4 stored, the next document of
    // that kind is number 5.
    qint64 counter(const char *kind)
    {
        return factNumber(
            QStringLiteral("SELECT %1 FROM Numeracion_Documentos WHERE Ejercicio = 2008").arg(QLatin1String(kind)));
    }
    // The condition goes into the SQL as it stands. A document holds its number in the column of
    // its own kind and 0 in those of the other kinds, so "Presupuesto = 5 AND FrasOut = 0" means
    // quotation 5 that is no invoice.
    qint64 documents(const QString &where)
    {
        return factNumber(QStringLiteral("SELECT count(*) FROM documentos WHERE ") + where);
    }
    // Counts the rows of the year's invoice file, not the billing documents. An invoice saved with
    // billing on has a row in both, a quotation or a delivery note only in documentos.
    qint64 invoices()
    {
        dao::Database db = dao::Database::open(company.yearFile("FrasOUT.mdb"));
        return db.scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong();
    }
    // Replaces the lines being worked on. Each one is a single unit at 50 with 16 % VAT, so two
    // lines make the base of 100 that typeEntry writes in the VAT panel.
    void workLines(const QStringList &concepts)
    {
        dao::Database db = testsupport::openWorkLines(company.yearDir());
        db.execute(QStringLiteral("DELETE FROM detalle_temp"));
        for (const QString &c : concepts)
            db.execute(QStringLiteral("INSERT INTO detalle_temp (fecha, concepto, unidades, pvp, dto, importe, iva, "
                                      "Ejercicio) VALUES (?, ?, 1, ?, 0, ?, 16, 2008)"),
                {Date(2008, 3, 14), c, Currency::fromUnits(50), Currency::fromUnits(50)});
    }
    // Ordered by Id so that a test can also compare the order of the lines, not just which ones
    // are there.
    QStringList workTable()
    {
        dao::Database db = testsupport::openWorkLines(company.yearDir());
        dao::Statement st = db.prepare(QStringLiteral("SELECT concepto FROM detalle_temp ORDER BY Id"));
        QStringList out;
        while (st.next())
            out << st.column(0).toString();
        return out;
    }
    // Searches from the last row up, so when a text occurs more than once the lowest row wins.
    // Gives -1 when no row has it, which the callers check before using the row.
    int logRow(FormVendes &w, const QString &text)
    {
        for (int r = gridOf(w, "ListRegistres")->rowCount() - 1; r >= 0; --r)
            if (gridOf(w, "ListRegistres")->textMatrix(r, 0) == text)
                return r;
        return -1;
    }
    // The order is fixed: invoice, draft, quotation, proforma, delivery note. The expected lists
    // in the tests depend on it, so a red in third place means a reopened quotation.
    static QList<forms::VbColor> colours(const FormVendes &w)
    {
        QList<forms::VbColor> out;
        for (const QRadioButton *o : {optionOf(w, "OpFacturacionFactura"), optionOf(w, "OpFacturacionBorrador"),
                 optionOf(w, "OpFacturacionPresupuesto"), optionOf(w, "OpFacturacionProforma"),
                 optionOf(w, "OpFacturacionAlbaran")})
            out << forms::foreColor(o);
        return out;
    }

    // Set by openWithBilling. It stays 0 in the tests that build their own company.
    qint32 client = 0;
};

// One save writes to several database files. A failure in the last of them must undo the others,
// and the same window must then be able to save the entry without retyping.
TEST_F(DocumentWindowTest, AnInvoiceAndItsDocumentAreSavedTogetherOrNotAtAll)
{
    // Treasury is on so that the save also has a movement to write, which the failed attempt must
    // not leave behind.
    FormVendes &w = openWithBilling(true);
    addBank(QStringLiteral("BANCO"));
    workLines({QStringLiteral("uno"), QStringLiteral("dos")});
    {
        dao::Database db = fact();
        // The trigger makes the insert of the document fail inside the database while everything
        // else stays usable. It is stored in the file, so it lasts until it is dropped below.
        db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON documentos BEGIN SELECT RAISE(ABORT, "
                                  "'refused'); END"));
    }
    typeEntry(w);
    w.GrabaApunt();
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(factNumber(QStringLiteral("SELECT count(*) FROM detalle")), 0);
    EXPECT_EQ(counter("FrasOut"), 0);
    {
        dao::Database db = dao::Database::open(company.yearFile("tesorer.mdb"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM movimientos")).toLong(), 0);
    }
    EXPECT_EQ(editOf(w, "txtDia")->text(), QStringLiteral("14")); // the entry stays, to be saved again
    // A flag left up after the failure would leave the window marked as still saving, and the
    // second GrabaApunt below uses this same window.
    EXPECT_FALSE(sales::FormVendesTesting::saveRunning(w));

    {
        dao::Database db = fact();
        db.execute(QStringLiteral("DROP TRIGGER refuse"));
    }
    messages.clear();
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(documents(QStringLiteral("FrasOut = 1 AND Presupuesto = 0 AND Ejercicio = 2008")), 1);
    EXPECT_EQ(factNumber(QStringLiteral("SELECT count(*) FROM detalle WHERE FrasOut = 1")), 2);
    // The failed attempt used up no number: the counter goes from 0 to 1 and the first stored
    // invoice is number 1.
    EXPECT_EQ(counter("FrasOut"), 1);
    EXPECT_EQ(factNumber(QStringLiteral("SELECT Client FROM documentos")), client);
    EXPECT_EQ(sales::FormVendesTesting::entryNumber(w), 1);
    EXPECT_GE(logRow(w, QStringLiteral("MODIFICAR")), 0);
}

TEST_F(DocumentWindowTest, ANewQuotationIsNumberedLoggedAndReopenedFromTheLogUnderItsNumber)
{
    FormVendes &w = openWithBilling();
    {
        dao::Database db = fact();
        // Starting from 4 makes the expected number 5, which cannot be mistaken for a row count or
        // a first record's identifier.
        db.execute(QStringLiteral("UPDATE Numeracion_Documentos SET Presupuesto = 4 WHERE Ejercicio = 2008"));
    }
    workLines({QStringLiteral("primera"), QStringLiteral("segunda")});
    typeEntry(w, optionOf(w, "OpFacturacionPresupuesto"));
    // The apostrophe is deliberate: it would end a text literal if the value were pasted into the
    // SQL. The same text is expected back after the reopen.
    editOf(w, "txtFacturacionFormadePago")->setText(QStringLiteral("Giro a 30 d'días"));
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(documents(QStringLiteral("Presupuesto = 5 AND FrasOut = 0")), 1);
    EXPECT_EQ(counter("Presupuesto"), 5);
    EXPECT_EQ(sales::FormVendesTesting::entryNumber(w), 5);
    const int row = logRow(w, QStringLiteral("MODIFICAR (PRE)"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(gridOf(w, "ListRegistres")->textMatrix(row, 1), QStringLiteral("5"));

    // Another line is put in the work table first, so finding "primera" and "segunda" there
    // afterwards proves that the reopen replaced the contents and did not add to them.
    workLines({QStringLiteral("ajena")});
    // A click on the first cell of a log row reopens its entry. The number comes from the second
    // column, the kind from the text of the first.
    clickCell(gridOf(w, "ListRegistres"), row, 0);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(labelOf(w, "lblOrdre")->caption(), QStringLiteral("5"));
    EXPECT_EQ(editOf(w, "txtdescripcio")->text(), QStringLiteral("5"));
    EXPECT_EQ(editOf(w, "txtDia")->text(), QStringLiteral("14"));
    EXPECT_EQ(editOf(w, "txtMes")->text(), QStringLiteral("3"));
    EXPECT_EQ(editOf(w, "txtClient")->text(), QStringLiteral("CLIENTE"));
    EXPECT_EQ(editOf(w, "txtTipus")->text(), QStringLiteral("VENTAS TEST"));
    EXPECT_EQ(editOf(w, "txtFacturacionFormadePago")->text(), QStringLiteral("Giro a 30 d'días"));
    EXPECT_EQ(workTable(), (QStringList {QStringLiteral("primera"), QStringLiteral("segunda")}));
    EXPECT_TRUE(optionOf(w, "OpFacturacionPresupuesto")->isChecked());
    EXPECT_EQ(colours(w), (QList<forms::VbColor> {Blue, Blue, Red, Blue, Blue}));
    EXPECT_EQ(labelOf(w, "lblproces")->caption(), QStringLiteral("Modificando apunte..."));
    EXPECT_EQ(statusText(), strings::str(726));
    EXPECT_TRUE(comboOf(w, "CmbIva")->isHidden());
    // Its lines are the grid's and the VAT panel's: two of 50 at 16 %.
    EXPECT_EQ(editOf(w, "txtBase", 1)->text(), QStringLiteral("100,00"));

    // Saved again under its own kind: the same number, no counter moves.
    chooseLists(w);
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(documents(QStringLiteral("Presupuesto = 5")), 1);
    // Two lines and not four: saving again replaces the document's lines.
    EXPECT_EQ(factNumber(QStringLiteral("SELECT count(*) FROM detalle WHERE Presupuesto = 5")), 2);
    EXPECT_EQ(counter("Presupuesto"), 5);
    // The save ends the reopening, so the red mark goes and no kind remains as reopened.
    EXPECT_EQ(colours(w), (QList<forms::VbColor> {Blue, Blue, Blue, Blue, Blue}));
    EXPECT_FALSE(sales::FormVendesTesting::reopenedKind(w).has_value());
}

// However the window was left, a reopened quotation shows the surcharge of its
// own client: no columns for one who pays none, the amounts for one who does.
TEST_F(DocumentWindowTest, AReopenedQuotationShowsTheSurchargeOfItsOwnClient)
{
    FormVendes &w = openWithBilling();
    // The raw value counts ten-thousandths, so 52000 is 5.2 %, 14000 is 1.4 % and 5000 is 0.5 %.
    // On a base of 100 at 16 % the surcharge is 5.20 and the total 100 + 16 + 5.20 = 121.20.
    shell::app().year.RecarrecEquiv = {Currency::fromRaw(52000), Currency::fromRaw(14000), Currency::fromRaw(5000)};
    testsupport::Customer payer;
    payer.nom = QStringLiteral("Recargo");
    payer.RE = true;
    const qint32 withSurcharge = testsupport::addCustomer(company.yearDir(), payer);
    // The window was already open when this customer was added, so its client list has to be
    // filled again.
    w.OMPLE_LLISTA_Clients();
    const struct Case {
        qint32 client, number;
        bool shown;
        const char *surcharge, *total;
    } cases[] = {{withSurcharge, 1, true, "5,20", "121,20"}, {client, 2, false, "0", "116,00"}};
    for (const Case &c : cases) {
        testsupport::BillingDocument d;
        d.Client = c.client;
        d.Presupuesto = c.number;
        d.Fecha = Date(2008, 3, 14);
        d.lines = {{QStringLiteral("Línea"), 1, Currency::fromUnits(100), 0, Currency::fromUnits(100),
            Currency::fromUnits(100), 16}};
        testsupport::addBillingDocument(company.yearDir(), d);
    }
    // The order matters: the client with surcharge comes first and leaves the columns shown, so
    // the second pass proves that they are hidden again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        w.Neteja();
        // The four texts are the numbers of a draft, a quotation, a proforma and a delivery note,
        // in that order. Just the one wanted is filled in.
        Modifica_Document({QString(), QString::number(c.number), QString(), QString()});
        EXPECT_EQ(!labelOf(w, "lblRE", 1)->isHidden(), c.shown);
        EXPECT_EQ(!editOf(w, "txtRE", 1)->isHidden(), c.shown);
        EXPECT_EQ(editOf(w, "txtRE", 1)->text(), QLatin1String(c.surcharge));
        EXPECT_EQ(editOf(w, "txtTotal")->text(), QLatin1String(c.total));
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// A receipt belongs to an invoice: a quotation saved with the box ticked prints none.
TEST_F(DocumentWindowTest, AQuotationWithTheReceiptTickedPrintsNoReceipt)
{
    FormVendes &w = openWithBilling();
    shell::receipts() = {true, true};
    int prints = 0;
    shell::crystal().setPrintHandler([&prints](const report::Document &, QPrinter &) { ++prints; });
    // The printer check answers yes, so a count of zero cannot come from a machine without a
    // printer.
    shell::installPrinterCheck([] { return true; });
    // An invoice whose entry number is the quotation's coming number: its receipt must not print.
    testsupport::IssuedInvoice earlier;
    earlier.Ordre = 1;
    earlier.data = Date(2008, 2, 1);
    testsupport::addIssuedInvoice(company.yearDir(), earlier);
    workLines({QStringLiteral("primera")});
    typeEntry(w, optionOf(w, "OpFacturacionPresupuesto"));
    checkOf(w, "chk_rebut")->setVisible(true);
    checkOf(w, "chk_rebut")->setChecked(true);
    w.GrabaApunt();
    shell::installPrinterCheck({});
    // The handler refers to the local counter, so it is removed before the test returns. The
    // printer check and the receipt settings are shared too and are put back with it.
    shell::crystal().setPrintHandler({});
    shell::receipts() = {};
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(documents(QStringLiteral("Presupuesto = 1")), 1);
    EXPECT_EQ(prints, 0);
}

TEST_F(DocumentWindowTest, AReopenedDocumentSavedAsAnotherKindIsANewOneOfThatKind)
{
    FormVendes &w = openWithBilling();
    workLines({QStringLiteral("línea")});
    typeEntry(w, optionOf(w, "OpFacturacionPresupuesto"));
    w.GrabaApunt();
    ASSERT_EQ(documents(QStringLiteral("Presupuesto = 1")), 1);

    // A quotation saved as a delivery note.
    Modifica_Document({QString(), QStringLiteral("1"), QString(), QString()});
    ASSERT_EQ(labelOf(w, "lblOrdre")->caption(), QStringLiteral("1"));
    optionOf(w, "OpFacturacionAlbaran")->click();
    chooseLists(w);
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // Changing the kind moves the document instead of copying it: the quotation is gone, yet its
    // counter stays at 1, so its number is not given out again.
    EXPECT_EQ(documents(QStringLiteral("Presupuesto <> 0")), 0);
    EXPECT_EQ(documents(QStringLiteral("Albaran = 1")), 1);
    EXPECT_EQ(counter("Albaran"), 1);
    EXPECT_EQ(counter("Presupuesto"), 1);
    EXPECT_EQ(invoices(), 0);

    // The delivery note saved as an invoice: the invoice's number and row.
    Modifica_Document({QString(), QString(), QString(), QStringLiteral("1")});
    ASSERT_TRUE(optionOf(w, "OpFacturacionAlbaran")->isChecked());
    optionOf(w, "OpFacturacionFactura")->click();
    chooseLists(w);
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(documents(QStringLiteral("Albaran <> 0")), 0);
    EXPECT_EQ(documents(QStringLiteral("FrasOut = 1")), 1);
    // The line has followed the document through both changes of kind, from quotation to delivery
    // note to invoice, without being lost or doubled.
    EXPECT_EQ(factNumber(QStringLiteral("SELECT count(*) FROM detalle WHERE FrasOut = 1")), 1);
    EXPECT_EQ(counter("FrasOut"), 1);
    EXPECT_EQ(invoices(), 1);
}

TEST_F(DocumentWindowTest, AReopenWhileAnEntryIsTypedIsRefusedAndShowsTheEntry)
{
    FormVendes &w = openWithBilling();
    testsupport::BillingDocument d;
    d.Borrador = 4;
    d.Fecha = Date(2008, 3, 5);
    testsupport::addBillingDocument(company.yearDir(), d);
    w.hideForm();
    // A day alone is enough for the window to count as having an entry in progress.
    editOf(w, "txtDia")->setText(QStringLiteral("3"));
    shell::callRoutine(shell::routine::ModificaDocument, {QStringLiteral("4"), QString(), QString(), QString()});
    const QString cr = QStringLiteral("\r");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.texts()[0], strings::str(657) + cr + cr + strings::str(658) + cr + cr + strings::str(659));
    // The style combines several flags in one number, so the critical one is tested with a mask
    // and not by equality.
    EXPECT_EQ(messages.messages()[0].style & vbCritical, vbCritical);
    EXPECT_TRUE(labelOf(w, "lblOrdre")->caption().isEmpty());
    EXPECT_EQ(editOf(w, "txtDia")->text(), QStringLiteral("3"));
    EXPECT_FALSE(sales::FormVendesTesting::reopenedKind(w).has_value());
    EXPECT_FALSE(w.isHidden());
}

TEST_F(DocumentWindowTest, WhatIsNotFoundReopensNothingAndMarksNothing)
{
    FormVendes &w = openWithBilling();
    testsupport::BillingDocument elsewhere;
    elsewhere.Borrador = 4;
    elsewhere.Ejercicio = 2007;
    testsupport::addBillingDocument(company.yearDir(), elsewhere);
    workLines({QStringLiteral("en curso")});
    // Each value must find nothing for its own reason: draft 4 belongs to 2007, "abc" is no
    // number, "4 OR 1=1" would match any row if pasted into the SQL, and 0 is what documents of
    // other kinds hold in that column.
    for (const char *number : {"4", "abc", "4 OR 1=1", "0"}) {
        SCOPED_TRACE(number);
        Modifica_Document({QString::fromLatin1(number), QString(), QString(), QString()});
        EXPECT_TRUE(messages.texts().isEmpty());
        EXPECT_TRUE(labelOf(w, "lblOrdre")->caption().isEmpty());
        EXPECT_FALSE(sales::FormVendesTesting::reopenedKind(w).has_value());
        EXPECT_TRUE(optionOf(w, "OpFacturacionFactura")->isChecked());
        EXPECT_EQ(colours(w), (QList<forms::VbColor> {Blue, Blue, Blue, Blue, Blue}));
        EXPECT_TRUE(statusText().isEmpty());
        EXPECT_EQ(workTable(), QStringList {QStringLiteral("en curso")});
    }
}

TEST_F(DocumentWindowTest, AReopenedInvoiceSavedAgainKeepsItsNumberAndMovesNoCounter)
{
    FormVendes &w = openWithBilling();
    workLines({QStringLiteral("uno")});
    typeEntry(w);
    w.GrabaApunt();
    ASSERT_EQ(documents(QStringLiteral("FrasOut = 1")), 1);
    {
        dao::Database db = fact();
        // With the counter at 7, a save that took a new number would leave 8 and one that wrote
        // back the invoice's own would leave 1. It must still be 7 at the end.
        db.execute(QStringLiteral("UPDATE Numeracion_Documentos SET FrasOut = 7"));
    }
    Modifica_FraOut(QStringLiteral("1"));
    ASSERT_EQ(sales::FormVendesTesting::reopenedKind(w), shell::DocumentKind::Invoice);
    editOf(w, "txtFacturacionCCC")->setText(QStringLiteral("2100"));
    chooseLists(w);
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(documents(QStringLiteral("FrasOut = 1 AND ccc = '2100'")), 1);
    // Counts every document, so a second copy stored under any other kind or number would show up
    // too.
    EXPECT_EQ(documents(QStringLiteral("1 = 1")), 1);
    EXPECT_EQ(factNumber(QStringLiteral("SELECT count(*) FROM detalle WHERE FrasOut = 1")), 1);
    EXPECT_EQ(counter("FrasOut"), 7);
}

TEST_F(DocumentWindowTest, AReopenThatCannotReadSaysWhyAndLeavesTheWindowAsItWas)
{
    FormVendes &w = openWithBilling();
    testsupport::BillingDocument d;
    d.Presupuesto = 2;
    d.Fecha = Date(2008, 3, 5);
    testsupport::addBillingDocument(company.yearDir(), d);
    workLines({QStringLiteral("en curso")});
    {
        dao::Database db = fact();
        // The document's own row can still be read and only its lines cannot. The window and the
        // work table must therefore stay untouched until everything has been read.
        db.execute(QStringLiteral("DROP TABLE detalle"));
    }
    Modifica_Document({QString(), QStringLiteral("2"), QString(), QString()});
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("ERROR: ")));
    EXPECT_TRUE(labelOf(w, "lblOrdre")->caption().isEmpty());
    EXPECT_TRUE(editOf(w, "txtDia")->text().isEmpty());
    EXPECT_FALSE(sales::FormVendesTesting::reopenedKind(w).has_value());
    EXPECT_EQ(colours(w), (QList<forms::VbColor> {Blue, Blue, Blue, Blue, Blue}));
    EXPECT_TRUE(statusText().isEmpty());
    EXPECT_EQ(workTable(), QStringList {QStringLiteral("en curso")});
}

TEST_F(DocumentWindowTest, AClosedWindowIsLoadedFilledAndShown)
{
    openWithBilling();
    testsupport::BillingDocument d;
    d.Proforma = 3;
    // No customer has this number, so the client field has to come up empty, with no message and
    // with the rest of the document filled in.
    d.Client = 999; // deleted since
    d.Fecha = Date(2008, 3, 5);
    d.Vencimiento = Date(2008, 4, 30);
    d.ccc = QStringLiteral("0049");
    for (const char *c : {"a", "b", "c"}) {
        testsupport::DocumentLine l;
        l.concepto = QString::fromLatin1(c);
        d.lines.push_back(l);
    }
    testsupport::addBillingDocument(company.yearDir(), d);
    {
        dao::Database db = fact();
        // These columns are set directly in the table; there is only one document, so no condition
        // is needed. The figures agree with each other: 15 % of 1000 is 150.
        db.execute(QStringLiteral("UPDATE documentos SET BaseIRPF = ?, TipusIRPF = ?, Retencio = ?"),
            {Currency::fromUnits(1000), Currency::fromUnits(15), Currency::fromUnits(150)});
    }
    closeWindow();
    ASSERT_EQ(forms::loadedForm<FormVendes>(), nullptr);

    shell::callRoutine(shell::routine::ModificaDocument, {QString(), QString(), QStringLiteral("3"), QString()});
    FormVendes *w = forms::loadedForm<FormVendes>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isHidden());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(labelOf(*w, "lblOrdre")->caption(), QStringLiteral("3"));
    EXPECT_EQ(editOf(*w, "txtDia")->text(), QStringLiteral("5"));
    EXPECT_EQ(editOf(*w, "txtMes")->text(), QStringLiteral("3"));
    EXPECT_EQ(labelOf(*w, "lblFecha")->caption(), QStringLiteral("05/03/2008"));
    EXPECT_TRUE(editOf(*w, "txtClient")->text().isEmpty());
    EXPECT_EQ(editOf(*w, "txtBaseIRPF")->text(), QStringLiteral("1.000,00"));
    EXPECT_EQ(editOf(*w, "Text1")->text(), QStringLiteral("15,00"));
    EXPECT_EQ(editOf(*w, "txtRetencio")->text(), QStringLiteral("150,00"));
    EXPECT_EQ(control<forms::DatePicker>(*w, "DtFacturacionVencimiento")->value(), Date(2008, 4, 30));
    EXPECT_EQ(editOf(*w, "txtFacturacionCCC")->text(), QStringLiteral("0049"));
    EXPECT_TRUE(optionOf(*w, "OpFacturacionProforma")->isChecked());
    EXPECT_EQ(workTable(), (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(DocumentWindowTest, InAShopTheDocumentHasNoClientAsItsInvoice)
{
    testsupport::CompanyOptions o;
    o.billing = true;
    o.newYear.shop = true;
    build(o);
    addSalesType(QStringLiteral("VENTAS TEST"));
    FormVendes &w = open();
    typeEntry(w, optionOf(w, "OpFacturacionAlbaran"));
    // A name that is in no list would be refused in an ordinary company. A shop skips the client
    // check, and the document is stored with client 0.
    editOf(w, "txtClient")->setText(QStringLiteral("nobody"));
    // The panel is hidden again after typeEntry showed it, to prove that a shop's save does not
    // stop to show it.
    frameOf(w, "PanelIVA")->setVisible(false);
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(documents(QStringLiteral("Albaran = 1 AND Client = 0")), 1);
    EXPECT_EQ(counter("Albaran"), 1);
}

TEST_F(DocumentWindowTest, AnUnreadableBillingFileLeavesBillingOffInTheWindowAndSaysSo)
{
    testsupport::CompanyOptions o;
    o.billing = true;
    build(o);
    addSalesType(QStringLiteral("VENTAS TEST"));
    testsupport::Customer cli;
    cli.nom = QStringLiteral("Cliente");
    testsupport::addCustomer(company.yearDir(), cli);
    // The file is removed after the company is built and before the window opens, since it is on
    // opening that the window finds it cannot use billing.
    std::filesystem::remove(company.companyFile("fact.mdb"));
    FormVendes &w = open();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith(strings::str(9500)));
    EXPECT_EQ(messages.messages()[0].style & vbCritical, vbCritical);
    EXPECT_FALSE(sales::FormVendesTesting::billingActive(w));
    EXPECT_TRUE(tabStripOf(w, "TabFacturacion")->isHidden());
    // The typing order follows the window: leaving the day asks for no number.
    editOf(w, "txtDia")->setText(QStringLiteral("14"));
    w.events(editOf(w, "txtDia")).lostFocus();
    EXPECT_EQ(editOf(w, "txtdescripcio")->text(), QString());

    // The sales go on as invoices without documents.
    messages.clear();
    typeEntry(w);
    w.GrabaApunt();
    EXPECT_EQ(invoices(), 1);
    // Opening or saving must not leave a new, empty billing file in place of the lost one.
    EXPECT_FALSE(std::filesystem::exists(company.companyFile("fact.mdb")));
}

} // namespace
