/*
 * Runs a put back as a chain of early exits: no question due, a year away, a No, then the write.
 * An empty result means there is nothing to tell; every other ending comes back as a BackResult,
 * which backMessage() turns into text and a warning flag.
 */
#include "treasury/back_to_portfolio.h"

#include "platform/strings/strings.h"
#include "shell/common/save_refused.h"
#include "years/fiscal_year.h"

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
    if (!question)
        return std::nullopt;
    // It reads every year's collections: refused while a year is away, before the question.
    BackResult refused;
    // Shared by both refusals below: the check made before the question and a SaveRefused thrown
    // by the write itself. backMessage() shows the refusal text as it stands for this outcome, so
    // it has to be filled whenever this is returned.
    refused.outcome = BackResult::YearAway;
    if (const std::optional<QString> why = shell::refusalForYearsAway(ctx.companyDir, year.Exercici)) {
        refused.refusal = *why;
        return refused;
    }
    if (!confirm(*question))
        return std::nullopt;
    try {
        return invoiceBackToPortfolio(ctx, side, number, year.Exercici);
    } catch (const shell::SaveRefused &e) {
        refused.refusal = e.message();
        return refused;
    }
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
    case BackResult::YearAway:
        return {r.refusal, true};
    // Leaves the switch for the return below, whose text takes the year in otherYear as its
    // argument.
    case BackResult::SettledElsewhere:
        break;
    }
    return {strings::str(SettledInOtherYear).arg(r.otherYear), true};
}

} // namespace treasury
