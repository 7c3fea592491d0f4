// One keystroke's search of the issued-invoice query over 20,000 invoices:
// the stored query rewritten, its rows read, the grid filled and the sum
// shown. Beside it, one snapshot read of the same rows with each total
// formatted: the search should stay within three times of it.
#include "bench/bench_support.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/flex_grid.h"
#include "queries/FormConsOUT.h"
#include "shell/common/general.h"
#include "shell/common/state.h"
#include "tests/support/test_company.h"

#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

constexpr int kInvoices = 20000;

struct Year {
    testsupport::TestCompany company;
    Year()
    {
        company.build();
        dao::Database db = dao::Database::open(company.yearFile("FrasOUT.mdb"));
        dao::Transaction t(db);
        dao::Statement s = db.prepare(
            QStringLiteral("insert into FrasOut (Ordre, data, Client, NomClient, "
                           "NomCompte, Descripcio, Base1, Iva1, TOTAL) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kInvoices; ++i)
            s.bind({i, text::Date(2008, 1 + i % 12, 1 + i % 28), i % 50, QStringLiteral("Cliente %1").arg(i % 50),
                       QStringLiteral("Ventas"), QStringLiteral("F-%1").arg(i), text::Currency::fromUnits(100),
                       text::Currency::fromUnits(21), text::Currency::fromUnits(121)})
                .execute();
        t.commit();
    }
};

Year &year()
{
    return benchsupport::builtOnce<Year>();
}

void keystrokeSearch(benchmark::State &state)
{
    Year &y = year();
    queries::FormConsOUT &w = forms::form<queries::FormConsOUT>();
    const auto *rows = w.findChild<forms::FlexGrid *>(QStringLiteral("DbGrid1"));
    for (auto _ : state) {
        w.Busca_Registres(QStringLiteral("txImport"));
        benchmark::DoNotOptimize(rows->rowCount());
    }
    state.counters["rows"] = rows->rowCount() - 1;
    (void)y;
}
BENCHMARK(keystrokeSearch)->Unit(benchmark::kMillisecond);

// The search without the window: stored query, rows and sum.
void searchLogic(benchmark::State &state)
{
    Year &y = year();
    queries::Filters f;
    f.from = text::Date(2008, 1, 1);
    f.to = text::Date(2008, 12, 31);
    for (auto _ : state)
        benchmark::DoNotOptimize(queries::runSearch(y.company.yearContext(), queries::issuedSearch(), f, 2008));
}
BENCHMARK(searchLogic)->Unit(benchmark::kMillisecond);

void snapshotRead(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        dao::Database db = dao::Database::open(y.company.yearFile("FrasOUT.mdb"));
        dao::Recordset rs = db.openRecordset(QStringLiteral("select * from FrasOUT order by Ordre asc"));
        for (; !rs.eof(); rs.moveNext())
            benchmark::DoNotOptimize(shell::Format_Import(rs.field(QStringLiteral("Total"))));
    }
}
BENCHMARK(snapshotRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runWithWindows(argc, argv, [] { year().company.tearDown(); });
}
