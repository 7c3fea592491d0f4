/*
 * Each function fills a numbered message with the entry's number, the year or the formatted amount
 * and throws it as SaveRefused, so control never returns to the save that called it.
 */
#include "shell/common/save_refused.h"

#include "platform/strings/strings.h"
#include "shell/common/amounts.h"

namespace shell {

void refuseChangedEntry(qint64 number)
{
    throw SaveRefused(strings::str(9863).arg(number));
}

void refuseChangedDocument(qint64 number)
{
    throw SaveRefused(strings::str(9864).arg(number));
}

void refuseSettledElsewhere(const QString &year)
{
    throw SaveRefused(strings::str(9865).arg(year));
}

void refuseBelowSettled(bool collected, const text::Currency &settled, bool wholeUnits)
{
    throw SaveRefused(strings::str(collected ? 9875 : 9876).arg(formatAmount(settled, wholeUnits)));
}

} // namespace shell
