// Activating the received-invoice window over large registers: 20,000
// suppliers and 2,000 accounts in the chosen group, with the bank list.
// Beside it, the same rows read through one snapshot each: the activation
// should stay within four times of them. With freed memory kept as the
// program keeps it, processor time pinned to one core, medians of five, two
// runs on a loaded machine: 1.7 and 2.6 times (13.6 and 13.1 ms), against
// 5.1 and 4.3 times (41.5 and 34.2 ms) while this entry handed freed memory
// back to the system. And saving a new invoice into a
// year of 100,000 invoices beside the same save into a year of ten: the
// large year should stay within twice the small one; each save beside its
// bare statements (the next number and the row, in one transaction) on
// SQLite itself, within three times.
#include "bench/bare_sqlite.h"
#include "bench/bench_support.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "purchases/FormCompres.h"
#include "purchases/purchase_save.h"
#include "shell/common/state.h"
#include "tests/support/test_company.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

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
    return benchsupport::builtOnce<Year>();
}

void activation(benchmark::State &state)
{
    year();
    shell::app().ui.PantallesMaximitzades = true;
    purchases::FormCompres &w = forms::form<purchases::FormCompres>();
    w.showForm();
    w.findChild<forms::ComboBox *>(QStringLiteral("ComboOP"))->setListIndex(1);
    w.findChild<QLineEdit *>(QStringLiteral("txtProveidor"))->setText(QStringLiteral("proveedor 1999"));
    for (auto _ : state) {
        w.hideForm();
        w.showForm();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.findChild<forms::ListBox *>(QStringLiteral("ListProv"))->listIndex());
    }
    w.hideForm();
}
BENCHMARK(activation)->Unit(benchmark::kMillisecond);

// The same rows, each register read bare in one snapshot, in the lists' order.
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
        read(yearDir / "gest.mdb", "select nom, proveidor from proveidors order by nom asc, proveidor asc");
        read(yearDir / "Comptes.mdb", "select NomCompte, Compte from Serveis order by NomCompte asc, Compte asc");
        read(yearDir / "tesorer.mdb", "select entidad, Id from entidades order by entidad asc, Id asc");
    }
}
BENCHMARK(bareSnapshots)->Unit(benchmark::kMillisecond);

// A copy of the year's folder beside it, holding that many received invoices.
fs::path yearOfInvoices(int invoices)
{
    const fs::path from = year().company.yearDir();
    const fs::path to = from.parent_path() / QStringLiteral("bench%1").arg(invoices).toStdString();
    if (fs::exists(to))
        return to;
    fs::copy(from, to, fs::copy_options::recursive);
    dao::Database db = dao::Database::open(to / "FrasIN.mdb");
    dao::Transaction t(db);
    dao::Statement s
        = db.prepare(QStringLiteral("insert into FrasIN (Ordre, data, Proveidor, NomProveidor, TOTAL, "
                                    "descripcio, Grup, Periode) values (?, ?, 1, 'Proveedor', 121, ?, 62, '1T')"));
    for (int i = 1; i <= invoices; ++i)
        s.bind({i, text::Date(2008, 1 + i % 12, 1), QString::number(i)}).execute();
    t.commit();
    return to;
}

void saveInto(benchmark::State &state, int invoices)
{
    const store::YearContext ctx = store::YearContext::forYear(yearOfInvoices(invoices));
    purchases::SaveSettings settings;
    settings.Exercici = QStringLiteral("2008");
    purchases::PurchaseRecord r;
    r.data = text::Date(2008, 3, 15);
    r.Proveidor = 1;
    r.NomProveidor = QStringLiteral("Proveedor");
    r.number = QStringLiteral("F1");
    r.Grup = 62;
    r.TOTAL = text::Currency::fromUnits(121);
    r.Base[0] = text::Currency::fromUnits(100);
    r.Iva[0] = text::Currency::fromUnits(21);
    for (auto _ : state)
        benchmark::DoNotOptimize(purchases::savePurchase(ctx, settings, r).Ordre);
}
void saveIntoTen(benchmark::State &state)
{
    saveInto(state, 10);
}
void saveInto100000(benchmark::State &state)
{
    saveInto(state, 100000);
}
BENCHMARK(saveIntoTen)->Unit(benchmark::kMillisecond);
BENCHMARK(saveInto100000)->Unit(benchmark::kMillisecond);

void bareSaveInto(benchmark::State &state, int invoices)
{
    const fs::path file = yearOfInvoices(invoices) / "FrasIN.mdb";
    for (auto _ : state) {
        benchsupport::Bare b(file);
        b.exec("BEGIN IMMEDIATE");
        const sqlite3_int64 ordre = b.number("SELECT MAX(Ordre) FROM FrasIN") + 1;
        sqlite3_stmt *s = b.prepare(
            "INSERT INTO FrasIN (TOTAL, Ordre, BaseIRPF, TipusIRPF, Retencio, Base1, TipusIva1, Iva1, Base2, "
            "TipusIva2, Iva2, Base3, TipusIva3, Iva3, Base4, TipusIva4, Iva4, Proveidor, NomProveidor, descripcio, "
            "data, Grup, NomGrup, Compte, NomCompte, Exempta, Periode, Venciment, Pagada, Clasificacion) VALUES "
            "(1210000, ?, 0, 0, 0, 1000000, 0, 210000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'Proveedor', 'F1', "
            "'2008-03-15', 62, '', 0, '', 0, '1T', '2008-03-15', 0, '')");
        benchsupport::run(s, ordre);
        sqlite3_finalize(s);
        b.exec("COMMIT");
    }
}
void bareSaveIntoTen(benchmark::State &state)
{
    bareSaveInto(state, 10);
}
void bareSaveInto100000(benchmark::State &state)
{
    bareSaveInto(state, 100000);
}
BENCHMARK(bareSaveIntoTen)->Unit(benchmark::kMillisecond);
BENCHMARK(bareSaveInto100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    text::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::test::ensureApplication();
    benchsupport::initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return benchsupport::status();
}
