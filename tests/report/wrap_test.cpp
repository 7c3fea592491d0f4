// Texts that wrap: the lines a text takes within its width, and a detail band
// that grows with them and carries on over page breaks.
#include "platform/dao/database.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/report/text_wrap.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failures: texts as text, not as arrays of code units.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using report::TextWrapper;
using text::Currency;
namespace fs = std::filesystem;

namespace {

// Splits at runs of white space and drops empty pieces, so two texts compare equal whatever blanks
// or line breaks stand between their words. A blank text gives an empty list.
QStringList words(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// A billing line's concept as users type them: 600 characters of words.
QString longConcept()
{
    const QStringList vocabulary = QStringLiteral(
        "Reparación de la cubierta del almacén con sustitución de tejas rotas, impermeabilización del canalón "
        "norte y retirada de escombros; incluye desplazamiento, andamio y mano de obra de dos operarios")
                                       .split(QLatin1Char(' '));
    QString out;
    // The vocabulary repeats in order until 600 characters are reached, so the loop may overshoot
    // by part of a word.
    for (int i = 0; out.size() < 600; ++i)
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + vocabulary[i % vocabulary.size()];
    // The cut can fall inside a word or just after a blank; trimming takes that blank off, so the
    // text has 600 characters or 599. It comes out the same on each call, which lets a test call
    // this again to compare with what the fixture stored.
    return out.left(600).trimmed();
}

// One text to wrap, with either its exact lines or, for a long text, none: then the checks go by
// properties that hold whatever the font's exact measures are.
struct WrapCase {
    const char *what;
    QString text;
    double width; // in widths of "abcdefghij" in the test font
    QStringList lines; // empty: check only that the words come back in order within the width
};

// GoogleTest finds this through the argument's type and names the case in its messages; without it
// the struct would be printed as raw bytes.
void PrintTo(const WrapCase &c, std::ostream *os)
{
    *os << c.what;
}

class Wrap : public testing::TestWithParam<WrapCase> { };

TEST_P(Wrap, BreaksAtBlanksWithinTheWidth)
{
    const TextWrapper wrapper(report::FontSpec {});
    const WrapCase &c = GetParam();
    // Widths are multiples of a measured sample, so a case keeps its proportions whatever font the
    // machine resolves: 2.5 is room for about 25 letters.
    const double width = c.width * wrapper.width(QStringLiteral("abcdefghij"));
    const QStringList lines = wrapper.wrap(c.text, width);
    // An empty list means two things. For a text without words it is the real expectation, no
    // lines at all, and is compared here; for another text it asks for the property checks below.
    // Testing the list alone would send the blank texts on to those checks, where more than one
    // line is required.
    if (!c.lines.isEmpty() || c.text.trimmed().isEmpty()) {
        EXPECT_EQ(lines, c.lines);
        return;
    }
    // Both long cases must really break, or the loop over neighbouring lines at the end would have
    // nothing to compare.
    EXPECT_GT(lines.size(), 1);
    // A break takes the place of the blank between two words, so joining with a blank gives the
    // words back. A word lost, repeated or split over two lines shows here.
    EXPECT_EQ(words(lines.join(QLatin1Char(' '))), words(c.text));
    for (const QString &line : lines) {
        EXPECT_LE(wrapper.width(line), width) << line.toStdString();
        // The blank at a break belongs to neither line.
        EXPECT_FALSE(line.startsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char(' '))) << line.toStdString();
    }
    // Each line is as full as it can be: the next line's first word would not fit on it.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_GT(wrapper.width(lines[i] + QLatin1Char(' ') + words(lines[i + 1]).first()), width) << i;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, Wrap, testing::Values(
    WrapCase{"fits", QStringLiteral("Tejas rotas"), 5, {QStringLiteral("Tejas rotas")}},
    WrapCase{"empty", QString(), 5, {}},
    WrapCase{"blanks only", QStringLiteral("   "), 5, {}},
    WrapCase{"trailing blanks and line breaks dropped", QStringLiteral("Tejas rotas  \r\n\r\n"), 5,
        {QStringLiteral("Tejas rotas")}},
    WrapCase{"own line breaks kept, blank line too", QStringLiteral("Primera\r\n\r\nTercera\nCuarta"), 5,
        {QStringLiteral("Primera"), QString(), QStringLiteral("Tercera"), QStringLiteral("Cuarta")}},
    WrapCase{"long concept", longConcept(), 4, {}},
    WrapCase{"long concept, narrow", longConcept(), 2.5, {}}));
// clang-format on

TEST(WrapLongWord, WordWiderThanTheLineIsCutWhereItMust)
{
    const TextWrapper wrapper(report::FontSpec {});
    // Fifty-two characters without a blank, against a line about ten capitals wide: it has to be
    // cut several times.
    const QString word = QStringLiteral("REF-2024/000123-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const double width = wrapper.width(QStringLiteral("ABCDEFGHIJ"));
    const QStringList lines = wrapper.wrap(QStringLiteral("Pieza ") + word + QStringLiteral(" nueva"), width);
    // Also makes sure that mid() below has a middle to take between the first line and the last.
    ASSERT_GE(lines.size(), 4);
    // The long word starts on a new line instead of filling the rest of this one.
    EXPECT_EQ(lines.first(), QStringLiteral("Pieza"));
    // The pieces are joined with nothing between them, so a hyphen added or a character dropped at
    // a cut fails. The blank before "nueva" survives only if the word's tail and "nueva" share a
    // line; a break there would swallow it.
    EXPECT_EQ(lines.mid(1, lines.size() - 2).join(QString()) + lines.last(), word + QStringLiteral(" nueva"));
    for (const QString &line : lines)
        EXPECT_LE(wrapper.width(line), width) << line.toStdString();
}

// A text measures as wide as it comes out anywhere: the preview on a screen of
// 96 dots an inch draws 6.5 and 8 points wider than the page measures them
// (its pixel sizes are whole), so a line wrapped to its width is not cut there.
TEST(WrapWidth, AsWideAsThePreviewDrawsIt)
{
    // One pixel is enough, as the image just lends the font metrics its resolution. 3780 dots a
    // metre times 0.0254 is 96.01 dots an inch.
    QImage screen(1, 1, QImage::Format_RGB32);
    screen.setDotsPerMeterX(3780);
    screen.setDotsPerMeterY(3780);
    const QString text = QString::fromUtf8("Serveis d´arquitectura i enginyeria, S.L.");
    // At 96 dots an inch 6 points are exactly 8 pixels, while 6.5 are 8.67 and 8 are 10.67, so
    // both a whole pixel size and rounded ones are covered.
    for (const double points : {6.0, 6.5, 8.0, 11.0}) {
        report::FontSpec font;
        font.pointSize = points;
        // The metrics are in pixels; the factor 15 turns them into page units, 1440 to the inch
        // over 96 dots.
        const double drawn = QFontMetricsF(report::qtFont(font), &screen).horizontalAdvance(text) * 15;
        const TextWrapper wrapper(font);
        // One-sided on purpose: measuring too wide merely breaks a line early, while measuring too
        // narrow would let the preview cut it. Below, six tenths of the drawn width force a break,
        // and each line is held against the screen's measure instead of the wrapper's own.
        EXPECT_GE(wrapper.width(text), drawn) << points;
        for (const QString &line : wrapper.wrap(text, drawn * 0.6))
            EXPECT_LE(QFontMetricsF(report::qtFont(font), &screen).horizontalAdvance(line) * 15, drawn * 0.6)
                << points << " " << line.toStdString();
    }
}

// Billing lines with a memo concept, on small pages: a page holds ten one-line
// rows; the long concept needs more than a page.
class GrowingBand : public testing::Test {
protected:
    // Positions count from the margins. The page is 4000 high less two margins of 300, which
    // leaves 3400, so a footer of 300 starts at 3100. Between header and footer lie 2800, room for
    // ten rows of 260.
    static constexpr double kHeaderBottom = 300, kFooterTop = 3100, kConceptX = 600, kConceptWidth = 3000;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const fs::path folder = fs::path(m_dir.path().toStdString());
        // This is also the print order, since rows are numbered as they are inserted and the
        // template sorts by Id. The long concept stands sixth with short ones after it, so the
        // rows that follow it are checked too.
        m_concepts = {QStringLiteral("Tejas"), QStringLiteral("Canalón"),
            QStringLiteral("Andamio de fachada con montaje, desmontaje y transporte hasta la obra"),
            QStringLiteral("Escombros"), QStringLiteral("Mano de obra"), longConcept(),
            QStringLiteral("Desplazamiento"), QStringLiteral("Silicona"), QStringLiteral("Pintura")};
        dao::Database db = dao::Database::create(folder / "fact.mdb");
        db.createTable({QStringLiteral("detalle"),
            {{QStringLiteral("Id"), dao::FieldType::Long, 0, true},
                {QStringLiteral("concepto"), dao::FieldType::Memo, 0, false, true},
                {QStringLiteral("importe"), dao::FieldType::Currency}},
            {}});
        dao::Transaction t(db);
        for (int i = 0; i < static_cast<int>(m_concepts.size()); ++i) {
            // The amounts are 1 to 9 times one value, so no two rows are alike and a row missed or
            // taken twice changes the sum.
            m_amounts.push_back(Currency::fromRaw((i + 1) * 1234500));
            db.execute(QStringLiteral("INSERT INTO detalle (concepto, importe) VALUES (?, ?)"),
                {m_concepts[static_cast<std::size_t>(i)], m_amounts.back()});
        }
        t.commit();

        QFile f(QString::fromStdString((folder / "lineas.json").string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The captions of the page header and footer share the concept's x of 600, so a concept
        // line is told from them by its height on the page as well.
        f.write(R"({
          "page": { "size": { "width": 6000, "height": 4000 }, "margins": { "left": 300, "right": 300, "top": 300, "bottom": 300 } },
          "source": { "table": "detalle" },
          "sort": [ "Id" ],
          "pageHeader": { "height": 300, "items": [ { "text": "Concepto", "x": 600, "w": 3000 }, { "special": "pageNumber", "pattern": "Hoja %1", "x": 3700, "w": 1500 } ] },
          "detail": { "height": 260, "items": [
            { "field": "Id", "w": 500 },
            { "field": "concepto", "x": 600, "w": 3000, "wrap": true },
            { "field": "importe", "x": 3700, "w": 1500, "align": "right" } ] },
          "pageFooter": { "height": 300, "items": [ { "text": "Suma hoja", "x": 600, "w": 3000 }, { "sum": "importe", "reset": "page", "x": 3700, "w": 1500, "align": "right" } ] },
          "reportFooter": { "height": 300, "items": [ { "count": true, "x": 100, "w": 400 }, { "sum": "importe", "x": 3700, "w": 1500, "align": "right" } ] }
        })");
        // Closing writes out what is still buffered, before the layout reads the template.
        f.close();
        m_crystal.setTemplateFolder(folder);
        // The report is asked for as .rpt, while the template folder holds a .json of the same
        // base name.
        m_crystal.setReportFileName(QStringLiteral("lineas.rpt"));
        m_crystal.setDataFile(0, folder / "fact.mdb");
    }

    // The lines printed in the concept column, page by page, top to bottom.
    static std::vector<std::vector<const report::TextItem *>> conceptLines(const report::Document &doc)
    {
        // The pointers lead into doc, so the document must outlive the result and stay unchanged.
        std::vector<std::vector<const report::TextItem *>> out;
        for (const report::Page &page : doc.pages) {
            // A page without concept lines still gets its empty entry, so an index in the result
            // is the index of the page.
            out.emplace_back();
            for (const report::TextItem &t : page.texts)
                if (t.rect.left() == kConceptX && t.rect.top() >= kHeaderBottom && t.rect.top() < kFooterTop)
                    out.back().push_back(&t);
            std::stable_sort(out.back().begin(), out.back().end(),
                [](const auto *a, const auto *b) { return a->rect.top() < b->rect.top(); });
        }
        return out;
    }

    // Members are destroyed in reverse order, so the report control goes before the folder with
    // its files is removed.
    QTemporaryDir m_dir;
    std::vector<QString> m_concepts;
    std::vector<Currency> m_amounts;
    report::Crystal m_crystal;
};

TEST_F(GrowingBand, LongConceptCrossesPagesKeepingEveryWordInOrder)
{
    const report::Document doc = m_crystal.layout();
    ASSERT_GE(doc.pages.size(), 2u);
    QStringList printed;
    // One page index per recognised line of the long concept. Pages are walked in order, so the
    // list ascends and comparing its two ends is enough to show a crossing.
    std::vector<std::size_t> pagesOfTheLongOne;
    const auto lines = conceptLines(doc);
    for (std::size_t p = 0; p < lines.size(); ++p)
        for (const report::TextItem *t : lines[p]) {
            printed << t->text;
            // A line is recognised by its text alone. Those of 20 characters or fewer are passed
            // over, since a word or two could occur in the long concept by chance.
            if (longConcept().contains(t->text) && t->text.size() > 20)
                pagesOfTheLongOne.push_back(p);
        }
    QStringList wanted;
    for (const QString &c : m_concepts)
        wanted << words(c);
    // Compares order and number at once, so words lost or printed twice where the band carries on
    // over a page show up.
    EXPECT_EQ(words(printed.join(QLatin1Char(' '))), wanted);
    ASSERT_FALSE(pagesOfTheLongOne.empty());
    EXPECT_GT(pagesOfTheLongOne.back(), pagesOfTheLongOne.front()) << "the long concept should cross a page break";
}

TEST_F(GrowingBand, NewPagesKeepTheirHeaderAndFooterAndNothingOverlaps)
{
    const report::Document doc = m_crystal.layout();
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        const report::Page &page = doc.pages[p];
        const QStringList lines = page.textLines();
        EXPECT_EQ(lines.first(), QStringLiteral("Concepto | Hoja %1").arg(p + 1));
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Suma hoja | "))) << lines.last().toStdString();
        for (const report::TextItem &a : page.texts) {
            const bool header = a.rect.top() < kHeaderBottom, footer = a.rect.top() >= kFooterTop;
            if (!header && !footer) {
                // The small tolerance takes up rounding in the sums of line heights.
                EXPECT_LE(a.rect.bottom(), kFooterTop + 0.001) << a.text.toStdString();
            }
            // Each text is held against all others of its page, so one overlap is reported from
            // both sides.
            for (const report::TextItem &b : page.texts)
                if (&a != &b && a.rect.intersects(b.rect))
                    ADD_FAILURE() << "page " << p + 1 << ": «" << a.text.toStdString() << "» over «"
                                  << b.text.toStdString() << "»";
        }
    }
}

TEST_F(GrowingBand, AFormulaThatWrapsGrowsThePageHeaderAndPushesTheBodyDown)
{
    const fs::path folder = fs::path(m_dir.path().toStdString());
    QFile f(QString::fromStdString((folder / "cabecera.json").string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header's item has no x and lies at 0, the body's field lies at 3000; the loop below
    // tells them apart by that alone.
    f.write(R"({
      "page": { "size": { "width": 6000, "height": 4000 }, "margins": { "left": 300, "right": 300, "top": 300, "bottom": 300 } },
      "source": { "table": "detalle" },
      "sort": [ "Id" ],
      "pageHeader": { "height": 300, "items": [ { "formula": "Empresa", "w": 2500, "wrap": true } ] },
      "detail": { "height": 260, "items": [ { "field": "Id", "x": 3000, "w": 500 } ] }
    })");
    f.close();
    const QString name = QStringLiteral("Talleres y Construcciones Metálicas del Baix Llobregat S.L.");
    m_crystal.setReportFileName(QStringLiteral("cabecera.rpt"));
    m_crystal.setFormula(0, QStringLiteral("Empresa= '%1'").arg(name));
    const report::Document doc = m_crystal.layout();
    for (const report::Page &page : doc.pages) {
        QStringList header;
        // Starting values that a real position replaces; a page without body texts keeps 1e9 and
        // passes.
        double headerBottom = 0, bodyTop = 1e9;
        for (const report::TextItem &t : page.texts) {
            if (t.rect.left() == 0) {
                header << t.text;
                headerBottom = std::max(headerBottom, t.rect.bottom());
            } else {
                bodyTop = std::min(bodyTop, t.rect.top());
            }
        }
        // Checked per page, so the header has to wrap and grow on later pages as on the first.
        EXPECT_GT(header.size(), 1);
        EXPECT_EQ(words(header.join(QLatin1Char(' '))), words(name));
        EXPECT_GE(bodyTop, headerBottom);
    }
}

TEST_F(GrowingBand, SumsAndCountsTakeEachRowOnce)
{
    const report::Document doc = m_crystal.layout();
    // A row counts on the page where it starts: the page of its number.
    Currency total;
    // Runs on over the pages, pairing the row numbers in print order with the amounts in insertion
    // order.
    std::size_t row = 0;
    for (const report::Page &page : doc.pages) {
        Currency onPage;
        // Row numbers lie at 0 and the report footer's count at 100, so a match is the number of a
        // row. The pairing holds as long as a row carried over a page break prints its number
        // once.
        for (const report::TextItem &t : page.texts)
            if (t.rect.left() == 0 && t.rect.top() >= kHeaderBottom && t.rect.top() < kFooterTop)
                onPage += m_amounts[row++];
        EXPECT_EQ(page.textLines().last(), QStringLiteral("Suma hoja | ") + onPage.formatAmount());
        total += onPage;
    }
    EXPECT_EQ(row, m_amounts.size());
    // The last page ends with its page footer, so the report footer, with the count of nine rows
    // and the grand total, is the line before it.
    EXPECT_EQ(doc.pages.back().textLines().at(doc.pages.back().textLines().size() - 2),
        QStringLiteral("9 | ") + total.formatAmount());
}

} // namespace
