// The entry date every entry window checks before a save: the day and month
// typed, in the open year, in a month that is not locked. A plain check that
// says what to tell and where; the window tells it. And what the day and
// month boxes refuse as they are typed.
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

// What a day or month box refuses as it is typed: a text that is no amount
// (a lone "-" is one, half typed: Enter refuses it), or one of 3 or more
// characters. The empty text is refused by nobody.
bool dayOrMonthRefused(const QString &typed);

// Enter in a day box: an empty day, or one above 31, stays for the user to
// mend; one that is no whole number (a lone "-") is emptied; both with a
// beep. A day below 1 goes on: the date check of the month refuses it.
enum class DayOnEnter { GoOn, Stay, Empty };
DayOnEnter dayOnEnter(const QString &typed);

} // namespace shell
