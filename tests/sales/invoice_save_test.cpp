// The save of an issued invoice without its window: the breakdown against the
// total, the entry number, and the rows one save writes or rewrites.
#include "sales/invoice_save.h"
#include "sales/sales_checks.h"

#include "billing/document_save.h"
#include "platform/strings/strings.h"
#include "shell/common/billing_documents.h"
#include "shell/common/save_refused.h"
#include "shell/companies/invoice_as_read.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "store/year_databases.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace sales;
using text::Currency;
using Outcome = SumCheck::Outcome;

namespace {

// Amounts are written as the program shows them, with a decimal comma: "82,64" is 82.64. Tables
// and expected values can then be read side by side with stored figures.
Currency c(const char *t)
{
    return Currency::parse(QString::fromLatin1(t));
}

// One line of the sums table. Only the first VAT slot is given, and noAplicable is the part of the
// total that the breakdown leaves over.
struct SumCase {
    const char *what;
    const char *total, *base, *iva, *baseIRPF, *retencio;
    bool shop;
    Outcome outcome;
    const char *noAplicable;
};

// The rest is total plus withholding less base and VAT: 100 - 82,64 - 17,35 leaves 0,01, and 85 +
// 15 leaves 100. A cent left over is accepted and more is asked about; a positive total exceeded
// even by a cent is refused. A credit note is accepted a cent either way and asks beyond that.
TEST(SumCheckTest, BreakdownAgainstTotal)
{
    const SumCase cases[] = {
        {"breakdown equal", "100", "82,64", "17,36", "0", "0", false, Outcome::Accept, "0"},
        {"one cent below", "100", "82,64", "17,35", "0", "0", false, Outcome::Accept, "0,01"},
        {"two cents below", "100", "82,64", "17,34", "0", "0", false, Outcome::Ask, "0,02"},
        {"four below asks", "100", "80", "16", "0", "0", false, Outcome::Ask, "4"},
        {"above the total", "90", "80", "16", "0", "0", false, Outcome::Refuse, "0"},
        {"one cent above", "100", "82,64", "17,37", "0", "0", false, Outcome::Refuse, "0"},
        {"no breakdown", "50", "0", "0", "0", "0", false, Outcome::Accept, "50"},
        {"withholding only", "85", "0", "0", "100", "15", false, Outcome::Accept, "100"},
        {"credit note asks", "-100", "-80", "-16", "0", "0", false, Outcome::Ask, "-4"},
        {"credit note one cent", "-100", "-82,64", "-17,35", "0", "0", false, Outcome::Accept, "-0,01"},
        {"credit note one cent above", "-100", "-82,64", "-17,37", "0", "0", false, Outcome::Accept, "0,01"},
        {"credit note withholding only", "-85", "0", "0", "-100", "-15", false, Outcome::Accept, "-100"},
        {"shop never asks", "100", "80", "16", "0", "0", true, Outcome::Accept, "0"},
        {"shop never refuses", "90", "80", "16", "0", "0", true, Outcome::Accept, "0"},
        {"shop without breakdown", "50", "0", "0", "0", "0", true, Outcome::Accept, "50"},
    };
    for (const SumCase &k : cases) {
        SCOPED_TRACE(k.what);
        SumInput in;
        in.total = c(k.total);
        in.base[0] = c(k.base);
        in.iva[0] = c(k.iva);
        in.baseIRPF = c(k.baseIRPF);
        in.retencio = c(k.retencio);
        in.shop = k.shop;
        const SumCheck r = checkSums(in);
        EXPECT_EQ(r.outcome, k.outcome);
        // A refused entry is not saved, so its leftover base has no meaning and is not compared.
        if (r.outcome != Outcome::Refuse) {
            EXPECT_EQ(r.baseNoAplicable, c(k.noAplicable));
        }
    }
}

// Runs the save on real year files and reads the rows back. An invoice has its row in FrasOut and,
// with treasury, either a movement in movimientos when it names a bank or a receivable in cartera
// when it does not. Tests that reopen an invoice also write rows by hand, as other years, other
// clients or collections would leave them.
class InvoiceSaveTest : public testsupport::CompanyTest {
protected:
    // The company has treasury and billing both on. A test that wants an invoice without treasury
    // switches it off on the invoice itself.
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        o.billing = true;
        return o;
    }
    void SetUp() override
    {
        // First, because the clients are written into the year folder that this call creates.
        CompanyTest::SetUp();
        keepClients();
    }
    // The clients the saves name.
    void keepClients() const
    {
        // Kept apart from SetUp, as a test that builds the company again has to add them again.
        // The apostrophe and accents also travel through the saves and must come back unchanged.
        testsupport::keepCustomer(testCompany.yearDir(), 7, QStringLiteral("L'Àvia Pons"));
        testsupport::keepCustomer(testCompany.yearDir(), 8, QStringLiteral("Forn Núñez"));
    }
    store::YearContext ctx() const { return testCompany.yearContext(); }
    dao::Database open(store::DbFile f) const { return dao::Database::open(store::dbFilePath(ctx(), f)); }
    void addInvoice(qint32 ordre)
    {
        testsupport::writeByHand(open(store::DbFile::FrasOUT),
            QStringLiteral("INSERT INTO FrasOut (Ordre, NomClient) VALUES (?, 'x')"), {ordre});
    }
    // Asks for the next number without taking it: two calls in a row give the same answer until an
    // invoice or the counter is written.
    qint32 next(bool billing)
    {
        store::YearDatabases dbs = store::YearDatabases::open(ctx(), {store::DbFile::FrasOUT, store::DbFile::fact});
        return nextInvoiceNumber(dbs.db(), dbs.table(store::DbFile::FrasOUT, u"FrasOut"), billing,
            dbs.table(store::DbFile::fact, u"Numeracion_Documentos"), 2008);
    }
    // The old row goes first, so the year has one counter however often a test sets it.
    void setCounter(qint32 n)
    {
        dao::Database f = open(store::DbFile::fact);
        f.execute(QStringLiteral("DELETE FROM Numeracion_Documentos"));
        f.execute(QStringLiteral("INSERT INTO Numeracion_Documentos (Ejercicio, FrasOut) VALUES (2008, ?)"), {n});
    }
    // inv as a window reopened it just now: what it read, for the save to check.
    void reopened(IssuedInvoice &inv) const
    {
        inv.modification = true;
        inv.asRead = shell::readInvoiceAsRead(
            ctx(), store::InvoiceSide::Issued, QStringLiteral("2008"), inv.Ordre, inv.treasury, false);
    }
    // The plain case the tests vary: 100 plus 16 of VAT is 116, treasury is on and no bank is
    // named, so saved as it stands it gives a receivable due on 14 April.
    static IssuedInvoice invoice(qint32 ordre)
    {
        IssuedInvoice inv;
        inv.Ordre = ordre;
        inv.data = text::Date(2008, 3, 14);
        inv.vencimiento = text::Date(2008, 4, 14);
        inv.client = 7;
        inv.nomClient = QStringLiteral("L'Àvia Pons");
        inv.descripcio = QStringLiteral("F'12/Abon");
        inv.total = c("116");
        inv.base[0] = c("100");
        inv.iva[0] = c("16");
        inv.tiva[0] = c("16");
        inv.treasury = true;
        return inv;
    }
    qint64 count(store::DbFile f, const QString &sql, const dao::Params &p = {})
    {
        return open(f).scalar(sql, p).toLong();
    }
    // The rows sql selects, one text a row, sorted; the key Id left out with
    // withId false, for a row the save may write again under a new key.
    QStringList rows(store::DbFile f, const QString &sql, bool withId = true)
    {
        dao::Database db = open(f);
        dao::Recordset rs = db.openRecordset(sql);
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                if (withId || rs.fieldName(i).compare(QLatin1String("Id"), Qt::CaseInsensitive) != 0)
                    cells << rs.fieldName(i) + u'=' + rs.field(i).toString();
            }
            out << cells.join(u'|');
        }
        out.sort();
        return out;
    }
    // A collection into bank 3 and a receivable, due on due, of invoice
    // ordre of client in year: another invoice's rows beside this year's.
    // A movement may have no year; a portfolio row then takes the open one.
    void addOtherInvoiceRows(qint32 ordre, qint32 client, const QString &year, const text::Date &due)
    {
        testsupport::writeByHand(open(store::DbFile::tesorer),
            QStringLiteral("INSERT INTO movimientos (data, entidad, cliente, FrasOut, Ejercicio, concepto, "
                           "D, H) VALUES (?, 3, ?, ?, ?, 'N/Fra. otra', ?, 0)"),
            {text::Date(2008, 2, 1), client, ordre, year, c("50")});
        testsupport::writeByHand(open(store::DbFile::cartera),
            QStringLiteral("INSERT INTO cartera (data, cliente, In_Out, Ejercicio, Factura, Total, "
                           "Pendiente, FrasOut, Vencimiento) VALUES (?, ?, 'Out', ?, 'otra', ?, ?, ?, ?)"),
            {text::Date(2007, 12, 1), client, year.isEmpty() ? QStringLiteral("2008") : year, c("90"), c("50"), ordre,
                due});
    }
};

// An empty file starts at 1. With 1, 2 and 7 in use the answer is 8: the gap from 3 to 6 is not
// filled.
TEST_F(InvoiceSaveTest, NumberWithBillingOffIsOnePastTheHighest)
{
    EXPECT_EQ(next(false), 1);
    for (qint32 n : {1, 2, 7})
        addInvoice(n);
    EXPECT_EQ(next(false), 8);
}

// The counter leads, not the highest number. From 10 the next is 11, free although 12 is taken;
// once 11 is in use too, 11 and 12 are both skipped and 13 comes out.
TEST_F(InvoiceSaveTest, NumberWithBillingOnSkipsNumbersInUse)
{
    setCounter(10);
    addInvoice(12);
    EXPECT_EQ(next(true), 11);
    addInvoice(11);
    EXPECT_EQ(next(true), 13);
    // No counter for the year counts as 0.
    open(store::DbFile::fact).execute(QStringLiteral("DELETE FROM Numeracion_Documentos"));
    // With the counter gone the search starts again at 1, even though 11 and 12 are still in the
    // file.
    EXPECT_EQ(next(true), 1);
    addInvoice(1);
    EXPECT_EQ(next(true), 2);
}

// Three saves show the three outcomes: invoice 1 names a bank and is collected, invoice 2 stays a
// receivable, and invoice 3, with treasury off, leaves a row in neither treasury table.
TEST_F(InvoiceSaveTest, NewInvoiceWithBankGetsItsMovementWithoutBankItsReceivable)
{
    IssuedInvoice paid = invoice(1);
    paid.entidad = 3;
    EXPECT_EQ(saveIssuedInvoice(ctx(), QStringLiteral("2008"), paid).rowsWritten, 1);
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), invoice(2));
    IssuedInvoice off = invoice(3);
    off.treasury = false;
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), off);

    dao::Database fras = open(store::DbFile::FrasOUT);
    EXPECT_EQ(fras.scalar(QStringLiteral("SELECT Descripcio FROM FrasOut WHERE Ordre = 1")).toString(),
        QStringLiteral("F'12/Abon"));
    EXPECT_EQ(fras.scalar(QStringLiteral("SELECT NomClient FROM FrasOut WHERE Ordre = 1")).toString(),
        QStringLiteral("L'Àvia Pons"));
    for (auto [ordre, cobrada] : {std::pair {1, true}, {2, false}, {3, false}})
        EXPECT_EQ(fras.scalar(QStringLiteral("SELECT Cobrada FROM FrasOut WHERE Ordre = ?"), {ordre}).toBool(), cobrada)
            << ordre;
    EXPECT_EQ(fras.scalar(QStringLiteral("SELECT TIva1 FROM FrasOut WHERE Ordre = 1")).toCurrency(), c("16"));

    // One movement for three saves, so neither the receivable nor the invoice without treasury has
    // made one.
    EXPECT_EQ(count(store::DbFile::tesorer, QStringLiteral("SELECT COUNT(*) FROM movimientos")), 1);
    dao::Database tes = open(store::DbFile::tesorer);
    // The movement's text is the invoice's description after "N/Fra. ", apostrophe included.
    EXPECT_EQ(tes.scalar(QStringLiteral("SELECT concepto FROM movimientos WHERE FrasOut = 1")).toString(),
        QStringLiteral("N/Fra. F'12/Abon"));
    EXPECT_EQ(tes.scalar(QStringLiteral("SELECT D FROM movimientos WHERE FrasOut = 1")).toCurrency(), c("116"));
    EXPECT_EQ(tes.scalar(QStringLiteral("SELECT entidad FROM movimientos WHERE FrasOut = 1")).toLong(), 3);

    dao::Database car = open(store::DbFile::cartera);
    EXPECT_EQ(car.scalar(QStringLiteral("SELECT COUNT(*) FROM cartera")).toLong(), 1);
    EXPECT_EQ(car.scalar(QStringLiteral("SELECT FrasOut || '/' || In_Out || '/' || Ejercicio FROM cartera")).toString(),
        QStringLiteral("2/Out/2008"));
    EXPECT_EQ(car.scalar(QStringLiteral("SELECT Vencimiento FROM cartera")).toDate(), text::Date(2008, 4, 14));
}

// The same invoice goes from receivable to bank and back. Each change must remove the row of the
// state it leaves, or the invoice would be both owed and collected.
TEST_F(InvoiceSaveTest, ModificationRewritesTreasuryOfTheOpenYearOnly)
{
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), invoice(5));
    // Invoice 5 of another year in the shared portfolio.
    testsupport::writeByHand(open(store::DbFile::cartera),
        QStringLiteral("INSERT INTO cartera (In_Out, Ejercicio, FrasOut, Total) VALUES ('Out', '2007', 5, 9)"));

    IssuedInvoice toBank = invoice(5);
    reopened(toBank);
    toBank.entidad = 2;
    toBank.tiva[0] = c("21"); // the stored rate is kept
    EXPECT_EQ(saveIssuedInvoice(ctx(), QStringLiteral("2008"), toBank).rowsWritten, 1);
    // The number alone does not identify a receivable, since the portfolio holds several years:
    // 2008's row is gone and 2007's invoice 5 is still there.
    EXPECT_EQ(
        count(store::DbFile::cartera, QStringLiteral("SELECT COUNT(*) FROM cartera WHERE Ejercicio = '2008'")), 0);
    EXPECT_EQ(
        count(store::DbFile::cartera, QStringLiteral("SELECT COUNT(*) FROM cartera WHERE Ejercicio = '2007'")), 1);
    EXPECT_EQ(count(store::DbFile::tesorer, QStringLiteral("SELECT COUNT(*) FROM movimientos WHERE FrasOut = 5")), 1);
    EXPECT_EQ(open(store::DbFile::FrasOUT).scalar(QStringLiteral("SELECT TIva1 FROM FrasOut")).toCurrency(), c("16"));

    // Built afresh, so it names no bank: the save removes the movement, writes a receivable again
    // and takes back the collected flag.
    IssuedInvoice back = invoice(5);
    reopened(back);
    // The breakdown still adds up to 116. The save stores the total it is given; comparing it with
    // the parts is the separate work of checkSums.
    back.total = c("200");
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), back);
    EXPECT_EQ(count(store::DbFile::tesorer, QStringLiteral("SELECT COUNT(*) FROM movimientos")), 0);
    EXPECT_EQ(open(store::DbFile::cartera)
                  .scalar(QStringLiteral("SELECT Total FROM cartera WHERE Ejercicio = '2008'"))
                  .toCurrency(),
        c("200"));
    // One row is the 2007 invoice and the other the receivable just written again.
    EXPECT_EQ(count(store::DbFile::cartera, QStringLiteral("SELECT COUNT(*) FROM cartera")), 2);
    EXPECT_FALSE(open(store::DbFile::FrasOUT).scalar(QStringLiteral("SELECT Cobrada FROM FrasOut")).toBool());
}

// Invoice 1 of 2008 reopened beside the rows of another invoice 1: shown
// without a bank and with its own due date, and saved again unchanged it
// stays a receivable. Only the receivable, written again, takes a new key.
TEST_F(InvoiceSaveTest, ReopenedBesideAnotherInvoiceOfItsNumberItShowsNoBankAndStaysPending)
{
    // Each case makes the other invoice 1 differ from this one in a single respect, its year or
    // its client, or leaves its movement without a year, so no shortcut by number or by client
    // alone would pass.
    const struct {
        const char *what;
        qint32 client;
        const char *year;
    } cases[] = {
        {"last year's invoice 1 of the same client, collected this year", 7, "2007"},
        {"another client's invoice 1 of this year", 9, "2008"},
        {"another client's movement of no year", 9, ""},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh company for each case, so the rows added in one round cannot hide or repeat
        // those of the next.
        testCompany.build(companyOptions());
        keepClients();
        saveIssuedInvoice(ctx(), QStringLiteral("2008"), invoice(1));
        addOtherInvoiceRows(1, k.client, QString::fromLatin1(k.year), text::Date(2008, 1, 31));
        // Taken after the other invoice's rows are in, so the comparison at the end covers both
        // invoices. The portfolio leaves out Id, because the receivable is written again and gets
        // a new one.
        const QStringList invoices = rows(store::DbFile::FrasOUT, QStringLiteral("SELECT * FROM FrasOut"));
        const QStringList movements = rows(store::DbFile::tesorer, QStringLiteral("SELECT * FROM movimientos"));
        const QStringList portfolio = rows(store::DbFile::cartera, QStringLiteral("SELECT * FROM cartera"), false);

        const std::optional<StoredInvoice> stored = readIssuedInvoice(ctx(), QStringLiteral("2008"), 1, true);
        ASSERT_TRUE(stored.has_value());
        // A movement into bank 3 carries this number, yet it is the other invoice's: the bank
        // stays 0, and the due date is 14 April and not the other's 31 January.
        EXPECT_EQ(stored->bankId, 0);
        EXPECT_EQ(stored->receivableDue, text::Date(2008, 4, 14));

        IssuedInvoice again = invoice(1);
        reopened(again);
        // What was read goes back unchanged, as when the user saves without touching anything. A
        // wrong bank here would turn the receivable into a collection.
        again.entidad = stored->bankId;
        again.marca = stored->marca;
        again.vencimiento = stored->receivableDue;
        EXPECT_EQ(saveIssuedInvoice(ctx(), QStringLiteral("2008"), again).rowsWritten, 1);
        EXPECT_EQ(rows(store::DbFile::FrasOUT, QStringLiteral("SELECT * FROM FrasOut")), invoices);
        EXPECT_EQ(rows(store::DbFile::tesorer, QStringLiteral("SELECT * FROM movimientos")), movements);
        EXPECT_EQ(rows(store::DbFile::cartera, QStringLiteral("SELECT * FROM cartera"), false), portfolio);
    }
}

// A reopened invoice's rows are those of the client it was stored under,
// in its own year: changing its client, paying it and following a posted
// collection never touch last year's invoice 1 of the same client, nor
// another client's rows of number 1.
TEST_F(InvoiceSaveTest, AReopenedInvoiceMovesItsOwnRowsOnly)
{
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), invoice(1));
    addOtherInvoiceRows(1, 7, QStringLiteral("2007"), text::Date(2007, 12, 31));
    addOtherInvoiceRows(1, 9, QStringLiteral("2008"), text::Date(2008, 1, 31));
    // The two filters split the rows: the others are those of 2007 or of client 9, and the
    // invoice's own are of 2008 with any other client. The own filter does not name client 7 or 8,
    // since the client is what the test changes.
    const QString others = QStringLiteral(" WHERE Ejercicio = '2007' OR cliente = 9");
    const auto othersRows = [&] {
        return rows(store::DbFile::tesorer, QStringLiteral("SELECT * FROM movimientos") + others)
            + rows(store::DbFile::cartera, QStringLiteral("SELECT * FROM cartera") + others);
    };
    const QStringList untouched = othersRows();
    // Two calls with a movement and a receivable each make four rows. Without this count a filter
    // that matched nothing would pass the comparisons that follow.
    ASSERT_EQ(untouched.size(), 4);
    const QString own = QStringLiteral(" WHERE Ejercicio = '2008' AND cliente <> 9");

    IssuedInvoice inv = invoice(1);
    reopened(inv);
    // The stored row still says client 7, and that is how the old receivable is found; only then
    // does it move to client 8.
    inv.client = 8; // unpaid, to another client
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), inv);
    EXPECT_EQ(rows(store::DbFile::cartera, QStringLiteral("SELECT cliente FROM cartera") + own),
        QStringList {QStringLiteral("cliente=8")});
    EXPECT_EQ(rows(store::DbFile::tesorer, QStringLiteral("SELECT Id FROM movimientos") + own), QStringList());
    EXPECT_EQ(othersRows(), untouched);

    // The riskiest change: the invoice returns to the client who also has an invoice 1 in 2007,
    // and only the year keeps their rows apart.
    inv.client = 7; // paid into bank 2, back to last year's invoice's client
    inv.entidad = 2;
    // Read again, because the save before this one changed the stored client and the earlier
    // reading no longer matches the file.
    reopened(inv);
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), inv);
    EXPECT_EQ(rows(store::DbFile::cartera, QStringLiteral("SELECT Id FROM cartera") + own), QStringList());
    EXPECT_EQ(rows(store::DbFile::tesorer, QStringLiteral("SELECT cliente, entidad FROM movimientos") + own),
        QStringList {QStringLiteral("cliente=7|entidad=2")});
    EXPECT_EQ(othersRows(), untouched);

    // Collections posted from the portfolio: the movement follows the new client.
    testsupport::writeByHand(open(store::DbFile::FrasOUT), QStringLiteral("UPDATE FrasOut SET Marca = -1"));
    // With the mark set, having no bank does not mean unpaid: the movement is kept instead of
    // being removed. It follows the invoice to client 8 and takes the bare description F13,
    // without the "N/Fra. " prefix.
    inv.marca = true;
    inv.entidad = 0;
    inv.client = 8;
    inv.descripcio = QStringLiteral("F13");
    reopened(inv);
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), inv);
    EXPECT_EQ(rows(store::DbFile::tesorer, QStringLiteral("SELECT cliente, concepto FROM movimientos") + own),
        QStringList {QStringLiteral("cliente=8|concepto=F13")});
    EXPECT_EQ(othersRows(), untouched);
}

// Collected 50 from the portfolio, and read as collected in full: saved at
// 120, it keeps its collection and reads as what it owes, marked, not
// collected.
TEST_F(InvoiceSaveTest, SettledFromThePortfolioKeepsCollectionsAndFlagsWhatIsOwed)
{
    // Saved at 116 and then changed by hand into an invoice collected from the portfolio: the
    // flags in FrasOut, 50 in the receivable and a movement of 50. True is stored as -1 in these
    // columns.
    IssuedInvoice inv = invoice(4);
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), inv);
    testsupport::writeByHand(
        open(store::DbFile::FrasOUT), QStringLiteral("UPDATE FrasOut SET Cobrada = -1, Marca = -1"));
    testsupport::writeByHand(
        open(store::DbFile::cartera), QStringLiteral("UPDATE cartera SET Pendiente = ?"), {c("50")});
    testsupport::writeByHand(open(store::DbFile::tesorer),
        QStringLiteral("INSERT INTO movimientos (entidad, cliente, FrasOut, concepto, D, H) "
                       "VALUES (1, 7, 4, 'Cobro', ?, 0)"),
        {c("50")});

    // Called after the changes by hand, so that the collection is part of what the invoice was
    // read with.
    reopened(inv);
    inv.marca = true;
    inv.client = 8;
    inv.descripcio = QStringLiteral("F13");
    inv.total = c("120");
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), inv);
    dao::Database fras = open(store::DbFile::FrasOUT);
    EXPECT_FALSE(fras.scalar(QStringLiteral("SELECT Cobrada FROM FrasOut")).toBool());
    EXPECT_EQ(fras.scalar(QStringLiteral("SELECT Marca FROM FrasOut")).toLong(), -1);
    dao::Database car = open(store::DbFile::cartera);
    // Only the total follows the new amount. Pendiente holds what was collected, so 120 less 50
    // leaves 70 owed, which is why Cobrada is now false while Marca stays.
    EXPECT_EQ(car.scalar(QStringLiteral("SELECT Total FROM cartera")).toCurrency(), c("120"));
    EXPECT_EQ(car.scalar(QStringLiteral("SELECT Pendiente FROM cartera")).toCurrency(), c("50"));
    dao::Database tes = open(store::DbFile::tesorer);
    EXPECT_EQ(tes.scalar(QStringLiteral("SELECT concepto || '/' || cliente FROM movimientos")).toString(),
        QStringLiteral("F13/8"));
    // The money received does not change with the invoice's total; only the movement's text and
    // client are brought up to date.
    EXPECT_EQ(tes.scalar(QStringLiteral("SELECT D FROM movimientos")).toCurrency(), c("50"));
}

TEST_F(InvoiceSaveTest, NothingIsWrittenWhenAPartFailsOrTheRowIsGone)
{
    // Invoice 9 was never saved, so the modification finds no row. It must not fall back to adding
    // one, nor leave a receivable for an invoice that does not exist.
    IssuedInvoice gone = invoice(9);
    reopened(gone);
    EXPECT_EQ(saveIssuedInvoice(ctx(), QStringLiteral("2008"), gone).rowsWritten, 0);
    EXPECT_EQ(count(store::DbFile::cartera, QStringLiteral("SELECT COUNT(*) FROM cartera")), 0);

    // The receivable cannot be written: the invoice row goes too.
    open(store::DbFile::cartera).execute(QStringLiteral("DROP TABLE cartera"));
    // The invoice row and the receivable are in different database files, so undoing the one when
    // the other fails has to span both.
    EXPECT_THROW(saveIssuedInvoice(ctx(), QStringLiteral("2008"), invoice(1)), dao::Error);
    EXPECT_EQ(count(store::DbFile::FrasOUT, QStringLiteral("SELECT COUNT(*) FROM FrasOut")), 0);
}

// A number given twice (by a program that numbered outside its save) is
// never written over: the modification of either writes nothing.
TEST_F(InvoiceSaveTest, AModificationOfANumberTwoInvoicesHoldWritesNeither)
{
    // The numbers are given and not asked for, so both saves accept 4. The first has a bank and
    // gives a movement, the second gives a receivable, and either could be damaged by a
    // modification aimed at the other.
    IssuedInvoice first = invoice(4);
    first.entidad = 3;
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), first);
    IssuedInvoice second = invoice(4);
    second.client = 8;
    second.total = c("50");
    saveIssuedInvoice(ctx(), QStringLiteral("2008"), second);

    IssuedInvoice changed = invoice(4);
    reopened(changed);
    changed.total = c("999");
    const SaveResult r = saveIssuedInvoice(ctx(), QStringLiteral("2008"), changed);
    // rowsFound is what tells the caller why nothing was written: two rows hold the number, so it
    // was not a missing invoice.
    EXPECT_EQ(r.rowsWritten, 0);
    EXPECT_EQ(r.rowsFound, 2);
    EXPECT_EQ(
        count(store::DbFile::FrasOUT, QStringLiteral("SELECT COUNT(*) FROM FrasOut WHERE TOTAL = ?"), {c("999")}), 0);
    EXPECT_EQ(count(store::DbFile::tesorer, QStringLiteral("SELECT COUNT(*) FROM movimientos WHERE FrasOut = 4")), 1);
    EXPECT_EQ(count(store::DbFile::cartera, QStringLiteral("SELECT COUNT(*) FROM cartera WHERE FrasOut = 4")), 1);
}

// A new invoice takes its number inside its own save: past the highest, or
// with billing past the year's counter, and "-" becomes that number.
TEST_F(InvoiceSaveTest, ANewInvoiceIsNumberedByItsSave)
{
    addInvoice(7);
    IssuedInvoice off = invoice(0);
    // With billing off the number is one past the highest, 7, so 8. The last value of the
    // numbering is true here, and the description "/Abon" then gets the number in front: "8/Abon".
    off.numbering = InvoiceNumbering {false, 2008, true};
    off.descripcio = QStringLiteral("/Abon");
    const SaveResult r = saveIssuedInvoice(ctx(), QStringLiteral("2008"), off);
    EXPECT_EQ(r.Ordre, 8);
    EXPECT_EQ(r.descripcio, QStringLiteral("8/Abon"));
    // The receivable carries the number given during the save, not the 0 the invoice came in with.
    EXPECT_EQ(count(store::DbFile::cartera, QStringLiteral("SELECT COUNT(*) FROM cartera WHERE FrasOut = 8")), 1);

    // With billing on, the counter decides: 20 gives 21, although the highest invoice is 8. The
    // last value is false this time, so the description stays as it was.
    setCounter(20);
    IssuedInvoice on = invoice(0);
    on.numbering = InvoiceNumbering {true, 2008, false};
    const SaveResult billed = saveIssuedInvoice(ctx(), QStringLiteral("2008"), on);
    EXPECT_EQ(billed.Ordre, 21);
    EXPECT_EQ(billed.descripcio, QStringLiteral("F'12/Abon"));
    EXPECT_EQ(open(store::DbFile::FrasOUT)
                  .scalar(QStringLiteral("SELECT Descripcio FROM FrasOut WHERE Ordre = 21"))
                  .toString(),
        QStringLiteral("F'12/Abon"));
}

TEST_F(InvoiceSaveTest, AGoneInvoiceTakesNoDocumentAndWithoutBillingRoutinesNoneIsWritten)
{
    testsupport::BillingDocument old;
    old.FrasOut = 9;
    old.Fecha = text::Date(2008, 3, 1);
    // One empty line, so the document counts as two rows below: one in documentos and one in
    // detalle.
    old.lines.resize(1);
    testsupport::addBillingDocument(testCompany.yearDir(), old);
    shell::DocumentToSave doc;
    doc.kind = shell::DocumentKind::Invoice;
    doc.invoiceNumber = 9;
    doc.reopenedKind = shell::DocumentKind::Invoice;
    doc.reopenedNumber = 9;
    doc.fecha = text::Date(2008, 3, 14);
    const auto documents = [this](qint32 n) {
        return count(store::DbFile::fact, QStringLiteral("SELECT COUNT(*) FROM documentos WHERE FrasOut = ?"), {n})
            + count(store::DbFile::fact, QStringLiteral("SELECT COUNT(*) FROM detalle WHERE FrasOut = ?"), {n});
    };

    // Registered first, so that the missing document in this half is due to the missing invoice
    // and not to a lack of routines to write it.
    billing::registerSaveRoutines();
    IssuedInvoice gone = invoice(9);
    reopened(gone);
    const EntrySaved none = saveSalesEntry(ctx(), QStringLiteral("2008"), gone, doc);
    EXPECT_EQ(none.invoice.rowsWritten, 0);
    EXPECT_FALSE(none.document.has_value());
    EXPECT_EQ(documents(9), 2); // the old document and its line, as they were

    // Now the opposite case: the invoice can be saved but nobody writes documents. The invoice is
    // stored alone, and the result says so by leaving the document empty.
    shell::clearDocumentRoutines();
    doc.invoiceNumber = 1;
    doc.reopenedKind.reset();
    const EntrySaved alone = saveSalesEntry(ctx(), QStringLiteral("2008"), invoice(1), doc);
    EXPECT_EQ(alone.invoice.rowsWritten, 1);
    EXPECT_FALSE(alone.document.has_value());
    EXPECT_EQ(documents(1), 0);
}

// A company's year kept in pesetas beside its year in euros: a reopened
// invoice collected from the portfolio, saved with a total below what was
// collected, is refused naming that amount as its own year shows amounts,
// whichever year was opened last.
TEST(CollectedInvoiceTest, ATotalBelowWhatWasCollectedIsNamedInTheYearsCurrency)
{
    testsupport::TestCompany company;
    testsupport::CompanyOptions o;
    o.year = QStringLiteral("2001");
    o.treasury = true;
    o.newYear.currency = QStringLiteral("Ptes.");
    company.build(o);
    const store::YearContext pesetas = company.yearContext();
    // Opened second, so the pesetas case runs while the other year is the last one opened. A
    // currency taken from the open year instead of the invoice's own would show there.
    const store::YearContext euros = company.openAnotherYear(QStringLiteral("2002"));
    struct Case {
        const store::YearContext &ctx;
        const char *year, *named;
    };
    // The same amount in both years, written without decimals in pesetas and with two in euros.
    const Case cases[] = {{pesetas, "2001", "100.000"}, {euros, "2002", "100.000,00"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.year);
        const QString year = QString::fromLatin1(k.year);
        const auto file = [&](store::DbFile f) { return dao::Database::open(store::dbFilePath(k.ctx, f)); };
        testsupport::keepCustomer(k.ctx.yearDir, 7, QStringLiteral("L'Àvia Pons"));
        IssuedInvoice inv;
        inv.Ordre = 1;
        inv.data = text::Date(year.toInt(), 3, 14);
        inv.client = 7;
        inv.nomClient = QStringLiteral("L'Àvia Pons");
        inv.descripcio = QStringLiteral("F-1");
        inv.total = inv.base[0] = Currency::fromUnits(150'000);
        inv.treasury = true;
        saveIssuedInvoice(k.ctx, year, inv);
        // 100.000 collected from the portfolio.
        testsupport::writeByHand(
            file(store::DbFile::FrasOUT), QStringLiteral("UPDATE FrasOut SET Cobrada = -1, Marca = -1"));
        // Pendiente holds the collected part, so 100.000 of the 150.000 is in and 50.000 is still
        // owed.
        testsupport::writeByHand(file(store::DbFile::cartera),
            QStringLiteral("UPDATE cartera SET Pendiente = ? WHERE Ejercicio = ?"),
            {Currency::fromUnits(100'000), year});
        testsupport::writeByHand(file(store::DbFile::tesorer),
            QStringLiteral("INSERT INTO movimientos (entidad, cliente, FrasOut, Ejercicio, concepto, D, H) "
                           "VALUES (1, 7, 1, ?, 'Cobro', ?, 0)"),
            {year, Currency::fromUnits(100'000)});

        // Set only after the rows written by hand, as the reading has to include the collection
        // for the save to compare the new total with it.
        inv.modification = true;
        inv.marca = true;
        inv.asRead = shell::readInvoiceAsRead(k.ctx, store::InvoiceSide::Issued, year, 1, true, false);
        // 90.000 is less than the 100.000 already collected, so the invoice would owe a negative
        // amount.
        inv.total = inv.base[0] = Currency::fromUnits(90'000);
        try {
            saveIssuedInvoice(k.ctx, year, inv);
            // Reached only if the save did not throw; without it a save that went through would
            // pass unnoticed.
            ADD_FAILURE() << "saved below what was collected";
        } catch (const shell::SaveRefused &e) {
            EXPECT_EQ(e.message(), strings::str(9875).arg(QLatin1String(k.named)));
        }
    }
}

// A 2001 invoice kept in pesetas, 10.000 of it collected by 2001 and 300
// euros by 2002, both from the portfolio: saved again, it owes its pesetas
// less both, 2002's converted into pesetas first (49.916), not less a figure
// in euros; and 2002's invoice, 100 of its euros collected by 2001 as
// 16.639 pesetas (100,00 euros), likewise.
TEST(CollectedInvoiceTest, EveryYearsCollectionsAreInTheInvoicesCurrencyBeforeTheyAreSummed)
{
    testsupport::TestCompany company;
    testsupport::CompanyOptions o;
    o.year = QStringLiteral("2001");
    o.treasury = true;
    o.newYear.currency = QStringLiteral("Ptes.");
    company.build(o);
    const store::YearContext pesetas = company.yearContext();
    const store::YearContext euros = company.openAnotherYear(QStringLiteral("2002"));
    struct Case {
        const store::YearContext &ctx, &other;
        const char *year;
        // total, own and owed are in the currency of the invoice's year; byOther is in that of the
        // other year, which is the figure that has to be converted.
        Currency total, own, byOther, owed;
    };
    // At 166,386 pesetas to the euro, 300 euros are 49.915,8, rounded to 49.916, and 100.000 -
    // 10.000 - 49.916 is 40.084. The other way, 16.639 pesetas are 100,00 euros, and 1.000 - 200 -
    // 100 is 700.
    const Case cases[] = {
        {pesetas, euros, "2001", Currency::fromUnits(100'000), Currency::fromUnits(10'000), Currency::fromUnits(300),
            Currency::fromUnits(40'084)},
        {euros, pesetas, "2002", Currency::fromUnits(1'000), Currency::fromUnits(200), Currency::fromUnits(16'639),
            Currency::fromUnits(700)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.year);
        const QString year = QString::fromLatin1(k.year);
        testsupport::keepCustomer(k.ctx.yearDir, 7, QStringLiteral("Peña"));
        IssuedInvoice inv;
        inv.Ordre = 1;
        inv.data = text::Date(year.toInt(), 3, 14);
        inv.client = 7;
        inv.nomClient = QStringLiteral("Peña");
        inv.descripcio = QStringLiteral("F-1");
        inv.total = inv.base[0] = k.total;
        inv.treasury = true;
        saveIssuedInvoice(k.ctx, year, inv);
        const auto file = [](const store::YearContext &ctx, store::DbFile f) {
            return dao::Database::open(store::dbFilePath(ctx, f));
        };
        testsupport::writeByHand(file(k.ctx, store::DbFile::FrasOUT), QStringLiteral("UPDATE FrasOut SET Marca = -1"));
        // The two collections go into different years' treasury files but both carry the invoice's
        // year in Ejercicio, which is how one found in the other year's file still belongs to this
        // invoice.
        for (const auto &[ctx, amount] : {std::pair {&k.ctx, k.own}, std::pair {&k.other, k.byOther}})
            testsupport::writeByHand(file(*ctx, store::DbFile::tesorer),
                QStringLiteral("INSERT INTO movimientos (entidad, cliente, FrasOut, Ejercicio, concepto, D, H) "
                               "VALUES (1, 7, 1, ?, 'Cobro', ?, 0)"),
                {year, amount});
        testsupport::noteHolder(k.other.yearDir, year);

        inv.modification = true;
        inv.marca = true;
        inv.asRead = shell::readInvoiceAsRead(k.ctx, store::InvoiceSide::Issued, year, 1, true, false);
        // The total is unchanged and no hand has touched the receivable, so the amount owed that
        // is checked next comes from this save adding up the movements of both years.
        saveIssuedInvoice(k.ctx, year, inv);
        EXPECT_EQ(
            file(k.ctx, store::DbFile::cartera)
                .scalar(
                    QStringLiteral("SELECT Total - Pendiente FROM cartera WHERE Ejercicio = ? AND FrasOut = 1"), {year})
                .toCurrency(),
            k.owed);
    }
}

} // namespace
