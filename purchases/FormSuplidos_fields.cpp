// The keyboard road of the disbursement window: day, month, counterpart
// with its list, description, total and bank, each checked at Enter; and the
// entry log's click that reopens a saved entry.
#include "purchases/FormSuplidos.h"

#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "purchases/entry_window.h"
#include "shell/common/amount_box.h"
#include "shell/common/amounts.h"
#include "shell/common/entry_date.h"
#include "shell/common/entry_typing.h"
#include "shell/common/general_windows.h"
#include "shell/common/state.h"
#include "shell/companies/month_locks.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace forms;
using purchases::detail::bankClicked;
using purchases::detail::toFront;
using strings::str;

namespace purchases {

// Only stores handlers, which run later. The controls must already be built, since wireBank, for
// one, calls ListEntitats directly.
void FormSuplidos::wireFields()
{
    wireDay();
    wireMonth();
    wireCounterpart();
    wireDescription();
    wireTotal();
    wireBank();
}

void FormSuplidos::wireDay()
{
    ControlEvents &day = events(txtDia);
    // The first digit of a day turns the Cancelar button's text into string 6408; emptying the box
    // does not turn it back here.
    day.change = [this] {
        if (!txtDia->text().isEmpty())
            button(QStringLiteral("Cancelar"))->setText(str(6408));
    };
    // The log panel and the counterparts' panel fill the same rectangle, so arriving here has to
    // raise the log over the other.
    day.gotFocus = [this] {
        highlight(txtDia, lblDia);
        toFront(FrameList);
        toFront(ListRegistres);
    };
    shell::wireDayOrMonthBox(*this, txtDia);
    // A refused day keeps the focus where it is. The "Nou Registre..." caption is for new entries
    // only; a reopened one goes on showing that it is being modified.
    day.keyPress = shell::onEnter([this] {
        if (!shell::dayEntered(txtDia))
            return;
        if (!modifying()) {
            shell::Missatge_Barra(str(623));
            lblproces->setCaption(QStringLiteral("Nou Registre..."));
        }
        doEvents();
        txtMes->setFocus(Qt::OtherFocusReason);
    });
}

void FormSuplidos::wireMonth()
{
    // Shared by Enter and by leaving the box. The check stands first in the condition, so it runs
    // in both cases, but only Enter moves on to the counterpart; someone leaving with the mouse
    // stays where they clicked.
    const auto monthEntered = [this](bool byEnter) {
        // A reopened entry keeps its day and month in a locked month.
        if (purchases::detail::checkTypedMonth(*txtDia, *txtMes, *lblFecha, modifying()) && byEnter)
            txtClient->setFocus(Qt::OtherFocusReason);
    };
    ControlEvents &month = events(txtMes);
    month.gotFocus = [this] {
        // A month without a day is not accepted: the focus goes back before the box is highlighted
        // or filled.
        if (txtDia->text().isEmpty()) {
            beep();
            txtDia->setFocus(Qt::OtherFocusReason);
            return;
        }
        // With a single month open, a new entry gets it on every arrival, over whatever the box
        // held. A reopened entry keeps its stored month.
        if (!modifying()) {
            if (const std::optional<int> only = shell::onlyOpenMonth())
                txtMes->setText(QString::number(*only));
        }
        highlight(txtMes, lblMes);
        toFront(FrameList);
        toFront(ListRegistres);
    };
    month.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyUp)
            txtDia->setFocus(Qt::OtherFocusReason);
    };
    shell::wireDayOrMonthBox(*this, txtMes);
    month.keyPress = shell::onEnter([monthEntered] { monthEntered(true); });
    // The check is skipped with the day empty, as when gotFocus above has just sent the focus back
    // to the day. A reopened entry is checked at Enter only.
    month.lostFocus = [this, monthEntered] {
        setBackColor(txtMes, White);
        if (!modifying() && !txtDia->text().isEmpty())
            monthEntered(false);
    };
}

void FormSuplidos::wireCounterpart()
{
    ControlEvents &client = events(txtClient);
    client.change = [this] { purchases::detail::followTyped(*ListClients, txtClient->text()); };
    // Day first, then month: the earliest empty box gets the focus. The counterparts' panel is
    // raised only once both are filled.
    client.gotFocus = [this] {
        if (txtDia->text().isEmpty()) {
            beep();
            txtDia->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (txtMes->text().isEmpty()) {
            beep();
            txtMes->setFocus(Qt::OtherFocusReason);
            return;
        }
        highlight(txtClient, lblclient);
        toFront(PanelClients);
    };
    client.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyDown) {
            const int next = ListClients->listIndex() + 1;
            if (next < ListClients->count())
                ListClients->setListIndex(next);
            ListClients->setFocus(Qt::OtherFocusReason);
        } else if (KeyCode == vbKeyRight) {
            ListClients->setFocus(Qt::OtherFocusReason);
        } else if (KeyCode == vbKeyUp) {
            txtMes->setFocus(Qt::OtherFocusReason);
        }
    };
    // With no line chosen in the list the focus stays in the box, whatever has been typed there.
    client.keyPress = shell::onEnter([this] {
        if (counterpartEnter())
            txtdescripcio->setFocus(Qt::OtherFocusReason);
    });
    client.lostFocus = [this] { setBackColor(txtClient, White); };

    ControlEvents &list = events(ListClients);
    list.gotFocus = [this] { setBackColor(ListClients, FocusBackColor); };
    // Leaving the list by any means takes its choice and goes on to the description.
    const auto listEnter = [this] {
        // The result is not looked at: if no line was chosen and the visible counterpart box is
        // empty, the description's gotFocus sends the user back to it.
        counterpartEnter();
        txtdescripcio->setFocus(Qt::OtherFocusReason);
    };
    list.keyPress = shell::onEnter(listEnter);
    // Unlike Enter, a double click with no line chosen does nothing.
    list.dblClick = [this, listEnter] {
        if (ListClients->listIndex() >= 0)
            listEnter();
    };
    list.lostFocus = [this, listEnter] {
        // A window being cleared moves on nowhere.
        if (!txtDia->text().isEmpty())
            listEnter();
        setBackColor(ListClients, White);
    };
}

void FormSuplidos::wireDescription()
{
    ControlEvents &desc = events(txtdescripcio);
    // Sends the user back to the first box still missing. The counterpart counts only while
    // visible, as a hidden widget cannot be typed in. The day needs no test here: with both empty,
    // the month's own gotFocus passes the focus on to the day.
    desc.gotFocus = [this] {
        Mostra_Diari();
        if (txtMes->text().isEmpty())
            txtMes->setFocus(Qt::OtherFocusReason);
        else if (txtClient->text().isEmpty() && txtClient->isVisible())
            txtClient->setFocus(Qt::OtherFocusReason);
        else
            highlight(txtdescripcio, lblDescripcio);
    };
    desc.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyUp)
            txtClient->setFocus(Qt::OtherFocusReason);
    };
    // An empty description becomes "-", because the total's gotFocus returns the focus here for as
    // long as this box is empty.
    desc.keyPress = shell::onEnter([this] {
        if (txtdescripcio->text().isEmpty())
            txtdescripcio->setText(QStringLiteral("-"));
        txtTotal->setFocus(Qt::OtherFocusReason);
    });
    desc.lostFocus = [this] { setBackColor(txtdescripcio, White); };
}

void FormSuplidos::wireTotal()
{
    ControlEvents &total = events(txtTotal);
    // The same chain as the description's, with the description itself as one more box that must
    // be filled before the total can be typed.
    total.gotFocus = [this] {
        Mostra_Diari();
        if (txtMes->text().isEmpty())
            txtMes->setFocus(Qt::OtherFocusReason);
        else if (txtClient->text().isEmpty() && txtClient->isVisible())
            txtClient->setFocus(Qt::OtherFocusReason);
        else if (txtdescripcio->text().isEmpty())
            txtdescripcio->setFocus(Qt::OtherFocusReason);
        else
            highlight(txtTotal, lbltotal);
    };
    total.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyUp)
            txtdescripcio->setFocus(Qt::OtherFocusReason);
    };
    // An empty total goes no further. With the treasury on, the bank is still to be chosen and the
    // save waits for Enter there; with it off, the total is the last box and the save starts from
    // here.
    shell::wireAmountBox(*this, txtTotal, [this] {
        if (m_entry.total.text.isEmpty())
            return;
        formatTotal();
        if (shell::app().company.TresoreriaActiva)
            ListEntitats->setFocus(Qt::OtherFocusReason);
        else
            GrabaApunt();
    });
    // Formats here too, so a total left with the mouse or the arrow key looks the same as one
    // entered.
    total.lostFocus = [this] {
        formatTotal();
        setBackColor(txtTotal, White);
    };
}

void FormSuplidos::wireBank()
{
    ListEntitats->setDropsOnArrival(true);
    ControlEvents &bank = events(ListEntitats);
    bank.gotFocus = [this] { highlight(ListEntitats, FrameTesoreria); };
    bank.click = [this] { bankClicked(*this, *txtDia, *ListEntitats); };
    // The last step of the typing, the same for Enter and double click. The popup is closed before
    // the save, which may show messages, and without a total nothing is saved.
    const auto bankEnter = [this] {
        ListEntitats->hidePopup();
        if (m_entry.total.text.isEmpty())
            return;
        formatTotal();
        GrabaApunt();
    };
    bank.keyPress = shell::onEnter(bankEnter);
    bank.dblClick = bankEnter;
    bank.lostFocus = [this] {
        setBackColor(ListEntitats, White);
        setBold(FrameTesoreria, false);
    };
}

// Puts the chosen line's full text in place of what was typed and hides the panel. With no line
// chosen it returns before touching either, so the typed text stays.
bool FormSuplidos::counterpartEnter()
{
    if (ListClients->listIndex() < 0)
        return false;
    PanelClients->hide();
    txtClient->setText(ListClients->selectedText());
    return true;
}

// Column 1 of the clicked row holds the entry's number. The "aqui" mark is what GrabaApunt looks
// at afterwards to keep the window open for the next entry.
void FormSuplidos::logClicked(int row, int col)
{
    // The negative tests come first so that textMatrix is never asked for a cell outside the grid.
    if (row < 0 || col < 0 || ListRegistres->textMatrix(row, col) != QLatin1String("MODIFICAR"))
        return;
    // Only an entry the routine did reopen is marked as reopened here.
    if (reopen(ListRegistres->textMatrix(row, 1)))
        OrigenApunt = QStringLiteral("aqui");
}

} // namespace purchases
