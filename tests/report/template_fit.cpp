#include "template_fit.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/report/crystal.h"
#include "platform/report/text_wrap.h"
#include "store/table_layouts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace fit {

namespace {

using report::Item;
using report::ItemKind;
using text::Currency;

// Twips a reader needs between two texts of a line to tell them apart: a
// blank of the templates' letters (39 at 7 points, 44 at 8).
constexpr double kLeastGap = 45;
// Between two column headings a reader needs more to take them for two and
// not one ("Ordre Data"): about two millimetres, three blanks at 6.5 points.
constexpr double kHeadingGap = 120;

const Currency kWidestAmount = Currency::parse(QStringLiteral("-9999999,99"));
const Currency kWidestTotal = Currency::parse(QStringLiteral("-99999999,99"));
// In pesetas: as many figures as an amount in euros has with its decimals,
// and a total as wide as one in euros.
const Currency kWidestWholeAmount = Currency::parse(QStringLiteral("-999999999"));
const Currency kWidestWholeTotal = Currency::parse(QStringLiteral("-9999999999"));
// The widest tax number a tax-number column holds on one line: an
// intra-community one with the widest of the letters it may begin with.
const QString kWidestNif = QStringLiteral("ESW99999999");
const Currency kWidestRate = Currency::parse(QStringLiteral("100"));
const Currency kWidestQuantity = Currency::parse(QStringLiteral("-99999,999"));
constexpr qint64 kWidestWhole = 999999;
constexpr int kMemoLength = 100;

bool isRate(const QString &column)
{
    static const QRegularExpression rate(
        QStringLiteral("^(tipus|tiva|tre\\d|dto$)"), QRegularExpression::CaseInsensitiveOption);
    return rate.match(column).hasMatch();
}

// Stored totals and balances: a running balance, a quarter's or a month's sum.
bool isTotal(const QString &column)
{
    static const QRegularExpression total(
        QStringLiteral("^(saldo|s|saldod|saldoh|t[1-4]|m\\d\\d|tot)$"), QRegularExpression::CaseInsensitiveOption);
    return total.match(column).hasMatch();
}

bool isQuantity(const QString &column)
{
    return column.compare(QLatin1String("unidades"), Qt::CaseInsensitive) == 0;
}

bool amountForm(report::Format f)
{
    return f == report::Format::Amount || f == report::Format::Whole || f == report::Format::Price
        || f == report::Format::Rate;
}

// The longest text a field of that name holds in any table of the store;
// 0 when no table has a text of that name.
int storedTextLength(const QString &column)
{
    static const QHash<QString, int> lengths = [] {
        QHash<QString, int> out;
        for (const store::TableLayout &l : store::tableLayouts())
            for (const dao::FieldDef &f : l.currentFields()) {
                const int n = f.type == dao::FieldType::Memo ? kMemoLength
                    : f.type == dao::FieldType::Text         ? f.size
                                                             : 0;
                if (n > 0)
                    out[f.name.toLower()] = std::max(out.value(f.name.toLower()), n);
            }
        return out;
    }();
    return lengths.value(column.toLower());
}

// How the template prints a column.
struct Use {
    bool amount = false; // under an amount form
    bool number = false; // as a number, or summed
    bool date = false;
};

template <class F> void forEachItem(const report::ReportTemplate &t, F f)
{
    for (const report::Band *b : {&t.reportHeader, &t.pageHeader, &t.detail, &t.pageFooter, &t.reportFooter})
        for (const Item &it : b->items)
            f(it);
    for (const report::Group &g : t.groups)
        for (const report::Band *b : {&g.header, &g.footer})
            for (const Item &it : b->items)
                f(it);
}

struct Amounts {
    Currency amount, total;
};

// The widest value of a column; an empty value when it is not known.
std::optional<dao::Value> widest(const report::Column &c, const QString &declared, const Use &use, const Amounts &a)
{
    if (isRate(c.name))
        return dao::Value(kWidestRate);
    if (isQuantity(c.name))
        return dao::Value(kWidestQuantity);
    static const QRegularExpression textLength(QStringLiteral("^TEXT.*\\((\\d+)\\)$"));
    if (c.type) {
        switch (*c.type) {
        case dao::FieldType::Text:
            if (const auto m = textLength.match(declared.toUpper()); m.hasMatch())
                return dao::Value(QString(m.captured(1).toInt(), QLatin1Char('W')));
            return std::nullopt;
        case dao::FieldType::Memo:
            return dao::Value(QString(kMemoLength, QLatin1Char('W')));
        case dao::FieldType::Currency:
            return dao::Value(isTotal(c.name) ? a.total : a.amount);
        case dao::FieldType::Long:
            return dao::Value(kWidestWhole);
        case dao::FieldType::Integer:
            return dao::Value(qint64(32767));
        case dao::FieldType::Double:
            return use.amount ? dao::Value(a.amount) : dao::Value(double(kWidestWhole));
        case dao::FieldType::Date:
            return dao::Value(text::Date(2008, 12, 28));
        case dao::FieldType::Boolean:
            return dao::Value(true);
        }
    }
    // An expression of the query: by what prints it, else by its name.
    if (use.amount)
        return dao::Value(isTotal(c.name) ? a.total : a.amount);
    if (use.number)
        return dao::Value(kWidestWhole);
    if (use.date)
        return dao::Value(text::Date(2008, 12, 28));
    if (const int n = storedTextLength(c.name))
        return dao::Value(QString(n, QLatin1Char('W')));
    // Texts a query makes under a name of its own.
    static const QHash<QString, int> computed = {
        {QStringLiteral("concepte"), 40}, // the profit and loss's group or account name
        {QStringLiteral("umbral"), 15}, // the declaration's threshold ("> 500.000 Ptes.")
        {QStringLiteral("grupo"), 51}, // the portfolio listings' party: number and name, grouped on, never printed
        {QStringLiteral("nomgrupo"), 40}, // the grouped portfolio listings' party as the open year names it
    };
    if (const int n = computed.value(c.name.toLower()))
        return dao::Value(QString(n, QLatin1Char('W')));
    // The grouped portfolio listings' party: the open year's number for it.
    if (c.name.compare(QLatin1String("parte"), Qt::CaseInsensitive) == 0)
        return dao::Value(kWidestWhole);
    return std::nullopt;
}

} // namespace

WidestRows::WidestRows(const report::ReportTemplate &t, const report::DataFiles &files, int rows, bool wholeUnits,
    const report::SqlFunctions &functions)
{
    const Amounts amounts
        = wholeUnits ? Amounts {kWidestWholeAmount, kWidestWholeTotal} : Amounts {kWidestAmount, kWidestTotal};
    dao::Database db = dao::Database::open(files[static_cast<std::size_t>(t.dataFile)]);
    for (const report::AttachedFile &a : t.attached)
        db.attach(files[static_cast<std::size_t>(a.dataFile)], a.alias, dao::AttachMode::ReadOnly);
    for (const report::SqlFunction &f : functions)
        db.createFunction(f.name, f.arguments, f.function);
    // A view of the source gives each column its field's declared type, through stored queries and joins.
    // A view takes no parameters: the year's own value stands in for :wholeUnits.
    const QString select = QString(t.select).replace(
        QStringLiteral(":wholeUnits"), wholeUnits ? QStringLiteral("1") : QStringLiteral("0"));
    db.execute(QStringLiteral("CREATE TEMP VIEW fit_source AS ")
        + (t.select.isEmpty() ? QStringLiteral("SELECT * FROM ") + dao::sqlName(t.source) : select));
    std::vector<report::Column> cols;
    QStringList declared;
    for (dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT name, type FROM pragma_table_info('fit_source')"));
         !rs.eof(); rs.moveNext()) {
        declared << rs.field(1).toString();
        cols.push_back({rs.field(0).toString(), dao::fieldTypeFromDeclared(declared.back())});
    }
    m_columns.emplace(t.select.isEmpty() ? t.source : QString(), t.aliases, cols);

    std::map<int, Use> uses;
    for (const report::Group &g : t.groups)
        uses[m_columns->resolve(g.key.field)];
    forEachItem(t, [&](const Item &it) {
        if (it.kind != ItemKind::Field && it.kind != ItemKind::Sum)
            return;
        Use &u = uses[m_columns->resolve(it.name)];
        u.amount = u.amount || amountForm(it.format);
        u.number = u.number || it.format == report::Format::Number || it.kind == ItemKind::Sum;
        u.date = u.date || it.format == report::Format::Date;
    });

    report::Row first(cols.size()), other(cols.size());
    for (const auto &[index, use] : uses) {
        const report::Column &c = m_columns->at(index);
        const std::optional<dao::Value> v = widest(c, declared[index], use, amounts);
        if (!v) {
            m_unknown << c.name;
            continue;
        }
        first[static_cast<std::size_t>(index)] = *v;
        // A stored total on the first row only: a sum of them stays as wide.
        other[static_cast<std::size_t>(index)] = isTotal(c.name) && v->isCurrency() ? dao::Value(Currency()) : *v;
    }
    m_rows.push_back(first);
    for (int i = 1; i < rows; ++i)
        m_rows.push_back(other);
}

bool WidestRows::next()
{
    return ++m_at < static_cast<int>(m_rows.size());
}

report::FormulaValues widestFormulas(const report::Crystal &control)
{
    static const QRegularExpression amount(QStringLiteral("^(\\s*)-?\\d{1,3}(\\.\\d{3})*,\\d\\d(\\s*)$"));
    report::FormulaValues out;
    for (int slot = 0; slot < report::Crystal::FormulaCount; ++slot) {
        const QString text = control.formula(slot);
        if (text.trimmed().isEmpty())
            continue;
        report::Formula f = report::parseFormula(text);
        // In pesetas a whole amount looks like a rate ("21 ") and is left as
        // set: the year in euros measures the same width.
        if (const auto m = amount.match(f.value); m.hasMatch())
            f.value = m.captured(1) + kWidestTotal.formatAmount() + m.captured(3);
        out.set(f);
    }
    return out;
}

namespace {

struct Measure {
    double width, height; // twips: the text's advance, its ascent and descent
};

Measure measure(const report::TextItem &t)
{
    struct Fonts {
        report::TextWrapper wrapper;
        double height;
    };
    static std::vector<std::pair<report::FontSpec, Fonts>> cache;
    auto it = std::find_if(cache.begin(), cache.end(), [&](const auto &e) { return e.first == t.font; });
    if (it == cache.end()) {
        // As the layout measures: the face at one pixel a twip, unhinted.
        QFont f = report::qtFont(t.font);
        f.setPixelSize(std::max(1, static_cast<int>(t.font.pointSize * 20 + 0.5)));
        f.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF m(f);
        cache.push_back({t.font, Fonts {report::TextWrapper(t.font), m.ascent() + m.descent()}});
        it = cache.end() - 1;
    }
    return {it->second.wrapper.width(t.text), it->second.height};
}

// Where a text's letters are: its advance placed as aligned in its box, its
// line's height from the box's top; what the box cuts off is not there.
QRectF ink(const report::TextItem &t, const Measure &m)
{
    const double w = std::min(m.width, t.rect.width());
    double x = t.rect.left();
    if (t.align == report::Align::Right)
        x = t.rect.right() - w;
    else if (t.align == report::Align::Center)
        x = t.rect.left() + (t.rect.width() - w) / 2;
    return QRectF(x, t.rect.top(), w, std::min(m.height, t.rect.height()));
}

QString quoted(const report::TextItem &t)
{
    return QStringLiteral("«%1»").arg(t.text);
}

} // namespace

QStringList layoutFaults(const report::Document &doc, bool wholeUnits)
{
    // An amount of a thousand or more with its two decimals: rates ("100,00")
    // and prices ("1.234,500") keep theirs in every year.
    static const QRegularExpression withDecimals(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})+,\\d\\d$"));
    QStringList out;
    const QSizeF room = doc.printableSize();
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        const std::vector<report::TextItem> &texts = doc.pages[p].texts;
        const QString page = QStringLiteral("página %1: ").arg(p + 1);
        std::vector<QRectF> inks;
        for (const report::TextItem &t : texts) {
            const Measure m = measure(t);
            inks.push_back(ink(t, m));
            if (m.width > t.rect.width() + 0.5)
                out << page
                        + QStringLiteral("%1 necesita %2 de ancho y tiene %3")
                              .arg(quoted(t))
                              .arg(m.width, 0, 'f', 0)
                              .arg(t.rect.width(), 0, 'f', 0);
            if (m.height > t.rect.height() + 0.5)
                out << page
                        + QStringLiteral("%1 necesita %2 de alto y tiene %3")
                              .arg(quoted(t))
                              .arg(m.height, 0, 'f', 0)
                              .arg(t.rect.height(), 0, 'f', 0);
            const QRectF &r = inks.back();
            if (r.left() < -0.5 || r.right() > room.width() + 0.5 || r.top() < -0.5 || r.bottom() > room.height() + 0.5)
                out << page + QStringLiteral("%1 sale del área de impresión").arg(quoted(t));
            if (wholeUnits && withDecimals.match(t.text.trimmed()).hasMatch())
                out << page + QStringLiteral("%1 lleva decimales en un año en pesetas").arg(quoted(t));
        }
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const QRectF &a = inks[i], &b = inks[j];
                // Lines one under the other may share the blank above the capitals.
                const double shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                if (shared <= std::min(a.height(), b.height()) / 5)
                    continue;
                const double gap = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
                if (gap < kLeastGap)
                    out << page + QStringLiteral("%1 y %2 se tocan").arg(quoted(texts[i]), quoted(texts[j]));
            }
    }
    return out;
}

namespace {

// The text an item prints whatever the row: fixed text or a formula's value.
QString fixedText(const Item &it, const report::FormulaValues &formulas)
{
    if (it.kind == ItemKind::Text)
        return it.text.trimmed();
    if (it.kind == ItemKind::Formula)
        return (formulas.contains(it.name) ? formulas.value(it.name) : it.fallback).trimmed();
    return {};
}

// The top of a band's last row of texts.
double lastRowOf(const report::Band &b)
{
    double last = 0;
    for (const Item &h : b.items)
        if (h.kind != ItemKind::Line && h.kind != ItemKind::Box)
            last = std::max(last, h.rect.y());
    return last;
}

QString where(const Item &it)
{
    return QStringLiteral("%1 en x=%2")
        .arg(it.kind == ItemKind::Count ? QStringLiteral("recuento") : it.name)
        .arg(it.rect.x());
}

} // namespace

QStringList headingFaults(const report::ReportTemplate &t, const report::FormulaValues &formulas)
{
    QStringList out;
    // A column's heading stands in the last row of the page header, or of a
    // group header, over the column and not much wider: a title across the
    // page heads no column, and a caption whose formula no slot sets is none.
    // A figure of a form (a receipt's total) may have its caption beside it.
    std::vector<const report::Band *> heads {t.pageHeader.present() ? &t.pageHeader : &t.reportHeader};
    for (const report::Group &g : t.groups)
        heads.push_back(&g.header);
    for (const Item &it : t.detail.items) {
        if (it.kind != ItemKind::Field || !(amountForm(it.format) || it.format == report::Format::Number))
            continue;
        bool headed = false, aligned = false;
        for (const report::Band *b : heads) {
            const double lastRow = lastRowOf(*b);
            for (const Item &h : b->items) {
                const double over = std::min(h.rect.right(), it.rect.right()) - std::max(h.rect.left(), it.rect.left());
                const bool heading = h.rect.y() >= lastRow - 150 && over >= it.rect.width() / 4
                    && h.rect.width() <= 3 * it.rect.width() && !fixedText(h, formulas).isEmpty();
                headed = headed || heading;
                // A heading aligned otherwise than its figures stands off them ("ORDRE" over numbers on the left).
                aligned = aligned || (heading && h.align == it.align);
            }
        }
        if (headed && !aligned)
            out << QStringLiteral("el encabezado de la columna %1 no está alineado como ella").arg(where(it));
        for (const Item &c : t.detail.items)
            headed = headed
                || (c.rect.right() <= it.rect.left() && !fixedText(c, formulas).isEmpty()
                    && std::abs(c.rect.y() - it.rect.y()) < it.font.pointSize * 20);
        if (!headed)
            out << QStringLiteral("la columna %1 no tiene encabezado").arg(where(it));
    }

    // Each column heading as the preview draws it on the screen fits its box
    // and stands a blank apart from the next of its line: one that spills out
    // of its box runs into its neighbour ("BaseTipus %").
    for (const report::Band *b : heads) {
        const double lastRow = lastRowOf(*b);
        std::vector<report::TextItem> line;
        for (const Item &h : b->items)
            if (const QString text = fixedText(h, formulas); !text.isEmpty() && h.rect.y() >= lastRow - 150)
                line.push_back({h.rect, text, h.font, h.align});
        std::sort(line.begin(), line.end(), [](const auto &x, const auto &y) { return x.rect.left() < y.rect.left(); });
        std::vector<QRectF> inks;
        for (const report::TextItem &h : line) {
            const double width = measure(h).width;
            if (width > h.rect.width() + 0.5)
                out << QStringLiteral("el encabezado %1 en x=%2 necesita %3 de ancho en pantalla y tiene %4")
                           .arg(quoted(h))
                           .arg(h.rect.x())
                           .arg(width, 0, 'f', 0)
                           .arg(h.rect.width(), 0, 'f', 0);
            inks.push_back(ink(h, {width, 0}));
        }
        for (std::size_t i = 0; i < line.size(); ++i)
            for (std::size_t j = i + 1; j < line.size(); ++j)
                if (std::abs(line[i].rect.top() - line[j].rect.top()) < line[i].font.pointSize * 10
                    && inks[j].left() - inks[i].right() < kHeadingGap)
                    out << QStringLiteral("los encabezados %1 en x=%2 y %3 en x=%4 se tocan")
                               .arg(quoted(line[i]))
                               .arg(line[i].rect.x())
                               .arg(quoted(line[j]))
                               .arg(line[j].rect.x());
    }

    auto captions = [&](const report::Band &b, const char *band) {
        for (const Item &sum : b.items) {
            if (sum.kind != ItemKind::Sum && sum.kind != ItemKind::Count)
                continue;
            const bool captioned = std::any_of(b.items.begin(), b.items.end(), [&](const Item &c) {
                // A caption says what the total is: a text, or a name (a group's), not another figure.
                const bool says = !fixedText(c, formulas).isEmpty()
                    || (c.kind == ItemKind::Field && !amountForm(c.format) && c.format != report::Format::Number);
                const double top = std::max(c.rect.top(), sum.rect.top());
                const double bottom
                    = std::min(c.rect.top() + c.font.pointSize * 20, sum.rect.top() + sum.font.pointSize * 20);
                return says && bottom > top;
            });
            if (!captioned)
                out << QStringLiteral("el total %1 de %2 no tiene rótulo").arg(where(sum), QLatin1String(band));
        }
    };
    captions(t.pageFooter, "pie de página");
    captions(t.reportFooter, "pie del informe");
    for (std::size_t g = 0; g < t.groups.size(); ++g)
        captions(t.groups[g].footer, "pie de grupo");

    // A rate under an amount's form would lose its decimals in a year of pesetas.
    forEachItem(t, [&](const Item &it) {
        if ((it.kind == ItemKind::Field || it.kind == ItemKind::Sum) && isRate(it.name)
            && (it.format == report::Format::Amount || it.format == report::Format::Whole
                || it.format == report::Format::Auto))
            out << QStringLiteral("la columna %1 es un tipo y se imprime como importe: lleva «rate»").arg(where(it));
    });
    return out;
}

namespace {

// Columns of the names of parties, accounts and groups: each word they hold is
// printed whole on one line.
bool namesColumn(const QString &field)
{
    static const QStringList names = {QStringLiteral("nom"), QStringLiteral("nomproveidor"),
        QStringLiteral("nomclient"), QStringLiteral("nomcompte"), QStringLiteral("nomgrup"), QStringLiteral("concepte"),
        QStringLiteral("nombrecuenta"), QStringLiteral("descripcion")};
    return names.contains(field.toLower());
}

bool nifColumn(const QString &field)
{
    return field.compare(QLatin1String("nif"), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList columnFaults(const report::ReportTemplate &t, const QStringList &words)
{
    QStringList out;
    forEachItem(t, [&](const Item &it) {
        if (it.kind != ItemKind::Field || !it.wrap || !(namesColumn(it.name) || nifColumn(it.name)))
            return;
        const report::TextWrapper wrapper(it.font);
        for (const QString &word : nifColumn(it.name) ? QStringList {kWidestNif} : words) {
            const double width = wrapper.width(word);
            if (width > it.rect.width() + 0.5) {
                out << QStringLiteral("la columna %1 (%2 de ancho) parte «%3», que necesita %4")
                           .arg(where(it))
                           .arg(it.rect.width(), 0, 'f', 0)
                           .arg(word)
                           .arg(width, 0, 'f', 0);
                return;
            }
        }
    });
    return out;
}

QStringList carriedForwardFaults(
    const report::ReportTemplate &t, const report::FormulaValues &formulas, const report::Document &doc)
{
    QStringList out;
    // A page footer with sums carries them forward; its caption says so.
    const auto &items = t.pageFooter.items;
    if (!t.pageFooter.present()
        || std::none_of(items.begin(), items.end(), [](const Item &it) { return it.kind == ItemKind::Sum; }))
        return out;
    QStringList captions;
    for (const Item &it : items)
        if (const QString text = fixedText(it, formulas); !text.isEmpty())
            captions << text;
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        const bool last = p + 1 == doc.pages.size();
        for (const QString &caption : captions) {
            const auto &texts = doc.pages[p].texts;
            const bool shown = std::any_of(
                texts.begin(), texts.end(), [&](const report::TextItem &x) { return x.text.trimmed() == caption; });
            if (shown && last)
                out << QStringLiteral("página %1, la última: lleva «%2»").arg(p + 1).arg(caption);
            else if (!shown && !last)
                out << QStringLiteral("página %1: le falta «%2», y otra página sigue").arg(p + 1).arg(caption);
        }
    }
    return out;
}

} // namespace fit
