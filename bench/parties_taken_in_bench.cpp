// Clients added to the first year of a company of two years after the second
// was made, each owing an invoice there: the first read of the second
// year's openings takes every one of them into its register at what the
// first year closes her (years/carry.h). Each step adds
// n more, untimed, then times the read; a read that took in fewer fails the
// benchmark. The short pass of the test suite takes in 10.
//
// Measured beside the build before the later years kept a record of the
// year before's parties (commit cdc9eef, built beside with this same file),
// run in turn, medians of five interleaved runs on eight busy cores,
// 1,000 parties a read: 75 ms where the build before took 92.
//   build/bench/parties_taken_in_bench [--benchmark_filter=...]
#include "bench/bench_support.h"
#include "bench/issued_year_fill.h"
#include "store/closes_moved.h"
#include "tests/support/test_company.h"
#include "years/carry.h"

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;
using text::Currency;

constexpr int kFirstYear = 2001;

struct Company {
    testsupport::TestCompany company;
    QString first = QString::number(kFirstYear), second = QString::number(kFirstYear + 1);
    int invoices = 0; // the first year's, numbered on

    explicit Company(int)
    {
        const fs::path dir = benchsupport::buildWithTreasury(company, kFirstYear);
        benchsupport::fillIssuedYear(dir, kFirstYear, 100, [](int i) { return i % 2 == 0; });
        invoices = 100;
        benchsupport::makeLaterYears(dir, kFirstYear, kFirstYear + 1, [](int) {});
        shell::carryClosesUpTo(dir, second);
    }
    fs::path companyDir() const { return company.companyDir(); }
    fs::path yearDir(const QString &year) const { return companyDir() / year.toStdString(); }

    qint64 clientsOf(const QString &year) const
    {
        return dao::Database::open(yearDir(year) / "gest.mdb", dao::OpenMode::ReadOnly)
            .scalar(QStringLiteral("SELECT count(*) FROM Clients"))
            .toLong();
    }

    // n new clients of the first year, each owing one invoice, as another
    // program would have typed them: the company notes the year's closes moved.
    void addOwing(int n)
    {
        const fs::path dir = yearDir(first);
        dao::Database db = dao::Database::open(dir / "gest.mdb");
        db.attach(dir / "FrasOUT.mdb", QStringLiteral("f"));
        db.attach(companyDir() / "cartera.mdb", QStringLiteral("c"));
        dao::Transaction t(db);
        dao::Statement client = db.prepare(QStringLiteral("INSERT INTO Clients (nom, NIF) VALUES (?, ?)"));
        dao::Statement fra = db.prepare(QStringLiteral("INSERT INTO f.FrasOut (Ordre, Client, NomClient, Descripcio, "
                                                       "data, TOTAL, Base1, Cobrada) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"));
        dao::Statement car = db.prepare(QStringLiteral("INSERT INTO c.cartera (data, cliente, In_Out, Ejercicio, "
                                                       "Factura, Total, FrasOut, Vencimiento) VALUES (?, ?, 'Out', ?, "
                                                       "?, ?, ?, ?)"));
        const Currency total = Currency::fromUnits(121);
        for (int i = 0; i < n; ++i) {
            const int ordre = ++invoices;
            const QString nom = QStringLiteral("Cliente nuevo %1").arg(ordre);
            client.bind({nom, QStringLiteral("B%1").arg(10000000 + ordre)}).execute();
            const qint64 number = db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLong();
            const text::Date date(kFirstYear, 1 + ordre % 12, 1 + ordre % 28);
            const QString text = QStringLiteral("F-%1").arg(ordre);
            fra.bind({ordre, number, nom, text, date, total, Currency::fromUnits(100)}).execute();
            car.bind({date, number, first, text, total, ordre, date}).execute();
        }
        store::noteClosesMoved(db, QStringLiteral("c"), store::InvoiceSide::Issued, first);
        t.commit();
    }
};

void takenIn(benchmark::State &state, int parties)
{
    Company &c = benchsupport::oneAtATime<Company>(parties);
    for (auto _ : state) {
        state.PauseTiming();
        c.addOwing(parties);
        const qint64 before = c.clientsOf(c.second);
        state.ResumeTiming();
        try {
            shell::carryClosesUpTo(c.companyDir(), c.second);
        } catch (const std::exception &) {
            return benchsupport::fail(state, "the read was refused");
        }
        state.PauseTiming();
        if (c.clientsOf(c.second) != before + parties)
            return benchsupport::fail(state, "the read did not take every new client in");
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runAtSizes(
        argc, argv, {{"PartiesTakenIntoTheSecondYear", &takenIn}}, {10, 1000}, [] { benchsupport::letDataGo(); }, {10});
}
