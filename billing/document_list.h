// The saved documents of one kind in the company's fact.mdb: the search text
// of the listings, its rows with the client names, and the deletion of one
// document with its lines.
#pragma once

#include "platform/text/date.h"
#include "shell/common/document_kind.h"
#include "store/store_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace billing {

using DocumentKind = shell::DocumentKind;

// What the four listings name differently. (The type column of documentos
// and detalle is the kind's stored word.)
struct KindInfo {
    DocumentKind kind;
    const char *windowName; // "FormConsDOCS_Pre"
    const char *savedQuery; // "SelPress"
    int title; // the listing's title message
    const char *reportTemplate; // "llispres.json"
};
// The listed kinds: every kind but the invoice, which has its own windows.
const KindInfo &kindInfo(DocumentKind kind);
const std::vector<DocumentKind> &allKinds();

// The listing's filters: the client chosen (none: every client), the date
// range and the open fiscal year.
struct ListFilters {
    std::optional<qint32> client;
    text::Date from, to;
    int year = 0;
};

// The search text the saved query holds: client, type, year, date and order
// clauses, the values as literals of the one quoting routine.
QString listStatement(DocumentKind kind, const ListFilters &filters);

struct ListedDocument {
    qint32 id = 0;
    text::Date date;
    QString clientName; // empty when the client is no longer in gest.mdb
    qint32 number = 0;
};

// Stores the search text as the kind's saved query in fact.mdb (replacing the
// one before) and reads its rows in query order, the client names read once
// from the open year's gest.mdb. Throws dao::Error when a file cannot be read.
std::vector<ListedDocument> searchDocuments(
    const store::YearContext &ctx, DocumentKind kind, const ListFilters &filters);

// Deletes the document of Id id and the lines of its number, of the given
// year, in one transaction: all or nothing. Throws dao::Error.
void deleteDocument(const store::YearContext &ctx, DocumentKind kind, qint32 id, qint32 number, int year);

} // namespace billing
