#include "purchases/purchase_lists.h"

#include "registers/accounts.h"
#include "registers/parties.h"
#include "registers/register_db.h"

namespace purchases {

const std::vector<ExpenseGroup> &expenseGroups()
{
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

std::vector<ListLine> supplierLines(const store::YearContext &ctx)
{
    return registers::partyLines(ctx, registers::PartyKind::Supplier);
}

std::vector<ListLine> expenseAccountLines(const store::YearContext &ctx, const QString &table)
{
    if (table.isEmpty())
        return {};
    return registers::accountLines(ctx, table);
}

std::vector<ListLine> bankLines(const store::YearContext &ctx)
{
    return registers::db::listLines(registers::db::yearFile(ctx, "tesorer.mdb"),
        QStringLiteral("SELECT Id, entidad FROM entidades ORDER BY entidad ASC"), false);
}

} // namespace purchases
