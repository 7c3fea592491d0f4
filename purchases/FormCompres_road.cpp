// The typing road of the received-invoice window: where Enter and the arrows
// lead from each field, what a field looks back at when it is entered, the
// filters run while typing, the default month and the month lock.
#include "purchases/FormCompres.h"
#include "purchases/entry_window.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "purchases/purchase_amounts.h"
#include "shell/amounts.h"
#include "shell/entry_date.h"
#include "shell/general.h"
#include "shell/month_locks.h"
#include "shell/state.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace forms;
using strings::str;
using purchases::detail::blankOrMinus;

namespace {

// A key code, so it is compared in the slots' keyDown; their keyPress sees the same key as the
// character '+' and tests for it apart.
constexpr int kKeypadPlus = 107;

// The first field of the list with an empty text takes the focus instead.
bool sendBack(std::initializer_list<QLineEdit *> fields, bool withBeep)
{
    // List order decides: of several empty fields the earliest takes the focus, and the rest are
    // not looked at. Null entries are skipped, which is how ifShown leaves a hidden field out. A
    // true result means the focus has moved, so the calling gotFocus must return without
    // highlighting its own field.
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
    // Asks for the field's own hidden state: a hidden panel around it does not by itself make it
    // count as hidden.
    return f->isHidden() ? nullptr : f;
}

} // namespace

// Checks day and month as one date. Enter in the month calls it with moving true; the month's
// lostFocus calls it with false, because there the user has already picked where to go. An empty
// month returns at once, so leaving the field unfilled brings no message.
void FormCompres::Verifica_Mes(bool moving)
{
    if (txtMes->text().isEmpty())
        return;
    const shell::EntryDateCheck date = shell::checkEntryDate(
        txtDia->text(), txtMes->text(), shell::app().year.Exercici.toInt(), shell::isMonthLocked);
    if (date.date.isNull()) {
        beep();
        MsgBox(str(619), vbOKOnly + vbCritical);
        // Cleared before the focus is moved. In the refusals, a lostFocus of the month that
        // follows finds it empty and returns, so the same message is not given twice.
        txtMes->clear();
        txtMes->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Written before acceptance is tested, so a real date that is then refused is still the one
    // shown in the label.
    lblFecha->setText(date.date.toDisplay());
    // The date exists but the entry may not use it, so day and month both go and typing restarts
    // at the day. With no date at all, above, the day is kept.
    if (!date.accepted()) {
        MsgBox(str(622), vbOKOnly + vbInformation);
        txtMes->clear();
        txtDia->clear();
        txtDia->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (moving)
        txtProveidor->setFocus(Qt::OtherFocusReason);
}

// Installs the handlers that make up the road. They outlive this call, so the local helpers are
// captured by copy. A handler sets KeyAscii or KeyCode to 0 when it has consumed the key.
void FormCompres::wireRoad()
{
    const auto dayFilter = [](QLineEdit *f) {
        const QString t = f->text();
        if (t.isEmpty())
            return;
        // One or two characters are the limit, and a bad text is wiped whole rather than trimmed:
        // "123" leaves an empty field and a beep.
        if (!shell::Es_Import(t) || t.size() >= 3) {
            beep();
            f->clear();
        }
    };
    // Unlike the day filter it makes no sound and sets no length limit.
    const auto amountFilter = [](QLineEdit *f) {
        if (!f->text().isEmpty() && !shell::Es_Import(f->text()))
            f->clear();
    };
    const auto format = [](QLineEdit *f) { f->setText(shell::formatAmountText(f->text())); };
    const auto hint = [this](QWidget *w, int id) { events(w).hint = str(id); };
    // Builds a keyDown handler with a fixed target. isVisible also takes the parents into account,
    // so Up does nothing when the target sits in a hidden panel.
    const auto up = [](QWidget *to) {
        return [to](int &KeyCode, int) {
            if (KeyCode == vbKeyUp && to->isVisible())
                to->setFocus(Qt::OtherFocusReason);
        };
    };

    // Day.
    ControlEvents &day = events(txtDia);
    hint(txtDia, 710);
    day.gotFocus = [this] {
        // Both empty means no entry has been started. Once the day is accepted the caption is
        // filled, so coming back to the day does not call enterGroup again.
        if (lblproces->caption().isEmpty() && txtDia->text().isEmpty())
            enterGroup();
        highlight(txtDia, lblDia);
    };
    day.keyUp = [this, dayFilter](int &, int) { dayFilter(txtDia); };
    day.lostFocus = [this] { setBackColor(txtDia, White); };
    day.keyPress = [this](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn)
            return;
        KeyAscii = 0;
        bool whole = false;
        const int dayNumber = txtDia->text().toInt(&whole);
        // An empty day or a whole number above 31 beeps and keeps its text, so "32" can be
        // corrected in place. A text that is no whole number falls to the next test and is
        // cleared. The date itself is checked later, together with the month.
        if (txtDia->text().isEmpty() || (whole && dayNumber > 31)) {
            beep();
            return;
        }
        if (!whole) {
            txtDia->clear();
            beep();
            return;
        }
        // A reopened entry keeps the caption it already has; only a new one is announced here.
        if (!modifying()) {
            statusPanels().setText(StatusPanels::Status, str(623));
            lblproces->setCaption(str(623));
        }
        doEvents();
        txtMes->setFocus(Qt::OtherFocusReason);
    };

    // Month.
    ControlEvents &month = events(txtMes);
    hint(txtMes, 711);
    month.gotFocus = [this] {
        if (sendBack({txtDia}, true))
            return;
        // When onlyOpenMonth gives a month, it replaces whatever the field held, on every entry
        // into it.
        if (const std::optional<int> open = shell::onlyOpenMonth())
            txtMes->setText(QString::number(*open));
        highlight(txtMes, lblMes);
        toFront(FrameList);
        toFront(ListRegistres);
    };
    month.keyUp = [this, dayFilter](int &, int) { dayFilter(txtMes); };
    month.keyDown = up(txtDia);
    month.keyPress = [this](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn || txtMes->text().isEmpty())
            return;
        KeyAscii = 0;
        Verifica_Mes(true);
    };
    // Covers leaving by mouse or Tab, which Enter's check would miss. After Enter it simply runs a
    // second time.
    month.lostFocus = [this] {
        Verifica_Mes(false);
        setBackColor(txtMes, White);
    };

    // Supplier and account with their lists.
    const auto searchField = [this, hint, up](QLineEdit *field, QLabel *caption, ListBox *list, QGroupBox *panel,
                                 QWidget *back, QLineEdit *next, int hintId, bool lookAtSlots) {
        hint(field, hintId);
        ControlEvents &e = events(field);
        // The two fields look back in a different order. With the day empty and a shown base
        // blank, entering the supplier leads to the base, while entering the account leads to the
        // day with a beep.
        e.gotFocus = [=, this] {
            if (lookAtSlots && field == txtProveidor && lookAtVatSlots())
                return;
            if (sendBack({txtDia, txtMes}, true))
                return;
            if (lookAtSlots && field == txtDespesa && lookAtVatSlots())
                return;
            highlight(field, caption);
            panel->show();
            panel->raise();
        };
        e.lostFocus = [=, this] { setBackColor(field, White); };
        e.keyDown = [=](int &KeyCode, int Shift) {
            if (KeyCode == vbKeyDown) {
                if (list->listIndex() + 1 < list->count())
                    list->setListIndex(list->listIndex() + 1);
                list->setFocus(Qt::OtherFocusReason);
            } else if (KeyCode == vbKeyRight) {
                list->setFocus(Qt::OtherFocusReason);
            } else {
                up(back)(KeyCode, Shift);
            }
        };
        e.keyPress = [=](int &KeyAscii) {
            if (KeyAscii != vbKeyReturn)
                return;
            KeyAscii = 0;
            if (list->listIndex() < 0)
                return; // only a name of the list is taken
            // Among these handlers only an accepted Enter closes the panel. Losing the focus
            // leaves it open, since Down and Right pass the focus to the list.
            panel->hide();
            field->setText(list->selectedText());
            next->setFocus(Qt::OtherFocusReason);
        };
    };
    // The road runs month, supplier, account, invoice number: the fifth argument is where Up leads
    // and the sixth where Enter leads.
    searchField(txtProveidor, lblProveidor, ListProv, PanelProveidors, txtMes, txtDespesa, 712, true);
    searchField(txtDespesa, lblDespesa, ListDespeses, PanelDespeses, txtProveidor, txtdescripcio, 713, true);

    // Invoice number.
    ControlEvents &number = events(txtdescripcio);
    hint(txtdescripcio, 714);
    number.gotFocus = [this] {
        Mostra_PanelIVA();
        // The day is not listed: an empty month takes the focus, and its own gotFocus passes it on
        // to an empty day.
        if (sendBack({txtMes, ifShown(txtProveidor), ifShown(txtDespesa)}, false))
            return;
        highlight(txtdescripcio, lblDescripcio);
    };
    number.lostFocus = [this] { setBackColor(txtdescripcio, White); };
    number.keyDown = up(txtDespesa);
    number.keyPress = [this](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn)
            return;
        KeyAscii = 0;
        // sendBack looks for empty texts, so the dash lets the later fields accept an invoice
        // without a number instead of returning here.
        if (txtdescripcio->text().isEmpty())
            txtdescripcio->setText(QStringLiteral("-"));
        txtTotal->setFocus(Qt::OtherFocusReason);
    };

    // Total and withholding: each looks back over the fields before it.
    const auto amountEntry = [this, hint](QLineEdit *field, QLabel *caption, int hintId,
                                 std::function<bool()> lookBack) {
        hint(field, hintId);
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
    // Each field's list adds the ones just before it. The || stops at the first gap, so the focus
    // moves once and to the earliest: with total and rate both empty, entering txtRetencio leads
    // to the total.
    amountEntry(txtBaseIRPF, lblRetencio, 716, [this, beforeTotal] { return beforeTotal() || sendBack({txtTotal}, false); });
    amountEntry(txtTipus, lblRetencio, 717,
        [this, beforeTotal] { return beforeTotal() || sendBack({txtTotal, txtBaseIRPF}, false); });
    amountEntry(txtRetencio, lblRetencio, 718,
        [this, beforeTotal] { return beforeTotal() || sendBack({txtTotal, txtBaseIRPF, txtTipus}, false); });
    for (QLineEdit *f : {txtTotal, txtBaseIRPF, txtTipus, txtRetencio})
        events(f).keyUp = [f, amountFilter](int &, int) { amountFilter(f); };
    // The extra filter on change catches text that arrives without a key. Clearing raises no
    // endless loop, because the filter ignores an empty text.
    events(txtBaseIRPF).change = [this, amountFilter] { amountFilter(txtBaseIRPF); };

    ControlEvents &total = events(txtTotal);
    total.keyDown = up(txtdescripcio);
    total.keyPress = [this, format](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn) {
            shell::Separador_Decimal(KeyAscii);
            return;
        }
        KeyAscii = 0;
        if (txtTotal->text().isEmpty())
            return;
        format(txtTotal);
        (CmbIva->isVisible() ? static_cast<QWidget *>(CmbIva) : txtBaseIRPF)->setFocus(Qt::OtherFocusReason);
    };
    ControlEvents &baseIRPF = events(txtBaseIRPF);
    // The target is chosen when the key is pressed, mirroring Enter in the total: the VAT combo
    // when visible, otherwise the total. A handler from up has one fixed target and could not do
    // this.
    baseIRPF.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyUp)
            (CmbIva->isVisible() ? static_cast<QWidget *>(CmbIva) : txtTotal)->setFocus(Qt::OtherFocusReason);
    };
    // Enter in an empty withholding field writes 0 and stays.
    const auto zeroOrOn = [this, format](QLineEdit *field, const std::function<void()> &on) {
        // Two presses are needed on an empty field: the first writes 0, the second goes on. The
        // rate field differs twice: a minus is swallowed, and its text is not formatted as an
        // amount. The on step is copied, since the function passed in is a temporary.
        return [field, on, format](int &KeyAscii) {
            if (KeyAscii != vbKeyReturn) {
                if (!(field->objectName() == QLatin1String("txtTipus") && KeyAscii == '-'))
                    shell::Separador_Decimal(KeyAscii);
                else
                    KeyAscii = 0;
                return;
            }
            KeyAscii = 0;
            if (field->text().isEmpty()) {
                field->setText(QStringLiteral("0"));
                return;
            }
            if (field->objectName() != QLatin1String("txtTipus"))
                format(field);
            on();
        };
    };
    baseIRPF.keyPress = zeroOrOn(txtBaseIRPF, [this] { txtTipus->setFocus(Qt::OtherFocusReason); });
    ControlEvents &rate = events(txtTipus);
    rate.keyDown = up(txtBaseIRPF);
    rate.keyPress = zeroOrOn(txtTipus, [this] {
        if (CmbIva->listIndex() >= 0)
            Desglossa_Total(CmbIva->currentText());
        txtRetencio->setFocus(Qt::OtherFocusReason);
    });
    ControlEvents &withheld = events(txtRetencio);
    withheld.keyDown = up(txtTipus);
    withheld.keyPress = [this, format](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn) {
            shell::Separador_Decimal(KeyAscii);
            return;
        }
        KeyAscii = 0;
        format(txtRetencio);
        // Run again after the rate's own run, as the withheld amount may have been changed by
        // hand. With no VAT line chosen there is no text to pass.
        if (CmbIva->listIndex() >= 0)
            Desglossa_Total(CmbIva->currentText());
        // Treasury is tested first, so a shop with treasury active goes to the bank list instead
        // of saving at once. With neither, and no base shown, the focus stays here.
        const bool treasury = shell::app().company.TresoreriaActiva;
        if (treasury) {
            ListEntitats->setFocus(Qt::OtherFocusReason);
        } else if (shell::app().year.isShop()) {
            GrabaApunt();
        } else if (QLineEdit *first = nextShownBase(0)) {
            toFront(PanelIVA);
            first->setFocus(Qt::OtherFocusReason);
        }
    };

    // The VAT slots: Enter goes on to the next shown base, after the last it saves.
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        for (QLineEdit *f : {txtBase[k], txtIVA[k]}) {
            const bool isBase = f == txtBase[k];
            hint(f, isBase ? 719 : 724);
            ControlEvents &e = events(f);
            e.keyUp = [f, amountFilter](int &, int) { amountFilter(f); };
            e.keyDown = [this, i, isBase](int &KeyCode, int) {
                if (KeyCode == kKeypadPlus) {
                    KeyCode = 0;
                    return;
                }
                if (KeyCode != vbKeyUp)
                    return;
                // Up from a quota goes to its own base; from a base it goes to the nearest shown
                // base before it. With slots 0 and 2 shown, base 2 leads to base 0, passing over
                // quota 0.
                if (!isBase) {
                    txtBase[static_cast<std::size_t>(i)]->setFocus(Qt::OtherFocusReason);
                    return;
                }
                if (QLineEdit *before = previousShownBase(i)) {
                    before->setFocus(Qt::OtherFocusReason);
                    return;
                }
                (shell::app().company.TresoreriaActiva ? static_cast<QWidget *>(ListEntitats) : txtRetencio)
                    ->setFocus(Qt::OtherFocusReason);
            };
            e.keyPress = [this, f, i, isBase, format](int &KeyAscii) {
                if (KeyAscii == '+') {
                    KeyAscii = 0;
                    return;
                }
                shell::Separador_Decimal(KeyAscii);
                if (KeyAscii != vbKeyReturn)
                    return;
                KeyAscii = 0;
                if (f->text().isEmpty())
                    return;
                format(f);
                // The search starts at the following slot from base and quota alike, so Enter in
                // base 0 goes to base 1 and not to quota 0. With only slots 0 and 1 shown, Enter
                // in slot 1 finds none and the save follows.
                if (QLineEdit *next = nextShownBase(i + 1)) {
                    next->setFocus(Qt::OtherFocusReason);
                    return;
                }
                if (txtBase[3]->text() == QLatin1String("-"))
                    return;
                if (isBase)
                    leaveBase(3);
                else
                    leaveQuota(3, false);
                // Disabled before the pending events run, so keys and clicks already queued cannot
                // change the entry just ahead of the save.
                setEnabled(false);
                doEvents();
                GrabaApunt();
                setEnabled(true); // a refused save leaves the window usable
            };
        }
    }
}

// The search includes from itself. A from of 4, as the last slot passes, skips the loop and gives
// null.
QLineEdit *FormCompres::nextShownBase(int from) const
{
    for (int j = from; j < 4; ++j) {
        if (!txtBase[static_cast<std::size_t>(j)]->isHidden())
            return txtBase[static_cast<std::size_t>(j)];
    }
    return nullptr;
}

// The search excludes slot itself, so slot 0 gives null.
QLineEdit *FormCompres::previousShownBase(int slot) const
{
    for (int j = slot - 1; j >= 0; --j) {
        if (!txtBase[static_cast<std::size_t>(j)]->isHidden())
            return txtBase[static_cast<std::size_t>(j)];
    }
    return nullptr;
}

// Walks the slots in order and stops at the first shown base that is blank or a minus, giving it
// the focus. True means the focus has moved and the caller must return.
bool FormCompres::lookAtVatSlots()
{
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (blankOrMinus(txtBase[k]->text()) && !txtBase[k]->isHidden()) {
            leaveBase(i);
            toFront(PanelIVA);
            txtBase[k]->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // A quota gap is settled without stopping the walk. With quota 0 and base 1 both blank,
        // leaveQuota runs for slot 0 and then base 1 takes the focus.
        if (blankOrMinus(txtIVA[k]->text()) && !txtIVA[k]->isHidden())
            leaveQuota(i, false);
    }
    return false;
}
