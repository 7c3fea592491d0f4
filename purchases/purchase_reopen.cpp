/*
 * Reads a saved received invoice back into one StoredPurchase for the entry window. The entry
 * number is parsed first, then shell::reopenInvoice() runs the reader with the open databases and
 * what the save will check again. The invoice row comes before the treasury look-ups, because they
 * need the supplier stored in it. A missing row ends the reading with no result.
 */
#include "purchases/purchase_reopen.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "store/invoice_rows.h"
#include "store/year_databases.h"

namespace purchases {

using store::DbFile;

int groupListIndex(qint32 Grup)
{
    // The position is the chooser index, so the order must stay that of expenseGroups(). Group 68
    // gives 4, group 20 gives 5, and 70 gives -1, which the entry uses for no group.
    static constexpr std::array<qint32, 6> groups {60, 62, 63, 64, 68, 20};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i] == Grup)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<StoredPurchase> readStoredPurchase(
    const store::YearContext &ctx, const SaveSettings &settings, const QString &number)
{
    bool whole = false;
    // Empty text, "12a" or a number too large for an int leaves whole false, so no database is
    // opened for it.
    const qint32 Ordre = number.trimmed().toInt(&whole);
    if (!whole)
        return std::nullopt;
    // What the save will check and what the window shows, in one read.
    return shell::reopenInvoice(ctx, store::InvoiceSide::Received, settings.Exercici, Ordre, settings.treasury, false,
        [&](store::YearDatabases &dbs, shell::InvoiceAsRead asRead) -> std::optional<StoredPurchase> {
            dao::Database &db = dbs.db();
            StoredPurchase s;
            s.asRead = std::move(asRead);
            {
                // The block closes this recordset before the treasury queries run on the same
                // database.
                dao::Recordset r = db.openRecordset(
                    QStringLiteral("SELECT * FROM %1 WHERE Ordre = ?").arg(dbs.table(DbFile::FrasIN, u"FrasIN")),
                    dao::RecordsetType::Snapshot, {Ordre});
                if (r.eof())
                    return std::nullopt;
                const auto amount = [&](const char *name) { return r.field(QLatin1String(name)).toCurrency(); };
                const auto text = [&](const char *name) { return r.field(QLatin1String(name)).toString(); };
                s.Ordre = static_cast<qint32>(r.field(QStringLiteral("Ordre")).toLong());
                s.data = r.field(QStringLiteral("data")).toDate();
                s.Proveidor = static_cast<qint32>(r.field(QStringLiteral("Proveidor")).toLong());
                s.NomProveidor = text("NomProveidor");
                s.NomCompte = text("NomCompte");
                s.descripcio = text("descripcio");
                // A file whose table lacks this column still reads; the classification then stays
                // empty.
                if (r.hasField(QStringLiteral("Clasificacion")))
                    s.Clasificacion = text("Clasificacion");
                s.BaseIRPF = amount("BaseIRPF");
                s.TipusIRPF = amount("TipusIRPF");
                s.Retencio = amount("Retencio");
                s.TOTAL = amount("TOTAL");
                s.Exempta = amount("Exempta");
                // Columns count from 1 and slots from 0: i = 0 reads Base1, Iva1 and TipusIva1.
                // The rates come from the row because updateInvoice() leaves them as first saved,
                // whatever the settings hold now.
                for (int i = 0; i < 4; ++i) {
                    const QString n = QString::number(i + 1);
                    s.Base[i] = r.field(QStringLiteral("Base") + n).toCurrency();
                    s.Iva[i] = r.field(QStringLiteral("Iva") + n).toCurrency();
                    s.TipusIva[i] = r.field(QStringLiteral("TipusIva") + n).toCurrency();
                }
                s.Grup = static_cast<qint32>(r.field(QStringLiteral("Grup")).toLong());
                // The test reads s.asRead, since the parameter was moved from above. An invoice
                // settled elsewhere gets -1 whatever its own row's Marca says.
                s.Marca
                    = s.asRead.settledElsewhere ? -1 : static_cast<qint32>(r.field(QStringLiteral("Marca")).toLong());
            }
            if (settings.treasury) {
                // Only the invoice's own rows: another year's or supplier's
                // invoice of the same number shows no bank here, nor its due date.
                const dao::Value bank = db.scalar(QStringLiteral("SELECT entidad FROM %1 WHERE %2 ORDER BY Id LIMIT 1")
                                                      .arg(dbs.table(DbFile::tesorer, u"movimientos"),
                                                          store::movementsOfInvoice(store::InvoiceSide::Received)),
                    store::movementsOfInvoice(Ordre, s.Proveidor, settings.Exercici, settings.Exercici));
                s.entidad = bank.toInt();
                // The supplier in the key is the one just read from the invoice row, not one typed
                // in the window. If several payables match, the one with the lowest Id gives the
                // date.
                const dao::Value due = db.scalar(
                    QStringLiteral("SELECT Vencimiento FROM %1 WHERE %2 ORDER BY Id LIMIT 1")
                        .arg(dbs.table(DbFile::cartera, u"cartera"),
                            store::portfolioRowsOfInvoice(store::InvoiceSide::Received)),
                    store::portfolioRowsOfInvoice(store::InvoiceSide::Received, Ordre, s.Proveidor, settings.Exercici));
                // With no due date found, Vencimiento keeps its null date.
                if (!due.isNull())
                    s.Vencimiento = due.toDate();
            }
            return s;
        });
}

} // namespace purchases
