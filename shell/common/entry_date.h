// The entry date every entry window checks before a save: the day and month
// typed, in the open year, in a month that is not locked. A plain check that
// says what to tell and where; the window tells it.
#pragma once

#include "platform/text/date.h"

#include <QString>

#include <functional>

namespace shell {

struct EntryDateCheck {
    enum class Field { Day, Month };
    int message = 0; // 0: the date may be saved
    // No such date: message 619 (critical, with a beep) comes before the refusal.
    bool noSuchDate = false;
    Field focus = Field::Day;
    text::Date date; // the entry date, once it is one (a locked month's too)

    bool accepted() const { return message == 0; }
};

// 635 no day; 636 a day that is no whole number or above 31; 637 (after 619)
// no such day in that month of the year; 622 a locked month (the focus on the month).
EntryDateCheck checkEntryDate(
    const QString &dia, const QString &mes, int year, const std::function<bool(int month)> &monthLocked);

} // namespace shell
