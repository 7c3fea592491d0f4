// The rate boxes of the fiscal-year and company data windows share one set
// of typing rules; what a typed rate is lives in shell/settings/typed_rates.h.
#pragma once

#include "shell/settings/typed_rates.h"

class QLineEdit;

namespace forms {
class Form;
}

namespace shell {

// The decimal key gives the configured separator, a text that is no amount is
// emptied at once, and a box left empty reads "0" (which the checks refuse).
void wireRateBox(forms::Form &form, QLineEdit *box);

} // namespace shell
