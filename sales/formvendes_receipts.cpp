// FormVendes: the receipt frame, its concept lines and buttons, and the
// printed receipt of an issued invoice.
#include "sales/FormVendes.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/report/crystal.h"
#include "platform/report/report_error.h"
#include "platform/strings/strings.h"
#include "sales/receipts.h"
#include "shell/report_setup.h"
#include "shell/state.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace sales {

using namespace forms;
using strings::str;

void FormVendes::Prepara_Rebut()
{
    // The selected client by its number: a name never goes into the statement.
    if (ListClients->listIndex() < 0)
        return;
    const qint32 client = ListClients->itemValue(ListClients->listIndex());
    const std::optional<ReceiptFrame> f
        = receiptFrame(shell::yearContext(), client, txtdescripcio->text(), lblFecha->caption());
    if (!f)
        return;
    lbl_rebut_client->setCaption(f->client);
    lbl_rebut_domicili->setCaption(f->domicili);
    lbl_rebut_poblacio->setCaption(f->poblacio);
    lbl_rebut_nif->setCaption(f->nif);
    lbl_rebut_num->setCaption(f->number);
    lbl_rebut_data->setCaption(f->date);
    setEnabled(true);
    FrameList->setVisible(false);
    FRAME_recibos->setVisible(true);
    FRAME_recibos->setEnabled(true);
    FRAME_recibos->raise();
    doEvents();
    txt_rebut_concepte[0]->setFocus(Qt::OtherFocusReason);
}

void FormVendes::Imprimeix_Rebut(const QString &number)
{
    const store::YearContext ctx = shell::yearContext();
    try {
        Crea_SelFras(ctx, number.toInt());
    } catch (const std::exception &e) {
        // Without its own query the report would print another invoice's receipt.
        throw report::ReportError(report::ReportError::Kind::Table, QString::fromUtf8(e.what()));
    }
    report::Crystal &control = shell::crystal();
    // What the previous report left (sort fields, selections) must not reach this one.
    shell::Neteja_Informe(control);
    const shell::OpenCompany &c = shell::app().company;
    prepareReceiptPrint(control, ctx, {c.NomEmpresa, c.NIFEmpresa, c.CPEmpresa, c.PoblacioEmpresa, c.DomiciliEmpresa},
        shell::receipts().GnradocValor);
    if (!shell::Hi_Ha_Impressora()) {
        setEnabled(true);
        setBusyPointer(false);
        return;
    }
    control.setWindowTitle(QStringLiteral("RECIBO"));
    // Named after its invoice and client, should it become a file.
    QString name = QStringLiteral("Recibo ") + txtdescripcio->text().trimmed() + cmbSerie->currentText().trimmed();
    if (!txtClient->text().trimmed().isEmpty())
        name += QStringLiteral(" - ") + txtClient->text().trimmed();
    control.setDocumentName(name);
    control.setDestination(report::Destination::Printer);
    control.setCopiesToPrinter(2);
    shell::Marges_Informe(control);
    control.run();
}

void FormVendes::wireReceipts()
{
    events(btn_rebut_grava).click = [this] {
        if (MsgBox(QStringLiteral("¿Es correcto el recibo?"), vbYesNo + vbQuestion) == vbYes) {
            FRAME_recibos->setVisible(false);
            PanelIVA->setVisible(true);
            PanelIVA->raise();
            GrabaApunt();
        } else {
            txt_rebut_concepte[0]->setFocus(Qt::OtherFocusReason);
            Prepara_Rebut();
        }
    };
    events(btn_rebut_cancela).click = [this] {
        // The focus moves before the frame hides: hiding it first would hand the
        // focus to whatever control follows, and that field's guards would run.
        PanelIVA->setVisible(true);
        PanelIVA->raise();
        txtBase[3]->setFocus(Qt::OtherFocusReason);
        FRAME_recibos->setVisible(false);
    };
    for (std::size_t k = 0; k < txt_rebut_concepte.size(); ++k) {
        events(txt_rebut_concepte[k]).keyPress = [this, k](int &KeyAscii) {
            if (KeyAscii != vbKeyReturn)
                return;
            KeyAscii = 0;
            if (k + 1 < txt_rebut_concepte.size())
                txt_rebut_concepte[k + 1]->setFocus(Qt::OtherFocusReason);
            else
                btn_rebut_grava->click();
        };
    }
}

} // namespace sales
