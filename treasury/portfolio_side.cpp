#include "treasury/portfolio_side.h"

namespace treasury {

const SideInfo &sideInfo(Side side)
{
    static const SideInfo receivables {store::portfolioSide(store::InvoiceSide::Issued), "N/Fra. ", 6702, 6703};
    static const SideInfo payables {store::portfolioSide(store::InvoiceSide::Received), "S/Fra. ", 6729, 6728};
    return side == Side::Receivables ? receivables : payables;
}

} // namespace treasury
