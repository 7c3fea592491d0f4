#include "platform/report/text_wrap.h"

#include <QImage>
#include <QTextBoundaryFinder>

#include <algorithm>

#include <limits>

namespace report {

namespace {

// Printers and the PDF writer measure a text up to a few thousandths wider
// than it measures here; a line measured this much wider fits on all of them.
constexpr double kDeviceSlack = 1.01;

// The same face at one pixel a twip, unhinted, so widths come straight in twips.
QFont twipsFont(const FontSpec &spec)
{
    QFont font = qtFont(spec);
    font.setPixelSize(std::max(1, static_cast<int>(spec.pointSize * 20 + 0.5)));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The preview's page: a screen of 96 dots an inch, 15 twips a pixel.
constexpr double kTwipsPerScreenPixel = 15;

const QImage &screenPage()
{
    static const QImage page = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return page;
}

// Where a line may break: a no-break space keeps its words together.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QFont qtFont(const FontSpec &f)
{
    QFont font(f.family);
    font.setPointSizeF(f.pointSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Courier New is the templates' fixed-pitch face; fall back to a fixed one too.
    font.setStyleHint(
        f.family.contains(QLatin1String("Courier"), Qt::CaseInsensitive) ? QFont::TypeWriter : QFont::SansSerif);
    return font;
}

TextWrapper::TextWrapper(const FontSpec &font)
    : m_metrics(twipsFont(font))
    , m_screen(qtFont(font), &screenPage())
    , m_lineHeight(m_metrics.lineSpacing())
    , m_widest(m_metrics.maxWidth() > 0
              ? std::max(m_metrics.maxWidth() * kDeviceSlack, m_screen.maxWidth() * kTwipsPerScreenPixel)
              : std::numeric_limits<double>::infinity())
{
}

double TextWrapper::width(const QString &text) const
{
    return std::max(
        m_metrics.horizontalAdvance(text) * kDeviceSlack, m_screen.horizontalAdvance(text) * kTwipsPerScreenPixel);
}

QStringList TextWrapper::wrap(const QString &text, double width) const
{
    QStringList lines;
    // Most texts fit on one line, found with one measure at most.
    if (!text.contains(QLatin1Char('\n'))) {
        QString line = text;
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line.isEmpty())
            return lines;
        // Measuring shapes the text; most concepts are short enough to skip it.
        if (static_cast<double>(line.size()) * m_widest <= width || this->width(line) <= width)
            return {line};
    }

    // Starts a line with a word, cutting off in front of it as many full lines
    // as a word wider than the width takes; what is left stays the current line.
    auto startLine = [&](QString word) {
        while (this->width(word) > width && word.size() > 1) {
            // The longest head that fits, ended where a character ends.
            qsizetype low = 1, high = word.size() - 1;
            while (low < high) {
                const qsizetype mid = (low + high + 1) / 2;
                if (this->width(word.left(mid)) <= width)
                    low = mid;
                else
                    high = mid - 1;
            }
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
            characters.setPosition(low);
            if (!characters.isAtBoundary())
                low = characters.toPreviousBoundary();
            if (low <= 0) {
                characters.setPosition(0);
                low = characters.toNextBoundary();
            }
            if (low >= word.size())
                break;
            lines << word.left(low);
            word = word.mid(low);
        }
        return word;
    };

    for (QString paragraph : text.split(QLatin1Char('\n'))) {
        while (!paragraph.isEmpty() && paragraph.back().isSpace())
            paragraph.chop(1); // the \r of \r\n too
        QString line;
        const qsizetype n = paragraph.size();
        qsizetype i = 0;
        bool first = true;
        while (i < n) {
            const qsizetype blanks = i;
            while (i < n && isBlank(paragraph.at(i)))
                ++i;
            const qsizetype start = i;
            while (i < n && !isBlank(paragraph.at(i)))
                ++i;
            const QString word = paragraph.mid(start, i - start);
            if (first) {
                // A paragraph keeps its own indent; a line it wraps onto does not.
                line = startLine(paragraph.left(i));
                first = false;
                continue;
            }
            const QString longer = line + paragraph.mid(blanks, i - blanks);
            if (this->width(longer) <= width) {
                line = longer;
            } else {
                lines << line;
                line = startLine(word);
            }
        }
        lines << line;
    }
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace report
