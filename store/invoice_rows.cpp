#include "store/invoice_rows.h"

namespace store {

namespace {

QLatin1String numberField(InvoiceSide side)
{
    return QLatin1String(side == InvoiceSide::Issued ? "FrasOut" : "FrasIn");
}

QLatin1String partyField(InvoiceSide side)
{
    return QLatin1String(side == InvoiceSide::Issued ? "cliente" : "proveedor");
}

} // namespace

QString movementsOfInvoice(InvoiceSide side)
{
    return QStringLiteral("%1 = ? AND %1 <> 0 AND +%2 = ? AND coalesce(nullif(Ejercicio, ''), ?) = ?")
        .arg(numberField(side), partyField(side));
}

dao::Params movementsOfInvoice(qint32 number, qint32 party, const QString &year, const QString &openYear)
{
    return {number, party, openYear, year};
}

QString portfolioRowsOfInvoice(InvoiceSide side)
{
    return QStringLiteral("%1 = ? AND %1 <> 0 AND +%2 = ? AND +Ejercicio = ? AND +In_Out = ?")
        .arg(numberField(side), partyField(side));
}

dao::Params portfolioRowsOfInvoice(InvoiceSide side, qint32 number, qint32 party, const QString &year)
{
    return {number, party, year, QString(QLatin1String(side == InvoiceSide::Issued ? "Out" : "In"))};
}

} // namespace store
