// Activating the received-invoice window over large registers: 20,000
// suppliers and 2,000 accounts in the chosen group, with the bank list.
// Beside it, the same rows read through one snapshot each: the activation
// should stay within four times of them.
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "purchases/FormCompres.h"
#include "shell/state.h"
#include "tests/support/test_company.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int kSuppliers = 20000, kAccounts = 2000;

void fill(const fs::path &yearDir)
{
    {
        dao::Database db = dao::Database::open(yearDir / "gest.mdb");
        dao::Transaction t(db);
        dao::Statement s = db.prepare(QStringLiteral("insert into Proveidors (nom) values (?)"));
        for (int i = 1; i <= kSuppliers; ++i)
            s.bind({QStringLiteral("Proveedor %1").arg(i, 5, 10, QLatin1Char('0'))}).execute();
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(yearDir / "Comptes.mdb");
        dao::Transaction t(db);
        dao::Statement s
            = db.prepare(QStringLiteral("insert into Serveis (Grup, NomGrup, NomCompte) values (62, 'Servicios', ?)"));
        for (int i = 1; i <= kAccounts; ++i)
            s.bind({QStringLiteral("Cuenta %1").arg(i, 4, 10, QLatin1Char('0'))}).execute();
        t.commit();
    }
}

struct Year {
    testsupport::TestCompany company;
    Year()
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        o.chartTemplates = false;
        company.build(o);
        fill(company.yearDir());
    }
};

Year &year()
{
    static auto y = std::make_unique<Year>();
    return *y;
}

void activation(benchmark::State &state)
{
    year();
    shell::app().ui.PantallesMaximitzades = true;
    FormCompres &w = forms::form<FormCompres>();
    w.showForm();
    w.ComboOP->setListIndex(1);
    w.txtProveidor->setText(QStringLiteral("proveedor 1999"));
    for (auto _ : state) {
        w.hideForm();
        w.showForm();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.ListProv->listIndex());
    }
    w.hideForm();
}
BENCHMARK(activation)->Unit(benchmark::kMillisecond);

// The same rows, each register read bare in one snapshot.
void bareSnapshots(benchmark::State &state)
{
    const fs::path yearDir = year().company.yearDir();
    const auto read = [](const fs::path &file, const char *sql) {
        dao::Database db = dao::Database::open(file);
        qsizetype n = 0;
        for (dao::Recordset rs = db.openRecordset(QString::fromLatin1(sql)); !rs.eof(); rs.moveNext())
            n += rs.field(0).toString().size();
        benchmark::DoNotOptimize(n);
    };
    for (auto _ : state) {
        read(yearDir / "gest.mdb", "select nom, proveidor from proveidors order by nom asc");
        read(yearDir / "Comptes.mdb", "select NomCompte, Compte from Serveis order by NomCompte asc");
        read(yearDir / "tesorer.mdb", "select * from entidades order by entidad asc");
    }
}
BENCHMARK(bareSnapshots)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::test::ensureApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
