#include "sales/invoice_save.h"

#include "platform/dao/database.h"
#include "shell/common/billing_documents.h"
#include "shell/common/counter_movements.h"
#include "shell/common/save_refused.h"
#include "shell/companies/invoice_portfolio.h"
#include "shell/companies/named_party.h"
#include "shell/companies/numbers_held.h"
#include "shell/companies/other_years.h"
#include "store/billing_work.h"
#include "store/invoice_rows.h"
#include "store/year_databases.h"

#include <algorithm>

namespace sales {

using store::DbFile;
using text::Currency;

namespace {

dao::Value date(const text::Date &d)
{
    return d.isNull() ? dao::Value() : dao::Value(d);
}

// An open year's invoice's own movements and receivables: a movement of this
// year may settle an earlier year's invoice of the same number, or another
// client's, and the portfolio holds every year's.
const QString kMovementsOf = store::movementsOfInvoice(store::InvoiceSide::Issued);
dao::Params movementsOf(qint32 ordre, qint32 client, const QString &exercici)
{
    return store::movementsOfInvoice(ordre, client, exercici, exercici);
}

const QString kReceivablesOf = store::portfolioRowsOfInvoice(store::InvoiceSide::Issued);
dao::Params receivablesOf(qint32 ordre, qint32 client, const QString &exercici)
{
    return store::portfolioRowsOfInvoice(store::InvoiceSide::Issued, ordre, client, exercici);
}

} // namespace

qint32 nextInvoiceNumber(dao::Database &db, const QString &frasout, bool billing, const QString &numeracion, int year)
{
    return nextInvoiceNumber(db, frasout, billing, numeracion, year, {});
}

qint32 nextInvoiceNumber(dao::Database &db, const QString &frasout, bool billing, const QString &numeracion, int year,
    const shell::NumbersHeld &held)
{
    if (!billing)
        return shell::pastHighestHeld(
            static_cast<qint32>(
                db.scalar(QStringLiteral("SELECT COALESCE(MAX(Ordre), 0) + 1 FROM %1").arg(frasout)).toLong()),
            held);
    // A missing row or an empty counter counts as 0.
    const qint64 counter
        = db.scalar(QStringLiteral("SELECT FrasOut FROM %1 WHERE Ejercicio = ? ORDER BY Id").arg(numeracion), {year})
              .toLong();
    const auto from = static_cast<qint32>(std::max<qint64>(1, counter + 1));
    // The first number from there that no row holds: the candidate itself or
    // one past a number in use, each tested on the Ordre index.
    dao::Statement free = db.prepare(QStringLiteral("SELECT MIN(x) FROM (SELECT ?1 AS x UNION ALL "
                                                    "SELECT Ordre + 1 FROM %1 WHERE Ordre >= ?1) AS c "
                                                    "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE Ordre = c.x)")
                                         .arg(frasout));
    return shell::pastNumbersHeld(from, held, [&free](qint32 n) {
        free.bind({n});
        const qint32 found = free.next() ? static_cast<qint32>(free.column(0).toLong()) : n;
        free.reset();
        return found;
    });
}

std::vector<DbFile> filesToSave(const IssuedInvoice &inv)
{
    std::vector<DbFile> needed {DbFile::FrasOUT};
    if (inv.treasury) {
        needed.push_back(DbFile::tesorer);
        needed.push_back(DbFile::cartera);
    }
    if (inv.numbering && inv.numbering->billing)
        needed.push_back(DbFile::fact);
    if (inv.modification)
        shell::addAsReadFiles(needed, store::InvoiceSide::Issued, inv.asRead);
    return needed;
}

namespace {

// A new invoice with its treasury rows reads the other years for the
// numbers they hold of the year's invoices.
bool readsOtherYears(const IssuedInvoice &inv)
{
    return inv.modification || (inv.numbering && inv.treasury);
}

// A modification decides on what every year holding its movements holds,
// and waits for a year away; a new invoice's number is taken past what those
// within reach hold.
std::vector<dao::Database *> alongOf(const IssuedInvoice &inv, shell::OtherYears *others)
{
    return inv.modification ? shell::readAlong(others) : shell::readWithinReach(others);
}

} // namespace

SaveResult saveIssuedInvoice(const store::YearContext &ctx, const QString &exercici, const IssuedInvoice &inv)
{
    const std::vector<DbFile> files = filesToSave(inv);
    const auto save = [&](shell::OthersRead reading) {
        return shell::withOtherYearsIf(
            reading != shell::OthersRead::None, ctx, exercici,
            [&](shell::OtherYears *others) {
                // An invoice the treasury does not follow moves no close, but
                // one reopened may have been followed: the record notes it.
                store::YearDatabases dbs = store::YearDatabases::open(ctx, files, {DbFile::cartera});
                // Its client is confirmed in the register, read along: a
                // deletion either came before and refuses this, or waits and sees it.
                dao::Database *named = shell::readerFor(ctx, inv.client);
                dao::Transaction t(dbs.db(), shell::withRegister(alongOf(inv, others), named));
                shell::confirmAlong(others, dbs);
                shell::confirmParty(named, shell::PartyKind::Client, inv.client, inv.nomClient);
                shell::registerConfirmed(named);
                const SaveResult result = writeIssuedInvoice(dbs, exercici, inv, others);
                // A row that is gone leaves nothing to commit.
                if (result.rowsWritten > 0)
                    t.commit();
                return result;
            },
            shell::concerningFor(reading, shell::concerningWith(files, exercici)));
    };
    // A new invoice's number past the other years' as the company's record
    // notes them; their treasuries read where it cannot tell.
    if (readsOtherYears(inv) && !inv.modification)
        return shell::numberedPastOtherYears(save);
    return save(readsOtherYears(inv) ? shell::OthersRead::Named : shell::OthersRead::None);
}

namespace {

// The invoice as it is written: a new one numbered by the save itself, on the
// transaction that writes it, which holds the year's files as their only
// writer until it ends.
IssuedInvoice numberedInvoice(store::YearDatabases &dbs, const QString &frasout, const IssuedInvoice &given,
    const QString &exercici, shell::OtherYears *others)
{
    if (!given.numbering)
        return given;
    IssuedInvoice numbered = given;
    const InvoiceNumbering &n = *given.numbering;
    // Past every number the company holds of the year's invoices, whatever
    // the year's file holds now (a folder put back from an older copy).
    numbered.Ordre = nextInvoiceNumber(dbs.db(), frasout, n.billing,
        n.billing ? dbs.table(DbFile::fact, u"Numeracion_Documentos") : QString(), n.year,
        shell::numbersHeld(dbs, others, store::InvoiceSide::Issued, exercici));
    numbered.modification = false;
    if (n.numberIsText)
        numbered.descripcio = QString::number(numbered.Ordre) + given.descripcio;
    return numbered;
}

// How many rows hold the number of the invoice reopened.
int rowsOfNumber(dao::Database &db, const QString &frasout, qint32 ordre)
{
    return static_cast<int>(
        db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Ordre = ?").arg(frasout), {ordre}).toLong());
}

// The invoice's row inserted, or rewritten for a modification; the rows affected.
int writeInvoiceRow(dao::Database &db, const QString &frasout, const IssuedInvoice &inv, bool collected)
{
    dao::Params values {inv.total, inv.baseIRPF, inv.tipusIRPF, inv.retencio};
    for (size_t i = 0; i < 3; ++i) {
        values.push_back(inv.base[i]);
        values.push_back(inv.iva[i]);
        values.push_back(inv.re[i]);
    }
    for (const dao::Value &v : {dao::Value(inv.client), dao::Value(inv.nomClient), dao::Value(inv.Clasificacion),
             dao::Value(inv.direccio), dao::Value(inv.poblacio), dao::Value(inv.nif)})
        values.push_back(v);
    for (const QString &c : inv.concepte)
        values.push_back(c);
    for (const dao::Value &v : {dao::Value(inv.descripcio), date(inv.data), dao::Value(inv.Grup),
             dao::Value(inv.NomGrup), dao::Value(inv.Compte), dao::Value(inv.NomCompte)})
        values.push_back(v);
    static const QString common = QStringLiteral(
        "TOTAL, BaseIRPF, TipusIRPF, Retencio, Base1, Iva1, RE1, Base2, Iva2, RE2, Base3, Iva3, RE3, Client, "
        "NomClient, Clasificacion, direccio, poblacio, NIF, concepte1, concepte2, concepte3, concepte4, concepte5, "
        "Descripcio, data, Grup, NomGrup, Compte, NomCompte");
    if (!inv.modification) {
        values.push_back(collected);
        values.push_back(inv.Ordre);
        for (size_t i = 0; i < 3; ++i) {
            values.push_back(inv.tiva[i]);
            values.push_back(inv.tre[i]);
        }
        const QString columns = common + QStringLiteral(", Cobrada, Ordre, TIva1, TRE1, TIva2, TRE2, TIva3, TRE3");
        QStringList marks;
        for (size_t i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(frasout, columns, marks.join(u',')), values);
    } else {
        // The stored rates and Marca stay as they are; for an invoice
        // collected from the portfolio so does Cobrada, until its
        // follow-up writes both from what it owes.
        QStringList sets;
        for (const QString &n : common.split(QStringLiteral(", ")))
            sets << n + QStringLiteral(" = ?");
        if (!inv.marca) {
            sets << QStringLiteral("Cobrada = ?");
            values.push_back(collected);
        }
        values.push_back(inv.Ordre);
        db.execute(
            QStringLiteral("UPDATE %1 SET %2 WHERE Ordre = ?").arg(frasout, sets.join(QStringLiteral(", "))), values);
    }
    return db.recordsAffected();
}

// The invoice's treasury rows: a movement into the bank when it was
// collected, else a receivable in the portfolio; a modification replaces
// the old ones, or for collections posted from the portfolio follows them.
// The old ones are those of the client the invoice was stored under.
void writeTreasuryRows(store::YearDatabases &dbs, shell::OtherYears *others, const QString &exercici,
    const IssuedInvoice &inv, bool collected, qint32 oldClient)
{
    dao::Database &db = dbs.db();
    const QString movimientos = dbs.table(DbFile::tesorer, u"movimientos");
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");
    const auto insertMovement = [&] {
        db.execute(QStringLiteral("INSERT INTO %1 (data, entidad, cliente, FrasOut, Ejercicio, concepto, D, H) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, 0)")
                       .arg(movimientos),
            {date(inv.data), inv.entidad, inv.client, inv.Ordre, exercici,
                (QStringLiteral("N/Fra. ") + inv.descripcio).left(shell::kMovementConceptLength), inv.total});
    };
    const auto insertReceivable = [&] {
        db.execute(QStringLiteral("INSERT INTO %1 (data, cliente, In_Out, Ejercicio, Factura, Total, FrasOut, "
                                  "Vencimiento) VALUES (?, ?, 'Out', ?, ?, ?, ?, ?)")
                       .arg(cartera),
            {date(inv.data), inv.client, exercici, inv.descripcio, inv.total, inv.Ordre,
                date(inv.vencimiento.isNull() ? inv.data : inv.vencimiento)});
    };
    const auto deleteMovements = [&] {
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(movimientos, kMovementsOf),
            movementsOf(inv.Ordre, oldClient, exercici));
    };
    const auto deleteReceivable = [&] {
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(cartera, kReceivablesOf),
            receivablesOf(inv.Ordre, oldClient, exercici));
    };
    if (!inv.modification) {
        if (collected)
            insertMovement();
        else
            insertReceivable();
    } else if (collected) {
        deleteMovements();
        insertMovement();
        deleteReceivable();
    } else if (inv.marca) {
        // What was collected stays, in every year; the receivable owes the
        // new total less all of it.
        shell::followCollections(dbs, *others, store::InvoiceSide::Issued, exercici, inv.Ordre, oldClient,
            {inv.data, inv.client, inv.descripcio, inv.total, inv.vencimiento.isNull() ? inv.data : inv.vencimiento});
        shell::renameInvoiceMovements(db, movimientos, store::InvoiceSide::Issued, inv.client, inv.descripcio,
            movementsOf(inv.Ordre, oldClient, exercici));
    } else {
        deleteMovements();
        deleteReceivable();
        insertReceivable();
    }
}

} // namespace

SaveResult writeIssuedInvoice(
    store::YearDatabases &dbs, const QString &exercici, const IssuedInvoice &given, shell::OtherYears *others)
{
    const QString frasout = dbs.table(DbFile::FrasOUT, u"FrasOut");
    const bool collected = given.treasury && given.entidad != 0 && !given.marca;
    const IssuedInvoice inv = numberedInvoice(dbs, frasout, given, exercici, others);
    SaveResult result;
    result.Ordre = inv.Ordre;
    result.descripcio = inv.descripcio;
    qint32 oldClient = inv.client;
    if (inv.modification) {
        if (!others)
            throw std::logic_error("a modification's save needs the other years' treasuries");
        // Decided on what this transaction reads, never on what the window
        // read when it opened the invoice: another program or window may
        // have posted, changed, deleted or renumbered it since.
        const std::optional<shell::StoredInvoiceHead> stored
            = shell::checkAsRead(dbs, *others, store::InvoiceSide::Issued, exercici, inv.Ordre, inv.asRead);
        // The row reopened is the one row of its number: when the number
        // was ever given twice, nothing is written over another.
        result.rowsFound = rowsOfNumber(dbs.db(), frasout, inv.Ordre);
        if (result.rowsFound != 1 || !stored)
            return result;
        // Its treasury rows carry the client it is stored under, even when
        // the save gives it another.
        oldClient = stored->party;
        // Another year's collection stands: neither a fresh receivable or
        // collection, nor another client, may leave it settling nothing.
        if (inv.treasury && (!inv.marca || inv.client != oldClient))
            shell::refuseIfSettledElsewhere(*others, store::InvoiceSide::Issued, exercici, oldClient, inv.Ordre);
    }
    result.rowsWritten = writeInvoiceRow(dbs.db(), frasout, inv, collected);
    if (result.rowsWritten == 0)
        return result; // the row is gone: nothing to hang treasury rows on
    if (inv.treasury) {
        writeTreasuryRows(dbs, others, exercici, inv, collected, oldClient);
        result.treasuryWritten = true;
    }
    return result;
}

EntrySaved saveSalesEntry(const store::YearContext &ctx, const QString &exercici,
    const std::optional<IssuedInvoice> &inv, const std::optional<shell::DocumentToSave> &doc)
{
    const shell::DocumentRoutines *billing = doc ? shell::documentRoutines() : nullptr;
    if (billing && !billing->save)
        billing = nullptr;
    std::vector<DbFile> needed;
    if (inv)
        needed = filesToSave(*inv);
    if (billing && std::find(needed.begin(), needed.end(), DbFile::fact) == needed.end())
        needed.push_back(DbFile::fact);
    // A document's client is confirmed as an invoice's is.
    const bool documentClient = billing && doc->client != 0 && (!inv || inv->client != doc->client);
    if (needed.empty())
        return EntrySaved {};
    const auto save = [&](shell::OthersRead reading) {
        return shell::withOtherYearsIf(
            reading != shell::OthersRead::None, ctx, exercici,
            [&](shell::OtherYears *others) {
                EntrySaved out;
                store::YearDatabases dbs = store::YearDatabases::open(
                    ctx, needed, inv ? std::vector<DbFile> {DbFile::cartera} : std::vector<DbFile> {});
                dao::Database *named = shell::readerFor(ctx, (inv && inv->client != 0) || documentClient ? 1 : 0);
                dao::Transaction t(dbs.db(),
                    shell::withRegister(inv ? alongOf(*inv, others) : std::vector<dao::Database *> {}, named));
                shell::confirmAlong(others, dbs);
                std::optional<shell::DocumentToSave> document = doc;
                if (inv)
                    shell::confirmParty(named, shell::PartyKind::Client, inv->client, inv->nomClient);
                if (documentClient)
                    shell::confirmParty(named, shell::PartyKind::Client, doc->client, doc->clientName);
                shell::registerConfirmed(named);
                if (inv) {
                    out.invoice = writeIssuedInvoice(dbs, exercici, *inv, others);
                    // The invoice's row is gone: nothing to hang a document on either.
                    if (out.invoice.rowsWritten == 0)
                        return out;
                    // An invoice's document carries the number the invoice was just given.
                    if (document && document->kind == shell::DocumentKind::Invoice)
                        document->invoiceNumber = out.invoice.Ordre;
                }
                if (billing)
                    out.document = billing->save(dbs.db(), dbs.schema(DbFile::fact), exercici.toInt(), *document);
                t.commit();
                return out;
            },
            shell::concerningFor(reading, shell::concerningWith(needed, exercici)));
    };
    const bool readingOthers = inv && readsOtherYears(*inv);
    if (readingOthers && !inv->modification)
        return shell::numberedPastOtherYears(save);
    return save(readingOthers ? shell::OthersRead::Named : shell::OthersRead::None);
}

} // namespace sales

namespace sales {

std::optional<SalesType> salesType(const store::YearContext &ctx, qint32 compte)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::Comptes});
    dao::Statement st
        = dbs.db().prepare(QStringLiteral("SELECT Grup, NomGrup, Compte, NomCompte FROM %1 WHERE Compte = ?")
                               .arg(dbs.table(DbFile::Comptes, u"Ingresos")));
    st.bind({compte});
    if (!st.next())
        return std::nullopt;
    return SalesType {static_cast<qint32>(st.column(0).toLong()), static_cast<qint32>(st.column(2).toLong()),
        st.column(1).toString(), st.column(3).toString()};
}

ClientAddress clientAddress(const store::YearContext &ctx, qint32 client)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::gest});
    dao::Statement st = dbs.db().prepare(QStringLiteral("SELECT direccio, poblacio, NIF FROM %1 WHERE client = ?")
                                             .arg(dbs.table(DbFile::gest, u"Clients")));
    st.bind({client});
    if (!st.next())
        return {};
    return {st.column(0).toString(), st.column(1).toString(), st.column(2).toString()};
}

std::optional<StoredInvoice> readIssuedInvoice(
    const store::YearContext &ctx, const QString &exercici, qint32 Ordre, bool treasury, bool billing)
{
    // What the save will check and what the window shows, in one read.
    return shell::reopenInvoice(ctx, store::InvoiceSide::Issued, exercici, Ordre, treasury, billing,
        [&](store::YearDatabases &dbs, shell::InvoiceAsRead asRead) -> std::optional<StoredInvoice> {
            dao::Database &db = dbs.db();
            dao::Statement st = db.prepare(QStringLiteral(
                "SELECT data, NomClient, NomCompte, Descripcio, BaseIRPF, TipusIRPF, Retencio, TOTAL, Base1, Base2, "
                "Base3, Iva1, Iva2, Iva3, RE1, RE2, RE3, TIva1, TIva2, TIva3, TRE1, TRE2, TRE3, Clasificacion, "
                "concepte1, concepte2, concepte3, concepte4, concepte5, Marca, Client, Compte FROM %1 WHERE Ordre = ?")
                                               .arg(dbs.table(DbFile::FrasOUT, u"FrasOut")));
            st.bind({Ordre});
            if (!st.next())
                return std::nullopt;
            StoredInvoice s;
            IssuedInvoice &i = s.inv;
            i.Ordre = Ordre;
            i.modification = true;
            i.asRead = std::move(asRead);
            i.data = st.column(0).toDate();
            i.nomClient = st.column(1).toString();
            i.NomCompte = st.column(2).toString();
            i.descripcio = st.column(3).toString();
            i.baseIRPF = st.column(4).toCurrency();
            i.tipusIRPF = st.column(5).toCurrency();
            i.retencio = st.column(6).toCurrency();
            i.total = st.column(7).toCurrency();
            for (int k = 0; k < 3; ++k) {
                const auto u = static_cast<size_t>(k);
                i.base[u] = st.column(8 + k).toCurrency();
                i.iva[u] = st.column(11 + k).toCurrency();
                i.re[u] = st.column(14 + k).toCurrency();
                i.tiva[u] = st.column(17 + k).toCurrency();
                i.tre[u] = st.column(20 + k).toCurrency();
            }
            i.Clasificacion = st.column(23).toString();
            for (int k = 0; k < 5; ++k)
                i.concepte[static_cast<size_t>(k)] = st.column(24 + k).toString();
            s.marca = st.column(29).toLong() == -1 || i.asRead->settledElsewhere;
            i.client = static_cast<qint32>(st.column(30).toLong());
            i.Compte = static_cast<qint32>(st.column(31).toLong());
            st.reset();
            if (treasury) {
                // Only the invoice's own rows: another year's or client's
                // invoice of the same number shows no bank here, nor its due date.
                s.bankId = db.scalar(QStringLiteral("SELECT entidad FROM %1 WHERE %2 ORDER BY Id")
                                         .arg(dbs.table(DbFile::tesorer, u"movimientos"), kMovementsOf),
                                 movementsOf(Ordre, i.client, exercici))
                               .toInt();
                s.receivableDue = db.scalar(QStringLiteral("SELECT Vencimiento FROM %1 WHERE %2 ORDER BY Id")
                                                .arg(dbs.table(DbFile::cartera, u"cartera"), kReceivablesOf),
                                        receivablesOf(Ordre, i.client, exercici))
                                      .toDate();
            }
            return s;
        });
}

std::optional<BillingDetails> reopenBillingDocument(const store::YearContext &ctx, int year, qint32 Ordre)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::fact});
    dao::Database &db = dbs.db();
    {
        static const QString fields = QStringLiteral(
            "fecha, concepto, unidades, pvp, dto, importe, iva, Client, Ejercicio, FrasOut, Borrador, Presupuesto, "
            "Proforma");
        // Into this program's own work table, no other program's.
        dao::Statement lines = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE FrasOut = ? AND Ejercicio = ? "
                                                         "ORDER BY Id")
                                              .arg(fields, dbs.table(DbFile::fact, u"detalle")));
        lines.bind({Ordre, year});
        store::replaceBillingWork(store::dbFilePath(ctx, DbFile::fact), lines);
    }
    dao::Statement st = db.prepare(QStringLiteral("SELECT Vencimiento, FormaPago, Entidad, ccc FROM %1 "
                                                  "WHERE FrasOut = ? AND Ejercicio = ? ORDER BY Id")
                                       .arg(dbs.table(DbFile::fact, u"documentos")));
    st.bind({Ordre, year});
    if (!st.next())
        return std::nullopt;
    return BillingDetails {
        st.column(0).toDate(), st.column(1).toString(), st.column(2).toString(), st.column(3).toString()};
}

} // namespace sales
