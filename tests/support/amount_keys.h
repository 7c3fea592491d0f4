// An amount typed key by key into an amount box of a year in pesetas or in
// euros, the point key typing the decimal comma, and what becomes of it:
// saved as typed (205400 pesetas, 205,40 euros), or "205.400" in pesetas
// refused for its fraction in the words every amount box uses.
#pragma once

#include "platform/strings/strings.h"
#include "shell/common/amounts.h"

#include <QString>

namespace testsupport {

struct AmountKeys {
    const char *currency, *keys;
    const char *refusedAs; // nullptr: saved
    const char *stored; // saved, as a plain number
};

inline constexpr AmountKeys kAmountKeys[] = {
    {"Ptes.", "205400", nullptr, "205400"},
    {"Euros", "205.40", nullptr, "205.4"},
    {"Ptes.", "205.400", "205,4", nullptr},
};

// What a box shows of the keys typed.
inline QString shownOf(const AmountKeys &k)
{
    return QString::fromUtf8(k.keys).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The refusal a refused one is told.
inline QString refusalOf(const AmountKeys &k)
{
    return strings::str(shell::FractionInWholeUnits).arg(shownOf(k), QString::fromUtf8(k.refusedAs));
}

} // namespace testsupport
