/*
 * Writes the open year's tables to one fixed-width text file, a line a row, behind a header that
 * tells what was chosen. exportYear() drives it: it makes a temporary file and sends the header,
 * then writeKinds(), into one LineSink. writeKinds() picks the tables and their order and hands
 * each to TableWriter, which fills its lines straight in the sink's buffer. Bytes reach the file
 * only when that buffer runs out of room or on close(), so close() has to come before the rename.
 * checkExport() stands apart: exportYear() does not call it.
 */
#include "exchange/export.h"

#include "exchange/value_text.h"

#include "platform/dao/database.h"
#include "platform/text/cp1252.h"
#include "store/year_databases.h"
#include "years/carry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace exchange {

namespace fs = std::filesystem;
using store::DbFile;

QByteArray headerBytes(const HeaderFacts &facts, const ExportChoice &choice)
{
    // A line break in a header value would add a line and shift the rest.
    auto oneLine = [](QString s) {
        // Each break becomes one blank, so "A\r\nB" comes out as "A", two blanks and "B", still on
        // its one line.
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s;
    };
    QStringList lines;
    lines << QStringLiteral("INF ") + facts.now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ")
            + facts.now.toString(QStringLiteral("HH:mm:ss"));
    lines << QStringLiteral("INF ") + oneLine(facts.company);
    lines << QStringLiteral("INF ") + oneLine(facts.folder);
    lines << QStringLiteral("INF ") + oneLine(facts.nif);
    lines << QStringLiteral("INF V5.0");
    // Both branches add four lines, one CNT and three DAT, which with the five INF lines keeps the
    // header at nine whatever is chosen. A kind left out keeps its place as "DAT ---".
    if (choice.everything) {
        lines << QStringLiteral("CNT ALL") << QStringLiteral("DAT ---") << QStringLiteral("DAT ---")
              << QStringLiteral("DAT ---");
    } else {
        lines << QStringLiteral("CNT PAR");
        lines << (choice.customers ? QStringLiteral("DAT CLI") : QStringLiteral("DAT ---"));
        lines << (choice.suppliers ? QStringLiteral("DAT PRO") : QStringLiteral("DAT ---"));
        lines << (choice.accounts ? QStringLiteral("DAT PLC") : QStringLiteral("DAT ---"));
    }
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += text::toCp1252(l) + "\r\n";
    return bytes;
}

// ---- the sink

namespace {

// The callers pass errno as it stands right after the failed call. A zero would make an error_code
// that means success, so it is turned into EIO.
[[noreturn]] void throwFileError(const char *what, const fs::path &file, int err)
{
    throw fs::filesystem_error(what, file, std::error_code(err ? err : EIO, std::generic_category()));
}

} // namespace

namespace {

constexpr std::size_t BlockSize = 1 << 20;

} // namespace

// When the open fails the constructor throws, and the destructor does not run: there is no
// descriptor to close. Opening a file that already exists empties it but leaves its permissions as
// they are.
LineSink::LineSink(const fs::path &file)
    : m_file(file)
    , m_buffer(BlockSize)
{
    m_fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        throwFileError("open", file, errno);
}

LineSink::~LineSink()
{
    // Dropped without close(): the export is being given up, and what is
    // left in the buffer (perhaps a line half built) is not written.
    if (m_fd >= 0)
        ::close(m_fd);
}

// One write() may take fewer bytes than asked: of 1000 it may take 600, and the next turn then
// asks for the other 400. m_used goes back to zero only once all of them are out, so a sink whose
// flush threw is to be dropped, not used again.
void LineSink::flush()
{
    const char *p = m_buffer.data();
    std::size_t left = m_used;
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            // A signal arrived before anything was written: the same bytes are asked for again.
            if (errno == EINTR)
                continue;
            throwFileError("write", m_file, errno);
        }
        // No progress and no error would loop for ever, so it is reported as a full disk.
        if (n == 0)
            throwFileError("write", m_file, ENOSPC);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    m_used = 0;
}

// The bytes count as used before the caller has filled them, so they must all be filled before the
// next call that may flush. With 1048500 of 1048576 bytes used, a request for 100 does not fit in
// the 76 left: the buffer is flushed and the line starts at its beginning. The pointer is good
// only until the next take(), which may reuse or reallocate the buffer.
char *LineSink::take(std::size_t n)
{
    if (m_buffer.size() - m_used < n) {
        flush();
        // Only a piece larger than the whole buffer makes it grow, and by now the buffer is empty,
        // so no earlier bytes are at stake.
        if (m_buffer.size() < n)
            m_buffer.resize(n);
    }
    char *out = m_buffer.data() + m_used;
    m_used += n;
    return out;
}

void LineSink::write(const QByteArray &bytes)
{
    const auto n = static_cast<std::size_t>(bytes.size());
    std::memcpy(take(n), bytes.constData(), n);
}

void LineSink::writeLine(const QByteArray &line)
{
    // The line and its ending are taken apart, so a flush may fall between them; they still follow
    // each other in the file.
    write(line);
    std::memcpy(take(2), "\r\n", 2);
}

void LineSink::close()
{
    // m_fd is set to -1 on every way out, so that the destructor does not close the same
    // descriptor a second time.
    const int fd = m_fd;
    try {
        flush();
    } catch (...) {
        m_fd = -1;
        ::close(fd);
        throw;
    }
    m_fd = -1;
    // The data is forced to the disk before exportYear() renames the file over the older one.
    // errno is saved first, because the ::close() that follows may change it.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        throwFileError("write", m_file, err);
    }
    if (::close(fd) != 0)
        throwFileError("write", m_file, errno);
}

// ---- the writers

namespace {

// One pass over one table: its rows in key order, one line each.
class TableWriter {
public:
    // The sink and the progress function are held by reference and must outlive the writer.
    TableWriter(LineSink &sink, const Progress &progress, bool treasury)
        : m_sink(sink)
        , m_progress(progress)
        , m_treasury(treasury)
    {
    }

    // Writes the rows of table (as the statement names it; tableName as the
    // file names it) and returns how many; count numbers the progress items.
    int write(dao::Database &db, const Layout &layout, const QString &qualified, const QString &tableName, int &count)
    {
        // Rows with equal keys follow their rowid, so their order does not vary from one export to
        // the next.
        dao::Statement st = db.prepare(
            QStringLiteral("select * from %1 order by %2, rowid").arg(qualified, QString::fromLatin1(layout.order)));
        // Where each written column starts on the line, and which result column feeds it.
        struct Place {
            // The pointer goes into layout.columns, which is also how the column's position in the
            // layout is found again below.
            const Column *column;
            int index;
            std::size_t at;
        };
        std::vector<Place> places;
        std::vector<int> index; // every layout column's result column, for the progress item
        const std::size_t tag = std::strlen(layout.tag);
        std::size_t length = tag;
        for (const Column &c : layout.columns) {
            index.push_back(-1);
            // A treasury column left out takes no width either, so the columns after it move left.
            // With a tag of 3 and columns of 6 and 40, the fields start at 3 and 9 and the line is
            // 49 bytes before its CR LF; without the first column the second starts at 3 and the
            // line is 43.
            if (!(c.treasuryOnly && !m_treasury)) {
                places.push_back({&c, -1, length});
                length += static_cast<std::size_t>(c.width);
            }
        }
        const QByteArray tableBytes = text::toCp1252(tableName);
        int keyIndex = -1;
        bool mapped = false;
        int rows = 0;
        QByteArray field;
        while (st.next()) {
            // Names are matched to result columns once, on the first row, and the positions serve
            // for the rest. A layout column the table lacks stays at -1 and is written from an
            // empty value.
            if (!mapped) {
                for (std::size_t i = 0; i < layout.columns.size(); ++i)
                    index[i] = columnIndex(st, QLatin1StringView(layout.columns[i].field));
                for (Place &p : places)
                    p.index = index[static_cast<std::size_t>(p.column - layout.columns.data())];
                keyIndex = columnIndex(st, QLatin1StringView(layout.order));
                mapped = true;
            }
            // The line is built where the sink writes it: blanks, then each field over its columns.
            char *line = m_sink.take(length + 2);
            std::memcpy(line, layout.tag, tag);
            // Blanking comes first because the buffer still holds bytes of earlier lines, and a
            // field shorter than its width leaves the rest of it untouched.
            std::memset(line + tag, ' ', length - tag);
            line[length] = '\r';
            line[length + 1] = '\n';
            for (const Place &p : places) {
                const Column &c = *p.column;
                char *out = line + p.at;
                if (c.form == Form::TableName) {
                    // A name longer than the column is cut to its width; a shorter one leaves
                    // blanks behind it.
                    std::memcpy(out, tableBytes.constData(),
                        std::min(static_cast<std::size_t>(tableBytes.size()), static_cast<std::size_t>(c.width)));
                    continue;
                }
                if (writeRawField(out, c, p.index < 0 ? dao::RawField() : st.raw(p.index)))
                    continue;
                // Anything unusual takes the general road through a Value.
                field.truncate(0);
                // appendField() is given no key, so its exception is thrown again with this row's.
                // The line is half built by then and already counted in the sink, which is why the
                // export cannot go on after it.
                try {
                    appendField(
                        field, c, p.index < 0 ? dao::Value() : st.column(p.index), tableName, tableName, QString());
                } catch (const FieldTooWide &e) {
                    // The key is looked up only for the message.
                    throw FieldTooWide(
                        e.table, keyIndex < 0 ? QString() : st.column(keyIndex).toString(), e.field, e.value);
                }
                std::memcpy(out, field.constData(),
                    std::min(static_cast<std::size_t>(field.size()), static_cast<std::size_t>(c.width)));
            }
            ++rows;
            // Raised before the item is made, so the first one shows 1. The caller owns it and may
            // let it run on over several tables, while rows counts this table alone.
            ++count;
            if (m_progress)
                m_progress(progressItem(
                    layout, count, [&](std::size_t i) { return index[i] < 0 ? dao::Value() : st.column(index[i]); }));
        }
        return rows;
    }

private:
    // Case does not matter and the first match wins. An empty name gives -1 without a search.
    static int columnIndex(const dao::Statement &st, QLatin1StringView name)
    {
        if (name.isEmpty())
            return -1;
        for (int i = 0; i < st.columnCount(); ++i)
            if (st.columnName(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // value(i) reads the layout's column i of the current row: only the few an item shows.
    template <class ValueAt> static QString progressItem(const Layout &layout, int count, const ValueAt &value)
    {
        // The search covers the whole layout, so an item can show a column that the line leaves
        // out; a field the layout does not have gives an empty text.
        auto text = [&](const char *field) {
            for (std::size_t i = 0; i < layout.columns.size(); ++i)
                if (QLatin1StringView(layout.columns[i].field).compare(QLatin1StringView(field), Qt::CaseInsensitive)
                    == 0)
                    return valueText(layout.columns[i], value(i));
            return QString();
        };
        const QString head = QString::fromLatin1(layout.progress) + QString::number(count) + QLatin1Char(' ');
        const QString dash = QStringLiteral("-");
        switch (layout.kind) {
        case Kind::Customers:
            return head + text("client") + QLatin1Char(' ') + text("nom");
        case Kind::Suppliers:
            return head + text("proveidor") + QLatin1Char(' ') + text("nom");
        case Kind::Accounts:
            return head + text("Grup") + QLatin1Char('.') + text("Compte") + QLatin1Char(' ') + text("NomCompte");
        case Kind::IssuedInvoices:
            return head + text("Ordre") + dash + text("Descripcio") + QLatin1Char('(') + text("data") + QLatin1Char(')')
                + dash + text("NomClient");
        case Kind::ReceivedInvoices:
        case Kind::Disbursements:
            return head + text("Ordre") + dash + text("descripcio") + QLatin1Char('(') + text("data") + QLatin1Char(')')
                + dash + text("NomProveidor");
        case Kind::CashAccounts:
        case Kind::Movements:
            return head + text("Id") + dash + text("entidad");
        case Kind::OtherMovements:
            return head + text("Id") + dash + text("concepto");
        case Kind::Portfolio:
            return head + text("Id") + dash + text("Factura") + dash + text("Total");
        case Kind::ClientTerms:
        case Kind::DocumentLines:
        case Kind::Documents:
            return head + text("Id") + dash + text("Client");
        case Kind::Numbering:
            return head + text("Id");
        }
        return head;
    }

    LineSink &m_sink;
    const Progress &m_progress;
    bool m_treasury;
};

} // namespace

void writeKinds(const store::YearContext &ctx, const ExportChoice &choice, LineSink &sink, const Progress &progress)
{
    const bool customers = choice.everything || choice.customers;
    const bool suppliers = choice.everything || choice.suppliers;
    const bool accounts = choice.everything || choice.accounts;
    std::vector<DbFile> needed;
    if (customers || suppliers)
        needed.push_back(DbFile::gest);
    if (accounts)
        needed.push_back(DbFile::Comptes);
    std::vector<DbFile> optional;
    if (choice.everything) {
        for (DbFile f : {DbFile::FrasOUT, DbFile::FrasIN, DbFile::Supl})
            needed.push_back(f);
        // These may be absent: writeKind asks has() for the file before it looks for a table in
        // it, and passes over the kind when either is missing.
        optional = {DbFile::tesorer, DbFile::cartera, DbFile::fact};
    }
    // Nothing was chosen, so no database is opened.
    if (needed.empty())
        return;
    store::YearDatabases dbs = store::YearDatabases::open(ctx, needed, optional);
    // The year's treasury setting decides only the treasury columns; the treasury's own tables are
    // written whenever they are there.
    TableWriter writer(sink, progress, ctx.TresoreriaActiva);

    auto writeKind = [&](Kind kind, int &count) {
        const Layout &l = layout(kind);
        const QString table = QString::fromLatin1(l.table);
        if (!dbs.has(l.file) || !dbs.tableExists(l.file, table))
            return;
        writer.write(dbs.db(), l, dbs.table(l.file, table), table, count);
    };
    // Each writer numbers its own items from 1; treasury and billing count
    // across their kinds.
    int count = 0;
    if (customers)
        writeKind(Kind::Customers, count);
    count = 0;
    if (suppliers)
        writeKind(Kind::Suppliers, count);
    if (accounts) {
        count = 0;
        const Layout &l = layout(Kind::Accounts);
        // Several tables share one layout, and count is not set back between them, so the accounts
        // are numbered in one run.
        for (const char *name : accountTables()) {
            const QString table = QString::fromLatin1(name);
            if (dbs.tableExists(DbFile::Comptes, table))
                writer.write(dbs.db(), l, dbs.table(DbFile::Comptes, table), table, count);
        }
    }
    if (!choice.everything)
        return;
    // Invoices and disbursements start again from 1 at each kind, unlike the groups after them.
    for (Kind k : {Kind::IssuedInvoices, Kind::ReceivedInvoices, Kind::Disbursements}) {
        count = 0;
        writeKind(k, count);
    }
    count = 0;
    for (Kind k : {Kind::CashAccounts, Kind::Movements, Kind::OtherMovements})
        writeKind(k, count);
    count = 0;
    writeKind(Kind::Portfolio, count);
    count = 0;
    for (Kind k : {Kind::ClientTerms, Kind::DocumentLines, Kind::Documents, Kind::Numbering})
        writeKind(k, count);
}

// The first reason that applies is the one returned, so a blank target hides the others. Case is
// ignored in the name: for the year 2024, "Copia2024.DAT" is turned down and "Copia2024b.dat" is
// not.
ExportCheck checkExport(const QString &target, const QString &year, const ExportChoice &choice)
{
    if (target.trimmed().isEmpty())
        return ExportCheck::NoTarget;
    if (target.toLower().endsWith(year.toLower() + QStringLiteral(".dat")))
        return ExportCheck::TargetNamedAfterYear;
    if (!choice.everything && !choice.customers && !choice.suppliers && !choice.accounts)
        return ExportCheck::NothingChosen;
    return ExportCheck::Go;
}

namespace {

// A fresh file beside target, with the permissions a new file gets.
fs::path temporaryBeside(const fs::path &target)
{
    // The same folder keeps both names on one file system, which the rename needs. mkstemp()
    // writes the name it chose over the six X.
    std::string name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        throwFileError("open", target, errno);
    // The mask can be read only by setting it, so it is set to 0 and put back at once. mkstemp()
    // gives access to the owner alone; with a mask of 022 the file ends up as 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    return fs::path(name);
}

} // namespace

void exportYear(const store::YearContext &ctx, const fs::path &target, const HeaderFacts &facts,
    const ExportChoice &choice, const Progress &progress)
{
    // The registers go with each party's opening balance, at what the year
    // before closes whatever was entered there since.
    if (choice.everything || choice.customers || choice.suppliers)
        shell::carryClosesOf(ctx);
    // Made after the balances are carried, so a failure there leaves no temporary behind.
    const fs::path temporary = temporaryBeside(target);
    try {
        LineSink sink(temporary);
        sink.write(headerBytes(facts, choice));
        writeKinds(ctx, choice, sink, progress);
        sink.close();
        fs::rename(temporary, target);
    } catch (...) {
        // The sink is already destroyed here and its descriptor closed. A failure to remove is
        // dropped so that the caller gets the error that stopped the export.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

} // namespace exchange
