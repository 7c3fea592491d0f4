// The declaration of operations with third parties: each customer and each
// supplier whose operations of the year exceed the threshold, with the
// quarterly amounts and the yearly total, sales and purchases apart. The
// report layer reads one table of one file, so the parties are written into
// the working table Terceros of the year's LLibre.mdb, beside Diari (its
// layout in store/working_tables.h). The threshold is the template's, in
// the year's currency (500.000 pesetas, 3.005,06 euros), as the amounts are.
#pragma once

#include "books/issued_book.h"

#include "platform/text/date.h"
#include "store/store_context.h"

#include <QString>

#include <functional>

namespace report {
class Crystal;
}

namespace books {

// Fills Terceros from both sides of Diari (as they stand) and the registers
// of gest.mdb: invoice totals with VAT and surcharge (Debe issued, Haber
// received) by the quarter of the invoice date, leaving out intra-community
// invoices and invoices that carry a withholding; one row a NIF within a key
// (a party without NIF stays alone); every party, whatever its total. The
// table is made when missing and emptied and filled in one transaction: a
// failure throws and the rows of the last run stay.
void fillThirdPartyTable(const store::YearContext &ctx);

// Both journal sides rebuilt, Terceros filled, and the control given the
// template, data files and formulas. A failure throws before anything prints.
void prepareThirdPartyDeclaration(report::Crystal &control, const BookYear &year, const text::Date &printDate,
    const std::function<void(int)> &progress = {});

// The title of the report's window.
inline constexpr int ThirdPartyTitle = 6134;

} // namespace books
