// What a transaction changes of the watched tables, kept through SQLite's
// pre-update hook: Debian's SQLite is built with it, and its header declares
// it only where asked. The hook runs for every row a statement writes, so it
// keeps only what the rules ask for, compared and kept as the engine holds
// it, and each set of values once.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "platform/dao/connection.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <strings.h>

namespace dao {

namespace {

// Set once, before any connection opens.
std::vector<WatchRule> g_rules;
// One entry per table name, however many rules name it. The numbers in rules are indexes into
// g_rules. A rule's position k in this list is what the rest of the code works with: bit k of an
// update's mask and element k of a layout's moving and kept lists all mean rules[k].
struct WatchedTable {
    QByteArray name;
    std::vector<int> rules;
};
// A table is known elsewhere by its index in this list, so the order must not change while a
// connection holds layouts or rows.
std::vector<WatchedTable> g_tables;

// Compares without regard to ASCII case, as SQLite does for table names, and gives the index in
// g_tables, or -1 for a table no rule names.
int watchedTable(const char *table)
{
    for (std::size_t i = 0; i < g_tables.size(); ++i)
        if (strcasecmp(g_tables[i].name.constData(), table) == 0)
            return static_cast<int>(i);
    return -1;
}

// A temporary table may bear the name of a watched one; its rows are no concern of the rules.
bool isTemp(const char *schema)
{
    return std::strcmp(schema, "temp") == 0;
}

// The pointer goes into w.layouts, so it must not be used after layouts are added or erased.
const detail::RowWatch::Layout *layoutOf(const detail::RowWatch &w, const char *schema, int table)
{
    for (const detail::RowWatch::Layout &l : w.layouts)
        if (l.table == table && std::strcmp(l.schema.constData(), schema) == 0)
            return &l;
    return nullptr;
}

// Asks for a layout to be read later by readWatchedLayouts(). The hooks that call this run inside
// the engine's own work, so they only queue the table, once however many rows or columns lead
// here.
void want(detail::RowWatch &w, const char *schema, int table)
{
    const auto same = [&](const auto &p) { return p.second == table && p.first == schema; };
    if (std::none_of(w.wanted.begin(), w.wanted.end(), same))
        w.wanted.emplace_back(QByteArray(schema), table);
}

// Whether two versions of a field differ as the engine holds them.
bool differs(sqlite3_value *a, sqlite3_value *b)
{
    // The type counts before the value: integer 1 and real 1.0 differ, while two Nulls are the
    // same, unlike in SQL.
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b))
        return true;
    switch (type) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) != sqlite3_value_int64(b);
    case SQLITE_FLOAT:
        return sqlite3_value_double(a) != sqlite3_value_double(b);
    default: {
        const void *pa = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
        const void *pb = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
        // The length is asked for after the pointer, since fetching the text may convert it and
        // the byte count must be that of the UTF-8 form. An empty value may come with a null
        // pointer, so memcmp is reached only for n above 0.
        const int n = sqlite3_value_bytes(a);
        return n != sqlite3_value_bytes(b) || (n > 0 && std::memcmp(pa, pb, static_cast<std::size_t>(n)) != 0);
    }
    }
}

bool anyDiffers(sqlite3 *db, const std::vector<int> &columns)
{
    for (const int i : columns) {
        // A moving column the table does not have cannot have changed.
        if (i < 0)
            continue;
        // A field that cannot be read counts as changed: better a row too many than a change
        // missed.
        sqlite3_value *a = nullptr, *b = nullptr;
        if (sqlite3_preupdate_old(db, i, &a) != SQLITE_OK || sqlite3_preupdate_new(db, i, &b) != SQLITE_OK || !a || !b
            || differs(a, b))
            return true;
    }
    return false;
}

// A field as bytes: its type, then its value.
void append(std::string &out, sqlite3_value *v)
{
    // A missing value is written as Null, so each call adds exactly one field and the later ones
    // keep their places.
    const int type = v ? sqlite3_value_type(v) : SQLITE_NULL;
    out.push_back(static_cast<char>(type));
    switch (type) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        out.append(reinterpret_cast<const char *>(&n), sizeof n);
        return;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        out.append(reinterpret_cast<const char *>(&d), sizeof d);
        return;
    }
    // Text and blobs carry their length before their bytes, so the fields can be split again
    // whatever they contain. With a four-byte int, the text "ab" takes 7 bytes: one for the type,
    // four for the length 2, two for the letters. An integer or a real takes 9, Null just 1.
    default: {
        const auto *p = type == SQLITE_TEXT ? reinterpret_cast<const char *>(sqlite3_value_text(v))
                                            : static_cast<const char *>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        out.append(reinterpret_cast<const char *>(&n), sizeof n);
        if (n > 0)
            out.append(p, static_cast<std::size_t>(n));
        return;
    }
    }
}

// The reverse of append(), field after field; the two must be changed together, and fieldsOf()
// with them. Numbers are copied out with memcpy because they stand at any offset, not at an
// aligned one.
std::vector<Value> valuesOf(const std::string &bytes)
{
    std::vector<Value> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const int type = static_cast<unsigned char>(bytes[at++]);
        switch (type) {
        case SQLITE_NULL:
            out.emplace_back();
            break;
        case SQLITE_INTEGER: {
            sqlite3_int64 n = 0;
            std::memcpy(&n, bytes.data() + at, sizeof n);
            at += sizeof n;
            out.emplace_back(static_cast<std::int64_t>(n));
            break;
        }
        case SQLITE_FLOAT: {
            double d = 0;
            std::memcpy(&d, bytes.data() + at, sizeof d);
            at += sizeof d;
            out.emplace_back(d);
            break;
        }
        default: {
            int n = 0;
            std::memcpy(&n, bytes.data() + at, sizeof n);
            at += sizeof n;
            out.emplace_back(QString::fromUtf8(bytes.data() + at, n));
            at += static_cast<std::size_t>(n);
            break;
        }
        }
    }
    return out;
}

// Where each field of a row's bytes (append() field after field) begins and ends.
std::vector<std::pair<std::size_t, std::size_t>> fieldsOf(const std::string &bytes)
{
    // Each pair is a half-open range that includes the type byte. An integer, a Null and the text
    // "ab" give (0, 9), (9, 10) and (10, 17), with a four-byte length.
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t start = at;
        const int type = static_cast<unsigned char>(bytes[at++]);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            // The size of both sqlite3_int64 and double, as append() writes them.
            at += 8;
        } else if (type != SQLITE_NULL) {
            int n = 0;
            std::memcpy(&n, bytes.data() + at, sizeof n);
            at += sizeof n + static_cast<std::size_t>(n);
        }
        out.emplace_back(start, at);
    }
    return out;
}

using Read = int (*)(sqlite3 *, int, sqlite3_value **);

// Every field of a version of the row, as bytes.
std::string wholeRow(sqlite3 *db, Read read)
{
    // The fields stand in the table's column order, so a layout read later can still pick them by
    // position. One that fails to read becomes Null rather than shifting those behind it.
    std::string out;
    for (int i = 0, n = sqlite3_preupdate_count(db); i < n; ++i) {
        sqlite3_value *v = nullptr;
        append(out, read(db, i, &v) == SQLITE_OK ? v : nullptr);
    }
    return out;
}

void keepBytes(const std::string &bytes, detail::RowWatch::Seen &seen)
{
    // The duplicate test comes before the limit, so a set that is full but sees only known values
    // does not overflow.
    if (seen.overflowed || seen.values.count(bytes))
        return;
    if (seen.values.size() >= kChangedRowsKept) {
        // Overflow is final for this entry: the values are dropped, later ones are ignored, and
        // the reader learns only that there were too many.
        seen.overflowed = true;
        seen.values.clear();
        return;
    }
    seen.values.insert(bytes);
}

void keep(sqlite3 *db, Read read, const std::vector<int> &columns, detail::RowWatch &w, detail::RowWatch::Seen &seen)
{
    // One buffer serves all rows, so its memory is reused instead of being allocated for each row
    // written.
    w.buffer.clear();
    for (const int i : columns) {
        sqlite3_value *v = nullptr;
        append(w.buffer, i >= 0 && read(db, i, &v) == SQLITE_OK ? v : nullptr);
    }
    keepBytes(w.buffer, seen);
}

// Finds the entry of this schema and rule or adds an empty one. An entry can therefore exist
// without any values; changedRowsOf() leaves those out.
detail::RowWatch::Seen &seenOf(detail::RowWatch &w, int schema, int rule)
{
    for (detail::RowWatch::Seen &s : w.seen)
        if (s.schema == schema && s.rule == rule)
            return s;
    w.seen.emplace_back();
    w.seen.back().schema = schema;
    w.seen.back().rule = rule;
    return w.seen.back();
}

// Called before each row is changed. The old and new fields can be read only during this call, so
// whatever may be needed later is copied into bytes here. A known layout lets the rules be applied
// at once; without one the row is put aside in w.whole for sortOutWhole().
void onChange(void *arg, sqlite3 *db, int op, const char *schema, const char *table, sqlite3_int64, sqlite3_int64)
{
    // Rows the engine changes for itself (a table's own bookkeeping, a
    // trigger's) are the statement's all the same.
    const int t = watchedTable(table);
    if (t < 0 || isTemp(schema))
        return;
    auto &c = *static_cast<detail::Connection *>(arg);
    detail::RowWatch &w = c.watch;
    // True when no explicit transaction is open, so the statement will commit by itself. Only the
    // table's name is noted; the row is not kept.
    if (sqlite3_get_autocommit(db)) {
        // Refused as the statement commits (onCommit()).
        w.outside = table;
        return;
    }
    int place = -1;
    for (std::size_t i = 0; i < c.schemas.size() && place < 0; ++i)
        if (std::strcmp(c.schemas[i].constData(), schema) == 0)
            place = static_cast<int>(i);
    // A schema missing from c.schemas has no number to keep the row under, so its rows are passed
    // over.
    if (place < 0)
        return;
    // An update by a statement of the layer's counts only for the rules one
    // of whose moving columns it sets: the others' rows are not even read.
    unsigned rulesToCount = ~0u;
    // Inserts and deletes count for every rule, as does an update with no entry in w.statements
    // for this table: the mask then keeps all its bits.
    if (op == SQLITE_UPDATE && w.running)
        if (const auto it = w.statements.find(w.running); it != w.statements.end())
            for (const detail::RowWatch::Updates &u : it->second)
                if (u.table == t && std::strcmp(u.schema.constData(), schema) == 0) {
                    // watchStatement() found the table among the statement's updates but none of
                    // its moving columns, so no rule can be touched.
                    if (u.rules == 0)
                        return;
                    rulesToCount = u.rules;
                }
    // The column count is compared as well, because a layout with another count would point at the
    // wrong fields.
    const detail::RowWatch::Layout *layout = layoutOf(w, schema, t);
    if (!layout || layout->columns != sqlite3_preupdate_count(db)) {
        // Kept whole, and its layout read for the next statement.
        want(w, schema, t);
        // The limit on rows put aside holds for all tables together. Past it, a row's effect on
        // each rule is unknown, so every rule of its table is marked as overflowed.
        if (w.whole.size() >= kChangedRowsKept) {
            for (const int r : g_tables[static_cast<std::size_t>(t)].rules) {
                detail::RowWatch::Seen &seen = seenOf(w, place, r);
                seen.overflowed = true;
                seen.values.clear();
            }
            return;
        }
        detail::RowWatch::Whole &row = w.whole.emplace_back();
        row.schema = place;
        row.table = t;
        row.op = op;
        // An inserted row has no old version and a deleted one no new version; the side that does
        // not exist stays an empty string.
        if (op != SQLITE_INSERT)
            row.before = wholeRow(db, sqlite3_preupdate_old);
        if (op != SQLITE_DELETE)
            row.after = wholeRow(db, sqlite3_preupdate_new);
        return;
    }
    const std::vector<int> &rules = g_tables[static_cast<std::size_t>(t)].rules;
    for (std::size_t k = 0; k < rules.size(); ++k) {
        // With three rules and a mask of 5, bits 0 and 2 are set: the first and third rules are
        // looked at and the second is skipped.
        if (!(rulesToCount >> k & 1u))
            continue;
        detail::RowWatch::Seen &seen = seenOf(w, place, rules[k]);
        if (seen.overflowed)
            continue;
        // Setting a column to the value it already has is no change. Only an update is tested this
        // way; an inserted or deleted row always counts.
        if (op == SQLITE_UPDATE && !anyDiffers(db, layout->moving[k]))
            continue;
        // An update gives both its versions: if a kept column goes from 4 to 9, both 4 and 9 are
        // kept. Where the kept columns did not change, the two are equal bytes and stay one entry.
        if (op != SQLITE_INSERT)
            keep(db, sqlite3_preupdate_old, layout->kept[k], w, seen);
        // Keeping the old version may just have overflowed the set, and then the new one need not
        // be read.
        if (op != SQLITE_DELETE && !seen.overflowed)
            keep(db, sqlite3_preupdate_new, layout->kept[k], w, seen);
    }
}

// A statement that wrote a watched table outside a transaction is rolled
// back as it commits: the step's own check never saw what it wrote.
int onCommit(void *arg)
{
    auto &w = static_cast<detail::Connection *>(arg)->watch;
    if (w.outside.isEmpty())
        return 0;
    // The name is moved to w.refused before the refusal, because the rollback that follows runs
    // onRollback(), which clears w.outside. refusedWrite() reads it from there.
    w.refused = std::exchange(w.outside, {});
    // A value other than 0 makes SQLite turn the commit into a rollback.
    return 1;
}

void onRollback(void *arg)
{
    // Without this, a name noted by a statement that was itself rolled back would make the next
    // commit be refused.
    static_cast<detail::Connection *>(arg)->watch.outside.clear();
}

// A statement being prepared that writes a watched table whose layout the
// connection does not know yet: it is read before the statement runs.
int onPrepare(void *arg, int action, const char *table, const char *column, const char *schema, const char *)
{
    // The authorizer is used only to listen: every path returns SQLITE_OK, so it forbids nothing.
    if ((action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE) || !table || !schema
        || isTemp(schema))
        return SQLITE_OK;
    const int t = watchedTable(table);
    if (t < 0)
        return SQLITE_OK;
    detail::RowWatch &w = static_cast<detail::Connection *>(arg)->watch;
    if (!layoutOf(w, schema, t))
        want(w, schema, t);
    // SQLite calls this once for each column an UPDATE sets. The columns gather here until
    // watchStatement() ties them to the prepared statement.
    if (action == SQLITE_UPDATE && column)
        w.updating.emplace_back(QByteArray(schema), t, QByteArray(column));
    return SQLITE_OK;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The result runs parallel to names, with -1 for a name not found. With the columns Id, Name,
// State, the names state and Other give 2 and -1.
std::vector<int> placesOf(const std::vector<QString> &names, const std::vector<QString> &columns)
{
    std::vector<int> out;
    out.reserve(names.size());
    for (const QString &n : names) {
        const auto at = std::find_if(columns.begin(), columns.end(), [&](const QString &c) { return sameName(c, n); });
        out.push_back(at == columns.end() ? -1 : static_cast<int>(at - columns.begin()));
    }
    return out;
}

} // namespace

void setWatchedTables(std::vector<WatchRule> rules)
{
    g_rules = std::move(rules);
    g_tables.clear();
    // Rules for the same table are gathered under one entry. Rules for A, B and a, in that order,
    // give A with rules 0 and 2, and B with rule 1.
    for (std::size_t r = 0; r < g_rules.size(); ++r) {
        const QByteArray name = g_rules[r].table.toUtf8();
        auto at = std::find_if(g_tables.begin(), g_tables.end(),
            [&](const WatchedTable &t) { return t.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (at == g_tables.end())
            at = g_tables.insert(g_tables.end(), {name, {}});
        at->rules.push_back(static_cast<int>(r));
    }
}

namespace detail {

void watchRows(Connection &c)
{
    // With nothing to watch, no hook is set and statements run at no extra cost.
    if (g_tables.empty())
        return;
    // The hooks keep the address of c, so the Connection must not move while its database is open.
    // SQLite holds one hook of each kind per connection: setting another elsewhere would silence
    // this one.
    sqlite3_preupdate_hook(c.db, onChange, &c);
    sqlite3_set_authorizer(c.db, onPrepare, &c);
    sqlite3_commit_hook(c.db, onCommit, &c);
    sqlite3_rollback_hook(c.db, onRollback, &c);
}

namespace {

// The file's schema version as it stands, nullopt where it cannot be read.
std::optional<int> schemaVersion(Connection &c, const QByteArray &schema)
{
    RowWatch &w = c.watch;
    auto at
        = std::find_if(w.versionReads.begin(), w.versionReads.end(), [&](const auto &r) { return r.first == schema; });
    // The statement is prepared once per schema and kept, as the version is asked for again and
    // again.
    if (at == w.versionReads.end()) {
        const QByteArray sql = "PRAGMA \"" + schema + "\".schema_version";
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(c.db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK || !st) {
            sqlite3_finalize(st);
            return std::nullopt;
        }
        at = w.versionReads.insert(w.versionReads.end(), {schema, st});
    }
    std::optional<int> version;
    if (sqlite3_step(at->second) == SQLITE_ROW)
        version = sqlite3_column_int(at->second, 0);
    // The reset ends the read, so the kept statement does not hold a read lock on the file between
    // calls. The column has to be taken before it.
    sqlite3_reset(at->second);
    return version;
}

} // namespace

void readWatchedLayouts(Connection &c)
{
    RowWatch &w = c.watch;
    std::vector<std::pair<QByteArray, int>> wanted = std::exchange(w.wanted, {});
    for (const auto &[schema, table] : wanted) {
        const WatchedTable &t = g_tables[static_cast<std::size_t>(table)];
        // The version first: a change made between the two reads is seen at
        // the next transaction's look, never taken for the one read.
        const int version = schemaVersion(c, schema).value_or(-1);
        // The columns in the table's order, as the table's own description
        // lists them (no statement over the table compiled for it; the
        // engine reads a schema another connection changed afresh for it).
        const QByteArray sql = "PRAGMA \"" + schema + "\".table_info(\"" + t.name + "\")";
        sqlite3_stmt *st = nullptr;
        std::vector<QString> columns;
        if (sqlite3_prepare_v2(c.db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) == SQLITE_OK && st)
            while (sqlite3_step(st) == SQLITE_ROW)
                columns.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))));
        sqlite3_finalize(st);
        // The old layout goes first, so that there is never more than one for a schema and table.
        w.layouts.erase(std::remove_if(w.layouts.begin(), w.layouts.end(),
                            [&](const RowWatch::Layout &l) { return l.table == table && l.schema == schema; }),
            w.layouts.end());
        // No columns means the table is not in this schema or could not be described. It is left
        // without a layout, and its rows go on being kept whole.
        if (columns.empty())
            continue;
        RowWatch::Layout l;
        l.schema = schema;
        l.table = table;
        l.columns = static_cast<int>(columns.size());
        // A version that could not be read is stored as -1, so the next checkWatchedLayouts()
        // finds it different and drops the layout.
        l.version = version;
        // Pushed in the order of t.rules, which makes moving[k] and kept[k] belong to the table's
        // k-th rule.
        for (const int r : t.rules) {
            const WatchRule &rule = g_rules[static_cast<std::size_t>(r)];
            l.moving.push_back(placesOf(rule.moving, columns));
            l.kept.push_back(placesOf(rule.kept, columns));
        }
        w.layouts.push_back(std::move(l));
    }
}

void checkWatchedLayouts(Connection &c)
{
    RowWatch &w = c.watch;
    if (w.layouts.empty())
        return;
    // Each schema is listed once, so its version is read once however many of its tables have
    // layouts.
    std::vector<QByteArray> schemas;
    for (const RowWatch::Layout &l : w.layouts)
        if (std::find(schemas.begin(), schemas.end(), l.schema) == schemas.end())
            schemas.push_back(l.schema);
    for (const QByteArray &schema : schemas) {
        // Where the version cannot be read, the empty optional equals no stored number, and all
        // the layouts of that schema are dropped.
        const std::optional<int> now = schemaVersion(c, schema);
        // Read again before the first statement that writes the table, or
        // as its rows are sorted out where one already prepared ran first.
        w.layouts.erase(std::remove_if(w.layouts.begin(), w.layouts.end(),
                            [&](const RowWatch::Layout &l) { return l.schema == schema && l.version != now; }),
            w.layouts.end());
    }
}

// SQLite does not close a connection with sqlite3_close() while statements are left on it, so
// these must be finalized first. The list is left empty, and a second call does nothing.
void endWatch(Connection &c)
{
    for (const auto &[schema, st] : std::exchange(c.watch.versionReads, {}))
        sqlite3_finalize(st);
}

// To be called after each prepare, before the next one: w.updating holds the columns seen since
// the last call, and they would otherwise be put down to the wrong statement.
void watchStatement(Connection &c, sqlite3_stmt *stmt)
{
    RowWatch &w = c.watch;
    std::vector<RowWatch::Updates> updates;
    for (const auto &[schema, table, column] : std::exchange(w.updating, {})) {
        auto u = std::find_if(updates.begin(), updates.end(),
            [&](const RowWatch::Updates &v) { return v.table == table && v.schema == schema; });
        // The mask starts at 0 and the entry stays even if no rule matches: that 0 is what lets
        // onChange() skip the table's rows.
        if (u == updates.end())
            u = updates.insert(updates.end(), {schema, table, 0});
        const std::vector<int> &rules = g_tables[static_cast<std::size_t>(table)].rules;
        const QString name = QString::fromUtf8(column);
        // If the table has two rules and the column moves only the second, k is 1 and the mask
        // becomes 2. The mask is an unsigned, so k must stay below its number of bits.
        for (std::size_t k = 0; k < rules.size(); ++k) {
            const std::vector<QString> &moving = g_rules[static_cast<std::size_t>(rules[k])].moving;
            if (std::any_of(moving.begin(), moving.end(), [&](const QString &m) { return sameName(m, name); }))
                u->rules |= 1u << k;
        }
    }
    // Erasing matters too: a new statement may get the address of a finalized one and must not
    // inherit its masks.
    if (updates.empty())
        w.statements.erase(stmt);
    else
        w.statements[stmt] = std::move(updates);
}

void forgetWatchedLayouts(Connection &c, const QByteArray &schema)
{
    RowWatch &w = c.watch;
    w.layouts.erase(std::remove_if(w.layouts.begin(), w.layouts.end(),
                        [&](const RowWatch::Layout &l) { return l.schema == schema; }),
        w.layouts.end());
    // The version statement goes with the layouts; schemaVersion() prepares a new one if the
    // schema is asked for again. erase() already gives the next element, so only the other branch
    // steps on.
    for (auto at = w.versionReads.begin(); at != w.versionReads.end();)
        if (at->first == schema) {
            sqlite3_finalize(at->second);
            at = w.versionReads.erase(at);
        } else {
            ++at;
        }
}

namespace {

// The rows kept whole sorted out by the rules, their tables' layouts read now.
void sortOutWhole(Connection &c)
{
    // Works in two passes: first every missing layout is asked for and read in one go, then each
    // row is run through the same tests as in onChange(). This runs outside the hook, where the
    // connection can be queried.
    RowWatch &w = c.watch;
    for (const RowWatch::Whole &row : w.whole) {
        const QByteArray &schema = c.schemas[static_cast<std::size_t>(row.schema)];
        if (!layoutOf(w, schema.constData(), row.table))
            want(w, schema.constData(), row.table);
    }
    readWatchedLayoutsIfWanted(c);
    // The list is emptied as it is taken, so a row is sorted out once; its values live on in
    // w.seen.
    for (const RowWatch::Whole &row : std::exchange(w.whole, {})) {
        const RowWatch::Layout *layout
            = layoutOf(w, c.schemas[static_cast<std::size_t>(row.schema)].constData(), row.table);
        const std::vector<std::pair<std::size_t, std::size_t>> before = fieldsOf(row.before),
                                                               after = fieldsOf(row.after);
        // A field past a version's end (a column added since) reads as Null.
        const auto field = [](const std::string &bytes, const auto &fields, int i) {
            // The fallback is the single byte append() writes for a Null, SQLITE_NULL being 5. It
            // therefore compares equal to a stored Null and decodes as one.
            return i >= 0 && static_cast<std::size_t>(i) < fields.size()
                ? std::string_view(bytes).substr(fields[static_cast<std::size_t>(i)].first,
                    fields[static_cast<std::size_t>(i)].second - fields[static_cast<std::size_t>(i)].first)
                : std::string_view("\x05", 1);
        };
        const std::vector<int> &rules = g_tables[static_cast<std::size_t>(row.table)].rules;
        for (std::size_t k = 0; k < rules.size(); ++k) {
            RowWatch::Seen &seen = seenOf(w, row.schema, rules[k]);
            // Without a layout nobody can say which fields the rule means, so the rule is reported
            // as overflowed rather than as untouched.
            if (!layout) {
                seen.overflowed = true;
                seen.values.clear();
                continue;
            }
            // The type byte is compared along with the value, so integer 1 and real 1.0 differ
            // here too. A moving column the table lacks reads as Null on both sides and never
            // counts as a change.
            if (row.op == SQLITE_UPDATE && std::none_of(layout->moving[k].begin(), layout->moving[k].end(), [&](int i) {
                    return field(row.before, before, i) != field(row.after, after, i);
                }))
                continue;
            // The versions are passed by address so that the test below can tell which of the two
            // it has.
            for (const auto &[bytes, fields] : {std::pair {&row.before, &before}, std::pair {&row.after, &after}}) {
                if ((row.op == SQLITE_INSERT && bytes == &row.before)
                    || (row.op == SQLITE_DELETE && bytes == &row.after))
                    continue; // no such version
                // Joined field by field, this gives the same bytes as keep() would, so a row
                // sorted out late and one handled in the hook share one entry.
                std::string kept;
                for (const int i : layout->kept[k])
                    kept += field(*bytes, *fields, i);
                keepBytes(kept, seen);
            }
        }
    }
}

} // namespace

ChangedRows changedRowsOf(Connection &c)
{
    // Must come before the entries are read, since it adds to them.
    if (!c.watch.whole.empty())
        sortOutWhole(c);
    ChangedRows out;
    for (const RowWatch::Seen &s : c.watch.seen) {
        // An entry without values belongs to a rule that was looked at but found no change that
        // counts.
        if (!s.overflowed && s.values.empty())
            continue;
        // Where overflowed is set, values stays empty and must not be read as "no rows". The
        // entries in c.watch.seen are left as they are.
        ChangedRows::OfRule r;
        r.schema = s.schema;
        r.rule = s.rule;
        r.overflowed = s.overflowed;
        if (!s.overflowed)
            for (const std::string &v : s.values)
                r.values.push_back(valuesOf(v));
        out.rules.push_back(std::move(r));
    }
    return out;
}

QString refusedWrite(const Connection &c)
{
    return QStringLiteral("a write into table %1 outside a transaction, refused: nothing written")
        .arg(QString::fromUtf8(c.watch.refused));
}

} // namespace detail

} // namespace dao
