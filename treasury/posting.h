// Posting a side's draft list into one cash or bank account: per staged row
// one movement of the staged amount on the posting date, the invoice marked
// (settled when the row is), and the row deleted when fully settled or sent
// back to the pending list with its collected or paid amount raised.
//
// The draft list is posted in one transaction over cartera.mdb, tesorer.mdb
// and the invoice files, which reads the staged rows itself: a row another
// program posted meanwhile is no longer staged and is never collected twice.
// Given the draft list as the window showed it, the posting posts that list
// or nothing: a row another program collected, paid, took out or staged
// since is refused, named, never passed over in silence.
// A failure leaves the draft list as it was. A list reaching more than eight
// other years' invoice files (more than SQLite attaches at once) is posted
// in one transaction per eight years, each row whole in one of them; a
// failure after the first of them says which rows went and which stay.
#pragma once

#include "platform/strings/strings.h"
#include "platform/text/date.h"
#include "shell/common/save_refused.h"
#include "store/store_context.h"
#include "treasury/portfolio_side.h"
#include "treasury/staging.h"

#include <QString>

#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace treasury {

// The movement's concept for a row's invoice text: "N/Fra. " (payments
// "S/Fra. ") before it, except for a fully settled receivable whose text
// already begins with "N/Fra." (letter case counts); cut to the field.
QString movementConcept(Side side, const QString &Factura, bool settled);

// The date the window starts on: today's day and month in the open year; 29
// February in a year without one is 28 February.
text::Date defaultPostingDate(const text::Date &today, int year);

struct PostingRequest {
    Side side = Side::Receivables;
    qint32 entidad = 0; // the cash or bank account, entidades.Id
    text::Date date; // the posting date, in the open year
    QString Exercici; // the open year
    // The draft list as the user saw it (draftLines()): what is posted, or
    // nothing. None: whatever is staged when the posting reads it.
    std::optional<std::vector<PortfolioLine>> shown;
};

// The draft list the window showed is not the one the posting found: some
// row of it another program collected, paid, took out of the draft list or
// staged at another amount since, or a row it staged meanwhile. Nothing
// was posted; message() names each row and what became of it.
class DraftChanged : public shell::SaveRefused {
public:
    using SaveRefused::SaveRefused;
};
// Text numbers of its message: its head, a line a row (the side's
// postedLine: the invoice's number as typed, with DraftRowOfYear for a row
// of another year than the open one, %2 the year; its party as the row's
// year names it; its amount as shown; what became of it: the side's
// posted... messages, or DraftAmountChanged, %1 the amount now) and its foot.
inline constexpr int DraftChangedHead = 1620;
inline constexpr int DraftRowOfYear = 1748;
inline constexpr int DraftAmountChanged = 1628;
inline constexpr int DraftChangedFoot = 1631;

// Text numbers.
// A posting cut short: what it posted (%1 how many, %2 their invoices' years),
// then what stays staged (%1 how many, %2 their invoices' years).
inline constexpr strings::CountedText DraftPartlyPosted {1507, 9874};
inline constexpr strings::CountedText DraftLeftStaged {1667, 1668};

// Rows of the draft list by their invoices' year (Ejercicio, "" for a row
// without one).
using RowsByYear = std::map<QString, int>;

struct PostingResult {
    int posted = 0; // rows posted; 0 when nothing was staged (another program posted the list meanwhile)
    int settled = 0; // of them, rows settled and deleted
    RowsByYear years; // the rows posted
};

// A posting cut short after some of its transactions were committed: their
// rows stay posted (posted()), the rows of the later ones stay staged
// (staged(), as the failing transaction found them), and cause() is what
// failed.
class PostingCutShort : public std::runtime_error {
public:
    PostingCutShort(PostingResult posted, RowsByYear staged, std::exception_ptr cause);
    const PostingResult &posted() const { return m_posted; }
    const RowsByYear &staged() const { return m_staged; }
    const std::exception_ptr &cause() const { return m_cause; }

private:
    PostingResult m_posted;
    RowsByYear m_staged;
    std::exception_ptr m_cause;
};

// Text number of a draft list holding rows of a year out of reach, %1 the years.
inline constexpr int DraftYearAway = 9896;

// Posts the draft list in descending Id. Each movement carries the row's
// year (Ejercicio) beside its party and invoice number. The row takes its
// staged amount (Temporal, in its own year's currency) and the account the
// same in the open year's; a row of a year kept in the other currency gets
// a movement of the staged amount converted, which records (ImporteFra, D - H
// in the row's currency) what it took. The invoice of a row
// of the open year is marked in the open year's file; a row of another year
// marks the invoice of its own year's folder when that year is there, and
// never an invoice of the open year; an invoice of that number that is
// another party's is never marked. A row of a year out of reach (being
// deleted, or its folder missing: shell::YearsAway, judged inside the
// transaction) is never posted: the transaction that meets it writes
// nothing and throws shell::SaveRefused naming the years. With the list as
// shown, each transaction checks what it reads against it (less the rows
// posted before it) and throws DraftChanged, writing nothing, where they
// differ. A failure in the first transaction throws what failed
// (dao::Error...), and nothing was written; a failure in a later one throws
// PostingCutShort.
PostingResult postDraft(const store::YearContext &ctx, const PostingRequest &request);

} // namespace treasury
