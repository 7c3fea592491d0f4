#include "store/parties_known.h"

#include "store/portfolio_sides.h"

namespace store {

namespace {

QString tableIn(const QString &schema)
{
    return dao::sqlName(schema) + u'.' + kPartiesKnownTable.toString();
}

QString inOut(InvoiceSide side)
{
    return QString::fromLatin1(portfolioSide(side).In_Out);
}

} // namespace

void createPartiesKnown(dao::Database &db, const QString &schema)
{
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
    while (st.next()) {
        const qint64 origin = st.column(0).toLong();
        const qint64 destino = st.column(1).toLong();
        if (origin == 0)
            out.upTo = destino;
        else
            out.decided[origin] = destino;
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
    createPartiesKnown(db, schema);
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (In_Out, Ejercicio, Origen, Destino) VALUES (?, ?, ?, ?)")
                   .arg(tableIn(schema)),
        {inOut(side), yearBefore, origin, destino});
}

void forgetPartiesKnown(dao::Database &db, const QString &schema, InvoiceSide side)
{
    if (db.tableExists(kPartiesKnownTable.toString(), schema))
        db.execute(QStringLiteral("DELETE FROM %1 WHERE In_Out = ?").arg(tableIn(schema)), {inOut(side)});
}

qint64 highestGiven(dao::Database &db, const QString &schema, const QString &registerTable, const QString &key)
{
    // A number deleted at the top is still given: the sequence remembers it.
    if (db.tableExists(QStringLiteral("sqlite_sequence"), schema)) {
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
    forgetPartiesKnown(db, schema, side);
    noteKnownUpTo(db, schema, side, yearBefore, highestGiven(db, schema, registerTable, key));
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (In_Out, Ejercicio, Origen, Destino) SELECT ?, ?, %2, %2 "
                              "FROM %3.%4 WHERE %2 > 0")
                   .arg(tableIn(schema), dao::sqlName(key), dao::sqlName(schema), dao::sqlName(registerTable)),
        {inOut(side), yearBefore});
}

} // namespace store
