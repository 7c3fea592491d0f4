// What the collections and payments windows offer to choose from: the
// parties of a side (the filter of the pending list) and the year's cash and
// bank accounts (where the money goes in or out). Names upper-cased, each with
// its key. Failures throw dao::Error.
#pragma once

#include "store/store_context.h"
#include "treasury/portfolio_side.h"

#include <QString>

#include <vector>

namespace treasury {

struct Choice {
    qint32 key = 0;
    QString text;
};

// Clients (receivables) or Proveidors (payables) of the year's gest.mdb.
std::vector<Choice> partyChoices(const store::YearContext &ctx, Side side);
// entidades of the year's tesorer.mdb.
std::vector<Choice> accountChoices(const store::YearContext &ctx);

} // namespace treasury
