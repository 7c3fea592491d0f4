#include "queries/invoice_deletion.h"

#include "platform/dao/database.h"
#include "shell/companies/other_years.h"
#include "store/deleted_invoices.h"
#include "store/invoice_rows.h"
#include "store/portfolio_sides.h"
#include "store/year_databases.h"

namespace queries {

using store::DbFile;

InvoiceDeletion deleteInvoice(const store::YearContext &ctx, InvoiceKind kind, qint32 number, const QString &Exercici)
{
    const bool issued = kind == InvoiceKind::Issued;
    const DbFile invoiceFile = issued ? DbFile::FrasOUT : DbFile::FrasIN;
    const QString table = QLatin1String(issued ? "FrasOut" : "FrasIN");
    const QString party = QLatin1String(issued ? "Client" : "Proveidor");
    const store::InvoiceSide side = issued ? store::InvoiceSide::Issued : store::InvoiceSide::Received;

    std::vector<DbFile> optional {DbFile::tesorer, DbFile::cartera};
    if (issued)
        optional.push_back(DbFile::fact);
    // Every listed year's treasury, whatever the company's record names: a
    // deletion is rare, and what it takes away is decided on every year.
    return shell::withOtherYears(ctx, Exercici, [&](shell::OtherYears &others) {
        store::YearDatabases dbs = store::YearDatabases::open(ctx, {invoiceFile}, optional);
        dao::Database &db = dbs.db();
        InvoiceDeletion result;
        // Its own files and every other year's at one moment: no year collects
        // it between the check and the deletion.
        dao::Transaction t(db, others.connections());
        others.confirm(dbs);
        dao::Statement st = db.prepare(
            QStringLiteral("SELECT %1, TOTAL, %3, Marca FROM %2 WHERE Ordre = ?")
                .arg(party, dbs.table(invoiceFile, table), QLatin1String(store::portfolioSide(side).settledFlag)));
        st.bind({number});
        if (!st.next())
            return result;
        const qint32 partyKey = st.column(0).toInt();
        // What the record keeps of it: a copy of the year made before now
        // may bring it back without its row or its collections.
        store::DeletedInvoice gone {side, Exercici, number, partyKey, st.column(1).toCurrency()};
        gone.settled = st.column(2).toBool();
        gone.mark = st.column(3).toInt();
        st.reset();
        result.otherYear = others.settling(side, Exercici, partyKey, number);
        if (!result.otherYear.isEmpty()) {
            result.outcome = InvoiceDeletion::SettledElsewhere;
            return result;
        }

        db.execute(QStringLiteral("DELETE FROM %1 WHERE Ordre = ?").arg(dbs.table(invoiceFile, table)), {number});
        if (dbs.has(DbFile::tesorer)) {
            // A movement of this year may settle an earlier year's invoice of the same number and party.
            db.execute(QStringLiteral("DELETE FROM %1 WHERE %2")
                           .arg(dbs.table(DbFile::tesorer, u"movimientos"), store::movementsOfInvoice(side)),
                store::movementsOfInvoice(number, partyKey, Exercici, Exercici));
            gone.movements = db.recordsAffected() > 0;
        }
        if (dbs.has(DbFile::cartera)) {
            db.execute(QStringLiteral("DELETE FROM %1 WHERE %2")
                           .arg(dbs.table(DbFile::cartera, u"cartera"), store::portfolioRowsOfInvoice(side)),
                store::portfolioRowsOfInvoice(side, number, partyKey, Exercici));
            gone.row = db.recordsAffected() > 0;
            store::noteDeleted(db, dbs.schema(DbFile::cartera), gone);
        }
        // The invoice's billing document goes with it: left behind, its lines would
        // come back on the next invoice of the number, and its header would refuse it.
        if (dbs.has(DbFile::fact))
            for (const char16_t *name : {u"detalle", u"documentos"})
                db.execute(QStringLiteral("DELETE FROM %1 WHERE FrasOut = ? AND FrasOut <> 0 AND Ejercicio = ?")
                               .arg(dbs.table(DbFile::fact, name)),
                    {number, Exercici.trimmed().toInt()});
        t.commit();
        result.outcome = InvoiceDeletion::Deleted;
        return result;
    });
}

} // namespace queries
