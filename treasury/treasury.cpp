/*
 * Ties the treasury's forms and routines to the shell by name, and holds the dialogue that puts an
 * invoice back into the portfolio. Both invoice routines share one path and differ only in the
 * side they pass. That path supplies the question and tells the outcome, while putInvoiceBack()
 * does the work between them. No exception is caught here, so a failure reaches the caller.
 */
#include "treasury/treasury.h"

#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/window_registry.h"
#include "treasury/FormCarteraCobrar.h"
#include "treasury/FormCarteraPagar.h"
#include "treasury/FormCarteraRecibos.h"
#include "treasury/FormConsEXTRACTO.h"
#include "treasury/FormConsOtros.h"
#include "treasury/FrmTesoreriaOtros.h"
#include "treasury/back_to_portfolio.h"

namespace treasury {

namespace {

template <class T> void registerAs(const char *routine)
{
    // The lambda captures nothing: T alone picks the form, which is fetched when the opener runs,
    // not at registration.
    shell::registerWindow(QLatin1String(routine), []() -> forms::Form & { return forms::form<T>(); });
}

void backRoutine(Side side, qint32 number)
{
    const auto ask = [](int question) {
        return forms::MsgBox(strings::str(question), forms::vbYesNo | forms::vbQuestion) == forms::vbYes;
    };
    const std::optional<BackResult> r = putInvoiceBack(shell::yearContext(), shell::app().year, side, number, ask);
    // No result means there is nothing to tell, so it ends silently.
    if (!r)
        return;
    const BackMessage told = backMessage(*r);
    forms::MsgBox(told.text, told.warning ? forms::vbExclamation : forms::vbInformation);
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

void registerWindows()
{
    registerAs<FormCarteraCobrar>("Obre_CarteraCobrar");
    registerAs<FormCarteraPagar>("Obre_CarteraPagar");
    registerAs<FormCarteraRecibos>("Obre_CarteraRecibos");
    registerAs<FrmTesoreriaOtros>("Obre_TesoreriaOtros");
    registerAs<FormConsOtros>("Obre_ConsOtros");
    registerAs<FormConsEXTRACTO>("Obre_ConsExtracto");
    // The invoice queries put an invoice back into the portfolio by its number.
    shell::registerRoutine(shell::routine::FraOutACartera,
        shell::TextRoutine([](const QString &number) { FraOut_A_Cartera(number.trimmed().toInt()); }));
    // toInt() gives 0 for text that is no number: " 123 " becomes 123, "12a" becomes 0.
    shell::registerRoutine(shell::routine::FraINACartera,
        shell::TextRoutine([](const QString &number) { FraIN_A_Cartera(number.trimmed().toInt()); }));
    shell::registerRoutine(shell::routine::ModificaMovimentOtros, shell::TextRoutine(&Modifica_Moviment_Otros));
}

} // namespace treasury
