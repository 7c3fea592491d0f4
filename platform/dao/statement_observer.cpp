/*
 * Keeps one process-wide callback that is told of prepared statements, and separately asks SQLite
 * for the plan of a given statement. The callback's slot is shared by all threads, while the flag
 * that stops it from being told of its own statements is kept per thread. The plan query calls
 * SQLite directly, so it does not pass through the callback.
 */
#include "platform/dao/statement_observer.h"

#include <sqlite3.h>

#include <map>
#include <stdexcept>

namespace dao {

namespace {

StatementObserver &observer()
{
    static StatementObserver o;
    return o;
}

// True while the watcher runs: what it prepares is its own.
thread_local bool g_inObserver = false;

} // namespace

void setStatementObserver(StatementObserver o)
{
    observer() = std::move(o);
}

std::vector<QString> queryPlan(sqlite3 *db, const QString &sql)
{
    const QByteArray text = QByteArrayLiteral("EXPLAIN QUERY PLAN ") + sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("EXPLAIN QUERY PLAN: ") + sqlite3_errmsg(db));
    std::vector<QString> out;
    std::map<int, int> depth; // step id -> its level
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int id = sqlite3_column_int(stmt, 0);
        const int parent = sqlite3_column_int(stmt, 1);
        const auto p = depth.find(parent);
        // A parent id not seen before means a top step: level 0. A child of that step gets level
        // 1, so two spaces.
        const int level = p == depth.end() ? 0 : p->second + 1;
        depth[id] = level;
        out.push_back(QString(level * 2, QLatin1Char(' '))
            + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3))));
    }
    // Finalized before rc is checked, so a failed step does not leak the statement when it throws.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("EXPLAIN QUERY PLAN: ") + sqlite3_errstr(rc));
    return out;
}

namespace detail {

void statementPrepared(sqlite3 *db, const QString &sql)
{
    if (!observer() || g_inObserver)
        return;
    g_inObserver = true;
    try {
        observer()(db, sql);
    } catch (...) {
        // A watcher's own failure never changes what the program runs.
    }
    // Reached after a throw too, since the catch swallows it; otherwise this thread would stay
    // unreported.
    g_inObserver = false;
}

} // namespace detail

} // namespace dao
