// The typing of an amount box, the same in every window: either decimal key
// types the configured separator, and a text that is no amount is emptied at
// the key's release, so a box never holds what the amount reader refuses.
#pragma once

#include <functional>

class QLineEdit;

namespace forms {
class Form;
}

namespace shell {

// Enter, when onEnter is given, runs it and types nothing.
void wireAmountBox(forms::Form &form, QLineEdit *box, std::function<void()> onEnter = {});

// The box emptied when what it holds is no amount (Es_Import), without a beep.
void dropNonAmount(QLineEdit *box);

} // namespace shell
