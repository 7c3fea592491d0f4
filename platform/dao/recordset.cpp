/*
 * Opens tables and queries as in-memory recordsets with a cursor, and writes changes to table
 * recordsets back row by row. Opening reads the whole result into a packed row store, so moving
 * the cursor never touches the database. On a table, a change starts with adding or editing, goes
 * into a buffer field by field, and reaches the database only on update, which reads the stored
 * row back into the set. A parallel list of rowids ties the rows held here to those in the table,
 * so both lists must change together. Query recordsets keep no connection and refuse changes.
 */
#include "platform/dao/recordset.h"

#include "platform/dao/connection.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace dao {

namespace {

// Tells a table name from SQL text by its look alone, without asking the database. "Clientes" and
// "[Mis clientes]" count as names, while "SELECT 1" does not because of its space. So a name with
// a space in it must come quoted or bracketed.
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
    // Quotes go only as a matching pair: "[abc]" becomes "abc", while "[abc" stays as it is.
    if ((s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        || (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))))
        s = s.mid(1, s.size() - 2);
    return s;
}

// The rows of a set, packed: a row is one run of bytes, a field a tag byte
// and the bytes its value needs (a whole number in 1, 2, 4 or 8, a short text
// after a one-byte length). Rows go into blocks of at most 64 KiB, so a large
// snapshot takes little more room than SQLite's own rows, grows without
// copying what it holds, and never asks for one huge block, which the
// allocator would map afresh, page by page, on every open. A row becomes
// Values only when it is read, into a one-row cache.
class RowStore {
public:
    // Must run before any row is appended or read: the number of kinds is the number of fields
    // encoded and decoded for each row.
    void setColumns(std::vector<detail::ColumnKind> kinds)
    {
        m_kinds = std::move(kinds);
        m_row.assign(m_kinds.size(), Value());
        m_cached = npos;
    }
    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }

    // The reference points into the one-row cache, so reading a field of another row overwrites
    // what it shows. Fields of the same row cost one decoding between them.
    const Value &at(std::size_t i, std::size_t col) const
    {
        if (m_cached != i)
            decodeRow(i);
        return m_row[col];
    }
    std::vector<Value> copy(std::size_t i) const
    {
        if (m_cached != i)
            decodeRow(i);
        return m_row;
    }

    // The statement's current row, from column first on.
    void appendRow(sqlite3_stmt *stmt, int first)
    {
        m_length = 0;
        const int end = first + static_cast<int>(m_kinds.size());
        for (int c = first; c < end; ++c) {
            sqlite3_value *v = sqlite3_column_value(stmt, c);
            switch (sqlite3_value_type(v)) {
            case SQLITE_NULL:
                *put(1) = kNull;
                break;
            case SQLITE_INTEGER:
                putInt(sqlite3_value_int64(v));
                break;
            case SQLITE_FLOAT:
                putReal(sqlite3_value_double(v));
                break;
            default: { // text, and a blob as its bytes
                // The text is asked for before its length: the call may convert the value, and the
                // byte count is that of the converted form.
                const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
                putText(text, static_cast<std::size_t>(sqlite3_value_bytes(v)));
            }
            }
        }
        // Rows added at the end leave the cache valid, since no earlier row changes its index.
        m_rows.push_back(store());
    }
    void push(const std::vector<Value> &r)
    {
        encode(r);
        m_rows.push_back(store());
    }
    void set(std::size_t i, const std::vector<Value> &r)
    {
        encode(r);
        m_rows[i] = store(); // the old bytes stay unused until the set closes
        m_cached = npos;
    }
    void erase(std::size_t i)
    {
        // Only the pointer goes; the row's bytes stay in their block. Later rows move down by one
        // index, so the cached index could now stand for another row and is dropped.
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(i));
        m_cached = npos;
    }
    void clear()
    {
        m_rows.clear();
        m_blocks.clear();
        m_free = nullptr;
        m_left = 0;
        m_cached = npos;
    }

private:
    // The tag before each field's bytes. It gives the stored form only; whether an integer is a
    // currency, a boolean or a plain number comes from the column's kind.
    enum : unsigned char { kNull, kInt8, kInt16, kInt32, kInt64, kReal, kShortText, kLongText };
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::size_t kFirstBlock = 512, kLargestBlock = 64 * 1024;

    // The row being encoded goes first into m_scratch, then whole into a block.
    unsigned char *put(std::size_t n)
    {
        // Growing may move the buffer, so a pointer from an earlier put() must not be used after
        // the next one. The buffer is kept from row to row, so it soon stops growing.
        if (m_length + n > m_scratch.size())
            m_scratch.resize(std::max(m_scratch.size() * 2, m_length + n + 64));
        unsigned char *p = m_scratch.data() + m_length;
        m_length += n;
        return p;
    }
    // The bytes never leave this process, so they keep the machine's own order.
    template <class T> void putFixed(unsigned char tag, T v)
    {
        unsigned char *p = put(1 + sizeof v);
        p[0] = tag;
        std::memcpy(p + 1, &v, sizeof v);
    }
    void putInt(std::int64_t n)
    {
        // A number fits a size when narrowing it changes nothing. 300 becomes 44 in eight bits, so
        // it is refused there, and takes sixteen: three bytes with its tag.
        if (n == static_cast<std::int8_t>(n))
            putFixed(kInt8, static_cast<std::int8_t>(n));
        else if (n == static_cast<std::int16_t>(n))
            putFixed(kInt16, static_cast<std::int16_t>(n));
        else if (n == static_cast<std::int32_t>(n))
            putFixed(kInt32, static_cast<std::int32_t>(n));
        else
            putFixed(kInt64, n);
    }
    void putReal(double d) { putFixed(kReal, d); }
    void putText(const char *s, std::size_t n)
    {
        // A text of 5 bytes takes 7 (tag, length, text); one of 300 takes 305, as its length needs
        // four bytes. 255 is the longest with a one-byte length.
        const bool shortText = n <= 0xFF;
        const auto length = static_cast<std::uint32_t>(n);
        unsigned char *p = put((shortText ? 2 : 1 + sizeof length) + n);
        *p++ = shortText ? kShortText : kLongText;
        if (shortText) {
            *p++ = static_cast<unsigned char>(n);
        } else {
            std::memcpy(p, &length, sizeof length);
            p += sizeof length;
        }
        if (n)
            std::memcpy(p, s, n);
    }
    void encode(const std::vector<Value> &r)
    {
        m_length = 0;
        for (const Value &v : r) {
            if (v.isNull()) {
                *put(1) = kNull;
            } else if (v.isBool() || v.isInt()) {
                putInt(v.toLong());
            } else if (v.isCurrency()) {
                // Stored like any whole number, with no mark of being a currency: the column's
                // kind turns it back when the row is decoded.
                putInt(v.toCurrency().raw());
            } else if (v.isDouble()) {
                putReal(v.toDouble());
            } else {
                const QByteArray utf8 = v.toString().toUtf8();
                putText(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            }
        }
    }
    const unsigned char *store()
    {
        // A row never spans two blocks: where it does not fit, the rest of the current block is
        // left unused. Blocks double from 512 bytes up to 64 KiB, and a row longer than that, say
        // 100000 bytes, gets a block of exactly its own size. Blocks never move, so the pointers
        // in m_rows stay good as the set grows.
        if (m_length > m_left) {
            m_blockSize = std::min(kLargestBlock, m_blockSize ? m_blockSize * 2 : kFirstBlock);
            const std::size_t size = std::max(m_blockSize, m_length);
            m_blocks.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
            m_free = m_blocks.back().get();
            m_left = size;
        }
        unsigned char *row = m_free;
        // A row without columns has no bytes, and there may be no block yet: nothing is copied
        // then.
        if (m_length) {
            std::memcpy(row, m_scratch.data(), m_length);
            m_free += m_length;
            m_left -= m_length;
        }
        return row;
    }

    [[gnu::noinline]] void decodeRow(std::size_t i) const
    {
        m_cached = npos; // a failure halfway leaves no half-read row behind
        const unsigned char *p = m_rows[i];
        // Fields have no offsets of their own: each is found only by decoding the ones before it,
        // so the whole row is read in order.
        for (std::size_t c = 0; c < m_kinds.size(); ++c)
            p = decode(p, m_kinds[c], m_row[c]);
        m_cached = i;
    }
    template <class T> static T get(const unsigned char *p)
    {
        T v;
        // Values lie unaligned behind their tags, so they are copied out instead of read through a
        // cast pointer.
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void setInt(std::int64_t n, detail::ColumnKind kind, Value &out)
    {
        if (kind == detail::ColumnKind::Currency)
            out = Currency::fromRaw(n);
        else if (kind == detail::ColumnKind::Boolean)
            out = n != 0;
        else
            out = n;
    }
    // Returns the position just past the field, where the next one's tag lies. It must step over
    // exactly the bytes the put functions wrote, or every later field of the row would be misread.
    [[gnu::always_inline]] static const unsigned char *decode(
        const unsigned char *p, detail::ColumnKind kind, Value &out)
    {
        const unsigned char tag = *p++;
        switch (tag) {
        case kNull:
            out = Value();
            return p;
        case kInt8:
            setInt(get<std::int8_t>(p), kind, out);
            return p + 1;
        case kInt16:
            setInt(get<std::int16_t>(p), kind, out);
            return p + 2;
        case kInt32:
            setInt(get<std::int32_t>(p), kind, out);
            return p + 4;
        case kInt64:
            setInt(get<std::int64_t>(p), kind, out);
            return p + 8;
        case kReal: {
            const auto d = get<double>(p);
            // A real in a currency column is converted by its value, not taken as a raw count as
            // an integer there is.
            out = kind == detail::ColumnKind::Currency ? Value(Value(d).toCurrency()) : Value(d);
            return p + sizeof d;
        }
        }
        // A text: kShortText or kLongText.
        std::uint32_t n;
        if (tag == kShortText) {
            n = *p++;
        } else {
            n = get<std::uint32_t>(p);
            p += sizeof n;
        }
        const char *s = reinterpret_cast<const char *>(p);
        // A text in a date column that does not read as a date is not lost: it falls through and
        // comes out as plain text.
        if (kind == detail::ColumnKind::Date)
            if (auto d = Date::fromStorage(QLatin1StringView(s, static_cast<qsizetype>(n)))) {
                out = *d;
                return p + n;
            }
        out = QString::fromUtf8(s, static_cast<qsizetype>(n));
        return p + n;
    }

    std::vector<detail::ColumnKind> m_kinds;
    // They point into m_blocks, so clear() empties both.
    std::vector<const unsigned char *> m_rows; // where each row starts
    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    unsigned char *m_free = nullptr;
    std::size_t m_left = 0, m_blockSize = 0;
    std::vector<unsigned char> m_scratch;
    std::size_t m_length = 0;
    // Index of the row now decoded in m_row, npos for none. Both are mutable because reading a
    // field through a const set may refill them, so even two readers of one set must not run at
    // the same time.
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
    // Table recordsets only: rowids[i] belongs to row i of rows. Updates and deletions find their
    // record in the table by it.
    std::vector<std::int64_t> rowids;
    int pos = 0; // rows.size() is EOF, -1 is BOF
    // Set by a deletion until the cursor moves: pos is already the index of the following row, yet
    // there is no current record.
    bool justDeleted = false;
    enum class Mode { None, Adding, Editing } mode = Mode::None;
    std::vector<Value> buffer;
    // The columns given a value since addNew() or edit(); only these are written by update().
    std::vector<bool> touched;
    std::vector<Value> lastModified;

    [[noreturn]] void fail(const QString &message) const
    {
        throw Error(conn ? conn->file : std::filesystem::path(), source, message);
    }
    // -1 for an unknown name.
    int find(const QString &name) const
    {
        // An ASCII name (nearly every one) is lowered on the stack: a field read by name allocates nothing.
        char16_t lower[64];
        const qsizetype n = name.size();
        // Names over 64 characters, or with a character beyond ASCII, take the slower path through
        // toLower(). Both paths must give the same key as the one readRows() stored.
        bool ascii = n <= qsizetype(std::size(lower));
        for (qsizetype i = 0; ascii && i < n; ++i) {
            const char16_t ch = name[i].unicode();
            ascii = ch < 0x80;
            lower[i] = ch >= u'A' && ch <= u'Z' ? char16_t(ch + (u'a' - u'A')) : ch;
        }
        // The key borrows the stack array without copying it, which holds because it is used only
        // for the lookup below.
        const QString key = ascii ? QString::fromRawData(reinterpret_cast<const QChar *>(lower), n) : name.toLower();
        return byName.value(key, -1);
    }
    int column(const QString &name) const
    {
        const int col = find(name);
        if (col < 0)
            fail(QStringLiteral("no field %1").arg(name));
        return col;
    }
    void requireTable() const
    {
        if (!editable)
            fail(QStringLiteral("the recordset is read-only"));
    }
    void requireCurrent() const
    {
        if (pos < 0 || pos >= static_cast<int>(rows.size()) || justDeleted)
            fail(QStringLiteral("no current record"));
    }
    void readRows(detail::Connection &c, const QString &sql, const Params &params);
    const Value &otherField(int index) const;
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
        // Where two columns of a query share a name, the later one is found by name; the earlier
        // one can still be read by its index.
        byName.insert(names.back().toLower(), i - first);
        kinds.push_back(detail::columnKind(stmt, i));
    }
    rows.setColumns(std::move(kinds));
    // The first row was already fetched by the step above, so the loop handles it before stepping
    // again.
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        rows.appendRow(stmt, first);
        if (editable)
            rowids.push_back(sqlite3_column_int64(stmt, 0));
    }
    // Reset before the result is judged, so that the kept statement is not left in mid-run when an
    // error is raised.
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
        // A table recordset writes back by rowid, so its source must be one table, not a query.
        if (!named || !params.empty())
            throw Error(c.file, source, QStringLiteral("a table-type recordset opens on a table"));
        impl->table = unquoteName(source);
        if (!tableExists(impl->table))
            throw Error(c.file, source, QStringLiteral("no table %1").arg(impl->table));
        impl->editable = true;
        // Sharing the connection keeps it there for later writes. The other branch leaves it
        // empty, as its rows are all read by the time this returns.
        impl->conn = m_impl->conn;
        impl->readRows(c, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(sqlName(impl->table)), {});
    } else {
        const QString sql = named ? QStringLiteral("SELECT * FROM %1").arg(sqlName(unquoteName(source))) : source;
        impl->readRows(c, sql, params);
    }
    return Recordset(std::move(impl));
}

Recordset::Recordset(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}
// Defaulted here, where Impl is complete: its unique_ptr could not destroy it from the header
// alone.
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;
Recordset::~Recordset() = default;

bool Recordset::eof() const
{
    // On an empty set both eof() and bof() are true, wherever pos stands.
    return m_impl->rows.empty() || m_impl->pos >= static_cast<int>(m_impl->rows.size());
}
bool Recordset::bof() const
{
    return m_impl->rows.empty() || m_impl->pos < 0;
}
int Recordset::recordCount() const
{
    return static_cast<int>(m_impl->rows.size());
}

void Recordset::moveFirst()
{
    m_impl->justDeleted = false;
    m_impl->pos = 0;
}

void Recordset::moveNext()
{
    if (eof())
        m_impl->fail(QStringLiteral("no current record"));
    // With rows A, B, C and B deleted at position 1, C now stands at 1; stepping on would skip it.
    if (m_impl->justDeleted)
        m_impl->justDeleted = false; // the next row already took the deleted one's place
    else
        ++m_impl->pos;
}

void Recordset::movePrevious()
{
    if (bof())
        m_impl->fail(QStringLiteral("no current record"));
    m_impl->justDeleted = false;
    --m_impl->pos;
}

void Recordset::moveLast()
{
    m_impl->justDeleted = false;
    m_impl->pos = static_cast<int>(m_impl->rows.size()) - 1;
    // An empty set keeps pos at 0, which is its EOF, instead of the -1 that stands for BOF.
    if (m_impl->pos < 0)
        m_impl->pos = 0;
}

int Recordset::fieldCount() const
{
    return static_cast<int>(m_impl->names.size());
}
QString Recordset::fieldName(int index) const
{
    // An index out of range throws std::out_of_range here, not the Error that field() raises.
    return m_impl->names.at(static_cast<std::size_t>(index));
}
bool Recordset::hasField(const QString &name) const
{
    return m_impl->find(name) >= 0;
}

const Value &Recordset::field(const QString &name) const
{
    return field(m_impl->column(name));
}

const Value &Recordset::field(int index) const
{
    // The usual read, kept short: a field of the current row, no edit under way.
    const Impl &d = *m_impl;
    // The casts turn a negative index or a pos of -1 into a huge number, so one comparison each
    // covers both ends of the range.
    const auto col = static_cast<std::size_t>(index), row = static_cast<std::size_t>(d.pos);
    if (col < d.names.size() && d.mode == Impl::Mode::None && row < d.rows.size() && !d.justDeleted)
        return d.rows.at(row, col);
    return d.otherField(index);
}

const Value &Recordset::Impl::otherField(int index) const
{
    if (index < 0 || index >= static_cast<int>(names.size()))
        fail(QStringLiteral("no field %1").arg(index));
    // While a record is being added or edited, reads show the buffer: values just set, and null
    // for fields of a new record not set yet.
    if (mode != Mode::None)
        return buffer[static_cast<std::size_t>(index)];
    requireCurrent();
    return rows.at(static_cast<std::size_t>(pos), static_cast<std::size_t>(index));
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
    // A copy, so that changes stay out of the set until update() and cancelUpdate() has nothing to
    // undo.
    m_impl->buffer = m_impl->rows.copy(static_cast<std::size_t>(m_impl->pos));
    m_impl->touched.assign(m_impl->names.size(), false);
}

void Recordset::setField(const QString &name, const Value &v)
{
    if (m_impl->mode == Impl::Mode::None)
        m_impl->fail(QStringLiteral("AddNew or Edit must come before setting %1").arg(name));
    // An unknown name throws here, before the buffer or its marks change.
    const auto col = static_cast<std::size_t>(m_impl->column(name));
    m_impl->buffer[col] = v;
    m_impl->touched[col] = true;
}

void Recordset::update()
{
    Impl &d = *m_impl;
    if (d.mode == Impl::Mode::None)
        d.fail(QStringLiteral("AddNew or Edit must come before Update"));
    detail::Connection &c = *d.conn;
    QStringList cols, marks;
    Params params;
    for (std::size_t i = 0; i < d.names.size(); ++i) {
        if (!d.touched[i])
            continue;
        // Columns and parameters are collected in the same order, as the question marks are
        // matched by position alone.
        cols << sqlName(d.names[i]);
        params.push_back(d.buffer[i]);
    }
    std::int64_t rowid;
    if (d.mode == Impl::Mode::Adding) {
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        // With no field set, SQLite takes no empty column list, so the row is made from defaults.
        const QString sql = cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(sqlName(d.table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(sqlName(d.table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        c.run(sql, params);
        // Must follow the insert at once: another insert on this connection would replace the
        // number.
        rowid = sqlite3_last_insert_rowid(c.db);
    } else {
        rowid = d.rowids[static_cast<std::size_t>(d.pos)];
        // An edit that set nothing writes nothing, but the row is still read again below and shows
        // what the table holds now.
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString &col : cols)
                sets << col + QStringLiteral("=?");
            const QString sql
                = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(sqlName(d.table), sets.join(QLatin1Char(',')));
            // Goes last, for the question mark of the WHERE clause after those of the SET list.
            params.push_back(rowid);
            c.run(sql, params);
        }
    }
    // Read the row back as stored: defaults, AutoIncrement number, affinity.
    Impl fresh;
    // Makes readRows() keep the rowid apart, so the columns line up with those of this set.
    fresh.editable = true;
    fresh.readRows(c, QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid=?").arg(sqlName(d.table)), {Value(rowid)});
    if (fresh.rows.size() != 1)
        d.fail(QStringLiteral("the record written is not found"));
    d.lastModified = fresh.rows.copy(0);
    if (d.mode == Impl::Mode::Adding) {
        // Judged before the row is added: with 3 rows and pos 3, the added row would otherwise
        // become the current one. Pos becomes 4 instead.
        const bool atEnd = d.pos >= static_cast<int>(d.rows.size());
        d.rows.push(d.lastModified);
        d.rowids.push_back(rowid);
        if (atEnd)
            d.pos = static_cast<int>(d.rows.size()); // stays at EOF, as before AddNew
    } else {
        d.rows.set(static_cast<std::size_t>(d.pos), d.lastModified);
    }
    // Only here does the edit end: an exception before this leaves the mode and the buffer as they
    // were.
    d.mode = Impl::Mode::None;
}

void Recordset::cancelUpdate()
{
    m_impl->mode = Impl::Mode::None;
}

void Recordset::deleteCurrent()
{
    Impl &d = *m_impl;
    d.requireTable();
    d.requireCurrent();
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(sqlName(d.table));
    // The table comes first: if the statement throws, the rows and rowids here are still those
    // from before.
    d.conn->run(sql, {Value(d.rowids[static_cast<std::size_t>(d.pos)])});
    d.rows.erase(static_cast<std::size_t>(d.pos));
    d.rowids.erase(d.rowids.begin() + d.pos);
    d.justDeleted = true;
}

const Value &Recordset::lastModifiedField(const QString &name) const
{
    // Holds the last record update() wrote, as read back from the table, wherever the cursor is.
    // This is how a caller learns the number given to a new record while staying at EOF.
    if (m_impl->lastModified.empty())
        m_impl->fail(QStringLiteral("no record was written"));
    return m_impl->lastModified[static_cast<std::size_t>(m_impl->column(name))];
}

void Recordset::close()
{
    // Lets go of this set's share in the connection. The field names stay, while eof() and bof()
    // are both true from here on.
    m_impl->conn.reset();
    m_impl->rows.clear();
    m_impl->rowids.clear();
    m_impl->pos = 0;
}

} // namespace dao
