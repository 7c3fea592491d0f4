// Rebuilding the statement of one account over 100,000 movements of clients,
// with the counterparts' names and the running balance, beside one INSERT ...
// SELECT with a window SUM on SQLite itself writing the same rows: the
// rebuild should stay within three times of it.
#include "bench/bench_support.h"
#include "platform/dao/connection.h"
#include "platform/dao/database.h"
#include "store/treasury_db.h"
#include "tests/support/test_company.h"
#include "treasury/bank_statement.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

using text::Currency;
using text::Date;

constexpr int kRows = 100000;
constexpr int kClients = 1000;

// The data set both benchmarks read: a company with treasury files, its clients, then the
// movements, all written by the constructor.
struct Year {
    testsupport::TestCompany company;
    Year()
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        company.build(o);
        (void)store::Crea_Movimientos_Extracto(company.yearContext());
        (void)store::Actualiza_Extracto_Contrapartida(company.yearContext());
        benchsupport::addClients(company, kClients);
        dao::Database db = dao::Database::open(company.yearFile("tesorer.mdb"));
        // One transaction around the whole loop; otherwise SQLite would commit each of the 100,000
        // inserts on its own.
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into movimientos (data, entidad, cliente, FrasOut, concepto, D, H) values (?, 1, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kRows; ++i) {
            // Two movements in three are 100 in, the third 40 out: rows 1, 2 and 3 take the
            // balance to 100, 200 and 160.
            const bool in = i % 3 != 0;
            // Dates wrap within the leap year 2008: row 365 falls on 31 December, row 366 on 1
            // January, so Ids do not follow the dates. Clients stay within 1 to kClients, which
            // addClients() has named.
            s.bind({Date(2008, 1, 1).addDays(i % 366), 1 + i % kClients, i, QStringLiteral("N/Fra. %1").arg(i),
                       in ? Currency::fromUnits(100) : Currency(), in ? Currency() : Currency::fromUnits(40)})
                .execute();
        }
        t.commit();
    }
};

Year &year()
{
    return benchsupport::builtOnce<Year>();
}

void rebuild(benchmark::State &state)
{
    // Fetched before the loop, so building the data is not timed.
    Year &y = year();
    for (auto _ : state) {
        if (!treasury::Genera_Extracte(y.company.yearContext(), 1))
            benchsupport::fail(state, "the account was not found");
    }
    // Every movement has a named client, so a correct statement holds exactly kRows named rows;
    // missing names, or rows left over from an earlier iteration, change the count.
    const auto count
        = dao::Database::open(y.company.yearFile("tesorer.mdb"))
              .scalar(QStringLiteral("select count(*) from movimientos_extracto where contrapartida <> ''"))
              .toLong();
    if (count != kRows)
        benchsupport::fail(state, "the rows were not written with their names");
}
BENCHMARK(rebuild)->Unit(benchmark::kMillisecond);

void bareInsertSelect(benchmark::State &state)
{
    Year &y = year();
    const std::string tesorer = y.company.yearFile("tesorer.mdb").string();
    const std::string attach = "attach database '" + y.company.yearFile("gest.mdb").string() + "' as gest";
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(tesorer.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        dao::detail::registerExtensions(db);
        sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
        // The window sum orders by date, then Id, which breaks ties within a day. sqlite3_exec
        // stops at the first statement that fails, so the commit is then not reached.
        const int rc = sqlite3_exec(db,
            "begin; delete from movimientos_extracto; "
            "insert into movimientos_extracto (Id, data, concepto, contrapartida, entidad, D, H, S) "
            "select m.Id, m.data, m.concepto, coalesce(c.nom, ''), m.entidad, m.D, m.H, "
            "sum(m.D - m.H) over (order by m.data, m.Id rows between unbounded preceding and current row) "
            "from movimientos m left join gest.Clients c on c.Client = m.cliente where m.entidad = 1 "
            "order by m.data, m.Id; commit;",
            nullptr, nullptr, nullptr);
        // Closing comes before the check, so a failed run releases its connection too and SQLite
        // rolls back the open transaction.
        sqlite3_close(db);
        if (rc != SQLITE_OK)
            benchsupport::fail(state, "the bare statement failed");
    }
}
BENCHMARK(bareInsertSelect)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
