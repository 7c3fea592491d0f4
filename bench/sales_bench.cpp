// One activation of the sales window (its three list refills) over a year of
// 20,000 customers, 500 income accounts and 50 banks. Beside it, the same
// rows read through three plain snapshots: the refills should stay within
// three times of them.
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/form.h"
#include "sales/FormVendes.h"
#include "tests/support/test_company.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int kClients = 20000, kIncomeAccounts = 500, kBanks = 50;

void fill(const fs::path &yearDir)
{
    const auto insert = [](const fs::path &file, const QString &sql, int count) {
        dao::Database db = dao::Database::open(file);
        dao::Transaction t(db);
        dao::Statement s = db.prepare(sql);
        for (int i = 1; i <= count; ++i)
            s.bind({QStringLiteral("Nombre %1").arg((i * 7919) % count, 5, 10, QLatin1Char('0'))}).execute();
        t.commit();
    };
    insert(yearDir / "gest.mdb", QStringLiteral("insert into Clients (nom) values (?)"), kClients);
    insert(yearDir / "Comptes.mdb",
        QStringLiteral("insert into Ingresos (Grup, NomGrup, NomCompte) values (70, 'Ingresos', ?)"), kIncomeAccounts);
    insert(yearDir / "tesorer.mdb", QStringLiteral("insert into entidades (Grup, entidad) values (572, ?)"), kBanks);
}

struct Year {
    testsupport::TestCompany company;
    Year()
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        company.build(o);
        fill(company.yearDir());
    }
};

Year &year()
{
    static auto y = std::make_unique<Year>();
    return *y;
}

void activationRefills(benchmark::State &state)
{
    year();
    sales::FormVendes &w = forms::form<sales::FormVendes>();
    for (auto _ : state) {
        w.OMPLE_LLISTA_Clients();
        w.OMPLE_LLISTA_Vendes();
        w.OMPLE_LLISTA_Entitats();
    }
}
BENCHMARK(activationRefills)->Unit(benchmark::kMillisecond);

// The same rows read bare: each file opened and its rows walked.
void bareSnapshots(benchmark::State &state)
{
    const fs::path yearDir = year().company.yearDir();
    const auto read = [](const fs::path &file, const char *sql) {
        dao::Database db = dao::Database::open(file);
        for (dao::Recordset rs = db.openRecordset(QString::fromLatin1(sql)); !rs.eof(); rs.moveNext()) {
            benchmark::DoNotOptimize(rs.field(0).toString());
            benchmark::DoNotOptimize(rs.field(1).toLong());
        }
    };
    for (auto _ : state) {
        read(yearDir / "gest.mdb", "select nom, client from clients order by nom asc");
        read(yearDir / "Comptes.mdb", "select NomCompte, Compte from Ingresos order by NomCompte asc");
        read(yearDir / "tesorer.mdb", "select entidad, Id from entidades order by entidad asc");
    }
}
BENCHMARK(bareSnapshots)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
