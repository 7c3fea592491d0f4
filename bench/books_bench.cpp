// The VAT books' data over a large year: 100,000 issued invoices of 2,000
// clients and 100,000 received invoices of 2,000 suppliers, some with two VAT
// slots. Each journal rebuild (the issued one with its selection and rate
// totals), beside one INSERT ... SELECT of the same rows into Diari: each
// should stay within three times of it.
#include "books/issued_selection.h"
#include "books/journal.h"
#include "platform/dao/database.h"
#include "tests/support/test_company.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace fs = std::filesystem;
using text::Currency;
using text::Date;

constexpr int kInvoices = 100000, kClients = 2000;

Currency units(qint64 n) { return Currency::fromUnits(n); }

const std::array<Currency, 3> kRates {units(21), units(10), units(4)};
const std::array<Currency, 3> kSurcharges {Currency::parse(QStringLiteral("5,2")), Currency::parse(QStringLiteral("1,4")),
    Currency::parse(QStringLiteral("0,5"))};

void fill(const fs::path &yearDir)
{
    {
        dao::Database db = dao::Database::open(yearDir / "gest.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral("insert into Clients (nom, nif) values (?, ?)"));
        for (int i = 1; i <= kClients; ++i)
            s.bind({QStringLiteral("Cliente %1").arg(i), QStringLiteral("B%1").arg(i, 8, 10, QLatin1Char('0'))}).execute();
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
        company.build();
        fill(company.yearDir());
        books::OMPLE_DIARI_Vendes(company.yearContext()); // the journal made once
        books::OMPLE_DIARI_Compres(company.yearContext());
    }
};

Year &year()
{
    static auto y = std::make_unique<Year>();
    return *y;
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

} // namespace

BENCHMARK_MAIN();
