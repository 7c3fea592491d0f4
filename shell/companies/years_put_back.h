// A year folder or treasury put in place by hand (from an older copy, such as
// the opening's backup, or from another installation) while the company went
// on working: the company's portfolio, its billing numbering and the other
// years' treasuries may hold more of that year's invoices than the folder
// does, and its treasury may hold other collections than the portfolio says.
//
// Each treasury an opening read again for the company's record of the years
// holding movements (store::toCheck()) is checked against what the company
// holds of its year: the invoices the company holds that the year's files do
// not (portfolio rows, other years' movements, the billing numbering past
// the year's highest invoice where the treasury is another file than the
// record knew) are told once each. Where the treasury was put in place by
// hand (another file, or its year found short of invoices not told
// before), the portfolio rows of the invoices of its year, and of every year
// whose invoices it holds or held movements of, are set from what every
// year's movements leave of them, as an import of everything sets them:
// every invoice the treasury follows owes its total less every year's
// collections (rowFromOwed()), with its flags as a collection leaves them
// (flagsAsCollected()). Rows of invoices the year no longer holds stay as
// they are: the newer copy put back finds them, and they are told.
//
// An invoice of the year put back with no row, no movement in any year and
// no mark is left as it is where the company's record
// (store/deleted_invoices.h) knows it as saved without the treasury. One
// the record notes as deleted since, of the same total, that the treasury
// followed, gets its row back as above and is told; one the record cannot
// account for (deleted, maybe, before it noted deletions) is told, left as
// it is, for the user to check.
//
// Each year's check is one transaction over the portfolio, the invoice files
// it writes the flags of and the treasuries it reads, all at one moment; the
// note of the year to check goes in the transaction that ends it, so a check
// cut short is made again by the next opening. A check that must read every
// year waits (stays noted) while a listed year is away.
#pragma once

#include "platform/text/currency.h"
#include "store/invoice_rows.h"
#include "store/store_context.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace shell {

// An invoice the check names.
struct PutBackInvoice {
    store::InvoiceSide side = store::InvoiceSide::Issued;
    QString year;
    qint32 Ordre = 0, party = 0;
    QString partyName; // empty where no register names it
    bool wholeUnits = false; // its year keeps whole pesetas
    // Not held: what the portfolio owes of it, where it has rows. Set: what
    // its row owed before (none: it had none) and owes now.
    std::optional<text::Currency> owed, owedBefore;
    // The years whose treasuries hold movements of it, with what they
    // settled of it, in its year's currency.
    std::vector<std::pair<QString, text::Currency>> settledBy;
    QString refused; // set: why its row stays as it was (a staged amount above what it owes)
    std::optional<text::Currency> total; // one the check cannot tell about: its total
};

// What one year's check found to tell.
struct YearPutBack {
    QString year;
    // Invoices the company holds of the year that its files do not, not told before.
    std::vector<PutBackInvoice> notHeld;
    // The billing numbering's last issued invoice of the year, and the year's
    // highest, where the numbering is past it.
    std::optional<std::pair<qint64, qint64>> numbering;
    // Invoices whose rows the check set from every year's movements.
    std::vector<PutBackInvoice> set;
    // Invoices deleted since the copy was made, back with their rows.
    std::vector<PutBackInvoice> back;
    // Invoices with no row nor collection that the record cannot tell
    // deleted since the copy from saved without the treasury: left as they are.
    std::vector<PutBackInvoice> unknown;
    // The notices the company's record keeps of it until they are seen.
    std::vector<qint64> notices;
    bool anything() const { return !notHeld.empty() || numbering || !set.empty() || !back.empty() || !unknown.empty(); }
};

// Text numbers of the opening's word on a year put in place by hand.
inline constexpr int PutBackHeading = 9852; // %1 the year
inline constexpr int PutBackNotHeld = 9900;
inline constexpr int PutBackIssued = 9853; // %1 year, %2 entry, %3 client, %4 what the company holds of it
inline constexpr int PutBackReceived = 9854; // %1 year, %2 entry, %3 supplier, %4 the same
inline constexpr int PutBackOwedInPortfolio = 9855; // %1 amount
inline constexpr int PutBackCollectedIn = 9856; // %1 the year holding them, %2 amount
inline constexpr int PutBackPaidIn = 9857; // %1 the year holding them, %2 amount
inline constexpr int PutBackNumbering = 9858; // %1 year, %2 the numbering's last, %3 the folder's highest
inline constexpr int PutBackSet = 9877;
inline constexpr int PutBackOwedNow = 9899; // %1 what it owed, %2 what it owes
inline constexpr int PutBackHadNoRow = 9901; // %1 what it owes
inline constexpr int PutBackNoneCollected = 9902;
inline constexpr int PutBackGoOn = 9859;
inline constexpr int PutBackDeletedBack = 9934;
inline constexpr int PutBackCannotTell = 9935;
inline constexpr int PutBackTotal = 9936; // %1 amount
inline constexpr int PutBackCheckThem = 9937;

// The check of every treasury noted to check (store::toCheck()) in the
// company of ctx, with the treasury on; what each found to tell, and what
// earlier checks found that the user has not seen yet, into found, the
// years in order. What could not be done is returned, and the year stays
// noted for the next opening.
store::Failures checkYearsPutBack(const store::YearContext &ctx, std::vector<YearPutBack> &found);

// What was found told and seen (the opening's message answered): the record
// lets its notices go. Until then every opening tells them.
store::Failures putBackSeen(const store::YearContext &ctx, const std::vector<YearPutBack> &told);

// The opening's one message on them, in the interface language; empty when
// none found anything.
QString putBackText(const std::vector<YearPutBack> &found);

} // namespace shell
