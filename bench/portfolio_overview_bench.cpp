// Refilling the portfolio overview over 100,000 receivables of 1,000 clients,
// names included, beside one SELECT on SQLite itself joining cartera to the
// attached register for the same rows: the refill should stay within three
// times of it.
#include "bench/bench_support.h"
#include "platform/dao/connection.h"
#include "platform/dao/database.h"
#include "tests/support/test_company.h"
#include "treasury/portfolio_overview.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

using text::Currency;
using text::Date;

constexpr int kRows = 100000;
constexpr int kClients = 1000;

// The company both benchmarks read. Its register of clients sits in a year's file and its
// receivables in the company's cartera.mdb, so listing them with names takes both files.
struct Year {
    testsupport::TestCompany company;
    Year()
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        company.build(o);
        benchsupport::addClients(company, kClients);
        dao::Database db = dao::Database::open(company.companyFile("cartera.mdb"));
        // One transaction holds all 100,000 inserts; without it SQLite would commit each by
        // itself.
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into cartera (data, Vencimiento, cliente, In_Out, Ejercicio, Factura, Total, Pendiente) "
            "values (?, ?, ?, 'Out', '2008', ?, ?, 0)"));
        for (int i = 1; i <= kRows; ++i) {
            // 2008 is a leap year, so i % 366 stays within it: row 1 is dated 2 January, due 1
            // February, for client 2; row 366 falls back to 1 January, for client 367. Each client
            // gets 100 rows.
            const Date day = Date(2008, 1, 1).addDays(i % 366);
            s.bind({day, day.addDays(30), 1 + i % kClients, QStringLiteral("F-%1").arg(i), Currency::fromUnits(100)})
                .execute();
        }
        t.commit();
    }
};

// Called ahead of the timed loops, so building the company is not counted in either figure.
Year &year()
{
    return benchsupport::builtOnce<Year>();
}

void overviewRefill(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        const auto lines = treasury::overviewLines(
            y.company.yearContext(), treasury::Side::Receivables, std::nullopt, treasury::OverviewOrder::Date);
        // The size is compared first, so front() is not reached on an empty list.
        if (lines.size() != kRows || lines.front().name.isEmpty())
            benchsupport::fail(state, "the rows were not read with their names");
        benchmark::DoNotOptimize(lines.data());
    }
}
// Long enough runs, repeated, for medians that hold from one run to the next.
BENCHMARK(overviewRefill)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTimeToRun(2.0))
    ->Repetitions(benchsupport::timesToRun(5))
    ->ReportAggregatesOnly(true);

// The yardstick: opening, attaching, preparing and closing are done in every iteration and count
// in its time.
void bareJoin(benchmark::State &state)
{
    Year &y = year();
    const std::string cartera = y.company.companyFile("cartera.mdb").string();
    const std::string attach = "attach database '" + y.company.yearFile("gest.mdb").string() + "' as gest";
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(cartera.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        // The tables' text fields compare by the program's collation.
        dao::detail::registerExtensions(db);
        sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        // The left join keeps a receivable even where its client has no entry, so the count stays
        // that of cartera. Some 273 rows share each date, and Id settles their order.
        sqlite3_prepare_v2(db,
            "select c.Id, c.data, c.Vencimiento, r.nom, c.Factura, c.Total, c.Pendiente from cartera c "
            "left join gest.Clients r on r.Client = c.cliente where c.In_Out = 'Out' order by c.data, c.Id",
            -1, &st, nullptr);
        int n = 0;
        std::string last;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++n;
            // SQLite's text lasts only until the next step, so it is copied; last keeps its buffer
            // from row to row.
            last.assign(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
            last.append(reinterpret_cast<const char *>(sqlite3_column_text(st, 4)));
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 5) + sqlite3_column_int64(st, 6));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        // Also catches a failed attach or prepare: without a statement no row comes and n stays 0.
        if (n != kRows)
            benchsupport::fail(state, "the rows were not read");
    }
}
// Same settings as overviewRefill, so that the two medians compare.
BENCHMARK(bareJoin)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTimeToRun(2.0))
    ->Repetitions(benchsupport::timesToRun(5))
    ->ReportAggregatesOnly(true);

} // namespace

// The BENCHMARK lines register both before main starts.
int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
