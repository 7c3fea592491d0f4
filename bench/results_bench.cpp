// The balance of accounts over a large year: 100,000 issued and 100,000
// received invoices, 20,000 portfolio rows, 300 other accounts with 50,000
// movements. Beside it, the same aggregate queries run bare on the same
// files: the balance should stay within three times of them.
// The profit-and-loss statement over a year where one client holds every
// issued invoice, at 10,000 and 100,000 invoices of each side on 60
// accounts, beside the bare SQLite statements doing the same work in one
// transaction (the four tables made again, the exempt amounts, the accounts
// copied, one grouped INSERT ... SELECT of the rows by account and month, the
// results and the view), checked to leave the same tables before they are
// timed: within twice of them, and its 100,000 figure within about ten times
// its 10,000 one. And the exempt amounts' rewrite of every received invoice
// beside the one bare UPDATE (within twice).
//
// Run pinned to one core: taskset -c 2 build/bench/results_bench
#include "bench/bare_sqlite.h"
#include "bench/bench_support.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "results/balance.h"
#include "results/explota.h"
#include "tests/support/test_company.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using benchsupport::Bare;
using text::Currency;
using text::Date;

// Sizes of the balance's year. The year of the profit-and-loss statement takes its invoice count
// as an argument instead and has its own account counts further down.
constexpr int kInvoices = 100000, kPortfolio = 20000, kOtherAccounts = 300, kOtherMovements = 50000;

Currency units(qint64 n)
{
    return Currency::fromUnits(n);
}

// Each block opens one file, writes all its rows through one prepared statement in one
// transaction, and closes the file at the end of its scope. Nothing reaches a file without the
// block's own commit.
void fill(const fs::path &yearDir, const fs::path &companyDir, int invoices)
{
    const Date day(2008, 3, 1);
    {
        dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into FrasIN (Ordre, data, Base1, Iva1, Retencio, TOTAL, Grup) values (?, ?, ?, ?, ?, ?, ?)"));
        // The group rotates by i % 6, so the purchases spread over six groups, while the total is
        // base plus tax less the amount withheld. Invoice 8 gets group 63, withholds 1 and totals
        // 100 + 21 - 1 = 120.
        const int groups[] = {60, 62, 63, 64, 68, 20};
        for (int i = 1; i <= invoices; ++i)
            s.bind({i, day, units(100), units(21), units(i % 7), units(121 - i % 7), groups[i % 6]}).execute();
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(yearDir / "FrasOUT.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into FrasOut (Ordre, data, Base1, Iva1, RE1, Retencio, TOTAL) values (?, ?, ?, ?, ?, ?, ?)"));
        // Here the total also carries RE1: invoice 7 has RE1 of 1 and withholds 2, so it totals
        // 121 + 1 - 2 = 120.
        for (int i = 1; i <= invoices; ++i)
            s.bind({i, day, units(100), units(21), units(i % 2), units(i % 5), units(121 + i % 2 - i % 5)}).execute();
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(companyDir / "cartera.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(
            QStringLiteral("insert into cartera (cliente, proveedor, Total, Pendiente) values (?, ?, ?, ?)"));
        // Odd rows name a client and even rows a supplier, with 0 in the other column. The bare
        // queries' conditions on a non-zero client or supplier therefore take 10,000 rows each and
        // count none twice.
        for (int i = 1; i <= kPortfolio; ++i)
            s.bind({i % 2 ? i : 0, i % 2 ? 0 : i, units(500), units(i % 100)}).execute();
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(yearDir / "Comptes.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into Otras (Compte, Grup, NomGrup, NomCompte, Saldo, Tipus) values (?, ?, ?, ?, ?, ?)"));
        // Accounts are numbered 1001 to 1300 and fall into 50 groups of six. The movements
        // inserted below count on exactly this range of numbers.
        for (int i = 1; i <= kOtherAccounts; ++i)
            s.bind({1000 + i, 100 + i % 50, QStringLiteral("Grupo"), QStringLiteral("Cuenta %1").arg(i), units(i),
                       i % 2 ? QStringLiteral("A") : QStringLiteral("P")})
                .execute();
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(yearDir / "tesorer.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into otros_movimientos (Id, data, cta_sale_otra, cta_entra_otra, Importe) values (?, ?, ?, ?, ?)"));
        // Both formulas wrap within 1001 to 1300, so each movement names accounts that were
        // inserted above. Movement 2 leaves 1003 and enters 1015. When i is a multiple of 50 the
        // two accounts are the same one, as for 100, which leaves and enters 1101.
        for (int i = 1; i <= kOtherMovements; ++i)
            s.bind({i, day, 1001 + i % kOtherAccounts, 1001 + (i * 7) % kOtherAccounts, units(i % 90)}).execute();
        t.commit();
    }
}

// The built company and the context made from it are kept together. The context is taken last,
// once the company has been built and its files filled.
struct Year {
    testsupport::TestCompany company;
    results::BalanceContext ctx;
    explicit Year(int invoices)
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        company.build(o);
        fill(company.yearDir(), company.companyDir(), invoices);
        ctx = {company.yearContext(), QStringLiteral("Euros")};
    }
};

// Both the balance and the bare queries come through here with the same size, so the two times are
// measured on years filled alike.
Year &year()
{
    return benchsupport::oneAtATime<Year>(kInvoices);
}

// The year is fetched before the loop, so building and filling it stays out of the measured time.
// The same holds for the other benchmarks here.
void balance(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state)
        benchmark::DoNotOptimize(results::Calcula_Saldos(y.ctx));
}
BENCHMARK(balance)->Unit(benchmark::kMillisecond);

// The sums alone: each file opened and its aggregate queries read, nothing written.
void bareQueries(benchmark::State &state)
{
    Year &y = year();
    const fs::path yearDir = y.company.yearDir(), companyDir = y.company.companyDir();
    // The file is opened anew at each call, inside the timed loop, so the time of opening is part
    // of the bare figure. Asking for the record count gives each result a use.
    const auto run = [](const fs::path &file, std::initializer_list<const char *> queries) {
        dao::Database db = dao::Database::open(file);
        for (const char *q : queries) {
            dao::Recordset rs = db.openRecordset(QString::fromLatin1(q));
            benchmark::DoNotOptimize(rs.recordCount());
        }
    };
    for (auto _ : state) {
        run(companyDir / "cartera.mdb",
            {"select sum(Total), sum(Pendiente) from cartera where cliente <> 0",
                "select sum(Total), sum(Pendiente) from cartera where proveedor <> 0"});
        run(yearDir / "tesorer.mdb",
            {"select sum(Saldo) from entidades", "select sum(D), sum(H) from movimientos",
                "select cta_entra_otra, sum(Importe) from otros_movimientos group by cta_entra_otra",
                "select cta_sale_otra, sum(Importe) from otros_movimientos group by cta_sale_otra"});
        run(yearDir / "FrasIN.mdb",
            {"select Grup, sum(TOTAL), sum(Iva1), sum(Iva2), sum(Iva3), sum(Iva4), sum(Retencio) from FrasIN group by "
             "Grup"});
        run(yearDir / "FrasOUT.mdb",
            {"select sum(TOTAL), sum(Iva1), sum(Iva2), sum(Iva3), sum(RE1), sum(RE2), sum(RE3), sum(Retencio) from "
             "FrasOut"});
        // The one query of the set that sums nothing: the balance needs these accounts one by one,
        // so all 300 rows are read in order of account.
        run(yearDir / "Comptes.mdb", {"select Compte, Grup, NomGrup, Saldo, Tipus from Otras order by Compte"});
        run(yearDir / "Supl.mdb",
            {"select sum(TOTAL) from Suplidos where Tipus = 'S'", "select sum(TOTAL) from Suplidos where Tipus = 'P'"});
    }
}
BENCHMARK(bareQueries)->Unit(benchmark::kMillisecond);

// Invoices pick their account by i modulo these counts, and accounts are named with the same
// numbers from 0, so each invoice finds its account by name.
constexpr int kIncomeAccounts = 10, kExpenseAccounts = 50;

// A company year for the statement with n invoices on each side. Its amounts are chosen so that
// each issued invoice yields 100 of income and each received one 109 of expense, whatever it
// withholds, which makes a wrong sum easy to spot.
struct StatementYear {
    testsupport::TestCompany company;
    explicit StatementYear(int n)
    {
        testsupport::CompanyOptions o;
        o.chartTemplates = false;
        company.build(o);
        const fs::path dir = company.yearDir();
        {
            dao::Database db = dao::Database::open(dir / "gest.mdb");
            dao::Transaction t(db);
            db.execute(QStringLiteral("insert into Clients (nom) values ('Clientes varios')"));
            t.commit();
        }
        {
            dao::Database db = dao::Database::open(dir / "Comptes.mdb");
            dao::Transaction t(db);
            for (int i = 0; i < kIncomeAccounts; ++i)
                db.execute(QStringLiteral(
                               "insert into Ingresos (Grup, NomGrup, NomCompte, Tipus) values (70, 'Ingresos', ?, '')"),
                    {QStringLiteral("Ingreso %1").arg(i)});
            // A table name cannot be a bound parameter, so it is put into the text while the
            // account name is bound. By i % 5 each table gets ten accounts: Compres holds Gasto 0,
            // 5, 10 and so on to 45.
            const char *tables[] = {"Compres", "Serveis", "Personal", "Tributs", "Amortitzacions"};
            for (int i = 0; i < kExpenseAccounts; ++i)
                db.execute(
                    QStringLiteral("insert into %1 (Grup, NomGrup, NomCompte, Tipus) values (60, 'Gastos', ?, '')")
                        .arg(QLatin1String(tables[i % 5])),
                    {QStringLiteral("Gasto %1").arg(i)});
            t.commit();
        }
        {
            dao::Database db = dao::Database::open(dir / "FrasOUT.mdb");
            dao::Transaction t(db);
            dao::Statement s
                = db.prepare(QStringLiteral("insert into FrasOut (Ordre, data, Client, NomClient, Base1, Iva1, RE1, "
                                            "Retencio, TOTAL, NomCompte) values (?, ?, 1, 'Clientes varios', ?, ?, "
                                            "?, ?, ?, ?)"));
            // Days stop at 28 so that the date exists in each month. Invoice 12 falls on 13
            // January 2008 under Ingreso 2. As 10 and 12 are both even, an account has invoices in
            // only six of the months, and the others must come out as zero.
            for (int i = 1; i <= n; ++i)
                s.bind({i, Date(2008, 1 + i % 12, 1 + i % 28), units(100), units(21), units(i % 2), units(i % 5),
                           units(121 + i % 2 - i % 5), QStringLiteral("Ingreso %1").arg(i % kIncomeAccounts)})
                    .execute();
            t.commit();
        }
        {
            dao::Database db = dao::Database::open(dir / "FrasIN.mdb");
            dao::Transaction t(db);
            dao::Statement s = db.prepare(QStringLiteral("insert into FrasIN (Ordre, data, Base1, Iva1, Retencio, "
                                                         "TOTAL, NomCompte) values (?, ?, ?, ?, ?, ?, ?)"));
            // The total is 9 above base plus tax less the withheld amount, which leaves 9 exempt
            // on every invoice. Invoice 8 withholds 1 and totals 129, and 129 + 1 - 121 = 9.
            for (int i = 1; i <= n; ++i)
                s.bind({i, Date(2008, 1 + i % 12, 1 + i % 28), units(100), units(21), units(i % 7), units(130 - i % 7),
                           QStringLiteral("Gasto %1").arg(i % kExpenseAccounts)})
                    .execute();
            t.commit();
        }
        // This first run must come before any BareStatement is built, since that reads the table
        // and view definitions out of the file made here.
        results::runStatement(explotaYear(), 1, 12); // explota.mdb made
    }
    results::ExplotaYear explotaYear() const { return {company.yearContext(), 2008, false}; }
    fs::path file(const char *name) const { return company.yearFile(name); }
};

StatementYear &statementYear(int n)
{
    return benchsupport::oneAtATime<StatementYear>(n);
}

void statement(benchmark::State &state, int n)
{
    StatementYear &y = statementYear(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(results::runStatement(y.explotaYear(), 1, 12));
}

// The view is not among them: it is read, dropped and made again on its own.
const char *const kTables[] = {"explota", "COMPTES", "GransGrups", "RESULTATS"};

// The month columns "01".."12" as the expression gives each (%1 the month).
std::string months(const std::string &expr, const char *separator = ", ")
{
    // In the expression %m becomes the two-digit month and %n the plain number: for March, "03"
    // and 3. So r%n joined with " + " gives r1 + r2 and so on to r12.
    std::string out;
    for (int m = 1; m <= 12; ++m) {
        std::string e = expr;
        const std::string mm = (m < 10 ? "0" : "") + std::to_string(m);
        // Every occurrence is replaced, and the search ends because the digits put in hold no
        // percent sign.
        for (std::size_t at; (at = e.find("%m")) != std::string::npos;)
            e.replace(at, 2, mm);
        for (std::size_t at; (at = e.find("%n")) != std::string::npos;)
            e.replace(at, 2, std::to_string(m));
        out += (m > 1 ? separator : "") + e;
    }
    return out;
}

// One account kind's rows: each account of COMPTES that the condition keeps,
// in the order of its name, with its sum of each month.
std::string accountRows(const std::string &situacio, const std::string &amounts)
{
    // The amounts come in as one row per account name and month, and the CASE turns them into
    // twelve columns. The left join keeps an account without invoices, with zeros through
    // coalesce. Grouping by rowid keeps two accounts of the same name as separate rows. The
    // insertion order matters too, since the results later tell income from expense by Ordre.
    return "INSERT INTO explota (Grup, NomGrup, Compte, NomCompte, Tipus, " + months("\"%m\"")
        + ", TOTAL) SELECT c.Grup, c.NomGrup, c.Compte, c.NomCompte, c.Tipus, "
        + months("coalesce(sum(CASE WHEN s.m = %n THEN s.imp END), 0)")
        + ", coalesce(sum(s.imp), 0) FROM COMPTES c LEFT JOIN (" + amounts + ") s ON c.NomCompte = s.n WHERE "
        + situacio + " GROUP BY c.rowid ORDER BY c.NomCompte, c.rowid";
}

// What the total holds, with the withheld amount added back, beyond the bases and taxes. A null
// counts as zero, as otherwise a single empty column would make the whole amount null.
const std::string kExempt
    = "coalesce(TOTAL, 0) + coalesce(Retencio, 0) - (coalesce(Base1, 0) + coalesce(Base2, 0) + coalesce(Base3, 0) + "
      "coalesce(Base4, 0) + coalesce(Iva1, 0) + coalesce(Iva2, 0) + coalesce(Iva3, 0) + coalesce(Iva4, 0))";

// The statement's work as SQLite itself runs it, given the tables' and the
// view's definitions as the program makes them.
struct BareStatement {
    // The schema is every definition joined into one script, ready to run at once; the view is a
    // single statement, empty if the file has none.
    std::string schema, view;
    explicit BareStatement(const StatementYear &y)
    {
        Bare b(y.file("explota.mdb"));
        for (const char *t : kTables) {
            // Asking by tbl_name brings a table's indexes along with the table itself. SQLite's
            // automatic indexes have a null sql and are left out, as they come back with the
            // table.
            sqlite3_stmt *st = b.prepare(
                ("SELECT sql FROM sqlite_master WHERE tbl_name = '" + std::string(t) + "' AND sql IS NOT NULL")
                    .c_str());
            while (sqlite3_step(st) == SQLITE_ROW)
                schema += std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + "; ";
            sqlite3_finalize(st);
        }
        sqlite3_stmt *st = b.prepare("SELECT sql FROM sqlite_master WHERE name = 'InformeExplota'");
        if (sqlite3_step(st) == SQLITE_ROW)
            view = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    // Each run drops and refills everything in one transaction, so it can be repeated on the same
    // files and ends in the same state. Unqualified table names mean explota.mdb, the main
    // database; the others are reached by the names they are attached under.
    void run(const StatementYear &y) const
    {
        Bare b(y.file("explota.mdb"));
        b.attach(y.file("Comptes.mdb"), "comptes");
        b.attach(y.file("FrasOUT.mdb"), "frasout");
        b.attach(y.file("FrasIN.mdb"), "frasin");
        b.exec("BEGIN IMMEDIATE");
        for (const char *t : kTables)
            b.exec("DROP TABLE " + std::string(t));
        b.exec(schema);
        // IS NOT compares nulls as values, so a null amount is rewritten too, while rows already
        // right are not touched. It has to precede the expense rows, whose sums read Exempta.
        b.exec("UPDATE frasin.FrasIN SET Exempta = " + kExempt + " WHERE Exempta IS NOT " + kExempt);
        b.exec("INSERT INTO GransGrups (NomGrup, VoD) VALUES ('INGRESOS', '0'), ('GASTOS', '1')");
        // Source table, situacio and VoD of each account kind. Only A is income, and VoD matches
        // the two groups inserted just above.
        const char *const kinds[][3] = {{"Ingresos", "A", "0"}, {"Compres", "B", "1"}, {"Serveis", "C", "1"},
            {"Personal", "D", "1"}, {"Tributs", "E", "1"}, {"Amortitzacions", "F", "1"}};
        for (const auto &k : kinds)
            b.exec("INSERT INTO COMPTES (Grup, NomGrup, Compte, NomCompte, Tipus, situacio, VoD) SELECT Grup, "
                   "NomGrup, Compte, NomCompte, Tipus, '"
                + std::string(k[1]) + "', '" + k[2] + "' FROM comptes." + k[0] + " ORDER BY NomCompte");
        // Characters 6 and 7 of a date are its month: '2008-03-14' gives '03', cast to 3 so that
        // it equals the plain number in the CASE.
        const std::string month = "cast(substr(data, 6, 2) AS integer) AS m, ";
        // The unary plus keeps SQLite from using an index on data for the range. The bounds
        // compare as text, which follows date order in this year-first form.
        const std::string year = " WHERE +data BETWEEN '2008-01-01' AND '2008-12-31' GROUP BY NomCompte, m";
        // Income is the total without its taxes and with the withheld amount added back. Invoice
        // 12 totals 119, so it gives 119 - 21 - 0 + 2 = 100. These rows go in before the expenses
        // to take the lowest Ordre values.
        b.exec(accountRows("c.situacio = 'A'",
            "SELECT NomCompte AS n, " + month
                + "coalesce(sum(TOTAL), 0) - coalesce(sum(Iva1), 0) - coalesce(sum(Iva2), 0) - coalesce(sum(Iva3), 0) "
                  "- coalesce(sum(RE1), 0) - coalesce(sum(RE2), 0) - coalesce(sum(RE3), 0) + "
                  "coalesce(sum(Retencio), 0) AS imp FROM frasout.FrasOut"
                + year));
        // The null test is needed because a null situacio compared with 'A' gives null, and the
        // account would be lost. Each invoice adds its base and exempt amount, here 100 + 9 = 109.
        b.exec(accountRows("(c.situacio IS NULL OR c.situacio <> 'A')",
            "SELECT NomCompte AS n, " + month
                + "coalesce(sum(Base1), 0) + coalesce(sum(Base2), 0) + coalesce(sum(Base3), 0) + "
                  "coalesce(sum(Exempta), 0) + coalesce(sum(Base4), 0) AS imp FROM frasin.FrasIN"
                + year));
        // Each month's result: the income rows (the first ones) less the expense rows.
        std::string running, sum;
        // Builds the accumulated columns as text: after March, sum is "r1 + r2 + r3" and running
        // is "r1, r1 + r2, r1 + r2 + r3".
        for (int m = 1; m <= 12; ++m) {
            sum += (m > 1 ? " + r" : "r") + std::to_string(m);
            running += (m > 1 ? ", " : "") + sum;
        }
        // The values follow the column list: twelve months, their total, twelve accumulated
        // results. The inner count gives the number of income accounts, so with 10 of them rows up
        // to Ordre 10 are added and rows 11 to 60 subtracted. This holds only while Ordre numbers
        // the rows from 1 in insertion order.
        b.exec("INSERT INTO RESULTATS (" + months("\"%m\"") + ", TOTAL, " + months("AC%m") + ") SELECT " + months("r%n")
            + ", " + months("r%n", " + ") + ", " + running + " FROM (SELECT "
            + months("coalesce(sum(CASE WHEN Ordre <= i THEN \"%m\" ELSE -\"%m\" END), 0) AS r%n")
            + " FROM explota, (SELECT count(*) AS i FROM COMPTES WHERE situacio = 'A'))");
        // Dropping the tables leaves the view standing, and creating it again would fail while its
        // name is taken.
        b.exec("DROP VIEW IF EXISTS InformeExplota");
        b.exec(view);
        b.exec("COMMIT");
    }
};

// Whether the bare statements leave the tables as the statement leaves them.
bool sameTables(const StatementYear &y, const BareStatement &bare)
{
    // The program's tables are made first and copied aside, because the bare run then drops and
    // refills the very same ones.
    results::runStatement(y.explotaYear(), 1, 12);
    const fs::path kept = y.company.root() / "explota_kept.db";
    fs::remove(kept);
    dao::Database::create(kept);
    {
        // This connection lives in its own scope, so it is closed before the bare run opens the
        // file and drops the tables.
        Bare b(y.file("explota.mdb"));
        b.attach(kept, "kept");
        for (const char *t : kTables)
            b.exec("CREATE TABLE kept." + std::string(t) + " AS SELECT * FROM main." + t);
    }
    bare.run(y);
    Bare b(y.file("explota.mdb"));
    b.attach(kept, "kept");
    bool same = true;
    // EXCEPT only finds rows of the new table that the kept one lacks. If 59 of 60 rows were there
    // and right it would find nothing, so the counts are compared as well. The order of the rows
    // is not compared.
    for (const std::string t : kTables)
        same = same && b.number("SELECT count(*) FROM main." + t) == b.number("SELECT count(*) FROM kept." + t)
            && b.number("SELECT count(*) FROM (SELECT * FROM main." + t + " EXCEPT SELECT * FROM kept." + t + ")") == 0;
    // The kept file is let go by the connection before it is deleted.
    b.exec("DETACH kept");
    fs::remove(kept);
    return same;
}

void bareStatement(benchmark::State &state, int n)
{
    StatementYear &y = statementYear(n);
    const BareStatement bare(y);
    // Checked once per size and outside the loop. On a difference the benchmark fails without
    // timing anything, since a time for other work would be no yardstick.
    if (!sameTables(y, bare)) {
        benchsupport::fail(state, "the bare statements do not leave the statement's tables");
        return;
    }
    for (auto _ : state)
        bare.run(y);
}

// Every received invoice's exempt amount wrong before each run, so that both
// sides write every row.
void spoilExemptAmounts(const StatementYear &y)
{
    // Zero is wrong for every row only because the year's invoices are all made with 9 exempt.
    // With an invoice whose right amount is zero, the rewrite would skip that row.
    Bare b(y.file("FrasIN.mdb"));
    b.exec("UPDATE FrasIN SET Exempta = 0");
}

// Spoiling is kept out of the time by the pause, but opening the databases and committing are
// counted, as they are in the bare rewrite below.
void exemptRewrite(benchmark::State &state, int n)
{
    StatementYear &y = statementYear(n);
    for (auto _ : state) {
        state.PauseTiming();
        spoilExemptAmounts(y);
        state.ResumeTiming();
        dao::Database db = results::openExplota(y.company.yearContext());
        dao::Transaction t(db);
        results::Exempta_Factures(db, false);
        t.commit();
    }
}

void bareExemptRewrite(benchmark::State &state, int n)
{
    StatementYear &y = statementYear(n);
    for (auto _ : state) {
        state.PauseTiming();
        spoilExemptAmounts(y);
        state.ResumeTiming();
        Bare b(y.file("FrasIN.mdb"));
        // The same expression both sets the amount and picks the rows, in a transaction of its
        // own, so the commit is part of the measure.
        b.exec("BEGIN IMMEDIATE; UPDATE FrasIN SET Exempta = " + kExempt + " WHERE Exempta IS NOT " + kExempt
            + "; COMMIT");
    }
}

} // namespace

// The four benchmarks listed take the invoice count as an argument and are run at both sizes. The
// balance and its bare queries have a fixed size and are registered where they are defined.
int main(int argc, char **argv)
{
    return benchsupport::runAtSizes(argc, argv,
        {
            {"statement", statement},
            {"bareStatement", bareStatement},
            {"exemptRewrite", exemptRewrite},
            {"bareExemptRewrite", bareExemptRewrite},
        },
        {10000, 100000}, benchsupport::letDataGo);
}
