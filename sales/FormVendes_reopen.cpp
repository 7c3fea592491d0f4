// The reopening of a saved entry in the sales window, for the windows that
// list them and the window's own log: an issued invoice, or a draft,
// quotation, pro-forma or delivery note. What is saved is read first (and a
// document's lines put into the work table), then the window filled and its
// type option marked, so that a failure leaves the window as it was.
#include "sales/FormVendes.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "sales/billing_panel.h"
#include "sales/invoice_save.h"
#include "sales/receipt_frame.h"
#include "sales/sales_vat_panel.h"
#include "shell/common/amounts.h"
#include "shell/common/billing_documents.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/list_fill.h"
#include "shell/common/lookups.h"
#include "shell/common/state.h"
#include "shell/main_window/menus.h"
#include "shell/settings/report_setup.h"

#include <QGroupBox>
#include <QLineEdit>

#include <algorithm>

namespace sales {

using namespace forms;
using shell::DocumentKind;
using strings::str;
using text::Currency;

namespace {

// Another entry is being typed: nothing is reopened over it.
QString entryBeingTyped()
{
    const QString cr = QStringLiteral("\r");
    return str(657) + cr + cr + str(658) + cr + cr + str(659);
}

// The end of both reopenings: the window shown in modify mode (F5) with 726.
void showInModifyMode(FormVendes &w)
{
    setBusyPointer(false);
    shell::pressMenuShortcut(Qt::Key_F5);
    shell::Missatge_Barra(str(726));
    w.showForm();
    w.raise();
    doEvents();
}

// A failure told, the pointer and status bar restored.
void reopenFailed(const std::exception &e)
{
    MsgBox(QStringLiteral("ERROR: ") + shell::errorText(e), vbCritical);
    setBusyPointer(false);
    shell::Missatge_Barra(QString());
}

} // namespace

void selectByKey(forms::ListBox *list, qint32 key)
{
    list->setListIndex(shell::indexOfKey(list, key));
}

void Modifica_FraOut(const QString &number)
{
    if (number.isEmpty())
        return;
    forms::form<FormVendes>().Modifica_FraOut(number);
}

void Modifica_Document(const QStringList &numbers)
{
    for (std::size_t k = 0; k < shell::kReopenOrder.size(); ++k) {
        const QString number = numbers.value(static_cast<qsizetype>(k));
        if (!number.isEmpty())
            return forms::form<FormVendes>().Modifica_Document(shell::kReopenOrder[k], number);
    }
}

void FormVendes::ListRegistres_Click(int row, int col)
{
    if (row < 0 || col < 0 || row >= ListRegistres->rowCount())
        return;
    const QString cellText = ListRegistres->textMatrix(row, col);
    const QString number = ListRegistres->textMatrix(row, 1);
    const std::optional<DocumentKind> kind = kindOfModifyCell(cellText);
    if (!kind)
        return;
    if (*kind == DocumentKind::Invoice)
        Modifica_FraOut(number);
    else
        Modifica_Document(*kind, number);
    entry.fromLog = true;
    txtDia->setFocus(Qt::OtherFocusReason);
}

void FormVendes::Modifica_FraOut(const QString &number)
{
    if (number.isEmpty())
        return;
    if (!txtDia->text().isEmpty()) {
        MsgBox(entryBeingTyped(), vbCritical);
        return;
    }
    try {
        setBusyPointer(true);
        shell::Missatge_Barra(QStringLiteral("Procesando..."));
        doEvents();
        const shell::OpenCompany &c = shell::app().company;
        const store::YearContext ctx = shell::yearContext();
        const QString year = shell::app().year.Exercici;
        bool numeric = false;
        const qint32 ordre = number.trimmed().toInt(&numeric);
        const std::optional<StoredInvoice> stored
            = numeric ? readIssuedInvoice(ctx, year, ordre, c.TresoreriaActiva, billingActive()) : std::nullopt;
        if (!stored) {
            setBusyPointer(false);
            return;
        }
        lblproces->setCaption(QStringLiteral("Modificando apunte..."));
        doEvents();
        if (billingActive()) {
            FrameFacturacion->markReopenedInvoice();
            // The receivable's due date unless the document has its own: never a stale picker.
            FrameFacturacion->setDueDate(stored->receivableDue);
            if (const auto doc = reopenBillingDocument(ctx, year.toInt(), ordre))
                FrameFacturacion->setTerms({doc->vencimiento, doc->formaPago, doc->entidad, doc->ccc});
        }
        const IssuedInvoice &i = stored->inv;
        showReopened({DocumentKind::Invoice, ordre, i.tiva, i.tre, i.asRead, i.asRead->document});
        entry.dueDate = stored->receivableDue;
        setEntryDate(i.data);
        lblFecha->setVisible(true);
        txtDia->setText(QString::number(i.data.day()));
        txtMes->setText(QString::number(i.data.month()));
        txtClient->setText(i.nomClient);
        txtTipus->setText(i.NomCompte);
        // The invoice's own client and sales type by their numbers, whatever
        // the names typed ahead to: of two clients of one name, its own.
        selectByKey(ListClients, i.client);
        selectByKey(ListVendes, i.Compte);
        txtdescripcio->setText(i.descripcio);
        showAmount(txtBaseIRPF, i.baseIRPF, shell::Format_Import(i.baseIRPF));
        showAmount(Text1, i.tipusIRPF, shell::formatRate(i.tipusIRPF));
        showAmount(txtRetencio, i.retencio, shell::Format_Import(i.retencio));
        showAmount(txtTotal, i.total, shell::Format_Import(i.total));
        PanelIVA->showInvoice(i);
        CmbIva->setVisible(false);
        lblcmbIVA->setVisible(false);
        // Surcharge columns for a client who pays it, or an invoice that
        // carries it, whatever the entry before it showed.
        const bool carriesSurcharge
            = std::any_of(i.re.begin(), i.re.end(), [](const Currency &re) { return re != Currency(); });
        PanelIVA->showSurcharge(carriesSurcharge || clientPaysSurcharge());
        if (!i.Clasificacion.isEmpty() && c.IntracomunitariaActiva)
            PanelIVA->chooseClassification(i.Clasificacion);
        if (shell::receipts().GnradocActiu) {
            std::array<QString, 5> concepts;
            std::copy(i.concepte.begin(), i.concepte.end(), concepts.begin());
            FRAME_recibos->setConcepts(concepts);
        }
        if (c.TresoreriaActiva && stored->bankId != 0) {
            // Chosen by its key: two accounts may share a name.
            const int k = shell::indexOfKey(ListEntitats, stored->bankId);
            if (k >= 0)
                ListEntitats->setCurrentIndex(k);
            doEvents();
        }
        if (stored->marca) {
            FrameTesoreria->setVisible(false);
            ListEntitats->clear();
            ListEntitats->addItem(QStringLiteral("Marca"));
            ListEntitats->setCurrentIndex(0);
        }
        showInModifyMode(*this);
    } catch (const std::exception &e) {
        reopenFailed(e);
    }
}

void FormVendes::Modifica_Document(DocumentKind kind, const QString &number)
{
    if (!txtDia->text().isEmpty()) {
        MsgBox(entryBeingTyped(), vbCritical);
        // The entry being typed comes to the front, untouched.
        showForm();
        raise();
        return;
    }
    const shell::DocumentRoutines *billing = shell::documentRoutines();
    if (!billingActive() || !billing || !billing->reopen) {
        shell::Missatge_Barra(str(9101));
        return;
    }
    try {
        setBusyPointer(true);
        shell::Missatge_Barra(QStringLiteral("Procesando..."));
        doEvents();
        // Everything is read (and the work table refilled, all or none)
        // before the window changes.
        const std::optional<shell::ReopenedDocument> doc
            = billing->reopen(shell::yearContext(), shell::app().year.Exercici.toInt(), kind, number);
        if (!doc) {
            // Nothing marked: the next save is a new entry's.
            setBusyPointer(false);
            shell::Missatge_Barra(QString());
            return;
        }
        const QString client = shell::Nom_Client(dao::Value(doc->client)).toUpper();

        FrameFacturacion->markReopenedDocument(kind);
        lblproces->setCaption(QStringLiteral("Modificando apunte..."));
        doEvents();

        // The number first: the work table's lines and their totals shown.
        showReopened({kind, doc->number, std::nullopt, std::nullopt, std::nullopt, doc->asRead});
        txtdescripcio->setText(QString::number(doc->number));
        showAmount(txtBaseIRPF, doc->baseIRPF, shell::Format_Import(doc->baseIRPF));
        showAmount(Text1, doc->tipusIRPF, shell::formatRate(doc->tipusIRPF));
        showAmount(txtRetencio, doc->retencio, shell::Format_Import(doc->retencio));
        setEntryDate(doc->fecha);
        lblFecha->setVisible(true);
        txtDia->setText(QString::number(doc->fecha.day()));
        txtMes->setText(QString::number(doc->fecha.month()));
        txtClient->setText(client);
        txtTipus->setText(doc->nomCompte);
        // The document's own client and sales type by their numbers.
        selectByKey(ListClients, doc->client);
        selectByKey(ListVendes, doc->compte);
        CmbIva->setVisible(false);
        lblcmbIVA->setVisible(false);
        FrameFacturacion->setTerms({doc->vencimiento, doc->formaPago, doc->entidad, doc->ccc});
        // The lines were totalled before the client was chosen: the surcharge
        // columns and amounts follow the document's own client, not the last entry's.
        Activa_RE();
        Calcula_Totals();

        showInModifyMode(*this);
    } catch (const std::exception &e) {
        reopenFailed(e);
    }
}

} // namespace sales
