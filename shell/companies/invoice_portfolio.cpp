#include "shell/companies/invoice_portfolio.h"

#include "platform/dao/database.h"
#include "shell/common/save_refused.h"
#include "shell/companies/other_years.h"
#include "store/portfolio_sides.h"
#include "store/year_databases.h"

namespace shell {

using store::DbFile;
using store::InvoiceSide;
using text::Currency;

void followCollections(store::YearDatabases &dbs, OtherYears &others, InvoiceSide side, const QString &exercici,
    qint32 Ordre, qint32 oldParty, const PortfolioRowNow &now)
{
    const Currency settled = store::settledBy(dbs.db(), dbs.table(DbFile::tesorer, u"movimientos"), side,
                                 store::movementsOfInvoice(Ordre, oldParty, exercici, exercici))
        + others.movements(side, exercici, oldParty, Ordre).settled;
    // Below what was collected: the portfolio would owe the client (supplier)
    // money that no row could hold, and a return would then owe it twice.
    const Currency owed = now.total - settled;
    if ((settled > Currency() && owed < Currency()) || (settled < Currency() && owed > Currency()))
        refuseBelowSettled(side == InvoiceSide::Issued, settled, dbs.wholeUnits());

    dao::Database &db = dbs.db();
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");
    const QString rowsOf = store::portfolioRowsOfInvoice(side);
    const dao::Params key = store::portfolioRowsOfInvoice(side, Ordre, oldParty, exercici);
    const store::PortfolioSide &fields = store::portfolioSide(side);
    const QLatin1String partyField(fields.partyField);
    if (owed == Currency()) {
        // Collected in full: out of the portfolio, as a full collection takes it.
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(cartera, rowsOf), key);
        return;
    }
    // The collected part stays; the row owes what is left. A row that a
    // returned collection wrote holds the returned amount alone.
    dao::Params values {now.data, now.party, now.factura, owed, now.vencimiento};
    values.insert(values.end(), key.begin(), key.end());
    db.execute(QStringLiteral("UPDATE %1 SET data = ?, %2 = ?, Factura = ?, Total = coalesce(Pendiente, 0) + ?, "
                              "Vencimiento = ? WHERE %3")
                   .arg(cartera, partyField, rowsOf),
        values);
    if (db.recordsAffected() > 0)
        return;
    // A full collection took its row out: written back for what is owed, with
    // what was collected as its collected part.
    db.execute(QStringLiteral("INSERT INTO %1 (data, %2, In_Out, Ejercicio, Factura, Total, Pendiente, %3, "
                              "Vencimiento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(cartera, partyField, QLatin1String(fields.invoiceField)),
        {now.data, now.party, QString(QLatin1String(fields.In_Out)), exercici, now.factura, now.total, settled, Ordre,
            now.vencimiento});
}

} // namespace shell
