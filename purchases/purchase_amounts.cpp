#include "purchases/purchase_amounts.h"

#include "shell/general.h"

#include <QRegularExpression>

namespace purchases {

using text::Currency;

namespace {

constexpr std::int64_t kHundredPercent = 100 * Currency::Scale;

} // namespace

std::optional<Currency> readAmount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return std::nullopt;
    // Dots that group by threes with no decimal comma are thousands, as the
    // fields write whole amounts ("1.000" in pesetas), never a decimal point.
    static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})+$"));
    if (grouped.match(t).hasMatch()) {
        QString digits = t;
        digits.remove(QLatin1Char('.'));
        return Currency::tryParse(digits);
    }
    return Currency::tryParse(t);
}

QString formatAmount(const shell::OpenYear &year, const Currency &value)
{
    return year.Moneda == QLatin1String("Ptes.") ? value.formatWhole() : value.formatAmount();
}

QString formatAmountText(const shell::OpenYear &year, const QString &text)
{
    const std::optional<Currency> amount = readAmount(text);
    return amount ? formatAmount(year, *amount) : text;
}

Currency percentOf(const Currency &base, const shell::Rate &rate)
{
    return base.mulDiv(rate.raw(), kHundredPercent);
}

BaseLeave leaveBase(const shell::OpenYear &year, AmountFields &f, int slot, bool modifying)
{
    const auto i = static_cast<std::size_t>(slot);
    f.base[i] = formatAmountText(year, f.base[i]);
    const QString base = f.base[i].trimmed();
    if (base.isEmpty() || base == QLatin1String("-"))
        return BaseLeave::Empty;
    const std::optional<Currency> amount = readAmount(base);
    if (!amount)
        return BaseLeave::NotAnAmount;
    // A modified entry keeps the quota it has: it is only re-formatted.
    if (!modifying)
        f.iva[i] = formatAmount(year, percentOf(*amount, year.IVACompres[i]));
    else
        f.iva[i] = formatAmountText(year, f.iva[i]);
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
    const std::optional<Currency> base = readAmount(f.baseIRPF);
    const std::optional<Currency> rate = readAmount(f.tipus);
    if (base && rate)
        f.retencio = formatAmount(year, percentOf(*base, *rate));
}

Currency withholding(const shell::OpenYear &year, AmountFields &f)
{
    f.baseIRPF = formatAmountText(year, f.baseIRPF);
    const std::optional<Currency> base = readAmount(f.baseIRPF);
    const std::optional<Currency> rate = readAmount(f.tipus);
    const Currency amount = base && rate ? percentOf(*base, *rate) : Currency();
    f.retencio = formatAmount(year, amount);
    return amount;
}

void Desglossa_Total(const shell::OpenYear &year, AmountFields &f, const QString &rate, bool modifying)
{
    if (modifying)
        return; // the amounts of a saved entry stay as the user has them
    if (f.total.isEmpty())
        f.total = QStringLiteral("0");
    const std::optional<Currency> total = readAmount(f.total);
    if (!total)
        return;
    Currency held;
    if (!f.baseIRPF.isEmpty()) {
        const std::optional<Currency> base = readAmount(f.baseIRPF);
        const std::optional<Currency> percent = readAmount(f.tipus);
        if (!base || !percent)
            return;
        held = percentOf(*base, *percent);
        f.retencio = formatAmount(year, held);
    }
    const std::optional<Currency> r = readAmount(rate);
    if (!r)
        return;
    // Of two slots at the rate, the later one takes the amounts.
    int slot = -1;
    if (!r->isZero()) {
        for (int i = 0; i < 4; ++i)
            if (year.IVACompres[static_cast<std::size_t>(i)] == *r)
                slot = i;
        if (slot < 0)
            return;
    }
    // What was paid plus what was held back is base and quota together.
    const Currency base = slot < 0 ? Currency() : (*total + held).mulDiv(kHundredPercent, kHundredPercent + r->raw());
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (i != slot) {
            f.base[k] = QStringLiteral("0");
            f.iva[k] = QStringLiteral("0");
            continue;
        }
        f.base[k] = formatAmount(year, base);
        f.iva[k] = formatAmount(year, percentOf(base, year.IVACompres[k]));
    }
}

void Calcula_Retencio(const shell::OpenYear &year, AmountFields &f, const QString &rate, bool modifying)
{
    withholding(year, f);
    if (rate.isEmpty())
        return;
    Desglossa_Total(year, f, rate, modifying);
}

} // namespace purchases
