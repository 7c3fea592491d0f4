// The document kinds' words: the columns they are stored under and the type
// words the print uses, each read back to its kind and nothing else.
#include "shell/common/document_kind.h"

#include <gtest/gtest.h>

namespace {

using shell::DocumentKind;

TEST(DocumentKind, EachKindHasItsStoredAndPrintedWordAndIsReadBackFromThem)
{
    struct Case {
        DocumentKind kind;
        const char *stored, *printed;
    };
    const Case cases[] = {
        {DocumentKind::Invoice, "FrasOut", "FACTURA"},
        {DocumentKind::Draft, "Borrador", "BORRADOR"},
        {DocumentKind::Quotation, "Presupuesto", "PRESUPUESTO"},
        {DocumentKind::Proforma, "Proforma", "PROFORMA"},
        {DocumentKind::DeliveryNote, "Albaran", "ALBARAN"},
    };
    ASSERT_EQ(std::size(cases), shell::kDocumentKinds.size());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(shell::storedWord(c.kind), QLatin1String(c.stored));
        EXPECT_EQ(shell::printedWord(c.kind), QLatin1String(c.printed));
        EXPECT_EQ(shell::kindOfStoredWord(QLatin1String(c.stored)), c.kind);
        EXPECT_EQ(shell::kindOfPrintedWord(QLatin1String(c.printed)), c.kind);
    }
    // The words compare exactly: another case, the other vocabulary or nothing is no kind.
    for (const char *word : {"frasout", "FACTURA", "Factura", "", "TICKET"})
        EXPECT_FALSE(shell::kindOfStoredWord(QLatin1String(word)).has_value()) << word;
    for (const char *word : {"Presupuesto", "presupuesto", "", "FrasOut"})
        EXPECT_FALSE(shell::kindOfPrintedWord(QLatin1String(word)).has_value()) << word;
}

} // namespace
