// Two short steps of a clerk's day, each beside its bare statements on
// SQLite itself: a receivable taken out of the portfolio (the treasury on),
// and a customer's save with the treasury off (an address changed), in a
// year of 1,000 and 10,000 receivables and invoices of one client. What the
// program adds to such a step is its own checks and the watch of the rows
// it changed; both should stay within a fifth of what they cost before the
// watch (run the same file against that build, side by side).
//
// Medians of nine to fifteen runs, CPU time, pinned to one core, in turns
// with the build before the watch: the customer's save 2.3 against 2.26 ms
// and 13.6 against 12.9 ms (1.02 and 1.05 times; 1.08 under load;
// it stood at 1.34 and 1.7 times while the watch read every row the save's
// rewrite of the name's copies changed), the bare side 0.3 ms; the removal
// 0.62 against 0.54 to 0.55 ms on a quiet machine (1.13 to 1.15 times;
// 1.16 to 1.21 under load), the bare side 0.42 ms. What the removal adds is
// the note it writes in its own commit (a receivable out of the portfolio
// moves its party's close: a second table written and journalled), the
// portfolio's two indexes of a side's numbers and parties kept up, and the
// portfolio's columns read once for its connection; the record's question
// whether a year waits to be reckoned rides on the read of the row.
// Later, fifteen runs each, three turns, load 10: the removal 0.46 to 0.47
// ms against 0.38 to 0.39 (1.22 to 1.24 times); 0.47 (1.23 to 1.25) while
// the look at its year read the treasury switch and looked for each of the
// year's files by its path. Under callgrind the look at the year is now
// 12,000 instructions a removal (41,000 in the build before the watch, its
// stamps kept) and four system calls; the commit and its note take 116,000
// (19,000).
// The portfolio no longer keeps an index of a side's year and number beside
// the one of its year, side, number and party (which answers the same), nor
// one of the number alone (every read of a row names its year and side), and
// the note is a plain update where the row is there already: a removal
// writes 6 pages of the file where the build before the watch wrote 8, makes
// 146 system calls against 186 (strace, the removal with the read of the
// row it takes), and runs 1.19 million instructions against 1.20
// (callgrind). Its time, CPU time pinned to one core, twelve turns
// alternating with that build, the files in memory: medians of all turns
// 0.338 against 0.339 ms at 1,000 (1.00 times) and 0.359 against 0.324 at
// 10,000 (1.11), medians of each turn's ratio 1.07 and 1.08; a turn alone
// moved between 0.76 and 1.59 times, as the bare side between runs.
//
// Run pinned to one core: taskset -c 3 build/bench/short_steps_bench
#include "bench/bare_sqlite.h"
#include "bench/bench_main.h"
#include "bench/bench_support.h"
#include "registers/parties.h"
#include "tests/support/test_company.h"
#include "treasury/portfolio_overview.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <vector>

namespace {

namespace fs = std::filesystem;
using text::Currency;
using text::Date;

// One client's invoices, each with its receivable in the portfolio.
void fillYear(testsupport::TestCompany &company, int n)
{
    benchsupport::addClients(company, 1);
    const Date day(2008, 3, 1);
    {
        dao::Database db = dao::Database::open(company.yearFile("FrasOUT.mdb"));
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into FrasOut (Ordre, data, Client, NomClient, TOTAL) values (?, ?, 1, 'Cliente 1', ?)"));
        for (int i = 1; i <= n; ++i)
            s.bind({i, day, Currency::fromUnits(100)}).execute();
        t.commit();
    }
    if (!company.options().treasury)
        return;
    dao::Database db = dao::Database::open(company.companyFile("cartera.mdb"));
    dao::Transaction t(db);
    dao::Statement s = db.prepare(
        QStringLiteral("insert into cartera (data, cliente, In_Out, Ejercicio, Factura, Total, Pendiente, FrasOut) "
                       "values (?, 1, 'Out', '2008', ?, ?, 0, ?)"));
    for (int i = 1; i <= n; ++i)
        s.bind({day, QStringLiteral("F-%1").arg(i), Currency::fromUnits(100), i}).execute();
    t.commit();
}

struct Year {
    testsupport::TestCompany company;
    Year(int n, bool treasury)
    {
        testsupport::CompanyOptions o;
        o.treasury = treasury;
        company.build(o);
        benchsupport::NoProgramSteps byHand;
        fillYear(company, n);
    }
};

struct PortfolioYear : Year {
    explicit PortfolioYear(int n)
        : Year(n, true)
    {
    }
    // The receivable the next removal takes out: the last one, put back
    // after each removal so that every run finds the portfolio as it was.
    qint32 last() const
    {
        benchsupport::Bare b(company.companyFile("cartera.mdb"));
        return static_cast<qint32>(b.number("SELECT max(Id) FROM cartera"));
    }
    void putBack(int n) const
    {
        benchsupport::Bare b(company.companyFile("cartera.mdb"));
        b.exec("INSERT INTO cartera (data, cliente, In_Out, Ejercicio, Factura, Total, Pendiente, FrasOut) VALUES "
               "('2008-03-01', 1, 'Out', '2008', 'F-"
            + std::to_string(n) + "', 1000000, 0, " + std::to_string(n) + ")");
    }
};

struct RegisterYear : Year {
    explicit RegisterYear(int n)
        : Year(n, false)
    {
    }
};

void removal(benchmark::State &state, int n)
{
    const PortfolioYear &y = benchsupport::oneAtATime<PortfolioYear>(n);
    const store::YearContext ctx = y.company.yearContext();
    for (auto _ : state) {
        state.PauseTiming();
        const qint32 id = y.last();
        state.ResumeTiming();
        if (treasury::removeReceipt(ctx, treasury::Side::Receivables, id).outcome != treasury::RemovalResult::Removed) {
            benchsupport::fail(state, "the receivable was not taken out");
            return;
        }
        state.PauseTiming();
        y.putBack(n);
        state.ResumeTiming();
    }
}

// The same on SQLite itself: the row's year read and the row deleted in one
// writer's transaction over the portfolio.
void bareRemoval(benchmark::State &state, int n)
{
    const PortfolioYear &y = benchsupport::oneAtATime<PortfolioYear>(n);
    for (auto _ : state) {
        state.PauseTiming();
        const qint32 id = y.last();
        state.ResumeTiming();
        {
            benchsupport::Bare b(y.company.companyFile("cartera.mdb"));
            b.exec("BEGIN IMMEDIATE");
            sqlite3_stmt *year = b.prepare("SELECT Ejercicio FROM cartera WHERE Id = ? AND In_Out = 'Out'");
            sqlite3_bind_int64(year, 1, id);
            const bool found = sqlite3_step(year) == SQLITE_ROW;
            sqlite3_finalize(year);
            sqlite3_stmt *remove = b.prepare("DELETE FROM cartera WHERE Id = ?");
            benchsupport::run(remove, sqlite3_int64(id));
            sqlite3_finalize(remove);
            b.exec("COMMIT");
            if (!found) {
                benchsupport::fail(state, "the receivable was not found");
                return;
            }
        }
        state.PauseTiming();
        y.putBack(n);
        state.ResumeTiming();
    }
}

// The client as the window holds it, its address changing each run.
registers::PartyRecord client(int run)
{
    registers::PartyRecord r;
    r.key = 1;
    r.nom = QStringLiteral("Cliente 1");
    r.NIF = QStringLiteral("12345678Z");
    r.direccio = QStringLiteral("Calle Mayor, %1").arg(run % 100 + 1);
    r.poblacio = QStringLiteral("Teruel");
    return r;
}

void registerSave(benchmark::State &state, int n)
{
    const RegisterYear &y = benchsupport::oneAtATime<RegisterYear>(n);
    const store::YearContext ctx = y.company.yearContext();
    // The client's NIF written once, so that each run changes its address alone.
    if (!registers::saveParty(ctx, registers::PartyKind::Customer, client(0), false).saved()) {
        benchsupport::fail(state, "the client was not saved");
        return;
    }
    int run = 0;
    for (auto _ : state)
        if (!registers::saveParty(ctx, registers::PartyKind::Customer, client(++run), false).saved()) {
            benchsupport::fail(state, "the client was not saved");
            return;
        }
}

// The same on SQLite itself: the name checked free and the row written in
// one writer's transaction over the register.
void bareRegisterSave(benchmark::State &state, int n)
{
    const RegisterYear &y = benchsupport::oneAtATime<RegisterYear>(n);
    int run = 0;
    for (auto _ : state) {
        benchsupport::Bare b(y.company.yearFile("gest.mdb"));
        b.exec("BEGIN IMMEDIATE");
        sqlite3_stmt *taken = b.prepare("SELECT 1 FROM Clients WHERE nom = 'Cliente 1' AND Client <> 1");
        const bool other = sqlite3_step(taken) == SQLITE_ROW;
        sqlite3_finalize(taken);
        sqlite3_stmt *save = b.prepare("UPDATE Clients SET nom = 'Cliente 1', direccio = ?, poblacio = 'Teruel', "
                                       "NIF = '12345678Z' WHERE Client = 1");
        const std::string address = "Calle Mayor, " + std::to_string(++run % 100 + 1);
        benchsupport::run(save, address.c_str());
        sqlite3_finalize(save);
        b.exec("COMMIT");
        if (other) {
            benchsupport::fail(state, "another client has the name");
            return;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runAtSizes(argc, argv,
        {
            {"removal", removal},
            {"bareRemoval", bareRemoval},
            {"registerSave", registerSave},
            {"bareRegisterSave", bareRegisterSave},
        },
        {1000, 10000}, benchsupport::letDataGo);
}
