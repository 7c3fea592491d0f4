// What each of an invoice's movements took of it, counted to the unit of the
// invoice's currency, whatever road wrote them. A movement of a year kept in
// the other currency records what it took (ImporteFra) when the posting
// writes it; one brought by an exchange file (which has no room for it), or
// written before the figure was kept, has only its amount, which converted
// back may miss what it took by a unit: 1.247 pesetas collected in full are
// banked as 7,49 euros, which read back as 1.246.
//
// The count replays the movements as the posting took them, by the year that
// holds them and in their order there: a collection that banked what the
// rest then owed converts to took all the rest; a return gave back what its
// collection took (the one it names; one that names none, the latest like
// collection before it that no return names or took); any other took its
// amount converted (what a part typed in
// the other currency is staged as). Where no figure tells, settledAsCounted()
// has the last word. Every step that counts or records what movements took
// of an invoice (a reopened save, an import of everything) counts so.
#pragma once

#include "platform/text/currency.h"
#include "store/invoice_rows.h"

#include <QString>

#include <optional>
#include <vector>

namespace shell {

// One movement of an invoice as the count meets it.
struct Taking {
    QString heldBy; // the year whose treasury holds it
    qint32 entidad = 0;
    QString concepto;
    // What it settled, in heldBy's currency: collected (paid), a return negative.
    text::Currency amount;
    // What it took in the invoice's currency, where known: the figure it
    // recorded, or its amount where both years keep one currency.
    std::optional<text::Currency> known;
    // Else how its amount converts into the invoice's currency: into whole
    // units (true) or cents (false).
    bool toWholeUnits = false;
    qint32 id = 0; // its Id in heldBy's treasury; 0 where not read
    // A counter-movement's: the Id of the movement it gives back there, where it names one.
    std::optional<qint32> returns;
};

struct Taken {
    std::vector<text::Currency> took; // each movement's, in the order given
    std::vector<bool> estimated; // each taken as its amount converted, no figure telling what it took
    // What they settled of the invoice, as settledAsCounted() reads the sum
    // of took over the estimated ones.
    text::Currency settled;
};

// Replays movements (in any order: each year's in the order of its treasury)
// against the invoice of total, whose year keeps whole units when wholeUnits.
Taken replayTakings(
    text::Currency total, const std::vector<Taking> &movements, store::InvoiceSide side, bool wholeUnits);

} // namespace shell
