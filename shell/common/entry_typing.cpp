/*
 * Turns key events in the entry boxes into actions, leaving the verdict on day and month text to
 * entry_date.h and answering a refusal with a beep.
 */
#include "shell/common/entry_typing.h"

#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "shell/common/entry_date.h"

#include <QLineEdit>

namespace shell {

std::function<void(int &KeyAscii)> onEnter(std::function<void()> action)
{
    return [action = std::move(action)](int &KeyAscii) {
        if (KeyAscii != forms::vbKeyReturn)
            return;
        // Cleared before the action runs, so the key stays swallowed even if the action throws.
        KeyAscii = 0;
        action();
    };
}

void filterDayOrMonth(QLineEdit *box)
{
    if (!dayOrMonthRefused(box->text()))
        return;
    forms::beep();
    box->clear();
}

void wireDayOrMonthBox(forms::Form &form, QLineEdit *box)
{
    form.events(box).keyUp = [box](int &, int) { filterDayOrMonth(box); };
}

bool dayEntered(QLineEdit *day)
{
    const DayOnEnter said = dayOnEnter(day->text());
    if (said == DayOnEnter::GoOn)
        return true;
    // Any other refusal leaves the text in place.
    if (said == DayOnEnter::Empty)
        day->clear();
    forms::beep();
    return false;
}

} // namespace shell
