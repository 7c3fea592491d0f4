// The balance of accounts over a large year: 100,000 issued and 100,000
// received invoices, 20,000 portfolio rows, 300 other accounts with 50,000
// movements. Beside it, the same aggregate queries run bare on the same
// files: the balance should stay within three times of them.
// The profit-and-loss statement over 100,000 issued and 100,000 received
// invoices on 60 accounts, beside one grouped SELECT by account name and
// month over the same rows (within three times), and the exempt amounts'
// rewrite beside one bare UPDATE of the table (within two times).
#include "bench/bench_support.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "results/balance.h"
#include "results/explota.h"
#include "tests/support/test_company.h"

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;
using text::Currency;
using text::Date;

constexpr int kInvoices = 100000, kPortfolio = 20000, kOtherAccounts = 300, kOtherMovements = 50000;

Currency units(qint64 n)
{
    return Currency::fromUnits(n);
}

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
    return benchsupport::builtOnce<Year>();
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
            {"select Grup, sum(TOTAL), sum(Iva1), sum(Iva2), sum(Iva3), sum(Iva4), sum(Retencio) from FrasIN group by "
             "Grup"});
        run(yearDir / "FrasOUT.mdb",
            {"select sum(TOTAL), sum(Iva1), sum(Iva2), sum(Iva3), sum(RE1), sum(RE2), sum(RE3), sum(Retencio) from "
             "FrasOut"});
        run(yearDir / "Comptes.mdb", {"select Compte, Grup, NomGrup, Saldo, Tipus from Otras order by Compte"});
        run(yearDir / "Supl.mdb",
            {"select sum(TOTAL) from Suplidos where Tipus = 'S'", "select sum(TOTAL) from Suplidos where Tipus = 'P'"});
    }
}
BENCHMARK(bareQueries)->Unit(benchmark::kMillisecond);

constexpr int kIncomeAccounts = 10, kExpenseAccounts = 50;

struct StatementYear {
    testsupport::TestCompany company;
    StatementYear()
    {
        testsupport::CompanyOptions o;
        o.chartTemplates = false;
        company.build(o);
        const fs::path dir = company.yearDir();
        {
            dao::Database db = dao::Database::open(dir / "Comptes.mdb");
            dao::Transaction t(db);
            for (int i = 0; i < kIncomeAccounts; ++i)
                db.execute(QStringLiteral(
                               "insert into Ingresos (Grup, NomGrup, NomCompte, Tipus) values (70, 'Ingresos', ?, '')"),
                    {QStringLiteral("Ingreso %1").arg(i)});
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
                = db.prepare(QStringLiteral("insert into FrasOut (Ordre, data, Base1, Iva1, RE1, Retencio, TOTAL, "
                                            "NomCompte) values (?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 1; i <= kInvoices; ++i)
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
            for (int i = 1; i <= kInvoices; ++i)
                s.bind({i, Date(2008, 1 + i % 12, 1 + i % 28), units(100), units(21), units(i % 7), units(130 - i % 7),
                           QStringLiteral("Gasto %1").arg(i % kExpenseAccounts)})
                    .execute();
            t.commit();
        }
    }
    results::ExplotaYear explotaYear() const { return {company.yearContext(), 2008, false}; }
};

StatementYear &statementYear()
{
    return benchsupport::builtOnce<StatementYear>();
}

void statement(benchmark::State &state)
{
    StatementYear &y = statementYear();
    for (auto _ : state)
        benchmark::DoNotOptimize(results::runStatement(y.explotaYear(), 1, 12));
}
BENCHMARK(statement)->Unit(benchmark::kMillisecond);

// One grouped SELECT by account name and month over each invoice table.
void bareGroupedSelect(benchmark::State &state)
{
    StatementYear &y = statementYear();
    for (auto _ : state) {
        const std::pair<const char *, const char *> queries[]
            = {{"FrasOUT.mdb",
                   "select NomCompte, substr(data, 6, 2) as m, sum(TOTAL), sum(Iva1), sum(RE1), sum(Retencio) "
                   "from FrasOut group by NomCompte, m"},
                {"FrasIN.mdb",
                    "select NomCompte, substr(data, 6, 2) as m, sum(Base1), sum(Exempta) from FrasIN group by "
                    "NomCompte, m"}};
        for (const auto &[file, q] : queries) {
            dao::Database db = dao::Database::open(y.company.yearDir() / file);
            dao::Recordset rs = db.openRecordset(QString::fromLatin1(q));
            benchmark::DoNotOptimize(rs.recordCount());
        }
    }
}
BENCHMARK(bareGroupedSelect)->Unit(benchmark::kMillisecond);

void exemptRewrite(benchmark::State &state)
{
    StatementYear &y = statementYear();
    for (auto _ : state) {
        dao::Database db = results::openExplota(y.company.yearContext());
        dao::Transaction t(db);
        results::Exempta_Factures(db, false);
        t.commit();
    }
}
BENCHMARK(exemptRewrite)->Unit(benchmark::kMillisecond);

void bareUpdate(benchmark::State &state)
{
    StatementYear &y = statementYear();
    for (auto _ : state) {
        dao::Database db = dao::Database::open(y.company.yearDir() / "FrasIN.mdb");
        db.execute(QStringLiteral("update FrasIN set Exempta = TOTAL + Retencio - Base1 - Iva1"));
    }
}
BENCHMARK(bareUpdate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
