// Table and query definitions. Jet's field types and properties are kept in
// SQLite's declared column types and CHECK constraints, so a file describes
// itself: "TEXT(50)", "TEXT NONEMPTY(50)", "CURRENCY INTEGER"...
#include "platform/dao/connection.h"
#include "platform/dao/recordset.h"

#include <QRegularExpression>

#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dao {

namespace {

const QString kTextNonEmpty = QStringLiteral("TEXT NONEMPTY");
const QString kMemo = QStringLiteral("MEMO TEXT");
const QString kMemoNonEmpty = QStringLiteral("MEMO NONEMPTY TEXT");

QString indexSqlName(const QString &table, const QString &index)
{
    return sqlName(table + QLatin1Char('.') + index);
}

// The CHECK that makes SQLite refuse what Jet refuses for the field.
QString checkFor(const FieldDef &f)
{
    const QString n = sqlName(f.name);
    auto nullOr = [&](const QString &cond) { return QStringLiteral("CHECK (%1 IS NULL OR (%2))").arg(n, cond); };
    switch (f.type) {
    case FieldType::Boolean:
        return nullOr(QStringLiteral("%1 IN (-1, 0)").arg(n));
    case FieldType::Integer:
        return nullOr(QStringLiteral("typeof(%1) = 'integer' AND %1 BETWEEN -32768 AND 32767").arg(n));
    case FieldType::Long:
        return f.autoIncrement
            ? QString()
            : nullOr(QStringLiteral("typeof(%1) = 'integer' AND %1 BETWEEN -2147483648 AND 2147483647").arg(n));
    case FieldType::Currency:
        return nullOr(QStringLiteral("typeof(%1) = 'integer'").arg(n));
    case FieldType::Double:
        return nullOr(QStringLiteral("typeof(%1) = 'real'").arg(n));
    case FieldType::Date:
        return nullOr(
            QStringLiteral("typeof(%1) = 'text' AND %1 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]*'").arg(n));
    case FieldType::Text:
        return nullOr(QStringLiteral("length(%1) <= %2%3")
                          .arg(n)
                          .arg(f.size)
                          .arg(f.allowZeroLength ? QString() : QStringLiteral(" AND %1 <> ''").arg(n)));
    case FieldType::Memo:
        return f.allowZeroLength ? QString() : nullOr(QStringLiteral("%1 <> ''").arg(n));
    }
    return {};
}

QString columnSql(const FieldDef &f)
{
    QString out = sqlName(f.name) + QLatin1Char(' ') + declaredType(f);
    if (f.autoIncrement)
        out += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (f.type == FieldType::Text || f.type == FieldType::Memo)
        out += QStringLiteral(" COLLATE ") + QLatin1String(detail::kCollation);
    if (!f.defaultValue.isNull())
        out += QStringLiteral(" DEFAULT ") + sqlLiteral(f.defaultValue);
    const QString check = checkFor(f);
    if (!check.isEmpty())
        out += QLatin1Char(' ') + check;
    return out;
}

void validate(const detail::Connection &c, const QString &table, const FieldDef &f)
{
    auto refuse = [&](const QString &why) {
        throw Error(c.file, {}, QStringLiteral("field %1 of %2: %3").arg(f.name, table, why));
    };
    if (f.name.isEmpty())
        refuse(QStringLiteral("no name"));
    if (f.type == FieldType::Text && (f.size < 1 || f.size > 255))
        refuse(QStringLiteral("a text field holds 1 to 255 characters"));
    if (f.autoIncrement && f.type != FieldType::Long)
        refuse(QStringLiteral("only a Long field counts by itself"));
}

Value defaultFromSql(const QString &sqlText, FieldType type)
{
    if (sqlText.isEmpty())
        return {};
    QString t = sqlText;
    if (t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''))) {
        t = t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        if (type == FieldType::Date)
            return Value(Date::fromStorage(t).value_or(Date()));
        return t;
    }
    switch (type) {
    case FieldType::Boolean:
        return t.toLongLong() != 0;
    case FieldType::Currency:
        return Currency::fromRaw(t.toLongLong());
    case FieldType::Double:
        return t.toDouble();
    case FieldType::Text:
    case FieldType::Memo:
        return t;
    default:
        return t.toLongLong();
    }
}

} // namespace

QString declaredType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN INTEGER");
    case FieldType::Integer:
        return QStringLiteral("SHORT INTEGER");
    case FieldType::Long:
        return f.autoIncrement ? QStringLiteral("INTEGER") : QStringLiteral("LONG INTEGER");
    case FieldType::Currency:
        return QStringLiteral("CURRENCY INTEGER");
    case FieldType::Double:
        return QStringLiteral("DOUBLE");
    case FieldType::Date:
        return QStringLiteral("DATETIME TEXT");
    case FieldType::Text:
        return QStringLiteral("%1(%2)").arg(f.allowZeroLength ? QStringLiteral("TEXT") : kTextNonEmpty).arg(f.size);
    case FieldType::Memo:
        return f.allowZeroLength ? kMemo : kMemoNonEmpty;
    }
    return {};
}

std::optional<FieldType> fieldTypeFromDeclared(const QString &declared)
{
    const QString d = declared.toUpper();
    if (d == QLatin1String("BOOLEAN INTEGER"))
        return FieldType::Boolean;
    if (d == QLatin1String("SHORT INTEGER"))
        return FieldType::Integer;
    if (d == QLatin1String("LONG INTEGER") || d == QLatin1String("INTEGER"))
        return FieldType::Long;
    if (d == QLatin1String("CURRENCY INTEGER"))
        return FieldType::Currency;
    if (d == QLatin1String("DOUBLE"))
        return FieldType::Double;
    if (d == QLatin1String("DATETIME TEXT"))
        return FieldType::Date;
    if (d.startsWith(QLatin1String("TEXT")))
        return FieldType::Text;
    if (d == kMemo || d == kMemoNonEmpty)
        return FieldType::Memo;
    return std::nullopt;
}

std::vector<QString> Database::tableNames()
{
    std::vector<QString> out;
    Recordset rs = openRecordset(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid"));
    for (; !rs.eof(); rs.moveNext())
        out.push_back(rs.field(0).toString());
    return out;
}

bool Database::tableExists(const QString &name)
{
    return tableExists(name, QStringLiteral("main"));
}

bool Database::tableExists(const QString &name, const QString &schema)
{
    // The schema this connection holds names the table: no file of this
    // program drops a table another may be asking for, and a statement on one
    // gone meanwhile fails loudly. A table it does not name may be newer
    // than what it holds, so the file itself is asked.
    if (sqlite3_table_column_metadata(m_impl->c().db, schema.toUtf8().constData(), name.toUtf8().constData(), nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr)
        == SQLITE_OK)
        return true;
    return scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND name = ? COLLATE "
                                 "NOCASE")
                      .arg(sqlName(schema)),
               {name})
               .toLong()
        > 0;
}

void Database::createTable(const TableDef &def)
{
    detail::Connection &c = m_impl->c();
    if (def.fields.empty())
        throw Error(c.file, {}, QStringLiteral("table %1 has no fields").arg(def.name));
    QStringList cols;
    int autoCount = 0;
    for (const FieldDef &f : def.fields) {
        validate(c, def.name, f);
        autoCount += f.autoIncrement ? 1 : 0;
        cols << columnSql(f);
    }
    if (autoCount > 1)
        throw Error(c.file, {}, QStringLiteral("table %1 has more than one counting field").arg(def.name));
    // The table is written whole, with its indexes, or not at all; inside a
    // caller's transaction it is part of that one.
    std::optional<Transaction> t;
    if (sqlite3_get_autocommit(c.db))
        t.emplace(*this);
    c.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(sqlName(def.name), cols.join(QStringLiteral(", "))));
    for (const IndexDef &i : def.indexes)
        appendIndex(def.name, i);
    if (t)
        t->commit();
}

void Database::appendIndex(const QString &table, const IndexDef &index)
{
    QStringList names;
    for (const QString &f : index.fields())
        names << sqlName(f);
    const QString fields = names.join(QStringLiteral(", "));
    m_impl->c().exec(
        QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(indexSqlName(table, index.name), sqlName(table), fields));
}

void Database::appendField(const QString &table, const FieldDef &field)
{
    detail::Connection &c = m_impl->c();
    validate(c, table, field);
    if (!tableExists(table))
        throw Error(c.file, {}, QStringLiteral("no table %1").arg(table));
    for (const FieldDef &f : fields(table))
        if (f.name.compare(field.name, Qt::CaseInsensitive) == 0)
            throw Error(c.file, {}, QStringLiteral("field %1 exists already in %2").arg(field.name, table));

    if (!field.autoIncrement) {
        // Jet gives the default to new rows only: rows already there stay Null.
        Transaction t(*this);
        c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(sqlName(table), columnSql(field)));
        if (!field.defaultValue.isNull())
            c.exec(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(sqlName(table), sqlName(field.name)));
        t.commit();
        return;
    }

    // An AutoIncrement field cannot be added in place: rebuild the table, so
    // the rows already there are numbered 1, 2, ... in their order.
    std::vector<FieldDef> all = fields(table);
    for (const FieldDef &f : all)
        if (f.autoIncrement)
            throw Error(c.file, {}, QStringLiteral("table %1 has a counting field already").arg(table));
    const std::vector<IndexDef> idx = indexes(table);
    QStringList oldCols;
    for (const FieldDef &f : all)
        oldCols << sqlName(f.name);
    all.push_back(field);
    QStringList cols;
    for (const FieldDef &f : all)
        cols << columnSql(f);
    const QString tmp = QStringLiteral("_velmora_rebuild");
    c.exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    try {
        Transaction t(*this);
        c.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(sqlName(tmp), cols.join(QStringLiteral(", "))));
        c.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                   .arg(sqlName(tmp), oldCols.join(QLatin1Char(',')), sqlName(table)));
        c.exec(QStringLiteral("DROP TABLE %1").arg(sqlName(table)));
        c.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(sqlName(tmp), sqlName(table)));
        for (const IndexDef &i : idx)
            appendIndex(table, i);
        t.commit();
    } catch (...) {
        c.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        throw;
    }
    c.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
}

void Database::deleteTable(const QString &name)
{
    m_impl->c().exec(QStringLiteral("DROP TABLE %1").arg(sqlName(name)));
}

std::vector<FieldDef> Database::fields(const QString &table)
{
    detail::Connection &c = m_impl->c();
    std::vector<FieldDef> out;
    Recordset rs = openRecordset(QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(?)"),
        RecordsetType::Snapshot, {table});
    if (rs.eof())
        throw Error(c.file, {}, QStringLiteral("no table %1").arg(table));
    static const QRegularExpression sizeRe(QStringLiteral("\\((\\d+)\\)$"));
    for (; !rs.eof(); rs.moveNext()) {
        FieldDef f;
        f.name = rs.field(0).toString();
        const QString declared = rs.field(1).toString();
        f.type = fieldTypeFromDeclared(declared).value_or(FieldType::Memo);
        f.autoIncrement = f.type == FieldType::Long && rs.field(3).toLong() > 0;
        if (f.type == FieldType::Text) {
            f.size = sizeRe.match(declared).captured(1).toInt();
            f.allowZeroLength = !declared.toUpper().startsWith(kTextNonEmpty);
        } else if (f.type == FieldType::Memo) {
            f.allowZeroLength = declared.toUpper() != kMemoNonEmpty;
        }
        f.defaultValue = defaultFromSql(rs.field(2).toString(), f.type);
        out.push_back(std::move(f));
    }
    return out;
}

bool Database::fieldExists(const QString &table, const QString &field)
{
    for (const FieldDef &f : fields(table))
        if (f.name == field)
            return true;
    return false;
}

std::vector<IndexDef> Database::indexes(const QString &table)
{
    std::vector<IndexDef> out;
    const QString prefix = table + QLatin1Char('.');
    Recordset rs
        = openRecordset(QStringLiteral("SELECT il.name, ii.name, ii.seqno FROM pragma_index_list(?) AS il, "
                                       "pragma_index_info(il.name) AS ii WHERE il.origin = 'c' ORDER BY il.seq DESC, "
                                       "ii.seqno"),
            RecordsetType::Snapshot, {table});
    for (; !rs.eof(); rs.moveNext()) {
        QString name = rs.field(0).toString();
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            name = name.mid(prefix.size());
        // An index's further fields follow its first.
        if (const qint64 seqno = rs.field(2).toLong(); seqno > 0) {
            if (!out.empty())
                (seqno == 1 ? out.back().then : out.back().more.emplace_back()) = rs.field(1).toString();
            continue;
        }
        out.push_back(IndexDef {name, rs.field(1).toString(), {}});
    }
    return out;
}

void Database::createQueryDef(const QString &name, const QString &sql)
{
    m_impl->c().exec(QStringLiteral("CREATE VIEW %1 AS %2").arg(sqlName(name), sql));
}

void Database::deleteQueryDef(const QString &name, bool ignoreMissing)
{
    m_impl->c().exec(
        QStringLiteral("DROP VIEW %1%2").arg(ignoreMissing ? QStringLiteral("IF EXISTS ") : QString(), sqlName(name)));
}

std::vector<QString> Database::queryDefNames()
{
    std::vector<QString> out;
    Recordset rs = openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY rowid"));
    for (; !rs.eof(); rs.moveNext())
        out.push_back(rs.field(0).toString());
    return out;
}

bool Database::setLayoutMark(std::uint32_t mark)
{
    detail::Connection &c = m_impl->c();
    // A pragma's value cannot be bound; a number is no user text.
    const QString sql = QStringLiteral("PRAGMA user_version = %1").arg(static_cast<std::int32_t>(mark));
    c.waitInEngine = false;
    const int rc = sqlite3_exec(c.db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    c.waitInEngine = true;
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
        return false;
    c.check(rc, sql);
    return true;
}

std::uint32_t layoutMarkOf(const std::filesystem::path &file)
{
    return layoutMarkOf(file.c_str());
}

std::uint32_t layoutMarkOf(const char *file)
{
    return layoutMarkOf(AT_FDCWD, file);
}

std::uint32_t layoutMarkOf(int folder, const char *file)
{
    const std::optional<FileHeader> header = headerOf(folder, file);
    return header ? header->layoutMark : 0;
}

namespace {

// SQLite's header: its 16-byte magic text, the change counter big-endian at
// offset 24, user_version at offset 60 and application_id at 68.
constexpr int kHeaderBytes = 72;

std::optional<FileHeader> headerRead(sqlite3_file *f, const struct stat &before)
{
    unsigned char header[kHeaderBytes];
    if (f->pMethods->xRead(f, header, sizeof header, 0) != SQLITE_OK || std::memcmp(header, "SQLite format 3", 16) != 0)
        return std::nullopt;
    const auto at = [&](int offset) {
        return std::uint32_t(header[offset]) << 24 | std::uint32_t(header[offset + 1]) << 16
            | std::uint32_t(header[offset + 2]) << 8 | std::uint32_t(header[offset + 3]);
    };
    // The stamp taken before the read: a change after it tells a change.
    return FileHeader {at(60), at(24), at(68),
        text::FileStamp {before.st_dev, before.st_ino, before.st_size, before.st_mtim, before.st_ctim}};
}

// A file open through SQLite's own file layer: closing a second descriptor
// of a file would let go every lock this program's connections hold on it
// (the system's locks are the process's), where SQLite keeps that
// descriptor open until its last lock there goes.
class LayerFile {
public:
    LayerFile() = default;
    LayerFile(const LayerFile &) = delete;
    LayerFile &operator=(const LayerFile &) = delete;
    ~LayerFile()
    {
        if (file() && file()->pMethods)
            file()->pMethods->xClose(file());
    }
    // False where the file cannot be opened for reading.
    bool open(const std::string &absolute)
    {
        detail::setUpSqlite();
        sqlite3_initialize();
        sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
        m_space.assign(static_cast<std::size_t>(vfs->szOsFile), std::byte {});
        int flags = 0;
        if (vfs->xOpen(vfs, absolute.c_str(), file(), SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) == SQLITE_OK)
            return true;
        if (file()->pMethods)
            file()->pMethods->xClose(file());
        m_space.clear();
        return false;
    }
    sqlite3_file *file() { return m_space.empty() ? nullptr : reinterpret_cast<sqlite3_file *>(m_space.data()); }

private:
    std::vector<std::byte> m_space;
};

} // namespace

std::optional<FileHeader> headerOf(int folder, const char *file)
{
    std::string path = file;
    if (folder != AT_FDCWD && !path.starts_with('/'))
        path = "/proc/self/fd/" + std::to_string(folder) + "/" + path;
    struct stat before { };
    if (::fstatat(folder, file, &before, 0) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    LayerFile f;
    if (!f.open(std::filesystem::absolute(path).string()))
        return std::nullopt;
    return headerRead(f.file(), before);
}

namespace {

// Each file looked at stays open between looks, as the file that stood at
// its path when it was opened: a look reads the header anew from it where
// the path still names that file (the open file keeps its inode from being
// given to another), and opens the path again where it does not. Only the
// opening and closing are spared, never the read.
struct KeptHeader {
    dev_t dev = 0;
    ino_t ino = 0;
    std::unique_ptr<LayerFile> file;
};
struct KeptHeaders {
    std::mutex guard;
    std::unordered_map<std::string, KeptHeader> files;
};
KeptHeaders &keptHeaders()
{
    static KeptHeaders kept;
    return kept;
}

} // namespace

void letHeadersGo(const std::filesystem::path &folder)
{
    std::string prefix = std::filesystem::absolute(folder).lexically_normal().native();
    if (!prefix.ends_with('/'))
        prefix += '/';
    KeptHeaders &k = keptHeaders();
    const std::lock_guard lock(k.guard);
    std::erase_if(k.files, [&](const auto &kept) {
        return std::filesystem::path(kept.first).lexically_normal().native().starts_with(prefix);
    });
}

std::optional<FileHeader> headerKept(const std::filesystem::path &file)
{
    return headerKeptAt(file.is_absolute() ? file.native() : std::filesystem::absolute(file).native());
}

std::optional<FileHeader> headerKeptAt(const std::string &path)
{
    // Beyond this many, the files kept are let go and looked at afresh: a
    // company of a hundred years, its three marked files each.
    constexpr std::size_t kMostKept = 320;

    KeptHeaders &k = keptHeaders();
    auto &kept = k.files;
    const std::lock_guard lock(k.guard);
    // A file replaced between the stamp and the opening is stamped again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat now { };
        auto it = kept.find(path);
        if (::stat(path.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) {
            // A file gone (its year deleted) is let go, and the space it took with it.
            if (it != kept.end())
                kept.erase(it);
            return std::nullopt;
        }
        if (it != kept.end() && it->second.dev == now.st_dev && it->second.ino == now.st_ino)
            return headerRead(it->second.file->file(), now);
        if (it != kept.end())
            kept.erase(it);
        if (kept.size() >= kMostKept)
            kept.clear();
        auto f = std::make_unique<LayerFile>();
        if (!f->open(path))
            return std::nullopt;
        struct stat opened { };
        if (::stat(path.c_str(), &opened) != 0 || opened.st_dev != now.st_dev || opened.st_ino != now.st_ino)
            continue;
        return headerRead(
            kept.emplace(path, KeptHeader {now.st_dev, now.st_ino, std::move(f)}).first->second.file->file(), now);
    }
    return headerOf(AT_FDCWD, path.c_str());
}

} // namespace dao
