// The names one subsystem's routines are registered and called under (see
// routine_registry.h): both ends use these, so a name is written once.
#pragma once

#include <QLatin1String>

namespace shell::routine {

// Reopen a saved entry in its window; one text, the entry's number.
inline constexpr QLatin1String ModificaFraOut {"Modifica_FraOut"};
inline constexpr QLatin1String ModificaFraIN {"Modifica_FraIN"};
inline constexpr QLatin1String ModificaSuplit {"Modifica_Suplit"};
inline constexpr QLatin1String ModificaMovimentOtros {"Modifica_Moviment_Otros"};
// Reopen a saved billing document: four texts, one number a document kind.
inline constexpr QLatin1String ModificaDocument {"Modifica_Document"};
// Put a settled invoice back in the portfolio; one text, the invoice's number.
inline constexpr QLatin1String FraOutACartera {"FraOut_A_Cartera"};
inline constexpr QLatin1String FraINACartera {"FraIN_A_Cartera"};
// The profit and loss of a span of months (two texts, first and last), and the balance.
inline constexpr QLatin1String CalculaExplotacio {"Calcula_Explotacio"};
inline constexpr QLatin1String CalculaSaldos {"Calcula_Saldos"};

} // namespace shell::routine
