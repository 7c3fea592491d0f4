// One party of the open year's register over the portfolio rows of every
// year of its side: the open year's rows of its number, and each other
// year's rows whose own year's register names that same party
// (shell::YearParties). The number alone never decides: another year may
// give it to someone else. Rows of a year whose register cannot be read
// (away, being deleted, never in the company's folder) are nobody's here:
// left out, and the years named for the window to tell.
#pragma once

#include "platform/dao/database.h"
#include "shell/companies/year_parties.h"
#include "store/store_context.h"
#include "treasury/portfolio_side.h"

#include <QString>

#include <utility>
#include <vector>

namespace treasury {

struct PartyRows {
    std::vector<std::pair<QString, qint64>> keys; // (Ejercicio, party number) of the party's rows
    std::vector<QString> unread; // the years whose rows are left out, earliest first
};

shell::PartyKind partyKind(Side side);

// The party's rows among the side's rows of every year of the portfolio,
// each other year's register read once. Throws dao::Error when the
// portfolio cannot be read.
PartyRows partyRows(const store::YearContext &ctx, Side side, qint32 party);

// The condition narrowing the side's rows named c to the party's (one look-up
// of each row's year and number), its values appended to params.
QString partyCondition(Side side, const PartyRows &rows, const QString &c, dao::Params &params);

} // namespace treasury
