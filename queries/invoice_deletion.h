// Deleting an invoice of the open year from its query window: the invoice
// row, its treasury movements, its portfolio rows of the year and, for an
// issued invoice, its billing document with its lines, together.
//
// Invoice numbers restart every year while the portfolio keeps every year's
// rows, so only the open year's portfolio rows of the number go, and a
// movement is the invoice's only when it carries the invoice's party (a
// movement of the same number and another party pays an earlier year's
// invoice). The treasury files are cleaned whenever they exist, whatever the
// treasury switch: the entry checks read them, and orphans there would pass
// to the next invoice of that number.
#pragma once

#include "store/store_context.h"

#include <QString>

namespace queries {

enum class InvoiceKind { Issued, Received };

// One transaction over every file it touches: a failure throws dao::Error
// and leaves all of them as they were. Returns false, changing nothing, when
// the number is no invoice of the open year.
bool deleteInvoice(const store::YearContext &ctx, InvoiceKind kind, qint32 number, const QString &Exercici);

} // namespace queries
