/*
 * Pairs the store's row fields for a side with the treasury's concept prefix and message numbers,
 * in one constant record per side.
 */
#include "treasury/portfolio_side.h"

namespace treasury {

const SideInfo &sideInfo(Side side)
{
    // Values are matched by position: the store's base first, then SideInfo's fields in declared
    // order, so reordering those ints silently swaps messages.
    static const SideInfo receivables {store::portfolioSide(store::InvoiceSide::Issued), "N/Fra. ", 6702, 6703, 1632,
        1634, 1636, 1622, 1624, 1626, 1629, 1746};
    static const SideInfo payables {store::portfolioSide(store::InvoiceSide::Received), "S/Fra. ", 6729, 6728, 1633,
        1635, 1637, 1623, 1625, 1627, 1630, 1747};
    return side == Side::Receivables ? receivables : payables;
}

} // namespace treasury
