// Every road that looks an invoice, a document, a movement or a portfolio row
// up by its number is planned on the number's index, in a year where one
// client and one supplier hold every invoice: a plan on the party's index
// would read all of that party's rows for each one it writes. The plans are
// SQLite's own (EXPLAIN QUERY PLAN) for each statement the roads prepare.
#include "plan_check.h"

#include "billing/document_list.h"
#include "billing/document_save.h"
#include "books/journal.h"
#include "books/ledger.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/dao/database.h"
#include "platform/dao/statement_observer.h"
#include "purchases/purchase_reopen.h"
#include "purchases/purchase_save.h"
#include "queries/collection.h"
#include "queries/invoice_deletion.h"
#include "queries/issued_detail.h"
#include "queries/received_detail.h"
#include "queries/search.h"
#include "results/explota.h"
#include "sales/invoice_save.h"
#include "shell/common/billing_documents.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/other_years.h"
#include "shell/companies/years_put_back.h"
#include "store/movement_holders.h"
#include "store/treasury_db.h"
#include "store/upgrade.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"
#include "treasury/portfolio_overview.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/undo.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using plans::PlanWatch;
using text::Currency;
using text::Date;
using treasury::Side;

constexpr int kInvoices = 12;
const QString kYear = QStringLiteral("2008");

class PlanTest : public CompanyTest {
protected:
    CompanyOptions companyOptions() const override
    {
        CompanyOptions o;
        o.treasury = true;
        o.billing = true;
        return o;
    }

    void SetUp() override
    {
        CompanyTest::SetUp();
        const auto dir = testCompany.yearDir();
        // Namesakes: the catch-all client and supplier twice under one name.
        for (int i = 0; i < 2; ++i) {
            Customer c;
            c.nom = QStringLiteral("Clientes varios");
            addCustomer(dir, c);
            Supplier s;
            s.nom = QStringLiteral("Suministros Peña");
            addSupplier(dir, s);
        }
        // Client 1 and supplier 1 hold every invoice, each with its receivable or payable.
        for (int i = 1; i <= kInvoices; ++i) {
            IssuedInvoice out;
            out.Ordre = i;
            out.data = Date(2008, 1 + i % 12, 10);
            out.NomClient = QStringLiteral("Clientes varios");
            out.Descripcio = QStringLiteral("A-%1").arg(i);
            out.rates[0] = {Currency::fromUnits(100), Currency::fromUnits(16), Currency::fromUnits(16), {}, {}};
            addIssuedInvoice(dir, out);
            PortfolioRow r;
            r.data = out.data;
            r.cliente = 1;
            r.Factura = out.Descripcio;
            r.Total = Currency::fromUnits(116);
            r.FrasOut = i;
            addPortfolioRow(dir, r);

            ReceivedInvoice in;
            in.Ordre = i;
            in.data = out.data;
            in.NomProveidor = QStringLiteral("Suministros Peña");
            in.descripcio = QStringLiteral("P-%1").arg(i);
            in.rates[0] = {Currency::fromUnits(100), Currency::fromUnits(16), Currency::fromUnits(16)};
            in.Pagada = false;
            addReceivedInvoice(dir, in);
            PortfolioRow p;
            p.data = in.data;
            p.proveedor = 1;
            p.In_Out = QStringLiteral("In");
            p.Factura = in.descripcio;
            p.Total = Currency::fromUnits(116);
            p.FrasIn = i;
            addPortfolioRow(dir, p);
        }
        // Invoice 1 of the year before, the namesake's, still in the portfolio.
        PortfolioRow old;
        old.data = Date(2007, 11, 2);
        old.cliente = 2;
        old.Ejercicio = QStringLiteral("2007");
        old.Factura = QStringLiteral("A-1");
        old.Total = Currency::fromUnits(50);
        old.FrasOut = 1;
        addPortfolioRow(dir, old);
        // Collections and payments of the first invoices.
        for (int i = 1; i <= 3; ++i) {
            Movement m;
            m.data = Date(2008, 6, i);
            m.cliente = 1;
            m.FrasOut = i;
            m.concepto = QStringLiteral("N/Fra. A-%1").arg(i);
            m.D = Currency::fromUnits(116);
            collections.push_back(addMovement(dir, m));
            Movement p;
            p.data = Date(2008, 6, i);
            p.proveedor = 1;
            p.FrasIn = i;
            p.concepto = QStringLiteral("S/Fra. P-%1").arg(i);
            p.H = Currency::fromUnits(116);
            payments.push_back(addMovement(dir, p));
        }
        // The client's documents: quotations 1 and 2 and the document of invoice 5.
        for (auto [quotation, invoice] : {std::pair {1, 0}, {2, 0}, {0, 5}}) {
            BillingDocument d;
            d.Presupuesto = quotation;
            d.FrasOut = invoice;
            d.Fecha = Date(2008, 2, 1);
            DocumentLine l;
            l.concepto = QStringLiteral("Tornillería");
            l.pvp = l.precio_neto = l.importe = Currency::fromUnits(100);
            l.iva = 16;
            d.lines = {l, l};
            addBillingDocument(dir, d);
        }
        billing::registerSaveRoutines();
    }

    void TearDown() override
    {
        shell::clearDocumentRoutines();
        CompanyTest::TearDown();
    }

    store::YearContext ctx() const { return testCompany.yearContext(); }

    // The road's statements all pass; and some looked a number up, so the watch saw the road.
    static void expectPlannedOnNumbers(const PlanWatch &watch)
    {
        std::string all;
        for (const plans::Seen &s : watch.seen())
            all += s.sql.toStdString() + "\n";
        EXPECT_TRUE(std::any_of(watch.seen().begin(), watch.seen().end(),
            [](const plans::Seen &s) { return plans::comparesNumber(s.sql); }))
            << "no statement looked a number up among:\n"
            << all;
        for (const plans::Seen &s : watch.seen())
            EXPECT_TRUE(s.error.isEmpty()) << s.sql.toStdString() << ": " << s.error.toStdString();
        EXPECT_EQ(plans::describeFaults(watch.seen()), "");
    }

    void workLines()
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("fact.mdb"));
        db.execute(QStringLiteral("DELETE FROM detalle_temp"));
        for (int i = 0; i < 2; ++i)
            db.execute(QStringLiteral("INSERT INTO detalle_temp (fecha, concepto, unidades, pvp, dto, importe, iva, "
                                      "Ejercicio) VALUES (?, ?, 1, ?, 0, ?, 16, 2008)"),
                {Date(2008, 3, 5), QStringLiteral("Tornillería"), Currency::fromUnits(100), Currency::fromUnits(100)});
    }

    static sales::IssuedInvoice issued(qint32 ordre)
    {
        sales::IssuedInvoice inv;
        inv.Ordre = ordre;
        inv.data = Date(2008, 3, 14);
        inv.vencimiento = Date(2008, 4, 14);
        inv.client = 1;
        inv.nomClient = QStringLiteral("Clientes varios");
        inv.descripcio = QStringLiteral("A-%1").arg(ordre);
        inv.total = Currency::fromUnits(116);
        inv.base[0] = Currency::fromUnits(100);
        inv.iva[0] = inv.tiva[0] = Currency::fromUnits(16);
        inv.treasury = true;
        return inv;
    }

    static purchases::PurchaseRecord received(qint32 ordre)
    {
        purchases::PurchaseRecord r;
        r.Ordre = ordre;
        r.data = Date(2008, 3, 31);
        r.Proveidor = 1;
        r.NomProveidor = QStringLiteral("Suministros Peña");
        r.number = QStringLiteral("P-%1").arg(ordre);
        r.Grup = 62;
        r.NomGrup = QStringLiteral("Servicios");
        r.Compte = 1;
        r.NomCompte = QStringLiteral("LUZ");
        r.Base[0] = Currency::fromUnits(100);
        r.Iva[0] = Currency::fromUnits(16);
        r.TOTAL = Currency::fromUnits(116);
        r.Vencimiento = Date(2008, 5, 30);
        return r;
    }

    static purchases::SaveSettings purchaseSettings()
    {
        purchases::SaveSettings s;
        s.treasury = true;
        s.Exercici = kYear;
        s.IVACompres = {Currency::fromUnits(4), Currency::fromUnits(7), Currency::fromUnits(16), Currency()};
        return s;
    }

    // Year 2009, carried over from 2008, which collected and paid part of
    // 2008's invoices 1 to 4: a reopened save reads that year's treasury too.
    void anotherYearSettlingOthers() const
    {
        shell::NewYear next;
        next.year = QStringLiteral("2009");
        const shell::CreatedYear made
            = shell::createFiscalYear(testCompany.companyDir(), next, shell::programTemplates());
        ASSERT_TRUE(made.creation.empty());
        const auto dir = testCompany.companyDir() / "2009";
        for (int i = 0; i < kInvoices; ++i) {
            Movement m;
            m.data = Date(2009, 1, 5);
            m.cliente = 1;
            m.FrasOut = 1 + i % 4;
            m.Ejercicio = kYear;
            m.concepto = QStringLiteral("N/Fra. A-%1").arg(m.FrasOut);
            m.D = Currency::fromUnits(10);
            addMovement(dir, m);
            Movement p = m;
            p.cliente = 0;
            p.proveedor = 1;
            p.FrasOut = 0;
            p.FrasIn = 1 + i % 4;
            p.D = Currency();
            p.H = Currency::fromUnits(10);
            addMovement(dir, p);
        }
    }

    std::vector<qint32> collections, payments;
};

// The check itself, on the year's own files: the party's index taken for a
// number is caught, the number's index passes, a party's listing is no look-up.
TEST_F(PlanTest, TheCheckCatchesANumberPlannedOnThePartysIndex)
{
    struct Case {
        const char *file;
        const char *sql;
        bool fails;
    };
    const Case cases[] = {
        {"FrasOUT.mdb", "UPDATE FrasOut SET Marca = -1 WHERE Ordre = ? AND Client = ?", true},
        {"FrasOUT.mdb", "UPDATE FrasOut SET Marca = -1 WHERE Ordre = ? AND +Client = ?", false},
        {"FrasOUT.mdb", "SELECT f.TOTAL FROM FrasOut AS f WHERE f.Client = ?1 AND f.Ordre = ?2", true},
        {"FrasOUT.mdb", "SELECT TOTAL FROM FrasOut WHERE Client = ?", false},
        {"FrasIN.mdb", "DELETE FROM FrasIN WHERE Proveidor = ? AND Ordre = ?", true},
        {"FrasIN.mdb", "SELECT count(*) FROM FrasIN WHERE Ordre = ? AND +Proveidor = ?", false},
        {"tesorer.mdb", "SELECT D FROM movimientos WHERE Id = ? AND cliente = ?", false},
        {"tesorer.mdb", "SELECT D FROM movimientos WHERE FrasOut = ? AND cliente = ?", false},
    };
    for (const Case &c : cases) {
        dao::Database db = dao::Database::open(testCompany.yearFile(c.file));
        PlanWatch watch;
        db.prepare(QString::fromLatin1(c.sql));
        ASSERT_EQ(watch.seen().size(), 1u) << c.sql;
        EXPECT_EQ(!plans::planFaults(watch.seen().front()).empty(), c.fails) << c.sql << "\n"
                                                                             << plans::describeFaults(watch.seen());
    }
    {
        // A number matched against another table's field, as a fill over all the movements does.
        dao::Database db = dao::Database::open(testCompany.yearFile("tesorer.mdb"));
        db.attach(testCompany.yearFile("FrasOUT.mdb"), QStringLiteral("invoices"), dao::AttachMode::ReadOnly);
        PlanWatch watch;
        db.prepare(QStringLiteral("UPDATE movimientos SET Ejercicio = ? WHERE EXISTS (SELECT 1 FROM invoices.FrasOut "
                                  "f WHERE f.Ordre = movimientos.FrasOut AND f.Client = movimientos.cliente)"));
        EXPECT_FALSE(plans::planFaults(watch.seen().front()).empty());
    }
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("fact.mdb"));
        PlanWatch watch;
        db.prepare(QStringLiteral("SELECT Id FROM documentos WHERE Client = ? AND FrasOut = ? AND Ejercicio = ?"));
        db.prepare(QStringLiteral("SELECT Id FROM documentos WHERE +Client = ? AND FrasOut = ? AND Ejercicio = ?"));
        // A file's table named with its quoted schema, as the billing saves name fact.mdb's.
        db.prepare(QStringLiteral("DELETE FROM \"main\".detalle WHERE FrasOut = ? AND Client = ?"));
        ASSERT_EQ(watch.seen().size(), 3u);
        EXPECT_FALSE(plans::planFaults(watch.seen()[0]).empty());
        EXPECT_TRUE(plans::planFaults(watch.seen()[1]).empty()) << plans::describeFaults(watch.seen());
        EXPECT_FALSE(plans::planFaults(watch.seen()[2]).empty());
    }
}

TEST_F(PlanTest, PostingBothDraftLists)
{
    PlanWatch watch;
    for (Side side : {Side::Receivables, Side::Payables}) {
        ASSERT_TRUE(treasury::stageAll(ctx(), side));
        const treasury::PostingResult r = treasury::postDraft(ctx(), {side, 1, Date(2008, 7, 1), kYear});
        EXPECT_EQ(r.posted, side == Side::Receivables ? kInvoices + 1 : kInvoices);
    }
    expectPlannedOnNumbers(watch);
}

TEST_F(PlanTest, DeletingAMovementOfEachSide)
{
    PlanWatch watch;
    for (auto [id, side] : {std::pair {collections[0], Side::Receivables}, {payments[0], Side::Payables}}) {
        const auto m = treasury::readMovement(ctx(), id);
        ASSERT_TRUE(m.has_value());
        EXPECT_TRUE(treasury::settlesOpenYearInvoice(ctx(), *m, side, kYear));
        treasury::MovementDeletion d;
        d.id = id;
        d.receivableBack = d.payableBack = true;
        EXPECT_TRUE(treasury::deleteMovement(ctx(), d, kYear).found);
    }
    expectPlannedOnNumbers(watch);
}

TEST_F(PlanTest, ReturningACollectionAndAPayment)
{
    PlanWatch watch;
    EXPECT_EQ(
        treasury::returnMovement(ctx(), collections[1], Date(2008, 7, 1), kYear), treasury::ReturnOutcome::Returned);
    EXPECT_EQ(treasury::returnMovement(ctx(), payments[1], Date(2008, 7, 1), kYear), treasury::ReturnOutcome::Returned);
    expectPlannedOnNumbers(watch);
}

TEST_F(PlanTest, AnInvoiceOfEachSideBackToThePortfolio)
{
    PlanWatch watch;
    for (Side side : {Side::Receivables, Side::Payables}) {
        ASSERT_TRUE(treasury::readOpenYearInvoice(ctx(), side, 3).has_value());
        EXPECT_EQ(treasury::invoiceBackToPortfolio(ctx(), side, 3, kYear).outcome, treasury::BackResult::Done);
    }
    expectPlannedOnNumbers(watch);
}

// The check of look-ups in another table, on statements of the fill's shape:
// a correlated look-up in a table without an index, or an inner loop of a
// join scanning its table, is caught; the same planned on an index passes.
TEST_F(PlanTest, TheCheckCatchesALookUpWithoutAnIndex)
{
    dao::Database db = dao::Database::open(testCompany.yearFile("tesorer.mdb"));
    db.attach(testCompany.yearFile("FrasOUT.mdb"), QStringLiteral("invoices"), dao::AttachMode::ReadOnly);
    db.execute(QStringLiteral("CREATE TEMP TABLE bare (number INTEGER, party INTEGER)"));
    db.execute(QStringLiteral("CREATE TEMP TABLE keyed (number INTEGER, party INTEGER, PRIMARY KEY (number, party)) "
                              "WITHOUT ROWID"));
    const struct {
        const char *sql;
        bool fails;
    } cases[] = {
        {"UPDATE movimientos SET Ejercicio = ? WHERE EXISTS (SELECT 1 FROM temp.bare f WHERE f.number = "
         "movimientos.FrasOut AND f.party = movimientos.cliente)",
            true},
        {"UPDATE movimientos SET Ejercicio = ? WHERE EXISTS (SELECT 1 FROM temp.keyed f WHERE f.number = "
         "movimientos.FrasOut AND f.party = movimientos.cliente)",
            false},
        {"SELECT m.Id FROM movimientos m, temp.bare b WHERE +m.cliente = b.party AND +m.FrasOut = b.number", true},
        {"SELECT m.Id FROM temp.bare b, movimientos m WHERE m.FrasOut = b.number AND +m.cliente = b.party", false},
        {"INSERT INTO temp.bare SELECT m.FrasOut, m.cliente FROM movimientos m WHERE EXISTS (SELECT 1 FROM "
         "invoices.FrasOut f WHERE f.Ordre = m.FrasOut AND +f.Client = m.cliente)",
            false},
        {"SELECT count(*) FROM movimientos WHERE Ejercicio = ? AND (SELECT max(number) FROM temp.bare) > 0", false},
    };
    for (const auto &c : cases) {
        PlanWatch watch;
        db.prepare(QString::fromLatin1(c.sql));
        ASSERT_EQ(watch.seen().size(), 1u) << c.sql;
        EXPECT_EQ(!plans::lookupFaults(watch.seen().front()).empty(), c.fails)
            << c.sql << "\n"
            << plans::describeLookupFaults(watch.seen());
    }
}

// An import of everything of an exported year into it, with what its
// transaction reads of another year (2009, which collected part of 2008's
// invoices and holds an invoice that 2008 collected), and the movement-year
// fill as the import runs it (the file's movements without their year, as a
// file of an older program brings them, one of them of 2009's invoice) and as
// an opening runs it: every look-up of a number is planned on its index, and
// every statement that looks rows up in another table on an index.
TEST_F(PlanTest, ImportingAnExportedYearWithItsMovementYears)
{
    anotherYearSettlingOthers();
    {
        // 2008 collected and paid its first invoices in part: with what 2009
        // did, never more than their totals, which an import refuses.
        dao::Database db = dao::Database::open(testCompany.yearFile("tesorer.mdb"));
        testsupport::writeByHand(db,
            QStringLiteral("UPDATE movimientos SET D = CASE WHEN D <> 0 THEN ?1 ELSE D END, H = CASE WHEN H <> "
                           "0 THEN ?1 ELSE H END WHERE FrasOut <> 0 OR FrasIn <> 0"),
            {Currency::fromUnits(80)});
    }
    store::YearContext ctx2009 = ctx();
    ctx2009.yearDir = testCompany.companyDir() / "2009";
    ASSERT_TRUE(store::Actualiza_Bases(ctx2009).empty()); // as its opening brings it up to date
    IssuedInvoice of2009;
    of2009.Ordre = 40;
    of2009.data = Date(2009, 1, 2);
    of2009.NomClient = QStringLiteral("Clientes varios");
    of2009.rates[0] = {Currency::fromUnits(100), Currency::fromUnits(16), Currency::fromUnits(16), {}, {}};
    addIssuedInvoice(testCompany.companyDir() / "2009", of2009);
    Movement m;
    m.data = Date(2008, 12, 30);
    m.cliente = 1;
    m.FrasOut = 40;
    m.Ejercicio = QStringLiteral("2009");
    m.D = Currency::fromUnits(16);
    addMovement(testCompany.yearDir(), m);
    {
        // Every portfolio row falls due on a date, which the import keeps.
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        testsupport::writeByHand(db, QStringLiteral("UPDATE cartera SET Vencimiento = '2008-12-31'"));
    }
    const auto file = testCompany.root() / "year.dat";
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("tesorer.mdb"));
        testsupport::writeByHand(db, QStringLiteral("UPDATE movimientos SET Ejercicio = NULL"));
    }
    exchange::exportYear(ctx(), file,
        {QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"), QStringLiteral("/"), QStringLiteral("1")}, {},
        {});
    const exchange::ImportPlan plan
        = exchange::checkFile(ctx(), file, {true, false, false, false, QStringLiteral("ora\\Ke")});
    ASSERT_TRUE(plan.clean()) << exchange::faultsMessage(plan.faults).toStdString();
    PlanWatch watch;
    exchange::writePlan(ctx(), plan, {});
    // Each portfolio row written finds the due date of the same debt that went by its invoice's number.
    int dueDates = 0;
    for (const plans::Seen &s : watch.seen()) {
        if (!s.sql.startsWith(QLatin1String("INSERT INTO cartera")) || !s.sql.contains(QLatin1String("temp.went w")))
            continue;
        ++dueDates;
        EXPECT_TRUE(std::any_of(s.plan.begin(), s.plan.end(), [](const QString &line) {
            return line.contains(QRegularExpression(QStringLiteral(R"(SEARCH w USING INDEX went_key \(number=\?)")));
        })) << s.sql.toStdString();
    }
    EXPECT_EQ(dueDates, 3); // the file's rows, and those written back of each side
    // The fill of an opening sees every movement without its year.
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("tesorer.mdb"));
        testsupport::writeByHand(db, QStringLiteral("UPDATE movimientos SET Ejercicio = NULL"));
    }
    store::fillMovementYears(ctx());
    EXPECT_EQ(plans::describeFaults(watch.seen()), "");
    EXPECT_EQ(plans::describeLookupFaults(watch.seen()), "");
    for (const plans::Seen &s : watch.seen())
        EXPECT_TRUE(s.error.isEmpty()) << s.sql.toStdString() << ": " << s.error.toStdString();
    // The import's settling read what 2009 collected: a look-up of its own.
    EXPECT_TRUE(std::any_of(watch.seen().begin(), watch.seen().end(),
        [](const plans::Seen &s) { return s.sql.contains(QLatin1String("temp.owed")); }));
}

TEST_F(PlanTest, SavingAndReopeningAnIssuedInvoice)
{
    anotherYearSettlingOthers();
    PlanWatch watch;
    sales::IssuedInvoice fresh = issued(0);
    fresh.numbering = sales::InvoiceNumbering {true, 2008, false};
    shell::DocumentToSave doc;
    doc.kind = shell::DocumentKind::Invoice;
    doc.client = 1;
    doc.fecha = fresh.data;
    workLines();
    const sales::EntrySaved saved = sales::saveSalesEntry(ctx(), kYear, fresh, doc);
    EXPECT_EQ(saved.invoice.rowsWritten, 1);

    const auto stored = sales::readIssuedInvoice(ctx(), kYear, 5, true, true);
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(sales::reopenBillingDocument(ctx(), 2008, 5).has_value());
    sales::IssuedInvoice again = issued(5);
    again.modification = true;
    again.asRead = stored->inv.asRead;
    shell::DocumentToSave redo = doc;
    redo.invoiceNumber = 5;
    redo.reopenedKind = shell::DocumentKind::Invoice;
    redo.reopenedNumber = 5;
    redo.reopenedAsRead = stored->inv.asRead->document;
    EXPECT_EQ(sales::saveSalesEntry(ctx(), kYear, again, redo).invoice.rowsWritten, 1);
    expectPlannedOnNumbers(watch);
}

TEST_F(PlanTest, SavingAndReopeningAReceivedInvoice)
{
    anotherYearSettlingOthers();
    PlanWatch watch;
    EXPECT_EQ(purchases::savePurchase(ctx(), purchaseSettings(), received(0)).affected, 1);
    const auto stored = purchases::readStoredPurchase(ctx(), purchaseSettings(), QStringLiteral("5"));
    ASSERT_TRUE(stored.has_value());
    purchases::PurchaseRecord again = received(5);
    again.asRead = stored->asRead;
    EXPECT_EQ(purchases::savePurchase(ctx(), purchaseSettings(), again).affected, 1);
    expectPlannedOnNumbers(watch);
}

// A new invoice of each side takes its number past those the company holds
// of the year elsewhere (its portfolio rows, its own treasury's movements and
// 2009's): each file's highest read off the year's stretch of the index on
// the year and the number, never a scan of the year's rows.
TEST_F(PlanTest, ANewInvoiceOfEachSideTakesItsNumberPastThoseHeld)
{
    anotherYearSettlingOthers();
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        store::noteHolders(db, store::kHoldersTable.toString(), QStringLiteral("2009"), {kYear});
    }
    PlanWatch watch;
    sales::IssuedInvoice fresh = issued(0);
    fresh.numbering = sales::InvoiceNumbering {false, 2008, false};
    EXPECT_EQ(sales::saveIssuedInvoice(ctx(), kYear, fresh).Ordre, kInvoices + 1);
    EXPECT_EQ(purchases::savePurchase(ctx(), purchaseSettings(), received(0)).Ordre, kInvoices + 1);
    int files = 0;
    static const QRegularExpression step(QStringLiteral(R"(^\s*(SEARCH|SCAN) (?!\())"));
    for (const plans::Seen &s : watch.seen()) {
        if (!s.sql.contains(QLatin1String("max(Fras")))
            continue;
        for (const QString &line : s.plan) {
            if (!step.match(line).hasMatch())
                continue;
            ++files;
            EXPECT_TRUE(line.contains(QLatin1String("SEARCH ")) && line.contains(QLatin1String("INDEX"))
                && line.contains(QLatin1String(".Ejercicio")))
                << s.sql.toStdString() << "\n"
                << line.toStdString();
        }
    }
    // Both sides: the portfolio, the year's own treasury (its movements with
    // the year, without one, or none), and 2009's, which the company's record
    // does not number.
    EXPECT_EQ(files, 2 * (1 + 3 + 1));
    for (const plans::Seen &s : watch.seen())
        EXPECT_TRUE(s.error.isEmpty()) << s.sql.toStdString() << ": " << s.error.toStdString();
    EXPECT_EQ(plans::describeFaults(watch.seen()), "");
}

// The same where the company's record notes the highest number 2009 holds
// of each side's invoices, below the new ones: no other year is read.
TEST_F(PlanTest, ANewInvoicesNumberPastWhatTheRecordNotesReadsNoOtherYear)
{
    anotherYearSettlingOthers();
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        dao::Database treasury = dao::Database::open(testCompany.companyDir() / "2009" / "tesorer.mdb");
        store::noteHolders(db, store::kHoldersTable.toString(), QStringLiteral("2009"), {kYear});
        store::noteHighest(db, store::kHoldersTable.toString(), treasury, QStringLiteral("movimientos"),
            QStringLiteral("2009"), {kYear});
    }
    PlanWatch watch;
    sales::IssuedInvoice fresh = issued(0);
    fresh.numbering = sales::InvoiceNumbering {false, 2008, false};
    EXPECT_EQ(sales::saveIssuedInvoice(ctx(), kYear, fresh).Ordre, kInvoices + 1);
    EXPECT_EQ(purchases::savePurchase(ctx(), purchaseSettings(), received(0)).Ordre, kInvoices + 1);
    const auto highest = std::count_if(watch.seen().begin(), watch.seen().end(),
        [](const plans::Seen &s) { return s.sql.contains(QLatin1String("max(Fras")); });
    // Both sides: one read of the portfolio and one of the year's own treasury; none of 2009's.
    EXPECT_EQ(highest, 2 * 2);
    EXPECT_EQ(plans::describeFaults(watch.seen()), "");
}

// The opening's check of the treasuries it read again, 2009's put in place
// by hand: what the company holds of a year that its files do not, and
// every invoice's row set from every year's movements, each row looked up
// on an index.
TEST_F(PlanTest, TheChecksOfATreasuryPutInPlaceByHand)
{
    anotherYearSettlingOthers();
    std::vector<shell::YearPutBack> found;
    ASSERT_TRUE(shell::recordMovementHolders(ctx()).empty());
    ASSERT_TRUE(shell::checkYearsPutBack(ctx(), found).empty());
    const fs::path folder = testCompany.companyDir() / "2009";
    const fs::path aside = testCompany.companyDir() / "2009 aside";
    fs::copy(folder, aside, fs::copy_options::recursive);
    // As a copy from elsewhere: its treasury another than the one the program last wrote.
    dao::Database::open(aside / "tesorer.mdb").execute(QStringLiteral("PRAGMA application_id = 7"));
    fs::remove_all(folder);
    fs::rename(aside, folder);
    ASSERT_TRUE(shell::recordMovementHolders(ctx()).empty());
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        ASSERT_EQ(store::toCheck(db, QStringLiteral("main")),
            (std::vector<std::pair<QString, bool>> {{QStringLiteral("2009"), true}}));
    }
    PlanWatch watch;
    ASSERT_TRUE(shell::checkYearsPutBack(ctx(), found).empty());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found.front().set.empty());
    for (const plans::Seen &s : watch.seen())
        EXPECT_TRUE(s.error.isEmpty()) << s.sql.toStdString() << ": " << s.error.toStdString();
    EXPECT_EQ(plans::describeFaults(watch.seen()), "");
    EXPECT_EQ(plans::describeLookupFaults(watch.seen()), "");
}

// A new year's balances carried from the close of a year that collected and
// paid the year before's invoices: every look-up of a row by an index.
TEST_F(PlanTest, ANewYearsBalancesFromTheLastOnesClose)
{
    anotherYearSettlingOthers();
    PlanWatch watch;
    shell::NewYear next;
    next.year = QStringLiteral("2010");
    const shell::CreatedYear made = shell::createFiscalYear(testCompany.companyDir(), next, shell::programTemplates());
    ASSERT_TRUE(made.creation.empty());
    for (const plans::Seen &s : watch.seen())
        EXPECT_TRUE(s.error.isEmpty()) << s.sql.toStdString() << ": " << s.error.toStdString();
    EXPECT_TRUE(std::any_of(watch.seen().begin(), watch.seen().end(), [](const plans::Seen &s) {
        return s.sql.contains(QStringLiteral("movimientos"));
    })) << "the watch saw the close read";
    EXPECT_EQ(plans::describeFaults(watch.seen()), "");
    EXPECT_EQ(plans::describeLookupFaults(watch.seen()), "");
}

// What 2008's ledger lists and 2009 does not open at, for every party and
// for one of each side: the year's invoices, portfolio rows and movements
// read by side, year, party and number, each loop on an index.
TEST_F(PlanTest, TheLedgersWordOnWhatTheYearAfterDoesNotOpenAt)
{
    anotherYearSettlingOthers();
    PlanWatch watch;
    books::ledgerLeavesOut(ctx(), true, {});
    books::ledgerLeavesOut(ctx(), true, 1);
    books::ledgerLeavesOut(ctx(), false, 1);
    for (const plans::Seen &s : watch.seen())
        EXPECT_TRUE(s.error.isEmpty()) << s.sql.toStdString() << ": " << s.error.toStdString();
    for (const char *table : {"cartera", "movimientos", "FrasOut", "FrasIN"})
        EXPECT_TRUE(std::any_of(watch.seen().begin(), watch.seen().end(),
            [table](const plans::Seen &s) { return s.sql.contains(QLatin1String(table)); }))
            << "the watch saw no read of " << table;
    EXPECT_EQ(plans::describeFaults(watch.seen()), "");
    EXPECT_EQ(plans::describeLookupFaults(watch.seen()), "");
}

TEST_F(PlanTest, TheInvoiceQueriesWithTheirDetailPanels)
{
    PlanWatch watch;
    queries::Filters f;
    f.party = QStringLiteral("Clientes varios");
    EXPECT_EQ(queries::runSearch(ctx(), queries::issuedSearch(), f, 2008).count(), kInvoices);
    f.party = QStringLiteral("Suministros Peña");
    EXPECT_EQ(queries::runSearch(ctx(), queries::receivedSearch(), f, 2008).count(), kInvoices);
    for (qint32 n : {1, 5}) {
        ASSERT_TRUE(queries::readIssuedDetail(ctx(), n).has_value());
        queries::issuedInvoiceMovementAccount(ctx(), n, 1, kYear);
        queries::issuedCollection(ctx(), n, 1, kYear);
        ASSERT_TRUE(queries::readReceivedDetail(ctx(), n).has_value());
        queries::receivedInvoiceMovementAccount(ctx(), n, 1, kYear);
        queries::receivedCollection(ctx(), n, 1, kYear);
    }
    expectPlannedOnNumbers(watch);
}

TEST_F(PlanTest, DeletingAnInvoiceOfEachSide)
{
    PlanWatch watch;
    EXPECT_EQ(queries::deleteInvoice(ctx(), queries::InvoiceKind::Issued, 5, kYear).outcome,
        queries::InvoiceDeletion::Deleted);
    EXPECT_EQ(queries::deleteInvoice(ctx(), queries::InvoiceKind::Received, 5, kYear).outcome,
        queries::InvoiceDeletion::Deleted);
    expectPlannedOnNumbers(watch);
}

TEST_F(PlanTest, SavingReopeningListingAndDeletingABillingDocument)
{
    PlanWatch watch;
    dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
    shell::DocumentToSave doc;
    doc.kind = shell::DocumentKind::Quotation;
    doc.client = 1;
    doc.fecha = Date(2008, 3, 5);
    workLines();
    EXPECT_TRUE(billing::saveDocument(fact, 2008, doc).newNumber);
    const auto reopened = billing::reopenDocument(fact, 2008, shell::DocumentKind::Quotation, QStringLiteral("1"));
    ASSERT_TRUE(reopened.has_value());
    doc.reopenedKind = shell::DocumentKind::Quotation;
    doc.reopenedNumber = 1;
    doc.reopenedAsRead = reopened->asRead;
    doc.numberText = QStringLiteral("1");
    billing::saveDocument(fact, 2008, doc);
    billing::ListFilters f;
    f.client = 1;
    f.from = Date(2008, 1, 1);
    f.to = Date(2008, 12, 31);
    f.year = 2008;
    const auto listed = billing::searchDocuments(ctx(), shell::DocumentKind::Quotation, f);
    ASSERT_FALSE(listed.empty());
    billing::deleteDocument(ctx(), shell::DocumentKind::Quotation, listed.front().id, listed.front().number, 2008);
    expectPlannedOnNumbers(watch);
}

TEST_F(PlanTest, ThePortfolioOverview)
{
    PlanWatch watch;
    EXPECT_EQ(treasury::overviewLines(ctx(), Side::Receivables, 1, treasury::OverviewOrder::Date).size(),
        static_cast<std::size_t>(kInvoices));
    treasury::portfolioTotals(ctx());
    ASSERT_EQ(treasury::removeReceipt(ctx(), Side::Receivables, 1).outcome, treasury::RemovalResult::Removed);
    EXPECT_EQ(plans::describeFaults(watch.seen()), "");
}

// The books' reads of the whole year, the journals' copies of the invoices and
// the profit and loss's sums, are scans of the invoices: the date's index
// would walk the year and look every invoice up. Their look-ups by number pass too.
TEST_F(PlanTest, TheBooksReadTheWholeYearAsAScan)
{
    PlanWatch watch;
    books::OMPLE_DIARI_Vendes(ctx());
    books::OMPLE_DIARI_Compres(ctx());
    results::runStatement({ctx(), 2008, false}, 1, 12);

    static const QRegularExpression invoices(
        QStringLiteral(R"(\b(frasout|frasin)\.(frasout|frasin)\b)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dateIndex(
        QStringLiteral(R"(INDEX (FrasOut|FrasIN)\.data\b)"), QRegularExpression::CaseInsensitiveOption);
    int yearReads = 0;
    for (const plans::Seen &s : watch.seen()) {
        if (!s.sql.contains(invoices) || !s.sql.contains(QStringLiteral("data"), Qt::CaseInsensitive))
            continue;
        ++yearReads;
        EXPECT_TRUE(s.error.isEmpty()) << s.sql.toStdString() << ": " << s.error.toStdString();
        for (const QString &step : s.plan)
            EXPECT_FALSE(step.contains(dateIndex)) << s.sql.toStdString() << "\n" << step.toStdString();
    }
    EXPECT_EQ(yearReads, 4); // each journal's copy, each side's sums
    EXPECT_EQ(plans::describeFaults(watch.seen()), "");
}

} // namespace
