// The layout files, each giving its share of the table list.
#pragma once

#include "store/table_layouts.h"

namespace store::detail {

std::vector<TableLayout> programAndRegisterLayouts(); // cfg.mdb, gest.mdb, Comptes.mdb
std::vector<TableLayout> invoiceLayouts(); // FrasOUT.mdb, FrasIN.mdb, LLibre.mdb, Supl.mdb
std::vector<TableLayout> treasuryLayouts(); // tesorer.mdb, cartera.mdb
std::vector<TableLayout> billingLayouts(); // fact.mdb

} // namespace store::detail
