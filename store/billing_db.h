// The company's billing database fact.mdb: documents, their lines, the
// numbering per year, the client payment terms and the product references.
#pragma once

#include "store/store_context.h"

namespace store {

// Makes fact.mdb when missing and adds each missing table of the five; runs
// them all, whatever the ones before met.
[[nodiscard]] Failures Actualiza_Facturacion(const YearContext &ctx);
[[nodiscard]] Failures Crea_Detalle(const YearContext &ctx);
[[nodiscard]] Failures Crea_Detalle_Temp(const YearContext &ctx);
[[nodiscard]] Failures Crea_Documentos(const YearContext &ctx);
[[nodiscard]] Failures Crea_Numeracion_Documentos(const YearContext &ctx);
[[nodiscard]] Failures Crea_Comercial_Clientes(const YearContext &ctx);

// Complete an existing fact.mdb, whatever the billing switch; without the
// file they do nothing: only Actualiza_Facturacion makes it.
[[nodiscard]] Failures Actualiza_Comercial_Index(const YearContext &ctx);
[[nodiscard]] Failures Crea_Referencias(const YearContext &ctx);

} // namespace store
