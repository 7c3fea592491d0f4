/*
 * Holds the one set of billing routines for the whole process and digests a document's stored
 * rows. Callers get a pointer into the shared optional, null until registration, which clearing
 * makes invalid. The digest reads both tables in a fixed order, so that two readings can be
 * compared.
 */
#include "shell/common/billing_documents.h"

#include "platform/dao/database.h"
#include "store/rows_digest.h"

namespace shell {

namespace {

std::optional<DocumentRoutines> &registered()
{
    static std::optional<DocumentRoutines> routines;
    return routines;
}

} // namespace

void registerDocumentRoutines(DocumentRoutines routines)
{
    registered() = std::move(routines);
}

const DocumentRoutines *documentRoutines()
{
    return registered() ? &*registered() : nullptr;
}

void addDocumentRows(store::RowsDigest &digest, dao::Database &db, const QString &factSchema, DocumentKind kind,
    qint64 number, qint32 year)
{
    const QString column = dao::sqlName(storedWord(kind));
    for (const char16_t *table : {u"documentos", u"detalle"}) {
        digest.label(table);
        // Schema and column names cannot be bound as parameters, so they go in through sqlName;
        // ORDER BY Id keeps unchanged rows in one order.
        digest.add(db,
            QStringLiteral("SELECT * FROM %1.%2 WHERE %3 = ? AND +Ejercicio = ? ORDER BY Id")
                .arg(dao::sqlName(factSchema), QString::fromUtf16(table), column),
            {dao::Value(number), dao::Value(year)});
    }
}

QByteArray documentDigest(dao::Database &db, const QString &factSchema, DocumentKind kind, qint64 number, qint32 year)
{
    store::RowsDigest digest;
    addDocumentRows(digest, db, factSchema, kind, number, year);
    return digest.result();
}

void clearDocumentRoutines()
{
    registered().reset();
}

} // namespace shell
