#include "treasury/portfolio_side.h"

namespace treasury {

const SideInfo &sideInfo(Side side)
{
    static const SideInfo receivables {"Out", "cliente", "FrasOut", store::DbFile::FrasOUT, "FrasOut", "Cobrada", "D",
        "N/Fra. ", 6702, 6703, "Client"};
    static const SideInfo payables {"In", "proveedor", "FrasIn", store::DbFile::FrasIN, "FrasIN", "Pagada", "H",
        "S/Fra. ", 6729, 6728, "Proveidor"};
    return side == Side::Receivables ? receivables : payables;
}

} // namespace treasury
