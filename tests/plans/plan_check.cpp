#include "plan_check.h"

#include "platform/dao/statement_observer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace plans {

namespace {

// The number fields of each table that has an index on them. The
// documents' Borrador has none in documentos: nothing to plan on there.
const QHash<QString, QSet<QString>> &numberFields()
{
    static const QSet<QString> documents {QStringLiteral("frasout"), QStringLiteral("presupuesto"),
        QStringLiteral("proforma"), QStringLiteral("albaran")};
    static const QHash<QString, QSet<QString>> fields {
        {QStringLiteral("frasout"), {QStringLiteral("ordre")}},
        {QStringLiteral("frasin"), {QStringLiteral("ordre")}},
        {QStringLiteral("suplidos"), {QStringLiteral("ordre")}},
        {QStringLiteral("movimientos"), {QStringLiteral("id"), QStringLiteral("frasout"), QStringLiteral("frasin")}},
        {QStringLiteral("cartera"), {QStringLiteral("id"), QStringLiteral("frasout"), QStringLiteral("frasin")}},
        {QStringLiteral("documentos"), documents},
        {QStringLiteral("detalle_temp"), documents},
        {QStringLiteral("detalle"), documents + QSet<QString> {QStringLiteral("borrador")}},
    };
    return fields;
}

// The statement without the values an UPDATE assigns, which compare nothing.
QString withoutAssignments(const QString &sql)
{
    static const QRegularExpression set(QStringLiteral(R"(\bSET\b.*?(\bWHERE\b|$))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString out = sql;
    return out.replace(set, QStringLiteral(" \\1"));
}

// Name as the plan shows it (the alias, else the table) -> table, lower case.
QHash<QString, QString> tablesOf(const QString &sql)
{
    // A table after FROM, JOIN, UPDATE, INTO or a comma, its schema and
    // quotes left out, with its alias; a keyword after it is no alias.
    static const QRegularExpression named(
        QStringLiteral(R"re((?:\bFROM|\bJOIN|\bUPDATE|\bINTO|,)\s+(?:"?\w+"?\.)?"?(\w+)"?)re"
                       R"re((?:\s+(?:AS\s+)?(?!(?:WHERE|SET|ON|LEFT|INNER|JOIN|ORDER|GROUP|VALUES|USING|LIMIT|)re"
                       R"re(CROSS|NATURAL|UNION|AND|OR|SELECT|FROM|OUTER|HAVING|DEFAULT)\b)(\w+))?)re"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> out;
    for (auto it = named.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString table = m.captured(1).toLower();
        if (!numberFields().contains(table))
            continue;
        out.insert(table, table);
        if (const QString alias = m.captured(2).toLower(); !alias.isEmpty())
            out.insert(alias, table);
    }
    return out;
}

struct Compared {
    QString qualifier; // lower case; empty when the field stands alone
    QString field; // lower case
    bool parameter = false; // "= ?"; otherwise a column of another table
};

std::vector<Compared> comparisons(const QString &sql)
{
    // a.Field = ?, Field = ?1, a.Field = b.Other, and the same the other way round.
    static const QRegularExpression eq(
        QStringLiteral(R"((?<![\w.+])(?:(\w+)\.)?(\w+)\s*(?<![<>!=])==?(?!=)\s*(\?\d*|\w+\.\w+)(?![\w(]))"));
    static const QRegularExpression reversed(
        QStringLiteral(R"((?<![\w.])(\?\d*|\w+\.\w+)\s*(?<![<>!=])==?(?!=)\s*(?<!\+)(?:(\w+)\.)?(\w+)(?![\w.(]))"));
    std::vector<Compared> out;
    const QString text = withoutAssignments(sql);
    for (auto it = eq.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.push_back({m.captured(1).toLower(), m.captured(2).toLower(), m.captured(3).startsWith(QLatin1Char('?'))});
    }
    for (auto it = reversed.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.push_back({m.captured(2).toLower(), m.captured(3).toLower(), m.captured(1).startsWith(QLatin1Char('?'))});
    }
    return out;
}

// How the statement compares the number of the table known in the plan as name.
struct NumberUse {
    bool parameter = false, column = false;
};
NumberUse numberUse(const QString &sql, const QHash<QString, QString> &tables, const QString &name)
{
    NumberUse use;
    const QString table = tables.value(name);
    const QSet<QString> &numbers = numberFields().value(table);
    for (const Compared &c : comparisons(sql)) {
        if (!numbers.contains(c.field))
            continue;
        // A field alone may be any table's; a qualified one is the table's named so.
        if (!c.qualifier.isEmpty() && c.qualifier != name && c.qualifier != table)
            continue;
        (c.parameter ? use.parameter : use.column) = true;
    }
    return use;
}

// Whether a search of table by the index named name, led by first and
// constrained so, is one by the number: an index of the number; or the index
// of the year (and side) and a number, the party after it (a year's stretch
// of it), searched for the number within the year, or, where the statement
// only compares the number with another table's, for the year alone (no
// party's index, and no worse than a scan).
bool numberIndex(
    const QString &table, const QString &name, const QString &first, const QString &constraint, NumberUse use)
{
    const QSet<QString> &numbers = numberFields().value(table);
    if (numbers.contains(first.toLower()))
        return true;
    QString index = name.section(QLatin1Char('.'), -1).toLower();
    if (first.compare(QLatin1String("Ejercicio"), Qt::CaseInsensitive) != 0
        || !index.startsWith(QLatin1String("ejercicio")))
        return false;
    index = index.mid(9);
    if (index.startsWith(QLatin1String("in_out")))
        index = index.mid(6);
    const auto number
        = std::find_if(numbers.begin(), numbers.end(), [&](const QString &n) { return index.startsWith(n); });
    if (number == numbers.end())
        return false;
    return !use.parameter || constraint.contains(*number + QLatin1Char('='), Qt::CaseInsensitive);
}

} // namespace

PlanWatch::PlanWatch()
{
    dao::setStatementObserver([this](sqlite3 *db, const QString &sql) {
        Seen s {sql, {}, {}};
        try {
            s.plan = dao::queryPlan(db, sql);
        } catch (const std::exception &e) {
            s.error = QString::fromUtf8(e.what());
        }
        m_seen.push_back(std::move(s));
    });
}

PlanWatch::~PlanWatch()
{
    dao::setStatementObserver({});
}

bool comparesNumber(const QString &sql)
{
    const QHash<QString, QString> tables = tablesOf(sql);
    for (auto it = tables.begin(); it != tables.end(); ++it)
        if (numberUse(sql, tables, it.key()).parameter)
            return true;
    return false;
}

std::vector<QString> planFaults(const Seen &s)
{
    static const QRegularExpression step(QStringLiteral(R"(^\s*(SEARCH|SCAN) (?:\w+\.)?(\w+)(?: AS (\w+))?(.*)$)"));
    static const QRegularExpression byIndex(QStringLiteral(R"(USING (?:COVERING )?INDEX (\S+) \((\w+)([^)]*)\))"));
    std::vector<QString> out;
    const QHash<QString, QString> tables = tablesOf(s.sql);
    for (const QString &line : s.plan) {
        const QRegularExpressionMatch m = step.match(line);
        if (!m.hasMatch())
            continue;
        const QString name = (m.captured(3).isEmpty() ? m.captured(2) : m.captured(3)).toLower();
        if (!tables.contains(name))
            continue;
        const NumberUse use = numberUse(s.sql, tables, name);
        const QString how = m.captured(4);
        const bool scan = m.captured(1) == u"SCAN" || how.contains(QLatin1String("AUTOMATIC"));
        if (scan) {
            if (use.parameter)
                out.push_back(QStringLiteral("scans %1 though its number is given: %2").arg(name, line.trimmed()));
            continue;
        }
        const QRegularExpressionMatch index = byIndex.match(how);
        if (index.hasMatch() && (use.parameter || use.column)
            && !numberIndex(
                tables.value(name), index.captured(1), index.captured(2), index.captured(2) + index.captured(3), use))
            out.push_back(QStringLiteral("searches %1 by another field than its number: %2").arg(name, line.trimmed()));
    }
    return out;
}

std::vector<QString> lookupFaults(const Seen &s)
{
    static const QRegularExpression step(QStringLiteral(R"(^(SCAN|SEARCH) (\S+)(.*)$)"));
    std::vector<QString> out;
    // The levels of the tree down to the line read: whether a loop was met
    // at the level (the next one is an inner loop), and whether its steps run
    // again for each row of the statement around them (a correlated subquery).
    struct Level {
        qsizetype indent = 0;
        bool loopSeen = false, perRow = false, lastCorrelated = false;
    };
    std::vector<Level> levels;
    for (const QString &line : s.plan) {
        const QString text = line.trimmed();
        const qsizetype indent = line.indexOf(text);
        while (!levels.empty() && levels.back().indent > indent)
            levels.pop_back();
        if (levels.empty() || levels.back().indent < indent) {
            const bool perRow = !levels.empty() && (levels.back().perRow || levels.back().lastCorrelated);
            levels.push_back({indent, false, perRow, false});
        }
        Level &here = levels.back();
        here.lastCorrelated = text.startsWith(QLatin1String("CORRELATED "));
        const QRegularExpressionMatch m = step.match(text);
        if (!m.hasMatch())
            continue;
        const QString how = m.captured(3);
        const bool indexed = m.captured(1) == u"SEARCH" && !how.contains(QLatin1String("AUTOMATIC"));
        const bool virtualTable = how.contains(QLatin1String("VIRTUAL TABLE")) || m.captured(2) == u"CONSTANT";
        if (!indexed && !virtualTable && (here.loopSeen || here.perRow))
            out.push_back(QStringLiteral("looks rows up without an index: %1").arg(text));
        here.loopSeen = true;
    }
    return out;
}

std::string describeLookupFaults(const std::vector<Seen> &seen)
{
    QString out;
    for (const Seen &s : seen) {
        const std::vector<QString> faults = lookupFaults(s);
        if (faults.empty())
            continue;
        out += QStringLiteral("\n%1\n").arg(s.sql);
        for (const QString &line : s.plan)
            out += QStringLiteral("  | %1\n").arg(line);
        for (const QString &f : faults)
            out += QStringLiteral("    %1\n").arg(f);
    }
    return out.toStdString();
}

std::string describeFaults(const std::vector<Seen> &seen)
{
    QString out;
    for (const Seen &s : seen) {
        const std::vector<QString> faults = planFaults(s);
        if (faults.empty())
            continue;
        out += QStringLiteral("\n%1\n").arg(s.sql);
        for (const QString &f : faults)
            out += QStringLiteral("    %1\n").arg(f);
    }
    return out.toStdString();
}

} // namespace plans
