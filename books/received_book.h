// The books of received invoices: the simplified-accounting book (llibred1,
// a shop's llibred3), the received-invoice VAT book and the investments book
// (llibrem2) and the withholding listing per supplier (llibrer2), for a
// period and a series of the open year. What each rebuilds and what it puts
// on the report control, without a window.
#pragma once

#include "books/issued_book.h"

#include <QString>

#include <functional>

namespace books {

// The kinds of book, in the order the window tests its options.
enum class ReceivedKind { Simplified, VatBook, Investments, Withholding };

struct ReceivedBookRequest {
    ReceivedKind kind = ReceivedKind::Simplified;
    int first = 1, last = 12; // months, as the window's lists give them
    QString firstName, lastName; // and their names
    IssuedSeries series = IssuedSeries::All; // the same six options as the issued book's
    text::Date printDate;
};

// The template and the two titles (strings; 0 an empty title) of a kind.
struct ReceivedBookLook {
    QString templ;
    int title = 0, generalTitle = 0;
};
ReceivedBookLook receivedBookLook(const BookYear &year, ReceivedKind kind);

// The received side of the journal rebuilt, SelIVAs defined, and the control
// given its template, data file and formulas (the rate totals outside shop
// mode). progress gets each step's value, ending at 80. A failure throws
// before anything is printed.
void prepareReceivedBook(report::Crystal &control, const BookYear &year, const ReceivedBookRequest &request,
    const std::function<void(int)> &progress = {});

// The title of the report's window.
inline constexpr int ReceivedBookTitle = 6174;

} // namespace books
