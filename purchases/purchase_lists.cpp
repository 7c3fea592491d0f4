/*
 * Holds the expense groups in chooser order and turns a chooser index into an account table's
 * name.
 */
#include "purchases/purchase_lists.h"

namespace purchases {

const std::vector<ExpenseGroup> &expenseGroups()
{
    // groupListIndex() in purchase_reopen.cpp repeats these group numbers in the same order;
    // change both together.
    static const std::vector<ExpenseGroup> groups {
        {6623, 60, "Compres"},
        {6624, 62, "Serveis"},
        {6625, 63, "Tributs"},
        {6626, 64, "Personal"},
        {6627, 68, "Amortitzacions"},
        {6628, 20, "Inversions"},
    };
    return groups;
}

QString Taula_Grup(int listIndex)
{
    const std::vector<ExpenseGroup> &groups = expenseGroups();
    if (listIndex < 0 || listIndex >= static_cast<int>(groups.size()))
        return QString();
    return QLatin1String(groups[static_cast<std::size_t>(listIndex)].table);
}

} // namespace purchases
