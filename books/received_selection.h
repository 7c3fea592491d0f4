// The selection the received-invoice books print: the stored query SelIVAs
// of the year's LLibre.mdb over the received side of Diari, for a period, the
// kind of book, a series or a classification and the withholding listing; and
// its sums per input VAT rate of the year, handed to the report as formulas.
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

struct ReceivedSelection {
    int first = 1, last = 12; // months of the year, both included
    bool vatRows = false; // only rows with a VAT-book number (OrdreIVAs)
    bool investments = false; // only group 20
    QString series, cls; // as the issued book's
    bool withholding = false; // only the rows with withholding (RET <> 0)
};

// The statement SelIVAs is defined as. In shop mode the investments book
// keeps group 20 alone, with or without VAT.
QString selIVAsStatement(int year, bool shop, const ReceivedSelection &choice);

// Defines SelIVAs again. The old definition stays when the new one fails
// (dao::Error is thrown).
void CREA_SelIVAs(const std::filesystem::path &yearDir, int year, bool shop, const ReceivedSelection &choice);

struct VatSums {
    Currency base, vat;
    friend bool operator==(const VatSums &, const VatSums &) = default;
};

struct ReceivedRateTotals {
    std::array<VatSums, 4> rates; // at the year's four input rates
    // Every other rate but 0 together; none when their base comes to 0.
    std::optional<VatSums> remainder;
};

// Sums of SelIVAs as last defined, per rate of the year and for the rest.
ReceivedRateTotals receivedRateTotals(const std::filesystem::path &yearDir, const std::array<Currency, 4> &IVACompres);

// The formula slots of the totals, in the order they are set: 4 to 15, then
// 40 to 42 only with a remainder; the amounts in whole units when the year
// keeps them.
std::vector<std::pair<int, QString>> receivedRateFormulas(
    const ReceivedRateTotals &totals, const std::array<Currency, 4> &IVACompres, bool wholeUnits);

// Sums SelIVAs and sets its formulas on the control, its amounts in the
// control's form (whole units or not). Throws as the sums.
void TOTALS_IVAs(
    report::Crystal &control, const std::filesystem::path &yearDir, const std::array<Currency, 4> &IVACompres);

} // namespace books
