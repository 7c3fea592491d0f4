/*
 * Keeps four pairs of base and quota boxes in step with the amounts of the entry its host holds.
 * Typing flows from box to entry through textChanged. Amounts that are formatted or computed go
 * into the entry first and are shown afterwards, so the box's change finds its own text already
 * there and reads nothing back. Leaving a base hands the amounts to the free leaveBase, with word
 * on whether the slot's quota must be kept. Enter and Up move over the bases that are not hidden,
 * and past either end control goes to the host.
 */
#include "purchases/purchase_vat_panel.h"

#include "platform/forms/building.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "purchases/entry_window.h"
#include "purchases/purchase_amounts.h"
#include "purchases/purchase_entry.h"
#include "shell/common/amount_box.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"
#include "shell/common/state.h"
#include "shell/settings/module_settings_company.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace purchases {

using namespace forms;
using namespace purchases::detail;
using strings::str;

namespace {

constexpr int kKeypadPlus = 107;

// The year is asked for at each call instead of being remembered, so reading and formatting follow
// the year set at that moment.
bool yearInWholeUnits()
{
    return wholeUnits(shell::app().year);
}

} // namespace

PurchaseVatPanel::PurchaseVatPanel(Form &window, Host &host)
    : QGroupBox(&window)
    , m_window(window)
    , m_host(host)
{
    // build comes first because the wiring reaches the controls through the pointers it fills. The
    // handlers ask the host for its entry when they run, not while the panel is being constructed.
    build();
    for (int i = 0; i < kSlots; ++i)
        wireSlot(i);
    wireDueDateAndClassification(window);
}

void PurchaseVatPanel::build()
{
    place(this, "PanelIVA", kRightLeft, kRightTop, kRightWidth, kRightHeight);
    // In front, it hides the other frames of its place whole.
    makeOpaque(this);

    Label2 = bold(label(this, "Label2", 120, 240, 5220, kRowHeight));
    Label4 = label(this, "Label4", 120, 540, 5220, kRowHeight);
    for (int i = 0; i < kSlots; ++i) {
        // Slots lie 400 apart: slot 0 at 960, slot 3 at 960 + 3 * 400 = 2160, which keeps it above
        // the due date frame at 2580.
        const int top = 960 + i * 400;
        const auto k = static_cast<std::size_t>(i);
        // Control names count from 1 and the arrays from 0: slot 2 gives "txtBase3".
        const auto name
            = [i](const char *array) { return QStringLiteral("%1%2").arg(QLatin1String(array)).arg(i + 1); };
        lblbase[k] = label(this, qPrintable(name("lblbase")), 120, top, 960, kRowHeight);
        txtBase[k] = field(this, qPrintable(name("txtBase")), 1080, top, 1740);
        lbliva[k] = label(this, qPrintable(name("lbliva")), 2940, top, 780, kRowHeight);
        txtIVA[k] = field(this, qPrintable(name("txtIVA")), 3720, top, 1620);
        lblbase[k]->setBuddy(txtBase[k]);
        // Each box read into the entry's slot as it changes, before its events see it.
        connect(txtBase[k], &QLineEdit::textChanged, this, [this, k](const QString &text) {
            // When showIn puts the entry's own text in the box, the two texts agree and the amount
            // stays as it is. Without this test it would be read again from the shown text and
            // could lose decimals that text does not show.
            ShownAmount &base = m_host.entry().amounts.base[k];
            if (text != base.text)
                base = ShownAmount::read(text, yearInWholeUnits());
        });
        connect(txtIVA[k], &QLineEdit::textChanged, this, [this, k](const QString &text) {
            ShownAmount &quota = m_host.entry().amounts.iva[k];
            if (text != quota.text)
                quota = ShownAmount::read(text, yearInWholeUnits());
        });
        // A base the user types gets its own quota again.
        connect(txtBase[k], &QLineEdit::textEdited, this, [this, k] { m_brokenDown[k] = false; });
    }
    FrmVencimiento = frame(this, "FrmVencimiento", 120, 2580, 5220, 660);
    lblVencimiento = label(FrmVencimiento, "lblVencimiento", 120, 240, 1800, kRowHeight);
    DtVencimiento = placed<DatePicker>(FrmVencimiento, "DtVencimiento", 1980, 240, 1800, kRowHeight);
    LineClasificacion = placed<QFrame>(this, "LineClasificacion", 120, 3360, 5220, 30);
    LineClasificacion->setFrameShape(QFrame::HLine);
    lblClasificacion = label(this, "lblClasificacion", 120, 3450, 5220, kRowHeight);
    CmbClasificacion = whiteCombo(this, "CmbClasificacion", 120, 3780, 5220);
    Label7 = label(this, "Label7", 120, 4440, 5220, kRowHeight);
    Label10 = label(this, "Label10", 120, 4740, 5220, 480);
    Label10->setWordWrap(true);
}

void PurchaseVatPanel::wireDueDateAndClassification(Form &window)
{
    connect(
        DtVencimiento, &DatePicker::valueChanged, this, [this] { m_host.entry().dueDate = DtVencimiento->value(); });
    connect(CmbClasificacion, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_host.entry().classification = index >= 0 ? CmbClasificacion->currentText() : QString();
    });
    ControlEvents &due = window.events(DtVencimiento);
    due.gotFocus = [this] { setBackColor(DtVencimiento, FocusBackColor); };
    // Code changes the date too, through setDueDate. Colouring only while the focus is inside the
    // picker keeps an unfocused one from staying highlighted, with no lostFocus to come and whiten
    // it.
    due.change = [this, &window] {
        if (DtVencimiento->isAncestorOf(window.focusWidget()))
            setBackColor(DtVencimiento, FocusBackColor);
    };
    due.lostFocus = [this] { setBackColor(DtVencimiento, White); };
}

void PurchaseVatPanel::wireSlot(int slot)
{
    const auto k = static_cast<std::size_t>(slot);
    QLineEdit *base = txtBase[k];
    QLineEdit *quota = txtIVA[k];
    for (QLineEdit *f : {base, quota}) {
        const bool isBase = f == base;
        ControlEvents &e = m_window.events(f);
        e.hint = str(isBase ? 719 : 724);
        e.gotFocus = [this, f] { highlight([this] { m_host.clearHighlights(); }, f, nullptr); };
        // Up goes from a quota to the base of its own slot, and from a base to the nearest shown
        // base above: with slot 1 hidden, slot 2 leads to slot 0. From the first shown base the
        // host takes over.
        e.keyDown = [this, slot, isBase](int &KeyCode, int) {
            if (KeyCode == kKeypadPlus) {
                KeyCode = 0;
                return;
            }
            if (KeyCode != vbKeyUp)
                return;
            if (!isBase)
                focusBase(slot);
            else if (QLineEdit *before = previousShownBase(slot))
                before->setFocus(Qt::OtherFocusReason);
            else
                m_host.upFromFirstBase();
        };
        // An empty box goes no further. Otherwise the formatted amount is stored before it is
        // shown, so that textChanged does not read it again, and slotEntered comes last because it
        // may move the focus or end in the host's save.
        shell::wireAmountBox(m_window, f, [this, f, k, slot, isBase] {
            if (f->text().isEmpty())
                return;
            AmountFields &amounts = m_host.entry().amounts;
            ShownAmount &amount = isBase ? amounts.base[k] : amounts.iva[k];
            amount = amount.formatted(yearInWholeUnits());
            showIn(f, amount);
            slotEntered(slot, isBase);
        });
        refuseKey(m_window, f, '+');
    }
    // A base cannot be left empty: the VAT panel comes up and the base keeps the focus.
    m_window.events(base).validate = [this, k](bool &Cancel) {
        if (!m_host.entry().amounts.base[k].blankOrMinus())
            return;
        toFront();
        Cancel = true;
    };
    m_window.events(base).lostFocus = [this, slot] { leaveBase(slot); };
    // Cancel is left alone here, so unlike a base a quota may be left blank. Validation only
    // formats it; the beep or the white background waits for lostFocus.
    m_window.events(quota).validate = [this, slot](bool &) { leaveQuota(slot, true); };
    m_window.events(quota).lostFocus = [this, slot] { leaveQuota(slot, false); };
}

void PurchaseVatPanel::setTexts()
{
    Label2->setText(str(707));
    Label4->setText(str(708));
    lblVencimiento->setText(str(6785));
    Label7->setText(str(611));
    Label10->setText(str(612));
    lblClasificacion->setText(str(6976));
    for (std::size_t i = 0; i < lblbase.size(); ++i)
        lblbase[i]->setText(QStringLiteral("Base (%1)").arg(QChar(static_cast<char16_t>(u'A' + i))));
}

void PurchaseVatPanel::showRates(const Rates &rates)
{
    // Hiding a slot also takes it out of the Enter and Up path, since both searches test isHidden.
    for (std::size_t i = 0; i < rates.size(); ++i) {
        lbliva[i]->setText(shell::rateText(rates[i]) + QStringLiteral(" %"));
        // A slot without a rate is never seen.
        if (rates[i].isZero()) {
            for (QWidget *w : {static_cast<QWidget *>(lbliva[i]), static_cast<QWidget *>(txtIVA[i]),
                     static_cast<QWidget *>(lblbase[i]), static_cast<QWidget *>(txtBase[i])})
                w->hide();
        }
    }
}

void PurchaseVatPanel::clear(const Rates &rates)
{
    setBackColor(txtBase[3], White);
    m_brokenDown.fill(false);
    // The entry is zeroed before showAmounts copies it into the boxes. Which slots are hidden does
    // not change here.
    AmountFields &amounts = m_host.entry().amounts;
    amounts.base.fill(ShownAmount::zero());
    amounts.iva.fill(ShownAmount::zero());
    for (std::size_t i = 0; i < txtBase.size(); ++i)
        lbliva[i]->setText(shell::rateText(rates[i]) + QStringLiteral("%"));
    showAmounts();
}

void PurchaseVatPanel::offerClassification(bool intraCommunity)
{
    {
        // Emptying and refilling the list would fire currentIndexChanged and write passing values
        // into the entry. The signals stay blocked until the block ends, and the entry is then set
        // once.
        const QSignalBlocker quiet(CmbClasificacion);
        CmbClasificacion->clear();
        if (intraCommunity) {
            CmbClasificacion->addItems({str(6854), str(6855), str(6856)});
            CmbClasificacion->setCurrentIndex(0);
        }
    }
    m_host.entry().classification = intraCommunity ? CmbClasificacion->currentText() : QString();
    for (QWidget *w : {static_cast<QWidget *>(CmbClasificacion), static_cast<QWidget *>(LineClasificacion),
             static_cast<QWidget *>(lblClasificacion)})
        w->setVisible(intraCommunity);
}

void PurchaseVatPanel::setDueDateShown(bool shown)
{
    FrmVencimiento->setVisible(shown);
}

void PurchaseVatPanel::showAmounts()
{
    const AmountFields &amounts = m_host.entry().amounts;
    for (std::size_t i = 0; i < txtBase.size(); ++i) {
        showIn(txtBase[i], amounts.base[i]);
        showIn(txtIVA[i], amounts.iva[i]);
    }
}

QString PurchaseVatPanel::rateText(int slot) const
{
    // The caption itself is the source, so the result has the form last written to it: "21 %" from
    // showRates, "21%" from clear or showSavedRates.
    return lbliva[static_cast<std::size_t>(slot)]->text();
}

void PurchaseVatPanel::showSavedRates(const Rates &rates)
{
    // Just the captions change: no quota is computed again when a saved rate differs from the
    // year's.
    for (std::size_t i = 0; i < rates.size(); ++i)
        lbliva[i]->setText(shell::plainNumber(rates[i]) + QLatin1Char('%'));
}

void PurchaseVatPanel::setDueDate(const text::Date &date)
{
    DtVencimiento->setValue(date);
    // Stored directly as well, so the entry has the picker's date even when setting an equal value
    // brings no change signal.
    m_host.entry().dueDate = DtVencimiento->value();
}

void PurchaseVatPanel::chooseClassification(const QString &text)
{
    // findText gives -1 for a text that is not in the list, as when the list is empty, and the
    // current choice then stays.
    if (const int i = CmbClasificacion->findText(text); i >= 0)
        CmbClasificacion->setListIndex(i);
}

void PurchaseVatPanel::clearClassification()
{
    CmbClasificacion->setListIndex(-1);
    // An index already at -1 brings no change signal, so the entry is cleared here too.
    m_host.entry().classification.clear();
}

void PurchaseVatPanel::clearHighlight()
{
    for (QLineEdit *base : txtBase)
        setBackColor(base, White);
}

bool PurchaseVatPanel::focusFirstBase()
{
    QLineEdit *first = nextShownBase(0);
    if (!first)
        return false;
    toFront();
    first->setFocus(Qt::OtherFocusReason);
    return true;
}

void PurchaseVatPanel::focusFirstRatedBase(const Rates &rates)
{
    // This goes by the given rates, not by what is hidden: with 0, 10, 21 and 4 the focus goes to
    // slot 1. With four zero rates it stays where it was.
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (!rates[i].isZero()) {
            toFront();
            txtBase[i]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void PurchaseVatPanel::focusBase(int slot)
{
    txtBase[static_cast<std::size_t>(slot)]->setFocus(Qt::OtherFocusReason);
}

void PurchaseVatPanel::focusQuota(int slot)
{
    txtIVA[static_cast<std::size_t>(slot)]->setFocus(Qt::OtherFocusReason);
}

QLineEdit *PurchaseVatPanel::nextShownBase(int from) const
{
    for (int j = from; j < kSlots; ++j) {
        // isHidden tells whether the box itself was hidden, not whether it is on screen, so a slot
        // is found even while the panel's window is not showing.
        if (!txtBase[static_cast<std::size_t>(j)]->isHidden())
            return txtBase[static_cast<std::size_t>(j)];
    }
    return nullptr;
}

QLineEdit *PurchaseVatPanel::previousShownBase(int slot) const
{
    // The search starts below the given slot, so slot 0 has no predecessor and gives null.
    for (int j = slot - 1; j >= 0; --j) {
        if (!txtBase[static_cast<std::size_t>(j)]->isHidden())
            return txtBase[static_cast<std::size_t>(j)];
    }
    return nullptr;
}

void PurchaseVatPanel::toFront()
{
    // Qualified because the member's own name hides the free function.
    detail::toFront(this);
}

void PurchaseVatPanel::slotEntered(int slot, bool isBase)
{
    // Moving the focus is enough here: the lostFocus handler of the box being left settles its
    // slot.
    if (QLineEdit *next = nextShownBase(slot + 1)) {
        next->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_host.entry().amounts.base[3].text == QLatin1String("-"))
        return;
    // The focus does not move in this case, so the fourth slot's leaving is called directly,
    // before the host is told.
    if (isBase)
        leaveBase(3);
    else
        leaveQuota(3, false);
    m_host.slotsEntered();
}

void PurchaseVatPanel::leaveBase(int slot)
{
    PurchaseEntry &e = m_host.entry();
    // A reopened invoice keeps its stored quotas, and a broken-down slot the breakdown's. Typing
    // in a base drops that slot's flag alone, so after editing slot 0 of a new entry the other
    // three still keep theirs.
    const bool keepQuota = !e.isNew() || m_brokenDown[static_cast<std::size_t>(slot)];
    const BaseLeave r = purchases::leaveBase(shell::app().year, e.amounts, slot, keepQuota);
    showAmounts();
    // Only Done turns the base white; in the other two cases it keeps the colour it had.
    switch (r) {
    case BaseLeave::Empty:
        toFront();
        break;
    case BaseLeave::NotAnAmount:
        beep();
        break;
    case BaseLeave::Done:
        setBackColor(txtBase[static_cast<std::size_t>(slot)], White);
        break;
    }
}

void PurchaseVatPanel::leaveQuota(int slot, bool validating)
{
    const auto k = static_cast<std::size_t>(slot);
    ShownAmount &quota = m_host.entry().amounts.iva[k];
    // Stored before it is shown, for the same reason as in wireSlot.
    quota = quota.formatted(yearInWholeUnits());
    showIn(txtIVA[k], quota);
    if (validating || quota.blankOrMinus())
        return;
    if (!shell::Es_Import(quota.text))
        beep();
    else
        setBackColor(txtIVA[k], White);
}

bool PurchaseVatPanel::leaveHalfTypedSlot()
{
    const AmountFields &amounts = m_host.entry().amounts;
    for (int i = 0; i < kSlots; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The first such base ends the search, because only one box can have the focus. An
        // unfinished quota is settled on the way and the loop goes on, so quotas after that base
        // are not reached.
        if (amounts.base[k].blankOrMinus() && !txtBase[k]->isHidden()) {
            leaveBase(i);
            toFront();
            focusBase(i);
            return true;
        }
        if (amounts.iva[k].blankOrMinus() && !txtIVA[k]->isHidden())
            leaveQuota(i, false);
    }
    return false;
}

} // namespace purchases
