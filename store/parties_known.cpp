/*
 * Keeps a record of which party of this year each party of the year before is, and which it is
 * not, in two tables of the schema the caller names. Writers create their table when it is
 * missing, while readers and deleters look for it first, so a database without the tables reads as
 * having no record. The row of Origen 0 shares a table with the real decisions, and the code that
 * reads, clears or copies rows has to keep it apart. No transaction is opened here: a caller whose
 * steps must stand or fall together holds one.
 */
#include "store/parties_known.h"

#include "store/portfolio_sides.h"

namespace store {

namespace {

// The schema is quoted as a name, while the table is put in as it stands and so must be one of the
// constants.
QString tableIn(const QString &schema, QStringView table = kPartiesKnownTable)
{
    return dao::sqlName(schema) + u'.' + table.toString();
}

QString refusedIn(const QString &schema)
{
    return tableIn(schema, kPartiesRefusedTable);
}

void createPartiesRefused(dao::Database &db, const QString &schema)
{
    // All four columns form the key, so one origin can be refused for several parties.
    db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, Origen "
                       "INTEGER NOT NULL, Parte INTEGER NOT NULL, PRIMARY KEY (In_Out, Ejercicio, Origen, Parte))")
            .arg(refusedIn(schema)));
}

QString inOut(InvoiceSide side)
{
    return QString::fromLatin1(portfolioSide(side).In_Out);
}

} // namespace

void createPartiesKnown(dao::Database &db, const QString &schema)
{
    // Destino stays out of the key: an origin has one answer for each side and year, and a later
    // note replaces it.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, Origen "
                              "INTEGER NOT NULL, Destino INTEGER NOT NULL, PRIMARY KEY (In_Out, Ejercicio, Origen))")
                   .arg(tableIn(schema)));
}

PartiesKnown partiesKnown(dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore)
{
    PartiesKnown out;
    if (!db.tableExists(kPartiesKnownTable.toString(), schema))
        return out;
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT Origen, Destino FROM %1 WHERE In_Out = ? AND Ejercicio = ?").arg(tableIn(schema)));
    st.bind({inOut(side), yearBefore});
    // Rows (0, 120), (7, 7) and (9, 0) give upTo 120 and decided {7: 7, 9: 0}; mayBeNew is then
    // true for 125 but false for 9.
    while (st.next()) {
        const qint64 origin = st.column(0).toLong();
        const qint64 destino = st.column(1).toLong();
        if (origin == 0)
            out.upTo = destino;
        else
            out.decided[origin] = destino;
    }
    if (db.tableExists(kPartiesRefusedTable.toString(), schema)) {
        dao::Statement refused = db.prepare(
            QStringLiteral("SELECT Origen, Parte FROM %1 WHERE In_Out = ? AND Ejercicio = ?").arg(refusedIn(schema)));
        refused.bind({inOut(side), yearBefore});
        while (refused.next())
            out.refused[refused.column(0).toLong()].insert(refused.column(1).toLong());
    }
    return out;
}

void noteKnownUpTo(dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore, qint64 upTo)
{
    notePartyKnown(db, schema, side, yearBefore, 0, upTo);
}

void notePartyKnown(dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore,
    qint64 origin, qint64 destino)
{
    PartyNotes(db, schema, side, yearBefore).note(origin, destino);
}

PartyNotes::PartyNotes(dao::Database &db, QString schema, InvoiceSide side, QString yearBefore)
    : m_db(db)
    , m_schema(std::move(schema))
    , m_inOut(inOut(side))
    , m_yearBefore(std::move(yearBefore))
{
}

void PartyNotes::note(qint64 origin, qint64 destino)
{
    // The table has to exist before the insert is prepared, so both wait for the first note; an
    // object that notes nothing leaves the schema untouched.
    if (!m_insert) {
        createPartiesKnown(m_db, m_schema);
        m_insert.emplace(m_db.prepare(
            QStringLiteral("INSERT OR REPLACE INTO %1 (In_Out, Ejercicio, Origen, Destino) VALUES (?, ?, ?, ?)")
                .arg(tableIn(m_schema))));
    }
    m_insert->bind({m_inOut, m_yearBefore, origin, destino}).execute();
}

void notePartyRefused(
    dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore, qint64 origin, qint64 party)
{
    createPartiesRefused(db, schema);
    // Refusing the same pair again changes nothing.
    db.execute(QStringLiteral("INSERT OR IGNORE INTO %1 (In_Out, Ejercicio, Origen, Parte) VALUES (?, ?, ?, ?)")
                   .arg(refusedIn(schema)),
        {inOut(side), yearBefore, origin, party});
}

// Rows of every year on that side go, the Origen 0 row included, so upTo reads as nullopt until it
// is noted again.
void forgetPartiesKnown(dao::Database &db, const QString &schema, InvoiceSide side)
{
    for (const QStringView table : {kPartiesKnownTable, kPartiesRefusedTable})
        if (db.tableExists(table.toString(), schema))
            db.execute(QStringLiteral("DELETE FROM %1 WHERE In_Out = ?").arg(tableIn(schema, table)), {inOut(side)});
}

void forgetPartiesKnown(dao::Database &db, const QString &schema, InvoiceSide side, const std::set<qint64> &origins,
    const std::set<qint64> &parties)
{
    const QString in = inOut(side);
    // The column goes into the SQL text unquoted, so it must be a literal; only the numbers are
    // bound.
    const auto drop = [&](QStringView table, const QString &column, const std::set<qint64> &numbers) {
        if (numbers.empty() || !db.tableExists(table.toString(), schema))
            return;
        dao::Statement st = db.prepare(
            QStringLiteral("DELETE FROM %1 WHERE In_Out = ? AND %2 = ?").arg(tableIn(schema, table), column));
        for (const qint64 n : numbers)
            st.bind({in, n}).execute();
    };
    // A 0 among origins would also remove the row that holds upTo.
    drop(kPartiesKnownTable, QStringLiteral("Origen"), origins);
    drop(kPartiesRefusedTable, QStringLiteral("Origen"), origins);
    // A party of this year brought otherwise: no word of the year before's
    // parties reaches her (the row that says up to which number the year
    // before had given, Origen 0, is no party's).
    if (!parties.empty() && db.tableExists(kPartiesKnownTable.toString(), schema)) {
        // With upTo 45 and party 45 in the set, leaving out Origen <> 0 would delete that mark,
        // and no party would count as new any more.
        dao::Statement st = db.prepare(
            QStringLiteral("DELETE FROM %1 WHERE In_Out = ? AND Origen <> 0 AND Destino = ?").arg(tableIn(schema)));
        for (const qint64 n : parties)
            st.bind({in, n}).execute();
    }
    drop(kPartiesRefusedTable, QStringLiteral("Parte"), parties);
}

qint64 highestGiven(dao::Database &db, const QString &schema, const QString &registerTable, const QString &key)
{
    // A number deleted at the top is still given: the sequence remembers it.
    if (db.tableExists(QStringLiteral("sqlite_sequence"), schema)) {
        // SQLite keeps this table only where an AUTOINCREMENT table was created, and a register
        // that never took a row may have no entry. With numbers 1 to 12 given and 12 deleted, seq
        // says 12 where max would say 11.
        const dao::Value seq
            = db.scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?").arg(dao::sqlName(schema)),
                {registerTable});
        if (!seq.isNull())
            return seq.toLong();
    }
    return db
        .scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2.%3")
                    .arg(dao::sqlName(key), dao::sqlName(schema), dao::sqlName(registerTable)))
        .toLong();
}

void knowEveryPartyCopied(dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore,
    const QString &registerTable, const QString &key)
{
    // The order matters: old rows go first, then noteKnownUpTo creates the table that the insert
    // below needs.
    forgetPartiesKnown(db, schema, side);
    noteKnownUpTo(db, schema, side, yearBefore, highestGiven(db, schema, registerTable, key));
    // Each number is written as both Origen and Destino. A register row numbered 0 is left out, as
    // it would replace the mark just noted.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (In_Out, Ejercicio, Origen, Destino) SELECT ?, ?, %2, %2 "
                              "FROM %3.%4 WHERE %2 > 0")
                   .arg(tableIn(schema), dao::sqlName(key), dao::sqlName(schema), dao::sqlName(registerTable)),
        {inOut(side), yearBefore});
}

} // namespace store
