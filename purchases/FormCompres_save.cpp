// The received-invoice window's save: the checks on the entry's texts, the
// save of the gathered values, then the window cleared for the next entry
// or, for an invoice reopened from another window, cleared and hidden.
#include "purchases/FormCompres.h"
#include "purchases/entry_window.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "purchases/purchase_checks.h"
#include "purchases/purchase_log.h"
#include "purchases/purchase_save.h"
#include "purchases/purchase_vat_panel.h"
#include "shell/common/amounts.h"
#include "shell/common/error_text.h"
#include "shell/common/general.h"
#include "shell/common/list_fill.h"
#include "shell/common/state.h"
#include "shell/companies/month_locks.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace forms;
using strings::str;

namespace {

const QString kAqui = QStringLiteral("aqui");

} // namespace

bool FormCompres::Verifica_Proveidor(const QString &name) const
{
    return purchases::Verifica_Proveidor(shell::yearContext(), name);
}

bool FormCompres::Verifica_compte_Despesa(const QString &name)
{
    const std::optional<purchases::ExpenseAccount> a
        = purchases::Verifica_compte_Despesa(shell::yearContext(), Taula_Grup(), name);
    if (!a)
        return false;
    GrupDespesa = a->Grup;
    NomGrupDespesa = a->NomGrup;
    CompteDespesa = a->Compte;
    NomCompteDespesa = a->NomCompte;
    return true;
}

purchases::EntryTexts FormCompres::entryTexts() const
{
    purchases::EntryTexts e;
    e.group = ComboOP->listIndex();
    e.dia = txtDia->text();
    e.mes = txtMes->text();
    e.fecha = lblFecha->text();
    e.proveidor = txtProveidor->text();
    if (const int i = ListProv->listIndex(); i >= 0)
        e.supplier = shell::ListItem {ListProv->itemValue(i), ListProv->lineText(i)};
    e.despesa = txtDespesa->text();
    if (const int i = ListDespeses->listIndex(); i >= 0)
        e.account = ListDespeses->lineText(i);
    e.number = txtdescripcio->text();
    e.serie = cmbSerie->listIndex() >= 0 ? cmbSerie->currentText() : QString();
    e.isNew = !modifying();
    e.vatPanelVisible = !PanelIVA->isHidden();
    e.amounts = amountFields();
    e.exempta = txtexempta->text();
    e.classification = PanelIVA->classification();
    return e;
}

QWidget *FormCompres::checkedField(const purchases::CheckOutcome &c) const
{
    using purchases::EntryField;
    switch (c.focus) {
    case EntryField::None:
        return nullptr;
    case EntryField::Group:
        return ComboOP;
    case EntryField::Day:
        return txtDia;
    case EntryField::Month:
        return txtMes;
    case EntryField::Supplier:
        return txtProveidor;
    case EntryField::Account:
        return txtDespesa;
    case EntryField::Number:
        return txtdescripcio;
    case EntryField::Total:
        return txtTotal;
    case EntryField::Base1:
        return PanelIVA->base(0);
    case EntryField::Amount:
        if (c.badAmount >= 0 && c.badAmount < 4)
            return PanelIVA->base(c.badAmount);
        if (c.badAmount >= 4 && c.badAmount < 8)
            return PanelIVA->quota(c.badAmount - 4);
        switch (c.badAmount) {
        case 8:
            return txtBaseIRPF;
        case 9:
            return txtTipus;
        case 10:
            return txtRetencio;
        default:
            return txtTotal;
        }
    }
    return nullptr;
}

bool FormCompres::Valida_Apunt()
{
    purchases::EntryTexts e = entryTexts();
    purchases::CheckSettings settings;
    settings.year = shell::app().year;
    settings.intracom = shell::app().company.IntracomunitariaActiva;
    settings.monthLocked = [](int month) { return shell::isMonthLocked(month); };
    purchases::CheckOutcome c;
    try {
        c = purchases::detail::checkAndTell(shell::yearContext(), settings, e);
    } catch (const std::exception &err) {
        // An unreadable register: told, never a silent refusal.
        MsgBox(str(9100) + QStringLiteral("\n\n") + shell::errorText(err), vbCritical);
        Fi_Proces();
        return false;
    }
    // What the checks tidied stays on screen, accepted or not.
    lblFecha->setText(e.fecha);
    if (e.mes != txtMes->text())
        txtMes->setText(e.mes);
    setAmountFields(e.amounts);
    txtexempta->setText(e.exempta);
    if (c.showVatPanel)
        Mostra_PanelIVA();
    if (!c.ok) {
        Fi_Proces();
        if (QWidget *field = checkedField(c))
            field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    GrupDespesa = c.account->Grup;
    NomGrupDespesa = c.account->NomGrup;
    CompteDespesa = c.account->Compte;
    NomCompteDespesa = c.account->NomCompte;
    if (c.clearClassification)
        PanelIVA->clearClassification();
    return true;
}

purchases::PurchaseRecord FormCompres::gatheredRecord() const
{
    purchases::PurchaseRecord r;
    r.Ordre = modifying() ? lblOrdre->caption().toInt() : 0;
    r.data = text::Date::fromDisplay(lblFecha->text()).value_or(text::Date());
    r.Proveidor = shell::chosenKey(ListProv).value_or(0);
    r.NomProveidor = txtProveidor->text();
    r.number = txtdescripcio->text();
    r.serie = cmbSerie->listIndex() >= 0 ? cmbSerie->currentText() : QString();
    r.Grup = GrupDespesa;
    r.NomGrup = NomGrupDespesa;
    r.Compte = CompteDespesa;
    r.NomCompte = NomCompteDespesa;
    // The checks have completed every amount field: each reads.
    const auto amount = [](const QLineEdit *f) { return shell::amountOrZero(f->text()); };
    r.TOTAL = amount(txtTotal);
    r.BaseIRPF = amount(txtBaseIRPF);
    r.TipusIRPF = amount(txtTipus);
    r.Retencio = amount(txtRetencio);
    r.Exempta = amount(txtexempta);
    for (int i = 0; i < purchases::PurchaseVatPanel::kSlots; ++i) {
        r.Base[static_cast<std::size_t>(i)] = amount(PanelIVA->base(i));
        r.Iva[static_cast<std::size_t>(i)] = amount(PanelIVA->quota(i));
    }
    r.Clasificacion = PanelIVA->classification();
    const QString bank = ListEntitats->currentText();
    // "Marca" is the window's state, not a name: a bank account so named is paid through.
    if (m_paidFromPortfolio) {
        r.payment = purchases::Payment::FromPortfolio;
    } else if (!bank.isEmpty() && ListEntitats->listIndex() >= 0) {
        r.payment = purchases::Payment::Paid;
        r.entidad = shell::chosenKey(ListEntitats).value_or(0);
    }
    r.Vencimiento = PanelIVA->dueDate();
    return r;
}

purchases::ShownPurchase FormCompres::shownPurchase() const
{
    purchases::ShownPurchase e;
    e.modifying = modifying();
    e.fecha = lblFecha->text();
    e.proveidor = txtProveidor->text();
    e.despesa = txtDespesa->text();
    e.descripcio = txtdescripcio->text();
    e.serie = cmbSerie->currentText();
    e.intraCommunity = shell::app().company.IntracomunitariaActiva;
    e.clasificacion = PanelIVA->classification();
    e.treasury = shell::app().company.TresoreriaActiva;
    e.bank = ListEntitats->currentText();
    e.paidFromPortfolio = m_paidFromPortfolio;
    e.shop = shell::app().year.isShop();
    for (int i = 0; i < purchases::PurchaseVatPanel::kSlots; ++i) {
        e.vatSlots[static_cast<std::size_t>(i)]
            = {PanelIVA->base(i)->text(), PanelIVA->quota(i)->text(), PanelIVA->rateText(i)};
    }
    e.exempta = txtexempta->text();
    e.baseIRPF = txtBaseIRPF->text();
    e.tipusIRPF = txtTipus->text();
    e.retencio = txtRetencio->text();
    e.total = txtTotal->text();
    return e;
}

void FormCompres::Diari_Apunt(int affected)
{
    shell::writeLogBlock(*ListRegistres, purchases::purchaseSummaryRows(shownPurchase(), affected), NumApunt);
}

void FormCompres::logSave(int affected)
{
    try {
        Diari_Apunt(affected);
    } catch (const std::exception &err) {
        MsgBox(str(9100) + QStringLiteral("\n\n") + shell::errorText(err), vbCritical);
    }
}

void FormCompres::GrabaApunt()
{
    if (EnProces)
        return; // a save is running
    EnProces = true;
    setEnabled(false);
    try {
        saveRoad();
    } catch (const std::exception &err) {
        // Whatever failed, the window is never left disabled and busy.
        setBusyPointer(false);
        MsgBox(str(9100) + QStringLiteral("\n\n") + shell::errorText(err), vbCritical);
        Fi_Proces();
    }
}

void FormCompres::saveRoad()
{
    if (!Valida_Apunt())
        return;

    setBusyPointer(true);
    lblproces->setCaption(QStringLiteral("Grabando Apunte..."));
    shell::Missatge_Barra(str(725));
    doEvents();

    purchases::SaveSettings settings;
    settings.treasury = shell::app().company.TresoreriaActiva;
    settings.Exercici = shell::app().year.Exercici;
    settings.IVACompres = shell::app().year.IVACompres;
    purchases::SaveOutcome saved;
    try {
        saved = purchases::savePurchase(shell::yearContext(), settings, gatheredRecord());
    } catch (const std::exception &err) {
        // Nothing was written: the entry stays for another try.
        setBusyPointer(false);
        MsgBox(str(9100) + QStringLiteral("\n\n") + shell::errorText(err), vbCritical);
        Fi_Proces();
        return;
    }
    setBusyPointer(false);
    if (saved.affected != 1) {
        // The reopened invoice was deleted meanwhile, or its number is held
        // twice: nothing was written.
        logSave(saved.affected);
        MsgBox(saved.affected == 0 ? str(9403) : str(9861).arg(saved.Ordre), vbOKOnly + vbExclamation);
        Fi_Proces();
        return;
    }
    // The modify row carries the number a click on it reopens; the log shows
    // the invoice number the save gave ("-" became the entry number).
    NumApunt = saved.Ordre;
    txtdescripcio->setText(saved.number);
    logSave(saved.affected);

    setEnabled(true);
    doEvents();
    if (OrigenApunt == kAqui || !modifying()) {
        Neteja();
        PanelDades->setEnabled(true);
        PanelDades->show();
        txtDia->setFocus(Qt::OtherFocusReason);
    } else {
        Neteja();
        OrigenApunt.clear();
        Cancela_Apunt();
    }
}
