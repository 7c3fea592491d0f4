/*
 * Computes VAT quotas, the withholding and the breakdown of a total directly in the AmountFields
 * it is given. Leaving a base runs leaveBase, typing a rate runs liveWithholding, and leaving the
 * withholding fields runs Calcula_Retencio, which goes on to Desglossa_Total when a rate is
 * chosen. The open year supplies the VAT rates and decides between whole units and decimals.
 */
#include "purchases/purchase_amounts.h"

#include "shell/common/amounts.h"
#include "shell/common/general.h"

namespace purchases {

using text::Currency;

bool wholeUnits(const shell::OpenYear &year)
{
    return year.wholeUnits();
}

BaseLeave leaveBase(const shell::OpenYear &year, AmountFields &f, int slot, bool keepQuota)
{
    const bool whole = wholeUnits(year);
    const auto i = static_cast<std::size_t>(slot);
    // Formatted before the tests, so the box gets its tidied text even when the function then
    // reports an empty base or no amount.
    f.base[i] = f.base[i].formatted(whole);
    if (f.base[i].blankOrMinus())
        return BaseLeave::Empty;
    if (!f.base[i].value)
        return BaseLeave::NotAnAmount;
    // A base of 200 in a slot whose year rate is 21 gives a quota of 42.
    if (!keepQuota)
        f.iva[i] = ShownAmount::computed(shell::shownQuota(*f.base[i].value, year.IVACompres[i], whole), whole);
    else
        f.iva[i] = f.iva[i].formatted(whole);
    return BaseLeave::Done;
}

void liveWithholding(const shell::OpenYear &year, AmountFields &f)
{
    if (f.baseIRPF.text.isEmpty())
        return;
    if (!shell::Es_Import(f.baseIRPF.text)) {
        f.baseIRPF = {};
        return;
    }
    const bool whole = wholeUnits(year);
    // With either value unreadable the previous withholding stays in its box, unlike in
    // withholding(), which then writes zero.
    if (f.baseIRPF.value && f.tipus.value)
        f.retencio = ShownAmount::computed(shell::shownQuota(*f.baseIRPF.value, *f.tipus.value, whole), whole);
}

Currency withholding(const shell::OpenYear &year, AmountFields &f)
{
    const bool whole = wholeUnits(year);
    f.baseIRPF = f.baseIRPF.formatted(whole);
    // A base of 1000 at 15 gives 150.
    const Currency amount
        = f.baseIRPF.value && f.tipus.value ? shell::shownQuota(*f.baseIRPF.value, *f.tipus.value, whole) : Currency();
    f.retencio = ShownAmount::computed(amount, whole);
    return amount;
}

bool Desglossa_Total(const shell::OpenYear &year, AmountFields &f, const QString &rate, bool modifying)
{
    if (modifying)
        return false; // the amounts of a saved entry stay as the user has them
    const bool whole = wholeUnits(year);
    // This and the withholding below are written before the later checks, so a false result does
    // not mean that the fields are untouched.
    if (f.total.text.isEmpty())
        f.total = ShownAmount::zero();
    if (!f.total.value)
        return false;
    shell::Withholding held;
    if (!f.baseIRPF.text.isEmpty()) {
        if (!f.baseIRPF.value || !f.tipus.value)
            return false;
        held = {*f.baseIRPF.value, *f.tipus.value};
        f.retencio = ShownAmount::computed(shell::shownQuota(held.base, held.percent, whole), whole);
    }
    const std::optional<Currency> r = shell::readAmount(rate, whole);
    if (!r)
        return false;
    // Of two slots at the rate, the later one takes the amounts.
    int slot = -1;
    if (!r->isZero()) {
        for (int i = 0; i < 4; ++i)
            if (year.IVACompres[static_cast<std::size_t>(i)] == *r)
                slot = i;
        if (slot < 0)
            return false;
    }
    // What was paid plus what was held back is base and quota together.
    const shell::Breakdown parts
        = slot < 0 ? shell::Breakdown {} : shell::breakDown(*f.total.value, held, *r, {}, whole);
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (i != slot) {
            f.base[k] = ShownAmount::zero();
            f.iva[k] = ShownAmount::zero();
            continue;
        }
        f.base[k] = ShownAmount::computed(parts.base, whole);
        f.iva[k] = ShownAmount::computed(parts.iva, whole);
    }
    return true;
}

bool Calcula_Retencio(const shell::OpenYear &year, AmountFields &f, const QString &rate, bool modifying)
{
    // Runs first and also when no rate is chosen: it re-formats the withholding base that the
    // breakdown then reads. False here can simply mean that no breakdown was made.
    withholding(year, f);
    if (rate.isEmpty())
        return false;
    return Desglossa_Total(year, f, rate, modifying);
}

} // namespace purchases
