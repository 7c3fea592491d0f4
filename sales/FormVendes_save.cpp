// The save road of FormVendes: the checks, the number, the write of the
// invoice with its treasury rows, the end of the entry; the reopening of a
// saved invoice and the clicks of the entry log that ask for it.
#include "sales/FormVendes.h"
#include "sales/formvendes_p.h"

#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/report/crystal.h"
#include "platform/report/report_error.h"
#include "platform/strings/strings.h"
#include "sales/billing_panel.h"
#include "sales/invoice_save.h"
#include "sales/receipt_frame.h"
#include "sales/receipts.h"
#include "sales/sales_checks.h"
#include "sales/sales_totals.h"
#include "sales/sales_vat_panel.h"
#include "shell/common/amounts.h"
#include "shell/common/billing_documents.h"
#include "shell/common/check_telling.h"
#include "shell/common/entry_date.h"
#include "shell/common/entry_log.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/list_fill.h"
#include "shell/common/lookups.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/companies/month_locks.h"
#include "shell/companies/named_party.h"
#include "shell/main_window/menus.h"
#include "shell/settings/no_printer.h"
#include "shell/settings/report_setup.h"
#include "store/year_databases.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace sales {

using namespace forms;
using detail::shopMode;
using shell::DocumentKind;
using strings::str;
using text::Currency;

void detail::cleanAmountBox(QLineEdit *box)
{
    shell::Neteja_Text_SQL(box);
    if (box->text().isEmpty())
        box->setText(QStringLiteral("0"));
}

void FormVendes::focusChecked(shell::EntryField field, int slot)
{
    using shell::EntryField;
    const std::pair<EntryField, QWidget *> boxes[] = {{EntryField::Day, txtDia}, {EntryField::Month, txtMes},
        {EntryField::Party, txtClient}, {EntryField::Account, txtTipus}, {EntryField::Total, txtTotal},
        {EntryField::BaseIRPF, txtBaseIRPF}, {EntryField::Retencio, txtRetencio}};
    for (const auto &[checked, box] : boxes)
        if (checked == field)
            return box->setFocus(Qt::OtherFocusReason);
    // A VAT slot's box, the panel brought to the front.
    if (field == EntryField::Base)
        PanelIVA->focusBase(slot + 1);
    else if (field == EntryField::Quota || field == EntryField::Surcharge)
        PanelIVA->focusQuota(slot + 1, field == EntryField::Surcharge);
}

shell::EntryDateCheck FormVendes::checkedDate()
{
    const shell::EntryDateCheck check = shell::checkEntryDate(entry.day, entry.month,
        shell::app().year.Exercici.toInt(), [](int month) { return shell::isMonthLocked(month); });
    if (!check.date.isNull())
        setEntryDate(check.date);
    return check;
}

CheckSettings FormVendes::checkSettings() const
{
    CheckSettings settings;
    settings.year = shell::app().year;
    settings.monthLocked = [](int month) { return shell::isMonthLocked(month); };
    settings.askDuplicate = FrameFacturacion->invoiceChosen() && billingActive();
    settings.vatPanelShown = !PanelIVA->isHidden();
    settings.intracom = shell::app().company.IntracomunitariaActiva;
    settings.classification = PanelIVA->classification();
    settings.shownTotal = txtTotal->text();
    settings.typedAmounts = {{txtTotal->text(), shell::EntryField::Total},
        {txtBaseIRPF->text(), shell::EntryField::BaseIRPF}, {txtRetencio->text(), shell::EntryField::Retencio}};
    const std::vector<shell::TypedAmount> panel = PanelIVA->typedAmounts();
    settings.typedAmounts.insert(settings.typedAmounts.end(), panel.begin(), panel.end());
    return settings;
}

shell::CheckWindow FormVendes::checkWindow()
{
    shell::CheckWindow window;
    // What the checks tidied stays on screen, accepted or not.
    window.tidy = [this](const shell::CheckOutcome &c) {
        if (!entry.date.isNull())
            setEntryDate(entry.date);
        if (c.emptyMonth)
            txtMes->clear();
        // A shop's client, the sales of the day.
        if (shopMode() && txtClient->text() != entry.clientName)
            txtClient->setText(entry.clientName);
        if (c.showVatPanel)
            Mostra_PanelIVA();
        if (c.clearClassification)
            PanelIVA->clearClassification();
        // The client the register no longer has is offered no longer.
        if (c.refillParties)
            OMPLE_LLISTA_Clients();
    };
    window.endAttempt = [this] { Fi_Proces(); };
    window.focus = [this](shell::EntryField field, int slot) { focusChecked(field, slot); };
    return window;
}

bool FormVendes::Valida_Apunt()
{
    const CheckSettings settings = checkSettings();
    const store::YearContext ctx = shell::yearContext();
    if (!shell::passChecks(
            [&](const shell::CheckAnswers &answers) { return checkEntry(ctx, settings, entry, answers); },
            checkWindow()))
        return false;
    return checkAmounts(settings);
}

bool FormVendes::checkAmounts(CheckSettings settings)
{
    PanelIVA->cleanBoxes();
    for (QLineEdit *e : {txtBaseIRPF, Text1, txtRetencio, txtTotal})
        detail::cleanAmountBox(e);
    doEvents();
    settings.shownTotal = txtTotal->text();
    return shell::passChecks(
        [&](const shell::CheckAnswers &answers) { return checkBreakdown(settings, entry, answers); }, checkWindow());
}

void FormVendes::Seguent_Ordre(const SaveResult &saved, bool numberIsText)
{
    NumApunt = saved.Ordre;
    if (numberIsText)
        txtdescripcio->setText(QString::number(NumApunt));
}

// What a save does, decided before anything is written.
struct FormVendes::SavePlan {
    qint32 client = 0; // the entry's client, 0 for none
    bool billing = false;
    // The entry takes the next number, and asks for it in the number field too.
    bool newNumber = false;
    bool numberIsText = false;
    // Without the billing module every entry is an invoice.
    bool invoice = false;
    std::optional<DocumentKind> kind;
};

void FormVendes::GrabaApunt()
{
    if (EnProces)
        return;
    // A refusal that gives no field the focus leaves it where it was.
    const KeptField asked(*this);
    EnProces = true;
    setEnabled(false);
    setBusyPointer(true);
    if (!runChecks()) {
        setBusyPointer(false);
        Fi_Proces();
        return;
    }
    try {
        saveEntry();
    } catch (const report::ReportError &) {
        // What was written stays; the entry ends as after a save.
        MsgBox(str(6994), vbCritical);
        Final_Apunt();
    } catch (const std::exception &e) {
        saveFailed(e);
    }
}

bool FormVendes::runChecks()
{
    try {
        return Valida_Apunt();
    } catch (const std::exception &e) {
        // A look-up that fails ends the checks; the user is told why.
        MsgBox(shell::errorText(e), vbCritical);
        return false;
    }
}

void FormVendes::saveEntry()
{
    const SavePlan plan = planSave();
    std::optional<IssuedInvoice> invoiceRow;
    if (plan.invoice)
        invoiceRow = invoiceToSave(plan);
    std::optional<shell::DocumentToSave> document;
    if (plan.billing && plan.kind)
        document = documentToSave(*plan.kind, plan.client);
    // The invoice and its document are written together or not at all.
    const EntrySaved saved = saveSalesEntry(shell::yearContext(), shell::app().year.Exercici, invoiceRow, document);
    afterSave(plan, saved);
    Final_Apunt();
}

FormVendes::SavePlan FormVendes::planSave()
{
    SavePlan plan;
    // Taken before the name is cleaned, which types the list ahead again.
    plan.client = chosenClient().value_or(0);
    // The client, the sales type and the receipt's lines as the books store them, shown so.
    for (QLineEdit *box : {txtClient, txtTipus})
        shell::Neteja_Text_SQL(box);
    FRAME_recibos->cleanConcepts();
    lblproces->setCaption(QStringLiteral("Grabando Apunte..."));
    shell::Missatge_Barra(str(725));

    plan.billing = billingActive();
    const bool reopened = entry.reopened.has_value();
    if (!plan.billing) {
        plan.newNumber = !reopened;
    } else {
        Calcula_Totals();
        // A new invoice, or a reopened document saved as one, takes the
        // next invoice number.
        const bool reopenedDocument = reopened && entry.reopened->kind != DocumentKind::Invoice;
        plan.newNumber = FrameFacturacion->invoiceChosen() && (!reopened || reopenedDocument);
    }
    if (reopened && !plan.newNumber)
        NumApunt = static_cast<qint32>(entry.reopened->number);
    // The number is taken by the save itself, inside its transaction; "-"
    // (or, with billing, any number of a reopened document) asks for it
    // in the number field too.
    plan.numberIsText = plan.newNumber && (entry.number == QLatin1String("-") || (plan.billing && reopened));
    plan.invoice = !plan.billing || FrameFacturacion->invoiceChosen();
    plan.kind = FrameFacturacion->documentKind();
    return plan;
}

std::optional<IssuedInvoice> FormVendes::invoiceToSave(const SavePlan &plan) const
{
    const shell::OpenCompany &c = shell::app().company;
    IssuedInvoice inv;
    inv.treasury = c.TresoreriaActiva;
    inv.marca = entry.marca;
    if (c.TresoreriaActiva && entry.bank)
        inv.entidad = *entry.bank;
    inv.client = plan.client;
    inv.Ordre = NumApunt;
    if (plan.newNumber)
        inv.numbering = InvoiceNumbering {plan.billing, shell::app().year.Exercici.toInt(), plan.numberIsText};
    inv.modification = entry.reopened && !plan.newNumber;
    if (inv.modification)
        inv.asRead = entry.reopened->asRead;
    inv.data = entry.date;
    const text::Date picked = plan.billing ? FrameFacturacion->terms().vencimiento : text::Date();
    inv.vencimiento = !picked.isNull() ? picked : entry.dueDate;
    inv.nomClient = entry.clientName;
    // The invoice's own client's address, whatever the receipt frame last showed.
    const ClientAddress address = inv.client ? clientAddress(shell::yearContext(), inv.client) : ClientAddress {};
    inv.direccio = address.direccio;
    inv.poblacio = address.poblacio;
    inv.nif = address.nif;
    const std::array<QString, 5> concepts = FRAME_recibos->concepts();
    std::copy(concepts.begin(), concepts.end(), inv.concepte.begin());
    inv.descripcio = (plan.numberIsText ? QString() : entry.number) + entry.series;
    inv.Grup = entry.account.Grup;
    inv.NomGrup = entry.account.NomGrup;
    inv.Compte = entry.account.Compte;
    inv.NomCompte = entry.account.NomCompte;
    inv.Clasificacion = PanelIVA->classification();
    const EntryAmounts &a = entry.amounts;
    inv.total = a.total.value_or(Currency());
    inv.baseIRPF = a.baseIRPF.value_or(Currency());
    inv.tipusIRPF = a.tipusIRPF.value_or(Currency());
    inv.retencio = a.retencio;
    for (std::size_t s = 0; s < a.vatSlots.size(); ++s) {
        inv.base[s] = a.vatSlots[s].base;
        inv.iva[s] = a.vatSlots[s].iva;
        inv.re[s] = a.vatSlots[s].re;
    }
    const SlotRates rates = yearSlotRates();
    inv.tiva = rates.iva;
    inv.tre = rates.re;
    return inv;
}

void FormVendes::afterSave(const SavePlan &plan, const EntrySaved &saved)
{
    if (plan.invoice && plan.newNumber)
        Seguent_Ordre(saved.invoice, plan.numberIsText);
    if (plan.invoice && saved.invoice.rowsFound > 1)
        MsgBox(str(9861).arg(NumApunt), vbExclamation);
    if (saved.document && !plan.invoice) {
        // The document's own number, new or kept, is what is printed and logged.
        NumApunt = static_cast<qint32>(saved.document->number);
        if (saved.document->newNumber)
            txtdescripcio->setText(QString::number(saved.document->number));
    }
    // A receipt is an invoice's, and only its own: never a quotation's or a note's.
    if (plan.invoice && shell::receipts().GnradocActiu && chk_rebut->isChecked())
        Imprimeix_Rebut(QString::number(NumApunt));
    if (plan.invoice)
        Diari_Apunt(saved.invoice.rowsWritten);
    else if (saved.document)
        Diari_Apunt(saved.document->rowsTouched);
    if (plan.billing && chk_imprimir->isChecked()) {
        const shell::DocumentRoutines *routines = shell::documentRoutines();
        if (plan.kind && routines && routines->print
            && !routines->print(*plan.kind, documentOnScreen(NumApunt, plan.client)))
            shell::tellNoPrinter();
    }
}

void FormVendes::saveFailed(const std::exception &e)
{
    setBusyPointer(false);
    lblproces->setCaption(QString());
    shell::Missatge_Barra(QString());
    // The client deleted since the checks found it: told as they tell it.
    if (const auto *gone = dynamic_cast<const shell::PartyGone *>(&e)) {
        shell::passChecks(
            [gone](
                const shell::CheckAnswers &) { return shell::partyGoneOutcome(gone->kind, gone->name, gone->number); },
            checkWindow());
        return;
    }
    MsgBox(str(9831) + QStringLiteral("\n\n") + shell::errorText(e), vbCritical);
    Fi_Proces();
}

void FormVendes::Final_Apunt()
{
    setEnabled(true);
    doEvents();
    const bool fromElsewhere = entry.reopened && !entry.fromLog;
    Neteja();
    SSPanel2->setVisible(true);
    SSPanel2->setEnabled(true);
    txtDia->setFocus(Qt::OtherFocusReason);
    if (fromElsewhere)
        Cancela_Apunt();
    setBusyPointer(false);
}

shell::DocumentToSave FormVendes::documentToSave(DocumentKind kind, qint32 client) const
{
    shell::DocumentToSave doc;
    doc.kind = kind;
    doc.invoiceNumber = NumApunt;
    if (entry.reopened) {
        doc.reopenedKind = entry.reopened->kind;
        doc.reopenedNumber = entry.reopened->number;
        doc.reopenedAsRead = entry.reopened->documentAsRead;
    }
    doc.numberText = entry.number;
    // In shop mode the invoice has no client: neither has its document.
    doc.client = client;
    doc.clientName = entry.clientName;
    doc.fecha = entry.date;
    const BillingPanel::Terms terms = FrameFacturacion->terms();
    doc.vencimiento = terms.vencimiento;
    doc.formaPago = terms.formaPago;
    doc.entidad = terms.entidad;
    doc.ccc = terms.ccc;
    doc.compte = entry.account.Compte;
    doc.nomCompte = entry.account.NomCompte;
    doc.baseIRPF = entry.amounts.baseIRPF.value_or(Currency());
    doc.tipusIRPF = entry.amounts.tipusIRPF.value_or(Currency());
    doc.retencio = entry.amounts.retencio;
    return doc;
}

shell::DocumentOnScreen FormVendes::documentOnScreen(qint32 number, qint32 client) const
{
    shell::DocumentOnScreen doc;
    doc.key = QString::number(number);
    doc.number = txtdescripcio->text();
    doc.series = cmbSerie->currentText();
    if (client != 0)
        doc.client = client;
    doc.clientName = txtClient->text();
    doc.baseIRPF = txtBaseIRPF->text();
    doc.tipusIRPF = Text1->text();
    doc.retencio = txtRetencio->text();
    // A client who pays no surcharge gets no surcharge rates or amounts on paper.
    const bool surcharge = client != 0 && shell::Client_Te_RE(dao::Value(client));
    const auto shown = PanelIVA->slotTexts();
    for (std::size_t s = 0; s < shown.size(); ++s) {
        doc.base[s] = shown[s].base;
        doc.iva[s] = shown[s].rateCaption;
        doc.quotaIva[s] = shown[s].vat;
        doc.re[s] = surcharge ? shown[s].surchargeCaption : QString();
        doc.quotaRe[s] = surcharge ? shown[s].surcharge : QString();
    }
    doc.total = txtTotal->text();
    return doc;
}

void FormVendes::Prepara_Rebut()
{
    // The selected client by its number: a name never goes into the statement.
    if (!entry.clientLine)
        return;
    const QString date = entry.date.isNull() ? QString() : entry.date.toQDate().toString(QStringLiteral("dd/MM/yyyy"));
    const std::optional<ReceiptTexts> f = receiptTexts(shell::yearContext(), entry.clientLine->key, entry.number, date);
    if (!f)
        return;
    setEnabled(true);
    FrameList->setVisible(false);
    FRAME_recibos->showFilled(*f);
}

void FormVendes::Imprimeix_Rebut(const QString &number)
{
    const store::YearContext ctx = shell::yearContext();
    try {
        Crea_SelFras(ctx, number.toInt());
    } catch (const std::exception &e) {
        // Without its own query the report would print another invoice's receipt.
        throw report::ReportError(
            report::ReportError::Kind::Table, QString::fromUtf8(e.what()), std::current_exception());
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
    QString name = QStringLiteral("Recibo ") + entry.number.trimmed() + entry.series.trimmed();
    if (!entry.clientName.trimmed().isEmpty())
        name += QStringLiteral(" - ") + entry.clientName.trimmed();
    control.setDocumentName(name);
    control.setDestination(report::Destination::Printer);
    control.setCopiesToPrinter(2);
    shell::Marges_Informe(control);
    control.run();
}

void FormVendes::wireReceipts()
{
    connect(FRAME_recibos, &ReceiptFrame::confirmed, this, [this] {
        PanelIVA->toFront();
        GrabaApunt();
    });
    connect(FRAME_recibos, &ReceiptFrame::refillAsked, this, [this] { Prepara_Rebut(); });
    connect(FRAME_recibos, &ReceiptFrame::cancelled, this, [this] { PanelIVA->focusBase(3); });
}

} // namespace sales
