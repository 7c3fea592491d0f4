#include "platform/dao/database.h"

#include "platform/dao/connection.h"
#include "platform/dao/recordset.h"
#include "platform/dao/statement_observer.h"
#include "platform/text/paths.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include <unistd.h>

using text::pathText;

namespace fs = std::filesystem;

namespace dao {

namespace {

std::atomic<int> g_busyTimeout {5000};
std::atomic<BeforeCommit> g_beforeCommit {nullptr};

QString describe(const fs::path &file, const QString &statement, const QString &message)
{
    QString out = QStringLiteral("database error in %1: %2").arg(pathText(file), message);
    if (!statement.isEmpty())
        out += QStringLiteral("\nstatement: %1").arg(statement);
    return out;
}

// A file name as an SQLite URI, so query parameters (mode=ro) can follow it and
// no character of the path is read as one.
QByteArray fileUri(const fs::path &file, const char *query = nullptr)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    if (ec)
        absolute = file;
    QByteArray uri = "file:" + QUrl::toPercentEncoding(pathText(absolute), "/");
    if (query)
        uri += QByteArray("?") + query;
    return uri;
}

// SQLite's wait for a busy file: the connection's short random pauses, as
// long as its one budget lasts.
int onBusy(void *connection, int)
{
    auto *c = static_cast<detail::Connection *>(connection);
    return c->waitInEngine && c->pause() ? 1 : 0;
}

// A step that reads a file read-only, tried once more when a program that
// died while writing left its journal, which only a writer can roll back: a
// writer's open of the file does.
template <class Step> auto afterRollingBack(const fs::path &file, Step step)
{
    try {
        return step();
    } catch (const Error &e) {
        if (e.code() != SQLITE_READONLY_ROLLBACK)
            throw;
    }
    Database::open(file);
    return step();
}

// While a step retries a busy file itself, the engine does not wait inside it.
class RetryingItself {
public:
    explicit RetryingItself(std::vector<detail::Connection *> cs)
        : m_cs(std::move(cs))
    {
        for (detail::Connection *c : m_cs)
            c->waitInEngine = false;
    }
    ~RetryingItself()
    {
        for (detail::Connection *c : m_cs)
            c->waitInEngine = true;
    }
    RetryingItself(const RetryingItself &) = delete;
    RetryingItself &operator=(const RetryingItself &) = delete;

private:
    std::vector<detail::Connection *> m_cs;
};

// What one connection takes as a transaction begins: every file of it as
// the writer (BEGIN IMMEDIATE; files opened read-only only read), or every
// file as a reader.
struct Taking {
    detail::Connection *c = nullptr;
    bool writer = false;
    QString reads; // a reader: one statement reading every file
};

Taking writerOf(detail::Connection &c)
{
    return {&c, true, {}};
}

Taking readerOf(detail::Connection &c)
{
    // A deferred transaction takes each file's read lock at its first read:
    // one statement reads them all, kept for the connection's next reads.
    if (c.readerSql.isEmpty()) {
        c.readerSql = QStringLiteral("SELECT 0");
        for (const QByteArray &schema : c.schemas)
            c.readerSql
                += QStringLiteral(" + (SELECT count(*) FROM %1.sqlite_master)").arg(sqlName(QString::fromUtf8(schema)));
    }
    return {&c, false, c.readerSql};
}

int attemptTaking(const Taking &t)
{
    sqlite3 *db = t.c->db;
    if (t.writer)
        return sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_stmt *read = t.c->cached(t.reads);
    rc = sqlite3_step(read);
    sqlite3_reset(read);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void letGo(detail::Connection &c)
{
    if (!sqlite3_get_autocommit(c.db))
        sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The first file of the connection deleted or replaced since it was opened.
std::optional<fs::path> movedFile(detail::Connection &c)
{
    for (const QByteArray &schema : c.schemas) {
        int moved = 0;
        if (sqlite3_file_control(c.db, schema.constData(), SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
            continue;
        const char *name = sqlite3_db_filename(c.db, schema.constData());
        return name && *name ? fs::path(name) : c.file;
    }
    return std::nullopt;
}

// A file of the takings deleted or replaced since its connection opened it
// ends the step, every file let go, naming the file.
void refuseMoved(const std::vector<Taking> &takings, const QString &sql)
{
    for (const Taking &t : takings) {
        if (const std::optional<fs::path> gone = movedFile(*t.c)) {
            for (const Taking &u : takings)
                letGo(*u.c);
            throw Error(*gone, sql, QStringLiteral("the file was deleted or replaced since it was opened"),
                SQLITE_READONLY_DBMOVED);
        }
    }
}

// Begins every taking's transaction at one moment, or none: on a busy file
// every file of every connection is let go, and all are tried again after a
// short pause, while the first connection's wait lasts. So a step never
// holds one file while it waits for another, on one connection or several,
// and two programs taking files in other orders never wait on each other.
void beginTogether(const std::vector<Taking> &takings, const QString &sql)
{
    for (const Taking &t : takings)
        t.c->watch.clear();
    detail::Connection &first = *takings.front().c;
    {
        std::vector<detail::Connection *> cs;
        for (const Taking &t : takings)
            cs.push_back(t.c);
        RetryingItself retrying(cs);
        for (;;) {
            // Looked at before any lock: a file put in the place of one this
            // connection holds may be in the middle of its own commit, and
            // SQLite would take that file's journal for one a killed writer
            // left beside the old one, play it back into the old file and
            // delete it under its writer.
            refuseMoved(takings, sql);
            int rc = SQLITE_OK;
            const Taking *failed = nullptr;
            for (const Taking &t : takings) {
                rc = attemptTaking(t);
                if (rc != SQLITE_OK) {
                    failed = &t;
                    break;
                }
            }
            if (!failed)
                break;
            // The engine's words before the files are let go: a rollback
            // leaves "not an error" in their place.
            const QString words = QString::fromUtf8(sqlite3_errmsg(failed->c->db));
            for (const Taking &t : takings)
                letGo(*t.c);
            if ((rc & 0xFF) != SQLITE_BUSY || !first.pause()) {
                // A file replaced while this looked is told as gone.
                refuseMoved(takings, sql);
                failed->c->fail(sql, rc, words);
            }
        }
    }
    // A file deleted or replaced while the transaction waited for its locks:
    // it got them on a file nobody will read again (a fiscal year deleted
    // meanwhile). It ends here, before it reads or writes.
    refuseMoved(takings, sql);
    // Nobody changes a written file's tables while it holds them: what the
    // watch knows of them is checked once, here.
    for (const Taking &t : takings)
        if (t.writer)
            detail::checkWatchedLayouts(*t.c);
}

// Every open connection of the program, for holdsAnyFile().
struct OpenConnections {
    std::mutex mutex;
    std::unordered_set<detail::Connection *> all;
};

OpenConnections &openConnections()
{
    static OpenConnections open;
    return open;
}

std::shared_ptr<detail::Connection> connect(const fs::path &file, int flags)
{
    detail::setUpSqlite();
    auto conn = std::make_shared<detail::Connection>();
    {
        OpenConnections &open = openConnections();
        const std::lock_guard lock(open.mutex);
        open.all.insert(conn.get());
    }
    conn->file = file;
    conn->files.push_back(file);
    // URIs on, so attach() can open a file read-only; the main file goes as a URI too.
    const int rc
        = sqlite3_open_v2(fileUri(file).constData(), &conn->db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        if (!conn->db)
            throw Error(file, {}, QStringLiteral("cannot be opened"), rc);
        conn->fail({}, rc);
    }
    sqlite3_extended_result_codes(conn->db, 1);
    // A misspelt name in double quotes must fail, not turn into a text literal.
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    conn->budget = std::chrono::milliseconds(busyTimeout());
    conn->jitter = detail::retryRandom();
    sqlite3_busy_handler(conn->db, onBusy, conn.get());
    detail::registerExtensions(conn->db);
    detail::watchRows(*conn);
    return conn;
}

} // namespace

Error::Error(fs::path file, QString statement, QString message, int code)
    : std::runtime_error(describe(file, statement, message).toStdString())
    , m_file(std::move(file))
    , m_statement(std::move(statement))
    , m_message(std::move(message))
    , m_code(code)
{
}

Error Error::inFile(fs::path file) const
{
    return Error(std::move(file), m_statement, m_message, m_code);
}

Cause causeOf(int code)
{
    if (code == kExistsCode)
        return Cause::Exists;
    if (code == kUnguardedCode)
        return Cause::Unguarded;
    if (code == SQLITE_READONLY_DBMOVED)
        return Cause::Gone;
    switch (code & 0xFF) {
    case SQLITE_CANTOPEN:
        return Cause::Missing;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Cause::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::InUse;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Cause::ReadOnly;
    case SQLITE_FULL:
        return Cause::DiskFull;
    case SQLITE_IOERR:
        return Cause::DiskIO;
    default:
        return Cause::Other;
    }
}

int systemCode(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return SQLITE_PERM;
    case ENOSPC:
        return SQLITE_FULL;
    case ENOENT:
    case ENOTDIR:
        return SQLITE_CANTOPEN;
    default:
        return SQLITE_IOERR;
    }
}

Error Error::missingFile(fs::path file)
{
    return Error(std::move(file), {}, QStringLiteral("the database does not exist"), SQLITE_CANTOPEN);
}

// ---- the connection

namespace detail {

void setUpSqlite()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

std::minstd_rand retryRandom()
{
    const auto now = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    return std::minstd_rand(now ^ (static_cast<unsigned>(::getpid()) << 16));
}

bool Connection::pause()
{
    using Clock = std::chrono::steady_clock;
    const Clock::duration left = budget - waited;
    if (left <= Clock::duration::zero())
        return false;
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::min<Clock::duration>(retryPause(jitter), left));
    waited += Clock::now() - start;
    return true;
}

Connection::~Connection()
{
    {
        OpenConnections &open = openConnections();
        const std::lock_guard lock(open.mutex);
        open.all.erase(this);
    }
    for (auto &[sql, stmt] : cache)
        sqlite3_finalize(stmt);
    endWatch(*this);
    if (db)
        sqlite3_close_v2(db);
}

namespace {

// The declared type of the field a CHECK refused ("TEXT(40)"), which says
// what the field holds: the engine names the field, the statement its table.
// Empty when either cannot be told.
QString refusedFieldType(sqlite3 *db, const QString &sql, const QString &message)
{
    static const QRegularExpression fieldOf(QStringLiteral(R"re(CHECK constraint failed: "?(\w+))re"));
    static const QRegularExpression tableOf(
        QStringLiteral(
            R"re(^\s*(?:INSERT(?:\s+OR\s+\w+)?\s+INTO|UPDATE(?:\s+OR\s+\w+)?)\s+(?:"?(\w+)"?\s*\.\s*)?"?(\w+)"?)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch field = fieldOf.match(message);
    const QRegularExpressionMatch table = tableOf.match(sql);
    if (!field.hasMatch() || !table.hasMatch())
        return {};
    const QString schema = table.captured(1).isEmpty() ? QStringLiteral("main") : table.captured(1);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1, ?2)", -1, &stmt, nullptr) != SQLITE_OK)
        return {};
    const QByteArray t = table.captured(2).toUtf8(), s = schema.toUtf8();
    sqlite3_bind_text(stmt, 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, s.constData(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    QString type;
    while (type.isEmpty() && sqlite3_step(stmt) == SQLITE_ROW)
        if (QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))
                .compare(field.captured(1), Qt::CaseInsensitive)
            == 0)
            type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    return type;
}

} // namespace

void Connection::fail(const QString &sql, int rc) const
{
    fail(sql, rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
}

void Connection::fail(const QString &sql, int rc, QString message) const
{
    if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT)
        message = QStringLiteral("not a valid database, or damaged (%1)").arg(message);
    if (rc == SQLITE_CONSTRAINT_COMMITHOOK && !watch.refused.isEmpty()) {
        message = refusedWrite(*this);
        rc = kUnguardedCode;
    }
    // A refused value: what its field holds, so the failure can be told in a user's words.
    if (rc == SQLITE_CONSTRAINT_CHECK && db)
        if (const QString type = refusedFieldType(db, sql, message); !type.isEmpty())
            message += QStringLiteral(" [%1]").arg(type);
    throw Error(file, sql, message, rc);
}

sqlite3_stmt *Connection::prepareNew(const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    watch.updating.clear();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(sql, rc);
    if (!stmt)
        throw Error(file, sql, QStringLiteral("the statement is empty"));
    for (; tail && *tail; ++tail)
        if (!QChar::isSpace(static_cast<unsigned char>(*tail)) && *tail != ';') {
            sqlite3_finalize(stmt);
            throw Error(file, sql, QStringLiteral("one statement at a time"));
        }
    statementPrepared(db, sql);
    watchStatement(*this, stmt);
    readWatchedLayoutsIfWanted(*this);
    return stmt;
}

sqlite3_stmt *Connection::cached(const QString &sql)
{
    readWatchedLayoutsIfWanted(*this);
    if (lastStmt && sql.constData() == lastSql.constData() && sql.size() == lastSql.size()) {
        sqlite3_reset(lastStmt);
        return lastStmt;
    }
    sqlite3_stmt *stmt;
    if (auto it = cache.find(sql); it != cache.end()) {
        stmt = it->second;
        sqlite3_reset(stmt);
    } else {
        stmt = prepareNew(sql);
        if (cache.size() >= 64) {
            for (auto &[s, st] : cache) {
                forgetStatement(*this, st);
                sqlite3_finalize(st);
            }
            cache.clear();
        }
        cache.emplace(sql, stmt);
    }
    lastSql = sql;
    lastStmt = stmt;
    return stmt;
}

void Connection::run(const QString &sql, const Params &params)
{
    sqlite3_stmt *stmt = cached(sql);
    bindAll(*this, stmt, params, sql);
    const Running running(*this, stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) { }
    const bool readOnly = sqlite3_stmt_readonly(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        fail(sql, rc);
    changes = readOnly ? 0 : sqlite3_changes(db);
}

void Connection::exec(const QString &sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString message = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw Error(file, sql, message, rc);
    }
}

ColumnKind columnKind(sqlite3_stmt *stmt, int col)
{
    const char *decl = sqlite3_column_decltype(stmt, col);
    if (!decl)
        return ColumnKind::Plain;
    const auto kind = fieldTypeFromDeclared(QString::fromLatin1(decl));
    if (!kind)
        return ColumnKind::Plain;
    switch (*kind) {
    case FieldType::Boolean:
        return ColumnKind::Boolean;
    case FieldType::Currency:
        return ColumnKind::Currency;
    case FieldType::Date:
        return ColumnKind::Date;
    default:
        return ColumnKind::Plain;
    }
}

Value readColumn(sqlite3_stmt *stmt, int col, ColumnKind kind)
{
    // One column_value call, then the value_* readers, which take no lock: this runs for every field read.
    return readValue(sqlite3_column_value(stmt, col), kind);
}

Value readValue(sqlite3_value *v, ColumnKind kind)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const std::int64_t n = sqlite3_value_int64(v);
        if (kind == ColumnKind::Currency)
            return Currency::fromRaw(n);
        if (kind == ColumnKind::Boolean)
            return n != 0;
        return n;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (kind == ColumnKind::Currency)
            return Value(d).toCurrency();
        return d;
    }
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        if (kind == ColumnKind::Date)
            if (auto d = Date::fromStorage(QLatin1StringView(p, n)))
                return *d;
        return QString::fromUtf8(p, n);
    }
    }
}

void bindValue(const Connection &c, sqlite3_stmt *stmt, int index, const Value &v, const QString &sql)
{
    int rc = SQLITE_OK;
    const auto &s = v.storage();
    if (std::holds_alternative<std::monostate>(s))
        rc = sqlite3_bind_null(stmt, index);
    else if (const auto *b = std::get_if<bool>(&s))
        rc = sqlite3_bind_int(stmt, index, *b ? -1 : 0);
    else if (const auto *n = std::get_if<std::int64_t>(&s))
        rc = sqlite3_bind_int64(stmt, index, *n);
    else if (const auto *d = std::get_if<double>(&s))
        rc = sqlite3_bind_double(stmt, index, *d);
    else if (const auto *m = std::get_if<Currency>(&s))
        rc = sqlite3_bind_int64(stmt, index, m->raw());
    else {
        const QString text = std::holds_alternative<QString>(s) ? std::get<QString>(s) : std::get<Date>(s).toStorage();
        // Short ASCII texts (most names, numbers, dates) skip the UTF-8 allocation.
        char small[64];
        bool ascii = text.size() <= qsizetype(sizeof small);
        for (qsizetype i = 0; ascii && i < text.size(); ++i) {
            const char16_t ch = text[i].unicode();
            ascii = ch < 0x80;
            small[i] = static_cast<char>(ch);
        }
        if (ascii) {
            rc = sqlite3_bind_text64(
                stmt, index, small, static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            const QByteArray utf8 = text.toUtf8();
            rc = sqlite3_bind_text64(
                stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
    if (rc != SQLITE_OK)
        c.fail(sql, rc);
}

void resultValue(sqlite3_context *ctx, const Value &v)
{
    const auto &s = v.storage();
    if (std::holds_alternative<std::monostate>(s))
        sqlite3_result_null(ctx);
    else if (const auto *b = std::get_if<bool>(&s))
        sqlite3_result_int(ctx, *b ? -1 : 0);
    else if (const auto *n = std::get_if<std::int64_t>(&s))
        sqlite3_result_int64(ctx, *n);
    else if (const auto *d = std::get_if<double>(&s))
        sqlite3_result_double(ctx, *d);
    else if (const auto *m = std::get_if<Currency>(&s))
        sqlite3_result_int64(ctx, m->raw());
    else {
        const QByteArray utf8
            = (std::holds_alternative<QString>(s) ? std::get<QString>(s) : std::get<Date>(s).toStorage()).toUtf8();
        sqlite3_result_text64(
            ctx, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
}

void bindAll(const Connection &c, sqlite3_stmt *stmt, const Params &params, const QString &sql)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (static_cast<int>(params.size()) != expected)
        throw Error(c.file, sql,
            QStringLiteral("the statement takes %1 parameters and was given %2").arg(expected).arg(params.size()));
    for (int i = 0; i < expected; ++i)
        bindValue(c, stmt, i + 1, params[static_cast<std::size_t>(i)], sql);
}

} // namespace detail

// ---- Database

detail::Connection &Database::Impl::c() const
{
    if (!conn)
        throw Error({}, {}, QStringLiteral("the database is closed"));
    return *conn;
}

Database::Database(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}
Database::Database(Database &&) noexcept = default;
Database &Database::operator=(Database &&) noexcept = default;
Database::~Database() = default;

Database Database::share() const
{
    auto impl = std::make_unique<Impl>();
    impl->conn = m_impl->conn;
    return Database(std::move(impl));
}

namespace {

// A rollback journal in memory still undoes a failed statement or
// transaction; only a kill can leave the file torn, and such a file is
// cleared with its folder.
constexpr const char *kWhenSynced = "PRAGMA main.journal_mode = MEMORY; PRAGMA main.synchronous = OFF";
constexpr const char *kEachCommit = "PRAGMA main.journal_mode = DELETE; PRAGMA main.synchronous = FULL";

} // namespace

Database Database::create(const fs::path &file, Durability durability)
{
    std::error_code ec;
    const fs::path resolved = text::resolvePath(file);
    if (fs::exists(resolved, ec))
        throw Error(resolved, {}, QStringLiteral("the database exists already"), kExistsCode);
    auto impl = std::make_unique<Impl>();
    impl->conn = connect(resolved, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (durability == Durability::WhenSynced)
        impl->conn->exec(QString::fromLatin1(kWhenSynced));
    // Write the header now, so the file is a database from the start: one
    // commit that makes and drops a table writes it.
    impl->conn->exec(QStringLiteral("BEGIN; CREATE TABLE \"_velmora_init\"(x); DROP TABLE \"_velmora_init\"; COMMIT"));
    return Database(std::move(impl));
}

Database Database::open(const fs::path &file, OpenMode mode)
{
    std::error_code ec;
    const fs::path resolved = text::resolvePath(file);
    if (!fs::is_regular_file(resolved, ec))
        throw Error::missingFile(resolved);
    return afterRollingBack(resolved, [&] {
        auto impl = std::make_unique<Impl>();
        impl->conn = connect(resolved, mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
        // Read the schema now, no statement compiled for it: a file that is
        // not a database fails here, untouched, and so may one a journal was
        // left behind for.
        const int rc = sqlite3_table_column_metadata(
            impl->conn->db, "main", "sqlite_master", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        impl->conn->check(rc, {});
        return Database(std::move(impl));
    });
}

bool Database::moved() const
{
    return movedFile(m_impl->c()).has_value();
}

bool Database::inTransaction() const
{
    return !sqlite3_get_autocommit(m_impl->c().db);
}

void Database::setDurability(Durability durability)
{
    m_impl->c().exec(QString::fromLatin1(durability == Durability::WhenSynced ? kWhenSynced : kEachCommit));
}

const fs::path &Database::file() const
{
    return m_impl->c().file;
}

void Database::close()
{
    if (m_impl)
        m_impl->conn.reset();
}

void Database::execute(const QString &sql, const Params &params)
{
    m_impl->c().run(sql, params);
}

int Database::recordsAffected() const
{
    return m_impl->c().changes;
}

Value Database::scalar(const QString &sql, const Params &params)
{
    detail::Connection &c = m_impl->c();
    sqlite3_stmt *stmt = c.cached(sql);
    detail::bindAll(c, stmt, params, sql);
    const int rc = [&] {
        const detail::Running running(c, stmt);
        return sqlite3_step(stmt);
    }();
    Value out;
    if (rc == SQLITE_ROW && sqlite3_column_count(stmt) > 0)
        out = detail::readColumn(stmt, 0, detail::columnKind(stmt, 0));
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        c.fail(sql, rc);
    return out;
}

namespace {

void callFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto &function = *static_cast<const ScalarFunction *>(sqlite3_user_data(ctx));
    try {
        detail::resultValue(ctx, function(detail::readValue(argv[0], ColumnKind::Plain)));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void callRowFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto &function = *static_cast<const RowFunction *>(sqlite3_user_data(ctx));
    try {
        std::vector<Value> args;
        args.reserve(static_cast<std::size_t>(argc));
        for (int i = 0; i < argc; ++i)
            args.push_back(detail::readValue(argv[i], ColumnKind::Plain));
        detail::resultValue(ctx, function(args));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

} // namespace

void Database::createFunction(const QString &name, int arguments, RowFunction function)
{
    detail::Connection &c = m_impl->c();
    auto *held = new RowFunction(std::move(function));
    const int rc
        = sqlite3_create_function_v2(c.db, name.toUtf8().constData(), arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
            held, callRowFunction, nullptr, nullptr, [](void *p) { delete static_cast<RowFunction *>(p); });
    if (rc != SQLITE_OK)
        c.fail({}, rc);
    c.functions.push_back(name);
}

void Database::createFunction(const QString &name, ScalarFunction function)
{
    detail::Connection &c = m_impl->c();
    // SQLite owns the copy from here: it deletes it when the function is
    // replaced or the connection closes, or at once when the call fails.
    auto *held = new ScalarFunction(std::move(function));
    const int rc = sqlite3_create_function_v2(c.db, name.toUtf8().constData(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
        held, callFunction, nullptr, nullptr, [](void *p) { delete static_cast<ScalarFunction *>(p); });
    if (rc != SQLITE_OK)
        c.fail({}, rc);
    c.functions.push_back(name);
}

bool Database::hasFunction(const QString &name) const
{
    const std::vector<QString> &given = m_impl->c().functions;
    return std::any_of(
        given.begin(), given.end(), [&](const QString &f) { return f.compare(name, Qt::CaseInsensitive) == 0; });
}

Statement Database::prepare(const QString &sql)
{
    auto impl = std::make_unique<Statement::Impl>();
    impl->conn = m_impl->conn;
    impl->stmt = m_impl->c().prepareNew(sql);
    impl->sql = sql;
    return Statement(std::move(impl));
}

namespace {

// The attaching of a file and the reading of its schema, which lets it go on failure.
void attachOnce(Database &db, const fs::path &resolved, const QString &alias, AttachMode mode, const QString &sql)
{
    detail::Connection &c = db.impl().c();
    // A file opened for writing is never made when it is missing (a
    // connection that created its main file could make one); a read-only
    // connection attaches read-only whatever it asks.
    const char *access = mode == AttachMode::ReadOnly || sqlite3_db_readonly(c.db, "main") == 1 ? "mode=ro" : "mode=rw";
    try {
        c.run(sql, {Value(QString::fromUtf8(fileUri(resolved, access)))});
    } catch (const Error &e) {
        throw e.inFile(resolved);
    }
    // Read its schema now: a file that is not a database fails here, and is let go.
    try {
        sqlite3_stmt *probe = c.prepareNew(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(sqlName(alias)));
        const int rc = sqlite3_step(probe);
        sqlite3_finalize(probe);
        c.check(rc, {});
    } catch (const Error &e) {
        try {
            db.detach(alias);
        } catch (const Error &) {
            // The probe's failure is the one to report.
        }
        throw e.inFile(resolved);
    }
    c.schemas.push_back(alias.toUtf8());
    c.files.push_back(resolved);
    detail::forgetWatchedLayouts(c, c.schemas.back());
    c.readerSql.clear();
}

} // namespace

void Database::attach(const fs::path &file, const QString &alias, AttachMode mode)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    detail::Connection &c = m_impl->c();
    if (!plainName.match(alias).hasMatch())
        throw Error(c.file, {}, QStringLiteral("not a name for an attached database: %1").arg(alias));
    std::error_code ec;
    const fs::path resolved = text::resolvePath(file);
    if (!fs::is_regular_file(resolved, ec))
        throw Error::missingFile(resolved);
    const QString sql = QStringLiteral("ATTACH DATABASE ? AS %1").arg(sqlName(alias));
    afterRollingBack(resolved, [&] { attachOnce(*this, resolved, alias, mode, sql); });
}

void Database::detach(const QString &alias)
{
    detail::Connection &c = m_impl->c();
    // Kept statements may name the file's tables; they go with it.
    for (auto &[sql, stmt] : c.cache) {
        detail::forgetStatement(c, stmt);
        sqlite3_finalize(stmt);
    }
    c.cache.clear();
    c.lastSql.clear();
    c.lastStmt = nullptr;
    detail::forgetWatchedLayouts(c, alias.toUtf8());
    c.exec(QStringLiteral("DETACH DATABASE %1").arg(sqlName(alias)));
    if (const auto at = std::find(c.schemas.begin(), c.schemas.end(), alias.toUtf8()); at != c.schemas.end()) {
        if (const auto i = static_cast<std::size_t>(at - c.schemas.begin()); i < c.files.size())
            c.files.erase(c.files.begin() + static_cast<std::ptrdiff_t>(i));
        c.schemas.erase(at);
    }
    c.readerSql.clear();
}

void Database::beginTrans()
{
    // A transaction that read first and wrote later would be refused at once
    // ("database is locked") by a file another program is writing, without
    // waiting: so every transaction begins as a writer on all its files.
    // SQLite's own wait would keep the files it already took while it waits
    // for the next one, and two programs taking them in other orders would
    // wait on each other until both gave up: see beginTogether().
    static const QString begin = QStringLiteral("BEGIN IMMEDIATE");
    beginTogether({writerOf(m_impl->c())}, begin);
}

void Database::beginRead()
{
    static const QString begin = QStringLiteral("BEGIN");
    beginTogether({readerOf(m_impl->c())}, begin);
}

void Database::commitTrans()
{
    detail::Connection &c = m_impl->c();
    if (const BeforeCommit step = g_beforeCommit.load(); step && !sqlite3_get_autocommit(c.db))
        step(*this);
    c.exec(QStringLiteral("COMMIT"));
    c.watch.clear();
}

ChangedRows Database::changedRows() const
{
    return detail::changedRowsOf(m_impl->c());
}

std::vector<QString> Database::columnNames(const QString &schema, const QString &table)
{
    std::vector<QString> out;
    Statement st = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"));
    st.bind({table, schema});
    while (st.next())
        out.push_back(st.column(0).toString());
    return out;
}

void setBeforeCommit(BeforeCommit step)
{
    g_beforeCommit = step;
}

BeforeCommit beforeCommit()
{
    return g_beforeCommit;
}

std::vector<Database::FileOfConnection> Database::files() const
{
    const detail::Connection &c = m_impl->c();
    std::vector<FileOfConnection> out;
    out.reserve(c.schemas.size());
    for (std::size_t i = 0; i < c.schemas.size(); ++i)
        out.push_back({QString::fromUtf8(c.schemas[i]), i < c.files.size() ? c.files[i] : c.file,
            sqlite3_db_readonly(c.db, c.schemas[i].constData()) == 1});
    return out;
}

bool Database::written(const QString &schema) const
{
    // SQLite opens a file's rollback journal at the first page the
    // transaction writes into it, and closes it as the transaction ends.
    sqlite3_file *journal = nullptr;
    const QByteArray name = schema.toUtf8();
    return sqlite3_file_control(m_impl->c().db, name.constData(), SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK
        && journal && journal->pMethods;
}

void Database::setContentMark(const QString &schema, std::uint32_t mark)
{
    // A pragma's value cannot be bound: the number and the plain name are no
    // user text. Run once, not kept among the connection's statements.
    m_impl->c().exec(
        QStringLiteral("PRAGMA %1.application_id = %2").arg(sqlName(schema)).arg(static_cast<std::int32_t>(mark)));
}
void Database::rollback()
{
    m_impl->c().watch.clear();
    m_impl->c().exec(QStringLiteral("ROLLBACK"));
}

bool holdsAnyFile()
{
    OpenConnections &open = openConnections();
    const std::lock_guard lock(open.mutex);
    const std::thread::id self = std::this_thread::get_id();
    for (const detail::Connection *c : open.all) {
        if (c->thread != self || !c->db)
            continue;
        if (!sqlite3_get_autocommit(c->db))
            return true;
        for (sqlite3_stmt *st = sqlite3_next_stmt(c->db, nullptr); st; st = sqlite3_next_stmt(c->db, st))
            if (sqlite3_stmt_busy(st))
                return true;
    }
    return false;
}

void setBusyTimeout(int milliseconds)
{
    g_busyTimeout = milliseconds;
}
int busyTimeout()
{
    return g_busyTimeout;
}

// ---- Transaction

Transaction::Transaction(Database &db)
    : Transaction(db, false, {})
{
}

Transaction::Transaction(Database &db, std::vector<Database *> alsoRead)
    : Transaction(db, false, std::move(alsoRead))
{
}

Transaction::Transaction(Database &db, bool reader, std::vector<Database *> alsoRead)
    : m_db(db)
    , m_readers(std::move(alsoRead))
{
    std::vector<Taking> takings;
    takings.push_back(reader ? readerOf(db.impl().c()) : writerOf(db.impl().c()));
    for (Database *other : m_readers)
        takings.push_back(readerOf(other->impl().c()));
    static const QString begin = QStringLiteral("BEGIN");
    static const QString beginImmediate = QStringLiteral("BEGIN IMMEDIATE");
    beginTogether(takings, reader ? begin : beginImmediate);
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_db.rollback();
    } catch (...) {
        // Nothing to add: the statement that failed already reported the cause.
    }
    endReaders();
}

void Transaction::endReaders() noexcept
{
    for (Database *other : m_readers) {
        letGo(other->impl().c());
        other->impl().c().stepEnded();
    }
    m_db.impl().c().stepEnded();
}

void Transaction::commit()
{
    m_db.commitTrans();
    m_open = false;
    // The other connections' reads last until the step's own files are
    // committed: what they showed still held when it wrote.
    endReaders();
}

// ---- Statement

Statement::Impl::~Impl()
{
    if (stmt) {
        if (conn)
            detail::forgetStatement(*conn, stmt);
        sqlite3_finalize(stmt);
    }
}

Statement::Statement(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}
Statement::Statement(Statement &&) noexcept = default;
Statement &Statement::operator=(Statement &&) noexcept = default;
Statement::~Statement() = default;

Statement &Statement::bind(const Params &params)
{
    sqlite3_reset(m_impl->stmt);
    detail::bindAll(*m_impl->conn, m_impl->stmt, params, m_impl->sql);
    return *this;
}

Statement &Statement::bind(int index, const Value &v)
{
    detail::bindValue(*m_impl->conn, m_impl->stmt, index, v, m_impl->sql);
    return *this;
}

int Statement::execute()
{
    int rc;
    {
        const detail::Running running(*m_impl->conn, m_impl->stmt);
        while ((rc = sqlite3_step(m_impl->stmt)) == SQLITE_ROW) { }
    }
    sqlite3_reset(m_impl->stmt);
    if (rc != SQLITE_DONE)
        m_impl->conn->fail(m_impl->sql, rc);
    m_impl->conn->changes = sqlite3_changes(m_impl->conn->db);
    return m_impl->conn->changes;
}

bool Statement::next()
{
    const int rc = [&] {
        const detail::Running running(*m_impl->conn, m_impl->stmt);
        return sqlite3_step(m_impl->stmt);
    }();
    if (rc == SQLITE_ROW) {
        if (m_impl->kinds.empty())
            for (int i = 0, n = sqlite3_column_count(m_impl->stmt); i < n; ++i)
                m_impl->kinds.push_back(detail::columnKind(m_impl->stmt, i));
        return true;
    }
    sqlite3_reset(m_impl->stmt);
    if (rc != SQLITE_DONE)
        m_impl->conn->fail(m_impl->sql, rc);
    return false;
}

Value Statement::column(int index) const
{
    return detail::readColumn(m_impl->stmt, index, m_impl->kinds.at(static_cast<std::size_t>(index)));
}

RawField Statement::raw(int index) const
{
    RawField out;
    out.kind = m_impl->kinds.at(static_cast<std::size_t>(index));
    sqlite3_value *v = sqlite3_column_value(m_impl->stmt, index);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        out.type = RawField::Type::Integer;
        out.integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        out.type = RawField::Type::Double;
        out.real = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT: {
        out.type = RawField::Type::Text;
        // Text first, then its length: the order SQLite asks for.
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        out.text = std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
        break;
    }
    default:
        out.type = RawField::Type::Blob;
        break;
    }
    return out;
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_impl->stmt);
}

QString Statement::parameterName(int index) const
{
    return QString::fromUtf8(sqlite3_bind_parameter_name(m_impl->stmt, index));
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_impl->stmt);
}

QString Statement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_impl->stmt, index));
}

std::optional<FieldType> Statement::columnType(int index) const
{
    const char *decl = sqlite3_column_decltype(m_impl->stmt, index);
    return decl ? fieldTypeFromDeclared(QString::fromLatin1(decl)) : std::nullopt;
}

void Statement::reset()
{
    sqlite3_reset(m_impl->stmt);
}

// ---- quoting

QString sqlLiteral(const Value &v)
{
    const auto &s = v.storage();
    if (std::holds_alternative<std::monostate>(s))
        return QStringLiteral("NULL");
    if (const auto *t = std::get_if<QString>(&s)) {
        QString q = *t;
        q.replace(QLatin1Char('\''), QStringLiteral("''"));
        // A NUL would cut the statement short in SQLite's parser.
        q.remove(QChar(0));
        return QLatin1Char('\'') + q + QLatin1Char('\'');
    }
    if (const auto *d = std::get_if<Date>(&s))
        return QLatin1Char('\'') + d->toStorage() + QLatin1Char('\'');
    if (const auto *m = std::get_if<Currency>(&s))
        return QString::number(m->raw());
    if (const auto *f = std::get_if<double>(&s))
        return QString::number(*f, 'g', 17);
    return v.toString(); // whole numbers, truth values as -1/0
}

QString sqlName(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace dao
