// The received-invoice window's save: the checks on the typed entry, the
// save of the record built from it, then the window cleared for the next entry
// or, for an invoice reopened from another window, cleared and hidden.
#include "purchases/FormCompres.h"
#include "purchases/entry_window.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "purchases/purchase_checks.h"
#include "purchases/purchase_entry.h"
#include "purchases/purchase_log.h"
#include "purchases/purchase_save.h"
#include "purchases/purchase_vat_panel.h"
#include "shell/common/amounts.h"
#include "shell/common/check_telling.h"
#include "shell/common/entry_log.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/list_fill.h"
#include "shell/common/save_refused.h"
#include "shell/common/state.h"
#include "shell/companies/month_locks.h"
#include "shell/companies/named_party.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <optional>

using namespace forms;
using strings::str;

namespace {

const QString kAqui = QStringLiteral("aqui");

} // namespace

namespace purchases {

bool FormCompres::Verifica_compte_Despesa(const QString &name)
{
    const std::optional<ExpenseAccount> a
        = purchases::Verifica_compte_Despesa(shell::yearContext(), Taula_Grup(), name);
    if (!a)
        return false;
    m_account = *a;
    return true;
}

void FormCompres::focusChecked(shell::EntryField field, int slot)
{
    using shell::EntryField;
    QWidget *to = nullptr;
    switch (field) {
    case EntryField::Group:
        to = ComboOP;
        break;
    case EntryField::Day:
        to = txtDia;
        break;
    case EntryField::Month:
        to = txtMes;
        break;
    case EntryField::Party:
        to = txtProveidor;
        break;
    case EntryField::Account:
        to = txtDespesa;
        break;
    case EntryField::Number:
        to = txtdescripcio;
        break;
    case EntryField::Total:
        to = txtTotal;
        break;
    case EntryField::BaseIRPF:
        to = txtBaseIRPF;
        break;
    case EntryField::RateIRPF:
        to = txtTipus;
        break;
    case EntryField::Retencio:
        to = txtRetencio;
        break;
    case EntryField::Base:
        PanelIVA->focusBase(slot);
        return;
    case EntryField::Quota:
        PanelIVA->focusQuota(slot);
        return;
    case EntryField::None:
    case EntryField::Surcharge:
    case EntryField::Bank:
        return;
    }
    to->setFocus(Qt::OtherFocusReason);
}

shell::CheckWindow FormCompres::checkWindow()
{
    shell::CheckWindow window;
    // What the checks tidied stays on screen, accepted or not.
    window.tidy = [this](const shell::CheckOutcome &c) {
        if (!m_entry.date.isNull())
            lblFecha->setText(m_entry.date.toDisplay());
        if (c.emptyMonth)
            txtMes->clear();
        showAmounts();
        txtexempta->setText(m_entry.exempta.text);
        if (c.showVatPanel)
            Mostra_PanelIVA();
        if (c.clearClassification)
            PanelIVA->clearClassification();
        // The supplier the register no longer has is offered no longer.
        if (c.refillParties)
            OMPLE_LLISTA_Provs();
    };
    window.endAttempt = [this] { Fi_Proces(); };
    window.focus = [this](shell::EntryField field, int slot) { focusChecked(field, slot); };
    return window;
}

bool FormCompres::Valida_Apunt()
{
    CheckSettings settings;
    settings.year = shell::app().year;
    settings.intracom = shell::app().company.IntracomunitariaActiva;
    settings.monthLocked = [](int month) { return shell::isMonthLocked(month); };
    settings.vatPanelShown = !PanelIVA->isHidden();
    try {
        const store::YearContext ctx = shell::yearContext();
        if (!shell::passChecks(
                [&](const shell::CheckAnswers &answers) {
                    return purchases::Valida_Apunt(ctx, settings, m_entry, answers);
                },
                checkWindow()))
            return false;
    } catch (const std::exception &err) {
        // An unreadable register: told, never a silent refusal.
        MsgBox(str(9100) + QStringLiteral("\n\n") + shell::errorText(err), vbCritical);
        Fi_Proces();
        return false;
    }
    m_account = *m_entry.expenseAccount;
    return true;
}

ShownPurchase FormCompres::shownPurchase() const
{
    ShownPurchase e;
    e.modifying = modifying();
    e.fecha = lblFecha->text();
    e.proveidor = m_entry.proveidor;
    e.despesa = m_entry.despesa;
    e.descripcio = m_entry.number;
    e.serie = m_entry.serie;
    e.intraCommunity = shell::app().company.IntracomunitariaActiva;
    e.clasificacion = m_entry.classification;
    e.treasury = shell::app().company.TresoreriaActiva;
    e.bank = m_entry.bank ? m_entry.bank->text : QString();
    e.paidFromPortfolio = m_entry.paidFromPortfolio;
    e.shop = shell::app().year.isShop();
    const AmountFields &f = m_entry.amounts;
    for (int i = 0; i < PurchaseVatPanel::kSlots; ++i) {
        const auto k = static_cast<std::size_t>(i);
        e.vatSlots[k] = {f.base[k].text, f.iva[k].text, PanelIVA->rateText(i)};
    }
    e.exempta = m_entry.exempta.text;
    e.baseIRPF = f.baseIRPF.text;
    e.tipusIRPF = f.tipus.text;
    e.retencio = f.retencio.text;
    e.total = f.total.text;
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
    // A refusal that gives no field the focus leaves it where it was.
    const KeptField asked(*this);
    const detail::ShownStatus before = detail::ShownStatus::now();
    EnProces = true;
    setEnabled(false);
    try {
        saveRoad(before);
    } catch (const std::exception &err) {
        // Whatever failed, the window is never left disabled and busy.
        setBusyPointer(false);
        before.showAgain();
        MsgBox(str(9100) + QStringLiteral("\n\n") + shell::errorText(err), vbCritical);
        Fi_Proces();
    }
}

void FormCompres::saveRoad(const detail::ShownStatus &before)
{
    if (!Valida_Apunt()) {
        before.showAgain();
        return;
    }
    // The supplier, account and number as the books store them, shown so.
    for (QLineEdit *box : {txtProveidor, txtDespesa, txtdescripcio})
        shell::Neteja_Text_SQL(box);

    setBusyPointer(true);
    const QString shownCaption = lblproces->caption();
    lblproces->setCaption(QStringLiteral("Grabando Apunte..."));
    shell::Missatge_Barra(str(725));
    doEvents();
    // Nothing was written: the entry stays for another try, the label and the
    // status bar saying of it what they said before the save.
    const auto refused = [&](const QString &message, int style, std::optional<int> logged) {
        lblproces->setCaption(shownCaption);
        before.showAgain();
        setBusyPointer(false);
        if (logged)
            logSave(*logged);
        MsgBox(message, style);
        Fi_Proces();
    };

    purchases::SaveSettings settings;
    settings.treasury = shell::app().company.TresoreriaActiva;
    settings.Exercici = shell::app().year.Exercici;
    settings.IVACompres = shell::app().year.IVACompres;
    purchases::SaveOutcome saved;
    try {
        saved = purchases::savePurchase(shell::yearContext(), settings, purchaseRecord(m_entry, m_account));
    } catch (const shell::PartyGone &gone) {
        // The supplier deleted since the checks found it: told as they tell it.
        lblproces->setCaption(shownCaption);
        before.showAgain();
        setBusyPointer(false);
        shell::passChecks(
            [&gone](const shell::CheckAnswers &) { return shell::partyGoneOutcome(gone.kind, gone.name, gone.number); },
            checkWindow());
        return;
    } catch (const shell::SaveRefused &refusal) {
        // Changed by another program or window since it was reopened: the log says so.
        refused(refusal.message(), vbOKOnly + vbExclamation, 0);
        return;
    } catch (const std::exception &err) {
        refused(str(9100) + QStringLiteral("\n\n") + shell::errorText(err), vbCritical, std::nullopt);
        return;
    }
    setBusyPointer(false);
    if (saved.affected != 1) {
        // The reopened invoice was deleted meanwhile, or its number is held twice.
        refused(saved.affected == 0 ? str(9403) : str(9861).arg(saved.Ordre), vbOKOnly + vbExclamation, saved.affected);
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

} // namespace purchases
