#include "shell/settings/typed_rates.h"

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

} // namespace shell
