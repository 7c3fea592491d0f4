#include "treasury/back_to_portfolio.h"

#include "platform/strings/strings.h"

namespace treasury {

std::optional<int> backQuestion(Side side, qint32 number, const shell::OpenYear &year)
{
    if ((side == Side::Receivables && year.isShop()) || number == 0)
        return std::nullopt;
    return side == Side::Receivables ? AskReceivableBack : AskPayableBack;
}

std::optional<BackResult> putInvoiceBack(const store::YearContext &ctx, const shell::OpenYear &year, Side side,
    qint32 number, const std::function<bool(int question)> &confirm)
{
    const std::optional<int> question = backQuestion(side, number, year);
    if (!question || !confirm(*question))
        return std::nullopt;
    return invoiceBackToPortfolio(ctx, side, number, year.Exercici);
}

BackMessage backMessage(const BackResult &r)
{
    switch (r.outcome) {
    case BackResult::Done:
        return {strings::str(InvoiceBackDone)};
    case BackResult::NotFound:
        return {strings::str(InvoiceGone)};
    case BackResult::AlreadyBack:
        return {strings::str(InvoiceAlreadyBack)};
    case BackResult::SettledElsewhere:
        break;
    }
    return {strings::str(SettledInOtherYear).arg(r.otherYear), true};
}

} // namespace treasury
