// The customers register window.
#pragma once

#include "registers/party_form.h"

class frmclients : public registers::PartyForm {
    Q_OBJECT
public:
    frmclients();
};
