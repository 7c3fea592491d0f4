// The reopening of a saved draft, quotation, pro-forma or delivery note in
// the sales window, for the document listings and the window's own log: the
// document read and its lines put into the work table first, then the window
// filled and its type option marked, so that a failure leaves the window as
// it was.
#include "sales/FormVendes.h"

#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "shell/amounts.h"
#include "shell/billing_documents.h"
#include "shell/error_text.h"
#include "shell/general.h"
#include "shell/lookups.h"
#include "shell/menus.h"
#include "shell/state.h"

#include <QLineEdit>
#include <QRadioButton>

namespace sales {

using namespace forms;
using shell::DocumentKind;
using strings::str;

namespace {

constexpr VbColor ReopenedColour = 0xC0;
constexpr VbColor OptionColour = 0x800000;

} // namespace

void Modifica_Document(const QStringList &numbers)
{
    for (std::size_t k = 0; k < shell::kReopenOrder.size(); ++k) {
        const QString number = numbers.value(static_cast<qsizetype>(k));
        if (!number.isEmpty())
            return Modifica_Document(shell::kReopenOrder[k], number);
    }
}

void Modifica_Document(DocumentKind kind, const QString &number)
{
    FormVendes &w = forms::form<FormVendes>();
    if (!w.txtDia->text().isEmpty()) {
        const QString cr = QStringLiteral("\r");
        MsgBox(str(657) + cr + cr + str(658) + cr + cr + str(659), vbCritical);
        // The entry being typed comes to the front, untouched.
        w.showForm();
        w.raise();
        return;
    }
    const shell::DocumentRoutines *billing = shell::documentRoutines();
    if (!w.billingActive() || !billing || !billing->reopen) {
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

        const std::pair<DocumentKind, QRadioButton *> options[] = {{DocumentKind::Invoice, w.OpFacturacionFactura},
            {DocumentKind::Draft, w.OpFacturacionBorrador}, {DocumentKind::Quotation, w.OpFacturacionPresupuesto},
            {DocumentKind::Proforma, w.OpFacturacionProforma}, {DocumentKind::DeliveryNote, w.OpFacturacionAlbaran}};
        QRadioButton *chosen = w.OpFacturacionFactura;
        for (const auto &[k, option] : options)
            if (k == kind)
                chosen = option;
        for (QRadioButton *o : {w.OpFacturacionFactura, w.OpFacturacionBorrador, w.OpFacturacionPresupuesto,
                 w.OpFacturacionProforma, w.OpFacturacionAlbaran})
        {
            o->setEnabled(true); // a document may be saved as any kind
            setForeColor(o, o == chosen ? ReopenedColour : OptionColour);
        }
        chosen->setChecked(true);
        chosen->click(); // the type choice's own handling
        w.Reobert = {kind, doc->number};
        w.lblproces->setCaption(QStringLiteral("Modificando apunte..."));
        doEvents();

        // lblOrdre first: its change shows the work table's lines and their totals.
        const QString shown = QString::number(doc->number);
        w.lblOrdre->setCaption(QString()); // so that the change runs even for the same number
        w.lblOrdre->setCaption(shown);
        w.txtdescripcio->setText(shown);
        w.txtBaseIRPF->setText(shell::Format_Import(doc->baseIRPF));
        w.Text1->setText(shell::formatRate(doc->tipusIRPF));
        w.txtRetencio->setText(shell::Format_Import(doc->retencio));
        w.lblFecha->setCaption(doc->fecha.toQDate().toString(QStringLiteral("dd/MM/yyyy")));
        w.lblFecha->setVisible(true);
        w.txtDia->setText(QString::number(doc->fecha.day()));
        w.txtMes->setText(QString::number(doc->fecha.month()));
        w.txtClient->setText(client);
        w.txtTipus->setText(doc->nomCompte);
        // The document's own client and sales type by their numbers.
        selectByKey(w.ListClients, doc->client);
        selectByKey(w.ListVendes, doc->compte);
        w.CmbIva->setVisible(false);
        w.lblcmbIVA->setVisible(false);
        w.DtFacturacionVencimiento->setValue(doc->vencimiento);
        w.txtFacturacionFormadePago->setText(doc->formaPago);
        w.txtFacturacionEntidadBancaria->setText(doc->entidad);
        w.txtFacturacionCCC->setText(doc->ccc);
        // The lines were totalled before the client was chosen: the surcharge
        // columns and amounts follow the document's own client, not the last entry's.
        w.Activa_RE();
        w.Calcula_Totals();

        showReopened(w);
    } catch (const std::exception &e) {
        reopenFailed(e);
    }
}

} // namespace sales
