// The suppliers register window.
#pragma once

#include "registers/party_form.h"

namespace registers {

class frmProveidors : public PartyForm {
    Q_OBJECT
public:
    frmProveidors();
};

} // namespace registers
