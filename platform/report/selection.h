// The record selection and sort fields, written in the report control's own
// formula syntax ({table.field} = "D", {table.data} >= Date(2008,01,01),
// "+{cartera.data}"), turned into an SQL condition and order over the
// template's source. Values only ever reach SQL as bound parameters; names
// are checked against the source's columns before they are quoted.
#pragma once

#include "platform/dao/database.h"
#include "platform/report/report_template.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace report {

class FormulaValues;

struct Column {
    QString name;
    std::optional<dao::FieldType> type; // nullopt: no declared type (an expression of a query)
};

// The columns of the report's source, found by "field", "table.field" or
// "{table.field}", the table being the source or one of its aliases. A SELECT
// source has no name of its own (source empty): only its aliases name it.
class Columns {
public:
    Columns(QString source, QStringList aliases, std::vector<Column> columns);
    // Throws ReportError(Table) for another table, ReportError(Field) for an unknown field.
    int resolve(const QString &reference) const;
    const Column &at(int index) const { return m_columns.at(static_cast<std::size_t>(index)); }
    int size() const { return static_cast<int>(m_columns.size()); }

private:
    QString label() const; // the source as messages name it

    QString m_source;
    QStringList m_aliases;
    std::vector<Column> m_columns;
};

struct SqlFilter {
    QString where; // empty: every row
    dao::Params params;
};

// Supported: comparisons = <> < <= > >= between fields, texts ("..." or '...'),
// numbers, Date(y,m,d), DateTime(y,m,d,h,n,s), true/false and {@formula};
// and, or, not, parentheses; field like "pattern*?"; field startswith "text";
// field in [a, b] and field in a to b; IsNull({field}); a Boolean field alone.
// Throws ReportError(Selection) for anything else.
SqlFilter translateSelection(const QString &formula, const Columns &columns, const FormulaValues &formulas);

// "+{table.field}", "-{table.field}" or a bare field name. Throws ReportError(Selection).
SortKey parseSortField(const QString &text);

} // namespace report
