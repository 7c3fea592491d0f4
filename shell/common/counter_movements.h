// A collection or payment that came back is recognised by its
// counter-movement's concept: the return word ("Devolución", "Devolució"),
// then the returned movement's own concept. Whatever renames an invoice's
// movements keeps each counter-movement beside the movement it returned, or
// the return would no longer be seen and could be made again.
#pragma once

#include "platform/dao/database.h"
#include "store/invoice_rows.h"

#include <QString>

#include <array>

namespace shell {

// Message 6985, the return word, in the interface language.
inline constexpr int kReturnWord = 6985;
// movimientos.concepto holds 40 characters.
inline constexpr int kMovementConceptLength = 40;

// The counter-movement's concept of a movement of concepto, with word.
QString returnConceptWith(const QString &word, store::InvoiceSide side, const QString &concepto);
// In the interface language.
QString returnConcept(store::InvoiceSide side, const QString &concepto);
// In either language, as the movements may hold it.
std::array<QString, 2> returnConcepts(store::InvoiceSide side, const QString &concepto);

// The invoice's movements (on movimientos, by store::movementsOfInvoice's
// condition and key) given party and concepto; its counter-movements take
// their return word before concepto, in the language they were written in.
void renameInvoiceMovements(dao::Database &db, const QString &movimientos, store::InvoiceSide side, qint32 party,
    const QString &concepto, const dao::Params &key);

} // namespace shell
