// The book of issued invoices: the VAT book (llibrei1), the withholding
// listing per client (llibrer1) or a shop's book of tickets (llibrei2), for a
// period and a series of the open year. What it rebuilds and what it puts on
// the report control, without a window.
#pragma once

#include "books/issued_selection.h"

#include "platform/text/date.h"
#include "store/store_context.h"

#include <QString>

#include <array>
#include <functional>

namespace report {
class Crystal;
}

namespace books {

// The series options of the book, in the order the window tests them.
enum class IssuedSeries { All, Normal, CreditNotes, Rectifying, IntraCommunity, Canary };

struct SeriesChoice {
    QString series, cls;
    int title = 0; // string of the series in the period's title
};
SeriesChoice seriesChoice(IssuedSeries option);

// The open company and year as the book needs them.
struct BookYear {
    store::YearContext year;
    QString Exercici;
    bool shop = false; // a shop's year: its book has no rate totals
    QString NomEmpresa, NIFEmpresa;
    std::array<Currency, 3> IVAVendes {}, RecarrecEquiv {};
    std::array<Currency, 4> IVACompres {};
};

struct IssuedBookRequest {
    int first = 1, last = 12; // months, as the window's lists give them
    QString firstName, lastName; // and their names
    IssuedSeries series = IssuedSeries::All;
    bool withholding = false; // the withholding box ticked
    text::Date printDate;
};

// The template of a request: "llibrei2.rpt" in shop mode, else "llibrer1.rpt"
// with the withholding box ticked, else "llibrei1.rpt".
QString issuedBookTemplate(const BookYear &year, const IssuedBookRequest &request);

// The journal rebuilt, SelIVAr defined, and the control given its template,
// data file and formulas (the rate totals outside shop mode). progress gets
// each step's value. A failure throws before anything is printed.
void prepareIssuedBook(report::Crystal &control, const BookYear &year, const IssuedBookRequest &request,
    const std::function<void(int)> &progress = {});

// The title of the report's window.
inline constexpr int IssuedBookTitle = 6155;

} // namespace books
