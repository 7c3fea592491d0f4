// The typing of an amount box, the same in every window: either decimal key
// types the configured separator, and a text that is no amount is emptied at
// the key's release, so a box never holds what the amount reader refuses. In
// a year kept in whole units an amount typed with a fraction is refused where
// the box's amount is taken (its Enter, a save), told with fractionRefusal's
// words (amounts.h), the keys kept and the keyboard in the box; a box left
// keeps it as typed (formatAmountText), so nothing rounds it unsaid.
#pragma once

#include <functional>

class QLineEdit;

namespace forms {
class Form;
}

namespace shell {

// Enter, when onEnter is given, runs it and types nothing; an amount the year
// refuses for its fraction is told (refuseFraction) and onEnter does not run.
void wireAmountBox(forms::Form &form, QLineEdit *box, std::function<void()> onEnter = {});
// The same typing for a number that is no amount (a rate, a quantity, a
// group's number), whose decimals every year keeps.
void wireNumberBox(forms::Form &form, QLineEdit *box, std::function<void()> onEnter = {});

// The box's amount refused for a fraction the open year does not keep: told,
// its text left as typed and the keyboard back in it. False where it is taken.
bool refuseFraction(QLineEdit *box);

// The box emptied when what it holds is no amount (Es_Import), without a beep.
void dropNonAmount(QLineEdit *box);

} // namespace shell
