// The data layer against the same work written directly on SQLite's C API:
// 100,000 invoice-like rows inserted with bound values in one transaction,
// then read back in full.
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

constexpr int kRows = 100000;

const QString kInsert = QStringLiteral(
    "INSERT INTO FrasOut (Ordre, NumFra, NomClient, Data, Base1, Base2, Base3, Iva, Recarrec, Total, Cobrat) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

dao::TableDef invoiceTable()
{
    using dao::FieldType;
    dao::TableDef t{QStringLiteral("FrasOut"),
                    {{QStringLiteral("Ordre"), FieldType::Long, 0, true},
                     {QStringLiteral("NumFra"), FieldType::Text, 15},
                     {QStringLiteral("NomClient"), FieldType::Text, 50},
                     {QStringLiteral("Data"), FieldType::Date}},
                    {{QStringLiteral("Ordre"), QStringLiteral("Ordre")}}};
    for (const char *n : {"Base1", "Base2", "Base3", "Iva", "Recarrec", "Total"})
        t.fields.push_back({QString::fromLatin1(n), FieldType::Currency, 0, false, false, dao::Value(text::Currency())});
    t.fields.push_back({QStringLiteral("Cobrat"), FieldType::Boolean, 0, false, false, dao::Value(false)});
    return t;
}

struct Row {
    std::int64_t ordre;
    std::string numFra, client, date;
    std::int64_t amounts[6];
    bool paid;
};

struct LayerRow {
    std::int64_t ordre;
    QString numFra, client;
    text::Date date;
    text::Currency amounts[6];
    bool paid;
};

std::string fileIn(const QTemporaryDir &dir, const char *name) { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

void makeTable(const std::string &path)
{
    dao::Database db = dao::Database::create(path);
    db.createTable(invoiceTable());
}

// Each measured body is a function of its own, so instruction counts
// (valgrind --toggle-collect='*Once*') can compare them without timing noise.
[[gnu::noinline]] void layerInsertOnce(const std::string &path)
{
    {
        dao::Database db = dao::Database::open(path);
        dao::Transaction t(db);
        for (int i = 1; i <= kRows; ++i) {
            const text::Currency base = text::Currency::fromRaw(1000000 + i);
            db.execute(kInsert, {i, QString::number(i), QStringLiteral("Cliente número %1").arg(i % 500),
                                 text::Date(2008, 1 + i % 12, 1 + i % 28), base, base, base, base.mulDiv(16, 100),
                                 base.mulDiv(4, 100), base * 3, (i % 2) == 0});
        }
        t.commit();
    }
}

[[gnu::noinline]] void rawInsertOnce(const std::string &path, benchmark::State &state)
{
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // The layer's table uses its collation; the raw side must know it to write the same index.
        sqlite3_create_collation(db, "SPANISH", SQLITE_UTF8, nullptr,
                                 [](void *, int la, const void *a, int lb, const void *b) {
                                     const int c = std::memcmp(a, b, static_cast<std::size_t>(std::min(la, lb)));
                                     return c ? c : la - lb;
                                 });
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = kInsert.toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        for (int i = 1; i <= kRows; ++i) {
            const std::int64_t base = 1000000 + i;
            const std::string num = std::to_string(i);
            const std::string client = (QStringLiteral("Cliente número %1").arg(i % 500)).toStdString();
            char date[11];
            std::snprintf(date, sizeof date, "2008-%02d-%02d", 1 + i % 12, 1 + i % 28);
            sqlite3_bind_int64(stmt, 1, i);
            sqlite3_bind_text(stmt, 2, num.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 3, client.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 4, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 5, base);
            sqlite3_bind_int64(stmt, 6, base);
            sqlite3_bind_int64(stmt, 7, base);
            sqlite3_bind_int64(stmt, 8, base * 16 / 100);
            sqlite3_bind_int64(stmt, 9, base * 4 / 100);
            sqlite3_bind_int64(stmt, 10, base * 3);
            sqlite3_bind_int(stmt, 11, (i % 2) == 0 ? -1 : 0);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

template <class Body> void insertBenchmark(benchmark::State &state, Body body)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const std::string path = fileIn(dir, "FrasOUT.mdb");
        makeTable(path);
        state.ResumeTiming();
        body(path);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LayerInsert(benchmark::State &state)
{
    insertBenchmark(state, [](const std::string &path) { layerInsertOnce(path); });
}

void BM_RawInsert(benchmark::State &state)
{
    insertBenchmark(state, [&state](const std::string &path) { rawInsertOnce(path, state); });
}

// A filled file shared by the two read benchmarks.
const std::string &filledFile()
{
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string p = fileIn(dir, "FrasOUT.mdb");
        makeTable(p);
        dao::Database db = dao::Database::open(p);
        dao::Transaction t(db);
        for (int i = 1; i <= kRows; ++i) {
            const text::Currency base = text::Currency::fromRaw(1000000 + i);
            db.execute(kInsert, {i, QString::number(i), QStringLiteral("Cliente %1").arg(i % 500), text::Date(2008, 1, 1),
                                 base, base, base, base, base, base, false});
        }
        t.commit();
        return p;
    }();
    return path;
}

[[gnu::noinline]] void layerReadOnce(const std::string &path)
{
    {
        dao::Database db = dao::Database::open(path);
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM FrasOut"));
        // Each side reads into the program's own types: QString and Date here, std::string and int there.
        std::vector<LayerRow> rows;
        rows.reserve(static_cast<std::size_t>(rs.recordCount()));
        for (; !rs.eof(); rs.moveNext()) {
            LayerRow r;
            r.ordre = rs.field(0).toLong();
            r.numFra = rs.field(1).toString();
            r.client = rs.field(2).toString();
            r.date = rs.field(3).toDate();
            for (int k = 0; k < 6; ++k)
                r.amounts[k] = rs.field(4 + k).toCurrency();
            r.paid = rs.field(10).toBool();
            rows.push_back(std::move(r));
        }
        std::int64_t sum = 0;
        for (const LayerRow &r : rows)
            sum += r.amounts[5].raw() + r.client.size();
        benchmark::DoNotOptimize(sum);
    }
}

[[gnu::noinline]] void rawReadOnce(const std::string &path)
{
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM FrasOut", -1, &stmt, nullptr);
        std::vector<Row> rows; // a snapshot holds the rows too
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Row r;
            r.ordre = sqlite3_column_int64(stmt, 0);
            r.numFra = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
            r.client = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2));
            r.date = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3));
            for (int k = 0; k < 6; ++k)
                r.amounts[k] = sqlite3_column_int64(stmt, 4 + k);
            r.paid = sqlite3_column_int(stmt, 10) != 0;
            rows.push_back(std::move(r));
        }
        std::int64_t sum = 0;
        for (const Row &r : rows)
            sum += r.amounts[5] + static_cast<std::int64_t>(r.client.size());
        benchmark::DoNotOptimize(sum);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
}

void BM_LayerRead(benchmark::State &state)
{
    const std::string &path = filledFile();
    for (auto _ : state)
        layerReadOnce(path);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RawRead(benchmark::State &state)
{
    const std::string &path = filledFile();
    for (auto _ : state)
        rawReadOnce(path);
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_LayerInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayerRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
