// The quotations listing's search over 20,000 quotations of 2,000 clients:
// the saved query rewritten, its rows read with the client names, and the
// grid filled. Beside it, one SELECT of the same rows joined with their
// client names: the search should stay within three times of it.
#include "bench/bench_support.h"
#include "billing/FormConsDOCS.h"
#include "billing/document_list.h"
#include "billing/document_save.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/flex_grid.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kDocuments = 20000;
constexpr int kClients = 2000;

struct Year {
    testsupport::TestCompany company;
    Year()
    {
        testsupport::CompanyOptions o;
        o.billing = true;
        company.build(o);
        benchsupport::addClients(company, kClients);
        dao::Database fact = dao::Database::open(company.companyFile("fact.mdb"));
        dao::Transaction t(fact);
        dao::Statement s = fact.prepare(
            QStringLiteral("insert into documentos (Fecha, Client, Presupuesto, Ejercicio) values (?, ?, ?, ?)"));
        for (int i = 1; i <= kDocuments; ++i)
            s.bind({text::Date(2008, 1 + i % 12, 1 + i % 28), 1 + i % kClients, i, 2008}).execute();
        t.commit();
    }
};

Year &year()
{
    return benchsupport::builtOnce<Year>();
}

void windowSearch(benchmark::State &state)
{
    Year &y = year();
    billing::FormConsDOCS_Pre &w = forms::form<billing::FormConsDOCS_Pre>();
    const auto *grid = w.findChild<forms::FlexGrid *>(QStringLiteral("DbGrid1"));
    w.Inicia_Filtres();
    for (auto _ : state) {
        w.Busca_Registres();
        benchmark::DoNotOptimize(grid->rowCount());
    }
    state.counters["rows"] = grid->rowCount() - 1;
    (void)y;
}
BENCHMARK(windowSearch)->Unit(benchmark::kMillisecond);

// The search without the window: saved query, rows and names.
void searchLogic(benchmark::State &state)
{
    Year &y = year();
    billing::ListFilters f;
    f.from = text::Date(2008, 1, 1);
    f.to = text::Date(2008, 12, 31);
    f.year = 2008;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            billing::searchDocuments(y.company.yearContext(), billing::DocumentKind::Quotation, f));
}
BENCHMARK(searchLogic)->Unit(benchmark::kMillisecond);

void joinedSelect(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        dao::Database db = dao::Database::open(y.company.companyFile("fact.mdb"));
        db.attach(y.company.yearFile("gest.mdb"), QStringLiteral("gest"), dao::AttachMode::ReadOnly);
        dao::Recordset rs = db.openRecordset(QStringLiteral(
            "select d.Id, d.Fecha, c.nom, d.Presupuesto from documentos d left join gest.Clients c on c.client = "
            "d.Client where d.Presupuesto <> 0 and d.Ejercicio = 2008 order by d.Fecha, d.Id"));
        for (; !rs.eof(); rs.moveNext())
            benchmark::DoNotOptimize(rs.field(2).toString());
    }
}
BENCHMARK(joinedSelect)->Unit(benchmark::kMillisecond);

// Saving a 300-line quotation again under its number: the old rows removed,
// the work table copied, the header written. Beside it, the bare statements
// of the same rows in one transaction: the save should stay within three times.
constexpr int kLines = 300;

void fillWorkTable(Year &y)
{
    dao::Database work = testsupport::openWorkLines(y.company.yearDir());
    dao::Transaction t(work);
    work.execute(QStringLiteral("delete from detalle_temp"));
    dao::Statement s = work.prepare(QStringLiteral("insert into detalle_temp (fecha, concepto, unidades, pvp, dto, "
                                                   "importe, iva, Ejercicio) values (?, ?, 1, ?, 0, ?, 16, 2008)"));
    for (int i = 0; i < kLines; ++i)
        s.bind({text::Date(2008, 3, 5), QStringLiteral("Linea %1").arg(i), text::Currency::fromUnits(i),
                   text::Currency::fromUnits(i)})
            .execute();
    t.commit();
}

void documentSave(benchmark::State &state)
{
    Year &y = year();
    fillWorkTable(y);
    dao::Database fact = dao::Database::open(y.company.companyFile("fact.mdb"));
    billing::DocumentToSave d;
    d.kind = shell::DocumentKind::Quotation;
    d.numberText = QString::number(kDocuments + 1);
    d.client = 1;
    d.fecha = text::Date(2008, 3, 5);
    const qint64 number = kDocuments + 1;
    if (!billing::reopenDocument(fact, 2008, d.kind, QString::number(number)))
        billing::saveDocument(fact, 2008, d); // the first run writes it
    // Each save is of the document as a clerk reopens it: its lines back in
    // the work table and what was read of it, which the save checks.
    d.reopenedKind = d.kind;
    d.reopenedNumber = number;
    for (auto _ : state) {
        state.PauseTiming();
        const auto reopened = billing::reopenDocument(fact, 2008, d.kind, QString::number(number));
        if (!reopened) {
            benchsupport::fail(state, "the saved document could not be reopened");
            return;
        }
        d.reopenedAsRead = reopened->asRead;
        state.ResumeTiming();
        benchmark::DoNotOptimize(billing::saveDocument(fact, 2008, d));
    }
}
BENCHMARK(documentSave)->Unit(benchmark::kMillisecond);

void bareInserts(benchmark::State &state)
{
    Year &y = year();
    dao::Database fact = dao::Database::open(y.company.companyFile("fact.mdb"));
    for (auto _ : state) {
        dao::Transaction t(fact);
        // What the save reads again of the reopened document before replacing it.
        for (const char *table : {"documentos", "detalle"}) {
            dao::Recordset rs = fact.openRecordset(
                QStringLiteral("select * from %1 where Presupuesto = ? and Ejercicio = 2008").arg(QLatin1String(table)),
                dao::RecordsetType::Snapshot, {kDocuments + 2});
            for (; !rs.eof(); rs.moveNext())
                benchmark::DoNotOptimize(rs.field(0));
        }
        fact.execute(
            QStringLiteral("delete from detalle where Presupuesto = ? and Ejercicio = 2008"), {kDocuments + 2});
        fact.execute(
            QStringLiteral("delete from documentos where Presupuesto = ? and Ejercicio = 2008"), {kDocuments + 2});
        dao::Statement s = fact.prepare(QStringLiteral(
            "insert into detalle (fecha, concepto, unidades, pvp, dto, importe, iva, Client, Ejercicio, Presupuesto) "
            "values (?, ?, 1, ?, 0, ?, 16, 1, 2008, ?)"));
        for (int i = 0; i < kLines; ++i)
            s.bind({text::Date(2008, 3, 5), QStringLiteral("Linea %1").arg(i), text::Currency::fromUnits(i),
                       text::Currency::fromUnits(i), kDocuments + 2})
                .execute();
        fact.execute(
            QStringLiteral("insert into documentos (Fecha, Client, Ejercicio, Presupuesto) values (?, 1, 2008, ?)"),
            {text::Date(2008, 3, 5), kDocuments + 2});
        t.commit();
    }
}
BENCHMARK(bareInserts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runWithWindows(argc, argv, [] { year().company.tearDown(); });
}
