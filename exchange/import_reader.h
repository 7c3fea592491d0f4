// What the import's write phase takes from its check (import.cpp): what the
// check read of the year's files and of the file, and the file read again
// row by row as the check read it.
#pragma once

#include "exchange/every_year.h"
#include "exchange/import.h"

#include "years/year_currencies.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

namespace exchange {

// What a file was checked against and how it read, so that the write reads
// it again into the very rows the check saw, or refuses it.
struct CheckedFile {
    std::set<QString> accountTables; // the account tables the year has
    // What an import of everything finds in the rows that stay: only a file
    // of the billing product's origin leaves any.
    std::set<std::pair<QString, std::int64_t>> stayingKeys; // (table, key) of suppliers and accounts
    std::unordered_set<qint32> stayingIssued; // the issued invoices' numbers
    bool hasTreasury = false, hasPortfolio = false, hasBilling = false;
    std::size_t digest = 0; // of every line as read
    // The highest key the file brings for each table whose keys it keeps: a
    // row whose key a staying row has takes one above every key there is.
    std::map<QString, std::int64_t> highestKeys;
    // What an import of everything decides its year's rows on.
    detail::FileFacts facts;
    // The year whose folder the header names (empty where it names none),
    // whether an amount the file brings has cents, and whether any is not
    // zero: a partial import takes the amounts in the open year's currency,
    // converted where the file's year kept the other (fileCurrencyTold()).
    QString fileYear;
    bool fileWithCents = false, fileAmounts = false;
};

namespace detail {

// Whether the currency of the year a partial import's file was written
// from decides any amount: the header names a year, and an amount is not zero.
bool fileCurrencyMatters(const CheckedFile &checked);
// Whether that year kept whole pesetas, as the file tells it (an amount
// with cents, which no peseta has, or a year from 2002: euros), else as the
// company keeps that year (its settings, its entry in the year list, or what
// was noted of it), whatever folder or installation the file was written
// from; none where neither tells, or where nothing depends on it.
std::optional<bool> fileCurrencyTold(const CheckedFile &checked, shell::YearCurrencies &currencies);

// The plan's file read again as the check read it, each row handed to take
// as it comes (with its progress item when progressItems). A file that no
// longer reads as it did (changed since, or unreadable) throws 9977.
void readRowsAgain(const store::YearContext &ctx, const ImportPlan &plan, bool progressItems,
    const std::function<void(ImportRow &&row)> &take);

} // namespace detail

} // namespace exchange
