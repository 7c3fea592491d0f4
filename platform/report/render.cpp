/*
 * Turns a laid-out document, measured in twips, into painted pages on a printer or PDF device.
 * pageLayout() gives the paper in points, and setUpPrinter() and writePdf() apply it to their
 * device. paintDocument() then scales the coordinates to the device's resolution and draws page
 * after page, so the layout has to be set before painting starts. Failures to paint or write
 * surface as ReportError of kind Output.
 */
#include "platform/report/render.h"

#include "platform/report/document.h"
#include "platform/report/report_error.h"
#include "platform/report/text_wrap.h"
#include "platform/text/paths.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

namespace {

// Both describe the same unit: 1440 / 20 gives the 72 points of an inch.
constexpr double kTwipsPerPoint = 20;
constexpr double kTwipsPerInch = 1440;

int qtAlign(Align a)
{
    switch (a) {
    case Align::Right:
        return Qt::AlignRight;
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

// QPageLayout wants the size as portrait and turns it by the orientation, so a landscape
// document's size is swapped back first: 16840 x 11900 twips become 842 x 595 points, then 595 x
// 842 plus Landscape. Without the swap the page would be turned twice.
QPageLayout pageLayout(const Document &doc)
{
    QSizeF portrait = doc.pageSize / kTwipsPerPoint;
    if (doc.landscape)
        portrait.transpose();
    const QMarginsF margins = doc.margins / kTwipsPerPoint;
    return QPageLayout(QPageSize(portrait, QPageSize::Point),
        doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins, QPageLayout::Point);
}

QString fileNameOf(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u'|')
            out += QLatin1Char('-');
        else if (c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>'
            || c.category() == QChar::Other_Control)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    out = out.simplified();
    // A name ending in a dot or a blank is not kept as such on every system.
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out.trimmed();
}

void setUpPrinter(QPrinter &printer, const Document &doc, int copies)
{
    const QPageLayout layout = pageLayout(doc);
    if (!printer.setPageLayout(layout)) {
        // The printer cannot print as near the edge as asked: keep its own least margins there.
        printer.setPageSize(layout.pageSize());
        printer.setPageOrientation(layout.orientation());
        // Read only after size and orientation are set, as the least margins depend on them. Each
        // side is settled by itself: 10 points asked against 12 gives 12, 30 asked stays 30.
        const QMarginsF least = printer.pageLayout().minimumMargins();
        const QMarginsF asked = layout.margins();
        printer.setPageMargins(QMarginsF(std::max(asked.left(), least.left()), std::max(asked.top(), least.top()),
                                   std::max(asked.right(), least.right()), std::max(asked.bottom(), least.bottom())),
            QPageLayout::Point);
    }
    printer.setCopyCount(std::max(copies, 1));
    printer.setDocName(fileNameOf(doc.name.isEmpty() ? doc.title : doc.name));
}

void paintDocument(const Document &doc, QPagedPaintDevice &device)
{
    QPainter p;
    if (!p.begin(&device))
        throw ReportError(ReportError::Kind::Output, QStringLiteral("No se puede imprimir «%1»").arg(doc.title));
    // At 600 dpi an inch of 1440 twips becomes 600 device units.
    const double sx = device.logicalDpiX() / kTwipsPerInch;
    const double sy = device.logicalDpiY() / kTwipsPerInch;
    auto rect = [&](const QRectF &r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };
    auto point = [&](const QPointF &pt) { return QPointF(pt.x() * sx, pt.y() * sy); };

    for (std::size_t i = 0; i < doc.pages.size(); ++i) {
        // begin() has already opened the first page, so only later ones ask for a new one.
        if (i > 0 && !device.newPage())
            throw ReportError(ReportError::Kind::Output, QStringLiteral("No se puede empezar la página %1").arg(i + 1));
        const Page &page = doc.pages[i];
        p.setBrush(Qt::NoBrush);
        for (const LineItem &l : page.lines) {
            p.setPen(QPen(Qt::black, l.width * sx));
            p.drawLine(QLineF(point(l.line.p1()), point(l.line.p2())));
        }
        for (const BoxItem &b : page.boxes) {
            p.setPen(QPen(Qt::black, b.width * sx));
            p.drawRect(rect(b.rect));
        }
        p.setPen(Qt::black);
        // Points into the document's own texts, which stay put while painting; a run of texts in
        // one font sets it once.
        const FontSpec *current = nullptr;
        for (const TextItem &t : page.texts) {
            if (!current || !(*current == t.font)) {
                p.setFont(qtFont(t.font));
                current = &t.font;
            }
            p.drawText(rect(t.rect), qtAlign(t.align) | Qt::AlignTop | Qt::TextSingleLine, t.text);
        }
    }
    if (!p.end())
        throw ReportError(ReportError::Kind::Output, QStringLiteral("No se ha podido terminar «%1»").arg(doc.title));
}

void writePdf(const Document &doc, const std::filesystem::path &file)
{
    const QString name = text::pathText(file);
    {
        // The inner block destroys the writer, and so closes the file, before its size is checked.
        QPdfWriter writer(name);
        writer.setPageLayout(pageLayout(doc));
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("Velmora"));
        paintDocument(doc, writer);
    }
    if (QFileInfo(name).size() <= 0)
        throw ReportError(ReportError::Kind::Output, QStringLiteral("No se ha podido escribir el PDF %1").arg(name));
}

} // namespace report
