#include "registers/frmclients.h"

frmclients::frmclients()
    : PartyForm(registers::PartyKind::Customer, "frmclients", "ListClients", "txtClient", "lblClients")
{
}
