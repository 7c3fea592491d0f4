// The disbursements window's save: the entry's checks, the save of what was
// typed, its block in the log, then the window cleared for the next entry.
#include "purchases/FormSuplidos.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "platform/text/date.h"
#include "purchases/disbursement_entry.h"
#include "purchases/disbursements.h"
#include "purchases/entry_window.h"
#include "shell/common/amounts.h"
#include "shell/common/check_telling.h"
#include "shell/common/entry_log.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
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

// Must stay the same text that logClicked writes into OrigenApunt; GrabaApunt compares the two.
const QString kAqui = QStringLiteral("aqui");

} // namespace

namespace purchases {

// Copies the entry into plain fields and has the free function of the same name check them. On
// success the date it worked out goes into m_entry, where disbursement() picks it up for the save;
// on failure the entry's date is left as it was.
bool FormSuplidos::Valida_Apunt()
{
    const DisbursementFields f = checkedFields(
        m_entry, shell::app().year.Exercici.toInt(), shell::wholeUnits(), shell::app().company.TresoreriaActiva);
    text::Date when;
    shell::CheckWindow window;
    window.tidy = [this](const shell::CheckOutcome &c) {
        if (c.emptyMonth)
            txtMes->clear();
    };
    window.endAttempt = [this] { Fi_Proces(); };
    window.focus = [this](shell::EntryField field, int) {
        using shell::EntryField;
        // The day is the fallback for any field not named below.
        QWidget *to = txtDia;
        if (field == EntryField::Month)
            to = txtMes;
        else if (field == EntryField::Party)
            to = txtClient;
        else if (field == EntryField::Total)
            to = txtTotal;
        else if (field == EntryField::Bank)
            to = ListEntitats;
        to->setFocus(Qt::OtherFocusReason);
    };
    // The check writes the date through the pointer, so it is read only after passChecks has
    // returned true.
    if (!shell::passChecks(
            [&](const shell::CheckAnswers &) { return purchases::Valida_Apunt(f, shell::isMonthLocked, &when); },
            window))
        return false;
    m_entry.date = when;
    lblFecha->setText(when.toDisplay());
    return true;
}

// Checks, saves, logs and clears, in that order. Both failures, a refused check and an exception
// in the save, put the status bar back and keep the entry for another try.
void FormSuplidos::GrabaApunt()
{
    // Message boxes run their own event loop, so a second Enter can arrive before the first save
    // is over; it is dropped here instead of writing the entry twice.
    if (EnProces)
        return;
    // A refusal that gives no field the focus leaves it where it was.
    const KeptField asked(*this);
    // Taken before any message of the save replaces what the status bar shows.
    const detail::ShownStatus before = detail::ShownStatus::now();
    EnProces = true;
    setBusyPointer(true);
    setEnabled(false);
    if (!Valida_Apunt()) {
        setBusyPointer(false);
        Fi_Proces();
        before.showAgain();
        return;
    }
    // The counterpart and description as the books store them, shown so.
    for (QLineEdit *box : {txtClient, txtdescripcio})
        shell::Neteja_Text_SQL(box);
    const QString shownCaption = lblproces->caption();
    lblproces->setCaption(QStringLiteral("Grabando Apunte..."));
    shell::Missatge_Barra(str(725));

    const bool treasury = shell::app().company.TresoreriaActiva;
    // Noted before the save, so the choice at the end rests on how the entry began.
    const bool wasNew = !modifying();
    DisbursementSave saved;
    try {
        // An empty m_entry.reopened means a new entry; a number means that entry is changed. The
        // date in m_entry is the one Valida_Apunt has just set.
        saved = saveDisbursement(shell::yearContext(), disbursement(m_entry, treasury), treasury, m_entry.reopened);
    } catch (const std::exception &err) {
        // Nothing was written: the entry stays on screen to be saved again,
        // the label and the status bar saying of it what they said before.
        lblproces->setCaption(shownCaption);
        before.showAgain();
        setBusyPointer(false);
        Fi_Proces();
        MsgBox(shell::errorText(err), vbCritical);
        return;
    }
    // Set before the log is written, because the log's rows carry this number.
    NumApunt = saved.number;
    txtdescripcio->setText(saved.descripcio);
    setBusyPointer(false);
    // Must come before Neteja, as it reads the entry and the date label still on screen.
    Diari_Apunt(saved.affected);
    if (saved.affected > 1)
        MsgBox(str(9861).arg(saved.number), vbExclamation); // nothing was written over the others
    // A new entry, or one reopened from this window's log, leaves the window ready for the next.
    // One reopened from elsewhere is also cancelled after the clearing.
    if (OrigenApunt == kAqui || wasNew) {
        Neteja();
    } else {
        Neteja();
        Cancela_Apunt();
    }
}

// The chosen key counts only while the list shows clients and the name is still that of the chosen
// line; once the name is retyped, it is looked up by name alone. An error is told and then answers
// false, like a client not found.
bool FormSuplidos::Verifica_Client(const QString &name)
{
    try {
        if (!m_listSuppliers && m_entry.chosen && m_entry.chosen->text == name)
            return purchases::Verifica_Client(shell::yearContext(), name, m_entry.chosen->key);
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

// Builds the whole block first and writes it in one go. It takes everything from m_entry and the
// date label, so neither may be cleared before.
void FormSuplidos::Diari_Apunt(int affected)
{
    std::vector<shell::LogRow> rows;
    rows.push_back(shell::startRow(modifying()));
    rows.push_back(shell::descRow(str(650) + lblFecha->text()));
    rows.push_back(shell::descRow(m_entry.counterpart));
    rows.push_back(shell::descRow(str(m_entry.kind == DisbursementKind::Disbursement ? 6501 : 6502)));
    rows.push_back(shell::descRow(QStringLiteral("Descrip.: ") + m_entry.descripcio));
    if (shell::app().company.TresoreriaActiva)
        rows.push_back(shell::bankRow(m_entry.bank ? m_entry.bank->text : QString()));
    // Exactly one row touched counts as saved; 0 or 2 closes the block as not saved.
    const bool saved = affected == 1;
    // A changed entry is logged under the number it was reopened with, so a later click on the log
    // brings back the same one.
    if (saved && m_entry.reopened)
        NumApunt = *m_entry.reopened;
    shell::appendSummaryEnd(rows, m_entry.total.text, saved, QStringLiteral("modificar"));
    shell::writeLogBlock(*ListRegistres, rows, NumApunt);
}

} // namespace purchases
