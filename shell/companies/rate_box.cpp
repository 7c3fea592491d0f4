#include "shell/companies/rate_box.h"

#include "platform/forms/form.h"
#include "shell/common/amount_box.h"
#include "shell/common/general.h"

#include <QLineEdit>

namespace shell {

std::optional<Rate> typedRate(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<Rate> rate = Rate::tryParse(typed);
    // "-" reads as zero: no rate, like "0" and "0,0"; nor is a negative one.
    if (!rate || *rate <= Rate())
        return std::nullopt;
    return rate;
}

std::optional<int> firstRefusedRate(const TypedRates &rates)
{
    for (std::size_t i = 0; i < rates.size(); ++i)
        if (!typedRate(rates[i]))
            return static_cast<int>(i);
    return std::nullopt;
}

void wireRateBox(forms::Form &form, QLineEdit *box)
{
    wireAmountBox(form, box);
    form.events(box).lostFocus = [box] {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    };
}

} // namespace shell
