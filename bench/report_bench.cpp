// The report path end to end on a long listing: 10,000 movements of 40
// accounts laid out with the sample template (groups, running balances, page
// totals, the concept column wrapping) and written to a PDF file; the same
// listing with its concept column not wrapping, which tells what measuring
// every concept costs. Beside them, the same listing done bare: the rows read
// with SQLite itself in the listing's order, each text formatted and the
// concept measured with Qt's own metrics, placed band by band on pages of the
// template's size; and those pages painted straight onto a PDF writer. The
// layout and the PDF should stay within three times of their bare pairs.
//
// A benchmark that cannot find what it measures (the sample template's
// concept column, its wrapping) fails with an error, and the run ends with a
// failing status.
#include "bench/bare_sqlite.h"
#include "bench/bench_main.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/report/text_wrap.h"
#include "sample_data.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <tuple>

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

Setup &setup()
{
    static Setup s;
    return s;
}

void configure(report::Crystal &crystal, const Setup &s)
{
    crystal.setTemplateFolder(VELMORA_REPORTS_DIR);
    crystal.setReportFileName(QStringLiteral("sample_listing.rpt"));
    crystal.setDataFile(0, s.db);
    crystal.setFormula(0, QStringLiteral("Empresa= 'O'Neill S.L.'"));
    crystal.setWindowTitle(QStringLiteral("Listado de movimientos"));
}

// Where the detail's concept column is among its items, when it wraps; -1 when not.
qsizetype wrappingConcept(const QJsonArray &items)
{
    for (qsizetype at = 0; at < items.size(); ++at) {
        const QJsonObject item = items.at(at).toObject();
        if (item.value(QStringLiteral("field")).toString() == QLatin1String("concepte")
            && item.value(QStringLiteral("wrap")).toBool())
            return at;
    }
    return -1;
}

void layOutListing(benchmark::State &state)
{
    report::Crystal crystal;
    configure(crystal, setup());
    std::size_t pages = 0;
    for (auto _ : state)
        pages = crystal.layout().pages.size();
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(layOutListing)->Unit(benchmark::kMillisecond);

// The same listing with the wrap taken off its concept column.
void layOutListingUnwrapped(benchmark::State &state)
{
    Setup &s = setup();
    QFile shipped(QStringLiteral(VELMORA_REPORTS_DIR "/sample_listing.json"));
    QJsonObject root
        = shipped.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(shipped.readAll()).object() : QJsonObject();
    QJsonObject detail = root.value(QStringLiteral("detail")).toObject();
    QJsonArray items = detail.value(QStringLiteral("items")).toArray();
    const qsizetype at = wrappingConcept(items);
    if (at < 0) {
        benchsupport::fail(state, "the sample template has no wrapping concept column in its detail");
        return;
    }
    QJsonObject column = items.at(at).toObject();
    column.remove(QStringLiteral("wrap"));
    items.replace(at, column);
    detail.insert(QStringLiteral("items"), items);
    root.insert(QStringLiteral("detail"), detail);
    const QByteArray json = QJsonDocument(root).toJson();
    QFile unwrapped(s.dir.filePath(QStringLiteral("sample_listing.json")));
    if (!unwrapped.open(QIODevice::WriteOnly) || unwrapped.write(json) != json.size()) {
        benchsupport::fail(state, "cannot write the template");
        return;
    }
    unwrapped.close();
    report::Crystal crystal;
    configure(crystal, s);
    crystal.setTemplateFolder(std::filesystem::path(s.dir.path().toStdString()));
    std::size_t pages = 0;
    for (auto _ : state)
        pages = crystal.layout().pages.size();
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(layOutListingUnwrapped)->Unit(benchmark::kMillisecond);

// ---- the bare listing: the template's bands placed by hand (twips)

constexpr double kPageHeight = 16838 - 720 - 720, kDetail = 260, kHeader = 1300, kPageFooter = 400, kGroupHeader = 400,
                 kGroupFooter = 500, kReportFooter = 800;

struct BareListing {
    report::Document doc;
    double y = 0;
    text::Currency pageSum;
    QFontMetricsF metrics {twips()};

    // The template's font at one pixel a twip, so widths come in twips.
    static QFont twips()
    {
        QFont f = report::qtFont({});
        f.setPixelSize(180);
        return f;
    }

    report::Page &page() { return doc.pages.back(); }
    void text(double x, double top, double w, const QString &t, bool right = false, bool isBold = false)
    {
        report::TextItem item {
            QRectF(x, y + top, w, kDetail), t, {}, right ? report::Align::Right : report::Align::Left};
        item.font.bold = isBold;
        page().texts.push_back(std::move(item));
    }
    void newPage()
    {
        if (!doc.pages.empty()) {
            y = kPageHeight - kPageFooter;
            page().lines.push_back({QLineF(0, y, 10460, y)});
            text(1500, 100, 3000, QStringLiteral("Suma y sigue"));
            text(6300, 100, 2000, pageSum.formatAmount(), true);
        }
        doc.pages.emplace_back();
        y = 0;
        text(0, 0, 8400, QStringLiteral("O'Neill S.L."), false, true);
        text(8460, 0, 2000, QStringLiteral("Fecha: %1").arg(text::Date::today().toDisplay()), true);
        text(0, 320, 7000, QStringLiteral("Listado de movimientos"), false, true);
        text(7466, 320, 2994, QString(), true); // the page of pages, once they are all laid out
        for (const auto &[x, w, t] :
            {std::tuple {0, 1400, "Fecha"}, {1500, 4700, "Concepto"}, {6300, 2000, "Importe"}, {8466, 1994, "Saldo"}})
            text(x, 850, w, QString::fromLatin1(t), t[0] == 'I' || t[0] == 'S', true);
        page().lines.push_back({QLineF(0, 1150, 10460, 1150), 20});
        y = kHeader;
        pageSum = {};
    }
    void room(double height)
    {
        if (y + height > kPageHeight - kPageFooter)
            newPage();
    }
};

// Lays the listing out band by band, with SQLite itself and Qt's metrics.
report::Document bareLayout(const Setup &s)
{
    BareListing l;
    l.newPage();
    benchsupport::Bare b(s.db);
    sqlite3_stmt *rows = b.prepare("SELECT compte, data, concepte, import FROM moviments ORDER BY compte, data");
    QString account;
    text::Currency balance, total;
    int count = 0;
    const auto groupFooter = [&] {
        l.room(kGroupFooter);
        l.page().lines.push_back({QLineF(6300, l.y + 30, 8300, l.y + 30)});
        l.text(1500, 80, 1500, QStringLiteral("Total cuenta"), false, true);
        l.text(3000, 80, 3200, account, false, true);
        l.text(6300, 80, 2000, balance.formatAmount(), true, true);
        l.y += kGroupFooter;
    };
    const auto column
        = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows, i))); };
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const QString compte = column(0);
        if (compte != account || count == 0) {
            if (count > 0)
                groupFooter();
            account = compte;
            balance = {};
            l.room(kGroupHeader);
            l.text(0, 100, 900, QStringLiteral("Cuenta:"), false, true);
            l.text(900, 100, 9560, account, false, true);
            l.y += kGroupHeader;
        }
        const QString concepte = column(2);
        // A concept wider than its column takes as many lines as it needs.
        const int lines = 1 + static_cast<int>(l.metrics.horizontalAdvance(concepte) / 4700);
        l.room(kDetail * lines);
        const text::Currency amount = text::Currency::fromRaw(sqlite3_column_int64(rows, 3));
        balance += amount;
        total += amount;
        l.pageSum += amount;
        l.text(0, 0, 1400, text::Date::fromStorage(column(1)).value_or(text::Date()).toDisplay());
        l.text(1500, 0, 4700, concepte);
        l.text(6300, 0, 2000, amount.formatAmount(), true);
        l.text(8466, 0, 1994, balance.formatAmount(), true);
        l.y += kDetail * lines;
        ++count;
    }
    sqlite3_finalize(rows);
    groupFooter();
    l.room(kReportFooter);
    l.page().boxes.push_back({QRectF(1400, l.y + 120, 9060, 560)});
    l.text(1500, 200, 3000, QStringLiteral("Total general"), false, true);
    l.text(6300, 200, 2000, total.formatAmount(), true, true);
    l.text(1500, 450, 3000, QStringLiteral("Movimientos:"));
    l.text(6300, 450, 2000, QString::number(count), true);
    for (std::size_t p = 0; p < l.doc.pages.size(); ++p)
        l.doc.pages[p].texts[3].text = QStringLiteral("Página %1 de %2").arg(p + 1).arg(l.doc.pages.size());
    return std::move(l.doc);
}

void bareLayOutListing(benchmark::State &state)
{
    std::size_t pages = 0;
    for (auto _ : state)
        pages = bareLayout(setup()).pages.size();
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(bareLayOutListing)->Unit(benchmark::kMillisecond);

void listingToPdf(benchmark::State &state)
{
    Setup &s = setup();
    report::Crystal crystal;
    configure(crystal, s);
    crystal.setDestination(report::Destination::File);
    crystal.setPrintFileName(std::filesystem::path(s.dir.path().toStdString()) / "listado.pdf");
    for (auto _ : state)
        crystal.run();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(crystal.outputFile()));
}
BENCHMARK(listingToPdf)->Unit(benchmark::kMillisecond);

// The bare pages painted straight onto a PDF writer whose unit is the twip.
void bareListingToPdf(benchmark::State &state)
{
    Setup &s = setup();
    const QString file = s.dir.filePath(QStringLiteral("bare.pdf"));
    for (auto _ : state) {
        const report::Document doc = bareLayout(s);
        QPdfWriter writer(file);
        writer.setResolution(1440);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
        QPainter p(&writer);
        const QFont plain = report::qtFont({}), bold = report::qtFont({QStringLiteral("Arial"), 9, true});
        for (std::size_t i = 0; i < doc.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            for (const report::LineItem &l : doc.pages[i].lines) {
                p.setPen(QPen(Qt::black, l.width));
                p.drawLine(l.line);
            }
            for (const report::BoxItem &b : doc.pages[i].boxes)
                p.drawRect(b.rect);
            p.setPen(Qt::black);
            for (const report::TextItem &t : doc.pages[i].texts) {
                p.setFont(t.font.bold ? bold : plain);
                p.drawText(
                    t.rect, (t.align == report::Align::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, t.text);
            }
        }
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(file).size());
}
BENCHMARK(bareListingToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    text::keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no display needed
    QApplication app(argc, argv); // fonts and PDF painting need it
    benchsupport::initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return benchsupport::status();
}
