// The suppliers register window.
#pragma once

#include "registers/party_form.h"

class frmProveidors : public registers::PartyForm {
    Q_OBJECT
public:
    frmProveidors();
};
