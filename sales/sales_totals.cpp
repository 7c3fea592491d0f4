#include "sales/sales_totals.h"

#include <QRegularExpression>

namespace sales {

using text::Currency;

namespace {

constexpr std::int64_t kPercent = 100 * Currency::Scale; // a rate's raw value for 100 %

bool isWholeUnitsGrouping(const QString &t)
{
    static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})+$"));
    return grouped.match(t).hasMatch();
}

} // namespace

SlotRates yearSlotRates()
{
    const shell::OpenYear &y = shell::app().year;
    return {y.IVAVendes, y.RecarrecEquiv, y.Moneda == QLatin1String("Ptes.")};
}

std::optional<Currency> fieldNumber(const QString &text, bool wholeUnits)
{
    QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return std::nullopt;
    // "#,##0" writes 1234 as "1.234", which must not read back as 1,234.
    if (wholeUnits && isWholeUnitsGrouping(t))
        t.remove(QLatin1Char('.'));
    return Currency::tryParse(t);
}

Currency fieldAmount(const QString &text, bool wholeUnits)
{
    return fieldNumber(text, wholeUnits).value_or(Currency());
}

QString formatAmount(Currency value, bool wholeUnits)
{
    return wholeUnits ? value.formatWhole() : value.formatAmount();
}

QString formatFieldText(const QString &text, bool wholeUnits)
{
    const std::optional<Currency> n = fieldNumber(text, wholeUnits);
    return n ? formatAmount(*n, wholeUnits) : text;
}

Currency quotaOf(Currency base, shell::Rate rate)
{
    return base.mulDiv(rate.raw(), kPercent);
}

Currency shownQuota(Currency base, shell::Rate rate, bool wholeUnits)
{
    // Rounded once, from the exact product, as the display rounds it.
    const std::int64_t unit = wholeUnits ? Currency::Scale : 100;
    const text::WideInt product = static_cast<text::WideInt>(base.raw()) * rate.raw();
    const std::int64_t units
        = text::roundedDivide(product, static_cast<text::WideInt>(kPercent) * unit, text::Rounding::HalfAwayFromZero);
    return Currency::fromRaw(units * unit);
}

std::optional<Currency> withholdingOf(const QString &base, const QString &percent, bool wholeUnits)
{
    const std::optional<Currency> b = fieldNumber(base, wholeUnits);
    const std::optional<Currency> p = fieldNumber(percent, wholeUnits);
    if (!b || !p)
        return std::nullopt;
    return quotaOf(*b, *p);
}

int slotOfRate(const SlotRates &rates, shell::Rate rate)
{
    int slot = 0;
    for (int i = 0; i < 3; ++i)
        if (rates.iva[static_cast<std::size_t>(i)] == rate)
            slot = i + 1;
    return slot;
}

void computeTotals(AmountPanel &p, const SlotRates &rates, bool surcharge, Currency baseNoAplicable)
{
    const bool whole = rates.wholeUnits;
    if (p.tipusIRPF.isEmpty())
        p.tipusIRPF = QStringLiteral("0");
    if (p.baseIRPF.isEmpty())
        p.baseIRPF = QStringLiteral("0");
    const Currency b = fieldAmount(p.baseIRPF, whole);
    const Currency pct = fieldAmount(p.tipusIRPF, whole);

    Currency sum;
    for (std::size_t i = 0; i < 3; ++i) {
        AmountPanel::Slot &s = p.vatSlots[i];
        const Currency base = fieldAmount(s.base, whole);
        s.iva = formatAmount(shownQuota(base, rates.iva[i], whole), whole);
        if (surcharge)
            s.re = formatAmount(shownQuota(base, rates.re[i], whole), whole);
        sum += base + fieldAmount(s.iva, whole) + fieldAmount(s.re, whole);
    }
    sum += baseNoAplicable;
    if (!pct.isZero())
        p.retencio = formatAmount(shownQuota(b, pct, whole), whole);
    sum -= fieldAmount(p.retencio, whole);
    p.total = formatAmount(sum, whole);
}

bool breakDownTotal(AmountPanel &p, const SlotRates &rates, shell::Rate rate, bool surcharge)
{
    const bool whole = rates.wholeUnits;
    const std::optional<Currency> total = fieldNumber(p.total, whole);
    const int k = rate.isZero() ? 0 : slotOfRate(rates, rate);
    if (!total || (!rate.isZero() && k == 0))
        return false;

    Currency w;
    if (!p.baseIRPF.isEmpty()) {
        // A base or percentage that holds no number withholds nothing.
        w = withholdingOf(p.baseIRPF, p.tipusIRPF, whole).value_or(Currency());
        p.retencio = formatAmount(w, whole);
    }
    Currency base;
    shell::Rate re;
    if (k != 0) {
        const auto s = static_cast<std::size_t>(k - 1);
        re = surcharge ? rates.re[s] : shell::Rate();
        base = (*total + w).mulDiv(kPercent, kPercent + rates.iva[s].raw() + re.raw());
    }
    const QString zero = QStringLiteral("0");
    for (std::size_t i = 0; i < 3; ++i) {
        AmountPanel::Slot &s = p.vatSlots[i];
        if (static_cast<int>(i) + 1 != k) {
            s = {zero, zero, zero};
            continue;
        }
        s.base = formatAmount(base, whole);
        s.iva = formatAmount(shownQuota(base, rates.iva[i], whole), whole);
        s.re = re.isZero() ? zero : formatAmount(shownQuota(base, re, whole), whole);
    }
    return true;
}

SlotQuotas slotQuotas(const QString &base, shell::Rate iva, shell::Rate re, bool wholeUnits)
{
    const Currency b = fieldAmount(base, wholeUnits);
    return {formatAmount(shownQuota(b, iva, wholeUnits), wholeUnits),
        formatAmount(shownQuota(b, re, wholeUnits), wholeUnits)};
}

std::optional<shell::Rate> rateOfCaption(const QString &caption)
{
    QString t = caption.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    return fieldNumber(t, false);
}

} // namespace sales
