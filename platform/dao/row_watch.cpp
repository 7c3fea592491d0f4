// The rows of watched tables a transaction changes, kept through SQLite's
// pre-update hook: Debian's SQLite is built with it, and its header declares
// it only where asked.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "platform/dao/connection.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace dao {

namespace {

// Set once, before any connection opens.
std::vector<QByteArray> g_watched;

bool watched(const char *table)
{
    for (const QByteArray &w : g_watched)
        if (strcasecmp(w.constData(), table) == 0)
            return true;
    return false;
}

std::vector<Value> valuesOf(sqlite3 *db, int (*read)(sqlite3 *, int, sqlite3_value **))
{
    const int n = sqlite3_preupdate_count(db);
    std::vector<Value> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        sqlite3_value *v = nullptr;
        out.push_back(read(db, i, &v) == SQLITE_OK && v ? detail::readValue(v, ColumnKind::Plain) : Value());
    }
    return out;
}

void onChange(void *arg, sqlite3 *db, int op, const char *schema, const char *table, sqlite3_int64, sqlite3_int64)
{
    // Rows the engine changes for itself (a table's own bookkeeping, a
    // trigger's) are the statement's all the same.
    if (!watched(table))
        return;
    auto &c = *static_cast<detail::Connection *>(arg);
    ChangedRows &changed = c.changed;
    if (sqlite3_get_autocommit(db)) {
        ++changed.outsideTransactions;
        return;
    }
    int place = -1;
    for (std::size_t i = 0; i < c.schemas.size(); ++i)
        if (std::strcmp(c.schemas[i].constData(), schema) == 0)
            place = static_cast<int>(i);
    if (place < 0)
        return; // a temporary table: no file's

    const QString name = QString::fromUtf8(table);
    const QString lower = name.toLower();
    const std::pair<int, QString> key {place, lower};
    auto counted
        = std::find_if(changed.counted.begin(), changed.counted.end(), [&](const auto &k) { return k.first == key; });
    if (counted == changed.counted.end())
        counted = changed.counted.insert(changed.counted.end(), {key, 0});
    if (++counted->second > kChangedRowsKept) {
        if (counted->second == kChangedRowsKept + 1)
            changed.overflowed.push_back(key);
        return;
    }
    ChangedRow row;
    row.schema = place;
    row.table = name;
    row.op = op == SQLITE_INSERT ? ChangedRow::Op::Insert
        : op == SQLITE_DELETE    ? ChangedRow::Op::Delete
                                 : ChangedRow::Op::Update;
    if (op != SQLITE_INSERT)
        row.before = valuesOf(db, sqlite3_preupdate_old);
    if (op != SQLITE_DELETE)
        row.after = valuesOf(db, sqlite3_preupdate_new);
    changed.rows.push_back(std::move(row));
}

} // namespace

void setWatchedTables(std::vector<QString> tables)
{
    g_watched.clear();
    for (const QString &t : tables)
        g_watched.push_back(t.toUtf8());
}

namespace detail {

void watchRows(Connection &c)
{
    if (!g_watched.empty())
        sqlite3_preupdate_hook(c.db, onChange, &c);
}

} // namespace detail

} // namespace dao
