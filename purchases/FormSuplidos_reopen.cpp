// Reopening a saved disbursement in its window: the entry read by its number,
// shown as it was stored, and the window brought up to change it.
#include "purchases/FormSuplidos.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "platform/text/date.h"
#include "purchases/disbursements.h"
#include "shell/common/amounts.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/list_fill.h"
#include "shell/common/state.h"
#include "shell/main_window/menus.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace forms;
using purchases::DisbursementKind;
using strings::str;

namespace purchases {

// Fills the boxes and the typed entry together. The order matters: the kind comes before the
// counterpart's line, and the name before the choice by number.
void FormSuplidos::showStored(const Disbursement &entry)
{
    lblOrdre->setCaption(QString::number(entry.Ordre));
    // Has to follow the caption above: a change of the shown number clears this value, and the
    // save needs it.
    m_entry.asRead = entry.asRead;
    lblFecha->setText(entry.data.toDisplay());
    m_entry.date = entry.data;
    lblFecha->show();
    txtDia->setText(QString::number(entry.data.day()));
    txtMes->setText(QString::number(entry.data.month()));
    txtClient->setText(entry.NomProveidor);
    QRadioButton *kind = entry.kind == DisbursementKind::Provision ? OpProvision : OpSuplido;
    // Checking a button that is already checked emits no signal in Qt, so the kind's work is then
    // called by hand. A stored disbursement in a freshly built window, with OpSuplido checked,
    // takes this road.
    if (kind->isChecked())
        kindChosen();
    else
        kind->setChecked(true);
    // The counterpart by its stored number, not by a name two may share.
    if (const int i = shell::indexOfKey(ListClients, entry.Proveidor); i >= 0)
        ListClients->setListIndex(i);
    txtdescripcio->setText(entry.descripcio);
    // The box takes its text from the computed amount, so the entry and the screen start from the
    // same figure.
    m_entry.total = ShownAmount::computed(entry.TOTAL, shell::wholeUnits());
    txtTotal->setText(m_entry.total.text);
    // A stored 0 means no bank. The combo is filled again first, so that the key is looked up in
    // the current list.
    if (shell::app().company.TresoreriaActiva && entry.entidad != 0) {
        OMPLE_LLISTA_Entitats();
        if (const int i = shell::indexOfKey(ListEntitats, entry.entidad); i > 0)
            ListEntitats->setCurrentIndex(i);
        doEvents();
    }
}

bool FormSuplidos::reopen(const QString &number)
{
    if (number.isEmpty())
        return false;
    // A day in the entry is the sign that something is being typed; it is refused rather than
    // overwritten.
    if (!m_entry.dia.isEmpty()) {
        MsgBox(str(657) + QStringLiteral("\r\r") + str(658) + QStringLiteral("\r\r") + str(659), vbCritical);
        return false;
    }
    // From here on each way out must put the pointer back: nothing found, success and the
    // exception.
    setBusyPointer(true);
    shell::Missatge_Barra(QStringLiteral("Procesando..."));
    doEvents();
    try {
        // Everything is read before any field is written.
        const std::optional<purchases::Disbursement> entry
            = purchases::readDisbursement(shell::yearContext(), number, shell::app().company.TresoreriaActiva);
        if (!entry) {
            setBusyPointer(false);
            shell::Missatge_Barra(QString());
            return false;
        }
        showStored(*entry);
        setBusyPointer(false);
        lblproces->setCaption(QStringLiteral("Modificando apunte..."));
        shell::Missatge_Barra(str(726));
        // The window is brought up only once the entry is on screen, so a failed read does not
        // raise it.
        shell::openDisbursements();
        doEvents();
        return true;
    } catch (const std::exception &e) {
        setBusyPointer(false);
        shell::Missatge_Barra(QString());
        MsgBox(QStringLiteral("ERROR: ") + shell::errorText(e), vbCritical);
        return false;
    }
}

} // namespace purchases
