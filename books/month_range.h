// The period of a book: a first and a last month of the open fiscal year,
// checked the same way by every command, and the dates it stands for.
#pragma once

#include "platform/text/date.h"

#include <utility>

namespace books {

// A first month after the last is refused (message 6142) before anything runs.
bool monthRangeValid(int first, int last);

// The first day of the first month and the last day of the last month of the
// year (February ends on the 28th or the 29th as the year has it).
std::pair<text::Date, text::Date> periodDates(int year, int first, int last);

} // namespace books
