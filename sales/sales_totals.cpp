/*
 * Computes an entry's amounts in both directions: from the bases to quotas, withholding and total,
 * and from a given total back to a single slot. Both work in place on the amounts, at rates the
 * caller passes in. Quotas are rounded as shown before they are summed.
 */
#include "sales/sales_totals.h"

#include "shell/common/amounts.h"

namespace sales {

using text::Currency;

SlotRates yearSlotRates()
{
    const shell::OpenYear &y = shell::app().year;
    return {y.IVAVendes, y.RecarrecEquiv, shell::wholeUnits()};
}

int slotOfRate(const SlotRates &rates, shell::Rate rate)
{
    // The loop runs to the end so that the last match wins: with rates 21, 10, 10, a rate of 10
    // gives slot 3.
    int slot = 0;
    for (int i = 0; i < 3; ++i)
        if (rates.iva[static_cast<std::size_t>(i)] == rate)
            slot = i + 1;
    return slot;
}

void computeTotals(EntryAmounts &a, const SlotRates &rates, bool surcharge, Currency baseNoAplicable)
{
    const bool whole = rates.wholeUnits;
    Currency sum;
    for (std::size_t i = 0; i < 3; ++i) {
        SlotAmounts &s = a.vatSlots[i];
        s.iva = shell::shownQuota(s.base, rates.iva[i], whole);
        // Without surcharge, s.re keeps what it held and still enters the sum, so the caller must
        // have zeroed it.
        if (surcharge)
            s.re = shell::shownQuota(s.base, rates.re[i], whole);
        sum += s.base + s.iva + s.re;
    }
    sum += baseNoAplicable;
    const Currency pct = a.tipusIRPF.value_or(Currency());
    if (!pct.isZero())
        a.retencio = shell::shownQuota(a.baseIRPF.value_or(Currency()), pct, whole);
    // Base 100 at 21, with 15 percent withheld on 100, gives 100 + 21 - 15 = 106.
    sum -= a.retencio;
    a.total = shell::asShown(sum, whole);
}

bool breakDownTotal(EntryAmounts &a, const SlotRates &rates, shell::Rate rate, bool surcharge)
{
    const bool whole = rates.wholeUnits;
    const int k = rate.isZero() ? 0 : slotOfRate(rates, rate);
    // k is 0 for rate 0 and for an unknown rate; only the latter is refused.
    if (!a.total || (!rate.isZero() && k == 0))
        return false;
    shell::Withholding w;
    if (a.baseIRPF) {
        // A percentage that holds no number withholds nothing.
        if (a.tipusIRPF)
            w = {*a.baseIRPF, *a.tipusIRPF};
        a.retencio = shell::shownQuota(w.base, w.percent, whole);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (static_cast<int>(i) + 1 != k) {
            a.vatSlots[i] = {};
            continue;
        }
        const shell::Rate re = surcharge ? rates.re[i] : shell::Rate();
        const shell::Breakdown b = shell::breakDown(*a.total, w, rates.iva[i], re, whole);
        a.vatSlots[i] = {b.base, b.iva, b.re};
    }
    return true;
}

} // namespace sales
