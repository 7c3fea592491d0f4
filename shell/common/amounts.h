// Amounts as every window shows and reads them, in the year's currency:
// euros "#,##0.00", pesetas whole "#,##0" (so a shown "1.234" is 1234, never
// 1,234). One reader, one formatter and one rule for a quota shown from a
// base and a rate; no window parses or rounds an amount on its own.
#pragma once

#include "shell/common/state.h"

#include <QString>

#include <optional>

namespace shell {

// Whether the open year keeps whole pesetas.
bool wholeUnits();

// The number an amount box holds: thousands dots and a decimal comma as the
// boxes show them, or a number typed with either decimal mark. In whole units
// dots that group by threes are thousands ("1.234" is 1234). The empty text,
// a lone "-" and what is no amount give nothing.
std::optional<text::Currency> readAmount(const QString &shown, bool wholeUnits);
std::optional<text::Currency> readAmount(const QString &shown); // the open year's
// The same, with nothing read as 0.
text::Currency amountOrZero(const QString &shown, bool wholeUnits);
text::Currency amountOrZero(const QString &shown);

// "#,##0.00", or "#,##0" in whole units (Format_Import for a given currency).
QString formatAmount(text::Currency value, bool wholeUnits);
// A number with as many decimals as it has and the decimal comma, no
// grouping ("21", "5,2", "-1234,5"): a rate, or an amount as typed back.
QString plainNumber(text::Currency value);
// An amount rounded as its box shows it: two decimals, none in whole units.
text::Currency asShown(text::Currency amount, bool wholeUnits);
// An amount of a year kept in the other currency, in the currency of the
// year that shows it: at the fixed rate of 166,386 pesetas a euro, rounded
// once from the exact quotient as that year rounds (whole pesetas when
// toWholeUnits, else cents), half away from zero: 847 euros are 140.929
// pesetas, and 140.929 pesetas 847,00 euros.
text::Currency fromOtherCurrency(text::Currency amount, bool toWholeUnits);
// A year kept in whole units takes no typed amount with a fraction: it is
// refused, never rounded, since the decimal key turns the point a clerk
// writes thousands with into a comma ("205.400" reads 205,4 pesetas). The
// words refusing it, naming the currency and the amount as it would be
// read; empty where the year keeps cents, or the text is whole or no amount.
inline constexpr int FractionInWholeUnits = 1729; // %1 the amount typed, %2 as it would be read
QString fractionRefusal(const QString &typed, bool wholeUnits);
QString fractionRefusal(const QString &typed); // the open year's

// A box's text re-written as an amount; "", "-", what is no amount and, in
// whole units, an amount with a fraction (fractionRefusal) come back as they
// are: a box left keeps what was typed, never rounded unsaid.
QString formatAmountText(const QString &shown, bool wholeUnits);
QString formatAmountText(const QString &shown); // the open year's

// A rate as its box shows it, in either currency: two decimals, more when the
// stored rate has them ("15,00", "12,75", "12,125"), so a reopened entry saves
// again the rate it had.
QString formatRate(Rate rate);

// base × rate / 100, rounded once from the exact product to the decimals
// shown (two, or none in whole units), half away from zero: 2,11 at 4,5 %
// is 0,09, where rounding first to four decimals would give 0,10.
text::Currency shownQuota(text::Currency base, Rate rate, bool wholeUnits);
// The same with the amount kept to four decimals, for a figure not shown.
text::Currency exactQuota(text::Currency base, Rate rate);

// A VAT slot's parts: its base as shown and each quota rounded once from
// the base (to four decimals) x its rate. The one rule of a slot's quotas,
// whether its base was typed, summed from billing lines or broken down from a
// total.
struct Breakdown {
    text::Currency base, iva, re;
};
Breakdown slotParts(text::Currency base, Rate iva, Rate re, bool wholeUnits);

// A withholding: its base and its percentage (0 for none).
struct Withholding {
    text::Currency base;
    Rate percent;
};

// A total broken down into one rate slot, as the books have always worked
// it: the withholding to four decimals (exactQuota) is added back to the
// total, the sum over 1 + the rates is the base B to four decimals, and the
// parts are slotParts' of B: B rounded, each quota B x its rate rounded once.
// They stand a cent or a peseta off the total, a credit note's and a peseta
// year's too: the save's checks take such a difference as the base outside
// VAT, silently or with a question. Only where the parts less the
// withholding as its box shows it (shownQuota) would exceed a positive total,
// which the save refuses, is the base one shown unit lower (2,77 at
// 21 % + 5,2 % is 2,19 + 0,46 + 0,11, a cent short, and 1,18 at 4 % + 0,5 %
// is 1,12 + 0,05 + 0,01); a quota is never moved off its rate.
Breakdown breakDown(text::Currency total, const Withholding &withheld, Rate iva, Rate re, bool wholeUnits);

} // namespace shell
