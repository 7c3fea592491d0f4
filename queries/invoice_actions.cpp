/*
 * Carries out the commands of the invoice query windows on the row their grid has current. The
 * commands on one invoice take its number from the window and hand the work to the deletion or to
 * a registered routine; printing describes the whole list to the report control. The open company
 * and year come from the shell's shared state. Failures inside forms::guarded are shown there, so
 * the code after it still runs and searches again, resets the pointer or returns the focus.
 */
#include "queries/invoice_actions.h"

#include "queries/list_print.h"
#include "queries/query_frame.h"

#include "platform/forms/busy.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/save_refused.h"
#include "shell/common/state.h"
#include "shell/settings/no_printer.h"
#include "shell/settings/report_setup.h"
#include "store/year_databases.h"
#include "years/fiscal_year.h"

namespace queries {

void deleteCurrentInvoice(QueryFrame &window, InvoiceKind kind)
{
    if (!window.rowsShown())
        return;
    const QString number = window.currentNumber();
    bool ok = false;
    const qint32 ordre = number.toInt(&ok);
    // A text that is no whole number, such as an empty one, ends here before any question.
    if (!ok)
        return;
    const QString party = window.currentRowText(2);
    // A deletion reads every year's collections: refused while a year is
    // away, before the question, as the deletion itself would refuse.
    const shell::AppState &app = shell::app();
    if (const std::optional<QString> refusal
        = shell::refusalForYearsAway(app.company.companyDir(), app.year.Exercici)) {
        forms::MsgBox(*refusal, forms::vbCritical);
        return;
    }
    const QString question = strings::str(815) + QStringLiteral("\r\r(") + number + QStringLiteral(") ") + party;
    if (forms::MsgBox(question, forms::vbYesNo | forms::vbQuestion) != forms::vbYes)
        return;
    // The trap tells a failure; the deletion is one transaction, so nothing went.
    InvoiceDeletion done;
    // The default outcome is NotFound, so a failure trapped before the assignment below would also
    // tell the user that the invoice was already deleted. Starting from Deleted, which has no
    // message further down, leaves the trap's message alone.
    done.outcome = InvoiceDeletion::Deleted;
    forms::guarded(&window, [&] {
        try {
            done = deleteInvoice(shell::yearContext(), kind, ordre, app.year.Exercici);
        } catch (const shell::SaveRefused &refusal) {
            // Refused, nothing written: told as the refusal it is.
            forms::MsgBox(refusal.message(), forms::vbCritical);
            // Refused has no message below either, so the user sees one text only.
            done.outcome = InvoiceDeletion::Refused;
        }
    });
    if (done.outcome == InvoiceDeletion::NotFound)
        forms::MsgBox(strings::str(InvoiceAlreadyDeleted), forms::vbInformation);
    else if (done.outcome == InvoiceDeletion::SettledElsewhere)
        forms::MsgBox(strings::str(InvoiceSettledElsewhere).arg(done.otherYear), forms::vbExclamation);
    // Reached after every outcome of the deletion, failures included, so the grid is read again
    // even when nothing was deleted.
    window.Busca_Registres(QStringLiteral("Buscar"));
}

QString portfolioRoutine(InvoiceKind kind)
{
    return kind == InvoiceKind::Issued ? shell::routine::FraOutACartera : shell::routine::FraINACartera;
}

// Traps nothing itself: portfolioKey wraps it in forms::guarded. "duplicado" on a received invoice
// fails both key tests and does nothing, as does an unknown key.
void runManagementEntry(QueryFrame &window, InvoiceKind kind, const QString &key)
{
    if (kind == InvoiceKind::Issued && shell::app().year.isShop())
        return;
    const QString number = window.currentNumber();
    if (number.isEmpty())
        return;
    if (key == QLatin1String("duplicado") && kind == InvoiceKind::Issued)
        shell::callRoutine(shell::routine::ModificaFraOut, number);
    else if (key == QLatin1String("AddCartera"))
        shell::callRoutine(portfolioRoutine(kind), number);
}

void printInvoiceList(QueryFrame &window, InvoiceKind kind)
{
    forms::setBusyPointer(true);
    forms::guarded(&window, [&] {
        shell::Neteja_Informe();
        window.Busca_Registres(QStringLiteral("Buscar"));
        const shell::AppState &app = shell::app();
        const bool issued = kind == InvoiceKind::Issued;
        ListPrint print;
        print.kind = kind;
        print.tickets = app.year.isShop();
        print.NomEmpresa = app.company.NomEmpresa;
        print.Exercici = app.year.Exercici;
        print.today = text::Date::today();
        if (issued)
            print.rates.assign(app.year.IVAVendes.begin(), app.year.IVAVendes.end());
        else
            print.rates.assign(app.year.IVACompres.begin(), app.year.IVACompres.end());
        // 46 is the character code of the point; with any other setting the list uses a comma.
        print.decimalMark = app.ui.SeparadorDecimal == 46 ? QLatin1Char('.') : QLatin1Char(',');
        print.invoiceFile
            = store::dbFilePath(shell::yearContext(), issued ? store::DbFile::FrasOUT : store::DbFile::FrasIN);
        report::Crystal &control = shell::crystal();
        setUpList(control, print);
        // Leaves the lambda only: the pointer and the window are still restored below.
        if (!shell::Hi_Ha_Impressora())
            return;
        control.setWindowTitle(strings::str(listTitle(kind)));
        control.setDestination(report::Destination::Window);
        shell::Marges_Informe();
        control.run();
    });
    forms::setBusyPointer(false);
    window.setEnabled(true);
}

void portfolioKey(QueryFrame &window, InvoiceKind kind)
{
    // Without the treasury its files may be missing: the key does nothing then.
    if (!shell::app().company.TresoreriaActiva)
        return;
    forms::guarded(&window, [&] { runManagementEntry(window, kind, QStringLiteral("AddCartera")); });
    // Also reached when the entry did nothing, as for an issued invoice in shop mode; with the
    // treasury off the return above skips it.
    window.repaint();
    window.focusRows();
}

} // namespace queries
