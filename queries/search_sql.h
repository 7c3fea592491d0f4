// The statement of a query window as a plain function of its filters: the
// party, the account, the date range, the amount with its operator and the
// sort order. What tells one query window's statement from another's is a
// StatementParts. Every value reaches the text through dao::sqlLiteral, because
// the statement is stored as a query and cannot take parameters.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"

#include <QString>

#include <array>
#include <optional>

namespace queries {

// The five sort options, in the order the first selected one wins.
enum class SortOrder { None, Id, Date, Kind, Party, Amount };

struct StatementParts {
    QString base; // "select * from FrasOUT ", with its trailing blank
    QString partyColumn; // compared with the party filter
    QString accountColumn; // compared with the account filter
    QString dateColumn;
    QString amountColumn;
    std::array<QString, 5> sorts; // the clauses of Id, Date, Kind, Party, Amount
    // Only the account filter's first character is compared (a type letter).
    bool accountFirstLetter = false;
};

// The issued invoices of FrasOUT.mdb.
const StatementParts &issuedStatement();
// The received invoices of FrasIN.mdb.
const StatementParts &receivedStatement();

// The operators of the amount filter, as the operator list holds them.
const std::array<QString, 4> &amountOperators();

struct Filters {
    QString party, account; // "" for no filter
    text::Date from, to; // the range; the whole year adds no date test
    QString amount; // as the box shows it, "" for no filter
    bool wholeUnits = false; // the year keeps whole pesetas: "1.234" is 1234
    QString op; // one of amountOperators(), or "" ("=" is then taken)
    SortOrder sort = SortOrder::Id;
};

struct Statement {
    QString sql;
    // The amount was a lone "-" (a negative amount being typed) or no amount
    // at all: the statement selects nothing, so a print matches the screen.
    bool selectsNothing = false;
    // The operator the amount test used ("" when there was no amount test).
    QString op;
};

Statement buildStatement(const StatementParts &params, const Filters &filters, int year);

} // namespace queries
