/*
 * Keeps the tables that tell which years' treasuries settle invoices of other years, in whatever
 * schema the caller's connection gives the portfolio database. Writers go through noteHolders(),
 * which adds a pair of years and drops its highest numbers, and then noteHighest(), which reads
 * them back from the treasury; in the reverse order the fresh numbers would be lost. Readers of
 * those numbers answer nullopt rather than a figure that may be too low when a table is absent,
 * the file's identity differs or a pair has no number. Only carryRecordIdentity() and
 * leaveOutHolders() open a transaction here; elsewhere the caller decides what commits together.
 */
#include "store/movement_holders.h"

#include "store/closes_moved.h"
#include "store/deleted_invoices.h"
#include "store/file_marks.h"
#include "store/invoice_rows.h"
#include "store/year_databases.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace store {

namespace fs = std::filesystem;

namespace {

bool tableKept(dao::Database &db, const QString &schema, QStringView table)
{
    return db.tableExists(table.toString(), schema);
}

} // namespace

// This one table stands for the whole record. The others are tested one by one where they are
// used, since a database may have this table and lack a later one.
bool holdersKept(dao::Database &db, const QString &schema)
{
    return tableKept(db, schema, kHoldersTable);
}

// Tables already there keep their rows, so this may be run again to add those missing.
void createHolders(dao::Database &db, const QString &schema)
{
    // The unique pair is what lets noteHolders() insert the same pair again without a duplicate.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (Ejercicio TEXT NOT NULL, Tesoreria TEXT NOT NULL, "
                              "UNIQUE (Ejercicio, Tesoreria))")
                   .arg(dao::sqlName(schema), kHoldersTable));
    // The key allows one row a side, so a pair fully numbered has exactly two rows, the count
    // holdersUnnumbered() looks for. It is also the conflict target of noteHighest().
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (Ejercicio TEXT NOT NULL, Tesoreria TEXT NOT NULL, "
                              "In_Out TEXT NOT NULL, Numero INTEGER NOT NULL, PRIMARY KEY (Ejercicio, Tesoreria, "
                              "In_Out))")
                   .arg(dao::sqlName(schema), kHighestTable));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (Tesoreria TEXT NOT NULL PRIMARY KEY, Sello TEXT NOT "
                              "NULL)")
                   .arg(dao::sqlName(schema), kReadTable));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (Tesoreria TEXT NOT NULL PRIMARY KEY, PuestoAMano "
                              "INTEGER NOT NULL DEFAULT 0)")
                   .arg(dao::sqlName(schema), kToCheckTable));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, Numero "
                              "INTEGER NOT NULL, Parte INTEGER NOT NULL, UNIQUE (Ejercicio, In_Out, Numero, Parte))")
                   .arg(dao::sqlName(schema), kToldTable));
    createMarks(db, schema);
    createNotices(db, schema);
    createDeletions(db, schema);
}

// Size, times and change counter are left out, so a file rewritten in place still matches:
// "8:21:4096:..." and "8:21:8192:..." both come down to "8:21". Two empty stamps compare equal as
// well.
bool sameFile(const QString &stamp, const QString &other)
{
    // The stamp begins with the device and the inode.
    const auto identity = [](const QString &s) { return s.section(QLatin1Char(':'), 0, 1); };
    return identity(stamp) == identity(other);
}

// The fields are joined by colons, device and inode first because sameFile() cuts the text there.
// Nanoseconds are written without leading zeros, so the stamp serves to be compared for equality,
// not to be read back as a time.
QString treasuryStamp(const dao::FileHeader &header)
{
    const text::FileStamp &s = header.stamp;
    char text[160];
    const int n = std::snprintf(text, sizeof text, "%llu:%llu:%lld:%lld.%ld:%lld.%ld:%u",
        static_cast<unsigned long long>(s.dev), static_cast<unsigned long long>(s.ino), static_cast<long long>(s.size),
        static_cast<long long>(s.mtime.tv_sec), s.mtime.tv_nsec, static_cast<long long>(s.ctime.tv_sec),
        s.ctime.tv_nsec, header.changeCounter);
    // snprintf returns the length it wanted, which may exceed the buffer, or a negative number on
    // failure. The clamp keeps it between 0 and 159, so nothing past the buffer is read.
    return QString::fromLatin1(text, std::clamp(n, 0, int(sizeof text) - 1));
}

// Not interchangeable with treasuryStamp(): the device is written here as two fields, so
// sameFile() on two identities would compare the device alone. With no flags given, statx follows
// a symbolic link and describes its target.
QString fileIdentity(const std::filesystem::path &file)
{
    struct statx st { };
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_BTIME, &st) != 0)
        return {};
    QString out = QStringLiteral("%1:%2:%3").arg(st.stx_dev_major).arg(st.stx_dev_minor).arg(quint64(st.stx_ino));
    // The mask says whether the file system supplied a birth time. Where it did, a new file that
    // was given the inode number of a deleted one still differs from it.
    if (st.stx_mask & STATX_BTIME)
        out += QStringLiteral(":%1.%2").arg(qint64(st.stx_btime.tv_sec)).arg(quint64(st.stx_btime.tv_nsec));
    return out;
}

namespace {

bool readKept(dao::Database &db, const QString &schema)
{
    return tableKept(db, schema, kReadTable);
}

} // namespace

// An empty map is not nullopt: it says the table is there and no treasury has been noted yet. The
// row of kOwnFile is left out because its Sello is a file identity, not a treasury's stamp.
std::optional<std::map<QString, QString>> stampsRead(dao::Database &db, const QString &schema)
{
    if (!holdersKept(db, schema) || !readKept(db, schema))
        return std::nullopt;
    std::map<QString, QString> out;
    dao::Statement st = db.prepare(QStringLiteral("SELECT Tesoreria, Sello FROM %1.%2 WHERE Tesoreria <> ?")
                                       .arg(dao::sqlName(schema), kReadTable));
    st.bind({kOwnFile.toString()});
    while (st.next())
        out[st.column(0).toString()] = st.column(1).toString();
    return out;
}

// One row a holder: a second note replaces the first. The table must exist, as nothing here tests
// for it.
void noteRead(dao::Database &db, const QString &schema, const QString &holder, const QString &stamp)
{
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1.%2 (Tesoreria, Sello) VALUES (?, ?)")
                   .arg(dao::sqlName(schema), kReadTable),
        {holder, stamp});
}

bool recordIsOwn(dao::Database &db, const QString &schema, const std::filesystem::path &file)
{
    if (!readKept(db, schema))
        return false;
    const QString identity = fileIdentity(file);
    // An identity that cannot be read matches nothing, whatever the record holds.
    return !identity.isEmpty()
        && db.scalar(
                 QStringLiteral("SELECT Sello FROM %1.%2 WHERE Tesoreria = ?").arg(dao::sqlName(schema), kReadTable),
                 {kOwnFile.toString()})
               .toString()
        == identity;
}

// The identity from has to be taken before the file is replaced, since afterwards the path gives
// only the new one.
void carryRecordIdentity(dao::Database &db, const QString &schema, const QString &from, const QString &to)
{
    if (from.isEmpty() || to.isEmpty() || from == to)
        return;
    dao::Transaction t(db);
    // Only a row that still bears from is changed. A record that was already in another file than
    // the one it noted stays so, and recordIsOwn() goes on refusing it.
    if (readKept(db, schema))
        db.execute(QStringLiteral("UPDATE %1.%2 SET Sello = ? WHERE Tesoreria = ? AND Sello = ?")
                       .arg(dao::sqlName(schema), kReadTable),
            {to, kOwnFile.toString(), from});
    // These rows bear the file's identity too, so they change in the same transaction; otherwise
    // the two tables could name different files.
    if (db.tableExists(kUntreasuredYearsTable.toString(), schema))
        db.execute(QStringLiteral("UPDATE %1.%2 SET Archivo = ? WHERE Archivo = ?")
                       .arg(dao::sqlName(schema), kUntreasuredYearsTable),
            {to, from});
    t.commit();
}

namespace {

// The table of highest numbers beside the record's table holders ("schema.ejercicios_tesoreria").
QString highestBeside(const QString &holders)
{
    // The prefix is kept as written, dot and quotes included, to go straight into a statement; a
    // name without a dot gives the bare table name.
    const qsizetype dot = holders.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? QString() : holders.left(dot + 1)) + kHighestTable.toString();
}

// Quotes are taken off because tableKept() is given the plain schema name, not its form in a
// statement.
QString schemaOf(const QString &holders)
{
    const qsizetype dot = holders.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringLiteral("main") : holders.left(dot).remove(QLatin1Char('"'));
}

} // namespace

// Adds pairs and removes none. For holder 2024 and years 2024, 2023 and an empty one, only the
// pair (2023, 2024) is written. The statements are prepared at the first year that counts, so a
// list with none leaves the database untouched.
void noteHolders(dao::Database &db, const QString &holders, const QString &holder, const std::vector<QString> &years)
{
    std::optional<dao::Statement> note, unknown;
    for (const QString &year : years) {
        if (year.isEmpty() || year == holder)
            continue;
        if (!note) {
            note = db.prepare(
                QStringLiteral("INSERT OR IGNORE INTO %1 (Ejercicio, Tesoreria) VALUES (?, ?)").arg(holders));
            // What it holds now is no longer known: noteHighest() tells it again.
            if (tableKept(db, schemaOf(holders), kHighestTable))
                unknown = db.prepare(
                    QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND Tesoreria = ?").arg(highestBeside(holders)));
        }
        // The numbers are dropped even where the pair was already there: a new movement may settle
        // a higher invoice than the one noted, and a missing number makes the readers answer
        // nullopt instead of a figure too low.
        note->bind({year, holder}).execute();
        if (unknown)
            unknown->bind({year, holder}).execute();
    }
}

// Reads from treasury and writes to record, which may be the same connection.
void noteHighest(dao::Database &record, const QString &holders, dao::Database &treasury, const QString &movimientos,
    const QString &holder, const std::vector<QString> &years)
{
    if (!tableKept(record, schemaOf(holders), kHighestTable))
        return;
    std::optional<dao::Statement> note;
    for (const QString &year : years) {
        if (year.isEmpty() || year == holder)
            continue;
        // On a conflict the number can only rise: with 40 kept, reading 35 leaves 40. It comes
        // down only when noteHolders() has deleted the row first.
        if (!note)
            note = record.prepare(QStringLiteral("INSERT INTO %1 (Ejercicio, Tesoreria, In_Out, Numero) VALUES (?1, "
                                                 "?2, ?3, ?4) ON CONFLICT (Ejercicio, Tesoreria, In_Out) DO UPDATE "
                                                 "SET Numero = max(Numero, ?4)")
                                      .arg(highestBeside(holders)));
        // Both sides are written, also with 0 where the treasury settles none, because a row left
        // out would count as an unknown number.
        for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received})
            note->bind({year, holder, QString::fromLatin1(side == InvoiceSide::Issued ? "Out" : "In"),
                           highestInvoiceNumber(treasury, movimientos, side, year, holder)})
                .execute();
    }
}

void noteHolders(YearDatabases &dbs, const QString &holder, const std::vector<QString> &years)
{
    if (!dbs.has(DbFile::cartera) || !holdersKept(dbs.db(), dbs.schema(DbFile::cartera)))
        return;
    const QString holders = dbs.table(DbFile::cartera, kHoldersTable);
    noteHolders(dbs.db(), holders, holder, years);
    // Without the year column the numbers cannot be read by year. They then stay deleted by the
    // call above, and the pair counts as unnumbered.
    if (dbs.has(DbFile::tesorer) && movementsCarryYear(dbs.db(), dbs.schema(DbFile::tesorer)))
        noteHighest(dbs.db(), holders, dbs.db(), dbs.table(DbFile::tesorer, u"movimientos"), holder, years);
}

// A pair with only one side noted is still listed, as fewer than two rows are found for it. Each
// holder comes once, however many years it holds.
std::vector<QString> holdersUnnumbered(dao::Database &db, const QString &schema)
{
    std::vector<QString> out;
    if (!holdersKept(db, schema))
        return out;
    const QString sql = tableKept(db, schema, kHighestTable)
        ? QStringLiteral("SELECT DISTINCT h.Tesoreria FROM %1.%2 h WHERE h.Tesoreria <> h.Ejercicio AND (SELECT "
                         "count(*) FROM %1.%3 n WHERE n.Ejercicio = h.Ejercicio AND n.Tesoreria = h.Tesoreria) < 2")
        : QStringLiteral("SELECT DISTINCT Tesoreria FROM %1.%2 WHERE Tesoreria <> Ejercicio");
    dao::Statement st = db.prepare(sql.arg(dao::sqlName(schema), kHoldersTable, kHighestTable));
    while (st.next())
        out.push_back(st.column(0).toString());
    return out;
}

// The left join gives a holder without a number a NULL, which count(n.Numero) skips. Holders with
// 40 and 55 give 55; if the second has no row, the counts are 2 and 1 and the result is NULL, so
// nullopt. With no holders both counts are 0 and the answer is 0.
std::optional<qint32> recordedHighest(
    dao::Database &db, const QString &schema, const fs::path &file, bool issued, const QString &year)
{
    if (!holdersKept(db, schema) || !tableKept(db, schema, kHighestTable) || !recordIsOwn(db, schema, file))
        return std::nullopt;
    // Every holder of the year's movements with its number noted, or none tells.
    const dao::Value found = db.scalar(
        QStringLiteral("SELECT CASE WHEN count(*) = count(n.Numero) THEN coalesce(max(n.Numero), 0) END FROM %1.%2 h "
                       "LEFT JOIN %1.%3 n ON n.Ejercicio = h.Ejercicio AND n.Tesoreria = h.Tesoreria AND n.In_Out = ?2 "
                       "WHERE h.Ejercicio = ?1 AND h.Tesoreria <> ?1")
            .arg(dao::sqlName(schema), kHoldersTable, kHighestTable),
        {year, QString::fromLatin1(issued ? "Out" : "In")});
    if (found.isNull())
        return std::nullopt;
    return static_cast<qint32>(found.toLong());
}

// The one-row SELECT 1 makes the joins return a row even when the holder is not named, so "not
// named" becomes 0 and NULL is left to mean "named without its number". noteHolders() writes no
// pair of a year with itself, so asking for a year's own treasury tells nothing of what it holds.
std::optional<qint32> recordedHighestOf(dao::Database &db, const QString &schema, const fs::path &file, bool issued,
    const QString &year, const QString &holder)
{
    if (!holdersKept(db, schema) || !tableKept(db, schema, kHighestTable) || !recordIsOwn(db, schema, file))
        return std::nullopt;
    // Named without its numbers, it tells nothing; not named, it holds none.
    const dao::Value found = db.scalar(
        QStringLiteral("SELECT CASE WHEN h.Tesoreria IS NULL THEN 0 ELSE n.Numero END FROM (SELECT 1) LEFT JOIN "
                       "%1.%2 h ON h.Ejercicio = ?1 AND h.Tesoreria = ?2 LEFT JOIN %1.%3 n ON n.Ejercicio = ?1 AND "
                       "n.Tesoreria = ?2 AND n.In_Out = ?3")
            .arg(dao::sqlName(schema), kHoldersTable, kHighestTable),
        {year, holder, QString::fromLatin1(issued ? "Out" : "In")});
    if (found.isNull())
        return std::nullopt;
    return static_cast<qint32>(found.toLong());
}

// Movements without a year count as the holder's own and are skipped, as are those with no invoice
// number on either side. The table must have the Ejercicio column.
std::vector<QString> invoiceYearsIn(dao::Database &db, const QString &movimientos, const QString &holder)
{
    std::vector<QString> out;
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT DISTINCT Ejercicio FROM %1 WHERE Ejercicio IS NOT NULL AND "
                                    "Ejercicio <> '' AND Ejercicio <> ? AND (FrasOut <> 0 OR FrasIn <> 0)")
                         .arg(movimientos));
    st.bind({holder});
    while (st.next())
        out.push_back(st.column(0).toString());
    return out;
}

QString holdersIn(const QString &schema)
{
    return dao::sqlName(schema) + u'.' + kHoldersTable.toString();
}

// The numbers of the years found are dropped and read anew, so they may also come down. Pairs
// whose movements have since gone are not removed.
void noteHoldersOf(dao::Database &db, const QString &schema, const QString &movimientos, const QString &holder)
{
    if (!holdersKept(db, schema))
        return;
    const std::vector<QString> years = invoiceYearsIn(db, movimientos, holder);
    noteHolders(db, holdersIn(schema), holder, years);
    noteHighest(db, holdersIn(schema), db, movimientos, holder, years);
}

// The table is not tested for: the caller has to know that the record exists.
std::vector<QString> holdersOf(dao::Database &db, const QString &holders, const QString &year)
{
    std::vector<QString> out;
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT Tesoreria FROM %1 WHERE Ejercicio = ? ORDER BY Tesoreria").arg(holders));
    st.bind({year});
    while (st.next())
        out.push_back(st.column(0).toString());
    return out;
}

// Give it the path of the copy, never of the working file, as the tables are dropped for good.
// Without kHoldersTable, holdersKept() answers false, and one transaction keeps the copy from
// ending up with part of the record.
void leaveOutHolders(const std::filesystem::path &copy)
{
    dao::Database db = dao::Database::open(copy);
    dao::Transaction t(db);
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kHoldersTable.toString());
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kReadTable.toString());
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kToCheckTable.toString());
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kToldTable.toString());
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kMarksTable.toString());
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kHighestTable.toString());
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kNoticesTable.toString());
    leaveOutUntreasured(db);
    t.commit();
}

// AUTOINCREMENT never hands out an id again, so an id read earlier cannot come to mean a later
// notice.
void createNotices(dao::Database &db, const QString &schema)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (Id INTEGER PRIMARY KEY AUTOINCREMENT, Ejercicio TEXT "
                              "NOT NULL, Aviso TEXT NOT NULL)")
                   .arg(dao::sqlName(schema), kNoticesTable));
}

// Makes the table itself, so it also works on a record that lacks it. Equal notices are not
// merged: kept twice, one is listed twice.
void keepNotice(dao::Database &db, const QString &schema, const QString &year, const QString &notice)
{
    createNotices(db, schema);
    db.execute(
        QStringLiteral("INSERT INTO %1.%2 (Ejercicio, Aviso) VALUES (?, ?)").arg(dao::sqlName(schema), kNoticesTable),
        {year, notice});
}

std::vector<Notice> noticesKept(dao::Database &db, const QString &schema)
{
    std::vector<Notice> out;
    if (!tableKept(db, schema, kNoticesTable))
        return out;
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT Id, Ejercicio, Aviso FROM %1.%2 ORDER BY Id").arg(dao::sqlName(schema), kNoticesTable));
    while (st.next())
        out.push_back({st.column(0).toLong(), st.column(1).toString(), st.column(2).toString()});
    return out;
}

// Deletes by id rather than emptying the table, so a notice added after noticesKept() was read
// stays for the next time.
void noticesSeen(dao::Database &db, const QString &schema, const std::vector<qint64> &ids)
{
    if (ids.empty() || !tableKept(db, schema, kNoticesTable))
        return;
    dao::Statement st
        = db.prepare(QStringLiteral("DELETE FROM %1.%2 WHERE Id = ?").arg(dao::sqlName(schema), kNoticesTable));
    for (const qint64 id : ids)
        st.bind({id}).execute();
}

// The max() keeps a 1 once set: noted by hand and then again with byHand false, the holder still
// counts as put there by hand until checkDone() removes the row.
void noteToCheck(dao::Database &db, const QString &schema, const QString &holder, bool byHand)
{
    db.execute(QStringLiteral("INSERT INTO %1.%2 (Tesoreria, PuestoAMano) VALUES (?1, ?2) ON CONFLICT (Tesoreria) DO "
                              "UPDATE SET PuestoAMano = max(PuestoAMano, ?2)")
                   .arg(dao::sqlName(schema), kToCheckTable),
        {holder, byHand ? 1 : 0});
}

std::vector<std::pair<QString, bool>> toCheck(dao::Database &db, const QString &schema)
{
    std::vector<std::pair<QString, bool>> out;
    if (!tableKept(db, schema, kToCheckTable))
        return out;
    dao::Statement st = db.prepare(QStringLiteral("SELECT Tesoreria, PuestoAMano FROM %1.%2 ORDER BY Tesoreria")
                                       .arg(dao::sqlName(schema), kToCheckTable));
    while (st.next())
        out.emplace_back(st.column(0).toString(), st.column(1).toLong() != 0);
    return out;
}

// Three answers: an optional holding false still means a check is due, so test for a value before
// reading it.
std::optional<bool> stillToCheck(dao::Database &db, const QString &schema, const QString &holder)
{
    if (!tableKept(db, schema, kToCheckTable))
        return std::nullopt;
    const dao::Value byHand = db.scalar(
        QStringLiteral("SELECT PuestoAMano FROM %1.%2 WHERE Tesoreria = ?").arg(dao::sqlName(schema), kToCheckTable),
        {holder});
    return byHand.isNull() ? std::nullopt : std::optional<bool>(byHand.toLong() != 0);
}

// Expects the table to be there; forgetHolder() tests for it before calling.
void checkDone(dao::Database &db, const QString &schema, const QString &holder)
{
    db.execute(
        QStringLiteral("DELETE FROM %1.%2 WHERE Tesoreria = ?").arg(dao::sqlName(schema), kToCheckTable), {holder});
}

std::vector<QString> yearsHeldBy(dao::Database &db, const QString &holders, const QString &holder)
{
    std::vector<QString> out;
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT Ejercicio FROM %1 WHERE Tesoreria = ? ORDER BY Ejercicio").arg(holders));
    st.bind({holder});
    while (st.next())
        out.push_back(st.column(0).toString());
    return out;
}

// Run it inside the caller's transaction, or a failure midway leaves the year forgotten in some
// tables only.
void forgetHolder(dao::Database &db, const QString &schema, const QString &holder)
{
    if (tableKept(db, schema, kToCheckTable))
        checkDone(db, schema, holder);
    // Here the year is that of the invoices, not of a treasury, so what was told of it can be told
    // again if the year returns.
    if (tableKept(db, schema, kToldTable))
        db.execute(
            QStringLiteral("DELETE FROM %1.%2 WHERE Ejercicio = ?").arg(dao::sqlName(schema), kToldTable), {holder});
    // Only pairs in which the year is the holder go. Those in which other treasuries hold
    // movements of its invoices stay, since these treasuries are not changed here.
    if (holdersKept(db, schema))
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Tesoreria = ?").arg(holdersIn(schema)), {holder});
    // With its stamp gone, a treasury that comes back is absent from stampsRead() and cannot pass
    // for one already read.
    if (readKept(db, schema))
        db.execute(
            QStringLiteral("DELETE FROM %1.%2 WHERE Tesoreria = ?").arg(dao::sqlName(schema), kReadTable), {holder});
    forgetMarks(db, schema, holder);
    if (tableKept(db, schema, kHighestTable))
        db.execute(
            QStringLiteral("DELETE FROM %1.%2 WHERE Tesoreria = ?").arg(dao::sqlName(schema), kHighestTable), {holder});
    forgetDeletions(db, schema, holder);
}

} // namespace store
