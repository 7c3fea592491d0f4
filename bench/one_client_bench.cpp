// The roads that look invoices up by number, over a year where one client
// (and one supplier) holds every invoice, at 10,000 and 100,000 invoices,
// each beside its bare statements on SQLite itself (the same statements, the
// values bound by hand, in the same transactions). Each road should stay
// within three times of its bare statements, and its 100,000 figure within
// twelve times of its 10,000 one: a plan on the party's index would read all
// of the party's invoices for each row written, and grow with the square.
//
// The import (its movements without their year, every receivable due on a
// date), the movement-year fill and the fill from the portfolio, pinned to
// one core, load 3 to 5, median of five runs, at 10,000 and 100,000: 377
// against 293 ms and 4408 against 2749 ms; 34.3 against 16.7 ms and 232
// against 129 ms; 38.2 against 21.8 ms and 481 against 330 ms (the fill
// stood at 73 to 917 times while its table of invoices found had no key).
// With the import deciding every year's rows and flags, load 8 to 10, median
// of three runs: 429 against 183 ms and 4261 against 2018 ms (2.3 and 2.1
// times); before it, in the same hour, 2.0 and 1.5 to 2.0 times.
//
// The overview narrowed to the one client, read in one pass, medians of
// seven to eleven runs interleaved with the bare side, pinned to one core:
// 7.7 against 4.9 ms and 126 against 90 ms (1.6 and 1.4 times). Before the
// program kept freed memory for the next list (text::keepFreedMemory()),
// the 10,000 figure read 13.7 to 15.0 against 4.7 to 5.0 ms (2.8 to 3.1
// times), most of what it added being the list's lines written to pages
// handed back and faulted in again.
//
// The next year made with its carried balances (each party at what the year
// closes, what its ledger lists that no close counts kept to tell), medians
// of five runs, three rounds interleaved with the bare side and with the
// build before the carry (which summed each party's portfolio rows in SQL,
// whether or not the treasury followed the invoice), pinned to one core,
// load 3 to 4: 42.6 to 43.2 against 12.8 to 13.1 ms and 160 to 163 against
// 109 to 113 ms (3.3 and 1.5 times); the build before, 26.4 to 27.2 against
// 11.6 to 12.0 ms and 67 to 69 against 116 ms (2.3 and 0.6 times). In a
// quieter hour, 26.7 against 6.8 ms and 104 against 68 ms (3.9 and 1.5
// times). Each close reads the year's invoices and its side's portfolio
// rows of the year once, the rows' number and party from an index that
// holds both, and matches them by number and party in one pass; it sums
// the year's movements in SQL. Asking SQL for the invoices with a row
// (EXISTS on that index, each look-up weighing the year and the side) took
// 13.4 ms where the pass takes 5.4 for the client's side. A file without
// free pages is copied as its bytes under its read lock and checked where
// they are read; the new year's files are opened once for all the
// creation's steps, keep their journal in memory and wait for the disk
// once, before the year is put in place; SQLite counts no memory. Medians
// of five runs, in turn with the bare side, pinned to one core: 2.2 to 2.7
// times at 10,000 (26.3 to 30.3 against 10.0 to 12.9 ms in a slow hour)
// and 1.26 at 100,000 (140 against 111 ms). What is left at 10,000 is the
// two closes, 58% of the creation (each reads its side's invoices cold, as
// the bare side's update does; the client's also its 10,000 portfolio
// rows, the supplier's names each invoice no treasury followed), and the
// creation's own steps: the new invoice files, the three copies checked,
// the treasury completed, the marks. The bare side copies the files and
// runs one statement a register.
//
// The overview window opened on the client (its party lists, totals, rows
// and the years told), medians of three runs, three runs interleaved with the
// build before, pinned to one core, load 7 to 8: 27.6 to 43.8 against 7.0 to
// 12.9 ms (3.4 to 3.9 times) and 193 to 349 against 80 to 141 ms (2.4 to 2.5
// times). It stood at 118 to 171 against 6.2 to 10.3 ms and 1128 to 1814
// against 89 to 149 ms (12 to 19 times) while the grid took its rows one by
// one, each fitting the columns again, each amount and date made of a string
// for each part, and the totals sorted every row to group them. With its
// lists, rows, totals and years away read at once through one opening of
// each file, the shown side's totals summed from its rows, medians of five
// runs, three and then four runs interleaved with the build before, pinned
// to one core, in two sessions: 16.8 to 17.9 against 6.2 to 6.8 ms and 24.3
// to 25.6 against 10.0 to 10.5 ms (2.4 to 2.7 times), and 137 to 220
// against 76 to 126 ms (1.4 to 1.9 times); the build before, interleaved,
// 3.2 to 3.6 and 1.8 to 2.5 times. What is left at 10,000 beside the bare
// read is the rows made values and then texts, the grid's measure of its
// widest texts, the other side's totals and the painting.
//
// Run pinned to one core: taskset -c 2 build/bench/one_client_bench
// The sizes run one after the other, each year built once.
#include "bench/bare_sqlite.h"
#include "bench/bench_support.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/dao/database.h"
#include "platform/forms/flex_grid.h"
#include "purchases/purchase_reopen.h"
#include "purchases/purchase_save.h"
#include "queries/search.h"
#include "sales/invoice_save.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_create.h"
#include "store/treasury_db.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"
#include "treasury/FormCarteraRecibos.h"
#include "treasury/portfolio_overview.h"
#include "treasury/posting.h"
#include "treasury/undo.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using text::Currency;
using text::Date;

// Movements undone one by one (each its own transaction) out of the posted list.
constexpr int kUndone = 200;
// Invoices saved one by one into the year, and reopened.
constexpr int kSaved = 50;

const Date kDay(2008, 3, 1);

// The year's files a road writes, copied aside so each run starts from them.
struct Snapshot {
    fs::path folder;
    std::vector<fs::path> files;
    void take(const fs::path &to, const std::vector<fs::path> &from)
    {
        folder = to;
        files = from;
        fs::create_directories(folder);
        for (const fs::path &f : files)
            fs::copy_file(f, folder / f.filename(), fs::copy_options::overwrite_existing);
    }
    void restore() const
    {
        for (const fs::path &f : files)
            fs::copy_file(folder / f.filename(), f, fs::copy_options::overwrite_existing);
    }
};

struct Year {
    int n = 0;
    testsupport::TestCompany company;
    Snapshot staged, posted;
    fs::path exchangeFile;

    explicit Year(int invoices)
        : n(invoices)
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        company.build(o);
        {
            dao::Database db = dao::Database::open(company.yearFile("gest.mdb"));
            dao::Transaction t(db);
            for (int i = 0; i < 2; ++i) {
                db.execute(QStringLiteral("INSERT INTO Clients (nom) VALUES ('Clientes varios')"));
                testsupport::writeByHand(
                    db, QStringLiteral("INSERT INTO Proveidors (nom) VALUES ('Suministros Peña')"));
            }
            t.commit();
        }
        {
            dao::Database db = dao::Database::open(company.yearFile("FrasOUT.mdb"));
            dao::Transaction t(db);
            dao::Statement s = db.prepare(QStringLiteral(
                "INSERT INTO FrasOut (Ordre, data, Client, NomClient, Base1, Iva1, TIva1, TOTAL, Descripcio, Grup, "
                "NomGrup, Compte, NomCompte) VALUES (?, ?, 1, 'Clientes varios', ?, ?, 16, ?, ?, 70, 'Ingresos', 1, "
                "'Ventas')"));
            for (int i = 1; i <= n; ++i)
                s.bind({i, kDay, Currency::fromUnits(100), Currency::fromUnits(16), Currency::fromUnits(116),
                           QStringLiteral("A-%1").arg(i)})
                    .execute();
            t.commit();
        }
        {
            dao::Database db = dao::Database::open(company.yearFile("FrasIN.mdb"));
            dao::Transaction t(db);
            dao::Statement s = db.prepare(QStringLiteral(
                "INSERT INTO FrasIN (Ordre, data, Proveidor, NomProveidor, Base1, Iva1, TipusIva1, TOTAL, descripcio, "
                "Grup, NomGrup, Compte, NomCompte, Periode) VALUES (?, ?, 1, 'Suministros Peña', ?, ?, 16, ?, ?, 62, "
                "'Servicios', 1, 'Luz', '1T')"));
            for (int i = 1; i <= n; ++i)
                s.bind({i, kDay, Currency::fromUnits(100), Currency::fromUnits(16), Currency::fromUnits(116),
                           QStringLiteral("P-%1").arg(i)})
                    .execute();
            t.commit();
        }
        {
            // Every receivable staged whole for the next posting, each due on a date.
            dao::Database db = dao::Database::open(company.companyFile("cartera.mdb"));
            dao::Transaction t(db);
            dao::Statement s = db.prepare(QStringLiteral(
                "INSERT INTO cartera (data, cliente, In_Out, Ejercicio, Factura, Total, Pendiente, FrasOut, Temporal, "
                "Borrador, Vencimiento) VALUES (?, 1, 'Out', '2008', ?, ?, 0, ?, ?, 's', ?)"));
            for (int i = 1; i <= n; ++i)
                s.bind({kDay, QStringLiteral("A-%1").arg(i), Currency::fromUnits(116), i, Currency::fromUnits(116),
                           Date(2008, 4, 1 + i % 28)})
                    .execute();
            t.commit();
        }
        staged.take(company.root() / "staged", files());
        // The list as a posting leaves it, for the undo and the exchange file,
        // written here so the set-up does not hang on the posting measured.
        {
            dao::Database db = dao::Database::open(company.yearFile("tesorer.mdb"));
            db.attach(company.yearFile("FrasOUT.mdb"), QStringLiteral("frasout"));
            db.attach(company.companyFile("cartera.mdb"), QStringLiteral("cartera"));
            dao::Transaction t(db);
            testsupport::writeByHand(db,
                QStringLiteral(
                    "INSERT INTO main.movimientos (Id, data, entidad, cliente, FrasOut, Ejercicio, concepto, D, H) "
                    "SELECT FrasOut, '2008-06-01', 1, cliente, FrasOut, Ejercicio, 'N/Fra. ' || Factura, Temporal, 0 "
                    "FROM cartera.cartera ORDER BY FrasOut"));
            db.execute(QStringLiteral("UPDATE frasout.FrasOut SET Cobrada = -1, Marca = -1"));
            db.execute(QStringLiteral("DELETE FROM cartera.cartera"));
            t.commit();
        }
        posted.take(company.root() / "posted", files());
        // The exchange file of an older program: its movements without their year.
        testsupport::writeByHand(dao::Database::open(company.yearFile("tesorer.mdb")),
            QStringLiteral("UPDATE movimientos SET Ejercicio = NULL"));
        exchangeFile = company.root() / "year.dat";
        exchange::exportYear(company.yearContext(), exchangeFile,
            {QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"), QStringLiteral("/"), QStringLiteral("1")},
            {}, {});
        posted.restore();
    }

    std::vector<fs::path> files() const
    {
        return {company.companyFile("cartera.mdb"), company.yearFile("tesorer.mdb"), company.yearFile("FrasOUT.mdb"),
            company.yearFile("FrasIN.mdb"), company.yearFile("gest.mdb"), company.yearFile("Comptes.mdb"),
            company.yearFile("Supl.mdb")};
    }
    store::YearContext ctx() const { return company.yearContext(); }
};

Year &year(int n)
{
    return benchsupport::oneAtATime<Year>(n);
}

using benchsupport::Bare;
using benchsupport::run;

// ---- posting

void posting(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        state.PauseTiming();
        y.staged.restore();
        state.ResumeTiming();
        const auto r
            = treasury::postDraft(y.ctx(), {treasury::Side::Receivables, 1, Date(2008, 6, 1), QStringLiteral("2008")});
        if (r.posted != n)
            benchsupport::fail(state, "not every row was posted");
    }
}

void barePosting(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        state.PauseTiming();
        y.staged.restore();
        state.ResumeTiming();
        Bare b(y.company.companyFile("cartera.mdb"));
        b.attach(y.company.yearFile("tesorer.mdb"), "tesorer");
        b.attach(y.company.yearFile("FrasOUT.mdb"), "frasout");
        b.exec("BEGIN IMMEDIATE");
        struct Row {
            sqlite3_int64 id, party, invoice;
            std::string factura;
        };
        std::vector<Row> rows;
        sqlite3_stmt *read = b.prepare("SELECT Id, cliente, FrasOut, Factura, Total, Pendiente, Temporal, Ejercicio "
                                       "FROM main.cartera WHERE Borrador = 's' AND In_Out = 'Out' ORDER BY Id DESC");
        while (sqlite3_step(read) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(read, 0), sqlite3_column_int64(read, 1), sqlite3_column_int64(read, 2),
                reinterpret_cast<const char *>(sqlite3_column_text(read, 3))});
        sqlite3_finalize(read);
        sqlite3_stmt *insert = b.prepare("INSERT INTO tesorer.movimientos (data, entidad, cliente, FrasOut, Ejercicio, "
                                         "concepto, D, H) VALUES ('2008-06-01', 1, ?, ?, '2008', ?, 1160000, 0)");
        sqlite3_stmt *settle
            = b.prepare("UPDATE frasout.FrasOut SET Cobrada = -1, Marca = -1 WHERE Ordre = ? AND +Client = ?");
        sqlite3_stmt *remove = b.prepare("DELETE FROM main.cartera WHERE Id = ?");
        for (const Row &r : rows) {
            run(insert, r.party, r.invoice, ("N/Fra. " + r.factura).c_str());
            run(settle, r.invoice, r.party);
            run(remove, r.id);
        }
        for (sqlite3_stmt *s : {insert, settle, remove})
            sqlite3_finalize(s);
        b.exec("COMMIT");
        if (static_cast<int>(rows.size()) != n)
            benchsupport::fail(state, "the staged rows were not read");
    }
}

// ---- undo of the posted list: its last movements deleted one by one, each
// invoice back into the portfolio whole

void undo(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        state.PauseTiming();
        y.posted.restore();
        state.ResumeTiming();
        for (int id = n; id > n - kUndone; --id) {
            treasury::MovementDeletion d;
            d.id = id;
            d.receivableBack = true;
            if (!treasury::deleteMovement(y.ctx(), d, QStringLiteral("2008")).found)
                benchsupport::fail(state, "a movement was missing");
        }
    }
}

void bareUndo(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        state.PauseTiming();
        y.posted.restore();
        state.ResumeTiming();
        for (int id = n; id > n - kUndone; --id) {
            Bare b(y.company.yearFile("tesorer.mdb"));
            sqlite3_stmt *read = b.prepare("SELECT Id, data, entidad, cliente, proveedor, FrasOut, FrasIn, Supl, "
                                           "Otros, concepto, D, H, Ejercicio FROM movimientos WHERE Id = ?");
            sqlite3_bind_int64(read, 1, id);
            if (sqlite3_step(read) != SQLITE_ROW)
                benchsupport::fail(state, "a movement was missing");
            const sqlite3_int64 client = sqlite3_column_int64(read, 3), invoice = sqlite3_column_int64(read, 5);
            sqlite3_finalize(read);
            b.attach(y.company.companyFile("cartera.mdb"), "cartera");
            b.attach(y.company.yearFile("FrasOUT.mdb"), "frasout");
            sqlite3_stmt *inv = b.prepare(
                "SELECT Ordre, data, Client, Descripcio, TOTAL FROM frasout.FrasOut WHERE Ordre = ? AND +Client = ?");
            run(inv, invoice, client);
            sqlite3_finalize(inv);
            b.exec("BEGIN IMMEDIATE");
            sqlite3_stmt *s = b.prepare("UPDATE frasout.FrasOut SET Cobrada = 0 WHERE Ordre = ? AND +Client = ?");
            run(s, invoice, client);
            sqlite3_finalize(s);
            s = b.prepare("DELETE FROM main.movimientos WHERE FrasOut = ? AND FrasOut <> 0 AND cliente = ? AND "
                          "coalesce(nullif(Ejercicio, ''), '2008') = '2008'");
            run(s, invoice, client);
            sqlite3_finalize(s);
            s = b.prepare("DELETE FROM cartera.cartera WHERE FrasOut = ? AND FrasOut <> 0 AND cliente = ? AND "
                          "Ejercicio = '2008' AND In_Out = 'Out'");
            run(s, invoice, client);
            sqlite3_finalize(s);
            s = b.prepare("INSERT INTO cartera.cartera (data, cliente, In_Out, Ejercicio, Factura, Total, FrasOut) "
                          "VALUES ('2008-03-01', ?, 'Out', '2008', 'A', 1160000, ?)");
            run(s, client, invoice);
            sqlite3_finalize(s);
            s = b.prepare("DELETE FROM main.movimientos WHERE Id = ?");
            run(s, sqlite3_int64(id));
            sqlite3_finalize(s);
            b.exec("COMMIT");
        }
    }
}

// ---- the import of the year's exchange file (the list posted, its
// movements without their year) into the year with every receivable still
// staged and due on a date, with its movement-year fill, checked and written
// as the exchange window does: no row kept by the check

void import(benchmark::State &state, int n)
{
    Year &y = year(n);
    const exchange::ImportChoice everything {true, false, false, false, QStringLiteral("ora\\Ke")};
    for (auto _ : state) {
        state.PauseTiming();
        y.staged.restore();
        state.ResumeTiming();
        const exchange::ImportPlan plan
            = exchange::checkFile(y.ctx(), y.exchangeFile, everything, exchange::KeepRows::No);
        if (!plan.clean()) {
            benchsupport::fail(state, "the file was refused");
            break;
        }
        exchange::writePlan(y.ctx(), plan, {});
    }
}

// The same rows emptied and inserted with one prepared statement a table in
// one transaction, then the fill's statements, as the import runs them.
void bareImport(benchmark::State &state, int n)
{
    Year &y = year(n);
    const char *const tables[][3] = {{"frasout", "FrasOut", "FrasOUT.mdb"}, {"frasin", "FrasIN", "FrasIN.mdb"},
        {"tesorer", "movimientos", "tesorer.mdb"}, {"cartera", "cartera", "cartera.mdb"}};
    for (auto _ : state) {
        state.PauseTiming();
        y.staged.restore();
        state.ResumeTiming();
        Bare b(y.company.yearFile("gest.mdb"));
        for (const auto &t : tables) {
            const fs::path f = std::string(t[0]) == "cartera" ? y.company.companyFile(t[2]) : y.company.yearFile(t[2]);
            b.attach(f, t[0]);
            b.attach(y.posted.folder / t[2], (std::string("old_") + t[0]).c_str());
        }
        b.exec("BEGIN IMMEDIATE");
        for (const auto &t : tables) {
            const std::string table = std::string(t[0]) + "." + t[1];
            const std::string old = std::string("old_") + t[0] + "." + t[1];
            b.exec("DELETE FROM " + table);
            sqlite3_stmt *read = b.prepare(("SELECT * FROM " + old).c_str());
            const int columns = sqlite3_column_count(read);
            std::string marks = "?";
            for (int i = 1; i < columns; ++i)
                marks += ", ?";
            sqlite3_stmt *insert = b.prepare(("INSERT INTO " + table + " VALUES (" + marks + ")").c_str());
            while (sqlite3_step(read) == SQLITE_ROW) {
                for (int i = 0; i < columns; ++i)
                    sqlite3_bind_value(insert, i + 1, sqlite3_column_value(read, i));
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(read);
            sqlite3_finalize(insert);
        }
        b.exec("UPDATE tesorer.movimientos SET Ejercicio = NULL");
        b.exec("COMMIT");
        b.exec("UPDATE tesorer.movimientos SET Ejercicio = '2008' WHERE (Ejercicio IS NULL OR Ejercicio = '') AND "
               "FrasOut <> 0 AND EXISTS (SELECT 1 FROM frasout.FrasOut f WHERE f.Ordre = movimientos.FrasOut AND "
               "+f.Client = movimientos.cliente)");
        b.exec("UPDATE tesorer.movimientos SET Ejercicio = '2008' WHERE (Ejercicio IS NULL OR Ejercicio = '') AND "
               "FrasIn <> 0 AND EXISTS (SELECT 1 FROM frasin.FrasIN f WHERE f.Ordre = movimientos.FrasIn AND "
               "+f.Proveidor = movimientos.proveedor)");
    }
}

// ---- the movement-year fill alone, every movement of the posted list without its year

void clearMovementYears(const Year &y)
{
    dao::Database db = dao::Database::open(y.company.yearFile("tesorer.mdb"));
    testsupport::writeByHand(db, QStringLiteral("UPDATE movimientos SET Ejercicio = NULL"));
}

void movementYears(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        state.PauseTiming();
        y.posted.restore();
        clearMovementYears(y);
        state.ResumeTiming();
        store::fillMovementYears(y.ctx());
    }
}

void bareMovementYears(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        state.PauseTiming();
        y.posted.restore();
        clearMovementYears(y);
        state.ResumeTiming();
        Bare b(y.company.yearFile("tesorer.mdb"));
        b.attach(y.company.yearFile("FrasOUT.mdb"), "frasout");
        b.attach(y.company.yearFile("FrasIN.mdb"), "frasin");
        b.exec("UPDATE main.movimientos SET Ejercicio = '2008' WHERE (Ejercicio IS NULL OR Ejercicio = '') AND "
               "FrasOut <> 0 AND EXISTS (SELECT 1 FROM frasout.FrasOut f WHERE f.Ordre = movimientos.FrasOut AND "
               "+f.Client = movimientos.cliente)");
        b.exec("UPDATE main.movimientos SET Ejercicio = '2008' WHERE (Ejercicio IS NULL OR Ejercicio = '') AND "
               "FrasIn <> 0 AND EXISTS (SELECT 1 FROM frasin.FrasIN f WHERE f.Ordre = movimientos.FrasIn AND "
               "+f.Proveidor = movimientos.proveedor)");
    }
}

// ---- the movement-year fill from the portfolio: every movement's invoice is
// the namesake client's, whose rows of it stand in the portfolio under 2007

void movementsOfThePortfolio(const Year &y)
{
    dao::Database db = dao::Database::open(y.company.yearFile("tesorer.mdb"));
    db.attach(y.company.companyFile("cartera.mdb"), QStringLiteral("cartera"));
    dao::Transaction t(db);
    db.execute(QStringLiteral("UPDATE main.movimientos SET Ejercicio = NULL, cliente = 2"));
    testsupport::writeByHand(db,
        QStringLiteral("INSERT INTO cartera.cartera (data, cliente, In_Out, Ejercicio, Factura, Total, "
                       "Pendiente, FrasOut, Temporal, Borrador) SELECT data, 2, 'Out', '2007', concepto, D, "
                       "0, FrasOut, 0, 'n' FROM main.movimientos"));
    t.commit();
}

void portfolioYears(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        state.PauseTiming();
        y.posted.restore();
        movementsOfThePortfolio(y);
        state.ResumeTiming();
        store::fillMovementYears(y.ctx());
    }
}

void barePortfolioYears(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        state.PauseTiming();
        y.posted.restore();
        movementsOfThePortfolio(y);
        state.ResumeTiming();
        Bare b(y.company.yearFile("tesorer.mdb"));
        b.attach(y.company.companyFile("cartera.mdb"), "portfolio");
        b.exec("CREATE TEMP TABLE portfolio_years AS SELECT FrasOut AS number, cliente AS party, max(Ejercicio) AS "
               "year FROM portfolio.cartera WHERE In_Out = 'Out' AND Ejercicio <> '2008' GROUP BY FrasOut, cliente");
        b.exec("CREATE INDEX temp.portfolio_years_key ON portfolio_years (number, party)");
        b.exec("UPDATE main.movimientos SET Ejercicio = (SELECT p.year FROM temp.portfolio_years p WHERE p.number = "
               "movimientos.FrasOut AND p.party = movimientos.cliente) WHERE (Ejercicio IS NULL OR Ejercicio = '') AND "
               "FrasOut <> 0");
    }
}

// ---- saving and reopening an issued invoice

sales::IssuedInvoice issued(qint32 ordre)
{
    sales::IssuedInvoice inv;
    inv.Ordre = ordre;
    inv.data = Date(2008, 3, 14);
    inv.vencimiento = Date(2008, 4, 14);
    inv.client = 1;
    inv.nomClient = QStringLiteral("Clientes varios");
    inv.descripcio = QStringLiteral("A-%1").arg(ordre);
    inv.total = Currency::fromUnits(116);
    inv.base[0] = Currency::fromUnits(100);
    inv.iva[0] = inv.tiva[0] = Currency::fromUnits(16);
    inv.Grup = 70;
    inv.NomGrup = QStringLiteral("Ingresos");
    inv.Compte = 1;
    inv.NomCompte = QStringLiteral("Ventas");
    inv.treasury = true;
    return inv;
}

void issuedSaveReopen(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        state.PauseTiming();
        y.posted.restore();
        state.ResumeTiming();
        for (int i = 0; i < kSaved; ++i) {
            sales::IssuedInvoice inv = issued(0);
            inv.numbering = sales::InvoiceNumbering {};
            const qint32 saved = sales::saveIssuedInvoice(y.ctx(), QStringLiteral("2008"), inv).Ordre;
            const auto back = sales::readIssuedInvoice(y.ctx(), QStringLiteral("2008"), saved, true);
            if (!back)
                benchsupport::fail(state, "the invoice was not read back");
        }
    }
}

void bareIssuedSaveReopen(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        state.PauseTiming();
        y.posted.restore();
        state.ResumeTiming();
        for (int i = 0; i < kSaved; ++i) {
            sqlite3_int64 ordre = 0;
            {
                Bare b(y.company.yearFile("FrasOUT.mdb"));
                b.attach(y.company.yearFile("tesorer.mdb"), "tesorer");
                b.attach(y.company.companyFile("cartera.mdb"), "cartera");
                b.exec("BEGIN IMMEDIATE");
                sqlite3_stmt *next = b.prepare("SELECT COALESCE(MAX(Ordre), 0) + 1 FROM main.FrasOut");
                sqlite3_step(next);
                ordre = sqlite3_column_int64(next, 0);
                sqlite3_finalize(next);
                sqlite3_stmt *s = b.prepare(
                    "INSERT INTO main.FrasOut (Ordre, data, Client, NomClient, Base1, Iva1, TIva1, TOTAL, Descripcio, "
                    "Grup, NomGrup, Compte, NomCompte, Venciment) VALUES (?, '2008-03-14', 1, 'Clientes varios', "
                    "1000000, 160000, 160000, 1160000, ?, 70, 'Ingresos', 1, 'Ventas', '2008-04-14')");
                run(s, ordre, ("A-" + std::to_string(ordre)).c_str());
                sqlite3_finalize(s);
                s = b.prepare("INSERT INTO cartera.cartera (data, cliente, In_Out, Ejercicio, Factura, Total, FrasOut, "
                              "Vencimiento) VALUES ('2008-03-14', 1, 'Out', '2008', ?, 1160000, ?, '2008-04-14')");
                run(s, ("A-" + std::to_string(ordre)).c_str(), ordre);
                sqlite3_finalize(s);
                b.exec("COMMIT");
            }
            Bare b(y.company.yearFile("FrasOUT.mdb"));
            b.attach(y.company.yearFile("tesorer.mdb"), "tesorer");
            b.attach(y.company.companyFile("cartera.mdb"), "cartera");
            sqlite3_stmt *s = b.prepare("SELECT * FROM main.FrasOut WHERE Ordre = ?");
            run(s, ordre);
            sqlite3_finalize(s);
            s = b.prepare("SELECT entidad FROM tesorer.movimientos WHERE FrasOut = ? AND FrasOut <> 0 AND cliente = ? "
                          "ORDER BY Id");
            run(s, ordre, sqlite3_int64(1));
            sqlite3_finalize(s);
            s = b.prepare("SELECT Vencimiento FROM cartera.cartera WHERE FrasOut = ? AND FrasOut <> 0 AND cliente = ? "
                          "AND Ejercicio = '2008' AND In_Out = 'Out'");
            run(s, ordre, sqlite3_int64(1));
            sqlite3_finalize(s);
        }
    }
}

// ---- saving and reopening a received invoice

void receivedSaveReopen(benchmark::State &state, int n)
{
    Year &y = year(n);
    purchases::SaveSettings settings;
    settings.treasury = true;
    settings.Exercici = QStringLiteral("2008");
    settings.IVACompres = {Currency::fromUnits(4), Currency::fromUnits(7), Currency::fromUnits(16), Currency()};
    purchases::PurchaseRecord r;
    r.data = Date(2008, 3, 31);
    r.Proveidor = 1;
    r.NomProveidor = QStringLiteral("Suministros Peña");
    r.number = QStringLiteral("P-new");
    r.Grup = 62;
    r.NomGrup = QStringLiteral("Servicios");
    r.Compte = 1;
    r.NomCompte = QStringLiteral("Luz");
    r.Base[0] = Currency::fromUnits(100);
    r.Iva[0] = Currency::fromUnits(16);
    r.TOTAL = Currency::fromUnits(116);
    r.Vencimiento = Date(2008, 5, 30);
    for (auto _ : state) {
        state.PauseTiming();
        y.posted.restore();
        state.ResumeTiming();
        for (int i = 0; i < kSaved; ++i) {
            const qint32 saved = purchases::savePurchase(y.ctx(), settings, r).Ordre;
            if (!purchases::readStoredPurchase(y.ctx(), settings, QString::number(saved)))
                benchsupport::fail(state, "the invoice was not read back");
        }
    }
}

void bareReceivedSaveReopen(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        state.PauseTiming();
        y.posted.restore();
        state.ResumeTiming();
        for (int i = 0; i < kSaved; ++i) {
            sqlite3_int64 ordre = 0;
            {
                Bare b(y.company.yearFile("FrasIN.mdb"));
                b.attach(y.company.yearFile("tesorer.mdb"), "tesorer");
                b.attach(y.company.companyFile("cartera.mdb"), "cartera");
                b.exec("BEGIN IMMEDIATE");
                sqlite3_stmt *next = b.prepare("SELECT MAX(Ordre) FROM main.FrasIN");
                sqlite3_step(next);
                ordre = sqlite3_column_int64(next, 0) + 1;
                sqlite3_finalize(next);
                sqlite3_stmt *s = b.prepare(
                    "INSERT INTO main.FrasIN (TOTAL, Ordre, data, Proveidor, NomProveidor, Base1, Iva1, TipusIva1, "
                    "descripcio, Grup, NomGrup, Compte, NomCompte, Periode) VALUES (1160000, ?, '2008-03-31', 1, "
                    "'Suministros Peña', 1000000, 160000, 160000, 'P-new', 62, 'Servicios', 1, 'Luz', '1T')");
                run(s, ordre);
                sqlite3_finalize(s);
                s = b.prepare("INSERT INTO cartera.cartera (data, proveedor, In_Out, Ejercicio, Factura, Total, "
                              "FrasIn, Vencimiento) VALUES ('2008-03-31', 1, 'In', '2008', 'P-new', 1160000, ?, "
                              "'2008-05-30')");
                run(s, ordre);
                sqlite3_finalize(s);
                b.exec("COMMIT");
            }
            Bare b(y.company.yearFile("FrasIN.mdb"));
            b.attach(y.company.yearFile("tesorer.mdb"), "tesorer");
            b.attach(y.company.companyFile("cartera.mdb"), "cartera");
            sqlite3_stmt *s = b.prepare("SELECT * FROM main.FrasIN WHERE Ordre = ?");
            run(s, ordre);
            sqlite3_finalize(s);
            s = b.prepare("SELECT entidad FROM tesorer.movimientos WHERE FrasIn = ? AND proveedor = ? ORDER BY rowid "
                          "LIMIT 1");
            run(s, ordre, sqlite3_int64(1));
            sqlite3_finalize(s);
            s = b.prepare("SELECT Vencimiento FROM cartera.cartera WHERE FrasIn = ? AND Ejercicio = '2008' AND "
                          "proveedor = ? AND In_Out = 'In'");
            run(s, ordre, sqlite3_int64(1));
            sqlite3_finalize(s);
        }
    }
}

// ---- the portfolio overview narrowed to the one client, whose rows are all
// of its side: its rows of every year found in one statement, not row by row

void overviewOfTheClient(benchmark::State &state, int n)
{
    Year &y = year(n);
    y.staged.restore();
    for (auto _ : state) {
        const auto lines
            = treasury::overviewLines(y.ctx(), treasury::Side::Receivables, 1, treasury::OverviewOrder::Date);
        if (static_cast<int>(lines.size()) != n || lines.front().name.isEmpty())
            benchsupport::fail(state, "the client's rows were not read with their names");
        benchmark::DoNotOptimize(lines.data());
    }
}

void bareOverviewOfTheClient(benchmark::State &state, int n)
{
    Year &y = year(n);
    y.staged.restore();
    for (auto _ : state) {
        Bare b(y.company.companyFile("cartera.mdb"));
        b.attach(y.company.yearFile("gest.mdb"), "gest");
        sqlite3_stmt *s = b.prepare("SELECT c.Id, c.data, c.Vencimiento, r.nom, c.Factura, c.Total, c.Pendiente "
                                    "FROM cartera c LEFT JOIN gest.Clients r ON r.Client = c.cliente "
                                    "WHERE c.In_Out = 'Out' AND c.cliente = 1 ORDER BY c.data, c.Id");
        int rows = 0;
        std::string line;
        while (sqlite3_step(s) == SQLITE_ROW) {
            line.assign(reinterpret_cast<const char *>(sqlite3_column_text(s, 3)));
            line.append(reinterpret_cast<const char *>(sqlite3_column_text(s, 4)));
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 5) + sqlite3_column_int64(s, 6));
            ++rows;
        }
        sqlite3_finalize(s);
        if (rows != n)
            benchsupport::fail(state, "the client's rows were not read");
    }
}

// ---- the overview window opened on the one client's receivables: its party
// lists, its totals and every row in its grid; beside the same rows read bare
// into the grid's texts, each row's fields one tab-separated line, kept

void overviewWindow(benchmark::State &state, int n)
{
    Year &y = year(n);
    y.staged.restore();
    shell::app().ui.PantallesMaximitzades = true;
    treasury::FormCarteraRecibos &w = forms::form<treasury::FormCarteraRecibos>();
    const auto *grid = w.findChild<forms::FlexGrid *>(QStringLiteral("DbGrid1"));
    for (auto _ : state) {
        state.PauseTiming();
        w.hideForm();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w.showForm();
        QCoreApplication::processEvents();
        if (grid->rowCount() != n + 1 || grid->textMatrix(n, 3).isEmpty()) {
            benchsupport::fail(state, "the window did not show the client's rows with their names");
            break;
        }
    }
    w.unloadForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void bareOverviewTexts(benchmark::State &state, int n)
{
    Year &y = year(n);
    y.staged.restore();
    std::vector<std::string> lines;
    for (auto _ : state) {
        lines.clear();
        Bare b(y.company.companyFile("cartera.mdb"));
        b.attach(y.company.yearFile("gest.mdb"), "gest");
        sqlite3_stmt *s = b.prepare("SELECT c.Id, c.data, c.Vencimiento, r.nom, c.Factura, c.Total, c.Pendiente "
                                    "FROM cartera c LEFT JOIN gest.Clients r ON r.Client = c.cliente "
                                    "WHERE c.In_Out = 'Out' ORDER BY c.data, c.Id");
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string line;
            for (int i = 0; i < 7; ++i) {
                if (const unsigned char *t = sqlite3_column_text(s, i))
                    line.append(reinterpret_cast<const char *>(t));
                line.push_back('\t');
            }
            lines.push_back(std::move(line));
        }
        sqlite3_finalize(s);
        if (static_cast<int>(lines.size()) != n || lines.back().find("Clientes varios") == std::string::npos) {
            benchsupport::fail(state, "the client's rows were not read with their names");
            break;
        }
    }
}

// ---- the next year made from the year, its balances carried from where
// the year closed, where the one client holds every invoice

// The company folder's own files as they were before the year was made.
struct CompanyFiles {
    fs::path aside;
    std::vector<fs::path> files;
    void take(const fs::path &companyDir, const fs::path &to)
    {
        aside = to;
        fs::create_directories(aside);
        for (const fs::directory_entry &e : fs::directory_iterator(companyDir))
            if (e.is_regular_file()) {
                files.push_back(e.path());
                fs::copy_file(e.path(), aside / e.path().filename(), fs::copy_options::overwrite_existing);
            }
    }
    // The made year taken away, every file of the company folder as it was.
    void restore(const fs::path &companyDir, const char *made) const
    {
        fs::remove_all(companyDir / made);
        for (const fs::directory_entry &e : fs::directory_iterator(companyDir))
            if (e.is_regular_file() && std::find(files.begin(), files.end(), e.path()) == files.end())
                fs::remove(e.path());
        for (const fs::path &f : files)
            fs::copy_file(aside / f.filename(), f, fs::copy_options::overwrite_existing);
    }
};

void newYear(benchmark::State &state, int n)
{
    Year &y = year(n);
    y.staged.restore();
    const fs::path companyDir = y.company.companyDir();
    CompanyFiles before;
    before.take(companyDir, y.company.root() / "company_files");
    for (auto _ : state) {
        state.PauseTiming();
        before.restore(companyDir, "2009");
        state.ResumeTiming();
        shell::NewYear next;
        next.year = QStringLiteral("2009");
        const shell::CreatedYear made = shell::createFiscalYear(companyDir, next, shell::programTemplates());
        if (!made.creation.empty() || !made.completion.empty())
            benchsupport::fail(state, "the year was not made whole");
    }
    before.restore(companyDir, "2009");
}

// The year's files copied into the next year's folder, and one update of
// each register's balances from the year's invoices and movements grouped
// by party.
void bareNewYear(benchmark::State &state, int n)
{
    Year &y = year(n);
    y.staged.restore();
    const fs::path companyDir = y.company.companyDir();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(companyDir / "2009");
        state.ResumeTiming();
        fs::create_directories(companyDir / "2009");
        for (const fs::directory_entry &e : fs::directory_iterator(y.company.yearDir()))
            if (e.path().extension() == ".mdb")
                fs::copy_file(e.path(), companyDir / "2009" / e.path().filename());
        Bare b(companyDir / "2009" / "gest.mdb");
        b.attach(y.company.yearFile("FrasOUT.mdb"), "issued");
        b.attach(y.company.yearFile("FrasIN.mdb"), "received");
        b.attach(y.company.yearFile("tesorer.mdb"), "treasury");
        b.exec("UPDATE Clients SET Saldo = coalesce(Saldo, 0) + s.moved FROM (SELECT party, sum(a) AS moved FROM "
               "(SELECT Client AS party, TOTAL AS a FROM issued.FrasOut UNION ALL SELECT cliente, H - D FROM "
               "treasury.movimientos WHERE cliente <> 0) GROUP BY party) AS s WHERE s.party = Clients.client");
        b.exec("UPDATE Proveidors SET Saldo = coalesce(Saldo, 0) + s.moved FROM (SELECT party, sum(a) AS moved FROM "
               "(SELECT Proveidor AS party, -TOTAL AS a FROM received.FrasIn UNION ALL SELECT proveedor, H - D FROM "
               "treasury.movimientos WHERE proveedor <> 0) GROUP BY party) AS s WHERE s.party = Proveidors.proveidor");
    }
    fs::remove_all(companyDir / "2009");
}

// ---- the issued-invoice query of the one client: every invoice of the year

queries::Filters oneClient()
{
    queries::Filters f;
    f.party = QStringLiteral("Clientes varios"); // the name the query narrows by
    return f;
}

void issuedQuery(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        const queries::SearchResult r = queries::runSearch(y.ctx(), queries::issuedSearch(), oneClient(), 2008);
        if (r.count() != n)
            benchsupport::fail(state, "not every invoice was listed");
        benchmark::DoNotOptimize(r.sum);
    }
}

// The query's own statement, its columns read as text and its total summed.
void bareIssuedQuery(benchmark::State &state, int n)
{
    Year &y = year(n);
    const std::string sql
        = queries::runSearch(y.ctx(), queries::issuedSearch(), oneClient(), 2008).statement.sql.toStdString();
    for (auto _ : state) {
        Bare b(y.company.yearFile("FrasOUT.mdb"));
        sqlite3_stmt *s = b.prepare(sql.c_str());
        const int columns = sqlite3_column_count(s);
        int rows = 0;
        std::string line;
        while (sqlite3_step(s) == SQLITE_ROW) {
            line.clear();
            for (int i = 0; i < columns; ++i)
                if (const unsigned char *t = sqlite3_column_text(s, i))
                    line.append(reinterpret_cast<const char *>(t)).push_back('\t');
            benchmark::DoNotOptimize(line.data());
            ++rows;
        }
        sqlite3_finalize(s);
        if (rows != n)
            benchsupport::fail(state, "not every invoice was listed");
    }
}

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runAtSizesWithWindows(argc, argv,
        {
            {"posting", posting},
            {"barePosting", barePosting},
            {"undo200", undo},
            {"bareUndo200", bareUndo},
            {"import", import},
            {"bareImport", bareImport},
            {"movementYears", movementYears},
            {"bareMovementYears", bareMovementYears},
            {"portfolioYears", portfolioYears},
            {"barePortfolioYears", barePortfolioYears},
            {"issuedSaveReopen50", issuedSaveReopen},
            {"bareIssuedSaveReopen50", bareIssuedSaveReopen},
            {"receivedSaveReopen50", receivedSaveReopen},
            {"bareReceivedSaveReopen50", bareReceivedSaveReopen},
            {"overviewOfTheClient", overviewOfTheClient},
            {"bareOverviewOfTheClient", bareOverviewOfTheClient},
            {"overviewWindow", overviewWindow},
            {"bareOverviewTexts", bareOverviewTexts},
            {"newYear", newYear},
            {"bareNewYear", bareNewYear},
            {"issuedQuery", issuedQuery},
            {"bareIssuedQuery", bareIssuedQuery},
        },
        {10000, 100000}, benchsupport::letDataGo);
}
