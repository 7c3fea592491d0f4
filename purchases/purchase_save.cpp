#include "purchases/purchase_save.h"

#include "platform/dao/database.h"
#include "store/year_databases.h"

namespace purchases {

using store::DbFile;
using text::Currency;

QString quarterOf(const text::Date &date)
{
    return QStringLiteral("%1T").arg((date.month() - 1) / 3 + 1);
}

namespace {

qint32 nextOrdre(dao::Database &db, const QString &table)
{
    // The index on Ordre answers MAX without reading the rows.
    const dao::Value top = db.scalar(QStringLiteral("SELECT MAX(Ordre) FROM %1").arg(table));
    return top.isNull() ? 1 : static_cast<qint32>(top.toLong()) + 1;
}

} // namespace

qint32 Seguent_Ordre(const store::YearContext &ctx)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::FrasIN});
    return nextOrdre(dbs.db(), dbs.table(DbFile::FrasIN, u"FrasIN"));
}

namespace {

QString numberGiven(const PurchaseRecord &r, qint32 Ordre)
{
    return r.number == QLatin1String("-") ? QString::number(Ordre) : r.number;
}

} // namespace

QString invoiceText(const PurchaseRecord &r, qint32 Ordre)
{
    return numberGiven(r, Ordre) + r.serie;
}

SaveOutcome savePurchase(const store::YearContext &ctx, const SaveSettings &settings, const PurchaseRecord &r)
{
    std::vector<DbFile> files {DbFile::FrasIN};
    if (settings.treasury)
        files.insert(files.end(), {DbFile::tesorer, DbFile::cartera});
    store::YearDatabases dbs = store::YearDatabases::open(ctx, files);
    dao::Database &db = dbs.db();
    const QString frasIN = dbs.table(DbFile::FrasIN, u"FrasIN");

    dao::Transaction t(db);
    SaveOutcome out;
    const bool isNew = r.Ordre == 0;
    out.Ordre = isNew ? nextOrdre(db, frasIN) : r.Ordre;
    out.number = numberGiven(r, out.Ordre);
    const QString descripcio = invoiceText(r, out.Ordre);
    const bool paid = settings.treasury && r.payment == Payment::Paid;
    const QString Periode = quarterOf(r.data);

    if (isNew) {
        db.execute(QStringLiteral("INSERT INTO %1 (TOTAL, Ordre, BaseIRPF, TipusIRPF, Retencio, "
                                  "Base1, TipusIva1, Iva1, Base2, TipusIva2, Iva2, Base3, TipusIva3, Iva3, "
                                  "Base4, TipusIva4, Iva4, Proveidor, NomProveidor, descripcio, data, Grup, NomGrup, "
                                  "Compte, NomCompte, Exempta, Periode, Venciment, Pagada, Clasificacion) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?, ?, ?)")
                       .arg(frasIN),
            {r.TOTAL, out.Ordre, r.BaseIRPF, r.TipusIRPF, r.Retencio, r.Base[0], settings.IVACompres[0], r.Iva[0],
                r.Base[1], settings.IVACompres[1], r.Iva[1], r.Base[2], settings.IVACompres[2], r.Iva[2], r.Base[3],
                settings.IVACompres[3], r.Iva[3], r.Proveidor, r.NomProveidor, descripcio, r.data, r.Grup, r.NomGrup,
                r.Compte, r.NomCompte, r.Exempta, Periode, r.data, paid, r.Clasificacion});
    } else {
        // Ordre and the stored rates stay: a reopened invoice keeps the rates it was saved with.
        db.execute(QStringLiteral("UPDATE %1 SET TOTAL = ?, BaseIRPF = ?, TipusIRPF = ?, Retencio = ?, "
                                  "Base1 = ?, Iva1 = ?, Base2 = ?, Iva2 = ?, Base3 = ?, Iva3 = ?, Base4 = ?, Iva4 = ?, "
                                  "Clasificacion = ?, Proveidor = ?, NomProveidor = ?, descripcio = ?, data = ?, "
                                  "Grup = ?, NomGrup = ?, Compte = ?, NomCompte = ?, Exempta = ?, Periode = ?, "
                                  "Venciment = ?, Pagada = ? WHERE Ordre = ?")
                       .arg(frasIN),
            {r.TOTAL, r.BaseIRPF, r.TipusIRPF, r.Retencio, r.Base[0], r.Iva[0], r.Base[1], r.Iva[1], r.Base[2],
                r.Iva[2], r.Base[3], r.Iva[3], r.Clasificacion, r.Proveidor, r.NomProveidor, descripcio, r.data,
                r.Grup, r.NomGrup, r.Compte, r.NomCompte, r.Exempta, Periode, r.data, paid, out.Ordre});
    }
    out.affected = db.recordsAffected();
    // An invoice deleted meanwhile gets no treasury side of its own; a number
    // held by two invoices would write over the other one: nothing is kept.
    if (out.affected != 1)
        return out;

    if (settings.treasury) {
        const QString movimientos = dbs.table(DbFile::tesorer, u"movimientos");
        const QString cartera = dbs.table(DbFile::cartera, u"cartera");
        const auto insertMovement = [&] {
            db.execute(QStringLiteral("INSERT INTO %1 (data, entidad, proveedor, FrasIn, Ejercicio, concepto, D, H) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(movimientos),
                {r.data, r.entidad, r.Proveidor, out.Ordre, settings.Exercici, QStringLiteral("S/Fra. ") + descripcio,
                    Currency(), r.TOTAL});
        };
        const auto insertPayable = [&] {
            db.execute(QStringLiteral("INSERT INTO %1 (data, proveedor, In_Out, Ejercicio, Factura, Total, FrasIn, "
                                      "Vencimiento) VALUES (?, ?, 'In', ?, ?, ?, ?, ?)")
                           .arg(cartera),
                {r.data, r.Proveidor, settings.Exercici, descripcio, r.TOTAL, out.Ordre, r.Vencimiento});
        };
        // Entry numbers restart each year: a payable is the invoice's only with its year.
        // A movement of this year may settle an earlier year's invoice of the same number.
        const QString ofThisYear = QStringLiteral(" AND coalesce(nullif(Ejercicio, ''), ?) = ?");
        const auto deleteMovements = [&] {
            db.execute(QStringLiteral("DELETE FROM %1 WHERE FrasIn = ? AND FrasIn <> 0").arg(movimientos) + ofThisYear,
                {out.Ordre, settings.Exercici, settings.Exercici});
        };
        const auto deletePayables = [&] {
            db.execute(QStringLiteral("DELETE FROM %1 WHERE FrasIn = ? AND FrasIn <> 0 AND Ejercicio = ?").arg(cartera),
                {out.Ordre, settings.Exercici});
        };
        if (isNew) {
            if (paid)
                insertMovement();
            else
                insertPayable();
        } else if (r.payment == Payment::Paid) {
            deleteMovements();
            insertMovement();
            deletePayables();
        } else if (r.payment == Payment::FromPortfolio) {
            // The portfolio posted the payment: its paid part and the movements' amounts stay.
            db.execute(QStringLiteral("UPDATE %1 SET data = ?, proveedor = ?, Factura = ?, Total = ?, Vencimiento = ? "
                                      "WHERE FrasIn = ? AND FrasIn <> 0 AND Ejercicio = ?")
                           .arg(cartera),
                {r.data, r.Proveidor, descripcio, r.TOTAL, r.Vencimiento, out.Ordre, settings.Exercici});
            db.execute(QStringLiteral("UPDATE %1 SET proveedor = ?, concepto = ? WHERE FrasIn = ? AND FrasIn <> 0")
                               .arg(movimientos)
                    + ofThisYear,
                {r.Proveidor, descripcio, out.Ordre, settings.Exercici, settings.Exercici});
        } else {
            deleteMovements();
            deletePayables();
            insertPayable();
        }
    }
    t.commit();
    return out;
}

} // namespace purchases
