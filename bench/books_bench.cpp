// The VAT books' data over a large year: 100,000 issued invoices of 2,000
// clients and 100,000 received invoices of 2,000 suppliers, some with two VAT
// slots, and 100,000 treasury movements of those clients. Each journal
// rebuild (the issued one with its selection and rate totals), beside one
// INSERT ... SELECT of the same rows into Diari; the declaration of
// operations with third parties, beside one grouped INSERT ... SELECT of the
// same totals; and the all-clients ledger, beside INSERT ... SELECT of its
// rows and one UPDATE of the running balance by a window sum: each should stay
// within three times of its bare copy.
#include "bench/bench_support.h"
#include "books/issued_selection.h"
#include "books/journal.h"
#include "books/ledger.h"
#include "books/third_parties.h"
#include "platform/dao/database.h"
#include "tests/support/test_company.h"

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;
using text::Currency;
using text::Date;

constexpr int kInvoices = 100000, kClients = 2000;

Currency units(qint64 n)
{
    return Currency::fromUnits(n);
}

const std::array<Currency, 3> kRates {units(21), units(10), units(4)};
const std::array<Currency, 3> kSurcharges {Currency::parse(QStringLiteral("5,2")),
    Currency::parse(QStringLiteral("1,4")), Currency::parse(QStringLiteral("0,5"))};

void fill(const fs::path &yearDir)
{
    {
        dao::Database db = dao::Database::open(yearDir / "gest.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral("insert into Clients (nom, nif) values (?, ?)"));
        for (int i = 1; i <= kClients; ++i)
            s.bind({QStringLiteral("Cliente %1").arg(i), QStringLiteral("B%1").arg(i, 8, 10, QLatin1Char('0'))})
                .execute();
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(yearDir / "gest.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral("insert into Proveidors (nom, nif) values (?, ?)"));
        for (int i = 1; i <= kClients; ++i)
            s.bind({QStringLiteral("Proveedor %1").arg(i), QStringLiteral("A%1").arg(i, 8, 10, QLatin1Char('0'))})
                .execute();
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into FrasIN (Ordre, data, Proveidor, NomProveidor, descripcio, Base1, TipusIva1, Iva1, Base2, "
            "TipusIva2, Iva2, TOTAL, Grup, NomGrup, Compte, NomCompte, Periode, Clasificacion) values (?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, 60, 'Compras', 1, 'Compras', '1T', '')"));
        for (int i = 1; i <= kInvoices; ++i) {
            const bool two = i % 4 == 0;
            s.bind({i, Date(2008, 1 + i % 12, 1 + i % 28), 1 + i % kClients, QStringLiteral("Proveedor"),
                       QStringLiteral("C-%1").arg(i), units(100), units(21), units(21), two ? units(50) : Currency(),
                       units(10), two ? units(5) : Currency(), units(two ? 176 : 121)})
                .execute();
        }
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(yearDir / "tesorer.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into movimientos (data, entidad, cliente, concepto, D, H) values (?, 1, ?, ?, ?, 0)"));
        for (int i = 1; i <= kInvoices; ++i)
            s.bind({Date(2008, 1 + i % 12, 1 + i % 28), 1 + i % kClients, QStringLiteral("Cobro F-%1").arg(i),
                       units(121)})
                .execute();
        t.commit();
    }
    dao::Database db = dao::Database::open(yearDir / "FrasOUT.mdb");
    dao::Transaction t(db);
    dao::Statement s = db.prepare(QStringLiteral(
        "insert into FrasOut (Ordre, data, Client, NomClient, Descripcio, Base1, TIva1, Iva1, Base2, TIva2, Iva2, "
        "TOTAL, Grup, NomGrup, Compte, NomCompte, Clasificacion) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 70, "
        "'Ingresos', 1, 'Ventas', '')"));
    for (int i = 1; i <= kInvoices; ++i) {
        const bool two = i % 4 == 0;
        s.bind({i, Date(2008, 1 + i % 12, 1 + i % 28), 1 + i % kClients, QStringLiteral("Cliente"),
                   QStringLiteral("F-%1").arg(i), units(100), units(21), units(21), two ? units(50) : Currency(),
                   units(10), two ? units(5) : Currency(), units(two ? 176 : 121)})
            .execute();
    }
    t.commit();
}

struct Year {
    testsupport::TestCompany company;
    Year()
    {
        testsupport::CompanyOptions options;
        options.treasury = true;
        company.build(options);
        fill(company.yearDir());
        books::OMPLE_DIARI_Vendes(company.yearContext()); // the journal made once
        books::OMPLE_DIARI_Compres(company.yearContext());
    }
};

Year &year()
{
    return benchsupport::builtOnce<Year>();
}

void issuedBookData(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        books::OMPLE_DIARI_Vendes(y.company.yearContext());
        books::CREA_SelIVAr(y.company.yearDir(), 2008, {1, 12, {}, {}, false});
        benchmark::DoNotOptimize(books::rateTotals(y.company.yearDir(), kRates));
    }
}
BENCHMARK(issuedBookData)->Unit(benchmark::kMillisecond);

// The same rows copied bare: the first slot of every invoice in one statement.
void bareInsertSelect(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        dao::Database db = dao::Database::open(y.company.yearFile("LLibre.mdb"));
        db.attach(y.company.yearFile("FrasOUT.mdb"), QStringLiteral("frasout"), dao::AttachMode::ReadOnly);
        dao::Transaction t(db);
        db.execute(QStringLiteral("delete from Diari where Debe_Haber = 'D'"));
        db.execute(QStringLiteral(
            "insert into Diari (Ordre, OrdreGRAL, data, Client, NomClient, descripcio, Clasificacion, Grup, NomGrup, "
            "Compte, NomCompte, Debe, BaseIVA, TipusIVA, IVA, TOTAL, Debe_Haber) "
            "select Ordre, Ordre, data, Client, NomClient, Descripcio, Clasificacion, Grup, NomGrup, Compte, "
            "NomCompte, TOTAL, Base1, TIva1, Iva1, TOTAL, 'D' from frasout.FrasOut"));
        t.commit();
    }
}
BENCHMARK(bareInsertSelect)->Unit(benchmark::kMillisecond);

void receivedJournal(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state)
        books::OMPLE_DIARI_Compres(y.company.yearContext());
}
BENCHMARK(receivedJournal)->Unit(benchmark::kMillisecond);

// The received rows copied bare: the first slot of every invoice in one statement.
void bareReceivedInsertSelect(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        dao::Database db = dao::Database::open(y.company.yearFile("LLibre.mdb"));
        db.attach(y.company.yearFile("FrasIN.mdb"), QStringLiteral("frasin"), dao::AttachMode::ReadOnly);
        dao::Transaction t(db);
        db.execute(QStringLiteral("delete from Diari where Debe_Haber = 'H'"));
        db.execute(QStringLiteral(
            "insert into Diari (Ordre, OrdreGRAL, data, Proveidor, NomProveidor, descripcio, Clasificacion, Grup, "
            "NomGrup, Compte, NomCompte, Haber, COMPRES, BaseIVA, TipusIVA, IVA, TOTAL, Debe_Haber) "
            "select Ordre, Ordre, data, Proveidor, NomProveidor, descripcio, Clasificacion, Grup, NomGrup, Compte, "
            "NomCompte, TOTAL, TOTAL - Iva1, Base1, TipusIva1, Iva1, TOTAL, 'H' from frasin.FrasIN"));
        t.commit();
    }
}
BENCHMARK(bareReceivedInsertSelect)->Unit(benchmark::kMillisecond);

void thirdPartyTable(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state)
        books::fillThirdPartyTable(y.company.yearContext());
}
BENCHMARK(thirdPartyTable)->Unit(benchmark::kMillisecond);

// The same totals grouped bare: per party and side, no register nor NIF merge.
void bareThirdPartyInsertSelect(benchmark::State &state)
{
    Year &y = year();
    books::fillThirdPartyTable(y.company.yearContext()); // the table made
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
BENCHMARK(bareThirdPartyInsertSelect)->Unit(benchmark::kMillisecond);

void clientsLedger(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state)
        books::OMPLE_MAJOR_Clients(y.company.yearContext(), 2008, {});
}
BENCHMARK(clientsLedger)->Unit(benchmark::kMillisecond);

// The ledger's rows copied bare and the balance set by one window sum.
void bareLedger(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        dao::Database db = dao::Database::open(y.company.yearFile("tesorer.mdb"));
        db.attach(y.company.yearFile("FrasOUT.mdb"), QStringLiteral("frasout"), dao::AttachMode::ReadOnly);
        db.attach(y.company.yearFile("gest.mdb"), QStringLiteral("gest"), dao::AttachMode::ReadOnly);
        dao::Transaction t(db);
        db.execute(QStringLiteral("delete from mayor"));
        db.execute(
            QStringLiteral("insert into mayor (data, cuenta, nombrecuenta, contrapartida, documento, D, H, saldo) "
                           "select '2008-01-01 00:00:00', client, nom, '-', 'Saldo inicial ...', 0, 0, saldo "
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
BENCHMARK(bareLedger)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
