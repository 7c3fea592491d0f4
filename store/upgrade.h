// Bringing the databases of an opened fiscal year up to the current layout in
// place. Each step looks at the file itself for every table, field or index
// it would add and adds only what is missing, so running it again changes
// nothing and a step cut short completes at its next run. Nothing is removed
// or altered. A failure is reported and the step goes on with what it can
// still do; files that are only made later (LLibre.mdb before the first VAT
// book) are not failures while they are absent.
#pragma once

#include "store/store_context.h"

#include <vector>

namespace store {

// gest.mdb: fax, email, web; then cp, provincia; in Clients and Proveidors.
[[nodiscard]] Failures Actualiza_Contacte(const YearContext &ctx);
[[nodiscard]] Failures Actualiza_Provincia(const YearContext &ctx);
// gest.mdb: the opening balance saldo (run by the treasury set-up).
[[nodiscard]] Failures Actualiza_Clients_Saldo(const YearContext &ctx);
[[nodiscard]] Failures Actualiza_Proveidors_Saldo(const YearContext &ctx);
// Comptes.mdb: the other-accounts table Otras (run by the treasury set-up).
[[nodiscard]] Failures Crea_Otras(const YearContext &ctx);

// FrasOUT.mdb: the receipt fields; the classification of both invoice tables.
[[nodiscard]] Failures Actualiza_FrasOut_Client(const YearContext &ctx);
[[nodiscard]] Failures Actualiza_FrasOut_Clasificacion(const YearContext &ctx);
[[nodiscard]] Failures Actualiza_FrasIn_Clasificacion(const YearContext &ctx);
// LLibre.mdb, when the year has one: Clasificacion; num_fra and Id.
[[nodiscard]] Failures Actualiza_Diari_Clasificacion(const YearContext &ctx);
[[nodiscard]] Failures Actualiza_Diari_NumFra(const YearContext &ctx);

// Supl.mdb: made at the first opening of a year, completed when half-made.
[[nodiscard]] Failures Crea_Suplidos(const YearContext &ctx);

// The two grouped steps of the run.
[[nodiscard]] Failures Actualiza_Clasificacion(const YearContext &ctx); // FrasOut, FrasIN, Diari
[[nodiscard]] Failures Actualiza_Provincia_Supl(const YearContext &ctx); // Actualiza_Provincia, Crea_Suplidos

// The upgrade run of an opened year: every step in its order, whatever the
// ones before it met. Billing steps that make fact.mdb run only with
// FacturacioActiva; treasury steps only with TresoreriaActiva.
[[nodiscard]] Failures Actualiza_Bases(const YearContext &ctx);
// The same, giving what its look at the years' treasury headers found as the
// run began (treasuryHeaders()).
struct TreasuryHeader;
[[nodiscard]] Failures Actualiza_Bases(const YearContext &ctx, std::vector<TreasuryHeader> &headers);

} // namespace store
