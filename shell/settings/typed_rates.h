// What a rate typed into a box of the fiscal-year and company data windows
// is: one rule for every window and save that writes a year's rates.
#pragma once

#include "shell/common/state.h"

#include <QString>

#include <array>
#include <optional>

namespace shell {

// The ten rates of a fiscal year as typed, in the order of its settings file:
// output VAT A-C, surcharge A-C, input VAT A-D.
using TypedRates = std::array<QString, 10>;

// A typed rate the year can use: a number above 0. "", "-", "0", "0,0", a
// negative number and letters are none, so nothing the year opening would
// read as 0% reaches the settings file.
std::optional<Rate> typedRate(const QString &typed);
// The first of the ten (0 to 9) that is no usable rate; nullopt when all are.
std::optional<int> firstRefusedRate(const TypedRates &rates);

} // namespace shell
