/*
 * Translates each kind of billing document to its stored or printed word and back. The lookups all
 * search the one table, kWords, so both directions agree.
 */
#include "shell/common/document_kind.h"

namespace shell {

namespace {

struct Words {
    DocumentKind kind;
    const char *stored;
    const char *printed;
};

constexpr Words kWords[] = {
    {DocumentKind::Invoice, "FrasOut", "FACTURA"},
    {DocumentKind::Draft, "Borrador", "BORRADOR"},
    {DocumentKind::Quotation, "Presupuesto", "PRESUPUESTO"},
    {DocumentKind::Proforma, "Proforma", "PROFORMA"},
    {DocumentKind::DeliveryNote, "Albaran", "ALBARAN"},
};

const Words &wordsOf(DocumentKind kind)
{
    for (const Words &w : kWords)
        if (w.kind == kind)
            return w;
    // Reached only by a kind that has no row in kWords; the five declared kinds each have one. Add
    // a row with any new kind, or it goes under the invoice's words.
    return kWords[0];
}

} // namespace

QString storedWord(DocumentKind kind)
{
    return QLatin1String(wordsOf(kind).stored);
}

std::optional<DocumentKind> kindOfStoredWord(const QString &word)
{
    for (const Words &w : kWords)
        if (word == QLatin1String(w.stored))
            return w.kind;
    return std::nullopt;
}

QString printedWord(DocumentKind kind)
{
    return QLatin1String(wordsOf(kind).printed);
}

std::optional<DocumentKind> kindOfPrintedWord(const QString &word)
{
    for (const Words &w : kWords)
        if (word == QLatin1String(w.printed))
            return w.kind;
    return std::nullopt;
}

} // namespace shell
