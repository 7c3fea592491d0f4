// The last step of the profit-and-loss statement: the year's total of the
// month results and the one row of RESULTATS in explota.mdb.
#pragma once

#include "platform/text/currency.h"

#include <array>

namespace dao {
class Database;
}

namespace results {

// The statement's month results: [0]..[11] January to December (months
// outside the chosen range 0), [12] the year's total.
using MonthResults = std::array<text::Currency, 13>;

// Sets [12] to the sum of the twelve months and appends the row of results
// to RESULTATS of explota (the statement's open file, inside its
// transaction): "01".."12", TOTAL, and "ACk" the sum from January to month k.
// Throws dao::Error; the caller's transaction then keeps nothing.
void Graba_Resultats(dao::Database &explota, MonthResults &ResultatMes);

} // namespace results
