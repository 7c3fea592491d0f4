// The numbers of a year's invoices that the company holds beyond the year's
// own invoice file: its rows in the company's portfolio and their movements
// in every year's treasury. A year folder put back from an older copy holds
// fewer invoices than these name, and a new invoice of the year must take
// none of them: a collection another year holds of the old one would count
// against it.
#pragma once

#include "store/invoice_rows.h"

#include <QString>

#include <functional>

namespace store {
class YearDatabases;
}

namespace shell {

class OtherYears;

struct NumbersHeld {
    qint32 highest = 0; // the highest of them, 0 for none
    std::function<bool(qint32)> holds; // whether one of them is the number (never above highest)
};

// Those of the invoices of year on side, inside the step's transaction on
// dbs: its portfolio (cartera.mdb), the year's own treasury (tesorer.mdb, where
// dbs is the year's), and the other years' treasuries others reads (none:
// none read). Nothing where dbs has no portfolio (the treasury off).
NumbersHeld numbersHeld(store::YearDatabases &dbs, OtherYears *others, store::InvoiceSide side, const QString &year);

// The first number from candidate up that held does not hold; next(n) the
// first number from n up that the year's invoice file does not hold.
qint32 pastNumbersHeld(qint32 candidate, const NumbersHeld &held, const std::function<qint32(qint32)> &next);

} // namespace shell
