// Exporting a year of 10,000 and of 100,000 issued invoices, as many treasury
// movements, portfolio rows (each due on a date) and document lines against the plainest read
// there is: SQLite's C API stepping "select * from <table> order by <key>"
// over the four tables and reading every column, in the same run. The export
// should stay within twice the raw read (on the 8-core development machine,
// load 3, CPU time, median of three runs: 828 ms against 674 ms, 1.23 times,
// since lines are built in the file's buffer from SQLite's stored bytes;
// 1323 ms against 674 ms before that, and 1800 ms against 600 ms before
// fields were written in place).
//
// Importing that export back, everything replaced (check, copies, emptying
// and inserts, checked and written as the exchange window does), against the
// C API emptying a copy of each table and inserting the same rows with one
// prepared statement in one transaction. The import should stay within three
// times the raw insert (same machine and run: 7095 ms against 3741 ms; pinned
// to one core, load 9 to 12: 3743 ms against 1912 ms since the check keeps no
// row and the write reads the file again, 13700 ms against 3702 ms before).
// The movements carry no year, as a file of an older program brings them:
// the import gives each its invoice's year, keeps every row's due date and
// makes every invoice owe what it owes, in its transaction. Every invoice is
// collected in part from the portfolio, and marked so (its flags as the
// collection left them: the import rewrites those that are not). With the
// import deciding every year's rows (refusing what would leave a collection
// of an invoice no year holds, each year's collections in the invoice's
// currency, flags as collections leave them), pinned to one core, load 8 to
// 10, median of three to five runs: 454 ms against 179 ms at 10,000 (2.5
// times), 5361 ms against 2315 ms at 100,000 (2.3 times); the import before
// it, in the same hour, 461 against 186 ms and 5127 against 2294 ms. Pinned to one
// core, load 3 to 6, median of five runs: 546 ms against 229 ms at 10,000
// (2.4 times), 6481 ms against 3027 ms at 100,000 (2.1 times); before the
// movement-year fill was keyed, 189 to 209 s against 2.1 to 3.9 s.
//
// Run pinned to one core: taskset -c 2 build/bench/exchange_bench
// The sizes run one after the other, each year built once.
#include "bench/bench_main.h"
#include "bench/bench_support.h"
#include "exchange/export.h"
#include "exchange/import.h"

#include "platform/dao/database.h"
#include "tests/support/test_company.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace {

// The clients the year's rows name, 1 to kClients.
constexpr int kClients = 500;

// The year of n invoices, n movements, portfolio rows and document lines each.
struct Year {
    testsupport::TestCompany company;
    explicit Year(int n);
};

testsupport::TestCompany *company = nullptr;

struct Source {
    std::filesystem::path file;
    const char *table, *order;
};
std::vector<Source> sources()
{
    return {{company->yearFile("FrasOUT.mdb"), "FrasOut", "Ordre"},
        {company->yearFile("tesorer.mdb"), "movimientos", "Id"}, {company->companyFile("cartera.mdb"), "cartera", "Id"},
        {company->companyFile("fact.mdb"), "detalle", "Id"}};
}

void fillOthers(int kRows)
{
    {
        dao::Database db = dao::Database::open(company->yearFile("tesorer.mdb"));
        db.beginTrans();
        dao::Statement insert = db.prepare(QStringLiteral("INSERT INTO movimientos (Id, data, entidad, cliente, "
                                                          "FrasOut, concepto, D, H) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kRows; ++i) {
            insert.bind({i, text::Date(2008, 1 + i % 12, 1 + i % 28), 1, i % kClients + 1, i,
                QStringLiteral("Cobro A-2008/%1").arg(i), text::Currency::fromRaw(1000000 + i * 37), text::Currency()});
            insert.execute();
        }
        db.commitTrans();
    }
    {
        dao::Database db = dao::Database::open(company->companyFile("cartera.mdb"));
        db.beginTrans();
        dao::Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO cartera (Id, data, cliente, In_Out, Ejercicio, Factura, Total, Pendiente, FrasOut, "
            "Borrador, Vencimiento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Invoice i, collected but for its VAT: its receivable owes what its movement left.
        for (int i = 1; i <= kRows; ++i) {
            const text::Currency base = text::Currency::fromRaw(1000000 + i * 37);
            insert.bind({i, text::Date(2008, 1 + i % 12, 1 + i % 28), i % kClients + 1, QStringLiteral("Out"),
                QStringLiteral("2008"), QStringLiteral("A-2008/%1").arg(i), base + base.mulDiv(16, 100), base, i,
                QStringLiteral("0"), text::Date(2008, 1 + (i + 1) % 12, 1 + i % 28)});
            insert.execute();
        }
        db.commitTrans();
    }
    dao::Database db = dao::Database::open(company->companyFile("fact.mdb"));
    db.beginTrans();
    dao::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO detalle (Id, FrasOut, fecha, concepto, unidades, pvp, dto, precio_neto, importe, iva, "
        "Client, Ejercicio, Borrador) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kRows; ++i) {
        const text::Currency price = text::Currency::fromRaw(100000 + i * 7);
        insert.bind({i, i, text::Date(2008, 1 + i % 12, 1 + i % 28), QStringLiteral("Tornillos\r\nlote %1").arg(i), 2.5,
            price, 0.0, price, price.mulDiv(5, 2), 16.0, i % kClients + 1, 2008, 0});
        insert.execute();
    }
    db.commitTrans();
}

void fillYear(int kInvoices)
{
    dao::Database db = dao::Database::open(company->yearFile("FrasOUT.mdb"));
    db.beginTrans();
    dao::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO FrasOut (Ordre, data, Client, NomClient, Base1, Iva1, TIva1, TOTAL, Descripcio, Grup, NomGrup, "
        "Compte, NomCompte, Cobrada, Marca, Clasificacion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kInvoices; ++i) {
        const text::Currency base = text::Currency::fromRaw(1000000 + i * 37);
        const text::Currency vat = base.mulDiv(16, 100);
        insert.bind({i, text::Date(2008, 1 + i % 12, 1 + i % 28), i % kClients + 1,
            QStringLiteral("Cliente número %1").arg(i % kClients + 1), base, vat, text::Currency::fromUnits(16),
            base + vat, QStringLiteral("A-2008/%1").arg(i), 70, QStringLiteral("Ventas"), 1,
            QStringLiteral("Ventas de mercaderías"), false, -1, QStringLiteral("Nacional")});
        insert.execute();
    }
    db.commitTrans();
}

void BM_Export(benchmark::State &state, int n)
{
    company = &benchsupport::oneAtATime<Year>(n).company;
    const std::filesystem::path target = company->root() / "bench.dat";
    const exchange::HeaderFacts facts {
        QDateTime::currentDateTime(), QStringLiteral("Empresa"), QStringLiteral("/"), QStringLiteral("12345678Z")};
    for (auto _ : state)
        exchange::exportYear(company->yearContext(), target, facts, {}, {});
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(target));
}

void BM_RawRead(benchmark::State &state, int n)
{
    company = &benchsupport::oneAtATime<Year>(n).company;
    const std::vector<Source> all = sources();
    for (auto _ : state)
        for (const Source &source : all) {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(source.file.string().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            sqlite3_stmt *st = nullptr;
            const std::string sql = std::string("select * from ") + source.table + " order by " + source.order;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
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

void BM_Import(benchmark::State &state, int n)
{
    company = &benchsupport::oneAtATime<Year>(n).company;
    const std::filesystem::path file = exported();
    const exchange::ImportChoice everything {true, false, false, false, QString()};
    for (auto _ : state) {
        const exchange::ImportPlan plan
            = exchange::checkFile(company->yearContext(), file, everything, exchange::KeepRows::No);
        if (!plan.clean()) {
            benchsupport::fail(state, "the exported file was refused");
            return;
        }
        try {
            exchange::writePlan(company->yearContext(), plan, {});
        } catch (const std::exception &e) {
            std::fprintf(stderr, "the import: %s\n", e.what());
            benchsupport::fail(state, "the import was refused or failed");
            return;
        }
    }
}

using Cell = std::variant<std::monostate, sqlite3_int64, double, std::string>;

// One table's copy, its rows read into memory once, emptied and filled again.
struct RawTable {
    sqlite3 *db = nullptr;
    std::string table, sql;
    std::vector<std::vector<Cell>> rows;
};

RawTable rawTable(const Source &source, int n)
{
    RawTable out;
    out.table = source.table;
    const std::filesystem::path copy = company->root() / ("raw" + std::to_string(n) + ".mdb");
    std::filesystem::copy_file(source.file, copy, std::filesystem::copy_options::overwrite_existing);
    sqlite3 *&db = out.db;
    sqlite3_open_v2(copy.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The layer's tables use its collation; the raw side must know it to write the same indexes.
    sqlite3_create_collation(
        db, "SPANISH", SQLITE_UTF8, nullptr, [](void *, int la, const void *a, int lb, const void *b) {
            const int c = std::memcmp(a, b, static_cast<std::size_t>(std::min(la, lb)));
            return c ? c : la - lb;
        });
    std::vector<std::vector<Cell>> &rows = out.rows;
    std::string columns, marks;
    {
        sqlite3_stmt *st = nullptr;
        const std::string select = std::string("select * from ") + source.table + " order by " + source.order;
        sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr);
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
    out.sql = "insert into " + out.table + " (" + columns + ") values (" + marks + ")";
    return out;
}

void BM_RawInsert(benchmark::State &state, int n)
{
    company = &benchsupport::oneAtATime<Year>(n).company;
    std::vector<RawTable> tables;
    int copies = 0;
    for (const Source &source : sources())
        tables.push_back(rawTable(source, ++copies));
    double total = 0;
    for (auto _ : state)
        for (RawTable &table : tables) {
            sqlite3 *db = table.db;
            const std::string empty = "begin; delete from " + table.table;
            sqlite3_exec(db, empty.c_str(), nullptr, nullptr, nullptr);
            sqlite3_stmt *insert = nullptr;
            sqlite3_prepare_v2(db, table.sql.c_str(), -1, &insert, nullptr);
            for (const std::vector<Cell> &row : table.rows) {
                for (std::size_t c = 0; c < row.size(); ++c) {
                    const int i = static_cast<int>(c) + 1;
                    if (const auto *whole = std::get_if<sqlite3_int64>(&row[c]))
                        sqlite3_bind_int64(insert, i, *whole);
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
    for (RawTable &t : tables) {
        sqlite3_stmt *count = nullptr;
        const std::string sql = "select count(*) from " + t.table;
        sqlite3_prepare_v2(t.db, sql.c_str(), -1, &count, nullptr);
        sqlite3_step(count);
        total += static_cast<double>(sqlite3_column_int64(count, 0));
        sqlite3_finalize(count);
        sqlite3_close(t.db);
    }
    state.counters["rows"] = total;
}

Year::Year(int n)
{
    testsupport::CompanyOptions options;
    options.treasury = true;
    options.billing = true;
    company.build(options);
    testsupport::TestCompany *was = ::company;
    ::company = &company;
    // The clients the invoices name, each in the register: an import of
    // everything confirms every party its invoices name.
    benchsupport::addClients(company, kClients);
    fillYear(n);
    fillOthers(n);
    ::company = was;
}

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runAtSizes(argc, argv,
        {{"BM_RawRead", BM_RawRead}, {"BM_Export", BM_Export}, {"BM_RawInsert", BM_RawInsert},
            {"BM_Import", BM_Import}},
        {10000, 100000}, [] {
            company = nullptr;
            benchsupport::letDataGo();
        });
}
