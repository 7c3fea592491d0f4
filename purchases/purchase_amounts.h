// The amounts of a received invoice as the entry holds them
// (purchase_entry.h): each box's amount with the text it shows. The quota of
// a VAT slot from its base, the withholding from its base and rate, and the
// breakdown of a typed total into the slot of a chosen rate, each computed on
// the amounts and rounded once to the shown decimals, each result formatted
// once for its box. No window: a test gives amounts and reads what the boxes
// would show.
#pragma once

#include "purchases/purchase_entry.h"
#include "shell/common/state.h"

#include <QString>

namespace purchases {

// Whether the year keeps whole pesetas: its amounts show no decimals and
// "1.234" in a field is 1234.
bool wholeUnits(const shell::OpenYear &year);

// The quota of slot i (0..3) from its base, on leaving the base. keepQuota:
// the quota stays and is only re-formatted (a saved entry being modified, or
// a base a breakdown wrote and nobody changed since: its quota is the
// breakdown's, of the base to four decimals, which the shown base may miss).
enum class BaseLeave {
    Done, // base re-formatted, quota computed or re-formatted
    Empty, // an empty base or "-": the VAT panel comes up and the base keeps the focus
    NotAnAmount, // a beep; nothing computed
};
BaseLeave leaveBase(const shell::OpenYear &year, AmountFields &f, int slot, bool keepQuota);

// The withholding as the rate is typed: nothing changes unless both the
// base and the rate read as amounts; a base that is no amount is emptied.
void liveWithholding(const shell::OpenYear &year, AmountFields &f);

// The withholding on leaving its fields: the base re-formatted and the
// withholding base x rate / 100 (0 when either does not read). Returns the
// withholding.
text::Currency withholding(const shell::OpenYear &year, AmountFields &f);

// The breakdown of the total at the rate chosen in the rate combo (its line's
// text: "0", a year rate as rateText shows it). Nothing for a modified entry. An
// empty total becomes "0". The slot is the last whose year rate is the rate;
// the total, with the withholding to four decimals added back, is split into
// its base and quota as shell::breakDown does; every other slot gets the
// plain "0". Rate "0" empties every slot. A
// total, withholding base or rate that does not read, or a rate of no slot,
// stops it where it is. True when it wrote the slots.
bool Desglossa_Total(const shell::OpenYear &year, AmountFields &f, const QString &rate, bool modifying);

// Leaving the withholding fields: the withholding, then the breakdown at the
// chosen rate when one is chosen (rate not empty). True when the breakdown
// wrote the slots.
bool Calcula_Retencio(const shell::OpenYear &year, AmountFields &f, const QString &rate, bool modifying);

} // namespace purchases
