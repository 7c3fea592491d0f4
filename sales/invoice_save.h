// The save of an issued invoice without its window: the next entry number,
// and the write of the invoice row with its receivable or collection
// movement, all in one transaction over the year's and the company's files.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "shell/common/billing_documents.h"
#include "shell/companies/invoice_as_read.h"
#include "store/store_context.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace dao {
class Database;
}
namespace shell {
struct NumbersHeld;
}
namespace store {
class YearDatabases;
enum class DbFile;
}

namespace sales {

// The next entry number of the open year's issued invoices. Billing off: one
// past the highest. Billing on: one past the year's invoice counter (a missing
// or empty counter is 0), then past every number in use from there.
qint32 nextInvoiceNumber(
    dao::Database &db, const QString &frasout, bool billing, const QString &numeracion = {}, int year = 0);
// The same past the numbers the company holds elsewhere of the year's
// invoices (held): billing off, one past the highest of them too; billing
// on, none of them.
qint32 nextInvoiceNumber(dao::Database &db, const QString &frasout, bool billing, const QString &numeracion, int year,
    const shell::NumbersHeld &held);

// How a new invoice takes its number inside the save's own transaction, so
// that two programs saving at once never take the same one.
struct InvoiceNumbering {
    bool billing = false; // past the year's invoice counter, else past the highest
    int year = 0; // the counter's year, with billing
    // The invoice number text (before the series) is the entry number itself:
    // descripcio then holds the series alone.
    bool numberIsText = false;
};

// Everything one save writes.
struct IssuedInvoice {
    qint32 Ordre = 0;
    // A new invoice numbered by the save itself (Ordre is then ignored).
    std::optional<InvoiceNumbering> numbering;
    bool modification = false; // update the row of Ordre, rewrite its treasury rows
    text::Date data;
    text::Date vencimiento;
    qint32 client = 0;
    QString nomClient, direccio, poblacio, nif;
    std::array<QString, 5> concepte;
    QString descripcio; // the number text and its series
    qint32 Grup = 0, Compte = 0;
    QString NomGrup, NomCompte, Clasificacion;
    text::Currency total, baseIRPF, tipusIRPF, retencio;
    std::array<text::Currency, 3> base {}, iva {}, re {}, tiva {}, tre {};
    // Treasury.
    bool treasury = false;
    qint32 entidad = 0; // the bank collected into; 0: none
    bool marca = false; // collections already posted from the portfolio
    // A modification: what its reopening read. Without it, or when anything
    // read has changed since, the save writes nothing.
    std::optional<shell::InvoiceAsRead> asRead;
};

struct SaveResult {
    int rowsWritten = 0; // the invoice rows inserted or updated
    bool treasuryWritten = false;
    qint32 Ordre = 0; // the entry number written
    QString descripcio; // the invoice number text written, with its series
    // A modification: how many rows held its number. Any other count than
    // one writes nothing, so that no other invoice is written.
    int rowsFound = 0;
};

// Writes the invoice and its treasury rows in one transaction; throws
// dao::Error and writes nothing on failure. A modification is checked inside
// the transaction against what its reopening read (asRead): anything changed
// since (a collection or payment posted, a change or deletion saved, its
// number taken by a new entry, its document changed) throws
// shell::SaveRefused and writes nothing. So does a modification that would
// undo another year's collection: one whose receivable is written afresh, or
// whose client changes, while another year holds a movement of it; and so
// does any save whose client the register no longer has (deleted by another
// program or window), naming the client as nomClient and its number. A
// number held by more than one row writes nothing and says so by
// rowsWritten 0 and rowsFound.
SaveResult saveIssuedInvoice(const store::YearContext &ctx, const QString &exercici, const IssuedInvoice &inv);
// The same inside the caller's transaction on dbs (FrasOUT, and tesorer and
// cartera for the treasury, fact for billing numbering, and the files
// filesToSave() names, attached), which has confirmed the client
// (shell::confirmParty()). others: the other years' treasuries, for a
// modification, which the caller's transaction reads with dbs'
// (dao::Transaction's alsoRead).
SaveResult writeIssuedInvoice(
    store::YearDatabases &dbs, const QString &exercici, const IssuedInvoice &inv, shell::OtherYears *others);
// The files a save of inv needs, its check of what was read included.
std::vector<store::DbFile> filesToSave(const IssuedInvoice &inv);

// One save of the sales window: the invoice (when the entry is one) and the
// billing document (when billing saves one) in one transaction over every
// file they touch, so that both are written or neither. Without billing
// routines registered the document is not saved. The document's client is
// confirmed in the register as the invoice's is. An invoice modification
// whose row is gone writes nothing (invoice.rowsWritten 0, no document).
// Throws on any failure.
struct EntrySaved {
    SaveResult invoice;
    std::optional<shell::SavedDocument> document;
};
EntrySaved saveSalesEntry(const store::YearContext &ctx, const QString &exercici,
    const std::optional<IssuedInvoice> &inv, const std::optional<shell::DocumentToSave> &doc);

// The look-ups of the checks and the save, on the open year's files, by the
// key the window's list holds for the line chosen: two of one name never mix.
// (The client's, shell::partyInRegister().)
struct SalesType {
    qint32 Grup = 0, Compte = 0;
    QString NomGrup, NomCompte;
};
// The income account (Ingresos) of number compte.
std::optional<SalesType> salesType(const store::YearContext &ctx, qint32 compte);
// The client's own address, town and NIF by number; empty for none.
struct ClientAddress {
    QString direccio, poblacio, nif;
};
ClientAddress clientAddress(const store::YearContext &ctx, qint32 client);

// A saved invoice as the window shows it again; inv.asRead is what was read
// (taken before the rows shown, so that a change in between is seen as one).
struct StoredInvoice {
    IssuedInvoice inv;
    bool marca = false; // Marca -1: collections posted from the portfolio
    qint32 bankId = 0; // the entidad key of its collection movement; 0: none
    text::Date receivableDue; // the open year's receivable's Vencimiento
};
std::optional<StoredInvoice> readIssuedInvoice(
    const store::YearContext &ctx, const QString &exercici, qint32 Ordre, bool treasury, bool billing = false);

// The billing document of an invoice: its lines copied into the work table
// in their order (all or none), and its payment details.
struct BillingDetails {
    text::Date vencimiento;
    QString formaPago, entidad, ccc;
};
std::optional<BillingDetails> reopenBillingDocument(const store::YearContext &ctx, int year, qint32 Ordre);

} // namespace sales
