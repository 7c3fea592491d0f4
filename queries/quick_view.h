// The figures of the quick view over the open fiscal year: what was invoiced
// and received this year, what clients owe and what is owed to suppliers over
// every year of the company, and the balance of the cash and bank accounts.
#pragma once

#include "store/store_context.h"

#include <QString>

namespace queries {

// One figure as the window shows it: its text, or, when it could not be
// read, an empty text and the failure in the interface language.
struct QuickFigure {
    QString text;
    QString error;
};

struct QuickFigures {
    QuickFigure sales; // txtVentas
    QuickFigure purchases; // txtGastos
    QuickFigure receivables; // txtRecibosPendientes
    QuickFigure payables; // txtFacturasPendientes
    QuickFigure cashAndBanks; // txtsaldobancos
};

// What the three treasury figures read while the module is off; the same in both languages.
QString treasuryOffText();

// Every figure read on its own, so one unreadable file leaves the others
// shown. Amounts go through shell::Format_Import (the year's currency).
QuickFigures quickFigures(const store::YearContext &ctx, bool treasury);

} // namespace queries
