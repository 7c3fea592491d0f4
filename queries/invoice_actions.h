// What the two invoice query windows do to the invoice of the grid's current
// row: delete it, reopen it for a duplicate, put it back into the portfolio.
#pragma once

#include "queries/invoice_deletion.h"

#include <QString>

namespace queries {

class QueryFrame;

// Deletes the current invoice after the question 815, then searches again.
// Nothing with the grid hidden or on the header row; a "No" changes and
// searches nothing; a failure deletes nothing and is shown, and so is an
// invoice already deleted or one a later year collected or paid.
void deleteCurrentInvoice(QueryFrame &window, InvoiceKind kind);

// The routine that turns the invoice back into a pending receivable or payable.
QString portfolioRoutine(InvoiceKind kind);

// The management menu's entries by key ("duplicado", "AddCartera"): the
// routine with the current number; nothing on the header row.
void runManagementEntry(QueryFrame &window, InvoiceKind kind, const QString &key);

// Prints the list: searches first (so the report reads what the grid shows),
// then previews it; a failure is shown and the pointer restored.
void printInvoiceList(QueryFrame &window, InvoiceKind kind);

// F11: as "AddCartera" with the treasury on (and, on the issued side, outside
// shop mode), a failure shown; then the grid gets the focus. No search.
void portfolioKey(QueryFrame &window, InvoiceKind kind);

} // namespace queries
