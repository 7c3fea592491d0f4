#include "platform/report/layout.h"

#include "platform/report/data_source.h"
#include "platform/report/format.h"
#include "platform/report/formula.h"
#include "platform/report/report_error.h"
#include "platform/report/report_template.h"
#include "platform/report/text_wrap.h"

#include <unordered_map>

namespace report {

namespace {

using text::Currency;

bool isZero(const dao::Value &v)
{
    return (v.isInt() && v.toLong() == 0) || (v.isDouble() && v.toDouble() == 0)
        || (v.isCurrency() && v.toCurrency().isZero());
}

// Group values compare as the database sorts them: texts without regard to case.
bool sameGroup(const dao::Value &a, const dao::Value &b)
{
    if (a.isText() && b.isText())
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    return a == b;
}

// One sum or count of the template.
struct Accumulator {
    int column = -1; // -1: count of rows
    QString fieldName;
    Reset reset = Reset::Report;
    int group = 0;
    bool currencyColumn = false;
    enum class Kind { Empty, Whole, Real, Money } kind = Kind::Empty;
    std::int64_t whole = 0;
    double real = 0;
    Currency money;

    void clear()
    {
        kind = Kind::Empty;
        whole = 0;
        real = 0;
        money = Currency();
    }

    void add(const Row &row)
    {
        if (column < 0) {
            kind = Kind::Whole;
            ++whole;
            return;
        }
        const dao::Value &v = row[static_cast<std::size_t>(column)];
        if (v.isNull())
            return;
        Kind k = v.isCurrency() ? Kind::Money : v.isInt() ? Kind::Whole : v.isDouble() ? Kind::Real : Kind::Empty;
        if (k == Kind::Empty)
            throw ReportError(ReportError::Kind::Field,
                QStringLiteral("No se puede sumar el campo %1: no es un número").arg(fieldName));
        if (kind != Kind::Empty && kind != k)
            throw ReportError(
                ReportError::Kind::Field, QStringLiteral("El campo %1 mezcla importes y números").arg(fieldName));
        kind = k;
        if (k == Kind::Money)
            money += v.toCurrency();
        else if (k == Kind::Whole)
            whole += v.toLong();
        else
            real += v.toDouble();
    }

    dao::Value value() const
    {
        switch (kind) {
        case Kind::Money:
            return money;
        case Kind::Whole:
            return static_cast<long long>(whole);
        case Kind::Real:
            return real;
        case Kind::Empty:
            break;
        }
        if (currencyColumn)
            return Currency();
        return 0;
    }
};

// Special fields that wait for the page count.
struct PendingPageCount {
    std::size_t page, text;
    SpecialField special;
    QString pattern;
};

class Engine {
public:
    Engine(const ReportTemplate &t, RowSource &rows, const FormulaValues &formulas, const LayoutOptions &options)
        : m_t(t)
        , m_rows(rows)
        , m_formulas(formulas)
    {
        m_printDate = options.printDate.isNull() ? text::Date::today() : options.printDate;
        m_wholeUnits = options.wholeUnits;
        m_doc.pageSize = t.pageSize;
        m_doc.landscape = t.landscape;
        m_doc.margins = t.margins;
        m_width = m_doc.printableSize().width();
        m_height = m_doc.printableSize().height();
        if (m_width <= 0 || m_height <= 0)
            throw ReportError(ReportError::Kind::Template, QStringLiteral("Los márgenes no dejan sitio en la página"));
        compile();
    }

    Document run()
    {
        const int levels = static_cast<int>(m_t.groups.size());
        bool more = m_rows.next();
        if (more)
            m_current = m_rows.row();
        startPage();
        bool first = true;
        while (more) {
            int changed = levels;
            if (first)
                changed = 0;
            else
                for (int l = 0; l < levels; ++l)
                    if (!sameGroup(m_last[groupColumn(l)], m_current[groupColumn(l)])) {
                        changed = l;
                        break;
                    }
            if (!first && changed < levels)
                closeGroups(changed);
            if (changed < levels)
                openGroups(changed, first);
            placeDetail();
            m_last = m_current;
            m_hasLast = true;
            first = false;
            more = m_rows.next();
            if (more)
                m_current = m_rows.row();
        }
        if (m_hasLast && levels > 0)
            closeGroups(0);
        if (m_t.reportFooter.present()) {
            ensureSpace(headHeight(m_t.reportFooter));
            placeBody(m_t.reportFooter, lastRow());
        }
        endPage(true);

        const std::size_t total = m_doc.pages.size();
        for (const PendingPageCount &p : m_pending) {
            TextItem &item = m_doc.pages[p.page].texts[p.text];
            item.text
                = p.special == SpecialField::PageNofM ? p.pattern.arg(p.page + 1).arg(total) : p.pattern.arg(total);
        }
        return std::move(m_doc);
    }

private:
    std::size_t groupColumn(int level) const
    {
        return static_cast<std::size_t>(m_groupColumns[static_cast<std::size_t>(level)]);
    }
    const Row *lastRow() const { return m_hasLast ? &m_last : m_current.empty() ? nullptr : &m_current; }

    // Resolves every field once, and gives each sum and count its accumulator.
    void compile()
    {
        const Columns &cols = m_rows.columns();
        const int levels = static_cast<int>(m_t.groups.size());
        for (const Group &g : m_t.groups)
            m_groupColumns.push_back(cols.resolve(g.key.field));
        auto band = [&](const Band &b, int bandGroup) {
            for (const Item &it : b.items) {
                if (it.kind == ItemKind::Field)
                    m_columnOf[&it] = cols.resolve(it.name);
                if (it.wrap)
                    m_wrappers.emplace(&it, TextWrapper(it.font));
                if (it.wrap && !grows(b))
                    m_growing.push_back(&b);
                if (it.kind != ItemKind::Sum && it.kind != ItemKind::Count)
                    continue;
                Accumulator a;
                if (it.kind == ItemKind::Sum) {
                    a.column = cols.resolve(it.name);
                    a.fieldName = it.name;
                    a.currencyColumn = cols.at(a.column).type == dao::FieldType::Currency;
                }
                a.reset = it.reset.value_or(bandGroup >= 0 ? Reset::Group : Reset::Report);
                a.group = it.group >= 0 ? it.group : bandGroup >= 0 ? bandGroup : levels - 1;
                if (it.group >= levels)
                    throw ReportError(
                        ReportError::Kind::Template, QStringLiteral("El informe no tiene el grupo %1").arg(it.group));
                if (a.reset == Reset::Group && levels == 0)
                    a.reset = Reset::Report;
                m_accIndex[&it] = m_acc.size();
                m_acc.push_back(a);
            }
        };
        band(m_t.reportHeader, -1);
        band(m_t.pageHeader, -1);
        band(m_t.detail, -1);
        band(m_t.pageFooter, -1);
        band(m_t.reportFooter, -1);
        for (int l = 0; l < levels; ++l) {
            band(m_t.groups[static_cast<std::size_t>(l)].header, l);
            band(m_t.groups[static_cast<std::size_t>(l)].footer, l);
        }
    }

    void startPage()
    {
        m_doc.pages.emplace_back();
        m_cursor = 0;
        m_bodyUsed = false;
        for (Accumulator &a : m_acc)
            if (a.reset == Reset::Page)
                a.clear();
        const Row *row = m_current.empty() ? nullptr : &m_current;
        if (m_doc.pages.size() == 1 && m_t.reportHeader.present())
            placeAt(m_t.reportHeader, row);
        if (m_t.pageHeader.present())
            placeAt(m_t.pageHeader, row);
        m_bodyBottom = m_height - (m_t.pageFooter.present() ? m_t.pageFooter.height : 0);
    }

    // last: no page follows, so a footer that carries the sums forward has nothing to carry them to.
    void endPage(bool last = false)
    {
        if (!m_t.pageFooter.present() || (last && m_t.pageFooter.notOnLastPage))
            return;
        m_cursor = m_height - m_t.pageFooter.height;
        placeAt(m_t.pageFooter, lastRow());
    }

    // Few templates wrap, and then in a band or two: most listings never look further.
    bool grows(const Band &b) const
    {
        return !m_growing.empty() && std::find(m_growing.begin(), m_growing.end(), &b) != m_growing.end();
    }

    // What of a band must fit where it starts: its height, and the first line
    // of each text that wraps, so a row never starts on one page with its
    // concept on the next.
    double headHeight(const Band &b) const
    {
        double head = b.height;
        if (grows(b))
            for (const Item &it : b.items)
                if (it.wrap)
                    head = std::max(head, itemRect(it, b).y() + m_wrappers.at(&it).lineHeight());
        return head;
    }

    // A band that does not fit above the page footer goes to a new page; one
    // taller than a whole page prints where it is rather than never.
    void ensureSpace(double height)
    {
        if (m_bodyUsed && m_cursor + height > m_bodyBottom) {
            endPage();
            startPage();
        }
    }

    void placeBody(const Band &b, const Row *row)
    {
        if (grows(b))
            placeGrowing(b, row, true);
        else
            placeFixed(b, row);
        m_bodyUsed = true;
    }

    void openGroups(int from, bool first)
    {
        const int levels = static_cast<int>(m_t.groups.size());
        bool breakPage = false;
        for (int l = from; l < levels; ++l)
            breakPage = breakPage || m_t.groups[static_cast<std::size_t>(l)].newPage;
        if (breakPage && !first && m_bodyUsed) {
            endPage();
            startPage();
        }
        // Keep the headers with the group's first row.
        double together = m_t.detail.present() ? headHeight(m_t.detail) : 0;
        for (int l = from; l < levels; ++l)
            if (m_t.groups[static_cast<std::size_t>(l)].header.present())
                together += m_t.groups[static_cast<std::size_t>(l)].header.height;
        ensureSpace(together);
        for (Accumulator &a : m_acc)
            if (a.reset == Reset::Group && a.group >= from)
                a.clear();
        for (int l = from; l < levels; ++l) {
            const Band &h = m_t.groups[static_cast<std::size_t>(l)].header;
            if (!h.present())
                continue;
            ensureSpace(headHeight(h));
            placeBody(h, &m_current);
        }
    }

    void closeGroups(int to)
    {
        for (int l = static_cast<int>(m_t.groups.size()) - 1; l >= to; --l) {
            const Band &f = m_t.groups[static_cast<std::size_t>(l)].footer;
            if (!f.present())
                continue;
            ensureSpace(headHeight(f));
            placeBody(f, &m_last);
        }
    }

    void placeDetail()
    {
        // The page break comes first, so a page footer's sums stop at the
        // rows that page shows.
        if (m_t.detail.present())
            ensureSpace(headHeight(m_t.detail));
        for (Accumulator &a : m_acc)
            a.add(m_current);
        ++m_recordNumber;
        if (m_t.detail.present())
            placeBody(m_t.detail, &m_current);
    }

    // itemRect, placeItem and textOf run for every item of every row of a
    // long listing; inlined, they cost no more than one loop did before.

    // An item's box from its band's top: no width runs to the right edge, no
    // height to the band's bottom.
    [[gnu::always_inline]] QRectF itemRect(const Item &it, const Band &b) const
    {
        QRectF r = it.rect;
        if (r.width() <= 0 && it.kind != ItemKind::Line)
            r.setWidth(m_width - r.x());
        if (r.height() <= 0 && it.kind != ItemKind::Line)
            r.setHeight(b.height - r.y() > 0 ? b.height - r.y() : it.font.pointSize * 24);
        return r;
    }

    // Places one item that does not wrap at r (already on the page).
    [[gnu::always_inline]] void placeItem(Page &page, const Item &it, const QRectF &r, const Row *row)
    {
        switch (it.kind) {
        case ItemKind::Line:
            page.lines.push_back({QLineF(r.topLeft(), r.bottomRight()), it.lineWidth});
            return;
        case ItemKind::Box:
            page.boxes.push_back({r, it.lineWidth});
            return;
        default:
            break;
        }
        QString text = textOf(it, row);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        if (text.isEmpty())
            return;
        addText(page, r, std::move(text), it);
        if (it.kind == ItemKind::Special
            && (it.special == SpecialField::TotalPages || it.special == SpecialField::PageNofM))
            m_pending.push_back({m_doc.pages.size() - 1, page.texts.size() - 1, it.special, pattern(it)});
    }

    // Places a band's items with the band's top at the cursor, then moves the
    // cursor below it; a band that grows does not break here (page headers
    // and footers, the report header).
    void placeAt(const Band &b, const Row *row)
    {
        if (grows(b))
            placeGrowing(b, row, false);
        else
            placeFixed(b, row);
    }

    void placeFixed(const Band &b, const Row *row)
    {
        Page &page = m_doc.pages.back();
        for (const Item &it : b.items)
            placeItem(page, it, itemRect(it, b).translated(0, m_cursor), row);
        m_cursor += b.height;
    }

    // Places a band whose wrapped texts may need more lines than its height
    // holds: the band grows by as much as the tallest of them outgrows its own
    // box. What does not wrap goes where the band starts. With split, the
    // lines that do not fit above the page footer carry on, in order, below
    // the next page's header; a line never breaks.
    void placeGrowing(const Band &b, const Row *row, bool split)
    {
        struct Line {
            QRectF rect; // from the band's top
            QString text;
            const Item *item;
        };
        std::vector<Line> lines;
        double grow = 0;
        for (const Item &it : b.items) {
            if (!it.wrap)
                continue;
            const QRectF r = itemRect(it, b);
            const TextWrapper &wrapper = m_wrappers.at(&it);
            const double step = wrapper.lineHeight();
            const QStringList parts = wrapper.wrap(textOf(it, row), r.width());
            for (qsizetype i = 0; i < parts.size(); ++i)
                if (!parts[i].isEmpty())
                    lines.push_back(
                        {QRectF(r.x(), r.y() + static_cast<double>(i) * step, r.width(), step), parts[i], &it});
            grow = std::max(grow, static_cast<double>(parts.size()) * step - r.height());
        }
        for (const Item &it : b.items)
            if (!it.wrap)
                placeItem(m_doc.pages.back(), it, itemRect(it, b).translated(0, m_cursor), row);
        std::stable_sort(
            lines.begin(), lines.end(), [](const Line &x, const Line &y) { return x.rect.top() < y.rect.top(); });

        double offset = 0; // how much of the band the pages before took
        std::size_t next = 0;
        bool freshPage = !m_bodyUsed;
        while (split && next < lines.size()) {
            std::size_t end = next;
            while (end < lines.size() && m_cursor + lines[end].rect.bottom() - offset <= m_bodyBottom)
                ++end;
            if (end == lines.size())
                break;
            // Lines side by side go over together.
            while (end > next && lines[end - 1].rect.top() == lines[end].rect.top())
                --end;
            // A line taller than an empty page prints there rather than never.
            if (end == next && freshPage)
                ++end;
            for (; next < end; ++next)
                placeLine(lines[next].rect.translated(0, m_cursor - offset), lines[next].text, *lines[next].item);
            if (next == lines.size())
                break;
            offset = lines[next].rect.top();
            endPage();
            startPage();
            freshPage = true;
        }
        for (; next < lines.size(); ++next)
            placeLine(lines[next].rect.translated(0, m_cursor - offset), lines[next].text, *lines[next].item);
        m_cursor += b.height + grow - offset;
    }

    void placeLine(const QRectF &r, const QString &text, const Item &it) { addText(m_doc.pages.back(), r, text, it); }

    // Built in place: this runs for every text of a long listing.
    static void addText(Page &page, const QRectF &r, QString text, const Item &it)
    {
        TextItem &t = page.texts.emplace_back();
        t.rect = r;
        t.text = std::move(text);
        t.font = it.font;
        t.align = it.align;
    }

    static QString pattern(const Item &it)
    {
        if (!it.text.isEmpty())
            return it.text;
        return it.special == SpecialField::PageNofM ? QStringLiteral("%1 de %2") : QStringLiteral("%1");
    }

    [[gnu::always_inline]] QString textOf(const Item &it, const Row *row) const
    {
        switch (it.kind) {
        case ItemKind::Text:
            return it.text;
        case ItemKind::Formula:
            return m_formulas.contains(it.name) ? m_formulas.value(it.name) : it.fallback;
        case ItemKind::Field: {
            if (!row)
                return {};
            const dao::Value &v = (*row)[static_cast<std::size_t>(m_columnOf.at(&it))];
            return it.blankWhenZero && isZero(v) ? QString() : formatValue(v, it.format, m_wholeUnits);
        }
        case ItemKind::Sum:
        case ItemKind::Count: {
            const dao::Value v = m_acc[m_accIndex.at(&it)].value();
            return it.blankWhenZero && isZero(v) ? QString() : formatValue(v, it.format, m_wholeUnits);
        }
        case ItemKind::Special:
            switch (it.special) {
            case SpecialField::PageNumber:
                return pattern(it).arg(m_doc.pages.size());
            case SpecialField::PrintDate:
                return pattern(it).arg(m_printDate.toDisplay());
            case SpecialField::RecordNumber:
                return pattern(it).arg(m_recordNumber);
            case SpecialField::TotalPages:
            case SpecialField::PageNofM:
                return QStringLiteral("?"); // filled in once the page count is known
            }
            break;
        case ItemKind::Line:
        case ItemKind::Box:
            break;
        }
        return {};
    }

    const ReportTemplate &m_t;
    RowSource &m_rows;
    const FormulaValues &m_formulas;
    text::Date m_printDate;
    bool m_wholeUnits = false;
    Document m_doc;
    double m_width = 0, m_height = 0, m_cursor = 0, m_bodyBottom = 0;
    bool m_bodyUsed = false;
    Row m_current, m_last;
    bool m_hasLast = false;
    long long m_recordNumber = 0;
    std::vector<int> m_groupColumns;
    std::unordered_map<const Item *, int> m_columnOf;
    std::unordered_map<const Item *, std::size_t> m_accIndex;
    std::vector<Accumulator> m_acc;
    std::vector<PendingPageCount> m_pending;
    std::unordered_map<const Item *, TextWrapper> m_wrappers;
    std::vector<const Band *> m_growing;
};

} // namespace

Document layOut(const ReportTemplate &t, RowSource &rows, const FormulaValues &formulas, const LayoutOptions &options)
{
    return Engine(t, rows, formulas, options).run();
}

} // namespace report
