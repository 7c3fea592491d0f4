// The disbursements window's save: the entry's checks, the save of what was
// typed, its block in the log, then the window cleared for the next entry.
#include "purchases/FormSuplidos.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "platform/text/date.h"
#include "purchases/disbursements.h"
#include "shell/common/amounts.h"
#include "shell/common/entry_log.h"
#include "shell/common/error_text.h"
#include "shell/common/general.h"
#include "shell/common/list_fill.h"
#include "shell/common/state.h"
#include "shell/companies/month_locks.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace forms;
using purchases::DisbursementKind;
using strings::str;

namespace {

const QString kAqui = QStringLiteral("aqui");

} // namespace

bool FormSuplidos::Valida_Apunt()
{
    purchases::DisbursementFields f;
    f.dia = txtDia->text();
    f.mes = txtMes->text();
    f.year = shell::app().year.Exercici.toInt();
    f.client = txtClient->text();
    f.chosenName = ListClients->listIndex() >= 0 ? ListClients->selectedText() : QString();
    f.total = txtTotal->text();
    f.wholeUnits = shell::wholeUnits();
    f.treasury = shell::app().company.TresoreriaActiva;
    f.bankText = ListEntitats->currentText();
    f.newEntry = !modifying();
    shell::MonthLocks locks {};
    for (int m = 1; m <= 12; ++m)
        locks[static_cast<std::size_t>(m - 1)] = shell::isMonthLocked(m);
    text::Date when;
    const std::optional<purchases::DisbursementCheck> failed = purchases::Valida_Apunt(f, locks, &when);
    if (!failed) {
        lblFecha->setText(when.toDisplay());
        return true;
    }
    if (failed->dateMessageFirst) {
        beep();
        MsgBox(str(619), vbCritical);
    }
    if (failed->emptyMonth)
        txtMes->clear();
    MsgBox(str(failed->message), vbInformation);
    Fi_Proces();
    using F = purchases::DisbursementField;
    QWidget *to = txtDia;
    switch (failed->field) {
    case F::Dia:
        to = txtDia;
        break;
    case F::Mes:
        to = txtMes;
        break;
    case F::Client:
        to = txtClient;
        break;
    case F::Total:
        to = txtTotal;
        break;
    case F::Bank:
        to = ListEntitats;
        break;
    }
    to->setFocus(Qt::OtherFocusReason);
    return false;
}

void FormSuplidos::GrabaApunt()
{
    if (EnProces)
        return;
    EnProces = true;
    setBusyPointer(true);
    setEnabled(false);
    if (!Valida_Apunt()) {
        setBusyPointer(false);
        Fi_Proces();
        return;
    }
    lblproces->setCaption(QStringLiteral("Grabando Apunte..."));
    shell::Missatge_Barra(str(725));

    const bool treasury = shell::app().company.TresoreriaActiva;
    purchases::Disbursement e;
    e.data = text::Date::fromDisplay(lblFecha->text()).value_or(text::Date());
    e.Proveidor = shell::chosenKey(ListClients).value_or(0);
    e.NomProveidor = txtClient->text();
    e.TOTAL = shell::amountOrZero(txtTotal->text());
    e.descripcio = txtdescripcio->text();
    e.kind = OpProvision->isChecked() ? DisbursementKind::Provision : DisbursementKind::Disbursement;
    e.entidad = treasury ? shell::chosenKey(ListEntitats).value_or(0) : 0;
    const bool wasNew = !modifying();
    std::optional<qint32> replacing;
    if (!wasNew)
        replacing = lblOrdre->caption().toInt();

    purchases::DisbursementSave saved;
    try {
        saved = purchases::saveDisbursement(shell::yearContext(), e, treasury, replacing);
    } catch (const std::exception &err) {
        // Nothing was written: the entry stays on screen to be saved again.
        lblproces->setCaption(QString());
        shell::Missatge_Barra(QString());
        setBusyPointer(false);
        Fi_Proces();
        MsgBox(shell::errorText(err), vbCritical);
        return;
    }
    NumApunt = saved.number;
    txtdescripcio->setText(saved.descripcio);
    setBusyPointer(false);
    Diari_Apunt(saved.affected);
    if (saved.affected > 1)
        MsgBox(str(9861).arg(saved.number), vbExclamation); // nothing was written over the others
    if (OrigenApunt == kAqui || wasNew) {
        Neteja();
    } else {
        Neteja();
        Cancela_Apunt();
    }
}

bool FormSuplidos::Verifica_Client(const QString &name)
{
    try {
        const std::optional<qint32> chosen = shell::chosenKey(ListClients);
        if (!m_listSuppliers && chosen && ListClients->selectedText() == name)
            return purchases::Verifica_Client(shell::yearContext(), name, *chosen);
        return purchases::Verifica_Client(shell::yearContext(), name);
    } catch (const std::exception &e) {
        MsgBox(shell::errorText(e), vbCritical);
        return false;
    }
}

void FormSuplidos::Escriu_Diari(const QString &text, const QString &style, const QString &label)
{
    shell::Escriu_Diari(*ListRegistres, text, style, label, NumApunt);
}

void FormSuplidos::Diari_Apunt(int affected)
{
    std::vector<shell::LogRow> rows;
    rows.push_back(shell::startRow(modifying()));
    rows.push_back(shell::descRow(str(650) + lblFecha->text()));
    rows.push_back(shell::descRow(txtClient->text()));
    rows.push_back(shell::descRow(str(OpSuplido->isChecked() ? 6501 : 6502)));
    rows.push_back(shell::descRow(QStringLiteral("Descrip.: ") + txtdescripcio->text()));
    if (shell::app().company.TresoreriaActiva)
        rows.push_back(shell::bankRow(ListEntitats->currentText()));
    const bool saved = affected == 1;
    if (saved && modifying())
        NumApunt = lblOrdre->caption().toInt();
    shell::appendSummaryEnd(rows, txtTotal->text(), saved, QStringLiteral("modificar"));
    shell::writeLogBlock(*ListRegistres, rows, NumApunt);
}
