// The selection the issued-invoice VAT book prints: the stored query SelIVAr
// of the year's LLibre.mdb over the issued side of Diari, for a period, a
// series or a classification and the withholding option; and its sums per
// output VAT rate of the year, handed to the report as formulas.
#pragma once

#include "platform/text/currency.h"

#include <QString>

#include <array>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace report {
class Crystal;
}

namespace books {

using text::Currency;

struct IssuedSelection {
    int first = 1, last = 12; // months of the year, both included
    // "" every invoice; "NORMALS" those that are neither credit notes, nor
    // rectifying, nor classified; any other text: the number contains it.
    QString series;
    // "" any; otherwise the classification contains it ("ntra", "can").
    QString cls;
    bool withholding = false; // only the invoices with withholding (RET <> 0)
};

// The statement SelIVAr is defined as, its literals quoted by the one routine.
QString selIVArStatement(int year, const IssuedSelection &choice);

// Defines SelIVAr again. The old definition stays when the new one fails
// (dao::Error is thrown).
void CREA_SelIVAr(const std::filesystem::path &yearDir, int year, const IssuedSelection &choice);

struct RateSums {
    Currency base, vat, surcharge;
    friend bool operator==(const RateSums &, const RateSums &) = default;
};

struct IssuedRateTotals {
    std::array<RateSums, 3> rates; // at the year's three output rates
    // Every other rate but 0 together; none when their base comes to 0.
    std::optional<RateSums> remainder;
};

// Sums of SelIVAr as last defined, per rate of the year and for the rest.
IssuedRateTotals rateTotals(const std::filesystem::path &yearDir, const std::array<Currency, 3> &IVAVendes);

// A rate as the book labels it: "21", "5,2", no fixed decimals.
QString rateLabel(Currency rate);

// The formula slots of the totals, in the order they are set: 4 to 17 and 40,
// then 41 to 45 only with a remainder; the amounts in whole units when the
// year keeps them.
std::vector<std::pair<int, QString>> rateFormulas(const IssuedRateTotals &totals,
    const std::array<Currency, 3> &IVAVendes, const std::array<Currency, 3> &RecarrecEquiv, bool wholeUnits);

// Sums SelIVAr and sets its formulas on the control, its amounts in the
// control's form (whole units or not). Throws as rateTotals.
void TOTALS_IVAr(report::Crystal &control, const std::filesystem::path &yearDir,
    const std::array<Currency, 3> &IVAVendes, const std::array<Currency, 3> &RecarrecEquiv);

} // namespace books
