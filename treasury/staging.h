// The draft list of a portfolio side: the rows of cartera chosen for the next
// posting, each with the amount to collect or pay now. It lives in the rows
// themselves (Borrador "s", the amount in Temporal), so it survives closing
// the window, the program or the year; it spans every year and every party
// of its side. Plain functions on the open year's context: the windows call
// them and tests call them without a window. Failures throw dao::Error.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "store/store_context.h"
#include "treasury/party_rows.h"
#include "treasury/portfolio_side.h"

#include <QString>

#include <optional>
#include <vector>

namespace treasury {

// Which currency each figure is in. A row's Total, Pendiente and Temporal
// (the staged amount: what the posting takes off the row) are in the
// currency of the row's own year (Ejercicio). What the lists show, what is
// typed and what reaches the bank are in the open year's: a row of a year
// kept in the other currency (pesetas beside euros) is shown, and posted,
// converted once (shell::YearCurrencies); a typed amount is staged as its
// equivalent in the row's currency, and the line's whole amount as the
// whole outstanding, so that a collection in full leaves nothing on the row.

// One line of the pending or the draft list, its amount in the open year's currency.
struct PortfolioLine {
    qint32 Id = 0;
    text::Date data;
    QString Factura;
    // Pending list: the outstanding amount (Total - Pendiente, zero or
    // negative included); draft list: the staged amount (Temporal).
    text::Currency amount;
    // What the row held as it was read, in its own year's currency: what a
    // posting of the draft list as shown finds it still holds (Temporal 0 in
    // the pending list).
    text::Currency Pendiente, Temporal;
    // Whose invoice it is: the party's number in the register of the row's
    // year (Ejercicio, empty for the open year's).
    qint32 party = 0;
    QString Ejercicio;
};

// The side's rows outside the draft list, narrowed to one party of the open
// year's register when given (its rows of every year, party_rows.h), by date
// and then Id; never a row of a year out of reach (being deleted, or its
// folder missing: shell::YearsAway).
std::vector<PortfolioLine> pendingLines(
    const store::YearContext &ctx, Side side, std::optional<qint32> party = std::nullopt);
// The same for a party whose rows are decided as they are read: afterwards
// it tells what it left out.
std::vector<PortfolioLine> pendingLines(const store::YearContext &ctx, Side side, PartyRows &party);
// The years of the side's rows that are out of reach (shell::YearsAway):
// what the pending list leaves out, and what nothing acts on. Earliest first.
std::vector<QString> yearsOutOfReach(const store::YearContext &ctx, Side side);
// The side's draft list, every party, by date and then Id.
std::vector<PortfolioLine> draftLines(const store::YearContext &ctx, Side side);
// The sum of the draft lines as they show; nullopt for an empty draft list,
// whose total box stays empty.
std::optional<text::Currency> draftTotal(const store::YearContext &ctx, Side side);

struct StageResult {
    enum Outcome {
        NoRow, // no portfolio row has the key (another program collected or paid it in full, or took it out): nothing
               // happened
        AlreadyStaged, // another program staged it meanwhile: nothing happened
        Staged,
        AboveOutstanding, // refused: nothing staged
        YearAway, // refused: the row's year is being deleted or its folder is missing (year)
    };
    Outcome outcome = NoRow;
    text::Currency outstanding; // Total - Pendiente of the row, as its pending line shows it
    text::Currency staged; // what went into Temporal, in the row's currency
    QString year; // the row's year
};

// Text numbers.
inline constexpr int StagingYearAway = 9897; // %1 the row's year

// Stages one row: typed (in the open year's currency) when it is above zero
// (refused above the outstanding as its line shows it; that amount stages
// the whole outstanding), else the whole outstanding, negative included.
StageResult stageRow(const store::YearContext &ctx, qint32 Id, text::Currency typed);
// Takes one row out of the draft list (Temporal back to 0); false, nothing
// written, when it was not in it (posted or taken out by another program).
bool unstageRow(const store::YearContext &ctx, qint32 Id);
// Stages every pending row of the side with its whole outstanding, in one
// transaction, whatever party the window shows, but for the rows of a year
// out of reach. False when there was none.
bool stageAll(const store::YearContext &ctx, Side side);
// Takes every row of the side out of the draft list.
void unstageAll(const store::YearContext &ctx, Side side);

// An amount as the user types it back: no grouping, a decimal comma, no
// trailing zeros ("150,5").
QString plainAmountText(text::Currency amount);

} // namespace treasury
