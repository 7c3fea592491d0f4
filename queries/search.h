// One search of a query window: the statement stored as the query "SelFras"
// of the window's database (its list report reads it), read back as a
// snapshot into grid lines, with the count and the sum of the totals.
#pragma once

#include "queries/search_sql.h"
#include "store/store_context.h"
#include "store/year_databases.h"

#include <QString>

#include <vector>

namespace queries {

// How a result column is shown in the grid.
enum class ColumnKind { Plain, Date, Amount };

struct ResultColumn {
    QString field;
    ColumnKind kind = ColumnKind::Plain;
};

struct SearchSource {
    store::DbFile file;
    StatementParts query;
    std::vector<ResultColumn> columns; // the grid's columns, in order
    QString totalField; // summed into the result's sum
};

const SearchSource &issuedSearch();
const SearchSource &receivedSearch();

// The stored query every search writes.
QString storedQueryName();

struct SearchResult {
    Statement statement;
    // One line a record, its cells joined by tabs, in the query's order.
    QStringList lines;
    text::Currency sum;
    int count() const { return static_cast<int>(lines.size()); }
};

// Runs a search: the old stored query deleted (a missing one is no error),
// the new one stored and read. A database that cannot be opened or a
// statement it refuses throws dao::Error.
SearchResult runSearch(const store::YearContext &ctx, const SearchSource &params, const Filters &filters, int year);

} // namespace queries
