// The currency of a year the company never had (neither listed nor made
// here) whose rows an import of everything brought: how it is told without
// asking, the question that asks it where nothing tells it, and, at a year's
// opening, the years an import of an older build brought without noting it.
// What is decided is noted with the rows (store/carried_currencies.h), and
// every step reads it through YearCurrencies.
#pragma once

#include "store/store_context.h"
#include "years/year_currencies.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace store {
class YearDatabases;
}

namespace shell {

// Whether such a year kept whole pesetas, told without asking: euros from
// 2002, when no book was kept in pesetas any more, and where an amount of
// its rows has cents, which no peseta has; none where only the user can tell.
std::optional<bool> carriedWholeUnitsTold(const QString &year, bool amountsWithCents);
// The answer the calendar makes likely, which the question offers first:
// pesetas before 2002.
bool likelyPesetas(const QString &year);
// The question, naming the year: Yes, its amounts are pesetas; No, euros.
QString carriedCurrencyQuestion(const QString &year);

// The years other than the open one, not listed nor let go, whose currency
// nothing tells (no settings file, no entry in the list, nothing noted)
// while the company holds rows of them: portfolio rows, or movements of the
// open year's treasury of their invoices. A year told without asking
// (carriedWholeUnitsTold()) is noted there and then; the others are the
// opening's to ask, earliest first. Throws dao::Error.
std::vector<QString> carriedCurrenciesUnknown(const store::YearContext &ctx);
// What the opening tells of such a year before it asks.
QString currencyUnknownText(const QString &year);

// The user's answer, noted in a transaction that reads whether anything
// tells the year's currency by now (another program may have answered
// meanwhile, or the year been made here): noted only where nothing does.
// The year's rows staged for a posting, whose amounts were typed while they
// were read in another currency, go back to the pending list.
struct CurrencyAnswered {
    bool noted = false;
    std::optional<bool> wholeUnits; // the year's currency as it stands now
    qint64 unstaged = 0;
};
CurrencyAnswered answerCarriedCurrency(const store::YearContext &ctx, const QString &year, bool wholeUnits);
// The same answer noted inside a step's own transaction, begun as the writer
// of the company's portfolio (dbs has cartera.mdb): what another step reads
// of the year's currency afterwards is what that transaction commits.
CurrencyAnswered noteCarriedAnswer(
    store::YearDatabases &dbs, const std::filesystem::path &companyDir, const QString &year, bool wholeUnits);
// What to tell of it: empty where the answer was noted and nothing went back.
QString currencyAnsweredText(const QString &year, const CurrencyAnswered &answered);
// What tells that another program noted the year's currency first, naming
// the currency that stands: the opening's, and the import's, where the
// user's answer came second.
QString currencyNotedElsewhereText(const QString &year, bool wholeUnits);

} // namespace shell
