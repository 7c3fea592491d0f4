// What the received-invoice window does with its keys, its toolbar, its
// pickers and its amount fields.
#include "purchases/FormCompres.h"
#include "purchases/entry_window.h"

#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "platform/strings/strings.h"
#include "purchases/purchase_amounts.h"
#include "shell/amounts.h"
#include "shell/general.h"
#include "shell/help.h"
#include "shell/state.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

using namespace forms;
using strings::str;
using purchases::detail::blankOrMinus;
using purchases::detail::setBold;
using purchases::detail::bankClicked;
using purchases::detail::followTyped;
using purchases::detail::wireEntryKeys;

namespace {

// Value of OrigenApunt that makes Esc and the toolbar's close cancel directly. Once lblOrdre gets
// a non-empty caption, OrigenApunt is emptied and both clear the window first.
const QString kAqui = QStringLiteral("aqui");
const QString kHelpKey = QStringLiteral("Compras");

} // namespace

// Connects every handler of the window once its controls exist. The shared keys, the log, the OK
// button and the order label are wired here; the pickers, the amount fields and the rest are left
// to the three calls at the end.
void FormCompres::wireEvents()
{
    // Esc cancels at once only for an entry begun here whose data panel is showing. In any other
    // state, such as the group chooser still in front or an invoice reopened from elsewhere,
    // Neteja runs before Cancela_Apunt, so the cancel works on a cleared window.
    const auto escape = [this] {
        if (OrigenApunt == kAqui && !PanelDades->isHidden()) {
            Cancela_Apunt();
        } else {
            Neteja();
            Cancela_Apunt();
        }
    };
    wireEntryKeys(
        *this, Toolbar1, kHelpKey, escape, [this] { GrabaApunt(); }, [this](const QString &key) { runToolbar(key); });
    events(ListRegistres).click = [this] { logClicked(ListRegistres->mouseRow(), ListRegistres->mouseCol()); };
    // List indexes count from zero, so index 1 is the second group. The choice has to be made
    // before enterGroup, which opens the data panel on the group chosen.
    events(btnok).click = [this] {
        // No group shown: the second, not the first.
        if (ComboOP->currentText().isEmpty())
            ComboOP->setListIndex(1);
        enterGroup();
    };
    // Emptying the caption leaves OrigenApunt as it was; only a non-empty caption changes which
    // way Esc and close go.
    events(lblOrdre).change = [this] {
        // A saved invoice written in from elsewhere: reopened from another window.
        if (!lblOrdre->caption().isEmpty())
            OrigenApunt.clear();
    };

    wirePickers();
    wireAmountFields();
    wireRoad();
}

// Any key other than "Ayuda" and "Guardar" counts as close, so a button added to the toolbar needs
// its own branch here or it will cancel the entry.
void FormCompres::runToolbar(const QString &key)
{
    if (key == QLatin1String("Ayuda")) {
        shell::Obre_Ajuda(kHelpKey, shell::vbMaximizedFocus);
    } else if (key == QLatin1String("Guardar")) {
        // The box has only an OK button: it informs and cannot be used to decline. The save runs
        // as soon as it is dismissed.
        MsgBox(str(6641), vbOKOnly + vbInformation);
        // The same save that the keyboard and, in a shop's year, the bank combo reach.
        GrabaApunt();
    } else if (OrigenApunt == kAqui || lblOrdre->caption().isEmpty()) {
        // Close asks about the order caption where Esc asks about the data panel: with no caption
        // there is no reopened invoice to clear away, so the cancel alone is enough.
        Cancela_Apunt();
    } else {
        Neteja();
        Cancela_Apunt();
    }
}

void FormCompres::wirePickers()
{
    // The group.
    ControlEvents &group = events(ComboOP);
    group.click = [this] {
        fillAccounts(true);
    };
    // Opening the list with nothing chosen selects the second group, as the OK button does, so
    // Enter straight away has a group to work on.
    group.gotFocus = [this] {
        ComboOP->dropDown();
        if (ComboOP->listIndex() < 0)
            ComboOP->setListIndex(1);
    };
    group.keyPress = [this](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn)
            return;
        // Zeroing KeyAscii swallows the Return, so the control does not handle it as well. The
        // other Enter handlers here do the same.
        KeyAscii = 0;
        ComboOP->hidePopup();
        enterGroup();
    };

    // The supplier and account lists follow what is typed.
    events(txtProveidor).change = [this] { followTyped(*ListProv, txtProveidor->text()); };
    events(txtDespesa).change = [this] { followTyped(*ListDespeses, txtDespesa->text()); };
    // A supplier taken from the list: its name in the field, on to the account.
    const auto supplierTaken = [this] {
        // With no row selected, the supplier text stays as typed and the panel stays open.
        if (ListProv->listIndex() < 0)
            return;
        PanelProveidors->hide();
        txtProveidor->setText(ListProv->selectedText());
        txtDespesa->setFocus(Qt::OtherFocusReason);
    };
    ControlEvents &suppliers = events(ListProv);
    // Moving the focus makes the list lose it, and its lostFocus handler takes the supplier too.
    // The second call then writes the same name again, so the repeat changes nothing.
    suppliers.dblClick = [this, supplierTaken] {
        if (ListProv->listIndex() < 0)
            return;
        txtDespesa->setFocus(Qt::OtherFocusReason);
        supplierTaken();
    };
    const auto supplierEnter = [this, supplierTaken] {
        if (txtDespesa->isVisible())
            txtDespesa->setFocus(Qt::OtherFocusReason);
        supplierTaken();
    };
    suppliers.keyPress = [supplierEnter](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn)
            return;
        KeyAscii = 0;
        supplierEnter();
    };
    suppliers.gotFocus = [this] { setBackColor(ListProv, FocusBackColor); };
    // Leaving the list by Tab or mouse counts as Enter: the selected supplier is taken and, when
    // the account box is visible, the focus goes there even if another field was clicked.
    suppliers.lostFocus = [this, supplierEnter] {
        supplierEnter();
        setBackColor(ListProv, White);
    };

    // Shared by double click, Enter and loss of focus, so leaving the list also takes the selected
    // account. With no row selected nothing happens and the typed account stays.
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
    accounts.keyPress = [accountEnter](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn)
            return;
        KeyAscii = 0;
        accountEnter();
    };
    accounts.gotFocus = [this] { setBackColor(ListDespeses, FocusBackColor); };
    accounts.lostFocus = [this, accountEnter] {
        accountEnter();
        setBackColor(ListDespeses, White);
    };

    // The bank: its caption is the frame's title, which the combo must not take bold from.
    QFont plain = ListEntitats->font();
    // In Qt a weight set on the child itself wins over the one inherited from its parent, so the
    // frame can turn bold on focus while the combo stays plain.
    plain.setBold(false);
    ListEntitats->setFont(plain);
    ControlEvents &bank = events(ListEntitats);
    bank.gotFocus = [this] {
        ListEntitats->dropDown();
        // The reset comes before the colour and the bold title; run after them, it would wipe the
        // highlight just set.
        NEGRETES();
        setBackColor(ListEntitats, FocusBackColor);
        setBold(FrameTesoreria, true);
    };
    bank.click = [this] { bankClicked(*this, *txtDia, *ListEntitats); };
    // Ends the data panel. The breakdown is redone first, so a shop's year, which saves straight
    // from here, saves amounts that match the rate shown.
    const auto bankEnter = [this] {
        ListEntitats->hidePopup();
        // A rate shown is a rate chosen: the combo takes no typed text.
        if (!CmbIva->currentText().isEmpty())
            Desglossa_Total(CmbIva->currentText());
        if (shell::app().year.isShop()) {
            GrabaApunt();
            return;
        }
        const shell::OpenYear &year = shell::app().year;
        // The focus goes to the first slot whose IVACompres is not zero: with 0, 21, 10 and 4 it
        // lands on txtBase[1]. If all are zero, the focus stays on the bank and nothing is saved.
        for (std::size_t i = 0; i < txtBase.size(); ++i) {
            if (!year.IVACompres[i].isZero()) {
                toFront(PanelIVA);
                txtBase[i]->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    };
    bank.dblClick = bankEnter;
    bank.keyPress = [bankEnter](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn)
            return;
        KeyAscii = 0;
        bankEnter();
    };
    bank.lostFocus = [this] {
        setBackColor(ListEntitats, White);
        setBold(FrameTesoreria, false);
    };

    // The rate of the breakdown: "Otros" and no choice never stay chosen.
    const auto firstItemUnlessRate = [this] {
        // Index 5 is the sixth item, "Otros". Both it and -1 (no choice) fall back to item 0,
        // while 1 to 4 are kept.
        const int i = CmbIva->listIndex();
        if (i < 0 || i == 5)
            CmbIva->setListIndex(0);
    };
    ControlEvents &rate = events(CmbIva);
    rate.gotFocus = [this] {
        Mostra_PanelIVA();
        CmbIva->dropDown();
        if (CmbIva->listIndex() < 0)
            CmbIva->setListIndex(0);
        highlight(CmbIva, lblcmbIVA);
    };
    rate.keyPress = [this](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn)
            return;
        KeyAscii = 0;
        CmbIva->hidePopup();
        // An unreadable total gives an empty optional and is refused like a zero one, with a beep
        // and the focus back on the total. A negative total passes.
        const std::optional<text::Currency> total = shell::readAmount(txtTotal->text());
        if (!total || total->isZero()) {
            beep();
            txtTotal->setFocus(Qt::OtherFocusReason);
            return;
        }
        txtBaseIRPF->setFocus(Qt::OtherFocusReason);
    };
    // The choice is settled before the breakdown, which therefore never gets the text of "Otros"
    // from here. The unnamed flag is left alone, so the combo can always be left.
    rate.validate = [this, firstItemUnlessRate](bool &) {
        firstItemUnlessRate();
        Desglossa_Total(CmbIva->currentText());
    };
    rate.lostFocus = [this, firstItemUnlessRate] {
        firstItemUnlessRate();
        setBackColor(CmbIva, White);
        setBold(lblcmbIVA, false);
    };

    events(cmbSerie).gotFocus = [this] { Mostra_PanelIVA(); };
    events(cmbSerie).click = [this] { txtdescripcio->setFocus(Qt::OtherFocusReason); };

    ControlEvents &due = events(DtVencimiento);
    due.gotFocus = [this] { setBackColor(DtVencimiento, FocusBackColor); };
    // The focus may sit in a child of the date control, hence the ancestor test. A date set while
    // the focus is elsewhere does not colour the field.
    due.change = [this] {
        if (DtVencimiento->isAncestorOf(focusWidget()))
            setBackColor(DtVencimiento, FocusBackColor);
    };
    due.lostFocus = [this] { setBackColor(DtVencimiento, White); };
}

void FormCompres::wireAmountFields()
{
    // A "." or "," typed gives the configured decimal key.
    const auto decimalKey = [](int &KeyAscii) { shell::Separador_Decimal(KeyAscii); };

    // Base and quota of a slot share one index, captured by value because the handlers outlive the
    // loop. Qt's textEdited fires for typing but not for setText, so a base written by code leaves
    // m_brokenDown as it is.
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        QLineEdit *base = txtBase[k];
        QLineEdit *quota = txtIVA[k];
        ControlEvents &b = events(base);
        b.keyPress = decimalKey;
        b.gotFocus = [this, base] { highlight(base, nullptr); };
        // A base cannot be left empty: the VAT panel comes up and the base keeps the focus.
        b.validate = [this, base](bool &Cancel) {
            if (!blankOrMinus(base->text()))
                return;
            toFront(PanelIVA);
            Cancel = true;
        };
        b.lostFocus = [this, i] { leaveBase(i); };
        // A base the user types gets its own quota again.
        connect(base, &QLineEdit::textEdited, this, [this, k] { m_brokenDown[k] = false; });
        ControlEvents &q = events(quota);
        q.keyPress = decimalKey;
        q.gotFocus = [this, quota] { highlight(quota, nullptr); };
        // leaveQuota serves both validation and loss of focus, and its flag tells them apart.
        // Unlike a base, a quota does not hold the focus through Cancel.
        q.validate = [this, i](bool &) { leaveQuota(i, true); };
        q.lostFocus = [this, i] { leaveQuota(i, false); };
    }

    ControlEvents &total = events(txtTotal);
    total.keyPress = decimalKey;
    total.gotFocus = [this] { highlight(txtTotal, lbltotal); };
    total.validate = [this](bool &) {
        // The breakdown works from the chosen item's text, so a missing choice becomes item 0
        // first. "Otros" is not replaced here, only in the rate combo's own handlers.
        if (CmbIva->listIndex() < 0)
            CmbIva->setListIndex(0);
        Desglossa_Total(CmbIva->currentText());
    };
    total.lostFocus = [this] {
        txtTotal->setText(shell::formatAmountText(txtTotal->text()));
        setBackColor(txtTotal, White);
    };

    // The withholding fields: left blank or "-" they keep the focus; left
    // otherwise, the withholding is base x rate / 100 again.
    for (QLineEdit *field : {txtBaseIRPF, txtRetencio}) {
        ControlEvents &e = events(field);
        e.keyPress = decimalKey;
        e.gotFocus = [this, field] { highlight(field, lblRetencio); };
        // The text is formatted before the test, so what decides is the text the field will show,
        // not the raw typing.
        e.validate = [this, field](bool &Cancel) {
            field->setText(shell::formatAmountText(field->text()));
            if (blankOrMinus(field->text()))
                Cancel = true;
        };
        e.lostFocus = [this, field] {
            // A field that validation held back keeps its highlight and the status hint, and
            // nothing is recalculated from a blank.
            if (blankOrMinus(field->text()))
                return;
            Calcula_Retencio();
            statusPanels().setText(StatusPanels::Hint, QString());
            setBackColor(field, White);
        };
    }
    ControlEvents &rate = events(txtTipus);
    // A minus sign is dropped as it is typed, so a negative rate cannot be keyed in; other keys
    // get the usual decimal conversion.
    rate.keyPress = [](int &KeyAscii) {
        if (KeyAscii == '-')
            KeyAscii = 0;
        else
            shell::Separador_Decimal(KeyAscii);
    };
    rate.gotFocus = [this] { highlight(txtTipus, lblRetencio); };
    rate.lostFocus = [this] { setBackColor(txtTipus, White); };
    // Runs at each change of the rate, without waiting for the field to be left. The amounts are
    // worked on in a copy, and the window's fields change only when setAmountFields writes it
    // back.
    rate.change = [this] {
        purchases::AmountFields f = amountFields();
        purchases::liveWithholding(shell::app().year, f);
        setAmountFields(f);
    };
}
