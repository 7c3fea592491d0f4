#include "purchases/purchase_save.h"

#include "platform/dao/database.h"
#include "shell/common/counter_movements.h"
#include "shell/common/save_refused.h"
#include "shell/companies/invoice_portfolio.h"
#include "shell/companies/named_party.h"
#include "shell/companies/numbers_held.h"
#include "shell/companies/other_years.h"
#include "store/invoice_rows.h"
#include "store/year_databases.h"

#include <algorithm>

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

namespace {

// One save's invoice as it is written: its entry number, its text, whether
// it is paid now, and the supplier its treasury rows carry so far.
struct Written {
    dao::Database &db;
    const SaveSettings &settings;
    const PurchaseRecord &r;
    qint32 Ordre;
    QString descripcio;
    bool paid;
    qint32 oldProveidor;
};

void insertInvoice(const Written &w, const QString &frasIN)
{
    const PurchaseRecord &r = w.r;
    const SaveSettings &settings = w.settings;
    w.db.execute(QStringLiteral("INSERT INTO %1 (TOTAL, Ordre, BaseIRPF, TipusIRPF, Retencio, "
                                "Base1, TipusIva1, Iva1, Base2, TipusIva2, Iva2, Base3, TipusIva3, Iva3, "
                                "Base4, TipusIva4, Iva4, Proveidor, NomProveidor, descripcio, data, Grup, NomGrup, "
                                "Compte, NomCompte, Exempta, Periode, Venciment, Pagada, Clasificacion) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                "?, ?, ?, ?, ?, ?, ?)")
                     .arg(frasIN),
        {r.TOTAL, w.Ordre, r.BaseIRPF, r.TipusIRPF, r.Retencio, r.Base[0], settings.IVACompres[0], r.Iva[0], r.Base[1],
            settings.IVACompres[1], r.Iva[1], r.Base[2], settings.IVACompres[2], r.Iva[2], r.Base[3],
            settings.IVACompres[3], r.Iva[3], r.Proveidor, r.NomProveidor, w.descripcio, r.data, r.Grup, r.NomGrup,
            r.Compte, r.NomCompte, r.Exempta, quarterOf(r.data), r.data, w.paid, r.Clasificacion});
}

// Ordre and the stored rates stay: a reopened invoice keeps the rates it was saved with.
void updateInvoice(const Written &w, const QString &frasIN)
{
    const PurchaseRecord &r = w.r;
    w.db.execute(QStringLiteral("UPDATE %1 SET TOTAL = ?, BaseIRPF = ?, TipusIRPF = ?, Retencio = ?, "
                                "Base1 = ?, Iva1 = ?, Base2 = ?, Iva2 = ?, Base3 = ?, Iva3 = ?, Base4 = ?, Iva4 = ?, "
                                "Clasificacion = ?, Proveidor = ?, NomProveidor = ?, descripcio = ?, data = ?, "
                                "Grup = ?, NomGrup = ?, Compte = ?, NomCompte = ?, Exempta = ?, Periode = ?, "
                                "Venciment = ?, Pagada = ? WHERE Ordre = ?")
                     .arg(frasIN),
        {r.TOTAL, r.BaseIRPF, r.TipusIRPF, r.Retencio, r.Base[0], r.Iva[0], r.Base[1], r.Iva[1], r.Base[2], r.Iva[2],
            r.Base[3], r.Iva[3], r.Clasificacion, r.Proveidor, r.NomProveidor, w.descripcio, r.data, r.Grup, r.NomGrup,
            r.Compte, r.NomCompte, r.Exempta, quarterOf(r.data), r.data, w.paid, w.Ordre});
}

// The invoice's side in treasury: its payment movement or its payable in the portfolio.
class TreasurySide {
public:
    TreasurySide(const Written &w, store::YearDatabases &dbs, shell::OtherYears *others)
        : m_w(w)
        , m_dbs(dbs)
        , m_others(others)
        , m_movimientos(dbs.table(DbFile::tesorer, u"movimientos"))
        , m_cartera(dbs.table(DbFile::cartera, u"cartera"))
    {
    }

    void write(bool isNew)
    {
        const Payment payment = m_w.r.payment;
        if (isNew) {
            if (m_w.paid)
                insertMovement();
            else
                insertPayable();
        } else if (payment == Payment::Paid) {
            deleteMovements();
            insertMovement();
            deletePayables();
        } else if (payment == Payment::FromPortfolio) {
            followPortfolio();
        } else {
            deleteMovements();
            deletePayables();
            insertPayable();
        }
    }

private:
    // The invoice's own rows (store/invoice_rows.h): those of the supplier it was stored under.
    static QString paymentsOf() { return store::movementsOfInvoice(store::InvoiceSide::Received); }
    static QString payablesOf() { return store::portfolioRowsOfInvoice(store::InvoiceSide::Received); }
    dao::Params paymentsKey() const
    {
        return store::movementsOfInvoice(m_w.Ordre, m_w.oldProveidor, m_w.settings.Exercici, m_w.settings.Exercici);
    }
    dao::Params payablesKey() const
    {
        return store::portfolioRowsOfInvoice(
            store::InvoiceSide::Received, m_w.Ordre, m_w.oldProveidor, m_w.settings.Exercici);
    }

    void insertMovement()
    {
        const PurchaseRecord &r = m_w.r;
        m_w.db.execute(QStringLiteral("INSERT INTO %1 (data, entidad, proveedor, FrasIn, Ejercicio, concepto, D, H) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(m_movimientos),
            {r.data, r.entidad, r.Proveidor, m_w.Ordre, m_w.settings.Exercici,
                QStringLiteral("S/Fra. ") + m_w.descripcio, Currency(), r.TOTAL});
    }

    void insertPayable()
    {
        const PurchaseRecord &r = m_w.r;
        m_w.db.execute(QStringLiteral("INSERT INTO %1 (data, proveedor, In_Out, Ejercicio, Factura, Total, FrasIn, "
                                      "Vencimiento) VALUES (?, ?, 'In', ?, ?, ?, ?, ?)")
                           .arg(m_cartera),
            {r.data, r.Proveidor, m_w.settings.Exercici, m_w.descripcio, r.TOTAL, m_w.Ordre, r.Vencimiento});
    }

    void deleteMovements()
    {
        m_w.db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_movimientos, paymentsOf()), paymentsKey());
    }

    void deletePayables()
    {
        m_w.db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_cartera, payablesOf()), payablesKey());
    }

    // The portfolio posted the payment: what was paid stays, in every year;
    // the payable owes the new total less all of it.
    void followPortfolio()
    {
        const PurchaseRecord &r = m_w.r;
        shell::followCollections(m_dbs, *m_others, store::InvoiceSide::Received, m_w.settings.Exercici, m_w.Ordre,
            m_w.oldProveidor, {r.data, r.Proveidor, m_w.descripcio, r.TOTAL, r.Vencimiento});
        shell::renameInvoiceMovements(
            m_w.db, m_movimientos, store::InvoiceSide::Received, r.Proveidor, m_w.descripcio, paymentsKey());
    }

    const Written &m_w;
    store::YearDatabases &m_dbs;
    shell::OtherYears *m_others;
    QString m_movimientos;
    QString m_cartera;
};

} // namespace

SaveOutcome savePurchase(const store::YearContext &ctx, const SaveSettings &settings, const PurchaseRecord &r)
{
    const bool isNew = r.Ordre == 0;
    std::vector<DbFile> files {DbFile::FrasIN};
    if (settings.treasury)
        files.insert(files.end(), {DbFile::tesorer, DbFile::cartera});
    if (!isNew)
        shell::addAsReadFiles(files, store::InvoiceSide::Received, r.asRead);
    // A new invoice with its treasury rows is numbered past the other
    // years' numbers of the year's invoices, those within reach.
    const auto save = [&](shell::OthersRead reading) {
        return shell::withOtherYearsIf(
            reading != shell::OthersRead::None, ctx, settings.Exercici,
            [&](shell::OtherYears *others) {
                // A purchase the treasury does not follow moves no close, but
                // one reopened may have been followed: the record notes it.
                store::YearDatabases dbs = store::YearDatabases::open(ctx, files, {DbFile::cartera});
                dao::Database &db = dbs.db();
                const QString frasIN = dbs.table(DbFile::FrasIN, u"FrasIN");
                // Its supplier is confirmed in the register, read along.
                dao::Database *named = shell::readerFor(ctx, r.Proveidor);
                dao::Transaction t(
                    db, shell::withRegister(isNew ? shell::readWithinReach(others) : shell::readAlong(others), named));
                shell::confirmAlong(others, dbs);
                shell::confirmParty(named, shell::PartyKind::Supplier, r.Proveidor, r.NomProveidor);
                shell::registerConfirmed(named);
                // Decided on what this transaction reads, never on what the window
                // read when it opened the invoice. A reopened invoice's treasury rows
                // carry the supplier it was stored under, read here.
                qint32 oldProveidor = r.Proveidor;
                if (!isNew) {
                    const std::optional<shell::StoredInvoiceHead> stored = shell::checkAsRead(
                        dbs, *others, store::InvoiceSide::Received, settings.Exercici, r.Ordre, r.asRead);
                    oldProveidor = stored ? stored->party : 0;
                }
                SaveOutcome out;
                // Past every number the company holds of the year's invoices,
                // whatever the year's file holds now (a folder put back from an older copy).
                out.Ordre = isNew ? shell::pastHighestHeld(nextOrdre(db, frasIN),
                                shell::numbersHeld(dbs, others, store::InvoiceSide::Received, settings.Exercici))
                                  : r.Ordre;
                out.number = numberGiven(r, out.Ordre);
                // Another year's payment stands: neither a fresh payable or payment,
                // nor another supplier, may leave it paying nothing.
                if (!isNew && settings.treasury && (r.payment != Payment::FromPortfolio || r.Proveidor != oldProveidor))
                    shell::refuseIfSettledElsewhere(
                        *others, store::InvoiceSide::Received, settings.Exercici, oldProveidor, r.Ordre);
                const Written w {db, settings, r, out.Ordre, invoiceText(r, out.Ordre),
                    settings.treasury && r.payment == Payment::Paid, oldProveidor};
                if (isNew)
                    insertInvoice(w, frasIN);
                else
                    updateInvoice(w, frasIN);
                out.affected = db.recordsAffected();
                // An invoice deleted meanwhile gets no treasury side of its own; a
                // number held by two invoices would write over the other one: nothing
                // is kept.
                if (out.affected != 1)
                    return out;
                if (settings.treasury)
                    TreasurySide(w, dbs, others).write(isNew);
                t.commit();
                return out;
            },
            shell::concerningFor(reading, shell::concerningWith(files, settings.Exercici)));
    };
    // A new invoice's number past the other years' as the company's record
    // notes them; their treasuries read where it cannot tell.
    if (isNew && settings.treasury)
        return shell::numberedPastOtherYears(save);
    return save(isNew ? shell::OthersRead::None : shell::OthersRead::Named);
}

} // namespace purchases
