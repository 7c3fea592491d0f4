// What the received-invoice window picks from: the six expense groups with
// their account tables of Comptes.mdb, and the lines of the supplier, account
// and bank lists read from the open year's registers.
#pragma once

#include "registers/register_types.h"
#include "store/store_context.h"

#include <QString>

#include <vector>

namespace purchases {

using registers::ListLine;

struct ExpenseGroup {
    int text; // the group combo's item: string-table text number
    qint32 Grup; // the group number a saved invoice stores
    const char *table; // its accounts' table in Comptes.mdb
};
// In the group combo's order: purchases, external services, taxes, wages,
// depreciation, investments.
const std::vector<ExpenseGroup> &expenseGroups();

// The account table of the group at a list index of the group combo; empty
// for no group (an index outside 0..5).
QString Taula_Grup(int listIndex);

// Each reads its register in one snapshot and throws dao::Error when it
// cannot (a missing file or table).
// Suppliers by name, the name in upper case, the supplier's number kept.
std::vector<ListLine> supplierLines(const store::YearContext &ctx);
// The accounts of a group's table by name, in upper case, the account's
// number kept; none (nothing read) for an empty table name.
std::vector<ListLine> expenseAccountLines(const store::YearContext &ctx, const QString &table);
// Bank and cash accounts by name, the name as stored, the account's Id kept.
std::vector<ListLine> bankLines(const store::YearContext &ctx);

} // namespace purchases
