/*
 * Sets up the shared party form to work on customers.
 */
#include "registers/frmclients.h"

namespace registers {

frmclients::frmclients()
    : PartyForm(PartyKind::Customer, "frmclients", "ListClients", "txtClient", "lblClients")
{
}

} // namespace registers
