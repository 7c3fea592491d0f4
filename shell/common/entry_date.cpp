/*
 * Judges a typed day and month, before a save and while they are typed, and returns what the
 * window should act on. checkEntryDate() stops at the first test that fails, so a month's lock is
 * asked about only once the date exists; the other two functions look at the text of one box
 * alone.
 */
#include "shell/common/entry_date.h"

#include "shell/common/general.h"

#include <QDate>

namespace shell {

EntryDateCheck checkEntryDate(
    const QString &dia, const QString &mes, int year, const std::function<bool(int month)> &monthLocked)
{
    EntryDateCheck out;
    const QString d = dia.trimmed();
    if (d.isEmpty()) {
        out.message = 635;
        return out;
    }
    bool dayOk = false;
    const int day = d.toInt(&dayOk);
    // A day of 0 or below passes this test and fails in QDate::isValid(), so it gets 637 and not
    // 636.
    if (!dayOk || day > 31) {
        out.message = 636;
        return out;
    }
    bool monthOk = false;
    const int month = mes.trimmed().toInt(&monthOk);
    if (!monthOk || !QDate::isValid(year, month, day)) {
        out.message = 637;
        out.noSuchDate = true;
        return out;
    }
    // A locked month's date is still the date typed: windows show it.
    out.date = text::Date(year, month, day);
    if (monthLocked && monthLocked(month)) {
        out.message = 622;
        out.focus = EntryDateCheck::Field::Month;
    }
    return out;
}

bool dayOrMonthRefused(const QString &typed)
{
    // The length counts spaces too: "12" is accepted, "123" is not.
    return !typed.isEmpty() && (!Es_Import(typed) || typed.size() >= 3);
}

DayOnEnter dayOnEnter(const QString &typed)
{
    const QString day = typed.trimmed();
    if (day.isEmpty())
        return DayOnEnter::Stay;
    bool whole = false;
    const int n = day.toInt(&whole);
    if (!whole)
        return DayOnEnter::Empty;
    return n > 31 ? DayOnEnter::Stay : DayOnEnter::GoOn;
}

} // namespace shell
