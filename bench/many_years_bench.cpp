// Companies of 1, 20 and 60 fiscal years of 10,000 issued invoices each: a
// reopened save of an invoice, the same where every year holds movements of
// the open year's invoices, an invoice's deletion, the deletion of a
// collection from the statement (an undo), its return, and the opening of the last year,
// each shown at the end as a ratio to the same road in the company of one
// year, all in one run. What grows with the years is the work a step does
// for every year (the look at each year's folder, each year's treasury read
// in the step's transaction, the opening's upgrade of the other years'
// files): at 60 years a reopened save should stay within 1.5 times of one at
// 1 year (2.5 where every year holds movements of the open year's
// invoices), an invoice's deletion, an undo and a return within 3 times, an opening
// within 1.2 times, counting the work of every thread (run pinned to one
// core, as a clerk's one busy core runs it: taskset -c 3 ...; the
// processor time of every thread is shown beside the time taken). Between
// two openings the open year's treasury changes, as a day's work changes
// it, and the opening reads it again for the company's record of the years
// holding movements.
//
// The three companies stand side by side and are measured in turns, a few
// steps of each size a round, so that a machine whose load changes meanwhile
// weighs on every size alike; the first step after a turn (the other years'
// files opened again) is not counted. Every year is as a company keeps its
// past: its invoices collected at entry but one in a hundred, owed in the
// company's portfolio. The open year's invoice 1 is owed, collected in part
// by the first year.
//
// The opening, medians of fifteen rounds, seven runs interleaved with the
// build before, load 4 to 6: at 60 years 1.09 to 1.15 times the opening at
// 1 year (20 years: 1.02 to 1.07), against 1.22 to 1.30 (1.06 to 1.10)
// while it found each year's three marked files by their paths, each
// looked for on the disk and then opened for its header, on the opening's
// own road. Under callgrind (--separate-threads=yes), the opening's own
// thread at 60 years beside 1 year: 3.8 million instructions and 409
// system calls more, against 5.4 million and 1294. What is left is mostly
// the backup (each year's settings file linked into the copy, the larger
// portfolio copied) and the look at each year's folder.
//
// Pinned to one core, load 7 to 10, five runs: at 60 years 1.16 to 1.21
// times the opening at 1 year, median 1.18 (processor time 1.19), against
// 1.43 to 1.46 (1.44) while the opening's side threads opened, read and
// closed every other year's three marked files afresh for their headers
// and marks: those headers are now read through files kept open between
// openings (dao::headerKept()), each once an opening. Each year still costs
// the opening eleven system calls (a look at its folder, a look and a read
// for each of its three files, its settings file linked into the backup's
// copy and the previous copy's link removed) and a few thousand
// instructions (the record's stamps and marks of it, checked).
//
// Once every look at a year read its folder afresh, each year's five files
// looked for one by one twice in an undo (before and inside its
// transaction), processor time at 60 years beside 1 year, pinned, three runs
// in turns with that build, load 15 to 26: an invoice's deletion 2.86, 3.03
// and 3.29 times, an undo 2.82 to 3.21, a return 2.33 to 2.78, the opening
// 1.20 to 1.34. Each step now looks on the disk for the files it reads of a
// year alone (one look-up a year, its treasury, for a step reading every
// year's collections and for the opening), and an undo or a return looks at
// every year once, inside its transaction: the deletion 2.37 to 2.55 times
// (median 2.46), the undo 1.94 to 2.15, the return 1.74 to 1.84, the
// opening 1.23 to 1.31 (the wall times on so loaded a machine say little).
// Several files of a year read from its folder's names in one pass, load
// 10, in turns: the deletion 2.19 times (the build before 2.78), the undo
// 1.81 (2.70), the return 1.69 (2.40), the opening 1.24 (1.30). On a quieter
// machine (load 1 to 4), pinned: the deletion 1.77 times, the undo 1.56, the
// return 1.36; the opening 1.14 to 1.19 in seven runs.
//
// A new sale at 60 years, beside its bare inserts: 1.6 to 1.7 times (2.6 on
// a loaded machine), against 3.2 to 3.5 while each new number opened and
// closed every other year's treasury for its header (ten system calls a
// year, where a file kept open between looks takes two).
// With the company's record of what each year was carried kept in its own
// file, the opening pinned to six cores: at 60 years 1.13 times the
// opening at 1 year (20 years 1.11), processor time 1.22.
//   build/bench/many_years_bench [--benchmark_filter=...]
// Under callgrind, a fixed number of steps of each road and size, in dumps
// named road/size (add up the dumps of a name; the machine's load does not
// change a count), the companies built unmeasured:
//   valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no
//     --toggle-collect='sales::saveIssuedInvoice(store::YearContext const&, QString const&, sales::IssuedInvoice
//     const&)'
//     --toggle-collect='shell::openFiscalYear(QString const&, int)'
//     --toggle-collect='queries::deleteInvoice(store::YearContext const&, queries::InvoiceKind, int, QString
//     const&)'
//     --toggle-collect='treasury::deleteMovement(store::YearContext const&, treasury::MovementDeletion const&,
//     QString const&)'
//     --toggle-collect='treasury::returnMovement(store::YearContext const&, int, text::Date const&, QString
//     const&, std::optional<QString> const&)'
//     build/bench/many_years_bench
#include "bench/bare_sqlite.h"
#include "bench/bench_main.h"
#include "bench/issued_year_fill.h"
#include "platform/dao/database.h"
#include "queries/invoice_deletion.h"
#include "sales/invoice_save.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/fiscal_year_open.h"
#include "store/movement_holders.h"
#include "store/year_databases.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"
#include "treasury/undo.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using text::Currency;

constexpr int kInvoices = 10000;
constexpr int kFirstYear = 1967;
// Companies of 1, 20 and 60 years; of 1 alone in the short pass.
const std::vector<int> kSizes = benchsupport::sizesToRun({1, 20, 60});

// One year's invoices, every hundredth owed; the last year's invoice 1 owed too.
void fillYear(const fs::path &companyDir, int year, int last)
{
    benchsupport::fillIssuedYear(
        companyDir, year, kInvoices, [&](int i) { return i % 100 != 0 && (i != 1 || year != last); });
}

// A company of n years, kFirstYear onwards, the last one open, with the
// program-wide state it was opened in.
struct Company {
    testsupport::TestCompany company;
    QString open;
    store::YearContext ctx;
    shell::AppState state;

    explicit Company(int years)
    {
        const fs::path dir = benchsupport::buildWithTreasury(company, kFirstYear);
        const int last = kFirstYear + years - 1;
        fillYear(dir, kFirstYear, last);
        for (int y = kFirstYear + 1; y <= last; ++y) {
            shell::NewYear next;
            next.year = QString::number(y);
            (void)shell::createFiscalYear(dir, next, shell::programTemplates());
            // Its first opening makes its treasury files.
            (void)shell::openFiscalYear(next.year, 1);
            fillYear(dir, y, last);
        }
        open = QString::number(last);
        (void)shell::openFiscalYear(open, 1);
        ctx = shell::yearContext();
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
            // As a collection notes it in the company's record, with the highest number it holds.
            if (store::holdersKept(car, QStringLiteral("main"))) {
                store::noteHolders(car, store::kHoldersTable.toString(), QString::number(kFirstYear), {open});
                store::noteHighest(car, store::kHoldersTable.toString(), db, QStringLiteral("movimientos"),
                    QString::number(kFirstYear), {open});
            }
            dao::Database fra = dao::Database::open(ctx.yearDir / "FrasOUT.mdb");
            testsupport::writeByHand(fra, QStringLiteral("UPDATE FrasOut SET Marca = -1 WHERE Ordre = 1"));
        }
        state = shell::app();
    }
};

// The three companies, built once; the program-wide state is the one of the
// company measured.
struct Companies {
    std::map<int, std::unique_ptr<Company>> of;
    int current = 0;

    Companies()
    {
        for (const int n : kSizes) {
            of[n] = std::make_unique<Company>(n);
            current = n;
        }
    }
    ~Companies()
    {
        // Each gives back the state it found, the last built first.
        for (auto it = of.rbegin(); it != of.rend(); ++it) {
            turnTo(it->first);
            it->second.reset();
            current = 0;
        }
    }
    Company &turnTo(int n)
    {
        if (n != current) {
            if (current != 0)
                of.at(current)->state = shell::app();
            shell::app() = of.at(n)->state;
            current = n;
        }
        return *of.at(n);
    }
};

std::unique_ptr<Companies> &companies()
{
    static std::unique_ptr<Companies> c;
    return c;
}

Companies &built()
{
    if (!companies())
        companies() = std::make_unique<Companies>();
    return *companies();
}

// Each road's steps at each size, in milliseconds.
std::map<std::string, std::map<int, std::vector<double>>> &timesOf()
{
    static std::map<std::string, std::map<int, std::vector<double>>> t;
    return t;
}

// The same steps' processor time, every thread of the program counted (what
// a clerk's one busy core would spend on them), in milliseconds.
std::map<std::string, std::map<int, std::vector<double>>> &cpuTimesOf()
{
    static std::map<std::string, std::map<int, std::vector<double>>> t;
    return t;
}

double cpuMillis()
{
    rusage used {};
    ::getrusage(RUSAGE_SELF, &used);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(used.ru_utime) + ms(used.ru_stime);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A step of a road: prepare (not timed), then the step; false when either
// failed. What the road needs of every company (set when holds, taken away
// after), where it needs anything.
struct Road {
    const char *name;
    int stepsATurn;
    bool (*prepare)(benchmark::State &, Company &);
    bool (*step)(benchmark::State &, Company &);
    void (*set)(Company &, bool holds) = nullptr;
};

// Each iteration a round: every size in turn, its first step not counted, then stepsATurn steps timed.
void rounds(benchmark::State &state, const Road &road)
{
    Companies &cs = built();
    std::map<int, std::vector<double>> &times = timesOf()[road.name];
    std::map<int, std::vector<double>> &cpuTimes = cpuTimesOf()[road.name];
    // The years changed are given time to settle, as after the companies' build.
    struct Set {
        const Road &road;
        Companies &cs;
        explicit Set(const Road &r, Companies &c)
            : road(r)
            , cs(c)
        {
            setAll(true);
        }
        ~Set() { setAll(false); }
        void setAll(bool holds)
        {
            if (!road.set)
                return;
            for (const int n : kSizes)
                road.set(*cs.of.at(n), holds);
        }
    } set(road, cs);
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        double round = 0;
        for (const int n : kSizes) {
            Company &c = cs.turnTo(n);
            if (!road.prepare(state, c) || !road.step(state, c))
                return;
            CALLGRIND_ZERO_STATS;
            for (int i = 0; i < benchsupport::timesToRun(road.stepsATurn); ++i) {
                if (!road.prepare(state, c))
                    return;
                const double cpuBefore = cpuMillis();
                const auto start = std::chrono::steady_clock::now();
                const bool ok = road.step(state, c);
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                const double cpu = cpuMillis() - cpuBefore;
                if (!ok)
                    return;
                times[n].push_back(took.count());
                cpuTimes[n].push_back(cpu);
                round += took.count() / 1000;
            }
            CALLGRIND_DUMP_STATS_AT((std::string(road.name) + "/" + std::to_string(n)).c_str());
        }
        state.SetIterationTime(round);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    const double one = median(times[1]);
    for (const int n : kSizes) {
        state.counters["ms_" + std::to_string(n)] = median(times[n]);
        if (n != 1 && one > 0)
            state.counters["x_" + std::to_string(n)] = median(times[n]) / one;
        if (n != 1 && median(cpuTimes[1]) > 0)
            state.counters["cpu_x_" + std::to_string(n)] = median(cpuTimes[n]) / median(cpuTimes[1]);
    }
}

// As a clerk does it: reopened, then saved under a new text.
sales::IssuedInvoice reopened;
int saves = 0;
bool reopen(benchmark::State &state, Company &c)
{
    const auto read = sales::readIssuedInvoice(c.ctx, c.open, 1, true);
    if (!read) {
        benchsupport::fail(state, "invoice 1 could not be reopened");
        return false;
    }
    reopened = read->inv;
    reopened.treasury = true;
    reopened.marca = read->marca;
    reopened.descripcio = QStringLiteral("F-1 %1").arg(++saves);
    return true;
}
bool save(benchmark::State &state, Company &c)
{
    if (sales::saveIssuedInvoice(c.ctx, c.open, reopened).rowsWritten == 1)
        return true;
    benchsupport::fail(state, "the reopened invoice was not saved");
    return false;
}

// A day's work between two openings: a movement of the open year's treasury changed.
int changes = 0;
bool workInTreasury(benchmark::State &state, Company &c)
{
    dao::Database db = dao::Database::open(c.ctx.yearDir / "tesorer.mdb");
    testsupport::writeByHand(db,
        QStringLiteral("UPDATE movimientos SET concepto = ? WHERE Id = (SELECT min(Id) FROM movimientos)"),
        {QStringLiteral("Cobro %1").arg(++changes)});
    if (db.recordsAffected() == 1)
        return true;
    benchsupport::fail(state, "the open year's treasury holds no movement");
    return false;
}
// The open year opened again, on a weekday of its own: its backup and the upgrade run.
bool openYear(benchmark::State &state, Company &c)
{
    const shell::OpenedYear opened = shell::openFiscalYear(c.open, 3);
    if (opened.outcome == shell::YearOpening::Opened && opened.upgrade.empty() && opened.backup.empty())
        return true;
    benchsupport::fail(state, "the year did not open cleanly");
    return false;
}

// Every year between the first and the open one holds a movement of the
// open year's invoice 200, as the draft list spanning every year leaves it,
// the company's record naming it; taken away again after.
void everyYearHolds(Company &c, bool holds)
{
    const fs::path dir = c.company.companyDir();
    const int last = c.open.toInt();
    dao::Database car = dao::Database::open(dir / "cartera.mdb");
    const bool record = store::holdersKept(car, QStringLiteral("main"));
    for (int y = kFirstYear + 1; y < last; ++y) {
        const QString year = QString::number(y);
        dao::Database db = dao::Database::open(dir / year.toStdString() / "tesorer.mdb");
        if (holds) {
            testsupport::writeByHand(db,
                QStringLiteral("INSERT INTO movimientos (data, entidad, cliente, FrasOut, Ejercicio, "
                               "concepto, D, H) VALUES (?, 1, 1, 200, ?, 'N/Fra. F-200', ?, 0)"),
                {text::Date(y, 12, 1), c.open, Currency::fromUnits(1)});
            // As a posting notes it, with the highest number it holds.
            if (record) {
                store::noteHolders(car, store::kHoldersTable.toString(), year, {c.open});
                store::noteHighest(
                    car, store::kHoldersTable.toString(), db, QStringLiteral("movimientos"), year, {c.open});
            }
        } else {
            testsupport::writeByHand(
                db, QStringLiteral("DELETE FROM movimientos WHERE FrasOut = 200 AND Ejercicio = ?"), {c.open});
            if (record)
                car.execute(
                    QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND Tesoreria = ?").arg(store::kHoldersTable),
                    {c.open, year});
        }
    }
}

// An owed invoice of the open year, as a save leaves it, then deleted from
// the invoices' query: every year's treasury is read for its collections.
qint32 toDelete = 100000;
bool owedInvoice(benchmark::State &, Company &c)
{
    const fs::path dir = c.ctx.yearDir;
    dao::Database db = dao::Database::open(dir / "FrasOUT.mdb");
    db.attach(c.company.companyDir() / "cartera.mdb", QStringLiteral("c"));
    dao::Transaction t(db);
    const text::Date date(c.open.toInt(), 6, 1);
    const QString number = QStringLiteral("F-%1").arg(++toDelete);
    testsupport::writeByHand(db,
        QStringLiteral("INSERT INTO FrasOut (Ordre, Client, NomClient, Descripcio, data, TOTAL, Base1, Cobrada) "
                       "VALUES (?, 3, 'Cliente', ?, ?, ?, ?, 0)"),
        {toDelete, number, date, Currency::fromUnits(121), Currency::fromUnits(100)});
    testsupport::writeByHand(db,
        QStringLiteral("INSERT INTO c.cartera (data, cliente, In_Out, Ejercicio, Factura, Total, FrasOut) "
                       "VALUES (?, 3, 'Out', ?, ?, ?, ?)"),
        {date, c.open, number, Currency::fromUnits(121), toDelete});
    t.commit();
    return true;
}
bool deleteInvoice(benchmark::State &state, Company &c)
{
    if (queries::deleteInvoice(c.ctx, queries::InvoiceKind::Issued, toDelete, c.open).outcome
        == queries::InvoiceDeletion::Deleted)
        return true;
    benchsupport::fail(state, "the invoice was not deleted");
    return false;
}

// A collection of 10 of the open year's owed invoice 100, as a posting
// leaves it, then deleted from the statement, the invoice back whole.
qint32 collection = 0;
bool collect(benchmark::State &state, Company &c)
{
    dao::Database db = dao::Database::open(c.ctx.yearDir / "tesorer.mdb");
    db.attach(c.company.companyDir() / "cartera.mdb", QStringLiteral("c"));
    dao::Transaction t(db);
    testsupport::writeByHand(db,
        QStringLiteral("INSERT INTO movimientos (data, entidad, cliente, FrasOut, Ejercicio, concepto, D, H) "
                       "VALUES (?, 1, 1, 100, ?, 'N/Fra. F-100', ?, 0)"),
        {text::Date(c.open.toInt(), 6, 1), c.open, Currency::fromUnits(10)});
    collection = db.scalar(QStringLiteral("SELECT max(Id) FROM movimientos")).toInt();
    testsupport::writeByHand(db,
        QStringLiteral("UPDATE c.cartera SET Pendiente = ? WHERE FrasOut = 100 AND Ejercicio = ?"),
        {Currency::fromUnits(10), c.open});
    if (db.recordsAffected() != 1) {
        benchsupport::fail(state, "the open year's invoice 100 has no receivable");
        return false;
    }
    t.commit();
    return true;
}
bool undoCollection(benchmark::State &state, Company &c)
{
    treasury::MovementDeletion request;
    request.id = collection;
    request.receivableBack = true;
    const treasury::DeletionResult done = treasury::deleteMovement(c.ctx, request, c.open);
    if (done.found && done.rowsBack == 1)
        return true;
    benchsupport::fail(state, "the collection was not undone");
    return false;
}

// A new invoice saved, numbered by the save past every number the company
// holds of the year's invoices, with its receivable; beside it the same two
// rows inserted bare, on the same files, no step of the program's own run.
bool nothingToPrepare(benchmark::State &, Company &)
{
    return true;
}
int newSales = 0;
bool newSale(benchmark::State &state, Company &c)
{
    sales::IssuedInvoice inv;
    inv.data = text::Date(c.open.toInt(), 9, 14);
    inv.client = 1;
    inv.nomClient = QStringLiteral("Cliente");
    inv.descripcio = QStringLiteral("Venta %1").arg(++newSales);
    inv.total = Currency::fromUnits(121);
    inv.base[0] = Currency::fromUnits(100);
    inv.iva[0] = Currency::fromUnits(21);
    inv.treasury = true;
    inv.numbering = sales::InvoiceNumbering {false, c.open.toInt(), false};
    if (sales::saveIssuedInvoice(c.ctx, c.open, inv).Ordre > kInvoices)
        return true;
    benchsupport::fail(state, "the new invoice was not saved past the year's numbers");
    return false;
}
int bareNumber = 2000000;
bool bareSale(benchmark::State &, Company &c)
{
    const benchsupport::NoProgramSteps bare;
    {
        store::YearDatabases dbs = store::YearDatabases::open(
            c.ctx, {store::DbFile::FrasOUT, store::DbFile::tesorer, store::DbFile::cartera});
        dao::Database &db = dbs.db();
        dao::Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO %1 (Ordre, NomClient, TOTAL) VALUES (?, 'x', ?)")
                       .arg(dbs.table(store::DbFile::FrasOUT, u"FrasOut")),
            {++bareNumber, Currency::fromUnits(121)});
        db.execute(QStringLiteral("INSERT INTO %1 (In_Out, Ejercicio, FrasOut, Total) VALUES ('Out', ?, ?, ?)")
                       .arg(dbs.table(store::DbFile::cartera, u"cartera")),
            {c.open, bareNumber, Currency::fromUnits(121)});
        t.commit();
    }
    return true;
}
// The same collection returned from the statement on the day after: what it
// took owed again, a counter-movement naming it; every year's treasury read
// for the invoice's flags.
bool returnCollection(benchmark::State &state, Company &c)
{
    if (treasury::returnMovement(c.ctx, collection, text::Date(c.open.toInt(), 6, 2), c.open)
        == treasury::ReturnOutcome::Returned)
        return true;
    benchsupport::fail(state, "the collection was not returned");
    return false;
}

const Road kReopenedSave {"reopenedSave", 10, reopen, save};
const Road kNewSale {"newSale", 10, nothingToPrepare, newSale};
const Road kNewSaleEveryYear {"newSaleAll", 10, nothingToPrepare, newSale, everyYearHolds};
const Road kBareSale {"newSaleBare", 10, nothingToPrepare, bareSale};
const Road kReopenedSaveEveryYear {"reopenedSaveAll", 10, reopen, save, everyYearHolds};
const Road kInvoiceDeletion {"invoiceDeletion", 5, owedInvoice, deleteInvoice};
const Road kUndo {"undo", 10, collect, undoCollection};
const Road kReturn {"return", 10, collect, returnCollection};
const Road kOpening {"opening", 2, workInTreasury, openYear};

void printRatios()
{
    std::printf("\nA new sale's save against its bare inserts, at each size:\n");
    const auto &times = timesOf();
    if (times.count("newSaleBare"))
        for (const char *road : {"newSale", "newSaleAll"}) {
            if (!times.count(road))
                continue;
            std::printf("  %-16s", road);
            for (const int n : kSizes)
                if (times.at(road).count(n) && times.at("newSaleBare").count(n))
                    std::printf(
                        "  %2d years %5.2fx", n, median(times.at(road).at(n)) / median(times.at("newSaleBare").at(n)));
            std::printf("\n");
        }
    const auto print = [](const std::map<std::string, std::map<int, std::vector<double>>> &of) {
        for (const auto &[road, at] : of) {
            const double one = median(at.count(1) ? at.at(1) : std::vector<double> {});
            if (one <= 0)
                continue;
            std::printf("  %-16s", road.c_str());
            for (const int n : kSizes)
                if (at.count(n))
                    std::printf("  %2d years %8.3f ms %5.2fx", n, median(at.at(n)), median(at.at(n)) / one);
            std::printf("\n");
        }
    };
    std::printf("\nMedians, and their ratio to the company of 1 year:\n");
    print(timesOf());
    std::printf("\nProcessor time, every thread counted, medians and their ratio to the company of 1 year:\n");
    print(cpuTimesOf());
}

} // namespace

int main(int argc, char **argv)
{
    text::keepFreedMemory();
    QCoreApplication app(argc, argv);
    benchsupport::initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Under callgrind a count is the same every time: a few rounds are enough.
    const bool counting = RUNNING_ON_VALGRIND;
    for (const auto &[road, count] :
        {std::pair {&kReopenedSave, counting ? 2 : 40}, {&kReopenedSaveEveryYear, counting ? 2 : 30},
            {&kNewSale, counting ? 2 : 30}, {&kNewSaleEveryYear, counting ? 2 : 30}, {&kBareSale, counting ? 2 : 30},
            {&kInvoiceDeletion, counting ? 2 : 30}, {&kUndo, counting ? 2 : 30}, {&kReturn, counting ? 2 : 30},
            {&kOpening, counting ? 2 : 15}})
        benchmark::RegisterBenchmark(road->name, [road = road](benchmark::State &s) { rounds(s, *road); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(benchsupport::timesToRun(count));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The companies go before the program-wide state they were opened in.
    companies().reset();
    printRatios();
    return benchsupport::status();
}
