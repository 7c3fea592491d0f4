// The amounts of an issued invoice as its window shows them: the VAT and
// surcharge of each rate slot, the withholding, the total and the breakdown
// of a typed total into one slot. Plain functions over the entry's typed
// amounts; every amount they compute is rounded to what its box shows, so
// that every sum adds the amounts as they are displayed.
#pragma once

#include "platform/text/currency.h"
#include "sales/sales_entry.h"
#include "shell/common/state.h"

#include <array>
#include <optional>

namespace sales {

// The year's sales rates of the three vatSlots, in percent, and how amounts show.
struct SlotRates {
    std::array<shell::Rate, 3> iva {};
    std::array<shell::Rate, 3> re {};
    bool wholeUnits = false; // the currency "Ptes." shows no decimals
};

// The open year's rates and currency.
SlotRates yearSlotRates();

// Every quota from its base, the withholding from its base and percentage
// (kept when the percentage is none or 0), and the total: bases plus quotas,
// plus the base outside the slots, less the withholding. The surcharge quotas
// are computed only for a client who pays the surcharge.
void computeTotals(EntryAmounts &a, const SlotRates &rates, bool surcharge, text::Currency baseNoAplicable);

// The total broken down into the slot of rate (shell::breakDown), the
// withholding added back to four decimals when there is a withholding base
// (the entry keeps it as shown). Every other slot, and all three for rate 0,
// become 0. The total stays. Returns false, changing nothing, without a
// total or for a rate that is none of the year's.
bool breakDownTotal(EntryAmounts &a, const SlotRates &rates, shell::Rate rate, bool surcharge);

// The slot (1 to 3) of a rate: the last whose year rate equals it; 0 when none does.
int slotOfRate(const SlotRates &rates, shell::Rate rate);

} // namespace sales
