// Exporting a year of 100,000 issued invoices against the plainest read
// there is: SQLite's C API stepping "select * from FrasOut order by Ordre"
// and reading every column, in the same run. The export should stay within
// twice the raw read (on the 8-core development machine under load: 373 ms
// against 200 ms, medians of three).
#include "exchange/export.h"

#include "platform/dao/database.h"
#include "tests/support/test_company.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>

namespace {

constexpr int kInvoices = 100000;

testsupport::TestCompany *company = nullptr;

void fillYear()
{
    dao::Database db = dao::Database::open(company->yearFile("FrasOUT.mdb"));
    db.beginTrans();
    dao::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO FrasOut (Ordre, data, Client, NomClient, Base1, Iva1, TIva1, TOTAL, Descripcio, Grup, NomGrup, "
        "Compte, NomCompte, Cobrada, Clasificacion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kInvoices; ++i) {
        const text::Currency base = text::Currency::fromRaw(1000000 + i * 37);
        const text::Currency vat = base.mulDiv(16, 100);
        insert.bind({i, text::Date(2008, 1 + i % 12, 1 + i % 28), i % 500 + 1,
            QStringLiteral("Cliente número %1").arg(i % 500 + 1), base, vat, text::Currency::fromUnits(16), base + vat,
            QStringLiteral("A-2008/%1").arg(i), 70, QStringLiteral("Ventas"), 1, QStringLiteral("Ventas de mercaderías"),
            i % 2 == 0, QStringLiteral("Nacional")});
        insert.execute();
    }
    db.commitTrans();
}

void BM_Export(benchmark::State &state)
{
    const std::filesystem::path target = company->root() / "bench.dat";
    const exchange::HeaderFacts facts {QDateTime::currentDateTime(), QStringLiteral("Empresa"), QStringLiteral("/"),
        QStringLiteral("12345678Z")};
    for (auto _ : state)
        exchange::exportYear(company->yearContext(), target, facts, {}, {});
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(target));
}

void BM_RawRead(benchmark::State &state)
{
    const std::string file = company->yearFile("FrasOUT.mdb").string();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select * from FrasOut order by Ordre", -1, &st, nullptr);
        std::int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    sum += static_cast<std::int64_t>(sqlite3_column_double(st, c));
                    break;
                case SQLITE_TEXT:
                    sum += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    testsupport::TestCompany c;
    c.build();
    company = &c;
    fillYear();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    company = nullptr;
    return 0;
}
