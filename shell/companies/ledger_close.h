// What each client or supplier of a year owed when the year closed, as its
// ledger closes it: the opening balance its register keeps, plus (clients)
// or less (suppliers) the year's invoices, less what its treasury collected
// (paid) of that party, a return counted back. A new year opens at it, so a
// debt is counted once however many years it stays unpaid, and a collection
// taken off once whatever year it was made in.
//
// A movement of the year that settles another year's invoice carries that
// year's number for its party: it is the party of the year that its own
// year's register names (year_parties.h), as in the ledger. What nobody of
// the year's register is stays out of every close and is named.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "shell/companies/year_parties.h"
#include "store/store_context.h"

#include <QString>

#include <map>
#include <vector>

namespace shell {

struct LedgerCloses {
    // By the party's number in the year's register, every party of it, in
    // the year's currency; hasRows: the year holds invoices or movements of it.
    struct Close {
        text::Currency amount;
        bool hasRows = false;
    };
    std::map<qint64, Close> parties;

    // What no party of the year's register is: a movement of another year's
    // invoice whose party nobody of the year is (its year and number), or
    // the rows of the year kept under a number its register lacks (the
    // year's own, Movement false).
    struct Nobody {
        bool movement = true;
        QString year; // the invoice's year that numbers the party
        qint64 number = 0;
        text::Date data; // a movement's
        QString concepto; // a movement's
        text::Currency amount; // what it moves of the balance, in the year's currency
        QString party; // as its year names it
        NobodyWhy why = NobodyWhy::NumberUnknown;
    };
    std::vector<Nobody> nobodys;
    // The years whose register could not be read: their movements are nobody's.
    std::vector<QString> unread;
};

// The closes of the year's clients (suppliers) from its files in
// year.yearDir, all read at one moment and only read; the other years'
// registers are read before. Throws dao::Error when the year's own files
// cannot be read.
LedgerCloses ledgerCloses(const store::YearContext &year, PartyKind kind);

} // namespace shell
