// One activation of the sales window (its three list refills) over a year of
// 20,000 customers, 500 income accounts and 50 banks. Beside it, the same
// rows read through three plain snapshots: the refills should stay within
// three times of them. Then the save of a new issued invoice and its
// numbering, each beside the bare statements it stands for; and the save
// while another program saves into the same year.
#include "bench/bare_sqlite.h"
#include "bench/bench_support.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/form.h"
#include "sales/FormVendes.h"
#include "sales/invoice_save.h"
#include "sales/sales_checks.h"
#include "store/year_databases.h"
#include "tests/support/test_company.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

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
    return benchsupport::builtOnce<Year>();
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

// Saving a new issued invoice (number, row, receivable, one transaction) into
// a year of 10 and of 100,000 invoices; beside it the same two inserts on the
// same attached files, bare.
struct InvoiceYear {
    testsupport::TestCompany company;
    explicit InvoiceYear(int invoices)
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        o.billing = true;
        company.build(o);
        // The client the saves name, whom each save confirms in the register.
        benchsupport::addClients(company, 1);
        const store::YearContext ctx = company.yearContext();
        store::YearDatabases dbs = store::YearDatabases::open(ctx, {store::DbFile::FrasOUT, store::DbFile::cartera});
        dao::Database &db = dbs.db();
        dao::Transaction t(db);
        dao::Statement fra = db.prepare(QStringLiteral("INSERT INTO %1 (Ordre, NomClient, TOTAL) VALUES (?, 'x', ?)")
                                            .arg(dbs.table(store::DbFile::FrasOUT, u"FrasOut")));
        dao::Statement car = db.prepare(QStringLiteral("INSERT INTO %1 (In_Out, Ejercicio, FrasOut, Total) "
                                                       "VALUES ('Out', '2008', ?, ?)")
                                            .arg(dbs.table(store::DbFile::cartera, u"cartera")));
        for (int i = 1; i <= invoices; ++i) {
            fra.bind({i, text::Currency::fromUnits(100)}).execute();
            car.bind({i, text::Currency::fromUnits(100)}).execute();
        }
        t.commit();
    }
};

std::map<int, std::unique_ptr<InvoiceYear>> &invoiceYears()
{
    static std::map<int, std::unique_ptr<InvoiceYear>> years;
    return years;
}

InvoiceYear &invoiceYear(int invoices)
{
    auto &y = invoiceYears()[invoices];
    if (!y)
        y = std::make_unique<InvoiceYear>(invoices);
    return *y;
}

void saveNewInvoice(benchmark::State &state)
{
    const store::YearContext ctx = invoiceYear(static_cast<int>(state.range(0))).company.yearContext();
    sales::IssuedInvoice inv;
    inv.data = text::Date(2008, 3, 14);
    inv.client = 1;
    inv.nomClient = QStringLiteral("Cliente");
    inv.total = text::Currency::fromUnits(116);
    inv.base[0] = text::Currency::fromUnits(100);
    inv.iva[0] = text::Currency::fromUnits(16);
    inv.treasury = true;
    // Numbered inside the save, its number text the number itself.
    inv.numbering = sales::InvoiceNumbering {false, 2008, true};
    for (auto _ : state) {
        sales::SumInput in;
        in.total = inv.total;
        in.base = inv.base;
        in.iva = inv.iva;
        benchmark::DoNotOptimize(sales::checkSums(in));
        benchmark::DoNotOptimize(sales::saveIssuedInvoice(ctx, QStringLiteral("2008"), inv));
    }
}
// A year of 10 invoices and one of 100,000 (the first alone in the short pass).
void invoiceYearSizes(benchmark::internal::Benchmark *b)
{
    for (const int n : benchsupport::sizesToRun({10, 100000}))
        b->Arg(n);
}
BENCHMARK(saveNewInvoice)->Apply(invoiceYearSizes)->Unit(benchmark::kMillisecond);

// The same save alone (0) and while another program saves into the same year
// as fast as it can (1, a child process), each on a core of its own: the
// time of each save, its wait for the other's included, median and worst. A
// save should wait at most about one other save's time: the median beside
// another program within twice the save alone.
void saveBesideAnotherProgram(benchmark::State &state)
{
    const store::YearContext ctx = invoiceYear(10).company.yearContext();
    sales::IssuedInvoice inv;
    inv.numbering = sales::InvoiceNumbering {false, 2008, true};
    inv.data = text::Date(2008, 3, 14);
    inv.client = 1;
    inv.nomClient = QStringLiteral("Cliente");
    inv.total = text::Currency::fromUnits(116);
    inv.treasury = true;
    // Each program on a core of its own, as on a clerk's machine of two
    // cores: on one core the measure would be of the scheduler.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE && cores.size() < 2; ++c)
        if (CPU_ISSET(c, &allowed))
            cores.push_back(c);
    if (cores.size() < 2) {
        state.SkipWithError("two cores are needed");
        return;
    }
    const auto pinTo = [](int core) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        sched_setaffinity(0, sizeof one, &one);
    };
    pinTo(cores[0]);
    pid_t other = 0;
    if (state.range(0) == 1) {
        other = fork();
        if (other == 0) {
            pinTo(cores[1]);
            try {
                for (;;)
                    sales::saveIssuedInvoice(ctx, QStringLiteral("2008"), inv);
            } catch (...) {
                _exit(3);
            }
        }
    }
    std::vector<double> millis;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sales::saveIssuedInvoice(ctx, QStringLiteral("2008"), inv));
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (other > 0) {
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    std::sort(millis.begin(), millis.end());
    if (!millis.empty()) {
        state.counters["median_ms"] = millis[millis.size() / 2];
        state.counters["worst_ms"] = millis.back();
    }
}
BENCHMARK(saveBesideAnotherProgram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void bareInvoiceInserts(benchmark::State &state)
{
    const store::YearContext ctx = invoiceYear(static_cast<int>(state.range(0))).company.yearContext();
    const benchsupport::NoProgramSteps bare;
    int n = 1000000;
    for (auto _ : state) {
        store::YearDatabases dbs
            = store::YearDatabases::open(ctx, {store::DbFile::FrasOUT, store::DbFile::tesorer, store::DbFile::cartera});
        dao::Database &db = dbs.db();
        dao::Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO %1 (Ordre, NomClient, TOTAL) VALUES (?, 'x', ?)")
                       .arg(dbs.table(store::DbFile::FrasOUT, u"FrasOut")),
            {++n, text::Currency::fromUnits(116)});
        db.execute(QStringLiteral("INSERT INTO %1 (In_Out, Ejercicio, FrasOut, Total) VALUES ('Out', '2008', ?, ?)")
                       .arg(dbs.table(store::DbFile::cartera, u"cartera")),
            {n, text::Currency::fromUnits(116)});
        t.commit();
    }
}
BENCHMARK(bareInvoiceInserts)->Apply(invoiceYearSizes)->Unit(benchmark::kMillisecond);

// Billing-on numbering past 10,000 used numbers after the counter, beside
// one bare query for the first free number.
InvoiceYear &numberedYear()
{
    static auto y = [] {
        auto year = std::make_unique<InvoiceYear>(10000);
        dao::Database f = dao::Database::open(store::dbFilePath(year->company.yearContext(), store::DbFile::fact));
        f.execute(QStringLiteral("DELETE FROM Numeracion_Documentos"));
        f.execute(QStringLiteral("INSERT INTO Numeracion_Documentos (Ejercicio, FrasOut) VALUES (2008, 0)"));
        return year;
    }();
    return *y;
}

void billingNumber(benchmark::State &state)
{
    store::YearDatabases dbs = store::YearDatabases::open(
        numberedYear().company.yearContext(), {store::DbFile::FrasOUT, store::DbFile::fact});
    const QString fras = dbs.table(store::DbFile::FrasOUT, u"FrasOut");
    const QString num = dbs.table(store::DbFile::fact, u"Numeracion_Documentos");
    for (auto _ : state)
        benchmark::DoNotOptimize(sales::nextInvoiceNumber(dbs.db(), fras, true, num, 2008));
}
BENCHMARK(billingNumber)->Unit(benchmark::kMicrosecond);

void bareFirstFree(benchmark::State &state)
{
    store::YearDatabases dbs
        = store::YearDatabases::open(numberedYear().company.yearContext(), {store::DbFile::FrasOUT});
    const QString sql = QStringLiteral("SELECT MIN(Ordre + 1) FROM %1 AS a WHERE Ordre >= 0 AND NOT EXISTS "
                                       "(SELECT 1 FROM %1 WHERE Ordre = a.Ordre + 1)")
                            .arg(dbs.table(store::DbFile::FrasOUT, u"FrasOut"));
    for (auto _ : state)
        benchmark::DoNotOptimize(dbs.db().scalar(sql).toLong());
}
BENCHMARK(bareFirstFree)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The years go while the application and the program-wide state still stand.
    return benchsupport::runWithWindows(argc, argv, [] { invoiceYears().clear(); });
}
