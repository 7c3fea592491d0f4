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

} // namespace

QString movementsOfInvoice(InvoiceSide side, bool withYear)
{
    // The same values either way: without the column, the file's own year is the movement's.
    return QStringLiteral("%1 = ? AND %1 <> 0 AND +%2 = ? AND coalesce(nullif(%3, ''), ?) = ?")
        .arg(numberField(side), partyField(side), QLatin1String(withYear ? "Ejercicio" : "NULL"));
}

dao::Params movementsOfInvoice(qint32 number, qint32 party, const QString &year, const QString &openYear)
{
    return {number, party, openYear, year};
}

bool movementsCarryYear(dao::Database &db, const QString &schema)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('movimientos', ?) WHERE name = "
                                    "'Ejercicio' COLLATE NOCASE"),
                 {schema})
               .toLong()
        > 0;
}

text::Currency settledBy(dao::Database &db, const QString &movimientos, InvoiceSide side, const dao::Params &key)
{
    dao::Statement st = db.prepare(QStringLiteral("SELECT coalesce(sum(D), 0), coalesce(sum(H), 0) FROM %1 WHERE %2")
                                       .arg(movimientos, movementsOfInvoice(side)));
    st.bind(key);
    text::Currency d, h;
    if (st.next()) {
        d = st.column(0).toCurrency();
        h = st.column(1).toCurrency();
    }
    st.reset();
    return side == InvoiceSide::Issued ? d - h : h - d;
}

QString portfolioRowsOfInvoice(InvoiceSide side)
{
    return QStringLiteral("%1 = ? AND %1 <> 0 AND +%2 = ? AND +Ejercicio = ? AND +In_Out = ?")
        .arg(numberField(side), partyField(side));
}

dao::Params portfolioRowsOfInvoice(InvoiceSide side, qint32 number, qint32 party, const QString &year)
{
    return {number, party, year, QString(QLatin1String(portfolioSide(side).In_Out))};
}

} // namespace store
