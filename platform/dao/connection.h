// Inside the data layer only: the SQLite connection behind a Database, and
// the one place where SQLite's return codes become dao::Error.
#pragma once

#include "platform/dao/database.h"

#include <sqlite3.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dao::detail {

// The pause between two tries of a file another connection is writing:
// short, as a save holds its files for milliseconds, and partly random, so
// that two programs waiting for the same files do not try in step.
inline std::chrono::microseconds retryPause(std::minstd_rand &random)
{
    return std::chrono::microseconds(200 + random() % 400);
}
// Seeded by the process and the time: programs started as copies of one
// another draw their own pauses.
std::minstd_rand retryRandom();

// What the row watch keeps on a connection (row_watch.cpp).
struct RowWatch {
    // Where a watched table's columns stand in one file of the connection,
    // for each rule of the table: read from the schema before a statement
    // that writes it first runs.
    struct Layout {
        QByteArray schema;
        int table = 0; // its place among the watched tables
        int columns = 0;
        // The file's schema version before its columns were read: another
        // connection that rebuilds the table (same columns, another order)
        // moves it.
        int version = 0;
        std::vector<std::vector<int>> moving, kept; // by rule of the table; -1 where the table has no such column
    };
    std::vector<Layout> layouts;
    // The statement that reads a file's schema version, by schema, kept for
    // the next transaction's look.
    std::vector<std::pair<QByteArray, sqlite3_stmt *>> versionReads;
    // The (schema, watched table) whose layout is to be read before the next statement runs.
    std::vector<std::pair<QByteArray, int>> wanted;
    // What the open transaction changed, by file and rule: each set of kept values once, as bytes.
    struct Seen {
        int schema = 0;
        int rule = 0;
        bool overflowed = false;
        std::unordered_set<std::string> values;
    };
    std::vector<Seen> seen;
    // Rows of a table whose layout was not known as they changed (a
    // statement the engine ran by itself, or prepared again after the
    // table's columns changed): every field of each version, as bytes, sorted
    // out by the rules once the transaction asks what it changed.
    struct Whole {
        int schema = 0;
        int table = 0;
        int op = 0;
        std::string before, after;
    };
    std::vector<Whole> whole;
    // What each statement the layer prepared updates of the watched tables:
    // by file and table, the rules (bits in the table's order of them) one
    // of whose moving columns it sets. A row it updates counts for no other.
    struct Updates {
        QByteArray schema;
        int table = 0;
        unsigned rules = 0;
    };
    std::unordered_map<sqlite3_stmt *, std::vector<Updates>> statements;
    // The columns of watched tables the statement being prepared updates, as the engine authorizes them.
    std::vector<std::tuple<QByteArray, int, QByteArray>> updating;
    // The statement the layer is running; null where it runs none of its own.
    sqlite3_stmt *running = nullptr;
    std::string buffer;
    // A watched table written outside a transaction by the statement running, and the last one refused.
    QByteArray outside, refused;
    void clear()
    {
        seen.clear();
        whole.clear();
    }
};

struct Connection {
    sqlite3 *db = nullptr;
    std::filesystem::path file;
    // "main" and the alias of every file attached: what a transaction checks is still there.
    std::vector<QByteArray> schemas {QByteArrayLiteral("main")};
    // The file of each of schemas, as the program named it (the first is file).
    std::vector<std::filesystem::path> files;
    // The statement a reader's transaction begins with, made again when the schemas change.
    QString readerSql;
    int changes = 0;
    std::unordered_map<QString, sqlite3_stmt *> cache;
    // The names of the functions the program gave the connection (createFunction).
    std::vector<QString> functions;
    // The last statement looked up: a loop running one SQL text skips the hashing.
    QString lastSql;
    sqlite3_stmt *lastStmt = nullptr;
    // Every wait of the connection for a file another program holds, in
    // whatever part of a step it falls (opening, attaching, beginning,
    // reading, committing), comes out of one budget: the busy timeout it was
    // opened with, renewed as each of its transactions ends.
    std::chrono::steady_clock::duration budget {};
    std::chrono::steady_clock::duration waited {};
    std::minstd_rand jitter;
    // False while a caller retries a busy step itself: SQLite's busy handler then gives up at once.
    bool waitInEngine = true;
    // What the open transaction changed of the watched tables (row_watch.cpp).
    RowWatch watch;
    // The thread that opened it: holdsAnyFile() looks at that thread's alone.
    std::thread::id thread = std::this_thread::get_id();

    Connection() = default;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection();

    [[noreturn]] void fail(const QString &sql, int rc) const;
    // The same with the engine's words as they were read before.
    [[noreturn]] void fail(const QString &sql, int rc, QString message) const;
    void check(int rc, const QString &sql) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(sql, rc);
    }
    // A statement kept for reuse, reset; bindAll() then binds every parameter.
    sqlite3_stmt *cached(const QString &sql);
    sqlite3_stmt *prepareNew(const QString &sql);
    // Runs one statement with its parameters to the end; sets changes.
    void run(const QString &sql, const Params &params);
    // Runs SQL without parameters, for the layer's own DDL.
    void exec(const QString &sql);
    // One short pause before the next try of a busy file, taken from the
    // budget; false, without pausing, once the budget is spent.
    bool pause();
    // A transaction of the connection ended: its next step waits within a
    // budget of its own. A connection kept between steps would otherwise
    // spend, over a day's steps, what one step may wait.
    void stepEnded() { waited = {}; }
};

// Keeps, from the connection's opening on, what its transactions change of
// the watched tables (setWatchedTables()), and refuses their writes outside
// a transaction.
void watchRows(Connection &c);
// Reads the layouts of the watched tables a statement just prepared writes.
void readWatchedLayouts(Connection &c);
inline void readWatchedLayoutsIfWanted(Connection &c)
{
    if (!c.watch.wanted.empty())
        readWatchedLayouts(c);
}
// What the statement just prepared updates of the watched tables; forgotten as it goes.
void watchStatement(Connection &c, sqlite3_stmt *stmt);
inline void forgetStatement(Connection &c, sqlite3_stmt *stmt)
{
    c.watch.statements.erase(stmt);
}
// While one lives, the layer runs stmt on c.
class Running {
public:
    Running(Connection &c, sqlite3_stmt *stmt)
        : m_watch(c.watch)
        , m_was(std::exchange(c.watch.running, stmt))
    {
    }
    ~Running() { m_watch.running = m_was; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    RowWatch &m_watch;
    sqlite3_stmt *m_was;
};
// A file attached or detached under that name: its layouts are read again.
// Called before the file is detached: what the watch keeps prepared on it goes.
void forgetWatchedLayouts(Connection &c, const QByteArray &schema);
// A write transaction just took its files: the layouts of a file whose
// schema another connection changed since they were read are read again.
void checkWatchedLayouts(Connection &c);
// The connection closes: what the watch keeps prepared goes.
void endWatch(Connection &c);
// What the open transaction changed, as Database::changedRows() gives it.
ChangedRows changedRowsOf(Connection &c);
// The text of a write into a watched table refused outside a transaction.
QString refusedWrite(const Connection &c);

// How a result column's values are read, from its declared type.
using dao::ColumnKind;
ColumnKind columnKind(sqlite3_stmt *stmt, int col);
Value readColumn(sqlite3_stmt *stmt, int col, ColumnKind kind);
Value readValue(sqlite3_value *v, ColumnKind kind);
// A function's result as the layer binds the value.
void resultValue(sqlite3_context *ctx, const Value &v);
void bindValue(const Connection &c, sqlite3_stmt *stmt, int index, const Value &v, const QString &sql);
void bindAll(const Connection &c, sqlite3_stmt *stmt, const Params &params, const QString &sql);

// SQLite set up as the program uses it: no count of the memory it takes,
// which every allocation would otherwise pay a lock for. Taken only before
// SQLite first runs, so every connection and file layer calls it first.
void setUpSqlite();

// The Spanish collation and the few Jet functions the queries use.
inline constexpr const char *kCollation = "SPANISH";
void registerExtensions(sqlite3 *db);
// Without regard to case; accents count only after the letters (secondary);
// ñ sorts after n and ç after c; "'", "´" and "’" are one character. <0, 0, >0.
int compareSpanish(const QString &a, const QString &b);

} // namespace dao::detail

namespace dao {

struct Database::Impl {
    std::shared_ptr<detail::Connection> conn;
    detail::Connection &c() const;
};

struct Statement::Impl {
    std::shared_ptr<detail::Connection> conn;
    sqlite3_stmt *stmt = nullptr;
    QString sql;
    std::vector<detail::ColumnKind> kinds;
    ~Impl();
};

} // namespace dao
