/*
 * Runs a query window's search and turns the records into tab-joined grid lines and a running sum.
 * A SearchSource ties a database file and its statement parts to the columns to show; runSearch
 * builds the SQL from it, stores it, and reads the records back through the stored query. Both
 * kinds of search use the same query name, so a database keeps only the statement of its latest
 * search.
 */
#include "queries/search.h"

#include "platform/dao/recordset.h"
#include "shell/common/general.h"

namespace queries {

const SearchSource &issuedSearch()
{
    static const SearchSource params {
        store::DbFile::FrasOUT,
        issuedStatement(),
        {
            {QStringLiteral("Ordre"), ColumnKind::Plain},
            {QStringLiteral("Data"), ColumnKind::Date},
            {QStringLiteral("NomClient"), ColumnKind::Plain},
            {QStringLiteral("NomCompte"), ColumnKind::Plain},
            {QStringLiteral("Descripcio"), ColumnKind::Plain},
            {QStringLiteral("Total"), ColumnKind::Amount},
        },
        QStringLiteral("Total"),
    };
    return params;
}

const SearchSource &receivedSearch()
{
    static const SearchSource params {
        store::DbFile::FrasIN,
        receivedStatement(),
        {
            {QStringLiteral("Ordre"), ColumnKind::Plain},
            {QStringLiteral("Data"), ColumnKind::Date},
            {QStringLiteral("NomProveidor"), ColumnKind::Plain},
            {QStringLiteral("NomCompte"), ColumnKind::Plain},
            {QStringLiteral("Descripcio"), ColumnKind::Plain},
            {QStringLiteral("Total"), ColumnKind::Amount},
        },
        QStringLiteral("Total"),
    };
    return params;
}

QString storedQueryName()
{
    return QStringLiteral("SelFras");
}

namespace {

// Null gives an empty cell for every kind, so a missing amount is not shown as a zero one.
QString cellText(const dao::Value &v, ColumnKind kind)
{
    if (v.isNull())
        return QString();
    switch (kind) {
    case ColumnKind::Date:
        return v.toDate().toDisplay();
    case ColumnKind::Amount:
        return shell::Format_Import(v.toCurrency());
    case ColumnKind::Plain:
        break;
    }
    return v.toString();
}

// Letter case is ignored, so "Descripcio" also finds a field spelled "descripcio". The caller must
// test for -1 before using the index.
int fieldIndex(const dao::Recordset &rs, const QString &name)
{
    for (int i = 0; i < rs.fieldCount(); ++i)
        if (rs.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

SearchResult runSearch(const store::YearContext &ctx, const SearchSource &params, const Filters &filters, int year)
{
    SearchResult result;
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, params.file));
    // The name has to be free before createQueryDef can take it again.
    db.deleteQueryDef(storedQueryName(), true);
    result.statement = buildStatement(params.query, filters, year);
    db.createQueryDef(storedQueryName(), result.statement.sql);
    // The statement that matches no row is already stored here, so only the reading is skipped;
    // lines and sum stay empty.
    if (result.statement.selectsNothing)
        return result;

    dao::Recordset rs = db.openRecordset(storedQueryName());
    // Fields found once by name, not once a row.
    std::vector<int> at;
    for (const ResultColumn &c : params.columns) {
        at.push_back(fieldIndex(rs, c.field));
        // Checked before the first row and even when there are no rows: a missing column fails the
        // search instead of leaving blank cells.
        if (at.back() < 0)
            throw dao::Error(db.file(), storedQueryName(), QStringLiteral("no field ") + c.field);
    }
    const int totalAt = fieldIndex(rs, params.totalField);
    if (totalAt < 0)
        throw dao::Error(db.file(), storedQueryName(), QStringLiteral("no field ") + params.totalField);
    result.lines.reserve(rs.recordCount());
    for (; !rs.eof(); rs.moveNext()) {
        QString line;
        for (std::size_t i = 0; i < at.size(); ++i) {
            // The tab goes before each cell but the first: six columns give five tabs, and an
            // empty cell keeps its place.
            if (i)
                line += QLatin1Char('\t');
            line += cellText(rs.field(at[i]), params.columns[i].kind);
        }
        result.lines << line;
        // Added from the field itself, not from the formatted cell, so the display format has no
        // effect on the sum.
        result.sum += rs.field(totalAt).toCurrency();
    }
    return result;
}

} // namespace queries
