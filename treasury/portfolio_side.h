// The two sides of the portfolio: receivables, collected into a cash or bank
// account, and payables, paid out of one. Everything that tells them apart is
// in this one table; the staging, the posting and both windows read it.
#pragma once

#include "store/year_databases.h"

namespace treasury {

enum class Side { Receivables, Payables };

struct SideInfo {
    const char *In_Out; // "Out" receivables, "In" payables
    const char *partyField; // cliente / proveedor, in cartera and movimientos
    const char *invoiceField; // FrasOut / FrasIn, in cartera and movimientos
    store::DbFile invoiceFile; // FrasOUT.mdb / FrasIN.mdb
    const char *invoiceTable; // FrasOut / FrasIN
    const char *settledFlag; // Cobrada / Pagada
    const char *amountField; // D (money in) / H (money out)
    const char *conceptPrefix; // "N/Fra. " / "S/Fra. "
    int aboveOutstanding; // message: the amount staged exceeds what is outstanding
    int noAccount; // message: no cash or bank account chosen
    const char *invoiceParty; // the invoice's party: Client / Proveidor
};

const SideInfo &sideInfo(Side side);

} // namespace treasury
