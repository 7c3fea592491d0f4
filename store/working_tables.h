// Working tables that a report's run makes on demand in a year file and
// refills whole each time: not part of a year's creation nor of its upgrade,
// so they stay out of tableLayouts().
#pragma once

#include "platform/dao/database.h"

namespace store {

// Terceros of LLibre.mdb, beside Diari: one row a party of the declaration of
// operations with third parties and key ("B" sales to a customer, "A"
// purchases from a supplier), with its section's caption and order.
dao::TableDef thirdPartyTable();
// TercerosSecciones of LLibre.mdb: the declaration's two sections, so that
// one without parties prints too.
dao::TableDef thirdPartySections();

} // namespace store
