// The report path end to end on a long listing: 10,000 movements laid out
// with the sample template (groups, running balances, page totals) and
// written to a PDF file.
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "sample_data.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;
constexpr int kAccounts = 40;

// 40 accounts of 250 movements: about 200 pages, a new account every five or so.
std::filesystem::path createListing(const QTemporaryDir &dir)
{
    const auto file = std::filesystem::path(dir.path().toStdString()) / "Bench.mdb";
    sample::createDatabase(file, sample::movements(std::vector<int>(kAccounts, kRows / kAccounts)));
    return file;
}

struct Setup {
    QTemporaryDir dir;
    std::filesystem::path db = createListing(dir);
};

void configure(report::Crystal &crystal, const Setup &s)
{
    crystal.setTemplateFolder(VELMORA_REPORTS_DIR);
    crystal.setReportFileName(QStringLiteral("sample_listing.rpt"));
    crystal.setDataFile(0, s.db);
    crystal.setFormula(0, QStringLiteral("Empresa= 'O'Neill S.L.'"));
    crystal.setWindowTitle(QStringLiteral("Listado de movimientos"));
}

void layOutListing(benchmark::State &state)
{
    static Setup s;
    report::Crystal crystal;
    configure(crystal, s);
    std::size_t pages = 0;
    for (auto _ : state)
        pages = crystal.layout().pages.size();
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(layOutListing)->Unit(benchmark::kMillisecond);

// The same listing with its concept column marked to wrap: what measuring
// every concept costs (the concepts fit, so no band grows).
void layOutWrappingListing(benchmark::State &state)
{
    static Setup s;
    QFile shipped(QStringLiteral(VELMORA_REPORTS_DIR "/sample_listing.json"));
    QByteArray json = shipped.open(QIODevice::ReadOnly) ? shipped.readAll() : QByteArray();
    const QByteArray column = R"({ "field": "concepte", "x": 1500, "y": 0, "w": 4700 })";
    if (!json.contains(column)) {
        state.SkipWithError("the sample template has no concept column as expected");
        return;
    }
    json.replace(column, R"({ "field": "concepte", "x": 1500, "y": 0, "w": 4700, "wrap": true })");
    QFile wrapping(s.dir.filePath(QStringLiteral("sample_listing.json")));
    if (!wrapping.open(QIODevice::WriteOnly) || wrapping.write(json) != json.size()) {
        state.SkipWithError("cannot write the template");
        return;
    }
    wrapping.close();
    report::Crystal crystal;
    configure(crystal, s);
    crystal.setTemplateFolder(std::filesystem::path(s.dir.path().toStdString()));
    std::size_t pages = 0;
    for (auto _ : state)
        pages = crystal.layout().pages.size();
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(layOutWrappingListing)->Unit(benchmark::kMillisecond);

void listingToPdf(benchmark::State &state)
{
    static Setup s;
    report::Crystal crystal;
    configure(crystal, s);
    crystal.setDestination(report::Destination::File);
    crystal.setPrintFileName(std::filesystem::path(s.dir.path().toStdString()) / "listado.pdf");
    for (auto _ : state)
        crystal.run();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(crystal.outputFile()));
}
BENCHMARK(listingToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv); // fonts and PDF painting need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
