// The kinds of billing document and the words each goes under: the stored
// word, which is also the column of documentos, detalle and
// Numeracion_Documentos that holds a document's number, and the printed word
// of the company template's type table. Sales and billing both speak them.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace shell {

enum class DocumentKind { Invoice, Draft, Quotation, Proforma, DeliveryNote };

inline constexpr std::array<DocumentKind, 5> kDocumentKinds {DocumentKind::Invoice, DocumentKind::Draft,
    DocumentKind::Quotation, DocumentKind::Proforma, DocumentKind::DeliveryNote};

// The kinds besides the invoice, in the order the reopening routine takes
// their numbers: draft, quotation, pro-forma, delivery note.
inline constexpr std::array<DocumentKind, 4> kReopenOrder {
    DocumentKind::Draft, DocumentKind::Quotation, DocumentKind::Proforma, DocumentKind::DeliveryNote};

// "FrasOut", "Borrador", "Presupuesto", "Proforma", "Albaran".
QString storedWord(DocumentKind kind);
// The kind of a stored word, compared exactly (case included); none for any other text.
std::optional<DocumentKind> kindOfStoredWord(const QString &word);

// "FACTURA", "BORRADOR", "PRESUPUESTO", "PROFORMA", "ALBARAN".
QString printedWord(DocumentKind kind);
// The kind of a printed word, compared exactly; none for any other text.
std::optional<DocumentKind> kindOfPrintedWord(const QString &word);

} // namespace shell
