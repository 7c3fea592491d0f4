#include "purchases/purchase_amounts.h"

#include "shell/common/amounts.h"
#include "shell/common/general.h"

namespace purchases {

using text::Currency;

bool wholeUnits(const shell::OpenYear &year)
{
    return year.Moneda == QLatin1String("Ptes.");
}

BaseLeave leaveBase(const shell::OpenYear &year, AmountFields &f, int slot, bool keepQuota)
{
    const bool whole = wholeUnits(year);
    const auto i = static_cast<std::size_t>(slot);
    f.base[i] = shell::formatAmountText(f.base[i], whole);
    const QString base = f.base[i].trimmed();
    if (base.isEmpty() || base == QLatin1String("-"))
        return BaseLeave::Empty;
    const std::optional<Currency> amount = shell::readAmount(base, whole);
    if (!amount)
        return BaseLeave::NotAnAmount;
    if (!keepQuota)
        f.iva[i] = shell::formatAmount(shell::shownQuota(*amount, year.IVACompres[i], whole), whole);
    else
        f.iva[i] = shell::formatAmountText(f.iva[i], whole);
    return BaseLeave::Done;
}

void liveWithholding(const shell::OpenYear &year, AmountFields &f)
{
    if (f.baseIRPF.isEmpty())
        return;
    if (!shell::Es_Import(f.baseIRPF)) {
        f.baseIRPF.clear();
        return;
    }
    const bool whole = wholeUnits(year);
    const std::optional<Currency> base = shell::readAmount(f.baseIRPF, whole);
    const std::optional<Currency> rate = shell::readAmount(f.tipus, whole);
    if (base && rate)
        f.retencio = shell::formatAmount(shell::shownQuota(*base, *rate, whole), whole);
}

Currency withholding(const shell::OpenYear &year, AmountFields &f)
{
    const bool whole = wholeUnits(year);
    f.baseIRPF = shell::formatAmountText(f.baseIRPF, whole);
    const std::optional<Currency> base = shell::readAmount(f.baseIRPF, whole);
    const std::optional<Currency> rate = shell::readAmount(f.tipus, whole);
    const Currency amount = base && rate ? shell::shownQuota(*base, *rate, whole) : Currency();
    f.retencio = shell::formatAmount(amount, whole);
    return amount;
}

bool Desglossa_Total(const shell::OpenYear &year, AmountFields &f, const QString &rate, bool modifying)
{
    if (modifying)
        return false; // the amounts of a saved entry stay as the user has them
    const bool whole = wholeUnits(year);
    if (f.total.isEmpty())
        f.total = QStringLiteral("0");
    const std::optional<Currency> total = shell::readAmount(f.total, whole);
    if (!total)
        return false;
    Currency held;
    if (!f.baseIRPF.isEmpty()) {
        const std::optional<Currency> base = shell::readAmount(f.baseIRPF, whole);
        const std::optional<Currency> percent = shell::readAmount(f.tipus, whole);
        if (!base || !percent)
            return false;
        held = shell::shownQuota(*base, *percent, whole);
        f.retencio = shell::formatAmount(held, whole);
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
    const shell::Breakdown parts = slot < 0 ? shell::Breakdown {} : shell::breakDown(*total + held, *r, {}, whole);
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (i != slot) {
            f.base[k] = QStringLiteral("0");
            f.iva[k] = QStringLiteral("0");
            continue;
        }
        f.base[k] = shell::formatAmount(parts.base, whole);
        f.iva[k] = shell::formatAmount(parts.iva, whole);
    }
    return true;
}

bool Calcula_Retencio(const shell::OpenYear &year, AmountFields &f, const QString &rate, bool modifying)
{
    withholding(year, f);
    if (rate.isEmpty())
        return false;
    return Desglossa_Total(year, f, rate, modifying);
}

} // namespace purchases
