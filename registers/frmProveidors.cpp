/*
 * Configures the shared party form for suppliers, with its control names.
 */
#include "registers/frmProveidors.h"

namespace registers {

frmProveidors::frmProveidors()
    : PartyForm(PartyKind::Supplier, "frmProveidors", "ListProv", "txtProv", "lblProveidors")
{
}

} // namespace registers
