/*
 * Reads a report's JSON template into a ReportTemplate and finds the template file that belongs to
 * a report name. loadTemplate() hands the path to a Reader, whose read() parses the file and
 * passes its parts to one method for each kind of part: page, source, sort keys, bands and, within
 * the bands, items. Fonts are inherited downwards, so the report's font is read before the bands
 * and a band's before its items. Content that breaks a rule ends in fail(), which throws, so the
 * caller gets a complete template or none. findTemplate() only looks for the path and doesn't open
 * the file.
 */
#include "platform/report/report_template.h"

#include "platform/report/report_error.h"
#include "platform/report/selection.h"
#include "platform/text/paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QRegularExpression>

using text::pathText;

namespace fs = std::filesystem;

namespace report {

namespace {

// Reads one template; every complaint names the file and the place in it.
class Reader {
public:
    // The path is both the file read() opens and the name fail() puts in its messages.
    explicit Reader(fs::path file)
        : m_file(std::move(file))
    {
    }

    // Being noreturn, it can end format(), special() and sortKey() without a value to return after
    // it. The place is built by the callers, for example "groups[0].header, elemento 2", so a
    // message leads straight to the element.
    [[noreturn]] void fail(const QString &where, const QString &why) const
    {
        throw ReportError(
            ReportError::Kind::Template, QStringLiteral("Plantilla %1, %2: %3").arg(pathText(m_file), where, why));
    }

    // Typos in a key would otherwise go unnoticed until a report prints wrong.
    void onlyKeys(const QJsonObject &o, const QString &where, std::initializer_list<const char *> keys) const
    {
        // Keys are compared exactly, letter case included: "Align" is refused where "align" is
        // known. A new key must be added to the list of its object here as well as read, or
        // templates that use it stop loading.
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (const char *k : keys)
                known = known || it.key() == QLatin1String(k);
            if (!known)
                fail(where, QStringLiteral("clave desconocida «%1»").arg(it.key()));
        }
    }

    // An absent key arrives as an undefined value and is refused too. Callers with an optional
    // object therefore test isUndefined() first; source() doesn't, which makes "source"
    // obligatory.
    QJsonObject object(const QJsonValue &v, const QString &where) const
    {
        if (!v.isObject())
            fail(where, QStringLiteral("se esperaba un objeto"));
        return v.toObject();
    }

    // Only an absent key gives the fallback. A key present with another type fails, and that
    // includes null and a number in quotes such as "12". string() and boolean() follow the same
    // rule.
    double number(const QJsonObject &o, const char *key, double fallback, const QString &where) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isDouble())
            fail(where, QStringLiteral("«%1» debe ser un número").arg(QLatin1String(key)));
        return v.toDouble();
    }

    // With no fallback an absent key reads as an empty text, so callers such as format() can't
    // tell it from a key given as "".
    QString string(const QJsonObject &o, const char *key, const QString &where, const QString &fallback = {}) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isString())
            fail(where, QStringLiteral("«%1» debe ser un texto").arg(QLatin1String(key)));
        return v.toString();
    }

    bool boolean(const QJsonObject &o, const char *key, bool fallback, const QString &where) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isBool())
            fail(where, QStringLiteral("«%1» debe ser true o false").arg(QLatin1String(key)));
        return v.toBool();
    }

    // base is a copy of the inherited font, and only the keys present replace its values. With a
    // report font of size 10, a band's {"bold": true} gives 10 bold, and an item's {"size": 8}
    // inside that band gives 8 bold.
    FontSpec font(const QJsonValue &v, FontSpec base, const QString &where) const
    {
        if (v.isUndefined())
            return base;
        const QJsonObject o = object(v, where);
        onlyKeys(o, where, {"family", "size", "bold", "italic", "underline"});
        base.family = string(o, "family", where, base.family);
        base.pointSize = number(o, "size", base.pointSize, where);
        if (base.pointSize <= 0)
            fail(where, QStringLiteral("el tamaño de letra debe ser mayor que 0"));
        base.bold = boolean(o, "bold", base.bold, where);
        base.italic = boolean(o, "italic", base.italic, where);
        base.underline = boolean(o, "underline", base.underline, where);
        return base;
    }

    // A format can be given by its word or, for some, by a number or date picture: "amount" and
    // "#,##0.00" both give Amount. Matching is exact, so "#,##0.0" fails instead of taking the
    // nearest. No name leaves the choice to Auto.
    Format format(const QString &name, const QString &where) const
    {
        static const std::pair<const char *, Format> names[] = {{"text", Format::Text}, {"amount", Format::Amount},
            {"#,##0.00", Format::Amount}, {"whole", Format::Whole}, {"#,##0", Format::Whole}, {"price", Format::Price},
            {"#,##0.000", Format::Price}, {"rate", Format::Rate}, {"number", Format::Number}, {"date", Format::Date},
            {"dd/mm/yyyy", Format::Date}};
        if (name.isEmpty())
            return Format::Auto;
        for (const auto &[n, f] : names)
            if (name == QLatin1String(n))
                return f;
        fail(where, QStringLiteral("formato desconocido «%1»").arg(name));
    }

    // Unlike format() it has no default: an empty name fails like an unknown one.
    SpecialField special(const QString &name, const QString &where) const
    {
        static const std::pair<const char *, SpecialField> names[] = {{"pageNumber", SpecialField::PageNumber},
            {"totalPages", SpecialField::TotalPages}, {"pageNofM", SpecialField::PageNofM},
            {"printDate", SpecialField::PrintDate}, {"recordNumber", SpecialField::RecordNumber}};
        for (const auto &[n, s] : names)
            if (name == QLatin1String(n))
                return s;
        fail(where, QStringLiteral("campo especial desconocido «%1»").arg(name));
    }

    // The kind of an item is not named in the template; it follows from which one of eight keys
    // the item carries. The rest of the method reads that key's value and then the placing and
    // style keys shared by the kinds.
    Item item(const QJsonValue &v, const FontSpec &bandFont, const QString &where) const
    {
        const QJsonObject o = object(v, where);
        // One list serves all kinds, so a key of another kind is not refused: "pattern" on a text
        // passes this check but is read only for a special field.
        onlyKeys(o, where,
            {"text", "field", "formula", "special", "sum", "count", "line", "box", "x", "y", "w", "h", "align", "font",
                "format", "blankWhenZero", "reset", "group", "width", "default", "pattern", "wrap"});
        static const std::pair<const char *, ItemKind> kinds[] = {{"text", ItemKind::Text}, {"field", ItemKind::Field},
            {"formula", ItemKind::Formula}, {"special", ItemKind::Special}, {"sum", ItemKind::Sum},
            {"count", ItemKind::Count}, {"line", ItemKind::Line}, {"box", ItemKind::Box}};
        Item it;
        int found = 0;
        // The loop goes on after a match so that found counts them all: an item with both "text"
        // and "field" reaches 2, one with neither stays at 0, and both are refused below. Only
        // when found is 1 does it.kind hold a definite answer.
        for (const auto &[k, kind] : kinds)
            if (o.contains(QLatin1String(k))) {
                it.kind = kind;
                ++found;
            }
        if (found != 1)
            fail(where,
                QStringLiteral("un elemento lleva una sola de las claves text, field, formula, special, "
                               "sum, count, line, box"));

        switch (it.kind) {
        case ItemKind::Text:
            it.text = string(o, "text", where);
            break;
        case ItemKind::Field:
            it.name = string(o, "field", where);
            break;
        case ItemKind::Sum:
            it.name = string(o, "sum", where);
            break;
        // A formula also carries a "default" text, kept in fallback and empty when the key is
        // absent.
        case ItemKind::Formula:
            it.name = string(o, "formula", where);
            it.fallback = string(o, "default", where);
            break;
        // The text of a special field holds its "pattern", not a text of its own; it stays empty
        // when none is given.
        case ItemKind::Special:
            it.special = special(string(o, "special", where), where);
            it.text = string(o, "pattern", where);
            break;
        case ItemKind::Count:
        case ItemKind::Line:
        case ItemKind::Box:
            if (!o.value(QLatin1String(it.kind == ItemKind::Count ? "count"
                                 : it.kind == ItemKind::Line      ? "line"
                                                                  : "box"))
                     .isBool())
                fail(where, QStringLiteral("count, line y box llevan true"));
            break;
        }
        // A fixed text may be empty, but an empty name could match no field or formula, so it is
        // caught here, with the item's place in the message.
        if ((it.kind == ItemKind::Field || it.kind == ItemKind::Sum || it.kind == ItemKind::Formula)
            && it.name.isEmpty())
            fail(where, QStringLiteral("falta el nombre del campo o de la fórmula"));

        // Missing coordinates count as 0. Neither the sign nor the fit within the page is checked.
        it.rect = QRectF(
            number(o, "x", 0, where), number(o, "y", 0, where), number(o, "w", 0, where), number(o, "h", 0, where));
        // Left is the fallback for an absent key only; an explicit "" fails as an unknown
        // alignment.
        const QString align = string(o, "align", where, QStringLiteral("left"));
        if (align == QLatin1String("left"))
            it.align = Align::Left;
        else if (align == QLatin1String("right"))
            it.align = Align::Right;
        else if (align == QLatin1String("center"))
            it.align = Align::Center;
        else
            fail(where, QStringLiteral("alineación desconocida «%1»").arg(align));
        it.font = font(o.value(QLatin1String("font")), bandFont, where);
        it.format = format(string(o, "format", where), where);
        it.blankWhenZero = boolean(o, "blankWhenZero", false, where);
        // When empty, it.reset keeps the value the Item was built with.
        const QString reset = string(o, "reset", where);
        if (reset == QLatin1String("page"))
            it.reset = Reset::Page;
        else if (reset == QLatin1String("group"))
            it.reset = Reset::Group;
        else if (reset == QLatin1String("report"))
            it.reset = Reset::Report;
        else if (!reset.isEmpty())
            fail(where, QStringLiteral("«reset» es report, page o group"));
        // -1 stands for no group given. The level is not compared with the template's groups here;
        // layOut() is the one that throws for a bad level. A fraction is cut off: 1.5 becomes 1.
        it.group = static_cast<int>(number(o, "group", -1, where));
        it.lineWidth = number(o, "width", 15, where);
        it.wrap = boolean(o, "wrap", false, where);
        // The check looks at the value, so "wrap": false is accepted on the other kinds.
        if (it.wrap && it.kind != ItemKind::Text && it.kind != ItemKind::Field && it.kind != ItemKind::Formula)
            fail(where, QStringLiteral("«wrap» solo vale para text, field y formula"));
        return it;
    }

    // An absent band is not an error: it comes back as a default Band. The prefix gives a group's
    // bands their place in messages, so "groups[1]." and "footer" make "groups[1].footer".
    Band band(const QJsonObject &root, const char *key, const FontSpec &reportFont, const QString &prefix = {}) const
    {
        const QString where = prefix + QLatin1String(key);
        const QJsonValue v = root.value(QLatin1String(key));
        Band b;
        if (v.isUndefined())
            return b;
        const QJsonObject o = object(v, where);
        // The whole place is compared, not the key alone. A group's footer therefore never counts
        // as the page footer, and "notOnLastPage" is refused there as an unknown key.
        const bool pageFooter = where == QLatin1String("pageFooter");
        if (pageFooter)
            onlyKeys(o, where, {"height", "visible", "font", "items", "notOnLastPage"});
        else
            onlyKeys(o, where, {"height", "visible", "font", "items"});
        b.height = number(o, "height", 0, where);
        b.visible = boolean(o, "visible", true, where);
        b.notOnLastPage = pageFooter && boolean(o, "notOnLastPage", false, where);
        // Items inherit from this font, which itself starts from the report's, so the band's font
        // must be read before the item loop.
        const FontSpec bandFont = font(o.value(QLatin1String("font")), reportFont, where);
        const QJsonValue items = o.value(QLatin1String("items"));
        if (!items.isUndefined() && !items.isArray())
            fail(where, QStringLiteral("«items» debe ser una lista"));
        const QJsonArray list = items.toArray();
        // Places count from 1 while the list counts from 0: "detail, elemento 3" is items[2].
        for (qsizetype i = 0; i < list.size(); ++i)
            b.items.push_back(item(list.at(i), bandFont, QStringLiteral("%1, elemento %2").arg(where).arg(i + 1)));
        // The body ends where the page footer starts, so its height is known before it is filled.
        if (b.grows() && pageFooter)
            fail(where, QStringLiteral("el pie de página tiene un alto fijo: sus elementos no llevan «wrap»"));
        return b;
    }

    // parseSortField() knows neither the file nor the place, so its ReportError is thrown again
    // through fail(): the message gains both, and the kind becomes Template.
    SortKey sortKey(const QString &text, const QString &where) const
    {
        try {
            return parseSortField(text);
        } catch (const ReportError &e) {
            fail(where, e.message());
        }
    }

    // Fills the paper settings of t in place. Without a "page" object it returns at once, and t
    // keeps the size, orientation and margins it was built with.
    void page(const QJsonObject &root, ReportTemplate &t) const
    {
        const QString where = QStringLiteral("page");
        const QJsonValue v = root.value(QLatin1String("page"));
        if (v.isUndefined())
            return;
        const QJsonObject o = object(v, where);
        onlyKeys(o, where, {"size", "orientation", "margins"});
        const QJsonValue size = o.value(QLatin1String("size"));
        // The size has three accepted forms: a known name, an object with both measures in twips,
        // or no key at all, which keeps the size already in t.
        if (size.isString()) {
            static const std::pair<const char *, QPageSize::PageSizeId> sizes[]
                = {{"A4", QPageSize::A4}, {"A3", QPageSize::A3}, {"A5", QPageSize::A5}, {"Letter", QPageSize::Letter},
                    {"Legal", QPageSize::Legal}};
            bool known = false;
            for (const auto &[n, id] : sizes)
                if (size.toString().compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                    // Points become twips at 20 each: A4, 595 x 842 points, gives 11900 x 16840.
                    // The name is matched without regard to letter case.
                    t.pageSize = QPageSize(id).size(QPageSize::Point) * 20;
                    known = true;
                }
            if (!known)
                fail(where, QStringLiteral("tamaño de página desconocido «%1»").arg(size.toString()));
        } else if (size.isObject()) {
            const QJsonObject s = size.toObject();
            onlyKeys(s, where, {"width", "height"});
            // The fallback of 0 makes a missing width or height fail the check for a positive size
            // below.
            t.pageSize = QSizeF(number(s, "width", 0, where), number(s, "height", 0, where));
            if (t.pageSize.width() <= 0 || t.pageSize.height() <= 0)
                fail(where, QStringLiteral("el tamaño de página debe ser positivo"));
        } else if (!size.isUndefined()) {
            fail(where, QStringLiteral("«size» es un nombre (A4) o {width, height} en twips"));
        }
        const QString orientation = string(o, "orientation", where, QStringLiteral("portrait"));
        if (orientation == QLatin1String("landscape"))
            t.landscape = true;
        else if (orientation != QLatin1String("portrait"))
            fail(where, QStringLiteral("orientación desconocida «%1»").arg(orientation));
        // The swap comes after the size is settled, whichever way it was given, so templates state
        // the paper upright: width 5000 and height 8000 in landscape become 8000 x 5000. An
        // explicit size already written wide would be turned upright.
        if (t.landscape)
            t.pageSize.transpose();
        const QJsonValue m = o.value(QLatin1String("margins"));
        if (!m.isUndefined()) {
            const QJsonObject mo = object(m, where);
            onlyKeys(mo, where, {"left", "right", "top", "bottom"});
            // A side left out keeps its current margin. QMarginsF takes left, top, right, bottom,
            // which is not the order of the key list above.
            t.margins
                = QMarginsF(number(mo, "left", t.margins.left(), where), number(mo, "top", t.margins.top(), where),
                    number(mo, "right", t.margins.right(), where), number(mo, "bottom", t.margins.bottom(), where));
        }
    }

    // A data file number, 0 to 9.
    int dataFile(const QJsonValue &v, const QString &where) const
    {
        // The range is tested before the conversion to int, so a huge number never reaches the
        // cast. The last comparison refuses fractions: 3.5 differs from 3.
        const double n = v.toDouble(-1);
        if (!v.isDouble() || n < 0 || n > 9 || n != static_cast<int>(n))
            fail(where, QStringLiteral("el fichero de datos es un número de 0 a 9"));
        return static_cast<int>(n);
    }

    // Fills in where the rows come from: a table or a query, the data file they are in, and any
    // further files the query uses. The data file is read first because the attach check compares
    // against it.
    void source(const QJsonObject &root, ReportTemplate &t) const
    {
        const QString where = QStringLiteral("source");
        const QJsonObject o = object(root.value(QLatin1String("source")), where);
        onlyKeys(o, where, {"dataFile", "table", "select", "attach", "aliases"});
        if (o.contains(QLatin1String("dataFile")))
            t.dataFile = dataFile(o.value(QLatin1String("dataFile")), where);
        t.source = string(o, "table", where);
        // A closing ";" would break the subquery the selection wraps it in.
        static const QRegularExpression closing(QStringLiteral("[\\s;]+$"));
        // "SELECT a FROM t ; " becomes "SELECT a FROM t". A text of blanks and semicolons alone
        // ends up empty and so counts as not given in the next check.
        t.select = string(o, "select", where).trimmed().remove(closing);
        // Two equal answers mean both are given or neither is; either way it is refused.
        if (t.source.isEmpty() == t.select.isEmpty())
            fail(where, QStringLiteral("lleva «table» (una tabla o consulta) o «select», uno de los dos"));
        // Only a query reaches the data file: the text is read as a subquery,
        // and this stops anything else at the door with a clear message.
        static const QRegularExpression query(
            QStringLiteral("^(select|with)\\b"), QRegularExpression::CaseInsensitiveOption);
        // The pattern is tied to the start and needs a word boundary, so the text must open with
        // the word itself. "WITH x AS ..." passes, while "selected" and a query that opens with a
        // parenthesis or an SQL comment are refused.
        if (!t.select.isEmpty() && !query.match(t.select).hasMatch())
            fail(where, QStringLiteral("«select» debe ser una consulta SELECT"));

        const QJsonValue attach = o.value(QLatin1String("attach"));
        if (!attach.isUndefined() && t.select.isEmpty())
            fail(where, QStringLiteral("«attach» solo vale con «select»"));
        // Without "attach" an empty object stands in, and the loop below has nothing to do.
        const QJsonObject files
            = attach.isUndefined() ? QJsonObject() : object(attach, where + QStringLiteral(".attach"));
        // The name goes into SQL as a schema name: a plain name, and none of SQLite's own.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString alias = it.key();
            const QString at = QStringLiteral("source.attach.%1").arg(alias);
            if (!plainName.match(alias).hasMatch())
                fail(at, QStringLiteral("el nombre «%1» debe ser de letras, cifras y «_»").arg(alias));
            // SQLite gives these names to the opened file and to its temporary tables and compares
            // schema names without regard to case, so "Main" is refused as well.
            if (alias.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0
                || alias.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0)
                fail(at, QStringLiteral("«%1» es un nombre reservado").arg(alias));
            // JSON keeps "Datos" and "datos" as two keys, but SQLite takes them for one schema
            // name.
            for (const AttachedFile &a : t.attached)
                if (a.alias.compare(alias, Qt::CaseInsensitive) == 0)
                    fail(at, QStringLiteral("el nombre «%1» está repetido").arg(alias));
            const int file = dataFile(it.value(), at);
            // t.dataFile already holds its final value here, whether read or default. Only the
            // query's own file is refused: two aliases may share another file.
            if (file == t.dataFile)
                fail(at, QStringLiteral("el fichero de datos %1 es el de la consulta (main)").arg(file));
            t.attached.push_back({alias, file});
        }

        const QJsonValue aliases = o.value(QLatin1String("aliases"));
        if (!aliases.isUndefined() && !aliases.isArray())
            fail(where, QStringLiteral("«aliases» debe ser una lista de nombres"));
        // An absent list gives an empty array and so no aliases. The order of the list is kept.
        for (const QJsonValue &a : aliases.toArray()) {
            if (!a.isString() || a.toString().isEmpty())
                fail(where, QStringLiteral("«aliases» debe ser una lista de nombres"));
            t.aliases << a.toString();
        }
    }

    // Parses the whole file, then fills a local template part by part. As fail() throws, a
    // template with an error in any part is dropped and never handed out half filled.
    ReportTemplate read() const
    {
        QFile f(text::pathText(m_file));
        // Thrown directly rather than through fail(), since a file that can't be opened has no
        // place to name, only the system's reason.
        if (!f.open(QIODevice::ReadOnly))
            throw ReportError(ReportError::Kind::Template,
                QStringLiteral("No se puede leer la plantilla %1: %2").arg(pathText(m_file), f.errorString()));
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        // The place is the offset in the file where the parser stopped, as there is no structure
        // yet to name.
        if (err.error != QJsonParseError::NoError)
            fail(QStringLiteral("posición %1").arg(err.offset), err.errorString());
        if (!doc.isObject())
            fail(QStringLiteral("raíz"), QStringLiteral("se esperaba un objeto"));
        const QJsonObject root = doc.object();
        onlyKeys(root, QStringLiteral("raíz"),
            {"page", "font", "source", "sort", "groups", "reportHeader", "pageHeader", "detail", "pageFooter",
                "reportFooter"});

        ReportTemplate t;
        t.file = m_file;
        page(root, t);
        // Read before any band because each band is given it as the font to start from; keys left
        // out keep the FontSpec defaults.
        const FontSpec reportFont = font(root.value(QLatin1String("font")), FontSpec(), QStringLiteral("font"));

        source(root, t);

        for (const QJsonValue &s : root.value(QLatin1String("sort")).toArray())
            t.sort.push_back(sortKey(s.toString(), QStringLiteral("sort")));

        const QJsonArray groups = root.value(QLatin1String("groups")).toArray();
        // Groups keep the order of the list, and i counts from 0, so "groups[0]" in a message is
        // the first one.
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const QString where = QStringLiteral("groups[%1]").arg(i);
            const QJsonObject g = object(groups.at(i), where);
            onlyKeys(g, where, {"field", "order", "newPage", "header", "footer"});
            Group group;
            group.key = sortKey(string(g, "field", where), where);
            const QString order = string(g, "order", where, QStringLiteral("asc"));
            if (order != QLatin1String("asc") && order != QLatin1String("desc"))
                fail(where, QStringLiteral("«order» es asc o desc"));
            // "order" decides the direction alone: it replaces whatever sortKey() took from the
            // field text, and with no "order" the group is ascending.
            group.key.descending = order == QLatin1String("desc");
            group.newPage = boolean(g, "newPage", false, where);
            // The point completes the place, as in "groups[0].header". A group has no font of its
            // own, so its bands start from the report's.
            group.header = band(g, "header", reportFont, where + QLatin1Char('.'));
            group.footer = band(g, "footer", reportFont, where + QLatin1Char('.'));
            t.groups.push_back(std::move(group));
        }
        t.reportHeader = band(root, "reportHeader", reportFont);
        t.pageHeader = band(root, "pageHeader", reportFont);
        t.detail = band(root, "detail", reportFont);
        t.pageFooter = band(root, "pageFooter", reportFont);
        t.reportFooter = band(root, "reportFooter", reportFont);
        return t;
    }

private:
    // The only state. The methods are const and either return what they read or fill the template
    // passed to them.
    fs::path m_file;
};

} // namespace

// Each call reads the file again; nothing is kept between calls.
ReportTemplate loadTemplate(const fs::path &file)
{
    return Reader(file).read();
}

// Goes from a report's name, possibly with a folder and an old extension, to a file in the
// templates folder: "C:\informes\Factura.RPT" looks for "Factura.json". The folder in the name is
// dropped, so the search stays within the one given.
fs::path findTemplate(const fs::path &folder, const QString &reportFileName)
{
    QString name = reportFileName.trimmed();
    // Both separators are cut on every system, so a Windows path also works where "\" is an
    // ordinary character. With no separator lastIndexOf() gives -1, and mid(0) keeps the whole
    // name.
    name = name.mid(name.lastIndexOf(QRegularExpression(QStringLiteral("[\\\\/]"))) + 1);
    // Only these two endings are removed; another dot belongs to the name, so "Ventas.anual" looks
    // for "Ventas.anual.json".
    if (name.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        name = name.left(name.lastIndexOf(QLatin1Char('.')));
    // Reached not only by an empty name but also by one that is just a folder, such as
    // "informes/", or just an extension, such as ".rpt".
    if (name.isEmpty())
        throw ReportError(ReportError::Kind::Template, QStringLiteral("No se ha indicado la plantilla del informe"));
    const QString wanted = name + QStringLiteral(".json");
    const QDir dir(pathText(folder));
    // Files directly in the folder only, not in its subfolders. A folder that doesn't exist gives
    // an empty list and so ends in the last error below.
    const QStringList files = dir.entryList(QDir::Files);
    // An exact match wins over one that differs only in letter case.
    if (files.contains(wanted))
        return folder / wanted.toStdString();
    // Needed where the file system tells letter case apart. If several names differ only in case,
    // the first in the listing's order is taken, with the spelling it has on disk.
    for (const QString &f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder / f.toStdString();
    throw ReportError(ReportError::Kind::Template,
        QStringLiteral("No existe la plantilla %1 (%2 en %3)").arg(reportFileName, wanted, pathText(folder)));
}

} // namespace report
