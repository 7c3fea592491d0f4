// The entry log of the three entry windows (issued and received invoices,
// disbursements): a two-column grid that gains a block of coloured rows for
// every save since the window loaded. Each row is written by its style key
// (entry_log_rows.h), which decides its texts and looks.
#pragma once

#include "shell/common/entry_log_rows.h"

#include <QString>

#include <vector>

namespace forms {
class FlexGrid;
}

namespace shell {

// Two columns, column 0 as wide as the grid less 1600 twips and column 1
// 1350, no fixed rows, no rows.
void prepareEntryLog(forms::FlexGrid &grid);

// Escriu_Diari: appends one row of the style's kind and makes it current
// ("titol" makes row 0 current). The modify rows show numApunt in column 1.
// A style key outside the list appends nothing.
void Escriu_Diari(
    forms::FlexGrid &grid, const QString &text, const QString &style, const QString &label, qint32 numApunt = 0);

// Appends the rows in order, then scrolls so the first row in view is the
// row count less 8, keeping the end of the log in view.
void writeLogBlock(forms::FlexGrid &grid, const std::vector<LogRow> &rows, qint32 numApunt);

} // namespace shell
