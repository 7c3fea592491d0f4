// A collection or payment that came back has its counter-movement: the
// return word ("Devolución", "Devolució"), then the returned movement's own
// concept, and the returned movement's Id (movimientos.Devuelve), by which
// every step pairs the two, however many movements of the invoice share
// their amount and concept. A counter-movement without it (written before
// the column, or brought by an exchange file) is paired by its account,
// amount and concept with one like movement no counter-movement names: each
// such one pairs at most one. Whatever renames an invoice's movements keeps
// each counter-movement's concept beside the movement it returned, so that
// those without the Id stay paired too.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "store/invoice_rows.h"

#include <QString>

#include <array>
#include <vector>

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

// A movement of an invoice as a return is paired with it.
struct ReturnedMovement {
    qint32 Id = 0;
    qint32 entidad = 0;
    QString concepto;
    text::Currency amount; // on its side's field: D collected, H paid
};
// Whether m, one of the invoice's movements on movimientos (a table as the
// connection names it, of a file with Devuelve when linked), has its
// counter-movement there: one that names it, else one without a name by
// the rule above. key as store::movementsOfInvoice()'s values. Inside the
// caller's transaction.
bool isReturned(dao::Database &db, const QString &movimientos, bool linked, store::InvoiceSide side,
    const ReturnedMovement &m, const dao::Params &key);
// The counter-movements on movimientos that name the movement id of the invoice of key.
std::vector<qint32> returnsNaming(
    dao::Database &db, const QString &movimientos, store::InvoiceSide side, qint32 id, const dao::Params &key);

// The invoice's movements (on movimientos, by store::movementsOfInvoice's
// condition and key) given party and concepto; its counter-movements take
// their return word before concepto, in the language they were written in
// (one that names the movement it gives back and carries neither word, in
// the interface language).
void renameInvoiceMovements(dao::Database &db, const QString &movimientos, store::InvoiceSide side, qint32 party,
    const QString &concepto, const dao::Params &key);

} // namespace shell
