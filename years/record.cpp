/*
 * Keeps in the database, for a year and side, which earlier year its openings follow, the rows
 * carried into it, and who the earlier year's parties are in this one. startFollowing clears a
 * side and begins it; rows and parties are then written, and passingTo or sealCarried ends the
 * work by storing a digest that carriedIntact checks later. followsOf, carriedRows and
 * partiesKnown read it back. joinAcross and splitAt rebuild the chain when a year between two
 * others goes or is put in. No transaction is opened here, so the caller's has to cover a whole
 * sequence.
 */
#include "years/record.h"

#include "shell/common/amounts.h"
#include "store/closes_moved.h"
#include "store/portfolio_sides.h"

#include <algorithm>

namespace shell {

using store::InvoiceSide;
using text::Currency;

namespace {

// For work that concerns a year as a whole: both sides share the tables and differ in In_Out.
constexpr InvoiceSide kSides[] {InvoiceSide::Issued, InvoiceSide::Received};

// For names inside SQL text; tableExists takes the bare table and schema instead.
QString tableIn(const QString &schema, QStringView table)
{
    return dao::sqlName(schema) + u'.' + table.toString();
}

QString inOut(InvoiceSide side)
{
    return QString::fromLatin1(store::portfolioSide(side).In_Out);
}

// Declared ahead for followsOf; the body stands further down beside partiesKnown, which shares it.
PartiesKnown knownOf(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year);

// The rows every table of the record keeps of a year's side.
void dropOf(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, QStringView table)
{
    // A table not made yet has nothing to drop, and a DELETE on it would fail.
    if (!db.tableExists(table.toString(), schema))
        return;
    db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND In_Out = ?").arg(tableIn(schema, table)),
        {year, inOut(side)});
}

} // namespace

// Tests the follows table alone. A true answer does not promise the other tables, hence the
// further checks in carriedRows and knownOf.
bool recordKept(dao::Database &db, const QString &schema)
{
    return db.tableExists(kFollowsTable.toString(), schema);
}

// Can be called before any write, as it returns at once when both tables are there. For the same
// reason a table added below would not reach a database that already has these two, unless the
// test changes as well.
void createRecord(dao::Database &db, const QString &schema)
{
    // Made once: the last of its tables there says all of them are.
    if (db.tableExists(kPartiesRefusedTable.toString(), schema) && db.tableExists(kFollowsTable.toString(), schema))
        return;
    store::createFollowsTable(db, schema);
    // Fila is the year a row comes from and Origen the party's number in that year, so one number
    // can occur under several years. Cierre is what was closed there and Llevado what was carried;
    // DestinoPasado and Pasado say what the next year has been given of it.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Ejercicio TEXT NOT NULL, In_Out TEXT NOT NULL, Fila TEXT "
                              "NOT NULL, Origen INTEGER NOT NULL, Cierre INTEGER NOT NULL, Destino INTEGER NOT NULL, "
                              "Llevado INTEGER NOT NULL, Motivo INTEGER NOT NULL, DestinoPasado INTEGER NOT NULL, "
                              "Pasado INTEGER NOT NULL, PRIMARY KEY (Ejercicio, In_Out, Fila, Origen))")
                   .arg(tableIn(schema, kCarriedRowsTable)));
    // One Destino for an origin: a new decision takes the place of the old one.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Ejercicio TEXT NOT NULL, In_Out TEXT NOT NULL, Origen "
                              "INTEGER NOT NULL, Destino INTEGER NOT NULL, PRIMARY KEY (Ejercicio, In_Out, Origen))")
                   .arg(tableIn(schema, kPartiesKnownTable)));
    // Parte belongs to the key, so an origin can be refused several parties, each pair being
    // stored once.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Ejercicio TEXT NOT NULL, In_Out TEXT NOT NULL, Origen "
                              "INTEGER NOT NULL, Parte INTEGER NOT NULL, PRIMARY KEY (Ejercicio, In_Out, Origen, "
                              "Parte))")
                   .arg(tableIn(schema, kPartiesRefusedTable)));
}

// Gives back one shared QString for equal years. The many row keys of a year then point to the
// same text instead of each holding its own, since copying a QString shares its data. The list is
// kept per thread and needs no lock.
QString yearKept(const QString &year)
{
    thread_local std::vector<QString> kept;
    for (const QString &k : kept)
        if (k == year)
            return k;
    // Emptied when a 66th different year would come in. Strings already handed out hold their own
    // reference to their data, so they stay valid.
    if (kept.size() > 64)
        kept.clear();
    return kept.emplace_back(year);
}

// Loads what the record says of a year's side except its carried rows. No value means that the
// year follows nothing, which is not the same as a Follows with empty fields.
std::optional<Follows> followsOf(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year)
{
    if (!recordKept(db, schema))
        return std::nullopt;
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT Anterior, Hasta, Enteras, Siguiente, Huella FROM %1 WHERE Ejercicio = ? AND In_Out = ?")
            .arg(tableIn(schema, kFollowsTable)));
    st.bind({year, inOut(side)});
    if (!st.next())
        return std::nullopt;
    Follows out;
    out.before = st.column(0).toString();
    // Held apart for now, since out.known is replaced whole by knownOf, which does not read Hasta.
    const std::optional<qint64> upTo = st.column(1).isNull() ? std::nullopt : std::optional(st.column(1).toLong());
    out.wholeUnits = st.column(2).toLong() != 0;
    out.passedTo = st.column(3).toString();
    out.digest = st.column(4).toString();
    st.reset();
    out.known = knownOf(db, schema, side, year);
    out.known.upTo = upTo;
    return out;
}

// Reads one column and spares the parties that followsOf loads. The text is empty where there is
// no record.
QString yearFollowed(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year)
{
    if (!recordKept(db, schema))
        return {};
    return db
        .scalar(QStringLiteral("SELECT Anterior FROM %1 WHERE Ejercicio = ? AND In_Out = ?")
                    .arg(tableIn(schema, kFollowsTable)),
            {year, inOut(side)})
        .toString();
}

// Maps a year to the one it follows, say 2017 to 2015. The result is a copy, so joinAcross can
// rewrite the record while it goes through it.
std::map<QString, QString> followedYears(dao::Database &db, const QString &schema, InvoiceSide side)
{
    std::map<QString, QString> out;
    if (!recordKept(db, schema))
        return out;
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT Ejercicio, Anterior FROM %1 WHERE In_Out = ?").arg(tableIn(schema, kFollowsTable)));
    st.bind({inOut(side)});
    while (st.next())
        out.emplace(st.column(0).toString(), st.column(1).toString());
    return out;
}

// Wipes first: whatever the side followed before, its rows, pairs and refusals are gone after this
// call. Read what is to be kept beforehand, write it afterwards, then seal.
void startFollowing(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year,
    const QString &before, bool wholeUnits, std::optional<qint64> upTo)
{
    createRecord(db, schema);
    for (const QStringView table : {kFollowsTable, kCarriedRowsTable, kPartiesKnownTable, kPartiesRefusedTable})
        dropOf(db, schema, side, year, table);
    // Siguiente starts empty, so a year that had passed its rows on needs passingTo to put the
    // name back. Hasta is null where there is no upTo.
    db.execute(QStringLiteral("INSERT INTO %1 (Ejercicio, In_Out, Anterior, Hasta, Enteras, Siguiente, Huella) VALUES "
                              "(?, ?, ?, ?, ?, '', '')")
                   .arg(tableIn(schema, kFollowsTable)),
        {year, inOut(side), before, upTo ? dao::Value(*upTo) : dao::Value(), qint64(wholeUnits ? 1 : 0)});
    // Seals a side without rows, as 0|0|0|0|0|0. Rows written later no longer agree with it until
    // the side is sealed again.
    sealCarried(db, schema, side, year);
}

// Afterwards followsOf gives no value for this side. Other years that follow this one are not
// touched.
void stopFollowing(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year)
{
    if (!recordKept(db, schema))
        return;
    for (const QStringView table : {kFollowsTable, kCarriedRowsTable, kPartiesKnownTable, kPartiesRefusedTable})
        dropOf(db, schema, side, year, table);
}

// Clears both sides of the year but not the years that follow it, which is why joinAcross sees to
// those first.
void forgetFollowing(dao::Database &db, const QString &schema, const QString &year)
{
    if (!recordKept(db, schema))
        return;
    for (const InvoiceSide side : kSides)
        for (const QStringView table : {kFollowsTable, kCarriedRowsTable, kPartiesKnownTable, kPartiesRefusedTable})
            dropOf(db, schema, side, year, table);
}

// Gives the rows of all source years, not just of the year followed; the first half of the key
// tells them apart. The map is empty where there is no record.
CarryRows carriedRows(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year)
{
    CarryRows rows;
    if (!recordKept(db, schema))
        return rows;
    if (!db.tableExists(kCarriedRowsTable.toString(), schema))
        return rows;
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT Fila, Origen, Cierre, Destino, Llevado, Motivo, DestinoPasado, "
                                    "Pasado FROM %1 WHERE Ejercicio = ? AND In_Out = ?")
                         .arg(tableIn(schema, kCarriedRowsTable)));
    st.bind({year, inOut(side)});
    // The values go in the order of Carried's fields: close, party, amount carried, reason, party
    // passed to, amount passed.
    while (st.next())
        rows[{yearKept(st.column(0).toString()), st.column(1).toLong()}]
            = {st.column(2).toCurrency(), st.column(3).toLong(), st.column(4).toCurrency(),
                static_cast<int>(st.column(5).toLong()), st.column(6).toLong(), st.column(7).toCurrency()};
    return rows;
}

// Keeps a reference to the database, which must outlive the writer. The tables are made here,
// before a first use prepares a statement on them.
CarriedWriter::CarriedWriter(dao::Database &db, const QString &schema, InvoiceSide side, QString year)
    : m_db(db)
    , m_table(tableIn(schema, kCarriedRowsTable))
    , m_inOut(inOut(side))
    , m_year(std::move(year))
{
    createRecord(db, schema);
}

// Replaces a row with the same key, and prepares its statement once for all calls. The digest is
// not touched: after the last write the side has to be sealed, or carriedIntact will find that
// rows and digest differ.
void CarriedWriter::write(const CarryKey &key, const Carried &row)
{
    if (!m_write)
        m_write.emplace(
            m_db.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (Ejercicio, In_Out, Fila, Origen, Cierre, "
                                        "Destino, Llevado, Motivo, DestinoPasado, Pasado) VALUES (?, ?, ?, "
                                        "?, ?, ?, ?, ?, ?, ?)")
                             .arg(m_table)));
    m_write
        ->bind({m_year, m_inOut, key.first, key.second, row.cierre, row.destino, row.llevado, qint64(row.motivo),
            row.passedTo, row.passed})
        .execute();
}

// Leaves the stored digest as it was, so this too calls for a new seal.
void CarriedWriter::drop(const CarryKey &key)
{
    if (!m_drop)
        m_drop.emplace(
            m_db.prepare(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND In_Out = ? AND Fila = ? AND Origen = ?")
                             .arg(m_table)));
    m_drop->bind({m_year, m_inOut, key.first, key.second}).execute();
}

// Takes away the side's rows but leaves its follows row and known parties, unlike stopFollowing.
void CarriedWriter::dropAll()
{
    m_db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND In_Out = ?").arg(m_table), {m_year, m_inOut});
}

// Adds to what is stored: a row that is missing from `rows` stays. Callers that want these rows
// alone call startFollowing first.
void writeCarried(
    dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, const CarryRows &rows)
{
    CarriedWriter write(db, schema, side, year);
    for (const auto &[key, row] : rows)
        write.write(key, row);
}

// Records on the rows of `year` what the year after it, `next`, has now been given of them.
// `whole` takes in all rows; otherwise `parties` holds the numbers in `year` whose closes were
// passed on. The amounts come from `read`, not from the database, so changes made since that read
// are not counted as passed.
void notePassed(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, const QString &next,
    const CarryRows &read, bool whole, const std::set<qint64> &parties)
{
    if (!recordKept(db, schema))
        return;
    createRecord(db, schema);
    dao::Statement st = db.prepare(QStringLiteral("UPDATE %1 SET DestinoPasado = ?, Pasado = ? WHERE Ejercicio = ? AND "
                                                  "In_Out = ? AND Fila = ? AND Origen = ?")
                                       .arg(tableIn(schema, kCarriedRowsTable)));
    const QString side_ = inOut(side);
    // What the rows passed on to another year (a step cut before it told)
    // is taken as passed whole to this one.
    const bool stale = db.scalar(QStringLiteral("SELECT Siguiente FROM %1 WHERE Ejercicio = ? AND In_Out = ?")
                                     .arg(tableIn(schema, kFollowsTable)),
                             {year, side_})
                           .toString()
        != next;
    for (const auto &[key, row] : read) {
        // A row to party 5 with 120 carried and 100 passed gets 120 passed when 5 is among the
        // parties. If the row has since gone over to party 7 and 5 alone is among them, it becomes
        // 7 with zero: the close of 5 no longer includes it and that of 7 has not been passed on
        // yet. Rows that touch none of the parties keep their values.
        qint64 to = stale ? row.destino : row.passedTo;
        Currency amount = stale ? row.llevado : row.passed;
        if (whole || (row.destino > 0 && parties.count(row.destino))) {
            to = row.destino;
            amount = row.llevado;
        } else if (row.passedTo > 0 && parties.count(row.passedTo)) {
            // Its party's close passed on without it: the year after holds nothing of it.
            to = row.destino;
            amount = Currency();
        }
        // Compared with the row as read, so an unchanged row costs no write, while a stale one is
        // written with its replaced values.
        if (to != row.passedTo || amount != row.passed)
            st.bind({to, amount, year, side_, key.first, key.second}).execute();
    }
    // Runs even when no row changed, to name `next`. It also seals again, which the new passed
    // amounts need, being part of the digest.
    passingTo(db, schema, side, year, next);
}

// Names the next year and then seals from the stored rows. Called after the last write to them, it
// makes a separate sealCarried needless.
void passingTo(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, const QString &next)
{
    db.execute(QStringLiteral("UPDATE %1 SET Siguiente = ? WHERE Ejercicio = ? AND In_Out = ?")
                   .arg(tableIn(schema, kFollowsTable)),
        {next, year, inOut(side)});
    sealCarried(db, schema, side, year);
}

// The digest is made of sums, so the order in which rows are added plays no part.
CarriedDigest::CarriedDigest(const CarryRows &rows)
{
    for (const auto &[key, row] : rows)
        add(key, row);
}

// Counts a row in with sign 1 and out with -1, so a digest can follow single changes without going
// through all the rows again.
void CarriedDigest::take(const CarryKey &key, const Carried &row, int sign)
{
    // Unsigned arithmetic wraps at 2^64 and -1 becomes 2^64 - 1, so adding 5 and then taking 5 out
    // gives back exactly the former sum, also after an overflow or with negative amounts.
    const auto sum = [sign](quint64 &to, qint64 v) { to += static_cast<quint64>(sign) * static_cast<quint64>(v); };
    sum(m_count, 1);
    // The year is multiplied in so that equal numbers of two years count differently: party 12 of
    // 2016 adds 2016 * 1000003 + 12 = 2016006060.
    sum(m_origin, key.second + key.first.toLongLong() * 1000003);
    sum(m_destino, row.destino);
    sum(m_llevado, row.llevado.raw());
    // The factor makes the party count as well as the amount: a raw 100 passed to party 3 adds 100
    // + 23757 = 23857, and passed to party 4 it adds 31776.
    sum(m_passed, row.passed.raw() + row.passedTo * 7919);
    // The reason is added to the close, so a change of Motivo alone alters the digest too.
    sum(m_cierre, row.cierre.raw() + row.motivo);
}

// Stored in Huella and compared as text, so another order of the sums or another separator would
// make the digests already stored disagree. It is not empty even for no rows, which leaves the
// empty text free for a side not sealed.
QString CarriedDigest::text() const
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(m_count)
        .arg(m_origin)
        .arg(m_destino)
        .arg(m_llevado)
        .arg(m_passed)
        .arg(m_cierre);
}

// Reads the rows back from the database, so the digest speaks for what is stored and not for what
// a caller holds.
void sealCarried(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year)
{
    sealCarried(db, schema, side, year, CarriedDigest(carriedRows(db, schema, side, year)));
}

// For a caller that has the digest at hand. It is stored unchecked, so it must cover all rows of
// the side. For a year that follows nothing there is no row to update, and nothing changes.
void sealCarried(
    dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, const CarriedDigest &digest)
{
    createRecord(db, schema);
    db.execute(QStringLiteral("UPDATE %1 SET Huella = ? WHERE Ejercicio = ? AND In_Out = ?")
                   .arg(tableIn(schema, kFollowsTable)),
        {digest.text(), year, inOut(side)});
}

// `rows` has to be the whole side as carriedRows gives it; a part of it would give other sums and
// look altered. The parties known and refused are outside this check.
bool carriedIntact(const Follows &follows, const CarryRows &rows)
{
    // Never sealed (begun from nothing by the treasury's set-up): nothing to hold it to yet.
    return follows.digest.isEmpty() || follows.digest == CarriedDigest(rows).text();
}

namespace {

// The parties decided and refused alone.
PartiesKnown knownOf(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year)
{
    PartiesKnown out;
    if (!db.tableExists(kPartiesKnownTable.toString(), schema))
        return out;
    dao::Statement st = db.prepare(QStringLiteral("SELECT Origen, Destino FROM %1 WHERE Ejercicio = ? AND In_Out = ?")
                                       .arg(tableIn(schema, kPartiesKnownTable)));
    st.bind({year, inOut(side)});
    while (st.next())
        out.decided[st.column(0).toLong()] = st.column(1).toLong();
    dao::Statement refused
        = db.prepare(QStringLiteral("SELECT Origen, Parte FROM %1 WHERE Ejercicio = ? AND In_Out = ?")
                         .arg(tableIn(schema, kPartiesRefusedTable)));
    refused.bind({year, inOut(side)});
    while (refused.next())
        out.refused[refused.column(0).toLong()].insert(refused.column(1).toLong());
    return out;
}

} // namespace

// Gives the pairs and refusals even of a year that follows nothing, where followsOf has no value.
PartiesKnown partiesKnown(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year)
{
    if (!recordKept(db, schema))
        return {};
    PartiesKnown out = knownOf(db, schema, side, year);
    const dao::Value upTo = db.scalar(
        QStringLiteral("SELECT Hasta FROM %1 WHERE Ejercicio = ? AND In_Out = ?").arg(tableIn(schema, kFollowsTable)),
        {year, inOut(side)});
    if (!upTo.isNull())
        out.upTo = upTo.toLong();
    return out;
}

// Reads each table once for the whole side, in place of separate queries for every year.
std::map<QString, PartiesKnown> everyPartiesKnown(dao::Database &db, const QString &schema, InvoiceSide side)
{
    std::map<QString, PartiesKnown> out;
    if (!recordKept(db, schema))
        return out;
    dao::Statement follows = db.prepare(
        QStringLiteral("SELECT Ejercicio, Hasta FROM %1 WHERE In_Out = ?").arg(tableIn(schema, kFollowsTable)));
    follows.bind({inOut(side)});
    while (follows.next()) {
        // Makes the entry even when Hasta is null, so a year that follows another appears though
        // nothing is known of its parties.
        PartiesKnown &k = out[follows.column(0).toString()];
        if (!follows.column(1).isNull())
            k.upTo = follows.column(1).toLong();
    }
    if (db.tableExists(kPartiesKnownTable.toString(), schema)) {
        dao::Statement st = db.prepare(QStringLiteral("SELECT Ejercicio, Origen, Destino FROM %1 WHERE In_Out = ?")
                                           .arg(tableIn(schema, kPartiesKnownTable)));
        st.bind({inOut(side)});
        while (st.next())
            out[st.column(0).toString()].decided[st.column(1).toLong()] = st.column(2).toLong();
    }
    if (db.tableExists(kPartiesRefusedTable.toString(), schema)) {
        dao::Statement st = db.prepare(QStringLiteral("SELECT Ejercicio, Origen, Parte FROM %1 WHERE In_Out = ?")
                                           .arg(tableIn(schema, kPartiesRefusedTable)));
        st.bind({inOut(side)});
        while (st.next())
            out[st.column(0).toString()].refused[st.column(1).toLong()].insert(st.column(2).toLong());
    }
    return out;
}

// For a single pair. To note many, keep one PartyNotes and with it the prepared statement, as
// noteKnown does.
void notePartyKnown(
    dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, qint64 origin, qint64 destino)
{
    PartyNotes(db, schema, side, year).note(origin, destino);
}

// Keeps a reference to the database, and makes the tables before note() prepares its insert.
PartyNotes::PartyNotes(dao::Database &db, const QString &schema, InvoiceSide side, QString year)
    : m_db(db)
    , m_table(tableIn(schema, kPartiesKnownTable))
    , m_inOut(inOut(side))
    , m_year(std::move(year))
{
    createRecord(db, schema);
}

// A later destino for the same origin replaces the earlier one. No new seal is needed, as the
// digest covers the carried rows alone.
void PartyNotes::note(qint64 origin, qint64 destino)
{
    if (!m_insert)
        m_insert.emplace(m_db.prepare(
            QStringLiteral("INSERT OR REPLACE INTO %1 (Ejercicio, In_Out, Origen, Destino) VALUES (?, ?, ?, ?)")
                .arg(m_table)));
    m_insert->bind({m_year, m_inOut, origin, destino}).execute();
}

// A pair already stored is left as it is, so refusing the same party twice changes nothing.
void notePartyRefused(
    dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, qint64 origin, qint64 party)
{
    createRecord(db, schema);
    db.execute(QStringLiteral("INSERT OR IGNORE INTO %1 (Ejercicio, In_Out, Origen, Parte) VALUES (?, ?, ?, ?)")
                   .arg(tableIn(schema, kPartiesRefusedTable)),
        {year, inOut(side), origin, party});
}

// Adds to the pairs and refusals already stored. known.upTo is not written here: it goes in
// through startFollowing or noteKnownUpTo.
void noteKnown(
    dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, const PartiesKnown &known)
{
    PartyNotes notes(db, schema, side, year);
    for (const auto &[origin, party] : known.decided)
        notes.note(origin, party);
    for (const auto &[origin, parties] : known.refused)
        for (const qint64 party : parties)
            notePartyRefused(db, schema, side, year, origin, party);
}

// Updates the follows row in place, so the year must follow another already and the table must
// exist. No value writes null.
void noteKnownUpTo(
    dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, std::optional<qint64> upTo)
{
    db.execute(QStringLiteral("UPDATE %1 SET Hasta = ? WHERE Ejercicio = ? AND In_Out = ?")
                   .arg(tableIn(schema, kFollowsTable)),
        {upTo ? dao::Value(*upTo) : dao::Value(), year, inOut(side)});
}

// `origins` are numbers of the year before and `parties` numbers of this year. With origins {12}
// and parties {30}, all that was said of 12 goes, and so does any pair leading to 30 or refusal of
// 30, whatever its origin.
void forgetPartiesKnown(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year,
    const std::set<qint64> &origins, const std::set<qint64> &parties)
{
    if (!recordKept(db, schema))
        return;
    const QString in = inOut(side);
    // The column is put into the SQL text because a name cannot be bound; the numbers are bound.
    // An empty set leaves its table alone.
    const auto drop = [&](QStringView table, const QString &column, const std::set<qint64> &numbers) {
        if (numbers.empty() || !db.tableExists(table.toString(), schema))
            return;
        dao::Statement st = db.prepare(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND In_Out = ? AND %2 = ?")
                                           .arg(tableIn(schema, table), column));
        for (const qint64 n : numbers)
            st.bind({year, in, n}).execute();
    };
    drop(kPartiesKnownTable, QStringLiteral("Origen"), origins);
    drop(kPartiesRefusedTable, QStringLiteral("Origen"), origins);
    // A party of this year brought otherwise: no word of the year before's
    // parties reaches her.
    drop(kPartiesKnownTable, QStringLiteral("Destino"), parties);
    drop(kPartiesRefusedTable, QStringLiteral("Parte"), parties);
}

// For a register that is a copy: each party is paired with her own number, 1 to 1, 2 to 2. Numbers
// of 0 or below are left out, since they stand for no party here. Earlier pairs and refusals of
// the side are dropped first. The table of pairs must exist already, as nothing here makes it.
void knowEveryPartyCopied(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year,
    const QString &registerSchema, const QString &registerTable, const QString &key)
{
    dropOf(db, schema, side, year, kPartiesKnownTable);
    dropOf(db, schema, side, year, kPartiesRefusedTable);
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (Ejercicio, In_Out, Origen, Destino) SELECT ?, ?, %2, %2 "
                              "FROM %3.%4 WHERE %2 > 0")
                   .arg(tableIn(schema, kPartiesKnownTable), dao::sqlName(key), dao::sqlName(registerSchema),
                       dao::sqlName(registerTable)),
        {year, inOut(side)});
}

namespace {

// Who a party of the year `mid` is in the year after it, as that year's
// record says: its carried row's party, else its known party; kFindAgain
// where neither tells.
qint64 partyAfter(const CarryRows &after, const PartiesKnown &known, const QString &mid, qint64 party)
{
    // Handed back as they are: 0 is nobody in the next year too, and a party still to be found has
    // no number to look up.
    if (party == 0 || party == kFindAgain)
        return party;
    // A row that says 0 counts as an answer, and nobody is returned. The decided pairs are asked
    // when there is no row or when it says kFindAgain.
    if (const auto it = after.find({yearKept(mid), party}); it != after.end() && it->second.destino != kFindAgain)
        return it->second.destino;
    if (const auto it = known.decided.find(party); it != known.decided.end())
        return it->second;
    return kFindAgain;
}

// One side of a year going from between `before` and `after`.
void joinSide(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, const Follows &gone,
    const Follows &next, const QString &after)
{
    // Both sets are read now because startFollowing, further down, drops those of the year after.
    const CarryRows first = carriedRows(db, schema, side, year); // the gone year's of before's parties
    const CarryRows second = carriedRows(db, schema, side, after); // after's of the gone year's
    const auto toAfter
        = [&](Currency c) { return gone.wholeUnits == next.wholeUnits ? c : fromOtherCurrency(c, next.wholeUnits); };
    // What its rows passed on speaks of another year (a step cut before it
    // told): taken as passed whole, as the year after was carried them.
    const bool passedKnown = gone.passedTo == after;
    CarryRows joined;
    for (const auto &[key, row] : first) {
        Carried r = row;
        if (!passedKnown) {
            r.passedTo = r.destino;
            r.passed = r.llevado;
        }
        if (key.first != gone.before) {
            // What nobody of the year before is stays in sight, nobody's.
            if (r.llevado != Currency())
                joined[{yearKept(key.first), key.second}] = {r.cierre, 0, toAfter(r.llevado), r.motivo, 0, Currency()};
            continue;
        }
        // What after reflects of it: nothing passed on, nothing joined; the
        // next carry of the year before gives it whole.
        if (r.passedTo == 0 || r.passed == Currency())
            continue;
        Carried j;
        // The close is kept as it was, while llevado takes what was passed on and not what the
        // gone year was carried. With 500 closed and 450 passed on in one currency, the new row
        // says 500 and 450, which leaves 50 for a later carry.
        j.cierre = r.cierre;
        j.llevado = toAfter(r.passed);
        // The row the year after has for the party through which the amount went. Without a
        // positive passedTo there is none to look for.
        const auto via = r.passedTo > 0 ? second.find({yearKept(year), r.passedTo}) : second.end();
        j.destino = partyAfter(second, next.known, year, r.passedTo);
        if (via != second.end() && via->second.destino == 0)
            j.motivo = via->second.motivo;
        // What the year after `after` reflects of it goes as after's own row went.
        if (via == second.end() || via->second.passedWhole()) {
            // With no such row, or one passed on whole, the joined row counts as passed on whole
            // too. If that row passed nothing, neither branch runs and the fields keep their
            // initial values.
            j.passedTo = j.destino;
            j.passed = j.llevado;
        } else if (!via->second.passesNothing()) {
            // Passed on in part: taken as passed, through the party it went.
            j.passedTo = via->second.passedTo;
            j.passed = j.llevado;
        }
        joined[{yearKept(gone.before), key.second}] = j;
    }
    // Who is who, composed through the gone year.
    PartiesKnown known;
    known.upTo = gone.known.upTo;
    // Two pairs become one: 12 to 20 in the gone year and 20 to 31 in the year after give 12 to
    // 31. A pair whose second half is not known is left out, while a decided 0 stays 0.
    for (const auto &[origin, mid] : gone.known.decided)
        if (const qint64 party = partyAfter(second, next.known, year, mid); party != kFindAgain)
            known.decided[origin] = party;
    // Refusals are taken across in the same way: if 12 was refused 21, and 21 is 33 in the year
    // after, 12 is refused 33.
    for (const auto &[origin, refusedMid] : gone.known.refused)
        for (const qint64 mid : refusedMid)
            if (const qint64 party = partyAfter(second, next.known, year, mid); party > 0)
                known.refused[origin].insert(party);
    // What the year after refused the middle party holds for the origin as well: 12 is 20 and 20
    // was refused 40, so 12 is refused 40.
    for (const auto &[origin, mid] : gone.known.decided)
        if (const auto it = next.known.refused.find(mid); it != next.known.refused.end())
            known.refused[origin].insert(it->second.begin(), it->second.end());

    // From here on the old record of the year after exists only in `second` and `next`. It keeps
    // its own whole-units setting, while the year followed and upTo come from the gone year.
    startFollowing(db, schema, side, after, gone.before, next.wholeUnits, known.upTo);
    writeCarried(db, schema, side, after, joined);
    noteKnown(db, schema, side, after, known);
    // What they passed on speaks of the year after's own year after, as its rows did.
    passingTo(db, schema, side, after, next.passedTo);
    // What moved of the year before since it was last carried into the gone
    // year reaches after with the next read, and so does who each is now.
    store::noteClosesMoved(db, schema, side, gone.before);
}

} // namespace

// Called for a year that goes. The years that followed it are tied to the one it followed itself,
// and then its own record and notes are dropped.
void joinAcross(dao::Database &db, const QString &schema, const QString &year)
{
    if (recordKept(db, schema)) {
        for (const InvoiceSide side : kSides) {
            const std::optional<Follows> gone = followsOf(db, schema, side, year);
            for (const auto &[after, before] : followedYears(db, schema, side)) {
                if (before != year || after == year)
                    continue;
                // It followed the gone year: it follows what that one followed, or nothing.
                if (gone)
                    joinSide(db, schema, side, year, *gone, *followsOf(db, schema, side, after), after);
                else
                    stopFollowing(db, schema, side, after);
            }
        }
        // After both sides have been joined, because joinSide still reads the rows of the going
        // year.
        forgetFollowing(db, schema, year);
    }
    // Done even where there is no record, as the notes of moved closes are kept apart from it.
    store::dropClosesMoved(db, schema, year);
}

// The reverse of joinAcross: `year` has been put in between `before` and `after`. A side is split
// when both of them follow `before` at this point, so the new year's own following must be in the
// record first; any other side is left as it is.
void splitAt(dao::Database &db, const QString &schema, const QString &year, const QString &before, const QString &after)
{
    if (!recordKept(db, schema))
        return;
    for (const InvoiceSide side : kSides) {
        const std::optional<Follows> next = followsOf(db, schema, side, after);
        const std::optional<Follows> made = followsOf(db, schema, side, year);
        if (!next || next->before != before || !made || made->before != before)
            continue;
        CarryRows rows = carriedRows(db, schema, side, after);
        CarryRows mine = carriedRows(db, schema, side, year);
        // Each party of before is the year's of its number (its register a
        // copy of before's): after's rows of them are its rows of the year's.
        CarryRows rekeyed;
        // With 2016 put in after 2015, the row under (2015, 12) moves to (2016, 12). Rows from
        // earlier years keep their key.
        for (auto &[key, row] : rows) {
            if (key.first == before)
                rekeyed[{yearKept(year), key.second}] = row;
            else
                rekeyed[key] = row;
        }
        // What after reflects of the year's rows is what it was carried of
        // before's parties: passed on through the year's party of their number.
        const auto fromAfter = [&](Currency c) {
            // The rows of `after` hold amounts in its own currency, while what the new year passed
            // on is kept in the new year's.
            return made->wholeUnits == next->wholeUnits ? c : fromOtherCurrency(c, made->wholeUnits);
        };
        // Reset first, so that rows of earlier years, and rows with no match in the year after,
        // count as having passed nothing.
        for (auto &[key, row] : mine) {
            row.passedTo = 0;
            row.passed = Currency();
            if (key.first != before)
                continue;
            // Looked up by destino, the party's number in the new year. If the row goes to 12 and
            // the year after was carried 300 of 12, it has passed 300 to 12, whatever amount the
            // new year itself was carried.
            if (const auto it = rekeyed.find({yearKept(year), row.destino}); it != rekeyed.end() && row.destino > 0) {
                row.passedTo = row.destino;
                row.passed = fromAfter(it->second.llevado);
            }
        }
        // The pairs and refusals hold unchanged, since an origin has the same number in the new
        // year as in `before`.
        const PartiesKnown known = next->known;
        // Clears the side before it is written again. passingTo comes last, as it puts back the
        // next year that this call empties and seals the finished rows.
        startFollowing(db, schema, side, after, year, next->wholeUnits, known.upTo);
        writeCarried(db, schema, side, after, rekeyed);
        noteKnown(db, schema, side, after, known);
        passingTo(db, schema, side, after, next->passedTo);
        // No clearing is needed here: the same keys are written back with nothing but their passed
        // part changed, and the new year's follows row stays.
        writeCarried(db, schema, side, year, mine);
        passingTo(db, schema, side, year, after);
        // The year before passes on to the year now: taken as passed whole,
        // as the year was made from what it closed (the creation, where it
        // split them, says what it read).
        if (const std::optional<Follows> prior = followsOf(db, schema, side, before))
            notePassed(db, schema, side, before, year, carriedRows(db, schema, side, before), true, {});
        // After moves, at the next read, by what the year closes now less
        // what it was carried of before.
        store::noteClosesMoved(db, schema, side, year);
    }
}

} // namespace shell
