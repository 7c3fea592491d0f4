/*
 * Compares months by number, so a single month passes, and derives inclusive period dates.
 */
#include "books/month_range.h"

namespace books {

bool monthRangeValid(int first, int last)
{
    return first <= last;
}

std::pair<text::Date, text::Date> periodDates(int year, int first, int last)
{
    return {text::Date(year, first, 1), text::lastDayOfMonth(year, last)};
}

} // namespace books
