#include "registers/frmProveidors.h"

frmProveidors::frmProveidors()
    : PartyForm(registers::PartyKind::Supplier, "frmProveidors", "ListProv", "txtProv", "lblProveidors")
    , ListProv(m_list)
    , txtProv(txtKey)
    , lblProveidors(lblTitle)
{
}
