#include "shell/companies/invoice_takings.h"

#include "shell/common/amounts.h"
#include "shell/common/counter_movements.h"
#include "shell/companies/invoice_portfolio.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace shell {

using text::Currency;

Taken replayTakings(Currency total, const std::vector<Taking> &movements, store::InvoiceSide side, bool wholeUnits)
{
    Taken out;
    out.took.resize(movements.size());
    out.estimated.assign(movements.size(), false);
    // By the year that holds them; within a year, as its treasury has them.
    std::vector<std::size_t> order(movements.size());
    std::iota(order.begin(), order.end(), std::size_t {0});
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return movements[a].heldBy < movements[b].heldBy; });
    // A credit note collects negative amounts: seen turned.
    const bool negative = total < Currency();
    const auto along = [negative](Currency c) { return negative ? -c : c; };
    // A return that names its collection gives back what that one took; no
    // return without a name takes that collection for its own.
    std::vector<bool> returned(movements.size(), false);
    std::vector<std::optional<std::size_t>> named(movements.size());
    for (std::size_t i = 0; i < movements.size(); ++i) {
        if (!movements[i].returns)
            continue;
        for (std::size_t j = 0; j < movements.size(); ++j)
            if (j != i && movements[j].id == *movements[i].returns && movements[j].heldBy == movements[i].heldBy
                && !returned[j]) {
                named[i] = j;
                returned[j] = true;
                break;
            }
    }
    std::vector<bool> counted(movements.size(), false);
    Currency rest = total;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        const Taking &t = movements[i];
        Currency took;
        if (t.known) {
            took = *t.known;
        } else if (named[i] && counted[*named[i]]) {
            took = -out.took[*named[i]];
            out.estimated[*named[i]] = false;
        } else if (along(t.amount) < Currency()) {
            // A return: its year's latest collection of that account and
            // amount not yet returned, the one whose concept it carries first.
            std::optional<std::size_t> pair;
            for (std::size_t back = k; back-- > 0;) {
                const std::size_t j = order[back];
                const Taking &c = movements[j];
                if (returned[j] || c.heldBy != t.heldBy || c.entidad != t.entidad || c.amount != -t.amount)
                    continue;
                const std::array<QString, 2> own = returnConcepts(side, c.concepto);
                if (t.concepto == own[0] || t.concepto == own[1]) {
                    pair = j;
                    break;
                }
                if (!pair)
                    pair = j;
            }
            if (pair) {
                returned[*pair] = true;
                took = -out.took[*pair];
                // The two together gave back exactly what was taken.
                out.estimated[*pair] = false;
            } else {
                took = fromOtherCurrency(t.amount, t.toWholeUnits);
                out.estimated[i] = true;
            }
        } else if (!rest.isZero() && t.amount == fromOtherCurrency(rest, !t.toWholeUnits)) {
            // Banked what the rest converts to: a collection in full, which took it all.
            took = rest;
        } else {
            took = fromOtherCurrency(t.amount, t.toWholeUnits);
            out.estimated[i] = true;
        }
        out.took[i] = took;
        counted[i] = true;
        rest -= took;
    }
    const auto unknown = static_cast<qint64>(std::count(out.estimated.begin(), out.estimated.end(), true));
    out.settled = settledAsCounted(total, total - rest, unknown, wholeUnits);
    return out;
}

} // namespace shell
