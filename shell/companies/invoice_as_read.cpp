/*
 * Condenses a stored invoice and the rows that hang on it into one digest, and compares that
 * digest again when the invoice is saved. Reading and checking both go through invoiceDigest, so
 * they cover the same rows in the same order; any difference ends in a refusal. The treasury and
 * billing flags chosen at the reading travel in InvoiceAsRead and decide what the check reads and
 * which files the save must have open. The caller supplies the databases and the other years,
 * already inside its read or transaction.
 */
#include "shell/companies/invoice_as_read.h"

#include "platform/dao/database.h"
#include "shell/common/billing_documents.h"
#include "shell/common/save_refused.h"
#include "store/rows_digest.h"
#include "store/year_databases.h"

#include <algorithm>

namespace shell {

using store::DbFile;
using store::InvoiceSide;

namespace {

DbFile invoiceFile(InvoiceSide side)
{
    return side == InvoiceSide::Issued ? DbFile::FrasOUT : DbFile::FrasIN;
}

QString invoiceTable(store::YearDatabases &dbs, InvoiceSide side)
{
    return side == InvoiceSide::Issued ? dbs.table(DbFile::FrasOUT, u"FrasOut") : dbs.table(DbFile::FrasIN, u"FrasIN");
}

QLatin1String partyField(InvoiceSide side)
{
    return QLatin1String(side == InvoiceSide::Issued ? "Client" : "Proveidor");
}

// Several rows may carry the same number; the lowest rowid decides the party. The statement is
// reset because it may still have rows to give.
std::optional<StoredInvoiceHead> storedHead(dao::Database &db, const QString &invoices, InvoiceSide side, qint32 Ordre)
{
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE Ordre = ? ORDER BY rowid").arg(partyField(side), invoices));
    st.bind({Ordre});
    if (!st.next())
        return std::nullopt;
    const StoredInvoiceHead head {st.column(0).toInt()};
    st.reset();
    return head;
}

// The digest of invoice Ordre of the open year exercici on dbs (the side's
// invoice file, and tesorer and cartera, fact, as asked), with the other
// years' treasuries; head receives the invoice as stored.
QByteArray invoiceDigest(store::YearDatabases &dbs, OtherYears &others, InvoiceSide side, const QString &exercici,
    qint32 Ordre, bool treasury, bool billing, std::optional<StoredInvoiceHead> *head = nullptr)
{
    dao::Database &db = dbs.db();
    const QString invoices = invoiceTable(dbs, side);
    // The labels separate the sections, so that rows of one table cannot pass for rows of the
    // next. Changing a label, a query or the order here changes every digest.
    store::RowsDigest digest;
    digest.label(u"invoice");
    // A received invoice's exempt amount is the profit-and-loss run's to
    // rewrite: no change of the invoice's own, left out.
    const QString rows = QStringLiteral("SELECT rowid, * FROM %1 WHERE Ordre = ? ORDER BY rowid").arg(invoices);
    if (side == InvoiceSide::Received)
        digest.add(db, rows, {Ordre}, {QLatin1String("Exempta")});
    else
        digest.add(db, rows, {Ordre});
    // Its treasury rows are those of the party it is stored under.
    const std::optional<StoredInvoiceHead> stored = storedHead(db, invoices, side, Ordre);
    if (head)
        *head = stored;
    // With no stored row the party is 0 and the digest is still made: an invoice absent both at
    // the reading and at the check can therefore match.
    const qint32 party = stored ? stored->party : 0;
    if (treasury) {
        digest.label(u"movimientos");
        digest.add(db,
            QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY Id")
                .arg(dbs.table(DbFile::tesorer, u"movimientos"), store::movementsOfInvoice(side)),
            store::movementsOfInvoice(Ordre, party, exercici, exercici));
        digest.label(u"cartera");
        digest.add(db,
            QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY Id")
                .arg(dbs.table(DbFile::cartera, u"cartera"), store::portfolioRowsOfInvoice(side)),
            store::portfolioRowsOfInvoice(side, Ordre, party, exercici));
        others.addMovements(digest, side, exercici, party, Ordre);
    }
    if (billing)
        addDocumentRows(digest, db, dbs.schema(DbFile::fact), DocumentKind::Invoice, Ordre, exercici.toInt());
    return digest.result();
}

} // namespace

std::vector<DbFile> reopeningFiles(InvoiceSide side, bool treasury, bool billing)
{
    std::vector<DbFile> files {invoiceFile(side)};
    if (treasury) {
        files.push_back(DbFile::tesorer);
        files.push_back(DbFile::cartera);
    }
    if (billing)
        files.push_back(DbFile::fact);
    return files;
}

// The digest comes first because it also fills head, whose party the search in the other years
// needs; without the treasury or a stored row, settledElsewhere stays false.
InvoiceAsRead invoiceAsRead(store::YearDatabases &dbs, OtherYears &others, InvoiceSide side, const QString &exercici,
    qint32 Ordre, bool treasury, bool billing)
{
    InvoiceAsRead out;
    out.treasury = treasury;
    out.billing = billing;
    std::optional<StoredInvoiceHead> head;
    out.digest = invoiceDigest(dbs, others, side, exercici, Ordre, treasury, billing, &head);
    out.settledElsewhere = treasury && head && !others.settling(side, exercici, head->party, Ordre).isEmpty();
    if (billing)
        out.document
            = documentDigest(dbs.db(), dbs.schema(DbFile::fact), DocumentKind::Invoice, Ordre, exercici.toInt());
    return out;
}

InvoiceAsRead readInvoiceAsRead(
    const store::YearContext &ctx, InvoiceSide side, const QString &exercici, qint32 Ordre, bool treasury, bool billing)
{
    return reopenInvoice(ctx, side, exercici, Ordre, treasury, billing,
        [](store::YearDatabases &, InvoiceAsRead asRead) { return asRead; });
}

// A missing asRead is refused before anything is read. Otherwise the digest is made anew with the
// flags of the reading, not the save's own: one read with treasury and without billing is compared
// without its document.
std::optional<StoredInvoiceHead> checkAsRead(store::YearDatabases &dbs, OtherYears &others, InvoiceSide side,
    const QString &exercici, qint32 Ordre, const std::optional<InvoiceAsRead> &asRead)
{
    std::optional<StoredInvoiceHead> head;
    if (!asRead
        || invoiceDigest(dbs, others, side, exercici, Ordre, asRead->treasury, asRead->billing, &head)
            != asRead->digest)
        refuseChangedEntry(Ordre);
    return head;
}

void refuseIfSettledElsewhere(OtherYears &others, InvoiceSide side, const QString &exercici, qint32 party, qint32 Ordre)
{
    const QString year = others.settling(side, exercici, party, Ordre);
    if (!year.isEmpty())
        refuseSettledElsewhere(year);
}

// Appends only the files not yet listed, keeping the order of the others: {tesorer} for an issued
// invoice read with treasury alone becomes {tesorer, FrasOUT, cartera}. Without asRead nothing is
// added, as checkAsRead then refuses without reading.
void addAsReadFiles(std::vector<DbFile> &files, InvoiceSide side, const std::optional<InvoiceAsRead> &asRead)
{
    if (!asRead)
        return;
    for (DbFile f : reopeningFiles(side, asRead->treasury, asRead->billing))
        if (std::find(files.begin(), files.end(), f) == files.end())
            files.push_back(f);
}

} // namespace shell
