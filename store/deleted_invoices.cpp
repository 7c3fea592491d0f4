/*
 * Stores and reads back two kinds of note about a company's invoices: those deleted, one row each,
 * and those a year held without the treasury. The second kind takes two tables, one with the
 * invoices and one saying for which file identity the year was noted; untreasuredOf() trusts the
 * invoices only when that identity matches. The writers of notes call createDeletions() first,
 * while the readers take a missing table as nothing noted.
 */
#include "store/deleted_invoices.h"

#include "store/portfolio_sides.h"

namespace store {

namespace {

QString tableIn(const QString &schema, QStringView table)
{
    return dao::sqlName(schema) + u'.' + table.toString();
}

QString inOut(InvoiceSide side)
{
    return QString::fromLatin1(portfolioSide(side).In_Out);
}

// Text other than the received side's reads as issued, so a row always gets a side.
InvoiceSide sideOf(const QString &In_Out)
{
    return In_Out == inOut(InvoiceSide::Received) ? InvoiceSide::Received : InvoiceSide::Issued;
}

} // namespace

void createDeletions(dao::Database &db, const QString &schema)
{
    // Parte is part of the key because a number alone does not tell an invoice: number 12 of party
    // 3 and number 12 of party 7 keep a note each. Tables already there keep their rows.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, Numero "
                              "INTEGER NOT NULL, Parte INTEGER NOT NULL, Total INTEGER NOT NULL, Fila INTEGER NOT "
                              "NULL, Movimientos INTEGER NOT NULL, Saldada INTEGER NOT NULL, Marca INTEGER NOT NULL, "
                              "PRIMARY KEY (Ejercicio, In_Out, Numero, Parte))")
                   .arg(tableIn(schema, kDeletedTable)));
    // A row here marks the year as noted even when it had no such invoice, which the invoice table
    // alone could not show.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Ejercicio TEXT NOT NULL PRIMARY KEY, Archivo TEXT NOT "
                              "NULL)")
                   .arg(tableIn(schema, kUntreasuredYearsTable)));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, Numero "
                              "INTEGER NOT NULL, Parte INTEGER NOT NULL, PRIMARY KEY (Ejercicio, In_Out, Numero, "
                              "Parte))")
                   .arg(tableIn(schema, kUntreasuredTable)));
}

void noteDeleted(dao::Database &db, const QString &schema, const DeletedInvoice &invoice)
{
    createDeletions(db, schema);
    // The key leaves out the total and the flags, so an invoice deleted, brought back and deleted
    // again with another total keeps only the last note.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (In_Out, Ejercicio, Numero, Parte, Total, Fila, Movimientos, "
                              "Saldada, Marca) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(tableIn(schema, kDeletedTable)),
        {inOut(invoice.side), invoice.year, invoice.number, invoice.party, invoice.total, invoice.row ? 1 : 0,
            invoice.movements ? 1 : 0, invoice.settled ? 1 : 0, invoice.mark});
}

std::vector<DeletedInvoice> deletedOf(dao::Database &db, const QString &schema, const QString &year)
{
    std::vector<DeletedInvoice> out;
    if (!db.tableExists(kDeletedTable.toString(), schema))
        return out;
    // The columns are read by position, in the order of DeletedInvoice's fields; the year is not
    // selected, as it is the one asked for. A new column or field must keep both orders in step.
    dao::Statement st = db.prepare(QStringLiteral("SELECT In_Out, Numero, Parte, Total, Fila, Movimientos, Saldada, "
                                                  "Marca FROM %1 WHERE Ejercicio = ?")
                                       .arg(tableIn(schema, kDeletedTable)));
    st.bind({year});
    while (st.next())
        out.push_back({sideOf(st.column(0).toString()), year, static_cast<qint32>(st.column(1).toLong()),
            static_cast<qint32>(st.column(2).toLong()), st.column(3).toCurrency(), st.column(4).toLong() != 0,
            st.column(5).toLong() != 0, st.column(6).toLong() != 0, static_cast<qint32>(st.column(7).toLong())});
    return out;
}

void deletedBack(dao::Database &db, const QString &schema, const DeletedInvoice &invoice)
{
    // The table is not looked for here, so it must exist, as it does for a note that came from
    // deletedOf(). An invoice without a note deletes nothing.
    db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND In_Out = ? AND Numero = ? AND Parte = ?")
                   .arg(tableIn(schema, kDeletedTable)),
        {invoice.year, inOut(invoice.side), invoice.number, invoice.party});
}

bool untreasuredNoted(dao::Database &db, const QString &schema, const QString &year, const QString &identity)
{
    // An empty identity matches no year, whatever the table holds.
    if (identity.isEmpty() || !db.tableExists(kUntreasuredYearsTable.toString(), schema))
        return false;
    return db.scalar(QStringLiteral("SELECT Archivo FROM %1 WHERE Ejercicio = ?")
                         .arg(tableIn(schema, kUntreasuredYearsTable)),
                 {year})
               .toString()
        == identity;
}

std::optional<std::set<YearInvoice>> untreasuredOf(
    dao::Database &db, const QString &schema, const QString &year, const QString &identity)
{
    // An empty set says that the year was noted and had no such invoice; nullopt says that nothing
    // is known of it for this identity. Callers must not treat them alike.
    if (!untreasuredNoted(db, schema, year, identity) || !db.tableExists(kUntreasuredTable.toString(), schema))
        return std::nullopt;
    std::set<YearInvoice> out;
    dao::Statement st = db.prepare(QStringLiteral("SELECT In_Out, Numero, Parte FROM %1 WHERE Ejercicio = ?")
                                       .arg(tableIn(schema, kUntreasuredTable)));
    st.bind({year});
    while (st.next())
        out.insert({sideOf(st.column(0).toString()), static_cast<qint32>(st.column(1).toLong()),
            static_cast<qint32>(st.column(2).toLong())});
    return out;
}

void noteUntreasured(dao::Database &db, const QString &schema, const QString &year, const QString &identity,
    const std::vector<YearInvoice> &invoices)
{
    createDeletions(db, schema);
    // The year's earlier rows go first, or invoices no longer in the list would linger: with 3 and
    // 5 noted before and only 5 given now, 3 must not stay.
    db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(tableIn(schema, kUntreasuredTable)), {year});
    // One statement is prepared and bound again for each invoice. An invoice given twice meets the
    // primary key and is ignored, not an error.
    dao::Statement note
        = db.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (In_Out, Ejercicio, Numero, Parte) VALUES (?, ?, ?, ?)")
                         .arg(tableIn(schema, kUntreasuredTable)));
    for (const auto &[side, number, party] : invoices)
        note.bind({inOut(side), year, number, party}).execute();
    // The identity is written after the invoices it vouches for, and also when there are none; it
    // replaces the year's former identity, so a year answers for one file only.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (Ejercicio, Archivo) VALUES (?, ?)")
                   .arg(tableIn(schema, kUntreasuredYearsTable)),
        {year, identity});
}

void forgetDeletions(dao::Database &db, const QString &schema, const QString &year)
{
    // Each table is looked for on its own, and none is made just to be emptied. The invoices' rows
    // and the year's identity go together, so untreasuredOf() then answers nullopt for the year.
    for (const QStringView table : {kDeletedTable, kUntreasuredYearsTable, kUntreasuredTable})
        if (db.tableExists(table.toString(), schema))
            db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(tableIn(schema, table)), {year});
}

void leaveOutUntreasured(dao::Database &db)
{
    // The tables themselves are dropped, for every year at once, and untreasuredNoted() answers
    // false until noteUntreasured() makes them again. No schema is named, unlike elsewhere here,
    // so db is to have the copy as its own main file.
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kUntreasuredYearsTable.toString());
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kUntreasuredTable.toString());
}

} // namespace store
