// A reopening and a reopened save of an issued invoice in a company of 1, 5
// and 20 fiscal years of 3,000 invoices each (every invoice with its
// collection or its receivable, and the open year's invoice 1 collected in
// part by another year), beside the save of a new invoice in the same
// company. The other years are read on their number's index, one look-up a
// year: a reopened save at 20 years should stay within twice of one at 1
// year, and within three times of a first save.
#include "bench/bench_support.h"
#include "bench/issued_year_fill.h"
#include "platform/dao/database.h"
#include "sales/invoice_save.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/fiscal_year_open.h"
#include "store/year_databases.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;
using text::Currency;

constexpr int kInvoices = 3000;
constexpr int kFirstYear = 2008;

// One year's invoices: the odd ones collected at entry, the even ones owed.
void fillYear(const fs::path &companyDir, int year)
{
    benchsupport::fillIssuedYear(companyDir, year, kInvoices, [](int i) { return i % 2 == 1 && i != 1; });
}

// A company of n years, kFirstYear onwards, the last one open.
struct Company {
    testsupport::TestCompany company;
    QString open;
    store::YearContext ctx;

    explicit Company(int years)
    {
        const fs::path dir = benchsupport::buildWithTreasury(company, kFirstYear);
        fillYear(dir, kFirstYear);
        benchsupport::makeLaterYears(dir, kFirstYear, kFirstYear + years - 1, [&](int y) { fillYear(dir, y); });
        open = QString::number(kFirstYear + years - 1);
        // The opening upgrades the files: the indexes on the invoices' numbers.
        (void)shell::openFiscalYear(open, 1);
        ctx = shell::yearContext();
        // Invoice 1 of the open year: 40 of it collected from the portfolio, by the first year.
        if (years > 1) {
            dao::Database db = dao::Database::open(dir / std::to_string(kFirstYear) / "tesorer.mdb");
            testsupport::writeByHand(db,
                QStringLiteral("INSERT INTO movimientos (data, entidad, cliente, FrasOut, Ejercicio, concepto, "
                               "D, H) VALUES (?, 1, 2, 1, ?, 'N/Fra. F-1', ?, 0)"),
                {text::Date(kFirstYear, 12, 1), open, Currency::fromUnits(40)});
            dao::Database car = dao::Database::open(dir / "cartera.mdb");
            testsupport::writeByHand(car,
                QStringLiteral("UPDATE cartera SET Pendiente = ? WHERE FrasOut = 1 AND Ejercicio = ?"),
                {Currency::fromUnits(40), open});
            dao::Database fra = dao::Database::open(ctx.yearDir / "FrasOUT.mdb");
            testsupport::writeByHand(fra, QStringLiteral("UPDATE FrasOut SET Marca = -1 WHERE Ordre = 1"));
        }
    }
};

Company &company(int years)
{
    return benchsupport::oneAtATime<Company>(years);
}

void reopening(benchmark::State &state, int years)
{
    Company &c = company(years);
    for (auto _ : state)
        benchmark::DoNotOptimize(sales::readIssuedInvoice(c.ctx, c.open, 1, true));
}

// As a clerk does it: reopened, then saved under a new text.
void reopenedSave(benchmark::State &state, int years)
{
    Company &c = company(years);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto read = sales::readIssuedInvoice(c.ctx, c.open, 1, true);
        if (!read) {
            benchsupport::fail(state, "invoice 1 could not be reopened");
            return;
        }
        sales::IssuedInvoice inv = read->inv;
        inv.treasury = true;
        inv.marca = read->marca;
        inv.descripcio = QStringLiteral("F-1 %1").arg(++round);
        state.ResumeTiming();
        benchmark::DoNotOptimize(sales::saveIssuedInvoice(c.ctx, c.open, inv));
    }
}

void firstSave(benchmark::State &state, int years)
{
    Company &c = company(years);
    sales::IssuedInvoice inv;
    inv.numbering = sales::InvoiceNumbering {false, c.open.toInt(), true};
    inv.data = text::Date(c.open.toInt(), 3, 14);
    inv.client = 1;
    inv.nomClient = QStringLiteral("Cliente");
    inv.total = Currency::fromUnits(121);
    inv.base[0] = Currency::fromUnits(100);
    inv.treasury = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(sales::saveIssuedInvoice(c.ctx, c.open, inv));
}

} // namespace

int main(int argc, char **argv)
{
    // Size by size: one company is built at a time; it goes before the
    // program-wide state it was opened in.
    return benchsupport::runAtSizes(argc, argv,
        {{"reopening", reopening}, {"reopenedSave", reopenedSave}, {"firstSave", firstSave}}, {1, 5, 20},
        benchsupport::letDataGo);
}
