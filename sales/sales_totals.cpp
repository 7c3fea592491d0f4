#include "sales/sales_totals.h"

#include "shell/common/amounts.h"

namespace sales {

using shell::amountOrZero;
using shell::formatAmount;
using text::Currency;

SlotRates yearSlotRates()
{
    const shell::OpenYear &y = shell::app().year;
    return {y.IVAVendes, y.RecarrecEquiv, shell::wholeUnits()};
}

std::optional<Currency> withholdingOf(const QString &base, const QString &percent, bool wholeUnits)
{
    const std::optional<Currency> b = shell::readAmount(base, wholeUnits);
    const std::optional<Currency> p = shell::readAmount(percent, wholeUnits);
    if (!b || !p)
        return std::nullopt;
    return shell::shownQuota(*b, *p, wholeUnits);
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
    const Currency b = amountOrZero(p.baseIRPF, whole);
    const Currency pct = amountOrZero(p.tipusIRPF, whole);

    Currency sum;
    for (std::size_t i = 0; i < 3; ++i) {
        AmountPanel::Slot &s = p.vatSlots[i];
        const Currency base = amountOrZero(s.base, whole);
        const Currency iva = shell::shownQuota(base, rates.iva[i], whole);
        s.iva = formatAmount(iva, whole);
        if (surcharge)
            s.re = formatAmount(shell::shownQuota(base, rates.re[i], whole), whole);
        sum += base + iva + amountOrZero(s.re, whole);
    }
    sum += baseNoAplicable;
    if (!pct.isZero())
        p.retencio = formatAmount(shell::shownQuota(b, pct, whole), whole);
    sum -= amountOrZero(p.retencio, whole);
    p.total = formatAmount(sum, whole);
}

bool breakDownTotal(AmountPanel &p, const SlotRates &rates, shell::Rate rate, bool surcharge)
{
    const bool whole = rates.wholeUnits;
    const std::optional<Currency> total = shell::readAmount(p.total, whole);
    const int k = rate.isZero() ? 0 : slotOfRate(rates, rate);
    if (!total || (!rate.isZero() && k == 0))
        return false;

    Currency w;
    if (!p.baseIRPF.isEmpty()) {
        // A base or percentage that holds no number withholds nothing.
        w = withholdingOf(p.baseIRPF, p.tipusIRPF, whole).value_or(Currency());
        p.retencio = formatAmount(w, whole);
    }
    const QString zero = QStringLiteral("0");
    for (std::size_t i = 0; i < 3; ++i) {
        AmountPanel::Slot &s = p.vatSlots[i];
        if (static_cast<int>(i) + 1 != k) {
            s = {zero, zero, zero};
            continue;
        }
        const shell::Rate re = surcharge ? rates.re[i] : shell::Rate();
        const shell::Breakdown b = shell::breakDown(*total + w, rates.iva[i], re, whole);
        s.base = formatAmount(b.base, whole);
        s.iva = formatAmount(b.iva, whole);
        s.re = re.isZero() ? zero : formatAmount(b.re, whole);
    }
    return true;
}

SlotQuotas slotQuotas(const QString &base, shell::Rate iva, shell::Rate re, bool wholeUnits)
{
    const Currency b = amountOrZero(base, wholeUnits);
    return {formatAmount(shell::shownQuota(b, iva, wholeUnits), wholeUnits),
        formatAmount(shell::shownQuota(b, re, wholeUnits), wholeUnits)};
}

std::optional<shell::Rate> rateOfCaption(const QString &caption)
{
    QString t = caption.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    return shell::readAmount(t, false);
}

} // namespace sales
