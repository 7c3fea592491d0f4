// The next free number of a kind of billing document in a fiscal year: the
// year's counter in Numeracion_Documentos plus one, moved past the numbers
// that saved documents of that kind and year already hold. Nothing is
// written: a number is claimed only when a save stores it in the counter.
#pragma once

#include "store/store_context.h"

#include <QString>
#include <QtGlobal>

#include <filesystem>

namespace shell {

// The kind words, which are also the counter columns. They compare exactly,
// case included.
bool isDocumentKind(const QString &kind);

// The next number of kind in year, reading the company's fact.mdb. 0 for a
// word that is no kind. A database error (no fact.mdb, no counter or
// document table) ends the search with 0, and is added to failures when it
// is given: 0 is no document number, and the caller says why. Never throws.
qint64 nextDocumentNumber(const std::filesystem::path &companyDir, const QString &year, const QString &kind,
    store::Failures *failures = nullptr);

// The same for the open company and fiscal year; 0 while none is open.
qint64 Seguent_Numero_Document(const QString &kind, store::Failures *failures = nullptr);

} // namespace shell
