// Saving a billing document under its number: the year's counter row, the
// removal of a reopened document, its lines copied from the work table, its
// header and its type's counter, all in one transaction on fact.mdb. Plain
// functions; the sales window only gathers the values.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "store/store_context.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace billing {

// The year's counter row, made with every counter at 0 when missing. Throws
// dao::Error when fact.mdb is missing or refuses.
void verifyNumbering(dao::Database &fact, qint32 year);
void Verifica_Numeracio(const store::YearContext &ctx, qint32 year);

// A kind word is the column of the type: "FrasOut", "Borrador",
// "Presupuesto", "Proforma", "Albaran".
struct DocumentToSave {
    QString kind;
    // For an invoice: its issued-invoice number, chosen by the sales save.
    qint64 invoiceNumber = 0;
    // The document that was reopened (kind and number); empty kind for none.
    QString reopenedKind;
    qint64 reopenedNumber = 0;
    // The number field's text: the number a reopened document saved under its
    // own kind keeps.
    QString numberText;
    qint32 client = 0;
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

// Checks everything first, then in one transaction: removes the reopened
// document, copies the work table's lines, writes the header and sets the
// counter of a new document. Throws std::exception (nothing written) on a
// refusal or a database failure. fact is a connection on fact.mdb.
SavedDocument saveDocument(dao::Database &fact, qint32 year, const DocumentToSave &doc);
SavedDocument GrabaDocument(const store::YearContext &ctx, qint32 year, const DocumentToSave &doc);

// A saved document of the year read back for modification: its header, with
// its lines put into the work table in their saved order (new Ids), all in one
// transaction. The number is a text as the listings pass it; a text that is no
// whole number above 0, or a document not found, gives nothing and leaves the
// work table as it was.
struct ReopenedDocument {
    QString kind;
    qint64 number = 0;
    text::Date fecha, vencimiento;
    qint32 client = 0;
    QString nomCompte, formaPago, entidad, ccc;
    text::Currency baseIRPF, tipusIRPF, retencio;
    int lines = 0;
};
std::optional<ReopenedDocument> reopenDocument(dao::Database &fact, qint32 year, const QString &kind, const QString &number);

void registerSaveRoutines();

} // namespace billing
