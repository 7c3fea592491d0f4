// Deleting an invoice of the open year from its query window: the invoice
// row, its treasury movements, its portfolio rows of the year and, for an
// issued invoice, its billing document with its lines, together.
//
// Invoice numbers restart every year while the portfolio keeps every year's
// rows, so only the portfolio rows of the invoice's side, year, party and
// number go, and a movement is the invoice's only when it carries the
// invoice's party and year (a movement of the same number and another party
// or year pays another invoice). The treasury files are cleaned whenever
// they exist, whatever the treasury switch: the entry checks read them, and
// orphans there would pass to the next invoice of that number.
//
// An invoice that another year (earlier or later, its folder with its own
// treasury) collected or paid is not deleted: that year's movement would be
// left settling an invoice that is gone. The check reads every listed
// year's treasury inside the deletion's transaction, under a read lock, and
// is refused while one of them is away.
//
// The deletion is noted in the company's record (store/deleted_invoices.h)
// in the same transaction, with what the treasury had of the invoice, so
// that a copy of the year put back by hand that brings it back gives it
// back what the deletion took.
#pragma once

#include "store/store_context.h"

#include <QString>

namespace queries {

enum class InvoiceKind { Issued, Received };

// Text numbers.
inline constexpr int InvoiceAlreadyDeleted = 9850;
inline constexpr int InvoiceSettledElsewhere = 9851; // %1: the other year

struct InvoiceDeletion {
    enum Outcome {
        NotFound, // no invoice of that number in the open year (deleted meanwhile): nothing done
        SettledElsewhere, // another year collected or paid it: nothing done
        Deleted,
        Refused, // told by the window: nothing done
    };
    Outcome outcome = NotFound;
    QString otherYear; // SettledElsewhere: the first such year
};

// One transaction over every file it touches, which reads the invoice itself:
// a failure throws dao::Error and leaves all of them as they were.
InvoiceDeletion deleteInvoice(const store::YearContext &ctx, InvoiceKind kind, qint32 number, const QString &Exercici);

} // namespace queries
