/*
 * Builds the SQL text, and the parameters that go with it, by which an invoice is matched to its
 * rows among the movements and in the portfolio, and runs the small queries that rest on them:
 * amounts settled, highest numbers, whether a number is held. The side picks the column names
 * through portfolioSide() and the sign of the sums. Conditions and parameter lists are built
 * apart, so their order must stay the same in both. Movement tables may lack some columns; callers
 * ask for them first and pass the answer on as withYear.
 */
#include "store/invoice_rows.h"

#include "store/portfolio_sides.h"

namespace store {

namespace {

QLatin1String numberField(InvoiceSide side)
{
    return QLatin1String(portfolioSide(side).invoiceField);
}

QLatin1String partyField(InvoiceSide side)
{
    return QLatin1String(portfolioSide(side).partyField);
}

// The movements of an invoice: its number (never 0), its party on the
// number's index, and its year, a movement without one counting as the
// year of the file that holds it.
QString movementsOf(
    InvoiceSide side, const QString &prefix, const QString &year, const InvoiceKey &key, const QString &openYear)
{
    // The unary plus keeps SQLite from using an index on the party, leaving the number to lead the
    // search. The one arg() call fills all eight places in a single pass, so a percent sign inside
    // a value is not taken for a place.
    return QStringLiteral("%1%2 = %4 AND %1%2 <> 0 AND +%1%3 = %5 AND coalesce(nullif(%6, ''), %7) = %8")
        .arg(prefix, numberField(side), partyField(side), key.number, key.party, year, openYear, key.year);
}

} // namespace

QString movementsOfInvoice(InvoiceSide side, bool withYear)
{
    // The same values either way: without the column, the file's own year is the movement's.
    const QString any = QStringLiteral("?");
    // With NULL for the column, the year test comes down to openYear = year, so the same four
    // parameters are bound in both forms.
    return movementsOf(side, QString(), QLatin1String(withYear ? "Ejercicio" : "NULL"), {any, any, any}, any);
}

QString movementsOfInvoice(InvoiceSide side, const QString &m, const InvoiceKey &key, const QString &openYear)
{
    // The key's parts and openYear go in as SQL text, unquoted here: columns, placeholders or
    // ready literals. The table behind m must have Ejercicio, or the statement does not prepare.
    return movementsOf(side, m + QLatin1Char('.'), m + QLatin1String(".Ejercicio"), key, openYear);
}

QString settledSum(InvoiceSide side, const QString &m)
{
    const QString d = QStringLiteral("coalesce(sum(%1.D), 0)").arg(m);
    const QString h = QStringLiteral("coalesce(sum(%1.H), 0)").arg(m);
    // Issued invoices are settled by D less H, received ones by H less D: with D 30 and H 100, a
    // received invoice gives 70.
    return side == InvoiceSide::Issued ? d + QLatin1String(" - ") + h : h + QLatin1String(" - ") + d;
}

dao::Params movementsOfInvoice(qint32 number, qint32 party, const QString &year, const QString &openYear)
{
    // The open year comes before the invoice's year, as the placeholders stand in the condition,
    // though the arguments come the other way round.
    return {number, party, openYear, year};
}

namespace {

bool tableHasColumn(dao::Database &db, const QString &schema, const QString &table, const QString &column)
{
    // Table and schema are bound as values, so they need no quoting; a table that does not exist
    // yields no rows, hence false.
    return db.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info(?, ?) WHERE name = ? COLLATE NOCASE"),
                 {table, schema, column})
               .toLong()
        > 0;
}

bool movementsCarry(dao::Database &db, const QString &schema, const QString &column)
{
    return tableHasColumn(db, schema, QStringLiteral("movimientos"), column);
}

} // namespace

bool registerKeepsBalance(dao::Database &db, const QString &schema, const QString &table)
{
    return tableHasColumn(db, schema, table, QStringLiteral("saldo"));
}

bool movementsCarryYear(dao::Database &db, const QString &schema)
{
    return movementsCarry(db, schema, QStringLiteral("Ejercicio"));
}

QString movementYear(dao::Database &db, const QString &schema, const QString &m, const QString &openYear)
{
    // Here openYear is a plain value and is quoted on the spot; the result is an SQL expression,
    // ready to stand in a larger statement.
    const QString open = dao::sqlLiteral(dao::Value(openYear));
    return movementsCarryYear(db, schema) ? QStringLiteral("coalesce(nullif(%1.Ejercicio, ''), %2)").arg(m, open)
                                          : open;
}

bool movementsCarryRecorded(dao::Database &db, const QString &schema)
{
    return movementsCarry(db, schema, QStringLiteral("ImporteFra"));
}

bool movementsCarryReturned(dao::Database &db, const QString &schema)
{
    return movementsCarry(db, schema, QStringLiteral("Devuelve"));
}

text::Currency settledBy(dao::Database &db, const QString &movimientos, InvoiceSide side, const dao::Params &key)
{
    dao::Statement st = db.prepare(QStringLiteral("SELECT coalesce(sum(D), 0), coalesce(sum(H), 0) FROM %1 WHERE %2")
                                       .arg(movimientos, movementsOfInvoice(side)));
    // The key must hold the four values in the order the parameter form of movementsOfInvoice()
    // gives them.
    st.bind(key);
    text::Currency d, h;
    if (st.next()) {
        d = st.column(0).toCurrency();
        h = st.column(1).toCurrency();
    }
    st.reset();
    return side == InvoiceSide::Issued ? d - h : h - d;
}

qint32 highestInvoiceNumber(dao::Database &db, const QString &movimientos, InvoiceSide side, const QString &year,
    const QString &holder, bool withYear)
{
    const QLatin1String number = numberField(side);
    if (!withYear)
        return year == holder
            ? static_cast<qint32>(db.scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(number, movimientos)).toLong())
            : 0;
    // Each year's highest read off the end of its stretch of the index; the
    // holder's own movements without a year are its year's.
    const QString of = QStringLiteral("SELECT max(%1) AS n FROM %2 WHERE ").arg(number, movimientos);
    // For the holder's year three plain comparisons replace one coalesce(), which could not use an
    // index on the column. With 120 under the year, 130 under '' and nothing under NULL, the outer
    // max skips the null and gives 130.
    QString sql = of + QStringLiteral("Ejercicio = ?1");
    if (year == holder)
        sql = QStringLiteral("SELECT max(n) FROM (%1 UNION ALL %2Ejercicio = '' UNION ALL %2Ejercicio IS NULL)")
                  .arg(sql, of);
    return static_cast<qint32>(db.scalar(sql, {year}).toLong());
}

bool holdsInvoiceNumber(dao::Database &db, const QString &movimientos, InvoiceSide side, const QString &year,
    qint32 number, const QString &holder, bool withYear)
{
    if (!withYear && year != holder)
        return false;
    // The parameters are numbered because ?3 (holder) stands before ?2 (year) in the text. Without
    // the year column the number alone is bound: the return above has already settled that the
    // year is the holder's.
    const QString sql
        = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 AND %2 <> 0%3 LIMIT 1")
              .arg(movimientos, numberField(side),
                  withYear ? QStringLiteral(" AND coalesce(nullif(+Ejercicio, ''), ?3) = ?2") : QString());
    return !db.scalar(sql, withYear ? dao::Params {number, year, holder} : dao::Params {number}).isNull();
}

qint32 highestPortfolioNumber(dao::Database &db, const QString &cartera, InvoiceSide side, const QString &year)
{
    // The portfolio's Ejercicio is compared as it stands, with no fallback for an empty one, and
    // In_Out keeps the two sides' numbers apart.
    return static_cast<qint32>(db.scalar(QStringLiteral("SELECT max(%1) FROM %2 WHERE Ejercicio = ? AND In_Out = ?")
                                             .arg(numberField(side), cartera),
                                     {year, QString(QLatin1String(portfolioSide(side).In_Out))})
                                   .toLong());
}

bool portfolioHoldsNumber(
    dao::Database &db, const QString &cartera, InvoiceSide side, const QString &year, qint32 number)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %2 <> 0 AND Ejercicio = ? AND In_Out = ? "
                                     "LIMIT 1")
                          .arg(cartera, numberField(side)),
                  {number, year, QString(QLatin1String(portfolioSide(side).In_Out))})
                .isNull();
}

QString portfolioRowsOfInvoice(InvoiceSide side)
{
    return QStringLiteral("%1 = ? AND %1 <> 0 AND %2 = ? AND Ejercicio = ? AND In_Out = ?")
        .arg(numberField(side), partyField(side));
}

QString portfolioRowsOfInvoice(InvoiceSide side, const QString &c, const InvoiceKey &key)
{
    // Only In_Out is quoted here; the key's parts are SQL text, as for the movements.
    return QStringLiteral("%1.%2 = %4 AND %1.%2 <> 0 AND %1.%3 = %5 AND %1.Ejercicio = %6 AND %1.In_Out = '%7'")
        .arg(c, numberField(side), partyField(side), key.number, key.party, key.year,
            QLatin1String(portfolioSide(side).In_Out));
}

dao::Params portfolioRowsOfInvoice(InvoiceSide side, qint32 number, qint32 party, const QString &year)
{
    return {number, party, year, QString(QLatin1String(portfolioSide(side).In_Out))};
}

qint64 highestGiven(dao::Database &db, const QString &schema, const QString &registerTable, const QString &key)
{
    // A number deleted at the top is still given: the sequence remembers it.
    if (db.tableExists(QStringLiteral("sqlite_sequence"), schema)) {
        // With 42 given and then deleted, the rows end at 41 but the sequence still says 42. The
        // name is compared with regard to case, so registerTable must be spelled as the table was
        // created.
        const dao::Value seq
            = db.scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?").arg(dao::sqlName(schema)),
                {registerTable});
        if (!seq.isNull())
            return seq.toLong();
    }
    // Reached where the sequence has no entry for the table; an empty table gives 0.
    return db
        .scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2.%3")
                    .arg(dao::sqlName(key), dao::sqlName(schema), dao::sqlName(registerTable)))
        .toLong();
}

} // namespace store
