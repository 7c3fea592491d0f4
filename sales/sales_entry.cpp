/*
 * Gives the chosen client's key only while a non-empty typed name still matches its line.
 */
#include "sales/sales_entry.h"

#include "platform/dao/database.h"

namespace sales {

std::optional<qint32> SalesEntry::client() const
{
    if (!clientLine || clientName.isEmpty() || dao::compareNames(clientName, clientLine->text) != 0)
        return std::nullopt;
    return clientLine->key;
}

} // namespace sales
