// The data layer against the same work written directly on SQLite's C API:
// 100,000 invoice-like rows inserted with bound values in one transaction,
// then read back in full. The read is measured twice on the raw side: into
// the program's own types (QString, Date, Currency), which shows the layer's
// own cost, and into std::string, the plainest read there is.
//
// Instruction counts, steadier than the clock on a busy machine (one call of each read):
//   valgrind --tool=callgrind --toggle-collect='*ReadOnce*' build/bench/dao_bench
//            --benchmark_filter=Read --benchmark_repetitions=1 --benchmark_min_time=0
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep ReadOnce
#include "bench/bench_main.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRows = 100000;
// The raw sides open their files as the layer does: one thread a connection, so no per-call mutex.
constexpr int kRawOpen = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

const QString kInsert = QStringLiteral(
    "INSERT INTO FrasOut (Ordre, NumFra, NomClient, Data, Base1, Base2, Base3, Iva, Recarrec, Total, Cobrat) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

dao::TableDef invoiceTable()
{
    using dao::FieldType;
    dao::TableDef t {QStringLiteral("FrasOut"),
        {{QStringLiteral("Ordre"), FieldType::Long, 0, true}, {QStringLiteral("NumFra"), FieldType::Text, 15},
            {QStringLiteral("NomClient"), FieldType::Text, 50}, {QStringLiteral("Data"), FieldType::Date}},
        {{QStringLiteral("Ordre"), QStringLiteral("Ordre")}}};
    for (const char *n : {"Base1", "Base2", "Base3", "Iva", "Recarrec", "Total"})
        t.fields.push_back(
            {QString::fromLatin1(n), FieldType::Currency, 0, false, false, dao::Value(text::Currency())});
    t.fields.push_back({QStringLiteral("Cobrat"), FieldType::Boolean, 0, false, false, dao::Value(false)});
    return t;
}

// Both typed sides read into this: the program's own types for every column.
struct ProgramRow {
    std::int64_t ordre;
    QString numFra, client;
    text::Date date;
    text::Currency amounts[6];
    bool paid;

    friend bool operator==(const ProgramRow &, const ProgramRow &) = default;
};

// Raw SQLite into the standard library's types: short texts stay in std::string's own buffer.
struct StdRow {
    std::int64_t ordre;
    std::string numFra, client, date;
    std::int64_t amounts[6];
    bool paid;
};

// Every field of every row goes into the sum, so no side can skip a column.
std::int64_t checksum(const std::vector<ProgramRow> &rows)
{
    std::int64_t sum = 0;
    for (const ProgramRow &r : rows) {
        sum += r.ordre + r.numFra.size() + r.client.size() + r.date.toQDate().toJulianDay() + r.paid;
        sum += r.numFra.isEmpty() ? 0 : r.numFra.back().unicode();
        sum += r.client.isEmpty() ? 0 : r.client.back().unicode();
        for (const text::Currency &a : r.amounts)
            sum += a.raw();
    }
    return sum;
}

std::int64_t checksum(const std::vector<StdRow> &rows)
{
    std::int64_t sum = 0;
    for (const StdRow &r : rows) {
        sum += r.ordre + static_cast<std::int64_t>(r.numFra.size() + r.client.size() + r.date.size()) + r.paid;
        sum += r.numFra.empty() ? 0 : r.numFra.back();
        sum += r.client.empty() ? 0 : r.client.back();
        for (std::int64_t a : r.amounts)
            sum += a;
    }
    return sum;
}

std::string fileIn(const QTemporaryDir &dir, const char *name)
{
    return dir.filePath(QString::fromLatin1(name)).toStdString();
}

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
            db.execute(kInsert,
                {i, QString::number(i), QStringLiteral("Cliente número %1").arg(i % 500),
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
        sqlite3_open_v2(path.c_str(), &db, kRawOpen, nullptr);
        // The layer's table uses its collation; the raw side must know it to write the same index.
        sqlite3_create_collation(
            db, "SPANISH", SQLITE_UTF8, nullptr, [](void *, int la, const void *a, int lb, const void *b) {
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
                benchsupport::fail(state, sqlite3_errmsg(db));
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

// A filled file shared by the read benchmarks.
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
            db.execute(kInsert,
                {i, QString::number(i), QStringLiteral("Cliente %1").arg(i % 500), text::Date(2008, 1, 1), base, base,
                    base, base, base, base, false});
        }
        t.commit();
        return p;
    }();
    return path;
}

[[gnu::noinline]] std::vector<ProgramRow> layerRows(const std::string &path)
{
    dao::Database db = dao::Database::open(path);
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM FrasOut"));
    std::vector<ProgramRow> rows;
    rows.reserve(static_cast<std::size_t>(rs.recordCount())); // a snapshot knows its count from the start
    for (; !rs.eof(); rs.moveNext()) {
        ProgramRow r;
        r.ordre = rs.field(0).toLong();
        r.numFra = rs.field(1).toString();
        r.client = rs.field(2).toString();
        r.date = rs.field(3).toDate();
        for (int k = 0; k < 6; ++k)
            r.amounts[k] = rs.field(4 + k).toCurrency();
        r.paid = rs.field(10).toBool();
        rows.push_back(std::move(r));
    }
    return rows;
}

// The raw sides keep their rows as well: a snapshot holds them too.
[[gnu::noinline]] std::vector<ProgramRow> rawTypedRows(const std::string &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, kRawOpen, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM FrasOut", -1, &stmt, nullptr);
    std::vector<ProgramRow> rows;
    auto text = [stmt](int col) { return reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)); };
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ProgramRow r;
        r.ordre = sqlite3_column_int64(stmt, 0);
        r.numFra = QString::fromUtf8(text(1), sqlite3_column_bytes(stmt, 1));
        r.client = QString::fromUtf8(text(2), sqlite3_column_bytes(stmt, 2));
        r.date
            = text::Date::fromStorage(QLatin1StringView(text(3), sqlite3_column_bytes(stmt, 3))).value_or(text::Date());
        for (int k = 0; k < 6; ++k)
            r.amounts[k] = text::Currency::fromRaw(sqlite3_column_int64(stmt, 4 + k));
        r.paid = sqlite3_column_int(stmt, 10) != 0;
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

[[gnu::noinline]] std::vector<StdRow> rawStdRows(const std::string &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, kRawOpen, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM FrasOut", -1, &stmt, nullptr);
    std::vector<StdRow> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        StdRow r;
        r.ordre = sqlite3_column_int64(stmt, 0);
        r.numFra = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
        r.client = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2));
        r.date = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3));
        for (int k = 0; k < 6; ++k)
            r.amounts[k] = sqlite3_column_int64(stmt, 4 + k);
        r.paid = sqlite3_column_int(stmt, 10) != 0;
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// What a run measures: the read, the use of every field, freeing the rows.
[[gnu::noinline]] std::int64_t layerReadOnce(const std::string &path)
{
    return checksum(layerRows(path));
}
[[gnu::noinline]] std::int64_t rawTypedReadOnce(const std::string &path)
{
    return checksum(rawTypedRows(path));
}
[[gnu::noinline]] std::int64_t rawStdReadOnce(const std::string &path)
{
    return checksum(rawStdRows(path));
}

template <class Body> void readBenchmark(benchmark::State &state, Body body)
{
    const std::string &path = filledFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(body(path));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LayerRead(benchmark::State &state)
{
    readBenchmark(state, layerReadOnce);
}
void BM_RawReadTyped(benchmark::State &state)
{
    readBenchmark(state, rawTypedReadOnce);
}
void BM_RawReadStd(benchmark::State &state)
{
    readBenchmark(state, rawStdReadOnce);
}

BENCHMARK(BM_LayerInsert)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::timesToRun(3));
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::timesToRun(3));
BENCHMARK(BM_LayerRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadTyped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadStd)->Unit(benchmark::kMillisecond);

// The usual table, then the layer against each raw side: the median wall
// clock of the repetitions, taken from the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does.
    RatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            m_repetitions = std::max(m_repetitions, r.repetitions);
            if (r.run_type == Run::RT_Iteration)
                m_times[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
            else if (r.aggregate_name == "median")
                m_medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream &out = GetOutputStream();
        out << "\nLayer against raw SQLite, median wall clock of " << m_repetitions << " run(s):\n";
        ratio(out, "read, raw into program types", "BM_LayerRead", "BM_RawReadTyped");
        ratio(out, "read, raw into std::string", "BM_LayerRead", "BM_RawReadStd");
        ratio(out, "insert", "BM_LayerInsert", "BM_RawInsert");
    }

private:
    // The reported median when there is one (several repetitions), else the middle of the runs seen.
    std::optional<double> median(const std::string &name) const
    {
        if (auto it = m_medians.find(name); it != m_medians.end())
            return it->second;
        auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty())
            return std::nullopt;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
    void ratio(std::ostream &out, const char *label, const std::string &layer, const std::string &raw) const
    {
        const auto l = median(layer), r = median(raw);
        if (!l || !r || *r <= 0)
            return;
        char line[160];
        std::snprintf(line, sizeof line, "  %-32s %5.2fx   (layer %8.1f ms, raw %8.1f ms)\n", label, *l / *r, *l, *r);
        out << line;
    }

    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, double> m_medians;
    std::int64_t m_repetitions = 0;
};

bool hasFlag(int argc, char **argv, std::string_view flag)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with(flag))
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Freed memory kept as the program keeps it: glibc would otherwise move
    // its mmap threshold to the size of the last large block freed, and a
    // side's time would hang on which benchmark ran before it (the raw read
    // into program types took from 40 to 320 ms by order alone).
    text::keepFreedMemory();
    // Repeated and interleaved unless asked otherwise: on a shared machine the
    // load changes during a run, and interleaving spreads that over every side.
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7", interleave = "--benchmark_enable_random_interleaving=true";
    if (!hasFlag(argc, argv, "--benchmark_repetitions"))
        args.push_back(repetitions.data());
    if (!hasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back(interleave.data());
    int n = static_cast<int>(args.size());
    benchsupport::initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;

    // The typed sides must read the same values, or their ratio means nothing.
    const std::string &path = filledFile();
    if (layerRows(path) != rawTypedRows(path)) {
        std::fprintf(stderr, "dao_bench: the layer and the raw read disagree\n");
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return benchsupport::status();
}
