// Exporting a year of 100,000 issued invoices against the plainest read
// there is: SQLite's C API stepping "select * from FrasOut order by Ordre"
// and reading every column, in the same run. The export should stay within
// twice the raw read (on the 8-core development machine under load: 373 ms
// against 200 ms, medians of three).
//
// Importing that export back, everything replaced (check, copies, emptying
// and inserts), against the C API emptying a copy of the table and inserting
// the same rows with one prepared statement in one transaction. The import
// should stay within three times the raw insert (on the development machine
// under load: 3717 ms against 2003 ms, medians of three).
#include "exchange/export.h"
#include "exchange/import.h"

#include "platform/dao/database.h"
#include "tests/support/test_company.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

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
            QStringLiteral("A-2008/%1").arg(i), 70, QStringLiteral("Ventas"), 1,
            QStringLiteral("Ventas de mercaderías"), i % 2 == 0, QStringLiteral("Nacional")});
        insert.execute();
    }
    db.commitTrans();
}

void BM_Export(benchmark::State &state)
{
    const std::filesystem::path target = company->root() / "bench.dat";
    const exchange::HeaderFacts facts {
        QDateTime::currentDateTime(), QStringLiteral("Empresa"), QStringLiteral("/"), QStringLiteral("12345678Z")};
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

// The file the import reads: the year's own export.
std::filesystem::path exported()
{
    const std::filesystem::path file = company->root() / "import.dat";
    if (!std::filesystem::exists(file)) {
        const exchange::HeaderFacts facts {
            QDateTime::currentDateTime(), QStringLiteral("Empresa"), QStringLiteral("/"), QStringLiteral("12345678Z")};
        exchange::exportYear(company->yearContext(), file, facts, {}, {});
    }
    return file;
}

void BM_Import(benchmark::State &state)
{
    const std::filesystem::path file = exported();
    const exchange::ImportChoice everything {true, false, false, false, QString()};
    for (auto _ : state) {
        const exchange::ImportPlan plan = exchange::checkFile(company->yearContext(), file, everything);
        if (!plan.clean())
            state.SkipWithError("the exported file was refused");
        exchange::writePlan(company->yearContext(), plan, {});
    }
}

using Cell = std::variant<std::monostate, sqlite3_int64, double, std::string>;

void BM_RawInsert(benchmark::State &state)
{
    // A copy of the year's invoices, read into memory once.
    const std::filesystem::path copy = company->root() / "raw.mdb";
    std::filesystem::copy_file(
        company->yearFile("FrasOUT.mdb"), copy, std::filesystem::copy_options::overwrite_existing);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(copy.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The layer's tables use its collation; the raw side must know it to write the same indexes.
    sqlite3_create_collation(
        db, "SPANISH", SQLITE_UTF8, nullptr, [](void *, int la, const void *a, int lb, const void *b) {
            const int c = std::memcmp(a, b, static_cast<std::size_t>(std::min(la, lb)));
            return c ? c : la - lb;
        });
    std::vector<std::vector<Cell>> rows;
    std::string columns, marks;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select * from FrasOut order by Ordre", -1, &st, nullptr);
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            columns += (c ? ", " : "") + std::string(sqlite3_column_name(st, c));
            marks += c ? ", ?" : "?";
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<Cell> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    row.emplace_back(sqlite3_column_int64(st, c));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(st, c));
                    break;
                case SQLITE_TEXT:
                    row.emplace_back(std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                        static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
                    break;
                default:
                    row.emplace_back();
                    break;
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
    }
    const std::string sql = "insert into FrasOut (" + columns + ") values (" + marks + ")";

    for (auto _ : state) {
        sqlite3_exec(db, "begin; delete from FrasOut", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
        for (const std::vector<Cell> &row : rows) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                const int i = static_cast<int>(c) + 1;
                if (const auto *n = std::get_if<sqlite3_int64>(&row[c]))
                    sqlite3_bind_int64(insert, i, *n);
                else if (const auto *d = std::get_if<double>(&row[c]))
                    sqlite3_bind_double(insert, i, *d);
                else if (const auto *t = std::get_if<std::string>(&row[c]))
                    sqlite3_bind_text(insert, i, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
                else
                    sqlite3_bind_null(insert, i);
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    }
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from FrasOut", -1, &count, nullptr);
    sqlite3_step(count);
    state.counters["rows"] = static_cast<double>(sqlite3_column_int64(count, 0));
    sqlite3_finalize(count);
    sqlite3_close(db);
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);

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
