// For tests that look at what the program runs: a watcher told of every
// statement the data layer prepares, with the connection it is prepared on,
// and the plan SQLite takes for a statement on that connection.
#pragma once

#include <QString>

#include <functional>
#include <vector>

struct sqlite3;

namespace dao {

// Called once for each statement text a connection prepares (a statement
// kept for reuse is not prepared again), after it prepared without error.
// What it throws is dropped: it keeps its own record of what it found.
using StatementObserver = std::function<void(sqlite3 *db, const QString &sql)>;

// Replaces the watcher; an empty one stops watching. Statements the watcher
// itself prepares are not reported to it.
void setStatementObserver(StatementObserver observer);

// EXPLAIN QUERY PLAN of sql on db: one line a step, each indented two
// spaces a level ("SEARCH FrasOut USING INDEX FrasOut_Ordre (Ordre=?)").
std::vector<QString> queryPlan(sqlite3 *db, const QString &sql);

namespace detail {
// The layer's one call, where a statement has just been prepared.
void statementPrepared(sqlite3 *db, const QString &sql);
} // namespace detail

} // namespace dao
