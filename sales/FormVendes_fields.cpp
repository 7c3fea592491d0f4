// FormVendes: the entry fields typed from the keyboard, day to invoice number
// and total, their pick lists and the bank list, the focus guards that send
// the focus back to the first empty field, the highlight and the hints.
#include "sales/FormVendes.h"
#include "sales/formvendes_p.h"

#include "sales/billing_panel.h"

#include "platform/dao/database.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/typing_limit.h"
#include "platform/strings/strings.h"
#include "shell/common/amount_box.h"
#include "shell/common/amounts.h"
#include "shell/common/entry_date.h"
#include "shell/common/entry_typing.h"
#include "shell/common/general.h"
#include "shell/common/state.h"
#include "shell/companies/month_locks.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace sales {

using namespace forms;
using detail::emptyOrMinus;
using detail::setBold;
using detail::shopMode;
using detail::typeAhead;
using strings::str;

namespace {

// A focus move to a control that cannot take it is skipped.
void focusTo(QWidget *w)
{
    // isVisibleTo asks whether the control would show once its window does, so a move made while
    // the window is still hidden is not skipped for that reason. A null control is accepted and
    // ignored.
    if (w && w->isVisibleTo(w->window()) && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

// The item below the selection (the first with none; the last stays).
void selectNext(ListBox *list)
{
    const int n = list->count();
    if (n == 0)
        return;
    // With three items, index -1 goes to 0, 0 to 1, and 2 stays at 2. An empty list has returned
    // above, so index 0 exists.
    const int i = list->listIndex();
    if (i < 0)
        list->setListIndex(0);
    else if (i + 1 < n)
        list->setListIndex(i + 1);
}

// A field typed into its list: Down goes into the list on the item below,
// Right into the list as it is, Up back to the field above.
void listFieldKeyDown(int k, ListBox *list, QWidget *above)
{
    // The key is taken by value, so it is not consumed: the caller's key code stays as it was.
    if (k == vbKeyDown) {
        selectNext(list);
        focusTo(list);
    } else if (k == vbKeyRight) {
        focusTo(list);
    } else if (k == vbKeyUp) {
        focusTo(above);
    }
}

} // namespace

void detail::typeAhead(ListBox *list, const QString &typed)
{
    // A chosen line whose name already equals the text is kept. Searching again would jump to the
    // first line of that name, and with two clients of the same name the second could never stay
    // chosen.
    if (list->listIndex() >= 0 && dao::compareNames(typed, list->selectedText()) == 0)
        return;
    // An empty text clears the choice instead of matching a line, so Enter in an empty field finds
    // nothing to take over.
    list->setListIndex(typed.isEmpty() ? -1 : list->findString(typed));
}

bool FormVendes::bankOpen() const
{
    // isHidden looks at the control's own state, not at its parents', so the list counts as open
    // even while a panel around it is hidden. That is why its frame is tested separately.
    return !ListEntitats->isHidden() && !FrameTesoreria->isHidden() && shell::app().company.TresoreriaActiva;
}

bool FormVendes::slotsGuard()
{
    // The panel finds the half-typed slot and moves the focus itself; true tells the caller to
    // stop.
    return PanelIVA->leaveHalfTypedSlot();
}

bool FormVendes::dateGuard()
{
    // The day comes first, so with both boxes empty the focus goes to the day.
    for (QLineEdit *e : {txtDia, txtMes}) {
        if (e->text().isEmpty()) {
            beep();
            focusTo(e);
            return true;
        }
    }
    return false;
}

QWidget *FormVendes::emptyHeadField() const
{
    // The day is not tested here: with both empty the month is returned, and its own gotFocus
    // sends the focus on to the day. Hidden fields are passed over, since nobody could fill them.
    if (txtMes->text().isEmpty())
        return txtMes;
    if (!txtClient->isHidden() && txtClient->text().isEmpty())
        return txtClient;
    if (!txtTipus->isHidden() && txtTipus->text().isEmpty())
        return txtTipus;
    return nullptr;
}

void FormVendes::highlight(QLineEdit *field, QWidget *caption)
{
    // The previous field's highlight is removed before the lock is tested, so arriving at a
    // read-only field still clears it and brings the entry tab forward.
    NEGRETES();
    if (billingActive() && TabFacturacion->selectedItem().index != 1)
        TabFacturacion->setSelectedItem(1);
    if (field->isReadOnly())
        return;
    field->selectAll();
    setBackColor(field, FocusBackColor);
    if (caption)
        setBold(caption, true);
}

void FormVendes::txtDia_KeyPress(int &KeyAscii)
{
    if (KeyAscii != vbKeyReturn)
        return;
    KeyAscii = 0;
    // A day that is not accepted ends here with Enter already consumed and the focus not moved on.
    if (!shell::dayEntered(txtDia))
        return;
    if (!entry.reopened) {
        statusPanels().setText(StatusPanels::Status, str(623));
        lblproces->setCaption(QStringLiteral("Nou Registre..."));
    }
    // Lets the captions just set be painted before the focus moves. Other pending events run here
    // too, so state may have changed when it returns.
    QApplication::processEvents();
    focusTo(txtMes);
}

// Shared by Enter and by leaving the field: enter decides only whether a good date moves the focus
// on. A rejected date tells the user and moves the focus back in both cases.
bool FormVendes::confirmMonth(bool enter)
{
    if (txtMes->text().isEmpty())
        return false;
    const shell::EntryDateCheck check = checkedDate();
    // This case puts the day in question as well, so a new entry loses both boxes and restarts at
    // the day, while a reopened one keeps its texts.
    if (check.message == 622) {
        MsgBox(str(622), vbInformation);
        if (!entry.reopened) {
            txtMes->clear();
            txtDia->clear();
        }
        focusTo(txtDia);
        return false;
    }
    // Only the month is cleared: day 31 with month 2 makes no date, so 31 stays and the month is
    // asked again.
    if (!check.accepted()) {
        // Whatever is wrong, the day and month typed make no date.
        beep();
        MsgBox(str(619), vbCritical);
        txtMes->clear();
        focusTo(txtMes);
        return false;
    }
    if (enter)
        focusTo(txtClient->isHidden() ? static_cast<QWidget *>(txtTipus) : txtClient);
    return true;
}

void FormVendes::txtClient_KeyPress(int &KeyAscii)
{
    if (KeyAscii != vbKeyReturn)
        return;
    KeyAscii = 0;
    // With no line chosen Enter is swallowed and the focus stays, so a name that is not in the
    // list cannot be left this way.
    if (ListClients->listIndex() < 0)
        return;
    // Hidden before the focus moves: the list's lostFocus takes its line over only while this
    // panel is shown, so hiding it first prevents a second run.
    PanelClients->hide();
    // The text is set before the surcharge and payment terms are looked up, because a line counts
    // as the entry's client only while the field shows its name. Setting it also runs the change
    // handler, which keeps the chosen line and retotals.
    txtClient->setText(ListClients->selectedText());
    Activa_RE();
    if (billingActive())
        Carrega_Forma_Pagament();
    focusTo(txtTipus);
}

void FormVendes::ListVendes_KeyPress(int &KeyAscii)
{
    if (KeyAscii != vbKeyReturn)
        return;
    KeyAscii = 0;
    if (ListVendes->listIndex() < 0)
        return;
    // Hidden first for the same reason as the client panel: the list's lostFocus must not take the
    // line over again.
    PanelVendes->hide();
    txtTipus->setText(ListVendes->selectedText());
    // With billing the entry continues on the lines' tab; the number and total fields are skipped.
    if (billingActive())
        TabFacturacion->setSelectedItem(2);
    else
        focusTo(txtdescripcio);
}

void FormVendes::ListEntitats_KeyPress(int &KeyAscii)
{
    if (KeyAscii != vbKeyReturn)
        return;
    KeyAscii = 0;
    // The breakdown is brought up to date before the save below reads the amounts; an empty combo
    // text skips it.
    if (!CmbIva->currentText().isEmpty()) {
        if (!CmbIva->isHidden()) {
            if (CmbIva->currentIndex() < 0)
                CmbIva->setCurrentIndex(0);
            breakDownAtCombo();
        } else {
            Desglossa_Total(text::Currency());
        }
    }
    // These two modes have no VAT bases to type, so the bank is the last field and Enter saves.
    // Otherwise the entry goes on to the first open base.
    if (shopMode() || billingActive()) {
        GrabaApunt();
        return;
    }
    toFirstOpenBase();
}

void FormVendes::toFirstOpenBase()
{
    const int slot = PanelIVA->firstOpenSlot(shell::app().year.IVAVendes);
    // Slot 0 means that no slot is open this year. In both cases the focus simply stays where it
    // is.
    if (slot == 0 || entry.clientName.isEmpty())
        return;
    PanelIVA->focusBase(slot);
}

void FormVendes::showReopened(const ReopenedEntry &reopened)
{
    // Set before any total is computed: entryRates then answers with the rates the invoice was
    // saved with, and Desglossa_Total leaves its breakdown alone.
    entry.reopened = reopened;
    entry.fromLog = false;
    lblOrdre->setCaption(QString::number(reopened.number));
    if (!billingActive())
        return;
    // Its lines, already in the work table, are shown.
    FrameFacturacion->OMPLE_GRID_Facturacio();
    // An invoice keeps the amounts it was saved with.
    if (!FrameFacturacion->invoiceChosen())
        Calcula_Totals();
}

void FormVendes::wireFields()
{
    wireDay();
    wireMonth();
    wireClient();
    wireSalesType();
    wireNumber();
    wireTotal();
    wireWithholdingAmount();
    wireBank();
}

void FormVendes::wireDay()
{
    ControlEvents &dia = events(txtDia);
    dia.hint = str(620);
    shell::wireDayOrMonthBox(*this, txtDia);
    dia.change = [this] {
        if (!txtDia->text().isEmpty())
            button(QStringLiteral("Cancelar"))->setText(str(6408));
    };
    dia.keyPress = [this](int &k) { txtDia_KeyPress(k); };
    dia.gotFocus = [this] {
        highlight(txtDia, lblDia);
        // Typing starts with the log in view: the billing panel is hidden, not just covered.
        FrameFacturacion->hide();
        FrameList->show();
        FrameList->raise();
    };
    dia.lostFocus = [this] {
        setBackColor(txtDia, White);
        // With billing the number may be left untyped. The "-" fills it, because txtTotal sends
        // the focus back while the number is empty.
        if (billingActive() && txtdescripcio->text().isEmpty())
            txtdescripcio->setText(QStringLiteral("-"));
    };
}

void FormVendes::wireMonth()
{
    ControlEvents &mes = events(txtMes);
    mes.hint = str(624);
    shell::wireDayOrMonthBox(*this, txtMes);
    mes.keyPress = [this](int &k) {
        if (k != vbKeyReturn)
            return;
        if (txtMes->text().isEmpty())
            return;
        // Enter is consumed only when the date was accepted.
        if (confirmMonth(true))
            k = 0;
    };
    mes.gotFocus = [this] {
        if (txtDia->text().isEmpty()) {
            beep();
            focusTo(txtDia);
            return;
        }
        if (!entry.reopened) {
            // With a single open month there is nothing to choose, so it is filled in. This comes
            // before highlight so that its selectAll covers the new text and typing replaces it.
            if (const auto only = shell::onlyOpenMonth())
                txtMes->setText(QString::number(*only));
        }
        highlight(txtMes, lblMes);
        FrameList->show();
        FrameList->raise();
    };
    mes.lostFocus = [this] {
        setBackColor(txtMes, White);
        // Going back to the day is let through without a check, so a wrong day can be corrected
        // without first being told that the date is bad.
        if (!entry.reopened && !txtMes->text().isEmpty() && QApplication::focusWidget() != txtDia)
            confirmMonth(false);
    };
}

void FormVendes::wireClient()
{
    ControlEvents &client = events(txtClient);
    client.hint = str(625);
    client.change = [this] {
        typeAhead(ListClients, txtClient->text());
        // The save's cleaning of the name changes no amount it has checked.
        if (!shopMode() && !txtClient->text().isEmpty() && !EnProces)
            Calcula_Totals();
    };
    client.gotFocus = [this] {
        // A VAT slot left half typed is settled before the date; either guard has already moved
        // the focus, so neither highlight nor list follows.
        if (slotsGuard() || dateGuard())
            return;
        highlight(txtClient, lblclient);
        PanelClients->show();
        PanelClients->raise();
    };
    client.keyDown = [this](int &k, int) { listFieldKeyDown(k, ListClients, txtMes); };
    client.keyPress = [this](int &k) { txtClient_KeyPress(k); };
    client.lostFocus = [this] { setBackColor(txtClient, White); };

    ControlEvents &clients = events(ListClients);
    clients.keyPress = [this](int &k) {
        if (k == vbKeyReturn && ListClients->listIndex() >= 0)
            txtClient_KeyPress(k);
    };
    clients.gotFocus = [this] { setBackColor(ListClients, FocusBackColor); };
    clients.dblClick = [this] {
        if (ListClients->listIndex() < 0)
            return;
        // Leaving the list already takes the line over through its lostFocus. The call below
        // covers a focus move that focusTo skipped; a repeat only sets the same name again.
        focusTo(txtTipus);
        int k = vbKeyReturn;
        txtClient_KeyPress(k);
    };
    // Leaving the list takes its selection over, as Enter does.
    clients.lostFocus = [this] {
        int k = vbKeyReturn;
        // The hidden test tells a plain departure from one after Enter, which has already taken
        // the line. Taking it over also sends the focus to txtTipus, wherever it was heading.
        if (ListClients->listIndex() >= 0 && !PanelClients->isHidden())
            txtClient_KeyPress(k);
        setBackColor(ListClients, White);
    };
}

void FormVendes::wireSalesType()
{
    ControlEvents &tipus = events(txtTipus);
    tipus.hint = str(626);
    tipus.change = [this] { typeAhead(ListVendes, txtTipus->text()); };
    tipus.gotFocus = [this] {
        if (dateGuard() || slotsGuard())
            return;
        highlight(txtTipus, lblTipus);
        PanelVendes->show();
        PanelVendes->raise();
    };
    tipus.keyDown = [this](int &k, int) {
        // Up goes to the nearest shown field above: the client, or the month while the client is
        // hidden.
        listFieldKeyDown(k, ListVendes, txtClient->isHidden() ? static_cast<QWidget *>(txtMes) : txtClient);
    };
    tipus.keyPress = [this](int &k) { ListVendes_KeyPress(k); };
    tipus.lostFocus = [this] { setBackColor(txtTipus, White); };

    ControlEvents &vendes = events(ListVendes);
    vendes.keyPress = [this](int &k) { ListVendes_KeyPress(k); };
    vendes.gotFocus = [this] { setBackColor(ListVendes, FocusBackColor); };
    vendes.dblClick = [this] {
        if (ListVendes->listIndex() < 0)
            return;
        int k = vbKeyReturn;
        ListVendes_KeyPress(k);
    };
    vendes.lostFocus = [this] {
        int k = vbKeyReturn;
        // As with the clients, a panel already hidden means that Enter or a double click has taken
        // the line.
        if (ListVendes->listIndex() >= 0 && !PanelVendes->isHidden())
            ListVendes_KeyPress(k);
        setBackColor(ListVendes, White);
    };
}

void FormVendes::wireNumber()
{
    // The user types at most 10 characters; a reopened number and series stay whole.
    forms::limitTyping(txtdescripcio, 10);
    ControlEvents &desc = events(txtdescripcio);
    desc.hint = str(627);
    desc.gotFocus = [this] {
        Mostra_PanelIVA();
        if (QWidget *empty = emptyHeadField())
            return focusTo(empty);
        highlight(txtdescripcio, lblDescripcio);
    };
    desc.keyDown = [this](int &k, int) {
        if (k == vbKeyUp)
            focusTo(txtTipus);
    };
    desc.keyPress = [this](int &k) {
        if (k != vbKeyReturn)
            return;
        k = 0;
        // An empty number becomes "-" before the move, since txtTotal would otherwise send the
        // focus straight back here.
        if (txtdescripcio->text().isEmpty())
            txtdescripcio->setText(QStringLiteral("-"));
        focusTo(txtTotal);
    };
    desc.lostFocus = [this] {
        // A locked number keeps its grey instead of turning white.
        if (!txtdescripcio->isReadOnly())
            setBackColor(txtdescripcio, White);
    };
}

void FormVendes::wireTotal()
{
    // The handlers of this box are split: validate, which breaks the total down, is set in
    // wireAmounts. Assigning validate here as well would replace one with the other.
    ControlEvents &total = events(txtTotal);
    total.hint = str(628);
    total.gotFocus = [this] {
        Mostra_PanelIVA();
        if (QWidget *empty = emptyHeadField())
            return focusTo(empty);
        if (txtdescripcio->text().isEmpty())
            return focusTo(txtdescripcio);
        highlight(txtTotal, lbltotal);
    };
    total.keyDown = [this](int &k, int) {
        if (k == vbKeyUp)
            focusTo(txtdescripcio);
    };
    shell::wireAmountBox(*this, txtTotal, [this] {
        if (txtTotal->text().isEmpty())
            return;
        txtTotal->setText(shell::formatAmountText(txtTotal->text()));
        // The next stop is the first one available. With the combo hidden, in shop mode and
        // without an open bank list, nothing is left to type and the entry is saved.
        if (!CmbIva->isHidden())
            focusTo(CmbIva);
        else if (!shopMode())
            focusTo(txtBaseIRPF);
        else if (bankOpen())
            focusTo(ListEntitats);
        else
            GrabaApunt();
    });
    total.lostFocus = [this] {
        txtTotal->setText(shell::formatAmountText(txtTotal->text()));
        if (!txtTotal->isReadOnly())
            setBackColor(txtTotal, White);
    };
}

void FormVendes::wireWithholdingAmount()
{
    ControlEvents &ret = events(txtRetencio);
    ret.gotFocus = [this] {
        Mostra_PanelIVA();
        if (QWidget *empty = emptyHeadField())
            return focusTo(empty);
        // Without billing the number and total must be typed first; with billing only the total
        // counts, and a missing or "0" one opens the lines' tab.
        if (!billingActive()) {
            if (txtdescripcio->text().isEmpty())
                return focusTo(txtdescripcio);
            if (txtTotal->text().isEmpty())
                return focusTo(txtTotal);
        } else if (txtTotal->text().trimmed().isEmpty() || txtTotal->text().trimmed() == QLatin1String("0")) {
            TabFacturacion->setSelectedItem(2);
            return;
        }
        if (txtBaseIRPF->text().isEmpty())
            return focusTo(txtBaseIRPF);
        if (Text1->text().isEmpty())
            return focusTo(Text1);
        // With billing the field is shown but not highlighted or selected: its own highlight stays
        // off and only the others are cleared.
        if (billingActive()) {
            NEGRETES();
            if (TabFacturacion->selectedItem().index != 1)
                TabFacturacion->setSelectedItem(1);
            return;
        }
        highlight(txtRetencio, lblRetencio);
    };
    ret.keyDown = [this](int &k, int) {
        if (k == vbKeyUp)
            focusTo(Text1);
    };
    ret.lostFocus = [this] {
        if (billingActive())
            Calcula_Totals();
        // Tested after the retotal, which may just have filled the box from the percentage.
        if (emptyOrMinus(txtRetencio->text())) {
            // Sent to the billing lines by its own guard: pulling the focus
            // back would bounce between the two for good.
            if (!(billingActive() && TabFacturacion->selectedItem().index == 2))
                focusTo(txtRetencio);
            return;
        }
        statusPanels().setText(StatusPanels::Hint, QString());
        if (!billingActive())
            setBackColor(txtRetencio, White);
    };
    shell::wireAmountBox(*this, txtRetencio, [this] {
        txtRetencio->setText(shell::formatAmountText(txtRetencio->text()));
        // The breakdown is redone before the focus leaves or the save runs, so both branches below
        // work on current amounts.
        if (!CmbIva->currentText().isEmpty()) {
            if (CmbIva->isHidden()) {
                Desglossa_Total(text::Currency());
            } else {
                if (CmbIva->currentIndex() < 0)
                    CmbIva->setCurrentIndex(0);
                breakDownAtCombo();
            }
        }
        if (bankOpen()) {
            focusTo(ListEntitats);
            return;
        }
        if (shopMode()) {
            GrabaApunt();
            return;
        }
        toFirstOpenBase();
    });
}

void FormVendes::wireBank()
{
    ListEntitats->setDropsOnArrival(true);
    ControlEvents &bank = events(ListEntitats);
    bank.gotFocus = [this] {
        NEGRETES();
        if (billingActive() && TabFacturacion->selectedItem().index != 1)
            TabFacturacion->setSelectedItem(1);
        setBackColor(ListEntitats, FocusBackColor);
        setBold(FrameTesoreria, true);
    };
    bank.keyPress = [this](int &k) { ListEntitats_KeyPress(k); };
    bank.dblClick = [this] {
        int k = vbKeyReturn;
        ListEntitats_KeyPress(k);
    };
    bank.lostFocus = [this] {
        setBackColor(ListEntitats, White);
        // The frame itself is bolded in place of a caption, and leaving the list undoes it here at
        // once.
        setBold(FrameTesoreria, false);
    };
}

} // namespace sales
