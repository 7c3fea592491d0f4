// The customers register window.
#pragma once

#include "registers/party_form.h"

namespace registers {

class frmclients : public PartyForm {
    Q_OBJECT
public:
    frmclients();
};

} // namespace registers
