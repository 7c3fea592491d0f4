// The balance of accounts over a large year: 100,000 issued and 100,000
// received invoices, 20,000 portfolio rows, 300 other accounts with 50,000
// movements. Beside it, the same aggregate queries run bare on the same
// files: the balance should stay within three times of them.
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "results/balance.h"
#include "tests/support/test_company.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace fs = std::filesystem;
using text::Currency;
using text::Date;

constexpr int kInvoices = 100000, kPortfolio = 20000, kOtherAccounts = 300, kOtherMovements = 50000;

Currency units(qint64 n) { return Currency::fromUnits(n); }

void fill(const fs::path &yearDir, const fs::path &companyDir)
{
    const Date day(2008, 3, 1);
    {
        dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into FrasIN (Ordre, data, Base1, Iva1, Retencio, TOTAL, Grup) values (?, ?, ?, ?, ?, ?, ?)"));
        const int groups[] = {60, 62, 63, 64, 68, 20};
        for (int i = 1; i <= kInvoices; ++i)
            s.bind({i, day, units(100), units(21), units(i % 7), units(121 - i % 7), groups[i % 6]}).execute();
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(yearDir / "FrasOUT.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into FrasOut (Ordre, data, Base1, Iva1, RE1, Retencio, TOTAL) values (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kInvoices; ++i)
            s.bind({i, day, units(100), units(21), units(i % 2), units(i % 5), units(121 + i % 2 - i % 5)}).execute();
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(companyDir / "cartera.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(
            QStringLiteral("insert into cartera (cliente, proveedor, Total, Pendiente) values (?, ?, ?, ?)"));
        for (int i = 1; i <= kPortfolio; ++i)
            s.bind({i % 2 ? i : 0, i % 2 ? 0 : i, units(500), units(i % 100)}).execute();
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(yearDir / "Comptes.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral(
            "insert into Otras (Compte, Grup, NomGrup, NomCompte, Saldo, Tipus) values (?, ?, ?, ?, ?, ?)"));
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
        for (int i = 1; i <= kOtherMovements; ++i)
            s.bind({i, day, 1001 + i % kOtherAccounts, 1001 + (i * 7) % kOtherAccounts, units(i % 90)}).execute();
        t.commit();
    }
}

struct Year {
    testsupport::TestCompany company;
    results::BalanceContext ctx;
    Year()
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        company.build(o);
        fill(company.yearDir(), company.companyDir());
        ctx = {company.yearContext(), QStringLiteral("Euros")};
    }
};

Year &year()
{
    static auto y = std::make_unique<Year>();
    return *y;
}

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
            {"select Grup, sum(TOTAL), sum(Iva1), sum(Iva2), sum(Iva3), sum(Iva4), sum(Retencio) from FrasIN group by Grup"});
        run(yearDir / "FrasOUT.mdb",
            {"select sum(TOTAL), sum(Iva1), sum(Iva2), sum(Iva3), sum(RE1), sum(RE2), sum(RE3), sum(Retencio) from FrasOut"});
        run(yearDir / "Comptes.mdb", {"select Compte, Grup, NomGrup, Saldo, Tipus from Otras order by Compte"});
        run(yearDir / "Supl.mdb",
            {"select sum(TOTAL) from Suplidos where Tipus = 'S'", "select sum(TOTAL) from Suplidos where Tipus = 'P'"});
    }
}
BENCHMARK(bareQueries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
