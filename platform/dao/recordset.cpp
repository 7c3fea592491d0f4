#include "platform/dao/recordset.h"

#include "platform/dao/connection.h"

#include <QHash>

namespace dao {

namespace {

bool isPlainName(const QString &source)
{
    const QString s = source.trimmed();
    if (s.isEmpty())
        return false;
    if (s.startsWith(QLatin1Char('"')) || s.startsWith(QLatin1Char('[')))
        return true;
    for (QChar c : s)
        if (c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(';'))
            return false;
    return true;
}

QString unquoteName(const QString &source)
{
    QString s = source.trimmed();
    if ((s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        || (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))))
        s = s.mid(1, s.size() - 2);
    return s;
}

// The rows of a set, kept compact: each field a 16-byte cell, texts in one
// UTF-8 arena. A row becomes Values only when it is read, into a one-row
// cache, so a large snapshot costs little more than SQLite's own rows.
class RowStore {
public:
    void setColumns(std::vector<detail::ColumnKind> kinds)
    {
        m_kinds = std::move(kinds);
        m_cols = m_kinds.size();
    }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    const Value &at(std::size_t i, std::size_t col) const
    {
        if (m_cached != i) {
            m_row.resize(m_cols);
            for (std::size_t c = 0; c < m_cols; ++c)
                m_row[c] = decode(m_cells[i * m_cols + c], m_kinds[c]);
            m_cached = i;
        }
        return m_row[col];
    }
    std::vector<Value> copy(std::size_t i) const
    {
        at(i, 0);
        return m_row;
    }
    void appendRaw(sqlite3_value *v)
    {
        Cell cell{};
        cell.type = static_cast<std::uint8_t>(sqlite3_value_type(v));
        switch (cell.type) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER: cell.i = sqlite3_value_int64(v); break;
        case SQLITE_FLOAT: cell.d = sqlite3_value_double(v); break;
        default: {
            const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
            cell.type = SQLITE_TEXT;
            storeText(cell, p, static_cast<std::size_t>(sqlite3_value_bytes(v)));
        }
        }
        m_cells.push_back(cell);
    }
    void endRow() { ++m_count; }
    void push(const std::vector<Value> &r)
    {
        for (const Value &v : r)
            m_cells.push_back(encode(v));
        ++m_count;
    }
    void set(std::size_t i, const std::vector<Value> &r)
    {
        for (std::size_t c = 0; c < m_cols; ++c)
            m_cells[i * m_cols + c] = encode(r[c]);
        m_cached = npos;
    }
    void erase(std::size_t i)
    {
        const auto first = m_cells.begin() + static_cast<std::ptrdiff_t>(i * m_cols);
        m_cells.erase(first, first + static_cast<std::ptrdiff_t>(m_cols));
        --m_count;
        m_cached = npos;
    }
    void clear()
    {
        m_cells.clear();
        m_arena.clear();
        m_count = 0;
        m_cached = npos;
    }

private:
    struct Cell {
        std::uint8_t type; // SQLite's storage class
        union {
            std::int64_t i;
            double d;
            struct {
                std::uint32_t offset, length;
            } text;
        };
    };
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    void storeText(Cell &cell, const char *p, std::size_t n)
    {
        cell.text.offset = static_cast<std::uint32_t>(m_arena.size());
        cell.text.length = static_cast<std::uint32_t>(n);
        m_arena.append(p, n);
    }
    Cell encode(const Value &v)
    {
        Cell cell{};
        const auto &s = v.storage();
        if (std::holds_alternative<std::monostate>(s)) {
            cell.type = SQLITE_NULL;
        } else if (v.isBool() || v.isInt() || v.isCurrency()) {
            cell.type = SQLITE_INTEGER;
            cell.i = v.isCurrency() ? v.toCurrency().raw() : v.toLong();
        } else if (v.isDouble()) {
            cell.type = SQLITE_FLOAT;
            cell.d = v.toDouble();
        } else {
            cell.type = SQLITE_TEXT;
            const QByteArray utf8 = v.toString().toUtf8();
            storeText(cell, utf8.constData(), static_cast<std::size_t>(utf8.size()));
        }
        return cell;
    }
    Value decode(const Cell &cell, detail::ColumnKind kind) const
    {
        switch (cell.type) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER:
            if (kind == detail::ColumnKind::Currency)
                return Currency::fromRaw(cell.i);
            if (kind == detail::ColumnKind::Boolean)
                return cell.i != 0;
            return cell.i;
        case SQLITE_FLOAT:
            return kind == detail::ColumnKind::Currency ? Value(Value(cell.d).toCurrency()) : Value(cell.d);
        default: {
            const char *p = m_arena.data() + cell.text.offset;
            const auto n = static_cast<qsizetype>(cell.text.length);
            if (kind == detail::ColumnKind::Date)
                if (auto d = Date::fromStorage(QLatin1StringView(p, n)))
                    return *d;
            return QString::fromUtf8(p, n);
        }
        }
    }

    std::vector<detail::ColumnKind> m_kinds;
    std::size_t m_cols = 0;
    std::size_t m_count = 0;
    std::vector<Cell> m_cells;
    std::string m_arena;
    mutable std::size_t m_cached = npos;
    mutable std::vector<Value> m_row;
};

} // namespace

struct Recordset::Impl {
    std::shared_ptr<detail::Connection> conn; // table recordsets only
    QString source, table;
    bool editable = false;
    std::vector<QString> names;
    QHash<QString, int> byName; // lower-case name -> column
    RowStore rows;
    std::vector<std::int64_t> rowids;
    int pos = 0;             // rows.size() is EOF, -1 is BOF
    bool justDeleted = false;
    enum class Mode { None, Adding, Editing } mode = Mode::None;
    std::vector<Value> buffer;
    std::vector<bool> touched;
    std::vector<Value> lastModified;

    [[noreturn]] void fail(const QString &message) const
    {
        throw Error(conn ? conn->file : std::filesystem::path(), source, message);
    }
    int column(const QString &name) const
    {
        const auto it = byName.constFind(name.toLower());
        if (it == byName.cend())
            fail(QStringLiteral("el campo %1 no existe").arg(name));
        return it.value();
    }
    void requireTable() const
    {
        if (!editable)
            fail(QStringLiteral("el conjunto de registros es de solo lectura"));
    }
    void requireCurrent() const
    {
        if (pos < 0 || pos >= static_cast<int>(rows.size()) || justDeleted)
            fail(QStringLiteral("no hay registro actual"));
    }
    void readRows(detail::Connection &c, const QString &sql, const Params &params);
};

void Recordset::Impl::readRows(detail::Connection &c, const QString &sql, const Params &params)
{
    sqlite3_stmt *stmt = c.cached(sql);
    detail::bindAll(c, stmt, params, sql);
    // Columns are read after the first step: a kept statement whose tables
    // changed since is prepared again there, with the columns as they are now.
    int rc = sqlite3_step(stmt);
    const int cols = sqlite3_column_count(stmt);
    const int first = editable ? 1 : 0; // table recordsets carry the rowid first
    std::vector<detail::ColumnKind> kinds;
    for (int i = first; i < cols; ++i) {
        names.push_back(QString::fromUtf8(sqlite3_column_name(stmt, i)));
        byName.insert(names.back().toLower(), i - first);
        kinds.push_back(detail::columnKind(stmt, i));
    }
    rows.setColumns(kinds);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        for (int i = first; i < cols; ++i)
            rows.appendRaw(sqlite3_column_value(stmt, i));
        rows.endRow();
        if (editable)
            rowids.push_back(sqlite3_column_int64(stmt, 0));
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        c.fail(sql, rc);
}

Recordset Database::openRecordset(const QString &source, RecordsetType type, const Params &params)
{
    detail::Connection &c = m_impl->c();
    auto impl = std::make_unique<Recordset::Impl>();
    impl->source = source;
    const bool named = isPlainName(source);
    if (type == RecordsetType::Table) {
        if (!named || !params.empty())
            throw Error(c.file, source, QStringLiteral("un conjunto de tipo tabla se abre sobre una tabla"));
        impl->table = unquoteName(source);
        if (!tableExists(impl->table))
            throw Error(c.file, source, QStringLiteral("la tabla %1 no existe").arg(impl->table));
        impl->editable = true;
        impl->conn = m_impl->conn;
        impl->readRows(c, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(sqlName(impl->table)), {});
    } else {
        const QString sql = named ? QStringLiteral("SELECT * FROM %1").arg(sqlName(unquoteName(source))) : source;
        impl->readRows(c, sql, params);
    }
    return Recordset(std::move(impl));
}

Recordset::Recordset(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;
Recordset::~Recordset() = default;

bool Recordset::eof() const { return m_impl->rows.empty() || m_impl->pos >= static_cast<int>(m_impl->rows.size()); }
bool Recordset::bof() const { return m_impl->rows.empty() || m_impl->pos < 0; }
int Recordset::recordCount() const { return static_cast<int>(m_impl->rows.size()); }

void Recordset::moveFirst()
{
    m_impl->justDeleted = false;
    m_impl->pos = 0;
}

void Recordset::moveNext()
{
    if (eof())
        m_impl->fail(QStringLiteral("no hay registro actual"));
    if (m_impl->justDeleted)
        m_impl->justDeleted = false; // the next row already took the deleted one's place
    else
        ++m_impl->pos;
}

void Recordset::movePrevious()
{
    if (bof())
        m_impl->fail(QStringLiteral("no hay registro actual"));
    m_impl->justDeleted = false;
    --m_impl->pos;
}

void Recordset::moveLast()
{
    m_impl->justDeleted = false;
    m_impl->pos = static_cast<int>(m_impl->rows.size()) - 1;
    if (m_impl->pos < 0)
        m_impl->pos = 0;
}

int Recordset::fieldCount() const { return static_cast<int>(m_impl->names.size()); }
QString Recordset::fieldName(int index) const { return m_impl->names.at(static_cast<std::size_t>(index)); }
bool Recordset::hasField(const QString &name) const { return m_impl->byName.contains(name.toLower()); }

const Value &Recordset::field(const QString &name) const { return field(m_impl->column(name)); }

const Value &Recordset::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        m_impl->fail(QStringLiteral("el campo %1 no existe").arg(index));
    if (m_impl->mode != Impl::Mode::None)
        return m_impl->buffer[static_cast<std::size_t>(index)];
    m_impl->requireCurrent();
    return m_impl->rows.at(static_cast<std::size_t>(m_impl->pos), static_cast<std::size_t>(index));
}

void Recordset::addNew()
{
    m_impl->requireTable();
    m_impl->mode = Impl::Mode::Adding;
    m_impl->buffer.assign(m_impl->names.size(), Value());
    m_impl->touched.assign(m_impl->names.size(), false);
}

void Recordset::edit()
{
    m_impl->requireTable();
    m_impl->requireCurrent();
    m_impl->mode = Impl::Mode::Editing;
    m_impl->buffer = m_impl->rows.copy(static_cast<std::size_t>(m_impl->pos));
    m_impl->touched.assign(m_impl->names.size(), false);
}

void Recordset::setField(const QString &name, const Value &v)
{
    if (m_impl->mode == Impl::Mode::None)
        m_impl->fail(QStringLiteral("falta AddNew o Edit antes de asignar %1").arg(name));
    const auto col = static_cast<std::size_t>(m_impl->column(name));
    m_impl->buffer[col] = v;
    m_impl->touched[col] = true;
}

void Recordset::update()
{
    Impl &d = *m_impl;
    if (d.mode == Impl::Mode::None)
        d.fail(QStringLiteral("falta AddNew o Edit antes de Update"));
    detail::Connection &c = *d.conn;
    QStringList cols, marks;
    Params params;
    for (std::size_t i = 0; i < d.names.size(); ++i) {
        if (!d.touched[i])
            continue;
        cols << sqlName(d.names[i]);
        params.push_back(d.buffer[i]);
    }
    std::int64_t rowid;
    if (d.mode == Impl::Mode::Adding) {
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(sqlName(d.table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(sqlName(d.table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        c.run(sql, params);
        rowid = sqlite3_last_insert_rowid(c.db);
    } else {
        rowid = d.rowids[static_cast<std::size_t>(d.pos)];
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString &col : cols)
                sets << col + QStringLiteral("=?");
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(sqlName(d.table), sets.join(QLatin1Char(',')));
            params.push_back(rowid);
            c.run(sql, params);
        }
    }
    // Read the row back as stored: defaults, AutoIncrement number, affinity.
    Impl fresh;
    fresh.editable = true;
    fresh.readRows(c, QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid=?").arg(sqlName(d.table)), {Value(rowid)});
    if (fresh.rows.size() != 1)
        d.fail(QStringLiteral("el registro escrito no se encuentra"));
    d.lastModified = fresh.rows.copy(0);
    if (d.mode == Impl::Mode::Adding) {
        const bool atEnd = d.pos >= static_cast<int>(d.rows.size());
        d.rows.push(d.lastModified);
        d.rowids.push_back(rowid);
        if (atEnd)
            d.pos = static_cast<int>(d.rows.size()); // stays at EOF, as before AddNew
    } else {
        d.rows.set(static_cast<std::size_t>(d.pos), d.lastModified);
    }
    d.mode = Impl::Mode::None;
}

void Recordset::cancelUpdate() { m_impl->mode = Impl::Mode::None; }

void Recordset::deleteCurrent()
{
    Impl &d = *m_impl;
    d.requireTable();
    d.requireCurrent();
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(sqlName(d.table));
    d.conn->run(sql, {Value(d.rowids[static_cast<std::size_t>(d.pos)])});
    d.rows.erase(static_cast<std::size_t>(d.pos));
    d.rowids.erase(d.rowids.begin() + d.pos);
    d.justDeleted = true;
}

const Value &Recordset::lastModifiedField(const QString &name) const
{
    if (m_impl->lastModified.empty())
        m_impl->fail(QStringLiteral("no se ha escrito ningún registro"));
    return m_impl->lastModified[static_cast<std::size_t>(m_impl->column(name))];
}

void Recordset::close()
{
    m_impl->conn.reset();
    m_impl->rows.clear();
    m_impl->rowids.clear();
    m_impl->pos = 0;
}

} // namespace dao
