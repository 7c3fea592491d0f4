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

void computeTotals(EntryAmounts &a, const SlotRates &rates, bool surcharge, Currency baseNoAplicable)
{
    const bool whole = rates.wholeUnits;
    Currency sum;
    for (std::size_t i = 0; i < 3; ++i) {
        SlotAmounts &s = a.vatSlots[i];
        s.iva = shell::shownQuota(s.base, rates.iva[i], whole);
        if (surcharge)
            s.re = shell::shownQuota(s.base, rates.re[i], whole);
        sum += s.base + s.iva + s.re;
    }
    sum += baseNoAplicable;
    const Currency pct = a.tipusIRPF.value_or(Currency());
    if (!pct.isZero())
        a.retencio = shell::shownQuota(a.baseIRPF.value_or(Currency()), pct, whole);
    sum -= a.retencio;
    a.total = shell::asShown(sum, whole);
}

bool breakDownTotal(EntryAmounts &a, const SlotRates &rates, shell::Rate rate, bool surcharge)
{
    const bool whole = rates.wholeUnits;
    const int k = rate.isZero() ? 0 : slotOfRate(rates, rate);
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

namespace {

// The panel's texts as the typed amounts: a withholding base typed (even one
// that is no number) is one, its percentage only when it holds a number.
EntryAmounts typedOf(const AmountPanel &p, bool whole)
{
    EntryAmounts a;
    for (std::size_t i = 0; i < 3; ++i) {
        const AmountPanel::Slot &s = p.vatSlots[i];
        a.vatSlots[i] = {amountOrZero(s.base, whole), amountOrZero(s.iva, whole), amountOrZero(s.re, whole)};
    }
    if (!p.baseIRPF.isEmpty())
        a.baseIRPF = amountOrZero(p.baseIRPF, whole);
    a.tipusIRPF = shell::readAmount(p.tipusIRPF, whole);
    a.retencio = amountOrZero(p.retencio, whole);
    a.total = shell::readAmount(p.total, whole);
    return a;
}

} // namespace

void computeTotals(AmountPanel &p, const SlotRates &rates, bool surcharge, Currency baseNoAplicable)
{
    const bool whole = rates.wholeUnits;
    if (p.tipusIRPF.isEmpty())
        p.tipusIRPF = QStringLiteral("0");
    if (p.baseIRPF.isEmpty())
        p.baseIRPF = QStringLiteral("0");
    EntryAmounts a = typedOf(p, whole);
    computeTotals(a, rates, surcharge, baseNoAplicable);
    for (std::size_t i = 0; i < 3; ++i) {
        p.vatSlots[i].iva = formatAmount(a.vatSlots[i].iva, whole);
        if (surcharge)
            p.vatSlots[i].re = formatAmount(a.vatSlots[i].re, whole);
    }
    if (!a.tipusIRPF.value_or(Currency()).isZero())
        p.retencio = formatAmount(a.retencio, whole);
    p.total = formatAmount(*a.total, whole);
}

bool breakDownTotal(AmountPanel &p, const SlotRates &rates, shell::Rate rate, bool surcharge)
{
    const bool whole = rates.wholeUnits;
    EntryAmounts a = typedOf(p, whole);
    if (!breakDownTotal(a, rates, rate, surcharge))
        return false;
    if (a.baseIRPF)
        p.retencio = formatAmount(a.retencio, whole);
    const int k = rate.isZero() ? 0 : slotOfRate(rates, rate);
    const QString zero = QStringLiteral("0");
    for (std::size_t i = 0; i < 3; ++i) {
        AmountPanel::Slot &s = p.vatSlots[i];
        if (static_cast<int>(i) + 1 != k) {
            s = {zero, zero, zero};
            continue;
        }
        const bool re = surcharge && !rates.re[i].isZero();
        s = {formatAmount(a.vatSlots[i].base, whole), formatAmount(a.vatSlots[i].iva, whole),
            re ? formatAmount(a.vatSlots[i].re, whole) : zero};
    }
    return true;
}

} // namespace sales
