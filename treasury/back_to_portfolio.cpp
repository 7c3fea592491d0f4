#include "treasury/back_to_portfolio.h"

#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "shell/common/state.h"
#include "treasury/undo.h"

namespace treasury {

namespace {

bool ask(int message)
{
    return forms::MsgBox(strings::str(message), forms::vbYesNo | forms::vbQuestion) == forms::vbYes;
}

void backRoutine(Side side, qint32 number)
{
    const shell::OpenYear &year = shell::app().year;
    if (side == Side::Receivables && year.isShop())
        return;
    if (number == 0)
        return;
    if (!ask(side == Side::Receivables ? AskReceivableBack : AskPayableBack))
        return;
    const BackResult r = invoiceBackToPortfolio(shell::yearContext(), side, number, year.Exercici);
    switch (r.outcome) {
    case BackResult::Done:
        forms::MsgBox(strings::str(InvoiceBackDone), forms::vbInformation);
        break;
    case BackResult::NotFound:
        forms::MsgBox(strings::str(InvoiceGone), forms::vbInformation);
        break;
    case BackResult::AlreadyBack:
        forms::MsgBox(strings::str(InvoiceAlreadyBack), forms::vbInformation);
        break;
    case BackResult::SettledLater:
        forms::MsgBox(strings::str(SettledInLaterYear).arg(r.laterYear), forms::vbExclamation);
        break;
    }
}

} // namespace

void FraOut_A_Cartera(qint32 number)
{
    backRoutine(Side::Receivables, number);
}

void FraIN_A_Cartera(qint32 number)
{
    backRoutine(Side::Payables, number);
}

} // namespace treasury
