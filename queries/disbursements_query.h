// The disbursements and provisions of funds of the open year (Suplidos of
// Supl.mdb) as a query: the search with its type letter, the payee list,
// deleting an entry with its movements and the list print.
#pragma once

#include "queries/search.h"

#include "shell/common/register_lists.h"
#include "store/store_context.h"

#include <QString>
#include <QStringList>

namespace report {
class Crystal;
}

namespace queries {

// SelFras of Supl.mdb: every column with Provision (TOTAL of kind "P") and
// Suplido (TOTAL of kind "S") beside it, for the list's two sums.
const StatementParts &disbursementStatement();
const SearchSource &disbursementSearch();

// The payees and payers of the year's disbursements, once per party number,
// sorted by name (ties by number).
std::vector<shell::ListItem> disbursementParties(const store::YearContext &ctx);

// The two type names, upper-cased: their first letters are the Tipus letters.
QStringList disbursementTypeNames();

// Deletes the entry and, when the year has tesorer.mdb, its movements, in one
// transaction: a failure throws and deletes nothing. The portfolio stays.
void deleteDisbursement(const store::YearContext &ctx, qint32 ordre);

struct DisbursementListPrint {
    QString NomEmpresa;
    text::Date today;
};

// The template, the data file and the formulas of the list; SelFras must
// already hold the search.
void prepareDisbursementList(
    report::Crystal &control, const store::YearContext &ctx, const DisbursementListPrint &print);

// The title of the list's preview window.
inline constexpr int DisbursementListTitle = 6500;

} // namespace queries
