// The next free number of a kind of billing document in a fiscal year: the
// year's counter in Numeracion_Documentos plus one, moved past the numbers
// that saved documents of that kind and year already hold. Nothing is
// written: a number is claimed only when a save stores it in the counter.
#pragma once

#include "platform/dao/value.h"
#include "shell/common/document_kind.h"
#include "store/store_context.h"

#include <QString>
#include <QtGlobal>

#include <filesystem>

namespace dao {
class Database;
}

namespace shell {

// The year as the counter rows and documents hold it (a Long); a year text
// that is no number still compares, and simply matches nothing.
dao::Value documentYear(const QString &year);

// The year's counter row on db (fact.mdb as the schema factSchema), made
// with every counter at 0 when missing, inside the caller's transaction.
// Throws dao::Error.
void ensureCounterRow(dao::Database &db, const QString &factSchema, const dao::Value &year);

// The next number of kind in year on db, where fact.mdb is the schema
// factSchema ("main" on a connection of its own). A year without its counter
// row counts from 1. Read on the caller's connection, so that inside a
// save's transaction the number seen is the one its counter will hold.
// Throws dao::Error when a table cannot be read.
qint64 nextFreeNumber(dao::Database &db, const QString &factSchema, const dao::Value &year, DocumentKind kind);

// The next number of kind in year, reading the company's fact.mdb. A
// database error (no fact.mdb, no counter or document table) ends the
// search with 0, and is added to failures when it is given: 0 is no
// document number, and the caller says why. Never throws.
qint64 nextDocumentNumber(const std::filesystem::path &companyDir, const QString &year, DocumentKind kind,
    store::Failures *failures = nullptr);

// The same for the open company and fiscal year, the kind by its stored word
// (compared exactly, case included); 0 for a word that is no kind, and while
// no company is open.
qint64 Seguent_Numero_Document(const QString &kind, store::Failures *failures = nullptr);

} // namespace shell
