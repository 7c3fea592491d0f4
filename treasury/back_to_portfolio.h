// Putting an invoice of the open year back into the portfolio as wholly
// outstanding, as the invoice queries reach it by name: the question asked
// first, the write on a Yes (invoiceBackToPortfolio, undo.h) and the message
// that tells what happened. Nothing here shows anything: the routines
// FraOut_A_Cartera and FraIN_A_Cartera (treasury.h) ask and tell.
#pragma once

#include "shell/common/state.h"
#include "store/store_context.h"
#include "treasury/portfolio_side.h"
#include "treasury/undo.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace treasury {

// The question before the write: 6869 for a receivable, 6871 for a payable.
// None when there is nothing to do: invoice 0, or a receivable in shop mode.
std::optional<int> backQuestion(Side side, qint32 number, const shell::OpenYear &year);

// The question through confirm (true for Yes), then the write. Nothing when
// no question is due or the answer is No; refused before the question while
// a listed year is away (BackResult::YearAway). A failure passes to the caller.
std::optional<BackResult> putInvoiceBack(const store::YearContext &ctx, const shell::OpenYear &year, Side side,
    qint32 number, const std::function<bool(int question)> &confirm);

// What a put back is told with: 6870 when done; or, nothing written, what
// stood in the way: the invoice gone, already back whole, collected (paid)
// in a later year, named, or a year away, which warn rather than inform.
struct BackMessage {
    QString text;
    bool warning = false;
};
BackMessage backMessage(const BackResult &r);

} // namespace treasury
