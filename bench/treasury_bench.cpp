// Posting a draft list of 10,000 staged receivables (half settled whole, half
// in part), beside the same inserts, updates and deletes written directly on
// SQLite in one transaction over the same three files: the posting should
// stay within three times of them. Each run starts from the same files.
#include "bench/bench_support.h"
#include "platform/dao/connection.h"
#include "platform/dao/database.h"
#include "tests/support/test_company.h"
#include "treasury/posting.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

namespace {

namespace fs = std::filesystem;
using text::Currency;
using text::Date;

// An even number, so that exactly half of the rows, 5,000, are settled whole. Both benchmarks also
// hold their result against it: a run that posted or read another number of rows is reported as
// failed.
constexpr int kRows = 10000;

// The order matters: files() returns the paths in it, and the bare side opens the first as its
// main database and attaches the second as tesorer and the third as frasout. The first is a file
// of the company, the other two of its year.
const char *const kFiles[] = {"cartera.mdb", "tesorer.mdb", "FrasOUT.mdb"};

struct Year {
    testsupport::TestCompany company;
    fs::path pristine;
    // Each insert has a block of its own, so that its connection is gone before the files are
    // copied at the end.
    Year()
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        company.build(o);
        const Date day(2008, 3, 1);
        {
            dao::Database db = dao::Database::open(company.yearFile("FrasOUT.mdb"));
            dao::Transaction t(db);
            dao::Statement s = db.prepare(
                QStringLiteral("insert into FrasOut (Ordre, data, Client, NomClient, TOTAL) values (?, ?, 1, 'C', ?)"));
            for (int i = 1; i <= kRows; ++i)
                s.bind({i, day, Currency::fromUnits(100)}).execute();
            t.commit();
        }
        {
            dao::Database db = dao::Database::open(company.companyFile("cartera.mdb"));
            dao::Transaction t(db);
            dao::Statement s = db.prepare(QStringLiteral(
                "insert into cartera (data, cliente, In_Out, Ejercicio, Factura, Total, Pendiente, FrasOut, Temporal, "
                "Borrador) values (?, 1, 'Out', '2008', ?, ?, 0, ?, ?, 's')"));
            // Odd rows stage 100 of their 100 and are settled whole; even rows stage 40 and are
            // settled in part. Row i points at invoice i through FrasOut, so each posting finds an
            // invoice of its own to mark.
            for (int i = 1; i <= kRows; ++i)
                s.bind({day, QStringLiteral("F-%1").arg(i), Currency::fromUnits(100), i,
                           Currency::fromUnits(i % 2 ? 100 : 40)})
                    .execute();
            t.commit();
        }
        // Taken once, after both commits, so that the copies hold the staged rows and not a
        // posting's outcome.
        pristine = company.root() / "pristine";
        fs::create_directories(pristine);
        for (const fs::path &f : files())
            fs::copy_file(f, pristine / f.filename());
    }
    std::vector<fs::path> files() const
    {
        return {company.companyFile(kFiles[0]), company.yearFile(kFiles[1]), company.yearFile(kFiles[2])};
    }
    void restore() const
    {
        // The files are already there at each restore, and without the overwrite option copy_file
        // would throw.
        for (const fs::path &f : files())
            fs::copy_file(pristine / f.filename(), f, fs::copy_options::overwrite_existing);
    }
};

// Both benchmarks work on this one set of files, so neither may count on the state it finds: each
// restores the files before every run.
Year &year()
{
    return benchsupport::builtOnce<Year>();
}

void posting(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        // The copying of three files is kept out of the measured time, which covers the posting
        // alone.
        state.PauseTiming();
        y.restore();
        state.ResumeTiming();
        const auto r = treasury::postDraft(
            y.company.yearContext(), {treasury::Side::Receivables, 1, Date(2008, 6, 1), QStringLiteral("2008")});
        if (r.posted != kRows)
            benchsupport::fail(state, "not every row was posted");
    }
}
BENCHMARK(posting)->Unit(benchmark::kMillisecond);

void check(int rc, sqlite3 *db, benchmark::State &state)
{
    // One test serves both kinds of call: sqlite3_exec answers SQLITE_OK, while sqlite3_step ends
    // well with SQLITE_DONE, or with SQLITE_ROW when it has a row to give.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        benchsupport::fail(state, sqlite3_errmsg(db));
}

// The same statements on SQLite itself: read the staged rows, then per row
// the movement, the invoice's mark and the delete or the update.
void bareStatements(benchmark::State &state)
{
    Year &y = year();
    const auto files = y.files();
    for (auto _ : state) {
        state.PauseTiming();
        // A run deletes its settled rows and sets the others to Borrador 'n', so without fresh
        // files a second run would read no staged row at all.
        y.restore();
        state.ResumeTiming();
        sqlite3 *db = nullptr;
        // Opened without the create flag: a missing file is an error and not a new, empty
        // database. The connection stays on this thread, so SQLite's mutex on it is left out.
        sqlite3_open_v2(files[0].c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        // The tables' text fields compare by the program's collation.
        dao::detail::registerExtensions(db);
        // With all three files on one connection, a single begin and commit cover the movement,
        // the invoice and the portfolio.
        const std::string attach = "attach database '" + files[1].string() + "' as tesorer; attach database '"
            + files[2].string() + "' as frasout;";
        check(sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr), db, state);
        check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, state);
        struct Row {
            sqlite3_int64 id, cliente, factura, total, pendiente, temporal;
            std::string text;
        };
        // All rows are gathered before the first write, so that no cursor is open over cartera
        // while its rows are deleted and updated.
        std::vector<Row> rows;
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db,
            "select Id, cliente, FrasOut, Factura, Total, Pendiente, Temporal from cartera "
            "where Borrador = 's' and In_Out = 'Out' order by Id desc",
            -1, &read, nullptr);
        // Factura is the fourth column read but the last member of Row, hence the order 0, 1, 2,
        // 4, 5, 6 and then 3.
        while (sqlite3_step(read) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(read, 0), sqlite3_column_int64(read, 1), sqlite3_column_int64(read, 2),
                sqlite3_column_int64(read, 4), sqlite3_column_int64(read, 5), sqlite3_column_int64(read, 6),
                reinterpret_cast<const char *>(sqlite3_column_text(read, 3))});
        sqlite3_finalize(read);
        if (rows.size() != kRows)
            benchsupport::fail(state, "the staged rows were not read");
        // Prepared once and used again for each row, so that the 10,000 rounds pay for binding and
        // stepping and not for parsing the SQL.
        sqlite3_stmt *insert = nullptr, *settle = nullptr, *mark = nullptr, *remove = nullptr, *reduce = nullptr;
        sqlite3_prepare_v2(db,
            "insert into tesorer.movimientos (data, entidad, cliente, FrasOut, concepto, D, H) "
            "values ('2008-06-01', 1, ?, ?, ?, ?, 0)",
            -1, &insert, nullptr);
        sqlite3_prepare_v2(
            db, "update frasout.FrasOut set Cobrada = -1, Marca = -1 where Ordre = ?", -1, &settle, nullptr);
        sqlite3_prepare_v2(db, "update frasout.FrasOut set Marca = -1 where Ordre = ?", -1, &mark, nullptr);
        sqlite3_prepare_v2(db, "delete from cartera where Id = ?", -1, &remove, nullptr);
        sqlite3_prepare_v2(
            db, "update cartera set Borrador = 'n', Temporal = 0, Pendiente = ? where Id = ?", -1, &reduce, nullptr);
        for (const Row &r : rows) {
            // A row staged at 100 gives 0 + 100 = 100, its total, and is deleted; one staged at 40
            // gives 0 + 40, short of 100, and stays with 40 in Pendiente.
            const bool settled = r.pendiente + r.temporal == r.total;
            // The cut counts bytes. The longest text here, "N/Fra. F-10000", has 14, so it leaves
            // these rows whole.
            const std::string text = ("N/Fra. " + r.text).substr(0, 40);
            sqlite3_bind_int64(insert, 1, r.cliente);
            sqlite3_bind_int64(insert, 2, r.factura);
            // SQLite takes its own copy, because the binding outlasts this round's string: a reset
            // does not clear it.
            sqlite3_bind_text(insert, 3, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 4, r.temporal);
            check(sqlite3_step(insert), db, state);
            // A statement that was stepped must be reset before it can be bound again; otherwise
            // the next round's binds are refused.
            sqlite3_reset(insert);
            sqlite3_stmt *invoice = settled ? settle : mark;
            sqlite3_bind_int64(invoice, 1, r.factura);
            check(sqlite3_step(invoice), db, state);
            sqlite3_reset(invoice);
            if (settled) {
                sqlite3_bind_int64(remove, 1, r.id);
                check(sqlite3_step(remove), db, state);
                sqlite3_reset(remove);
            } else {
                sqlite3_bind_int64(reduce, 1, r.pendiente + r.temporal);
                sqlite3_bind_int64(reduce, 2, r.id);
                check(sqlite3_step(reduce), db, state);
                sqlite3_reset(reduce);
            }
        }
        // Finalized before the close: sqlite3_close refuses a connection that still has
        // statements, and it would stay open over files the next run overwrites.
        for (sqlite3_stmt *s : {insert, settle, mark, remove, reduce})
            sqlite3_finalize(s);
        check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, state);
        sqlite3_close(db);
    }
}
BENCHMARK(bareStatements)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
