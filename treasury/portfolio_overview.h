// The portfolio overview: every pending receivable or payable of the company,
// of every fiscal year and staged or not, one side at a time, each row with
// its party's name from its own year's register (by number and year where
// that register cannot be read); the totals to collect and
// to pay over the whole portfolio with their net; the removal of one receipt;
// and the listing the overview prints. Plain functions on the open year's
// context; failures throw dao::Error (the print: report::ReportError).
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "shell/common/register_lists.h"
#include "store/store_context.h"
#include "treasury/party_rows.h"
#include "treasury/portfolio_side.h"

#include <QString>

#include <optional>
#include <vector>

namespace report {
class Crystal;
}

namespace treasury {

enum class OverviewOrder { Date, DueDate };

// One row of the overview's grid, its amounts in the open year's currency
// (a row of a year kept in the other one converted, YearCurrencies).
struct OverviewLine {
    qint32 Id = 0;
    text::Date data;
    text::Date Vencimiento; // null when the row has none
    // The party's name from the register of the row's own year: empty when
    // that register lacks the number, by number and year when it cannot be
    // read (shell::YearParties::nameOf).
    QString name;
    QString Factura;
    text::Currency Total;
    text::Currency Pendiente; // what is already collected or paid
};

// The side's rows, narrowed to one party of the open year's register when
// given (its rows of every year, party_rows.h), by invoice date or due date
// and then Id. One statement over the portfolio with the year's register
// attached, so a missing cartera.mdb or Gest.mdb throws.
std::vector<OverviewLine> overviewLines(
    const store::YearContext &ctx, Side side, std::optional<qint32> party, OverviewOrder order);
// The same for a party whose rows are decided as they are read: afterwards
// it tells what it left out.
std::vector<OverviewLine> overviewLines(
    const store::YearContext &ctx, Side side, PartyRows *party, OverviewOrder order);

// Total - Pendiente summed over each side's rows of every year, in the open
// year's currency: each year's sum converted once (shell::portfolioSums), as
// the quick view takes it; nullopt for a side without rows.
struct PortfolioTotals {
    std::optional<text::Currency> toCollect, toPay;
};
PortfolioTotals portfolioTotals(const store::YearContext &ctx);

// What one refill of the overview window shows, read at one moment through
// one opening of the portfolio and the year's register: the totals agree
// with the rows listed.
struct OverviewFill {
    // The open year's clients and suppliers, upper-cased (shell::clientItems),
    // when the lists are asked for.
    std::vector<shell::ListItem> clients, suppliers;
    // The side's rows, as overviewLines() reads them.
    std::vector<OverviewLine> lines;
    // As portfolioTotals(): without a party, the side's summed from its rows
    // as listed, each year's in its own currency and converted once.
    PortfolioTotals totals;
    // Without a party, the years of the side's rows that are out of reach, as
    // yearsOutOfReach() tells them, earliest first.
    std::vector<QString> away;
};
// Throws dao::Error (a missing cartera.mdb or Gest.mdb).
OverviewFill readOverview(const store::YearContext &ctx, Side side, PartyRows *party, OverviewOrder order, bool lists);

// The three boxes as the window shows them: each side as Format_Import, zero
// for a side without rows, and the net computed from the two figures as shown.
struct TotalsTexts {
    QString toCollect, toPay, net;
};
TotalsTexts totalsTexts(const PortfolioTotals &totals);

struct RemovalResult {
    enum Outcome {
        NoRow, // no row of the side has the key (removed meanwhile): nothing happened
        Removed,
        YearAway, // refused: the row's year is being deleted or its folder is missing
    };
    Outcome outcome = NoRow;
    QString year; // the row's year
};
// Deletes the side's portfolio row with that key, and nothing else: the
// invoice and the treasury movements stay as they are. A row of a year out
// of reach (shell::YearsAway, judged inside the transaction that deletes)
// stays, and nothing is written.
RemovalResult removeReceipt(const store::YearContext &ctx, Side side, qint32 Id);
// The row's year when it is out of reach, looked at before the question; the
// removal looks again.
std::optional<QString> yearOutOfReach(const store::YearContext &ctx, Side side, qint32 Id);

// The printed listing of a side: every pending receipt, whatever party the
// window shows, its rows as the overview shows them (amounts in the open
// year's currency, parties named from their own year's register).
struct PortfolioListing {
    Side side = Side::Receivables;
    bool grouped = false; // grouped by party, with subtotals
    OverviewOrder order = OverviewOrder::Date;
    QString NomEmpresa;
    text::Date today;
};

// teso_cli_2 / teso_cli_3 / teso_pro_2 / teso_pro_3.
QString listingTemplate(Side side, bool grouped);
// The side's name in the question and the title: "Clientes" / "Proveedores".
QString listingSideName(Side side);
// The question asked before printing.
QString listingQuestion(Side side);
// The control given its template and title formula (what is set before the question).
void prepareListingTemplate(report::Crystal &control, const PortfolioListing &listing);
// Then the data files, the other formulas and the sort field.
void prepareListingData(report::Crystal &control, const store::YearContext &ctx, const PortfolioListing &listing);

// Text numbers of the window's title and of the listing's preview.
inline constexpr int OverviewTitle = 6680;
// The removal refused for a row of a year out of reach, %1 the row's year.
inline constexpr int RemovalYearAway = 9940;

} // namespace treasury
