// What the reopening of a saved invoice read of it, issued or received, and
// the check its save makes of it inside its own transaction: the invoice rows
// of its number, and with the treasury its movements in every year and its
// receivable or payable, and with billing its billing document. Anything
// changed since (a collection or payment posted from the portfolio by any
// year, a change or a deletion saved, its number taken by a new entry, its
// document changed) and the save writes nothing.
#pragma once

#include "platform/text/currency.h"
#include "shell/companies/other_years.h"
#include "store/invoice_rows.h"
#include "store/store_context.h"
#include "store/year_databases.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace shell {

struct InvoiceAsRead {
    QByteArray digest;
    bool treasury = false;
    bool billing = false; // issued invoices only
    QByteArray document; // with billing, its document's rows alone, which the document's save checks
    // With the treasury, whether another year's treasury holds a movement of
    // it: settled through the portfolio, whatever its mark says (a year's
    // folder put back by hand brings movements its mark does not know).
    bool settledElsewhere = false;
};

// The invoice as stored, its first row: the party its treasury rows carry
// (even when a save gives it another).
struct StoredInvoiceHead {
    qint32 party = 0;
};

// The files a reopening reads: the side's invoice file, with the treasury
// tesorer and cartera, with billing fact.
std::vector<store::DbFile> reopeningFiles(store::InvoiceSide side, bool treasury, bool billing);

// Inside a read of those files on dbs and of others at one moment.
InvoiceAsRead invoiceAsRead(store::YearDatabases &dbs, OtherYears &others, store::InvoiceSide side,
    const QString &exercici, qint32 Ordre, bool treasury, bool billing);

// A reopening: what its save will check and what the window shows, read
// together, its own files and the other years' treasuries at one moment (so
// that it never holds one while it waits for another that a save of another
// year holds, and never shows what it did not check). read(dbs, asRead)
// reads what the window shows on dbs (the reopening's files, read-only)
// and returns it.
template <class Read>
auto reopenInvoice(const store::YearContext &ctx, store::InvoiceSide side, const QString &exercici, qint32 Ordre,
    bool treasury, bool billing, Read read)
{
    const std::vector<store::DbFile> files = reopeningFiles(side, treasury, billing);
    return withOtherYearsOf(
        ctx, exercici, treasury ? concerningWith(files, exercici) : QString(), [&](OtherYears &others) {
            store::YearDatabases dbs = store::YearDatabases::open(ctx, files, {}, files);
            dao::ReadTransaction together(dbs.db(), treasury ? others.toRead() : std::vector<dao::Database *> {});
            if (treasury)
                others.confirm(dbs);
            auto out = read(dbs, invoiceAsRead(dbs, others, side, exercici, Ordre, treasury, billing));
            together.end();
            return out;
        });
}

// What a reopening reads for its save's check alone.
InvoiceAsRead readInvoiceAsRead(const store::YearContext &ctx, store::InvoiceSide side, const QString &exercici,
    qint32 Ordre, bool treasury, bool billing);

// Inside the save's transaction, which reads others' connections with its
// own files: throws SaveRefused (nothing written) when asRead is missing or
// no longer what dbs and the other years hold. dbs must hold the files asRead
// names. What it compares is the invoice's own: its rows (but for what a
// rebuild recomputes), its movements in this year and in the years that
// hold any, its receivable or payable, its document. Returns the invoice as
// stored, read on the way; nothing when no row holds its number.
std::optional<StoredInvoiceHead> checkAsRead(store::YearDatabases &dbs, OtherYears &others, store::InvoiceSide side,
    const QString &exercici, qint32 Ordre, const std::optional<InvoiceAsRead> &asRead);

// After checkAsRead, for a save that would write the invoice's receivable or
// payable afresh, collect or pay it at entry, or give it another party:
// throws SaveRefused (9865) naming the first other year that holds a movement
// of it (side, year exercici, party, number Ordre), which the save would undo.
void refuseIfSettledElsewhere(
    OtherYears &others, store::InvoiceSide side, const QString &exercici, qint32 party, qint32 Ordre);

// The files a check of asRead reads, added to files.
void addAsReadFiles(
    std::vector<store::DbFile> &files, store::InvoiceSide side, const std::optional<InvoiceAsRead> &asRead);

} // namespace shell
