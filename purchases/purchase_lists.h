// The six expense groups the received-invoice window picks from, with their
// account tables of Comptes.mdb. The supplier, account and bank lists
// themselves are read by the shared readers (shell/common/register_lists.h).
#pragma once

#include <QString>

#include <vector>

namespace purchases {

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

} // namespace purchases
