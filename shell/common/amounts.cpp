/*
 * Reads, writes and rounds amounts as scaled integers, to the cent or to the whole unit as a flag
 * says; the overloads without the flag take it from the open year. Text comes in through
 * readAmount, whose empty result the callers turn into 0, no refusal or the text unchanged. Shown
 * quotas are rounded once from the raw product, and breakDown finds a base by division and lets
 * slotParts derive its quotas.
 */
#include "shell/common/amounts.h"

#include "platform/strings/strings.h"

#include <QRegularExpression>

namespace shell {

using text::Currency;

namespace {

constexpr std::int64_t kPercent = 100 * Currency::Scale; // a rate's raw value for 100 %

// The raw value of one shown unit: a cent, or a whole peseta.
std::int64_t shownUnit(bool whole)
{
    return whole ? Currency::Scale : 100;
}

// num / den rounded once to the shown unit, half away from zero.
Currency roundedShown(text::WideInt num, text::WideInt den, bool whole)
{
    const std::int64_t unit = shownUnit(whole);
    // Dividing by den and the unit together rounds only once; multiplying back restores the raw
    // scale. 2,11 at 4,5 % is 21100 x 45000 / (1000000 x 100) = 9,495, so 9 cents, raw 900.
    return Currency::fromRaw(text::roundedDivide(num, den * unit, text::Rounding::HalfAwayFromZero) * unit);
}

} // namespace

bool wholeUnits()
{
    return app().year.wholeUnits();
}

std::optional<Currency> readAmount(const QString &shown, bool whole)
{
    QString t = shown.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return std::nullopt;
    // "#,##0" writes 1234 as "1.234", which must not read back as 1,234.
    static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})+$"));
    if (whole && grouped.match(t).hasMatch())
        t.remove(QLatin1Char('.'));
    return Currency::tryParse(t);
}

std::optional<Currency> readAmount(const QString &shown)
{
    return readAmount(shown, wholeUnits());
}

Currency amountOrZero(const QString &shown, bool whole)
{
    return readAmount(shown, whole).value_or(Currency());
}

Currency amountOrZero(const QString &shown)
{
    return amountOrZero(shown, wholeUnits());
}

QString formatAmount(Currency value, bool whole)
{
    return whole ? value.formatWhole() : value.formatAmount();
}

namespace {

// The amount typed, where whole units refuse it for its fraction.
std::optional<Currency> refusedFraction(const QString &typed, bool whole)
{
    if (!whole)
        return std::nullopt;
    const std::optional<Currency> n = readAmount(typed, true);
    // A raw remainder is the fraction, whatever the sign: 205,4 is raw 2054000 and leaves 4000.
    if (!n || n->raw() % Currency::Scale == 0)
        return std::nullopt;
    return n;
}

} // namespace

QString fractionRefusal(const QString &typed, bool whole)
{
    const std::optional<Currency> n = refusedFraction(typed, whole);
    return n ? strings::str(FractionInWholeUnits).arg(typed.trimmed(), plainNumber(*n)) : QString();
}

QString fractionRefusal(const QString &typed)
{
    return fractionRefusal(typed, wholeUnits());
}

QString formatAmountText(const QString &shown, bool whole)
{
    const std::optional<Currency> n = readAmount(shown, whole);
    // The refusal is asked before formatting, since formatWhole has no decimals to show the
    // fraction with.
    return n && !refusedFraction(shown, whole) ? formatAmount(*n, whole) : shown;
}

QString formatAmountText(const QString &shown)
{
    return formatAmountText(shown, wholeUnits());
}

QString formatRate(Rate rate)
{
    int decimals = 2;
    // Decimals are added until rounding changes nothing: 12,125 becomes 12,12 at two, so three are
    // shown. Four is the most the raw value holds.
    while (decimals < 4 && rate.round(decimals, text::Rounding::HalfEven) != rate)
        ++decimals;
    return rate.format(decimals);
}

Currency shownQuota(Currency base, Rate rate, bool whole)
{
    return roundedShown(static_cast<text::WideInt>(base.raw()) * rate.raw(), kPercent, whole);
}

Currency exactQuota(Currency base, Rate rate)
{
    return base.mulDiv(rate.raw(), kPercent);
}

QString plainNumber(Currency value)
{
    return value.toPlainString().replace(QLatin1Char('.'), QLatin1Char(','));
}

Currency asShown(Currency amount, bool wholeUnits)
{
    return amount.round(wholeUnits ? 0 : 2, text::Rounding::HalfAwayFromZero);
}

Currency fromOtherCurrency(Currency amount, bool toWholeUnits)
{
    // 166,386 pesetas a euro, in thousandths of a peseta.
    constexpr std::int64_t kPesetasPerEuro = 166386;
    constexpr std::int64_t kThousand = 1000;
    const text::WideInt raw = amount.raw();
    return toWholeUnits ? roundedShown(raw * kPesetasPerEuro, kThousand, true)
                        : roundedShown(raw * kThousand, kPesetasPerEuro, false);
}

Breakdown slotParts(Currency base, Rate iva, Rate re, bool whole)
{
    const text::WideInt b = base.raw();
    return {roundedShown(b, 1, whole), shownQuota(base, iva, whole), shownQuota(base, re, whole)};
}

Breakdown breakDown(Currency total, const Withholding &withheld, Rate iva, Rate re, bool whole)
{
    const Currency gross = total + exactQuota(withheld.base, withheld.percent);
    const text::WideInt den = static_cast<text::WideInt>(kPercent) + iva.raw() + re.raw();
    // Rates adding up to -100 % or less leave no divisor, so the whole gross is returned as base,
    // without quotas.
    if (den <= 0)
        return {gross, Currency(), Currency()};
    const Currency base = Currency::fromRaw(
        text::roundedDivide(static_cast<text::WideInt>(gross.raw()) * kPercent, den, text::Rounding::HalfEven));
    Breakdown p = slotParts(base, iva, re, whole);
    const Currency over = p.base + p.iva + p.re - shownQuota(withheld.base, withheld.percent, whole) - total;
    if (total > Currency() && over > Currency()) {
        const std::int64_t unit = shownUnit(whole);
        // The excess is rounded up to whole shown units, so the base stays showable. For 1,18 at 4
        // % + 0,5 % the base is 1,1292 and the parts 1,13 + 0,05 + 0,01 = 1,19; over is raw 100,
        // (100 + 99) / 100 * 100 is 100, and the base drops to 1,12.
        p.base -= Currency::fromRaw((over.raw() + unit - 1) / unit * unit);
    }
    return p;
}

} // namespace shell
