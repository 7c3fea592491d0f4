#include "registers/frmProveidors.h"

frmProveidors::frmProveidors()
    : PartyForm(registers::PartyKind::Supplier, "frmProveidors", "ListProv", "txtProv", "lblProveidors")
{
}
