// Invoice 1 of 2025 and invoice 1 of 2026, of two clients of one name: 2025's
// collected 30 in 2025 and the other 70 in 2026, 2026's collected 50 of 300.
// Every undo, in either year, against every row of both years' invoices and
// treasuries and of the portfolio: each acts on its own invoice; an undo in
// 2026 of 2025's collection brings back 2025's receivable from its invoice,
// without a due date (a row still there keeps its own); what would count 2025's invoice outstanding again while 2026
// collected it is refused, naming 2026.
#include "queries/invoice_deletion.h"
#include "shell/common/state.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/undo.h"
#include "treasury_fixture.h"

#include <functional>

namespace {

using namespace treasurytest;
using treasury::Side;
namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// Everything an undo could touch, as one value. Comparing it whole makes a case fail when the undo
// changes a row of the wrong year, even if its own invoice came out right.
struct Files {
    Rows invoices2025, invoices2026, treasury2025, treasury2026, portfolio;
    // Compares the lists element by element, so a missing, extra or reordered row counts as a
    // difference.
    bool operator==(const Files &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Files.
// A failed comparison then shows the rows as text, one bracketed list for each member in the order
// declared.
void PrintTo(const Files &f, std::ostream *os)
{
    // Pointers, because an initializer list of the vectors themselves would copy them.
    for (const Rows *rows : {&f.invoices2025, &f.invoices2026, &f.treasury2025, &f.treasury2026, &f.portfolio}) {
        *os << "\n  [";
        for (const std::string &r : *rows)
            *os << " " << r << ";";
        *os << " ]";
    }
}

// makeYears has to run before the other helpers are of use: it fills both contexts and the rows
// that rowOf, movementOf and files read.
class TwoYearsTest : public TreasuryTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = TreasuryTest::companyOptions();
        // The company starts in 2025, and makeYears opens 2026 afterwards.
        o.year = QStringLiteral("2025");
        return o;
    }
    fs::path dir(const char *year) const { return testCompany.companyDir() / year; }

    void addInvoice(const char *year, qint32 client, const char *total, const Date &date, const Date &due)
    {
        testsupport::IssuedInvoice inv;
        inv.data = date;
        inv.Client = client;
        inv.NomClient = QStringLiteral("José Núñez"); // two clients, one name
        inv.TOTAL = amount(total);
        inv.Descripcio = QStringLiteral("A-1/") + QLatin1String(year).right(2);
        inv.Venciment = due;
        // The portfolio row below points to invoice 1, so the invoice just added must have got
        // that number. With the same number in both years, only Ejercicio tells the two invoices
        // apart.
        ASSERT_EQ(testsupport::addIssuedInvoice(dir(year), inv), 1);
        testsupport::PortfolioRow row;
        row.data = date;
        row.cliente = client;
        row.Factura = inv.Descripcio;
        row.Total = inv.TOTAL.value();
        row.FrasOut = 1;
        row.Vencimiento = due;
        testsupport::addPortfolioRow(dir(year), row);
    }
    // Needs the year's row to be in the portfolio still. 2025's is there until 2026 collects the
    // rest of it, so makeYears asks for it before that posting.
    qint32 rowOf(const char *year) const
    {
        return std::stoi(
            rows(cartera(), QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '%1'").arg(QLatin1String(year)))
                .front());
    }
    // The movement of a year's treasury that settles year's invoice.
    qint32 movementOf(const char *folder, const char *year) const
    {
        // The folder says whose treasury is read, Ejercicio whose invoice was settled: folder 2026
        // with year 2025 gives the movement of 70. The pair must match a movement, as the first
        // row is taken unchecked.
        return std::stoi(rows(dir(folder) / "tesorer.mdb",
            QStringLiteral("SELECT Id FROM movimientos WHERE Ejercicio = '%1'").arg(QLatin1String(year)))
                             .front());
    }

    // The two years as the header says, in a company built afresh.
    void makeYears()
    {
        // The undos change the files, so each case needs a new company to start from the same
        // state.
        testCompany.build(companyOptions());
        // Kept so that an undo can still be run from 2025 once 2026 is open.
        y2025 = ctx();
        addInvoice("2025", 1, "100", Date(2025, 3, 10), Date(2025, 4, 10));
        // 30 of 100 leaves the row in the portfolio with 70 outstanding, which 2026 collects
        // below.
        treasury::stageRow(y2025, rowOf("2025"), amount("30"));
        ASSERT_EQ(
            treasury::postDraft(y2025, {Side::Receivables, 1, Date(2025, 6, 1), QStringLiteral("2025")}).posted, 1);

        y2026 = testCompany.openAnotherYear(QStringLiteral("2026"));
        addInvoice("2026", 2, "300", Date(2026, 1, 15), Date(2026, 2, 15));
        treasury::stageRow(y2026, rowOf("2025"), Currency()); // the other 70
        treasury::stageRow(y2026, rowOf("2026"), amount("50"));
        // One posting settles rows of both years. 2025's reaches 30 + 70 = 100 and leaves the
        // portfolio; 2026's stays with 50 of 300 settled.
        ASSERT_EQ(
            treasury::postDraft(y2026, {Side::Receivables, 1, Date(2026, 2, 1), QStringLiteral("2026")}).posted, 2);
    }

    Files files() const
    {
        // Ordre is among the fields, so an invoice that changed its number would show as a
        // difference.
        const QString invoices = QStringLiteral("SELECT Ordre, Client, NomClient, data, TOTAL, Descripcio, Venciment, "
                                                "Cobrada, Marca FROM FrasOut ORDER BY Ordre");
        // Id only sorts and is not selected, here and for the portfolio, so a row put back under a
        // new Id can still equal the expected one.
        const QString movements = QStringLiteral(
            "SELECT data, entidad, cliente, FrasOut, Ejercicio, concepto, D, H FROM movimientos ORDER BY Id");
        return {rows(dir("2025") / "FrasOUT.mdb", invoices), rows(dir("2026") / "FrasOUT.mdb", invoices),
            rows(dir("2025") / "tesorer.mdb", movements), rows(dir("2026") / "tesorer.mdb", movements),
            rows(cartera(),
                QStringLiteral("SELECT data, cliente, In_Out, Ejercicio, Factura, Total, Pendiente, Temporal, "
                               "Borrador, FrasOut, Vencimiento FROM cartera ORDER BY Id"))};
    }

    const store::YearContext &ctxOf(const char *year) const
    {
        return QLatin1String(year) == QLatin1String("2025") ? y2025 : y2026;
    }

    store::YearContext y2025, y2026;
};

// As the setting up leaves them.
const Rows kInvoices2025 {"1|1|José Núñez|2025-03-10|100|A-1/25|2025-04-10|-1|-1"};
// The last two fields are Cobrada and Marca. A part collected, 50 of 300, sets the mark but not
// the flag; 2025's invoice, collected whole, has both at -1.
const Rows kInvoices2026 {"1|2|José Núñez|2026-01-15|300|A-1/26|2026-02-15|0|-1"};
const std::string kCollected2025 = "2025-06-01|1|1|1|2025|N/Fra. A-1/25|30|0";
const std::string kCollected2026Own = "2026-02-01|1|2|1|2026|N/Fra. A-1/26|50|0";
// Lies in 2026's treasury but carries Ejercicio 2025. FrasOut is 1 here and in the movement above,
// so an undo that went by the number alone would hit the wrong invoice.
const std::string kCollected2026Old = "2026-02-01|1|1|1|2025|N/Fra. A-1/25|70|0";
// Pendiente, the 50 after the total, is what has been settled and not what is owed: 250 of the 300
// are outstanding.
const std::string kRow2026 = "2026-01-15|2|Out|2026|A-1/26|300|50|0|n|1|2026-02-15";
// Built from the constants above, which are initialized in the order written, so it has to come
// after them. The portfolio holds no row of 2025, whose invoice was settled whole.
const Files kBefore {
    kInvoices2025, kInvoices2026, {kCollected2025}, {kCollected2026Own, kCollected2026Old}, {kRow2026}};

TEST_F(TwoYearsTest, EveryUndoActsOnItsOwnInvoiceAndAnotherYearsCollectionStands)
{
    // What an undo said: "done", or what stood in the way.
    using Undo = std::function<std::string()>;
    // open is the year the undo is run from, folder the treasury holding the movement, year the
    // invoice it settled. The movement and the context are looked up only when the returned
    // function is called, because the cases are listed before makeYears has built anything.
    const auto deletion = [this](const char *open, const char *folder, const char *year, bool back) -> Undo {
        // Captures by copy, since the outer call's parameters are gone when the undo runs.
        return [=, this] {
            treasury::MovementDeletion request;
            request.id = movementOf(folder, year);
            request.receivableBack = back;
            const treasury::DeletionResult r = treasury::deleteMovement(ctxOf(open), request, QLatin1String(open));
            // A year named in otherYear means the deletion was refused on its account. Otherwise
            // the count of rows back is told too, which separates a row that was still there and
            // got its amount back (1) from a receivable made anew from the invoice (0).
            return !r.otherYear.isEmpty() ? "refused " + r.otherYear.toStdString()
                                          : "done, rows back " + std::to_string(r.rowsBack);
        };
    };
    // Acts on invoice 1 of the open year, a number the other year has too.
    const auto back = [this](const char *open) -> Undo {
        return [=, this] {
            const treasury::BackResult r
                = treasury::invoiceBackToPortfolio(ctxOf(open), Side::Receivables, 1, QLatin1String(open));
            return r.outcome == treasury::BackResult::Done ? std::string("done")
                                                           : "refused " + r.otherYear.toStdString();
        };
    };
    const auto erase = [this](const char *open) -> Undo {
        return [=, this] {
            const queries::InvoiceDeletion r
                = queries::deleteInvoice(ctxOf(open), queries::InvoiceKind::Issued, 1, QLatin1String(open));
            return r.outcome == queries::InvoiceDeletion::Deleted ? std::string("done")
                                                                  : "refused " + r.otherYear.toStdString();
        };
    };
    const auto giveBack = [this](const char *open, const char *folder, const char *year, const Date &date) -> Undo {
        return [=, this] {
            const treasury::ReturnOutcome r
                = treasury::returnMovement(ctxOf(open), movementOf(folder, year), date, QLatin1String(open));
            return r == treasury::ReturnOutcome::Returned ? std::string("done") : std::string("not returned");
        };
    };
    // The flag falls but the mark stays, because wherever this is expected a movement of the
    // invoice remains in one of the years.
    const std::string uncollected2025 = "1|1|José Núñez|2025-03-10|100|A-1/25|2025-04-10|0|-1";
    // No year holds a movement of 2026's invoice any more: neither flag nor mark.
    const Rows owedWhole2026 {"1|2|José Núñez|2026-01-15|300|A-1/26|2026-02-15|0|0"};

    struct Case {
        const char *name;
        Undo undo;
        std::string told;
        Files after;
    };
    // Deleting and returning the same 70 differ. Deletion removes the movement and brings back the
    // invoice's receivable: 100 with 30 settled, on the invoice's date. A return keeps the
    // collection, adds a movement with 70 in H, and makes a new receivable of just 70 on the day
    // of the return. From 2025, deleting the 30 with the receivable back is refused, as 2026 has
    // collected on that invoice; without it, the deletion goes through and adds no row.
    const Case cases[] = {
        {"2026 deletes its collection of 2025's invoice: the receivable from 2025's invoice, without a due date",
            deletion("2026", "2026", "2025", true), "done, rows back 0",
            {{uncollected2025}, kInvoices2026, {kCollected2025}, {kCollected2026Own},
                {kRow2026, "2025-03-10|1|Out|2025|A-1/25|100|30|0|n|1|Null"}}},
        {"2026 returns its collection of 2025's invoice", giveBack("2026", "2026", "2025", Date(2026, 3, 1)), "done",
            {{uncollected2025}, kInvoices2026, {kCollected2025},
                {kCollected2026Own, kCollected2026Old, "2026-03-01|1|1|1|2025|Devolución n/fra. N/Fra. A-1/25|0|70"},
                {kRow2026, "2026-03-01|1|Out|2025|N/Fra. A-1/25|70|0|0|n|1|Null"}}},
        {"2026 deletes its own invoice's collection, back whole with its row's due date",
            deletion("2026", "2026", "2026", true), "done, rows back 1",
            {kInvoices2025, owedWhole2026, {kCollected2025}, {kCollected2026Old},
                {"2026-01-15|2|Out|2026|A-1/26|300|0|0|n|1|2026-02-15"}}},
        {"2026 deletes its own invoice's collection, not back", deletion("2026", "2026", "2026", false),
            "done, rows back 0", {kInvoices2025, owedWhole2026, {kCollected2025}, {kCollected2026Old}, {}}},
        {"2026's invoice back to the portfolio, with its row's due date", back("2026"), "done",
            {kInvoices2025, owedWhole2026, {kCollected2025}, {kCollected2026Old},
                {"2026-01-15|2|Out|2026|A-1/26|300|0|0|n|1|2026-02-15"}}},
        {"2026's invoice deleted", erase("2026"), "done",
            {kInvoices2025, {}, {kCollected2025}, {kCollected2026Old}, {}}},
        {"2025's invoice back to the portfolio", back("2025"), "refused 2026", kBefore},
        {"2025's invoice deleted", erase("2025"), "refused 2026", kBefore},
        {"2025 deletes its collection, back whole", deletion("2025", "2025", "2025", true), "refused 2026", kBefore},
        {"2025 deletes its collection, not back", deletion("2025", "2025", "2025", false), "done, rows back 0",
            {{uncollected2025}, kInvoices2026, {}, {kCollected2026Own, kCollected2026Old}, {kRow2026}}},
        {"2025 returns its collection", giveBack("2025", "2025", "2025", Date(2025, 7, 1)), "done",
            {{uncollected2025}, kInvoices2026,
                {kCollected2025, "2025-07-01|1|1|1|2025|Devolución n/fra. N/Fra. A-1/25|0|30"},
                {kCollected2026Own, kCollected2026Old},
                {kRow2026, "2025-07-01|1|Out|2025|N/Fra. A-1/25|30|0|0|n|1|Null"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT inside makeYears ends only that function, so its failure has to be passed on
        // here to stop the test.
        ASSERT_NO_FATAL_FAILURE(makeYears());
        // Makes sure of the starting state, so that any difference found below comes from the
        // undo.
        ASSERT_EQ(files(), kBefore);
        // Runs the undo, so it must come before the files are read again. What it told and what it
        // did are checked apart, and a failure in either lets the remaining cases run.
        EXPECT_EQ(c.undo(), c.told);
        EXPECT_EQ(files(), c.after);
    }
}

} // namespace
