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
    // The other years' highest as the company's record notes it, where their treasuries were not read.
    qint32 recorded = 0;
    std::function<bool(qint32)> holds; // whether one of them is the number (never above highest nor recorded)
};

// Those of the invoices of year on side, inside the step's transaction on
// dbs: its portfolio (cartera.mdb), the year's own treasury (tesorer.mdb, where
// dbs is the year's), and the other years' treasuries others reads. Without
// others, what the company's record notes of the other years' highest
// numbers stands for them: a number at or below it, which only their
// treasuries can tell, throws OtherYearsNeeded, as does a record that
// cannot tell. The record stands for a treasury not read only while the
// mark in its header is the one the record keeps: one put in place by hand
// since throws OtherYearsNeeded for every year's. A year others cannot
// read (away) counts as holding every number up to what the record notes
// of it; where the record cannot tell either, throws SaveRefused naming it.
// Nothing where dbs has no portfolio (the treasury off).
NumbersHeld numbersHeld(store::YearDatabases &dbs, OtherYears *others, store::InvoiceSide side, const QString &year);

// The first number from candidate past the highest held.
qint32 pastHighestHeld(qint32 candidate, const NumbersHeld &held);

// A new invoice's number that the other years' treasuries must tell: the
// step begins again, reading them (every listed year's, where the record
// cannot say which ones hold the year's invoices).
struct OtherYearsNeeded {
    bool everyYear = false;
};

// The first number from candidate up that held does not hold; next(n) the
// first number from n up that the year's invoice file does not hold.
qint32 pastNumbersHeld(qint32 candidate, const NumbersHeld &held, const std::function<qint32(qint32)> &next);

// Which other years' treasuries a new invoice's step reads.
enum class OthersRead {
    None, // the record stands for them
    Named, // those the record names as holding movements of the year's invoices
    Every, // every listed year's
};

// The year a step reading others concerns (OtherYears()): none where it reads every year.
inline QString concerningFor(OthersRead others, const QString &concerning)
{
    return others == OthersRead::Every ? QString() : concerning;
}

// A new invoice's step (save(OthersRead)), numbered past what the company
// holds: first without the other years' treasuries, where the record tells
// their numbers; again reading them where it cannot.
template <class Save> auto numberedPastOtherYears(Save save)
{
    try {
        return save(OthersRead::None);
    } catch (const OtherYearsNeeded &needed) {
        if (needed.everyYear)
            return save(OthersRead::Every);
    }
    try {
        return save(OthersRead::Named);
    } catch (const OtherYearsNeeded &) {
        // A treasury put in place by hand meanwhile.
        return save(OthersRead::Every);
    }
}

} // namespace shell
