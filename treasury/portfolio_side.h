// The two sides of the portfolio as the treasury works them: receivables,
// collected into a cash or bank account, and payables, paid out of one. The
// rows' fields are the store's one table of sides; the staging, the posting
// and both windows read what the treasury adds here.
#pragma once

#include "store/portfolio_sides.h"
#include "store/year_databases.h"

namespace treasury {

enum class Side { Receivables, Payables };

struct SideInfo : store::PortfolioSide {
    const char *conceptPrefix; // "N/Fra. " / "S/Fra. "
    int aboveOutstanding; // message: the amount staged exceeds what is outstanding
    int noAccount; // message: no cash or bank account chosen
    // Messages of a row another program changed since the lists showed it:
    // a pending line gone from the portfolio or staged already, a draft line
    // no longer staged (the staging's); a draft line gone, settled in part,
    // taken out of the draft list or staged meanwhile (the posting's).
    int pendingGone, pendingStaged, draftNotStaged;
    int postedGone, postedInPart, postedTakenOut, postedAdded;
    // The refusal's line of such a draft line: %1 its invoice's number as
    // typed, %2 its party, %3 its amount as shown, %4 what became of it.
    int postedLine;
};

const SideInfo &sideInfo(Side side);

} // namespace treasury
