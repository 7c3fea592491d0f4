// Saving a billing document under its number: the year's counter row, the
// removal of a reopened document, its lines copied from this program's work
// table (store/billing_work.h), its header and its type's counter, all in one
// transaction, on fact.mdb alone or inside the sales save's transaction over
// the year's files. Plain functions; the sales window only gathers the values.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "shell/common/billing_documents.h"
#include "store/store_context.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace billing {

// The year's counter row, made with every counter at 0 when missing. Throws
// dao::Error when fact.mdb is missing or refuses.
void verifyNumbering(dao::Database &fact, qint32 year);
void Verifica_Numeracio(const store::YearContext &ctx, qint32 year);

using DocumentToSave = shell::DocumentToSave;
using SavedDocument = shell::SavedDocument;
using ReopenedDocument = shell::ReopenedDocument;

// Checks everything first, then: removes the reopened document, copies the
// lines of this program's work table for that fact.mdb, writes the header
// and sets the counter of a new document, on db where fact.mdb is the schema
// factSchema, inside the caller's open transaction. Throws std::exception on a refusal (before
// writing) or a database failure; the caller's rollback then undoes it all.
SavedDocument writeDocument(dao::Database &db, const QString &factSchema, qint32 year, const DocumentToSave &doc);
// The same in a transaction of its own; fact is a connection on fact.mdb.
SavedDocument saveDocument(dao::Database &fact, qint32 year, const DocumentToSave &doc);

// A saved document of the year read back for modification: its header, with
// its lines put into this program's work table in their saved order (new Ids),
// all or none. The number is a text as the listings pass it; a text that is no
// whole number above 0, or a document not found, gives nothing and leaves the
// work table as it was.
std::optional<ReopenedDocument> reopenDocument(
    dao::Database &fact, qint32 year, shell::DocumentKind kind, const QString &number);

// The save, the numbering check and the reopening, for the sales window.
shell::DocumentRoutines saveRoutines();
// Those alone registered, without the print.
void registerSaveRoutines();

} // namespace billing
