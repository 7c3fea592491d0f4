// The VAT books' data over a year where one client holds every issued invoice
// and one supplier every received invoice (each beside a namesake that holds
// none), at 10,000 and 100,000 invoices of each side, the issued ones numbered
// in the order of their dates, the received ones not: a quarter with a second
// VAT slot, a tenth with surcharge, an eighth with withholding, one in fifty
// without any base; and as many collections of the client. Each road beside
// the bare SQLite statements doing the same work, in the same transactions:
// - both journals, beside one INSERT ... SELECT of the same rows (every slot,
//   the counters, the register's NIF, the padded number and its digits),
//   checked to write exactly the journal's rows before they are timed;
// - the issued book (journal, selection SelIVAr, totals per rate) and the
//   received VAT book (journal, SelIVAs, totals), beside that INSERT, the
//   view made again and one grouped SELECT of the totals;
// - the declaration of operations with third parties, beside one grouped
//   INSERT ... SELECT of the same totals;
// - the all-clients ledger, beside INSERT ... SELECT of its rows and one
//   UPDATE of the running balance by a window sum.
// The journals and the books should stay within twice their bare statements,
// and their 100,000 figures within about ten times their 10,000 ones.
//
// Run pinned to one core: taskset -c 2 build/bench/books_bench
// The sizes run one after the other, each year built once.
#include "bench/bare_sqlite.h"
#include "bench/bench_support.h"
#include "books/issued_selection.h"
#include "books/journal.h"
#include "books/ledger.h"
#include "books/received_selection.h"
#include "books/third_parties.h"
#include "platform/dao/database.h"
#include "tests/support/test_company.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using benchsupport::Bare;
using text::Currency;
using text::Date;

Currency units(qint64 n)
{
    return Currency::fromUnits(n);
}
Currency amount(const char *text)
{
    return Currency::parse(QString::fromLatin1(text));
}

const std::array<Currency, 3> kSalesRates {units(21), units(10), units(4)};
const std::array<Currency, 4> kPurchaseRates {units(21), units(10), units(4), units(7)};

// The invoice's day: the numbers follow the dates through the year, as a
// year's invoices are numbered.
Date dayOf(int i, int n)
{
    return Date(2008, 1, 1).addDays(qint64(i - 1) * 366 / n);
}
// A received invoice's day: numbered as they are entered, in no order of
// their dates.
Date enteredDay(int i, int n)
{
    return dayOf(int(qint64(i) * 7919 % n) + 1, n);
}

void fill(const fs::path &yearDir, int n)
{
    {
        dao::Database db = dao::Database::open(yearDir / "gest.mdb");
        dao::Transaction t(db);
        for (int i = 0; i < 2; ++i) {
            db.execute(QStringLiteral("insert into Clients (nom, nif) values ('Clientes varios', ?)"),
                {QStringLiteral("B1234567%1").arg(i)});
            db.execute(QStringLiteral("insert into Proveidors (nom, nif) values ('Suministros Peña', ?)"),
                {QStringLiteral("A7654321%1").arg(i)});
        }
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(yearDir / "FrasOUT.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into FrasOut (Ordre, data, Client, NomClient, Descripcio, Base1, TIva1, Iva1, TRE1, RE1, Base2, "
            "TIva2, Iva2, BaseIRPF, TipusIRPF, Retencio, TOTAL, Grup, NomGrup, Compte, NomCompte, Clasificacion) "
            "values (?, ?, 1, 'Clientes varios', ?, ?, 210000, ?, ?, ?, ?, 100000, ?, ?, ?, ?, ?, 70, 'Ingresos', 1, "
            "'Ventas', ?)"));
        for (int i = 1; i <= n; ++i) {
            const bool none = i % 50 == 0, two = i % 4 == 0, surcharge = i % 10 == 0, withheld = i % 8 == 0;
            const Currency base1 = none ? Currency() : units(100), iva1 = none ? Currency() : units(21);
            const Currency re1 = surcharge && !none ? amount("5,2") : Currency();
            const Currency base2 = two ? units(50) : Currency(), iva2 = two ? units(5) : Currency();
            const Currency retention = withheld ? units(15) : Currency();
            s.bind({i, dayOf(i, n), QStringLiteral("A-%1").arg(i), base1, iva1,
                       surcharge && !none ? amount("5,2") : Currency(), re1, base2, iva2,
                       withheld ? units(100) : Currency(), withheld ? units(15) : Currency(), retention,
                       (none ? units(100) : base1 + iva1 + re1 + base2 + iva2) - retention,
                       i % 30 == 0 ? QStringLiteral("Factura Intracomunitaria") : QString()})
                .execute();
        }
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into FrasIN (Ordre, data, Proveidor, NomProveidor, descripcio, Base1, TipusIva1, Iva1, Base2, "
            "TipusIva2, Iva2, BaseIRPF, TipusIRPF, Retencio, TOTAL, Grup, NomGrup, Compte, NomCompte, Periode, "
            "Clasificacion) values (?, ?, 1, 'Suministros Peña', ?, ?, 210000, ?, ?, 100000, ?, ?, ?, ?, ?, ?, "
            "'Gastos', 1, "
            "'Luz', '1T', '')"));
        const int groups[] = {60, 62, 63, 64, 68, 20};
        for (int i = 1; i <= n; ++i) {
            const bool none = i % 50 == 0, two = i % 4 == 0, withheld = i % 8 == 0;
            const Currency base1 = none ? Currency() : units(100), iva1 = none ? Currency() : units(21);
            const Currency base2 = two ? units(50) : Currency(), iva2 = two ? units(5) : Currency();
            const Currency retention = withheld ? units(15) : Currency();
            s.bind({i, enteredDay(i, n), QStringLiteral("P-%1").arg(i), base1, iva1, base2, iva2,
                       withheld ? units(100) : Currency(), withheld ? units(15) : Currency(), retention,
                       (none ? units(100) : base1 + iva1 + base2 + iva2) - retention, groups[i % 6]})
                .execute();
        }
        t.commit();
    }
    dao::Database db = dao::Database::open(yearDir / "tesorer.mdb");
    dao::Transaction t(db);
    dao::Statement s = db.prepare(
        QStringLiteral("insert into movimientos (data, entidad, cliente, concepto, D, H) values (?, 1, 1, ?, ?, 0)"));
    for (int i = 1; i <= n; ++i)
        s.bind({dayOf(i, n), QStringLiteral("Cobro A-%1").arg(i), units(121)}).execute();
    t.commit();
}

struct Year {
    int n = 0;
    testsupport::TestCompany company;
    explicit Year(int invoices)
        : n(invoices)
    {
        testsupport::CompanyOptions options;
        options.treasury = true;
        company.build(options);
        fill(company.yearDir(), n);
        books::OMPLE_DIARI_Vendes(company.yearContext()); // the journal made once
        books::OMPLE_DIARI_Compres(company.yearContext());
    }
    store::YearContext ctx() const { return company.yearContext(); }
};

Year &year(int n)
{
    return benchsupport::oneAtATime<Year>(n);
}

// ---- the bare journals: one INSERT ... SELECT a side

// The program's own rules for the issued number, called by SQLite itself.
void paddedNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray out = books::paddedNumber(QString::fromUtf8(text ? text : "")).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}
void invoiceNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    sqlite3_result_int(ctx, books::invoiceNumber(QString::fromUtf8(text ? text : "")));
}

// The slot's column of "expr" (%1 the slot) for the row's slot k.
std::string bySlot(int count, const std::string &expr)
{
    const auto at = [&](int k) {
        std::string e = expr;
        e.replace(e.find("%1"), 2, std::to_string(k));
        return e;
    };
    std::string out = "CASE k";
    for (int k = 1; k < count; ++k)
        out += " WHEN " + std::to_string(k) + " THEN " + at(k);
    return out + " ELSE " + at(count) + " END";
}

const std::string kIssuedRows
    = "DELETE FROM main.Diari WHERE Debe_Haber = 'D'; "
      "INSERT INTO main.Diari (Ordre, OrdreGRAL, data, Client, nif, NomClient, descripcio, num_fra, Clasificacion, "
      "Grup, NomGrup, Compte, NomCompte, Debe, BaseRET, TipusRET, RET, BaseIVA, TipusIVA, IVA, TipusREC, REC, Apunt, "
      "OrdreIVAr, TOTAL, Debe_Haber) "
      "WITH f AS (SELECT row_number() OVER (ORDER BY +data, Ordre, Descripcio) AS n, Ordre, data, Client, "
      "NomClient, Descripcio, Clasificacion, Grup, NomGrup, Compte, NomCompte, coalesce(TOTAL, 0) AS TOTAL, "
      "coalesce(BaseIRPF, 0) AS BaseIRPF, coalesce(TipusIRPF, 0) AS TipusIRPF, coalesce(Retencio, 0) AS Retencio, "
      "coalesce(Base1, 0) AS Base1, coalesce(Base2, 0) AS Base2, coalesce(Base3, 0) AS Base3, TIva1, TIva2, TIva3, "
      "Iva1, Iva2, Iva3, TRE1, TRE2, TRE3, RE1, RE2, RE3 FROM frasout.FrasOut), "
      "s(k) AS (VALUES (1), (2), (3)), "
      "r AS (SELECT f.*, k, "
      "CASE WHEN Base1 <> 0 THEN 1 WHEN Base2 <> 0 THEN 2 WHEN Base3 <> 0 THEN 3 ELSE 1 END AS fs, "
      "CASE WHEN Base3 <> 0 THEN 3 WHEN Base2 <> 0 THEN 2 WHEN Base1 <> 0 THEN 1 ELSE 0 END AS ls, "
    + bySlot(3, "Base%1") + " AS b, coalesce(" + bySlot(3, "TIva%1") + ", 0) AS t, coalesce(" + bySlot(3, "Iva%1")
    + ", 0) AS v, coalesce(" + bySlot(3, "TRE%1") + ", 0) AS tr, coalesce(" + bySlot(3, "RE%1")
    + ", 0) AS re FROM f CROSS JOIN s) "
      "SELECT Ordre, n, data, Client, coalesce((SELECT substr(nif, 1, 13) FROM gest.Clients c WHERE c.client = "
      "r.Client), ''), NomClient, padded_number(Descripcio), invoice_number(Descripcio), Clasificacion, Grup, "
      "NomGrup, Compte, NomCompte, CASE WHEN k = fs THEN TOTAL ELSE 0 END, "
      "CASE WHEN k = fs AND BaseIRPF <> 0 THEN BaseIRPF ELSE 0 END, "
      "CASE WHEN k = fs AND BaseIRPF <> 0 THEN TipusIRPF ELSE 0 END, "
      "CASE WHEN k = fs AND BaseIRPF <> 0 THEN Retencio ELSE 0 END, "
      "CASE WHEN ls = 0 THEN TOTAL + Retencio ELSE b END, CASE WHEN ls = 0 THEN 0 ELSE t END, "
      "CASE WHEN ls = 0 THEN 0 ELSE v END, CASE WHEN ls = 0 OR re = 0 THEN 0 ELSE tr END, "
      "CASE WHEN ls = 0 THEN 0 ELSE re END, row_number() OVER w, CASE WHEN ls = 0 THEN 0 ELSE sum(ls <> 0) OVER w "
      "END, CASE WHEN k = ls OR ls = 0 THEN TOTAL ELSE 0 END, 'D' "
      "FROM r WHERE b <> 0 OR (ls = 0 AND k = 1) "
      "WINDOW w AS (ORDER BY n, k ROWS UNBOUNDED PRECEDING) ORDER BY n, k";

const std::string kReceivedRows
    = "DELETE FROM main.Diari WHERE Debe_Haber = 'H'; "
      "INSERT INTO main.Diari (Ordre, OrdreGRAL, data, Proveidor, nif, NomProveidor, descripcio, Clasificacion, "
      "Grup, NomGrup, Compte, NomCompte, Haber, BaseRET, TipusRET, RET, TOTAL, BaseIVA, TipusIVA, IVA, Apunt, "
      "OrdreIVAs, COMPRES, SERVEIS, TRIBUTS, PERSONAL, AMORTITZACIONS, INVERSIONS, Debe_Haber) "
      "WITH f AS (SELECT row_number() OVER (ORDER BY +data, Ordre, descripcio) AS n, Ordre, data, Proveidor, "
      "coalesce(NomProveidor, '') AS NomProveidor, descripcio, Clasificacion, Grup, NomGrup, Compte, NomCompte, "
      "coalesce(TOTAL, 0) AS TOTAL, coalesce(BaseIRPF, 0) AS BaseIRPF, coalesce(TipusIRPF, 0) AS TipusIRPF, "
      "coalesce(Retencio, 0) AS Retencio, coalesce(Base1, 0) AS Base1, coalesce(Base2, 0) AS Base2, "
      "coalesce(Base3, 0) AS Base3, coalesce(Base4, 0) AS Base4, TipusIva1, TipusIva2, TipusIva3, TipusIva4, "
      "coalesce(Iva1, 0) AS Iva1, coalesce(Iva2, 0) AS Iva2, coalesce(Iva3, 0) AS Iva3, coalesce(Iva4, 0) AS Iva4 "
      "FROM frasin.FrasIN), "
      "s(k) AS (VALUES (1), (2), (3), (4)), "
      "r AS (SELECT f.*, k, TOTAL + Retencio - Iva1 - Iva2 - Iva3 - Iva4 AS expense, "
      "CASE WHEN Base1 <> 0 THEN 1 WHEN Base2 <> 0 THEN 2 WHEN Base3 <> 0 THEN 3 WHEN Base4 <> 0 THEN 4 ELSE 1 END "
      "AS fs, (Base1 <> 0 OR Base2 <> 0 OR Base3 <> 0 OR Base4 <> 0) AS vat, "
    + bySlot(4, "Base%1") + " AS b, coalesce(" + bySlot(4, "TipusIva%1") + ", 0) AS t, " + bySlot(4, "Iva%1")
    + " AS v FROM f CROSS JOIN s) "
      "SELECT Ordre, n, data, Proveidor, coalesce((SELECT substr(nif, 1, 13) FROM gest.Proveidors p WHERE "
      "p.proveidor = r.Proveidor), ''), NomProveidor, descripcio, Clasificacion, Grup, NomGrup, Compte, "
      "NomCompte, CASE WHEN k = fs THEN TOTAL ELSE 0 END, CASE WHEN k = fs THEN BaseIRPF ELSE 0 END, "
      "CASE WHEN k = fs THEN TipusIRPF ELSE 0 END, CASE WHEN k = fs THEN Retencio ELSE 0 END, "
      "CASE WHEN k = fs THEN TOTAL ELSE 0 END, CASE WHEN vat THEN b ELSE 0 END, CASE WHEN vat THEN t ELSE 0 END, "
      "CASE WHEN vat THEN v ELSE 0 END, row_number() OVER w, CASE WHEN vat THEN sum(vat AND k = fs) OVER w ELSE "
      "0 END, CASE WHEN k = fs AND Grup = 60 THEN expense ELSE 0 END, CASE WHEN k = fs AND Grup = 62 THEN expense "
      "ELSE 0 END, CASE WHEN k = fs AND Grup = 63 THEN expense ELSE 0 END, CASE WHEN k = fs AND Grup = 64 THEN "
      "expense ELSE 0 END, CASE WHEN k = fs AND Grup = 68 THEN expense ELSE 0 END, CASE WHEN k = fs AND Grup = 20 "
      "THEN expense ELSE 0 END, 'H' "
      "FROM r WHERE b <> 0 OR (NOT vat AND k = 1) "
      "WINDOW w AS (ORDER BY n, k ROWS UNBOUNDED PRECEDING) ORDER BY n, k";

// The selections of the whole year and their totals per rate, bare.
const std::string kIssuedView = "DROP VIEW IF EXISTS SelIVAr; CREATE VIEW SelIVAr AS Select * from Diari where data "
                                "between '2008-01-01' AND '2008-12-31' AND Debe_Haber='D' ";
const std::string kIssuedTotals = "SELECT TipusIVA, sum(BaseIVA), sum(IVA), sum(REC) FROM Diari WHERE data BETWEEN "
                                  "'2008-01-01' AND '2008-12-31' AND Debe_Haber = 'D' GROUP BY TipusIVA";
const std::string kReceivedView
    = "DROP VIEW IF EXISTS SelIVAs; CREATE VIEW SelIVAs AS Select * from Diari where data between '2008-01-01' AND "
      "'2008-12-31' AND Debe_Haber='H' and OrdreIVAs <> 0 order by data asc, descripcio asc, apunt asc";
const std::string kReceivedTotals
    = "SELECT TipusIVA, sum(BaseIVA), sum(IVA) FROM Diari WHERE data BETWEEN '2008-01-01' AND '2008-12-31' AND "
      "Debe_Haber = 'H' AND OrdreIVAs <> 0 GROUP BY TipusIVA";

// One bare rebuild of a side, its selection and its totals, in the
// program's transactions: the rows in one, the view in another.
void bareSide(const Year &y, const std::string &rows, const std::string &view = {}, const std::string &totals = {})
{
    Bare b(y.company.yearFile("LLibre.mdb"));
    b.attach(y.company.yearFile("FrasOUT.mdb"), "frasout");
    b.attach(y.company.yearFile("FrasIN.mdb"), "frasin");
    b.attach(y.company.yearFile("gest.mdb"), "gest");
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(b.db, "padded_number", 1, flags, nullptr, paddedNumber, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(b.db, "invoice_number", 1, flags, nullptr, invoiceNumber, nullptr, nullptr, nullptr);
    b.exec("BEGIN IMMEDIATE; " + rows + "; COMMIT");
    if (view.empty())
        return;
    b.exec("BEGIN IMMEDIATE; " + view + "; COMMIT");
    sqlite3_stmt *st = b.prepare(totals.c_str());
    sqlite3_int64 sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        sum += sqlite3_column_int64(st, 1) + sqlite3_column_int64(st, 2);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
}

// Whether the bare statements write exactly the rows the journal writes (all
// but Id): the road's rows kept aside, the bare's written, both compared.
using Journal = void (*)(const store::YearContext &);
bool sameRows(const Year &y, const char *side, Journal road, const std::string &rows)
{
    road(y.ctx());
    const fs::path kept = y.company.root() / "journal_rows.db";
    fs::remove(kept);
    dao::Database::create(kept);
    Bare b(y.company.yearFile("LLibre.mdb"));
    b.attach(kept, "kept");
    const std::string fields = "Ordre, OrdreIVAs, OrdreGRAL, data, nif, Proveidor, NomProveidor, descripcio, Grup, "
                               "NomGrup, Compte, NomCompte, Debe, Haber, Debe_Haber, COMPRES, SERVEIS, TRIBUTS, "
                               "PERSONAL, AMORTITZACIONS, INVERSIONS, BaseIVA, TipusIVA, IVA, BaseRET, TipusRET, RET, "
                               "TOTAL, Apunt, Client, NomClient, OrdreIVAr, TipusREC, REC, Clasificacion, num_fra";
    const std::string ofSide = " FROM main.Diari WHERE Debe_Haber = '" + std::string(side) + "'";
    b.exec("CREATE TABLE kept.rows AS SELECT " + fields + ofSide);
    bareSide(y, rows);
    const bool same = b.number("SELECT count(*)" + ofSide) == b.number("SELECT count(*) FROM kept.rows")
        && b.number("SELECT count(*) FROM (SELECT " + fields + ofSide + " EXCEPT SELECT " + fields + " FROM kept.rows)")
            == 0;
    b.exec("DETACH kept");
    fs::remove(kept);
    return same;
}

// ---- the roads and their bare sides

void issuedJournal(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state)
        books::OMPLE_DIARI_Vendes(y.ctx());
}

// A side's rows written bare, once they are found to be the journal's.
void bareJournal(benchmark::State &state, const Year &y, const char *side, Journal road, const std::string &rows)
{
    if (!sameRows(y, side, road, rows)) {
        benchsupport::fail(state, "the bare statements do not write the journal's rows");
        return;
    }
    for (auto _ : state)
        bareSide(y, rows);
}

void bareIssuedJournal(benchmark::State &state, int n)
{
    bareJournal(state, year(n), "D", books::OMPLE_DIARI_Vendes, kIssuedRows);
}

void issuedBook(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        books::OMPLE_DIARI_Vendes(y.ctx());
        books::CREA_SelIVAr(y.company.yearDir(), 2008, {1, 12, {}, {}, false});
        benchmark::DoNotOptimize(books::rateTotals(y.company.yearDir(), kSalesRates));
    }
}

void bareIssuedBook(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state)
        bareSide(y, kIssuedRows, kIssuedView, kIssuedTotals);
}

void receivedJournal(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state)
        books::OMPLE_DIARI_Compres(y.ctx());
}

void bareReceivedJournal(benchmark::State &state, int n)
{
    bareJournal(state, year(n), "H", books::OMPLE_DIARI_Compres, kReceivedRows);
}

// The received-invoice VAT book: the rows with a VAT-book number.
void receivedBook(benchmark::State &state, int n)
{
    Year &y = year(n);
    books::ReceivedSelection vatBook;
    vatBook.vatRows = true;
    for (auto _ : state) {
        books::OMPLE_DIARI_Compres(y.ctx());
        books::CREA_SelIVAs(y.company.yearDir(), 2008, false, vatBook);
        benchmark::DoNotOptimize(books::receivedRateTotals(y.company.yearDir(), kPurchaseRates));
    }
}

void bareReceivedBook(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state)
        bareSide(y, kReceivedRows, kReceivedView, kReceivedTotals);
}

void thirdPartyTable(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state)
        books::fillThirdPartyTable(y.ctx());
}

// The same totals grouped bare: per party and side, no register nor NIF merge.
void bareThirdPartyInsertSelect(benchmark::State &state, int n)
{
    Year &y = year(n);
    books::fillThirdPartyTable(y.ctx()); // the table made
    for (auto _ : state) {
        dao::Database db = dao::Database::open(y.company.yearFile("LLibre.mdb"));
        dao::Transaction t(db);
        db.execute(QStringLiteral("delete from Terceros"));
        for (const char *side : {"D", "H"})
            db.execute(
                QStringLiteral(
                    "insert into Terceros (Clave, Codigo, T1, T2, T3, T4, Total) "
                    "select Debe_Haber, Client + Proveidor, "
                    "sum(case when substr(data, 6, 2) <= '03' then Debe + Haber else 0 end), "
                    "sum(case when substr(data, 6, 2) between '04' and '06' then Debe + Haber else 0 end), "
                    "sum(case when substr(data, 6, 2) between '07' and '09' then Debe + Haber else 0 end), "
                    "sum(case when substr(data, 6, 2) >= '10' then Debe + Haber else 0 end), sum(Debe + Haber) AS s "
                    "from Diari where Debe_Haber = ? and Clasificacion not like '%ntra%' and BaseRET = 0 and RET = 0 "
                    "group by Client + Proveidor having s > 30050600"),
                {QString::fromLatin1(side)});
        t.commit();
    }
}

void clientsLedger(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state)
        books::OMPLE_MAJOR_Clients(y.ctx(), 2008, {});
}

// The ledger's rows copied bare and the balance set by one window sum.
void bareLedger(benchmark::State &state, int n)
{
    Year &y = year(n);
    for (auto _ : state) {
        dao::Database db = dao::Database::open(y.company.yearFile("tesorer.mdb"));
        db.attach(y.company.yearFile("FrasOUT.mdb"), QStringLiteral("frasout"), dao::AttachMode::ReadOnly);
        db.attach(y.company.yearFile("gest.mdb"), QStringLiteral("gest"), dao::AttachMode::ReadOnly);
        dao::Transaction t(db);
        db.execute(QStringLiteral("delete from mayor"));
        db.execute(QStringLiteral("insert into mayor (data, cuenta, nombrecuenta, contrapartida, documento, D, H, "
                                  "saldo) select '2008-01-01', client, nom, '-', 'Saldo inicial ...', 0, 0, saldo "
                                  "from gest.Clients"));
        db.execute(
            QStringLiteral("insert into mayor (data, cuenta, nombrecuenta, contrapartida, documento, D, H) "
                           "select data, Client, NomClient, NomCompte, Descripcio, TOTAL, 0 from frasout.FrasOut"));
        db.execute(QStringLiteral("insert into mayor (data, cuenta, nombrecuenta, contrapartida, documento, D, H) "
                                  "select data, cliente, '', '', concepto, H, D from movimientos where cliente <> 0"));
        db.execute(QStringLiteral("update mayor set saldo = w.s from (select Id, sum(D - H) over (partition by cuenta "
                                  "order by data, Id) as s from mayor) as w where mayor.Id = w.Id"));
        t.commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runAtSizes(argc, argv,
        {
            {"issuedJournal", issuedJournal},
            {"bareIssuedJournal", bareIssuedJournal},
            {"issuedBook", issuedBook},
            {"bareIssuedBook", bareIssuedBook},
            {"receivedJournal", receivedJournal},
            {"bareReceivedJournal", bareReceivedJournal},
            {"receivedBook", receivedBook},
            {"bareReceivedBook", bareReceivedBook},
            {"thirdPartyTable", thirdPartyTable},
            {"bareThirdPartyInsertSelect", bareThirdPartyInsertSelect},
            {"clientsLedger", clientsLedger},
            {"bareLedger", bareLedger},
        },
        {10000, 100000}, benchsupport::letDataGo);
}
