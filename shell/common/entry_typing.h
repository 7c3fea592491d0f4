// The typing rules the three entry windows share beside the amount box's
// (amount_box.h): Enter acted on, the day and month boxes' filter and the
// day's Enter.
#pragma once

#include <functional>

class QLineEdit;

namespace forms {
class Form;
}

namespace shell {

// Enter as a key press: swallowed and acted on; any other key goes through.
std::function<void(int &KeyAscii)> onEnter(std::function<void()> action);

// A day or month box as it is typed: what dayOrMonthRefused (entry_date.h)
// refuses is emptied after a beep.
void filterDayOrMonth(QLineEdit *box);
// The box filtered so at each key's release.
void wireDayOrMonthBox(forms::Form &form, QLineEdit *box);
// Enter in the day box as dayOnEnter (entry_date.h) says: after a beep, the
// day stays or is emptied. True when the road goes on to the month.
bool dayEntered(QLineEdit *day);

} // namespace shell
