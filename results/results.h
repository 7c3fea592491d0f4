// What the other subsystems call of the results, at the program's edge: the
// balance for the books window's print, reachable by name as well.
#pragma once

#include "results/balance.h"

namespace results {

// The open year's balance (shell's open company, year and currency) rebuilt
// into saldos.mdb, and its totals left on the report control for saldos.rpt:
// slot 10 "D_TOTAL= '<amount>'", slot 11 "H_TOTAL= '<amount>'". Throws what
// Calcula_Saldos throws, leaving both slots untouched; the caller tells the
// failure (shell::errorText) and prints nothing.
BalanceTotals printBalanceTotals();

// The open year's profit-and-loss statement for months first..last (1..12)
// rebuilt into explota.mdb (results/explota.h), the year's shop mode choosing the
// exempt amounts' rule. Throws what the run throws; nothing is then changed.
void runOpenYearStatement(int first, int last);

// Registers with the routines by name "Calcula_Saldos" (no texts; it throws
// as above) and "Calcula_Explotacio" (the first and last month as texts
// "1".."12"; it throws as above).
void registerRoutines();

} // namespace results
