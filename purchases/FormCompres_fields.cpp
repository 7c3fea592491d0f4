// The typing order of the received-invoice window: where Enter and the arrows
// lead from each field, what a field looks back at when it is entered, the
// filters run while typing, what the amount fields check on leaving, the
// pickers and lists, the default month and the month lock; and the window's
// own keys and toolbar. One small wiring function a part of the window.
#include "purchases/FormCompres.h"
#include "purchases/entry_window.h"

#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "purchases/purchase_amounts.h"
#include "purchases/purchase_vat_panel.h"
#include "shell/common/amount_box.h"
#include "shell/common/amounts.h"
#include "shell/common/entry_date.h"
#include "shell/common/entry_typing.h"
#include "shell/common/general.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/companies/month_locks.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace forms;
using purchases::detail::bankClicked;
using purchases::detail::followTyped;
using purchases::detail::refuseKey;
using purchases::detail::setBold;
using purchases::detail::toFront;
using purchases::detail::wireEntryKeys;
using strings::str;

namespace {

// The mark logClicked leaves in OrigenApunt when an invoice is reopened from this window's own
// log. logClicked writes the same word as a literal of its own, so the two must stay equal.
const QString kAqui = QStringLiteral("aqui");
const QString kHelpKey = QStringLiteral("Compras");

using KeyDown = std::function<void(int &KeyCode, int Shift)>;

// The arrow up moves to that control, when it is seen.
KeyDown upTo(QWidget *to)
{
    // isVisible() is false also when a parent frame is hidden, and then the arrow leaves the focus
    // where it is. The key code is not changed.
    return [to](int &KeyCode, int) {
        if (KeyCode == vbKeyUp && to->isVisible())
            to->setFocus(Qt::OtherFocusReason);
    };
}

// The first field of the list with an empty text takes the focus instead.
bool sendBack(std::initializer_list<QLineEdit *> fields, bool withBeep)
{
    // The list order decides: with month and supplier both empty, the month listed first gets the
    // focus. Null entries are skipped, which lets ifShown drop a field from the list. True tells
    // the caller that the focus has gone elsewhere, so it must stop before highlighting its own
    // field.
    for (QLineEdit *f : fields) {
        if (f && f->text().isEmpty()) {
            if (withBeep)
                beep();
            f->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

// A shown field only: one hidden cannot take the focus.
QLineEdit *ifShown(QLineEdit *f)
{
    return f->isHidden() ? nullptr : f;
}

void setHint(forms::Form &window, QWidget *control, int id)
{
    window.events(control).hint = str(id);
}

} // namespace

namespace purchases {

// The handlers of one control are spread over several of these functions: txtTotal gets its focus
// and key handlers in wireAmountRoad, its validate and lostFocus in wireAmountChecks. Assigning a
// handler that is already set replaces it, so look through the other functions before adding one.
void FormCompres::wireEvents()
{
    const auto escape = [this] {
        // An invoice reopened from the log, with its data panel open, is cancelled without Neteja.
        // In the other cases Neteja runs first, then Cancela_Apunt.
        if (OrigenApunt == kAqui && !PanelDades->isHidden()) {
            Cancela_Apunt();
        } else {
            Neteja();
            Cancela_Apunt();
        }
    };
    wireEntryKeys(
        *this, Toolbar1, kHelpKey, escape, [this] { GrabaApunt(); }, [this](const QString &key) { runToolbar(key); });
    // The cell is read at the moment of the click. logClicked itself ignores cells other than
    // MODIFICAR, and clicks made while an entry is being typed.
    events(ListRegistres).click = [this] { logClicked(ListRegistres->mouseRow(), ListRegistres->mouseCol()); };
    events(btnok).click = [this] {
        // No group shown: the second, not the first.
        if (ComboOP->currentText().isEmpty())
            ComboOP->setListIndex(1);
        enterGroup();
    };
    // The order counts: fillReopened writes this caption, which clears OrigenApunt, and logClicked
    // sets the mark only once reopen has returned. Setting it earlier would lose it here.
    events(lblOrdre).change = [this] {
        // A saved invoice written in from elsewhere: reopened from another window.
        if (!lblOrdre->caption().isEmpty())
            OrigenApunt.clear();
    };

    wireGroup();
    wireDayAndMonth();
    wireSearchFields();
    wireLists();
    wireNumber();
    wireAmountRoad();
    wireWithholdingRoad();
    wireAmountChecks();
    wireRate();
    wireBank();
}

// A key other than "Ayuda" and "Guardar" cancels the entry, so a new button needs a branch of its
// own before the last two.
void FormCompres::runToolbar(const QString &key)
{
    if (key == QLatin1String("Ayuda")) {
        shell::Obre_Ajuda(kHelpKey, shell::vbMaximizedFocus);
    } else if (key == QLatin1String("Guardar")) {
        // The message has only an OK button and its answer is not read: the save follows whatever
        // way it is closed.
        MsgBox(str(6641), vbOKOnly + vbInformation);
        GrabaApunt();
    } else if (OrigenApunt == kAqui || lblOrdre->caption().isEmpty()) {
        // Plain cancelling serves a new entry, which has no order number, and one reopened from
        // the log. A number without the log's mark means an invoice opened from another window,
        // and that goes through Neteja first.
        Cancela_Apunt();
    } else {
        Neteja();
        Cancela_Apunt();
    }
}

void FormCompres::wireGroup()
{
    ComboOP->setDropsOnArrival(true);
    ControlEvents &group = events(ComboOP);
    group.click = [this] { OMPLE_LLISTA_Despeses(true); };
    group.gotFocus = [this] {
        // Chosen as it is reached, so a list dropped shows the line that Enter takes.
        if (ComboOP->listIndex() < 0)
            ComboOP->setListIndex(1);
    };
    group.keyPress = shell::onEnter([this] {
        // The list is closed before enterGroup moves on, as an open popup would go on taking the
        // keys and the mouse.
        ComboOP->hidePopup();
        enterGroup();
    });
}

void FormCompres::Verifica_Mes(bool moving)
{
    const std::optional<text::Date> date = purchases::detail::checkTypedMonth(*txtDia, *txtMes, *lblFecha, false);
    if (!date)
        return;
    m_entry.date = *date;
    if (moving)
        txtProveidor->setFocus(Qt::OtherFocusReason);
}

void FormCompres::wireDayAndMonth()
{
    ControlEvents &day = events(txtDia);
    setHint(*this, txtDia, 710);
    day.gotFocus = [this] {
        // The day can be reached by a click before an entry is under way. With both the process
        // caption and the day blank, enterGroup runs first; a typed day or a caption is enough to
        // skip it.
        if (lblproces->caption().isEmpty() && txtDia->text().isEmpty())
            enterGroup();
        highlight(txtDia, lblDia);
    };
    // Called before the assignments of lostFocus and keyPress below, so that the window's own
    // handlers are the ones that stand. The month follows the same order.
    shell::wireDayOrMonthBox(*this, txtDia);
    day.lostFocus = [this] { setBackColor(txtDia, White); };
    day.keyPress = shell::onEnter([this] {
        if (!shell::dayEntered(txtDia))
            return;
        // An invoice being modified keeps the caption it has, such as the one reopen wrote,
        // instead of the one for a new entry.
        if (!modifying()) {
            statusPanels().setText(StatusPanels::Status, str(623));
            lblproces->setCaption(str(623));
        }
        doEvents();
        txtMes->setFocus(Qt::OtherFocusReason);
    });

    ControlEvents &month = events(txtMes);
    setHint(*this, txtMes, 711);
    month.gotFocus = [this] {
        if (sendBack({txtDia}, true))
            return;
        // With a single month open, its number replaces what the box holds on each arrival: with
        // only 3 open, a 5 typed before becomes 3 on coming back.
        if (const std::optional<int> open = shell::onlyOpenMonth())
            txtMes->setText(QString::number(*open));
        highlight(txtMes, lblMes);
        // The log shares its place with the supplier and account lists and the VAT panel, so it
        // has to be raised to be seen while the month is typed.
        toFront(FrameList);
        toFront(ListRegistres);
    };
    shell::wireDayOrMonthBox(*this, txtMes);
    month.keyDown = upTo(txtDia);
    // Enter in an empty month does nothing here and the key is not marked as used; with a month
    // typed, zero in KeyAscii marks it as handled.
    month.keyPress = [this](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn || txtMes->text().isEmpty())
            return;
        KeyAscii = 0;
        Verifica_Mes(true);
    };
    // A month left by Tab or the mouse is checked as well, so the date of the entry does not
    // depend on Enter.
    month.lostFocus = [this] {
        Verifica_Mes(false);
        setBackColor(txtMes, White);
    };
}

void FormCompres::wireSearchFields()
{
    // The supplier and the account, each with its list beside: the list follows
    // what is typed, the arrows go into it, Enter takes its chosen line.
    const auto searchField = [this](QLineEdit *field, QLabel *caption, ListBox *list, QGroupBox *panel, QWidget *back,
                                 QLineEdit *next, int hintId) {
        setHint(*this, field, hintId);
        ControlEvents &e = events(field);
        e.change = [field, list] { followTyped(*list, field->text()); };
        e.gotFocus = [=, this] {
            // True means the VAT panel has a half typed slot to deal with, and the field gives up
            // its turn unhighlighted. The supplier asks this before looking back at day and month,
            // the account only after.
            if (field == txtProveidor && PanelIVA->leaveHalfTypedSlot())
                return;
            if (sendBack({txtDia, txtMes}, true))
                return;
            if (field == txtDespesa && PanelIVA->leaveHalfTypedSlot())
                return;
            highlight(field, caption);
            // Taking a name hides the panel, so it is shown again on each arrival; raising it puts
            // it before the other frames of the same place.
            panel->show();
            panel->raise();
        };
        e.lostFocus = [field] { setBackColor(field, White); };
        e.keyDown = [list, back](int &KeyCode, int Shift) {
            if (KeyCode == vbKeyDown) {
                // The chosen line moves down one before the focus enters the list. With nothing
                // chosen, -1 becomes 0; on the last of three lines, 2 + 1 is not below 3 and the
                // choice stays. An empty list still takes the focus.
                if (list->listIndex() + 1 < list->count())
                    list->setListIndex(list->listIndex() + 1);
                list->setFocus(Qt::OtherFocusReason);
            } else if (KeyCode == vbKeyRight) {
                // The right arrow enters the list with its choice unchanged, and so is not there
                // for moving within the text.
                list->setFocus(Qt::OtherFocusReason);
            } else {
                upTo(back)(KeyCode, Shift);
            }
        };
        e.keyPress = shell::onEnter([field, list, panel, next] {
            if (list->listIndex() < 0)
                return; // only a name of the list is taken
            panel->hide();
            field->setText(list->selectedText());
            next->setFocus(Qt::OtherFocusReason);
        });
    };
    // The last controls give the road: arrow up from the supplier goes to the month, Enter to the
    // account; from the account, up to the supplier, Enter to the number.
    searchField(txtProveidor, lblProveidor, ListProv, PanelProveidors, txtMes, txtDespesa, 712);
    searchField(txtDespesa, lblDespesa, ListDespeses, PanelDespeses, txtProveidor, txtdescripcio, 713);
}

void FormCompres::wireLists()
{
    // A supplier taken from the list: its name in the field, on to the account.
    const auto supplierTaken = [this] {
        if (ListProv->listIndex() < 0)
            return;
        PanelProveidors->hide();
        txtProveidor->setText(ListProv->selectedText());
        txtDespesa->setFocus(Qt::OtherFocusReason);
    };
    // The focus goes on to the account even with no line chosen; supplierTaken then has nothing to
    // write and the panel is not hidden by it.
    const auto supplierEnter = [this, supplierTaken] {
        if (txtDespesa->isVisible())
            txtDespesa->setFocus(Qt::OtherFocusReason);
        supplierTaken();
    };
    ControlEvents &suppliers = events(ListProv);
    suppliers.dblClick = [this, supplierTaken] {
        if (ListProv->listIndex() < 0)
            return;
        // The focus leaves the list before supplierTaken hides its panel. Qt would otherwise hand
        // the focus of a vanishing control to the next one in its own order.
        txtDespesa->setFocus(Qt::OtherFocusReason);
        supplierTaken();
    };
    suppliers.keyPress = shell::onEnter(supplierEnter);
    suppliers.gotFocus = [this] { setBackColor(ListProv, FocusBackColor); };
    // Leaving the list by Tab or the mouse counts as Enter: the chosen supplier is taken and the
    // focus goes to the account field when that is visible.
    suppliers.lostFocus = [this, supplierEnter] {
        supplierEnter();
        setBackColor(ListProv, White);
    };

    // Unlike the supplier list, Enter with no account chosen stays in the list. The same function
    // serves Enter, double click and leaving the list.
    const auto accountEnter = [this] {
        if (ListDespeses->listIndex() < 0)
            return;
        PanelDespeses->hide();
        txtDespesa->setText(ListDespeses->selectedText());
        if (txtdescripcio->isVisible())
            txtdescripcio->setFocus(Qt::OtherFocusReason);
    };
    ControlEvents &accounts = events(ListDespeses);
    accounts.dblClick = accountEnter;
    accounts.keyPress = shell::onEnter(accountEnter);
    accounts.gotFocus = [this] { setBackColor(ListDespeses, FocusBackColor); };
    accounts.lostFocus = [this, accountEnter] {
        accountEnter();
        setBackColor(ListDespeses, White);
    };
}

void FormCompres::wireNumber()
{
    ControlEvents &number = events(txtdescripcio);
    setHint(*this, txtdescripcio, 714);
    number.gotFocus = [this] {
        // Comes before the look back: a field the focus is sent back to, such as the supplier,
        // then raises its own list last and that list is the one seen.
        Mostra_PanelIVA();
        if (sendBack({txtMes, ifShown(txtProveidor), ifShown(txtDespesa)}, false))
            return;
        highlight(txtdescripcio, lblDescripcio);
    };
    number.lostFocus = [this] { setBackColor(txtdescripcio, White); };
    number.keyDown = upTo(txtDespesa);
    number.keyPress = shell::onEnter([this] {
        // A blank number becomes "-" because the later amount fields look back at this one and
        // would return the focus here as long as it was empty.
        if (txtdescripcio->text().isEmpty())
            txtdescripcio->setText(QStringLiteral("-"));
        txtTotal->setFocus(Qt::OtherFocusReason);
    });

    events(cmbSerie).gotFocus = [this] { Mostra_PanelIVA(); };
    // Choosing a series brings the focus back to the number, so the typing goes on from there.
    events(cmbSerie).click = [this] { txtdescripcio->setFocus(Qt::OtherFocusReason); };
}

void FormCompres::wireAmountRoad()
{
    // Total and withholding: entered, each looks back over the fields before it.
    const auto amountEntry = [this](QLineEdit *field, QLabel *caption, int hintId, std::function<bool()> lookBack) {
        setHint(*this, field, hintId);
        // The look back is copied into the handler, which is called long after this function has
        // returned.
        events(field).gotFocus = [this, field, caption, lookBack] {
            Mostra_PanelIVA();
            if (lookBack())
                return;
            highlight(field, caption);
        };
    };
    const auto beforeTotal = [this] {
        return sendBack({txtMes, ifShown(txtProveidor), ifShown(txtDespesa), txtdescripcio}, false);
    };
    amountEntry(txtTotal, lbltotal, 715, beforeTotal);
    // The || matters: once beforeTotal has moved the focus, the second sendBack is not run and
    // cannot move it again. With month and total both empty, the focus ends in the month.
    amountEntry(
        txtBaseIRPF, lblRetencio, 716, [this, beforeTotal] { return beforeTotal() || sendBack({txtTotal}, false); });
    amountEntry(txtTipus, lblRetencio, 717, [this, beforeTotal] {
        return beforeTotal() || sendBack({txtTotal, txtBaseIRPF}, false);
    });
    amountEntry(txtRetencio, lblRetencio, 718, [this, beforeTotal] {
        return beforeTotal() || sendBack({txtTotal, txtBaseIRPF, txtTipus}, false);
    });
    events(txtBaseIRPF).change = [this] { shell::dropNonAmount(txtBaseIRPF); };

    events(txtTotal).keyDown = upTo(txtdescripcio);
    // Enter in an empty total stays. Otherwise it leads to the rate combo, or straight to the
    // withholding base when the combo is not visible, as when fillReopened has hidden it.
    shell::wireAmountBox(*this, txtTotal, [this] {
        if (m_entry.amounts.total.text.isEmpty())
            return;
        formatBox(m_entry.amounts.total);
        (CmbIva->isVisible() ? static_cast<QWidget *>(CmbIva) : txtBaseIRPF)->setFocus(Qt::OtherFocusReason);
    });
}

void FormCompres::wireWithholdingRoad()
{
    ControlEvents &baseIRPF = events(txtBaseIRPF);
    // The combo is tested at each key press, as it may be shown or hidden between entries; upTo
    // would fix one target when wired.
    baseIRPF.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyUp)
            (CmbIva->isVisible() ? static_cast<QWidget *>(CmbIva) : txtTotal)->setFocus(Qt::OtherFocusReason);
    };
    // Enter in an empty withholding field writes 0 and stays; the rate takes no "-".
    const auto zeroOrOn
        = [this](QLineEdit *box, ShownAmount AmountFields::*field, bool isRate, const std::function<void()> &on) {
              // The amount is reached through a member pointer at the time of the key, so it is
              // the one the entry holds then, not one read when the window was wired.
              return [this, box, field, isRate, on] {
                  ShownAmount &amount = m_entry.amounts.*field;
                  // Only an empty text is stopped here. A lone "-" goes on, and in the withholding
                  // base it is the validate handler that keeps the focus.
                  if (amount.text.isEmpty()) {
                      box->setText(QStringLiteral("0")); // as typed: the withholding follows
                      return;
                  }
                  // The rate is left as typed: it has decimals of its own even in a year whose
                  // amounts are whole units.
                  if (!isRate)
                      formatBox(amount);
                  on();
              };
          };
    shell::wireAmountBox(*this, txtBaseIRPF,
        zeroOrOn(txtBaseIRPF, &AmountFields::baseIRPF, false, [this] { txtTipus->setFocus(Qt::OtherFocusReason); }));
    events(txtTipus).keyDown = upTo(txtBaseIRPF);
    shell::wireNumberBox(*this, txtTipus, zeroOrOn(txtTipus, &AmountFields::tipus, true, [this] {
        // With no rate chosen in the combo there is nothing to break the total down by, and the
        // figures are left alone.
        if (CmbIva->listIndex() >= 0)
            Desglossa_Total(CmbIva->currentText());
        txtRetencio->setFocus(Qt::OtherFocusReason);
    }));
    refuseKey(*this, txtTipus, '-');

    events(txtRetencio).keyDown = upTo(txtTipus);
    shell::wireAmountBox(*this, txtRetencio, [this] {
        formatBox(m_entry.amounts.retencio);
        if (CmbIva->listIndex() >= 0)
            Desglossa_Total(CmbIva->currentText());
        // With the treasury active the bank comes next, also in a shop year, and the save waits
        // for Enter there. Without it, a shop year saves at once and another year goes on to the
        // first base.
        if (shell::app().company.TresoreriaActiva)
            ListEntitats->setFocus(Qt::OtherFocusReason);
        else if (shell::app().year.isShop())
            GrabaApunt();
        else
            PanelIVA->focusFirstBase();
    });
}

void FormCompres::wireAmountChecks()
{
    ControlEvents &total = events(txtTotal);
    // The flag is not touched, so the total can be left whatever it holds. A rate is chosen first,
    // as the breakdown takes the combo's text.
    total.validate = [this](bool &) {
        if (CmbIva->listIndex() < 0)
            CmbIva->setListIndex(0);
        Desglossa_Total(CmbIva->currentText());
    };
    total.lostFocus = [this] {
        formatBox(m_entry.amounts.total);
        setBackColor(txtTotal, White);
    };

    // The withholding fields: left blank or "-" they keep the focus; left
    // otherwise, the withholding is base x rate / 100 again.
    for (auto [field, amount] :
        {std::pair {txtBaseIRPF, &AmountFields::baseIRPF}, std::pair {txtRetencio, &AmountFields::retencio}}) {
        ControlEvents &e = events(field);
        e.validate = [this, amount](bool &Cancel) {
            // Formatted first, so the test below reads the text as it will stand in the box. The
            // rate has no such check and may be left blank.
            formatBox(m_entry.amounts.*amount);
            if ((m_entry.amounts.*amount).blankOrMinus())
                Cancel = true;
        };
        e.lostFocus = [this, field, amount] {
            // A field held by validate keeps its colour and its hint; both are cleared only once
            // it is left with an amount.
            if ((m_entry.amounts.*amount).blankOrMinus())
                return;
            Calcula_Retencio();
            statusPanels().setText(StatusPanels::Hint, QString());
            setBackColor(field, White);
        };
    }
    ControlEvents &rate = events(txtTipus);
    rate.lostFocus = [this] { setBackColor(txtTipus, White); };
    rate.change = [this] {
        // As the rate is typed: the window's own writing of the entry computes nothing.
        if (m_showing)
            return;
        purchases::liveWithholding(shell::app().year, m_entry.amounts);
        showAmounts();
    };
}

void FormCompres::wireRate()
{
    // The rate of the breakdown: "Otros" and no choice never stay chosen.
    const auto firstItemUnlessRate = [this] {
        // The test goes by position, so "Otros" must stay the sixth line: 5 and -1 become 0, while
        // 3 stays 3. A line added before it calls for a new number here.
        const int i = CmbIva->listIndex();
        if (i < 0 || i == 5)
            CmbIva->setListIndex(0);
    };
    CmbIva->setDropsOnArrival(true);
    ControlEvents &rate = events(CmbIva);
    rate.gotFocus = [this] {
        Mostra_PanelIVA();
        if (CmbIva->listIndex() < 0)
            CmbIva->setListIndex(0);
        highlight(CmbIva, lblcmbIVA);
    };
    rate.keyPress = shell::onEnter([this] {
        CmbIva->hidePopup();
        // A total not yet typed or equal to zero sends the focus back to it with a beep, since a
        // rate alone gives no breakdown.
        const std::optional<text::Currency> &total = m_entry.amounts.total.value;
        if (!total || total->isZero()) {
            beep();
            txtTotal->setFocus(Qt::OtherFocusReason);
            return;
        }
        txtBaseIRPF->setFocus(Qt::OtherFocusReason);
    });
    // The choice is put right before the breakdown reads the text; the other way round, "Otros"
    // would be passed as a rate.
    rate.validate = [this, firstItemUnlessRate](bool &) {
        firstItemUnlessRate();
        Desglossa_Total(CmbIva->currentText());
    };
    rate.lostFocus = [this, firstItemUnlessRate] {
        firstItemUnlessRate();
        setBackColor(CmbIva, White);
        setBold(lblcmbIVA, false);
    };
}

void FormCompres::wireBank()
{
    // Its caption is the frame's title, which the combo must not take bold from.
    QFont plain = ListEntitats->font();
    plain.setBold(false);
    ListEntitats->setFont(plain);
    ListEntitats->setDropsOnArrival(true);
    ControlEvents &bank = events(ListEntitats);
    // The caption is a frame's title and not a label, so the colour and the bold are set here one
    // by one, and lostFocus undoes both.
    bank.gotFocus = [this] {
        NEGRETES();
        setBackColor(ListEntitats, FocusBackColor);
        setBold(FrameTesoreria, true);
    };
    bank.click = [this] { bankClicked(*this, *txtDia, *ListEntitats); };
    const auto bankEnter = [this] {
        ListEntitats->hidePopup();
        // A rate shown is a rate chosen: the combo takes no typed text.
        if (!CmbIva->currentText().isEmpty())
            Desglossa_Total(CmbIva->currentText());
        // A shop year has no bases to fill in by hand, and the entry is saved from here. In
        // another year the road goes on in the VAT panel, at a base picked with the year's
        // IVACompres.
        if (shell::app().year.isShop())
            GrabaApunt();
        else
            PanelIVA->focusFirstRatedBase(shell::app().year.IVACompres);
    };
    bank.dblClick = bankEnter;
    bank.keyPress = shell::onEnter(bankEnter);
    bank.lostFocus = [this] {
        setBackColor(ListEntitats, White);
        setBold(FrameTesoreria, false);
    };
}

} // namespace purchases
