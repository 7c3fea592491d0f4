// DAO-style databases on SQLite: every .mdb file of the program is an SQLite
// file of the same name. A Database is opened for one step and closed again
// (its destructor closes it); nothing is held open between events.
//
// Values never enter SQL text: statements take "?" parameters bound to typed
// Values. Stored queries, which cannot take parameters, get their literals
// from sqlLiteral(), the one quoting routine.
#pragma once

#include "platform/dao/value.h"
#include "platform/text/file_stamp.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace dao {

// Every failure of the layer: which file, which statement, SQLite's message.
// The words are the engine's, or the layer's own in the same plain English:
// they are for the log, and a window shows them at most as a detail after
// its own account (causeOf() tells which).
class Error : public std::runtime_error {
public:
    Error(std::filesystem::path file, QString statement, QString message, int code = 0);
    const std::filesystem::path &file() const { return m_file; }
    const QString &statement() const { return m_statement; }
    // The engine's words; a value a field's CHECK refused ends with the
    // field's declared type: "CHECK constraint failed: FormaPago [TEXT(40)]".
    const QString &message() const { return m_message; }
    // SQLite's extended result code, one of the layer's own codes below, or
    // 0 for any other failure of the layer's own (a fault of the program).
    int code() const { return m_code; }
    // The same failure told as another file's (a step that names the file
    // it was writing, whatever file the engine named).
    Error inFile(std::filesystem::path file) const;
    // A database file that is not there, with the code that says so.
    static Error missingFile(std::filesystem::path file);

private:
    std::filesystem::path m_file;
    QString m_statement, m_message;
    int m_code;
};

// The layer's own refusals that a user may meet, with codes of their own
// beyond the engine's (whose extended codes stay below 0x10000): a file to be
// made that is there already, and a write into a watched table outside a
// transaction (setWatchedTables()).
inline constexpr int kExistsCode = 0x10001;
inline constexpr int kUnguardedCode = 0x10002;

// What a result code means to a user who has to act on it; Other for a code
// that names nothing of the kind (a refused statement, a fault of the
// program). Gone: the file was deleted or replaced while a connection had it
// open (SQLITE_READONLY_DBMOVED). Windows word the cause in the interface
// language.
enum class Cause { Other, Missing, Damaged, InUse, ReadOnly, DiskFull, DiskIO, Gone, Exists, Unguarded };
Cause causeOf(int code);
// The code of a file another program held past the wait (SQLite's busy).
inline constexpr int kBusyCode = 5;
// The engine's code for a failure of the system on a file (an errno), for an
// Error of the layer's around a file-system step: no permission, a full
// disk, a missing file, else a failure to read or write.
int systemCode(int error);

using Params = std::vector<Value>;

// A rule the program keeps in C++, for statements to call by name: one
// argument (a stored text reads as a text, a number as a number), one value,
// always the same for the same argument (SQLite may reuse it). What it throws
// fails the statement that called it.
using ScalarFunction = std::function<Value(const Value &)>;
// The same rule of several arguments, given in the order the statement names them.
using RowFunction = std::function<Value(const std::vector<Value> &)>;

// One field of a table definition, as DAO's CreateField and its properties.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Long;
    int size = 0; // Text only: at most this many characters
    bool autoIncrement = false; // Long only; at most one a table
    bool allowZeroLength = false; // Text and Memo: false refuses ""
    Value defaultValue; // Null: no default

    friend bool operator==(const FieldDef &, const FieldDef &) = default;
};

// Jet indexes cover one field each and are named as that field. One of
// our own may lead with another field (then: its second), so that a look by
// that field alone (a year's highest number) is answered from the index,
// and may go on (more) to hold every field a read needs.
struct IndexDef {
    QString name;
    QString field;
    QString then;
    QStringList more;

    QStringList fields() const
    {
        QStringList out {field};
        if (!then.isEmpty())
            out << then << more;
        return out;
    }

    friend bool operator==(const IndexDef &, const IndexDef &) = default;
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
};

class Recordset;
class Statement;
struct ChangedRows;

// SQLite as the systems build it attaches at most ten files to a connection
// (a compile-time limit that sqlite3_limit cannot raise).
inline constexpr int kMaxAttached = 10;

// How a file is opened or joins a connection (Database::open, attach): a
// file opened read-only is never written, and a transaction over the
// connection only reads it, taking no writer's lock on it.
enum class OpenMode { ReadWrite, ReadOnly };
using AttachMode = OpenMode;

// How long a commit takes to last. A file no other program looks at yet, in
// a folder put where programs look only once whole, need not last commit by
// commit: its journal stays in memory and no commit waits for the disk, and
// whoever puts the folder in place syncs its files first (syncFiles). A kill
// before then leaves the folder to be cleared, never in place.
enum class Durability { EachCommit, WhenSynced };

enum class RecordsetType {
    Table = 1, // one table's rows, editable: AddNew, Edit, Update, Delete
    Snapshot = 4, // read-only copy of a query's rows
};

class Database {
public:
    // Creates a new file; fails when a file of that name (any letter case) exists.
    static Database create(const std::filesystem::path &file, Durability durability = Durability::EachCommit);
    // Opens an existing file; fails when it is missing or is not a database,
    // and then leaves the file untouched.
    static Database open(const std::filesystem::path &file, OpenMode mode = OpenMode::ReadWrite);

    Database(Database &&) noexcept;
    Database &operator=(Database &&) noexcept;
    ~Database();
    // Another handle on this connection: its transaction, locks and schema
    // are this one's. The connection closes with its last handle.
    Database share() const;

    const std::filesystem::path &file() const;
    // Whether a file of the connection was deleted or replaced since it was
    // opened: a connection kept between steps is then let go.
    bool moved() const;
    // Whether a transaction (or a reader's) is open on the connection.
    bool inTransaction() const;
    // How the main file's commits last from now on; outside a transaction.
    void setDurability(Durability durability);
    void close();

    // Runs one statement; any failure throws and changes nothing (Jet's dbFailOnError).
    void execute(const QString &sql, const Params &params = {});
    int recordsAffected() const;
    // The first column of the first row, or Null when there is no row.
    Value scalar(const QString &sql, const Params &params = {});

    // A table name, a stored query's name or a SELECT statement.
    Recordset openRecordset(
        const QString &source, RecordsetType type = RecordsetType::Snapshot, const Params &params = {});
    // A prepared statement for loops that run the same SQL many times.
    Statement prepare(const QString &sql);
    // Lets this connection's statements call function as name(x), so that one
    // statement can apply the program's own rule to every row it writes.
    void createFunction(const QString &name, ScalarFunction function);
    // The same with arguments arguments, as name(x, y...).
    void createFunction(const QString &name, int arguments, RowFunction function);
    // Whether createFunction() gave the connection a function of that name.
    bool hasFunction(const QString &name) const;

    // Table definitions.
    std::vector<QString> tableNames();
    bool tableExists(const QString &name);
    // The same in an attached file, named as the connection names it.
    bool tableExists(const QString &name, const QString &schema);
    void createTable(const TableDef &def); // fails when the table exists
    void appendField(const QString &table, const FieldDef &field);
    void appendIndex(const QString &table, const IndexDef &index);
    void deleteTable(const QString &name);
    std::vector<FieldDef> fields(const QString &table);
    std::vector<IndexDef> indexes(const QString &table);
    bool fieldExists(const QString &table, const QString &field); // exact letter case, as the upgrade markers compare
    // Sets the number the file keeps in its header for the program (SQLite's
    // user_version, 0 in a new file): how far its layout was brought.
    // Outside a transaction, committed at once; never waits for a file
    // another connection writes: false then, and nothing is set.
    bool setLayoutMark(std::uint32_t mark);

    // Stored queries (views): names without regard to case.
    void createQueryDef(const QString &name, const QString &sql);
    // Deleting a missing query is an error unless ignoreMissing.
    void deleteQueryDef(const QString &name, bool ignoreMissing = true);
    std::vector<QString> queryDefNames();

    // Further files on this connection, their tables named "alias.table", so one
    // Transaction spans them all. The file must exist and be a database (a
    // missing one is never made); the alias is a plain name (letters, digits,
    // "_"), never user text. Not inside a transaction.
    void attach(const std::filesystem::path &file, const QString &alias, AttachMode mode = AttachMode::ReadWrite);
    void detach(const QString &alias);

    // Transactions: prefer the Transaction guard below. A transaction begins
    // as the writer of every file of the connection opened for writing
    // (BEGIN IMMEDIATE), and as a reader of those opened read-only: it waits
    // while another connection writes any of them, holding none of them
    // meanwhile, and fails with SQLite's busy code once the connection's wait
    // is spent (busyTimeout()); once begun, no other connection writes the
    // files it writes until it ends, nor commits to those it reads.
    // A file of the connection deleted or replaced since it was opened (its
    // fiscal year deleted meanwhile) ends it at once: rolled back, an Error
    // of cause Gone naming the file; so nothing is written into a file that
    // is no longer there.
    void beginTrans();
    // Runs the program's step before a commit (setBeforeCommit()) on this
    // connection, then commits.
    void commitTrans();
    void rollback();
    // A reader's transaction (prefer the ReadTransaction guard): every file of
    // the connection as it stood at one moment, taken together or not at all
    // and waited for as beginTrans() waits. It takes no writer's lock, but no
    // other connection commits to its files until it ends: keep it short
    // (copy what a long step needs into temporary tables, then end it).
    // Ending it keeps what it wrote into temporary tables. A file deleted or
    // replaced since it was opened ends it as it ends beginTrans().
    void beginRead();

    // Every file of the connection: its name there ("main" or the alias),
    // the file as the program named it, and whether it is opened read-only.
    struct FileOfConnection {
        QString schema;
        std::filesystem::path file;
        bool readOnly = false;
    };
    std::vector<FileOfConnection> files() const;
    // Whether the open transaction has written into the file of schema.
    bool written(const QString &schema) const;
    // What the open transaction changed so far of the watched tables (see
    // WatchRule); emptied as each transaction begins and ends.
    ChangedRows changedRows() const;
    // The names of the columns of schema's table, in the engine's order.
    std::vector<QString> columnNames(const QString &schema, const QString &table);
    // Sets the mark the file of schema keeps in its header for what it holds
    // (SQLite's application_id), inside the open transaction.
    void setContentMark(const QString &schema, std::uint32_t mark);

    struct Impl;
    Impl &impl() const { return *m_impl; }

private:
    explicit Database(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// A file's layout mark (Database::setLayoutMark) read from its header alone,
// neither opened as a database nor locked: 0 when the file cannot be read or
// is no database. A mark raised only after what it stands for was committed
// may be trusted so read (a save cut short never takes back what an earlier
// one committed); a lower one only means that the file is looked at.
std::uint32_t layoutMarkOf(const std::filesystem::path &file);
std::uint32_t layoutMarkOf(const char *file);
// The same for a file named from an open folder (openat()).
std::uint32_t layoutMarkOf(int folder, const char *file);

// What one look at a database file finds, neither opened as a database nor
// locked: its layout mark, SQLite's change counter (which every commit that
// changes the file raises) and the file's stamp as the system gives it at
// that moment. nullopt when the file cannot be read or is no database.
struct FileHeader {
    std::uint32_t layoutMark = 0;
    std::uint32_t changeCounter = 0;
    std::uint32_t contentMark = 0; // Database::setContentMark()
    text::FileStamp stamp;
};
std::optional<FileHeader> headerOf(int folder, const char *file);
// The same look at a file looked at again and again (each year's treasury
// before each new number): the file stays open between looks, which read
// its header anew each time from whatever file then stands at the path.
std::optional<FileHeader> headerKept(const std::filesystem::path &file);
// The same for a file named by its whole path as text: every opening looks
// at every year's files, and no path is made and taken apart for each.
std::optional<FileHeader> headerKeptAt(const std::string &absolutePath);
// Lets go every file headerKept() keeps open under folder (a company
// closed: none of its files stays open, its disk free to go).
void letHeadersGo(const std::filesystem::path &folder);

// A step every writer's commit runs first, on its connection, inside its
// transaction: what it writes commits with the rest, and a failure leaves
// the transaction to roll back. One for the program (none by default).
using BeforeCommit = void (*)(Database &);
void setBeforeCommit(BeforeCommit step);
BeforeCommit beforeCommit();

// What a writer's transaction changed in the program's watched tables, kept
// as SQLite is about to change each row: what a step before the commit needs
// to know of what was written, whichever road wrote it. Only what decides it
// is kept: each rule names a table, the columns whose change makes a row
// count (an insert or a delete always counts) and the columns kept of each
// version of a row that counts, every set of values once. A write into a
// watched table outside a transaction is refused (an Error of
// kUnguardedCode, nothing written): no step before a commit would see it.
struct WatchRule {
    QString table; // without regard to case
    std::vector<QString> moving;
    std::vector<QString> kept;
};
struct ChangedRows {
    struct OfRule {
        int schema = 0; // the file's place in Database::files()
        int rule = 0; // the rule's place in setWatchedTables()
        // More sets of values than are kept, or a table whose columns could
        // not be told: any row of it may have counted.
        bool overflowed = false;
        // Each set once, its values in the order of the rule's kept columns,
        // as the engine holds them (no field types applied).
        std::vector<std::vector<Value>> values;
    };
    std::vector<OfRule> rules;
    bool empty() const { return rules.empty(); }
};
// The rules every connection keeps changed rows by; none unless set. Set
// once, before connections open.
void setWatchedTables(std::vector<WatchRule> rules);
// How many sets of values of one rule of one file a transaction keeps.
inline constexpr std::size_t kChangedRowsKept = 20000;

// Begins in the constructor; rolls back in the destructor unless committed.
// Over attached files the commit is atomic across all of them, also when the
// process dies half-way, because the connection keeps SQLite's rollback
// journal (a super-journal ties the files' journals together); in WAL mode
// each file would commit on its own, so the layer never switches to it.
class Transaction {
public:
    explicit Transaction(Database &db);
    // The writer of db's files, and a reader of every file of the
    // connections of alsoRead, all taken at one moment or none (see
    // beginTrans): no other connection commits to what alsoRead holds until
    // this commits or rolls back. For a step whose decision rests on files
    // more than one connection holds (other fiscal years' treasuries). A
    // file of any of them deleted or replaced since it was opened ends it as
    // beginTrans() does.
    Transaction(Database &db, std::vector<Database *> alsoRead);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

protected:
    // A reader of db's files (reader true) or their writer, with alsoRead.
    Transaction(Database &db, bool reader, std::vector<Database *> alsoRead);

private:
    void endReaders() noexcept;
    Database &m_db;
    std::vector<Database *> m_readers;
    bool m_open = true;
};

// A reader's transaction: begins in the constructor (Database::beginRead),
// ends in end() or, unless ended, in the destructor. Ended, not rolled back:
// what it copied into temporary tables stays. With alsoRead, every file of
// those connections is read at the same moment as db's.
class ReadTransaction : private Transaction {
public:
    explicit ReadTransaction(Database &db, std::vector<Database *> alsoRead = {})
        : Transaction(db, true, std::move(alsoRead))
    {
    }
    void end() { commit(); }
};

// How long a connection waits, in all, for locks that other connections hold
// on its files before it fails with SQLite's "database is locked": one budget
// for every part of a step on the connection (open, attach, begin, every
// statement, commit), five seconds unless set, renewed as each transaction
// on it ends (a connection kept between steps waits as a fresh one would).
// Connections opened afterwards take it; tests of locked files shorten it so
// that they stay quick.
void setBusyTimeout(int milliseconds);
int busyTimeout();

// Whether this thread holds a file through any of its connections: a
// transaction open, or a statement under way. A step that then opens another
// connection to a file that other programs commit across with the one it
// holds waits on itself until its budget is spent: it must read that file
// first, or through the connection it holds.
bool holdsAnyFile();

// How a result column's values read, from its declared type: a Boolean
// field's numbers as truth values, a Currency field's as ten-thousandths, a
// Date field's texts as dates; Plain for any other type or an expression.
enum class ColumnKind { Plain, Boolean, Currency, Date };

// A field as the engine holds it, no Value built: valid until the statement
// steps again. For loops that copy many fields out as bytes and would only
// throw a Value's text away; what they cannot copy they read with column()
// afterwards (column() may turn the engine's copy of a field into text).
struct RawField {
    enum class Type { Null, Integer, Double, Text, Blob };
    Type type = Type::Null;
    ColumnKind kind = ColumnKind::Plain;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text; // UTF-8 as stored, unchecked
};

// A reusable statement: bind the parameters, run, read rows, run again.
class Statement {
public:
    Statement(Statement &&) noexcept;
    Statement &operator=(Statement &&) noexcept;
    ~Statement();

    Statement &bind(const Params &params);
    Statement &bind(int index, const Value &v); // 1-based, as SQLite counts
    int parameterCount() const;
    // The name of parameter index (1-based) with its prefix (":name"); empty for "?".
    QString parameterName(int index) const;
    // Runs a statement that returns no rows; returns the rows changed.
    int execute();
    // Steps to the next row; false at the end (the statement then resets itself).
    bool next();
    Value column(int index) const; // 0-based
    RawField raw(int index) const; // 0-based
    int columnCount() const;
    QString columnName(int index) const;
    // The declared type of a result column, followed through views and
    // subqueries to the table's field; nullopt for an expression.
    std::optional<FieldType> columnType(int index) const;
    void reset();

    struct Impl;

private:
    friend class Database;
    explicit Statement(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The one quoting routine, for SQL that cannot take parameters (stored queries):
// texts between apostrophes with apostrophes doubled, amounts as ten-thousandths,
// dates in storage form between apostrophes, truth values -1/0, Null as NULL.
QString sqlLiteral(const Value &v);
// An identifier between double quotes, quotes doubled.
QString sqlName(const QString &name);

// Two names compared as every text column compares them (the Spanish
// collation): without regard to case, accents only after the letters, ñ after
// n. <0, 0, >0. Lists filled in code sort with it, never with QString's order.
int compareNames(const QString &a, const QString &b);
// Strict weak order for std::sort and friends.
inline bool nameLess(const QString &a, const QString &b)
{
    return compareNames(a, b) < 0;
}

// SQLite's declared column type for a Jet field type, and back.
QString declaredType(const FieldDef &f);
std::optional<FieldType> fieldTypeFromDeclared(const QString &declared);

} // namespace dao
