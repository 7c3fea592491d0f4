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

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace store {
class YearDatabases;
enum class DbFile;
}

namespace shell {

struct InvoiceAsRead {
    QByteArray digest;
    bool treasury = false;
    bool billing = false; // issued invoices only
    QByteArray document; // with billing, its document's rows alone, which the document's save checks
};

// The invoice as stored, its first row: the party its treasury rows carry
// (even when a save gives it another) and its total, which its receivable or
// payable follows.
struct StoredInvoiceHead {
    qint32 party = 0;
    text::Currency total;
};

// The same on a read of its own, for a reopening: call it before reading
// what the window shows, so that a change in between is seen as one.
InvoiceAsRead readInvoiceAsRead(const store::YearContext &ctx, store::InvoiceSide side, const QString &exercici,
    qint32 Ordre, bool treasury, bool billing);

// Inside the save's transaction: locks the other years and throws SaveRefused
// (nothing written) when asRead is missing or no longer what dbs and the
// other years hold. dbs must hold the files asRead names. Returns the invoice
// as stored, read on the way; nothing when no row holds its number.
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
