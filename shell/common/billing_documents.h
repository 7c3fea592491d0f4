// A billing document as the sales window hands it over to be saved and
// printed and gets it back reopened, and the billing subsystem's routines
// that do it. Billing registers them typed because the sales save runs the
// document's save on its own connection, inside its own transaction, and
// needs the number back. Nothing registered: no billing documents.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "shell/common/document_kind.h"
#include "store/store_context.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>

namespace dao {
class Database;
}
namespace store {
class RowsDigest;
}

namespace shell {

struct DocumentToSave {
    DocumentKind kind = DocumentKind::Invoice;
    // For an invoice: its issued-invoice number, chosen by the sales save.
    qint64 invoiceNumber = 0;
    // The document that was reopened (kind and number); no kind for none.
    std::optional<DocumentKind> reopenedKind;
    qint64 reopenedNumber = 0;
    // What its reopening read of it (documentDigest): the save replaces it
    // only while it is still so.
    QByteArray reopenedAsRead;
    // The number field's text: the number a reopened document saved under its
    // own kind keeps.
    QString numberText;
    qint32 client = 0;
    // The client's name as the window shows it: a save refused for a client
    // the register no longer has names it so.
    QString clientName;
    text::Date fecha;
    text::Date vencimiento;
    QString formaPago, entidad, ccc;
    qint32 compte = 0;
    QString nomCompte;
    text::Currency baseIRPF, tipusIRPF, retencio;
};

struct SavedDocument {
    qint64 number = 0;
    int rowsTouched = 0; // of the counter update when one ran, else of the header insert
    bool newNumber = false;
};

// A saved document read back for modification; its lines are then in the
// work table.
struct ReopenedDocument {
    DocumentKind kind = DocumentKind::Invoice;
    qint64 number = 0;
    text::Date fecha, vencimiento;
    qint32 client = 0;
    qint32 compte = 0; // the sales type's account
    QString nomCompte, formaPago, entidad, ccc;
    text::Currency baseIRPF, tipusIRPF, retencio;
    int lines = 0;
    QByteArray asRead; // documentDigest, read before the rest
};

// What the sales window shows of a document at its print, as text.
struct DocumentOnScreen {
    QString number; // txtdescripcio: the number the user gave, printed with its series
    // The document's number in its kind's column (an invoice's entry number),
    // by which it is found; empty: the number shown.
    QString key;
    QString series; // cmbSerie
    std::optional<qint32> client; // the client list's selection; none in shop mode
    QString clientName; // txtClient
    QString baseIRPF, tipusIRPF, retencio;
    std::array<QString, 3> base, iva, quotaIva, re, quotaRe; // VAT rate slots 1 to 3
    QString total;
};

struct DocumentRoutines {
    // The year's counter row, made when missing; throws when fact.mdb cannot
    // be read or refuses.
    std::function<void(const store::YearContext &ctx, qint32 year)> verifyNumbering;
    // Writes the document on db, where fact.mdb is the schema factSchema
    // ("main" or "fact"), inside the caller's open transaction: the caller
    // commits it with its own rows or rolls everything back. Throws on a
    // refusal (before writing) or a database failure.
    std::function<SavedDocument(dao::Database &db, const QString &factSchema, qint32 year, const DocumentToSave &doc)>
        save;
    // The document of kind and number (a text, as the listings pass it) of
    // the year: its lines put into the work table, all or none; nothing for a
    // text that is no number or a document not found. Throws on a database failure.
    std::function<std::optional<ReopenedDocument>(
        const store::YearContext &ctx, qint32 year, DocumentKind kind, const QString &number)>
        reopen;
    // Prints a saved document on the company's template; false when no
    // printer was there, which the window tells. A failure comes out as
    // report::ReportError; the document stays saved.
    std::function<bool(DocumentKind kind, const DocumentOnScreen &doc)> print;
};

// The rows of the document of kind and number of year (its header and its
// lines, by Id) into digest, on db where fact.mdb is factSchema: what a
// reopening read, for its save to read again.
void addDocumentRows(store::RowsDigest &digest, dao::Database &db, const QString &factSchema, DocumentKind kind,
    qint64 number, qint32 year);
QByteArray documentDigest(dao::Database &db, const QString &factSchema, DocumentKind kind, qint64 number, qint32 year);

// Registering again replaces them.
void registerDocumentRoutines(DocumentRoutines routines);
// Nullptr while nothing is registered.
const DocumentRoutines *documentRoutines();
// For tests.
void clearDocumentRoutines();

} // namespace shell
