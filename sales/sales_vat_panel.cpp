/*
 * Builds and runs the VAT panel: three slots of base, VAT and surcharge boxes, plus a
 * classification list. Text changed in a box is parsed into m_slots and passed to the host;
 * computed amounts go through show, which stores the amount itself and mutes that parsing. Leaving
 * a base computes its quotas for a new entry, while Enter walks down the visible bases and then
 * hands over to the host. The panel's own arrays are indexed from 1 to kSlots and those exchanged
 * with callers from 0, hence the s - 1 throughout.
 */
#include "sales/sales_vat_panel.h"
#include "sales/formvendes_p.h"

#include "platform/forms/building.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "sales/billing_lines.h"
#include "sales/invoice_save.h"
#include "sales/sales_totals.h"
#include "shell/common/amount_box.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"
#include "shell/common/state.h"

#include <QFrame>
#include <QLineEdit>

namespace sales {

using namespace forms;
using detail::emptyOrMinus;
using detail::rateCaption;
using strings::str;

namespace {

// Skipping an equal text keeps the cursor, the selection and the undo history, which setText would
// reset.
void setTextIfChanged(QLineEdit *e, const QString &text)
{
    if (e->text() != text)
        e->setText(text);
}

// A focus move to a control that cannot take it is skipped.
void focusTo(QWidget *w)
{
    // Visibility is asked relative to the window, so a box can be given the focus before the
    // window itself is on screen, but not while the panel is hidden.
    if (w && w->isVisibleTo(w->window()) && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

// Changes the type only, not the numbering: an array indexed from 0 needs at(slot - 1).
std::size_t at(int slot)
{
    return static_cast<std::size_t>(slot);
}

} // namespace

SalesVatPanel::SalesVatPanel(forms::Form &form, Host &host)
    : QGroupBox(&form)
    , m_form(form)
    , m_host(host)
{
    // Must come first, because the wiring below takes the pointers of the boxes created here.
    build();
    for (int slot = 1; slot <= kSlots; ++slot) {
        wireBase(slot);
        wireQuota(slot, txtIVA[at(slot)], str(633));
        wireQuota(slot, txtRE[at(slot)], str(634));
    }
    m_form.events(this).hint = str(631);
}

void SalesVatPanel::build()
{
    place(this, "PanelIVA", 5760, 1200, 5415, 5370);
    makeOpaque(this);
    lblTitol = label(this, "lblTitol", QString(), 120, 240, 1800);
    Label4_relacio_iva = label(this, "Label4_relacio_iva", QString(), 1980, 240, 3315);
    for (int i = 1; i <= kSlots; ++i) {
        // Slots lie 840 apart, at tops 840, 1680 and 2520, with their captions 255 higher.
        const int top = 840 + (i - 1) * 840;
        const std::size_t s = at(i);
        lbliva[s] = indexed(label(this, "lbliva", QString(), 120, top + 30, 700), i);
        lblbase[s] = indexed(label(this, "lblbase", QStringLiteral("Base"), 900, top - 255, 1500), i);
        txtBase[s] = indexed(edit(this, "txtBase", 900, top, 1500), i);
        lblQuota[s] = indexed(label(this, "lblQuota", QString(), 2460, top - 255, 1380), i);
        txtIVA[s] = indexed(edit(this, "txtIVA", 2460, top, 1380), i);
        lblRE[s] = indexed(label(this, "lblRE", QString(), 3900, top - 255, 1380), i);
        txtRE[s] = indexed(edit(this, "txtRE", 3900, top, 1380), i);
        for (QLineEdit *e : {txtBase[s], txtIVA[s], txtRE[s]})
            e->setAlignment(Qt::AlignRight);
    }
    LineClasificacion = place(new QFrame(this), "LineClasificacion", 120, 3360, 5175, 15);
    LineClasificacion->setFrameShape(QFrame::HLine);
    lblClasificacion = label(this, "lblClasificacion", QStringLiteral("Clasificación"), 120, 3480, 5175);
    CmbClasificacion = combo(this, "CmbClasificacion", 120, 3735, 5175);
    Label7 = label(this, "Label7", QString(), 120, 4440, 5175);
    Label10 = label(this, "Label10", QString(), 120, 4740, 5175);
    readBoxes();
}

void SalesVatPanel::readBoxes()
{
    for (int slot = 1; slot <= kSlots; ++slot) {
        const std::size_t s = at(slot);
        // One handler serves all three boxes of a slot: part says which amount of SlotAmounts the
        // box feeds.
        const auto read = [this, slot](QLineEdit *box, text::Currency SlotAmounts::*part) {
            connect(box, &QLineEdit::textChanged, this, [this, slot, part](const QString &t) {
                // While show writes a box, the amount is already stored and show tells the host
                // itself; parsing the text here would replace that amount with its formatted form.
                if (m_showing)
                    return;
                m_slots[at(slot)].*part = shell::amountOrZero(t);
                m_host.slotRead(slot, m_slots[at(slot)]);
            });
        };
        read(txtBase[s], &SlotAmounts::base);
        read(txtIVA[s], &SlotAmounts::iva);
        read(txtRE[s], &SlotAmounts::re);
    }
}

// Puts a computed amount in a box without reading it back from its text. The host is told even
// when the text stays the same, since the amount behind it may have changed. A direct setText on a
// box takes the other road, through the handler in readBoxes.
void SalesVatPanel::show(
    QLineEdit *box, int slot, text::Currency SlotAmounts::*part, const text::Currency &value, const QString &text)
{
    m_slots[at(slot)].*part = value;
    m_showing = true;
    setTextIfChanged(box, text);
    m_showing = false;
    m_host.slotRead(slot, m_slots[at(slot)]);
}

void SalesVatPanel::wireBase(int slot)
{
    QLineEdit *field = txtBase[at(slot)];
    ControlEvents &e = m_form.events(field);
    e.hint = str(632);
    e.gotFocus = [this, field] {
        m_host.panelFieldFocused();
        // When the amounts come from the billing lines, the box keeps its colour and nothing is
        // selected.
        if (!m_host.amountsFromLines()) {
            setBackColor(field, FocusBackColor);
            field->selectAll();
        }
    };
    e.keyDown = [this, slot](int &KeyCode, int) {
        if (KeyCode != vbKeyUp)
            return;
        // The previous shown slot; from the first, the window's field above.
        for (int i = slot - 1; i >= 1; --i) {
            // isHidden looks at the box's own flag, so the test holds even while the whole panel
            // is off screen.
            if (!txtBase[at(i)]->isHidden()) {
                txtBase[at(i)]->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        m_host.upFromFirstBase();
    };
    shell::wireAmountBox(m_form, field, [this, slot, field] {
        if (!field->text().isEmpty())
            slotEntered(slot);
    });
    e.lostFocus = [this, slot] { leaveBase(slot); };
    // textEdited fires for the user's typing but not for setText, so only a base changed by hand
    // loses the mark that keeps leaveBase from recomputing its quotas.
    connect(field, &QLineEdit::textEdited, this, [this, slot] { m_brokenDown[at(slot)] = false; });
}

// VAT and surcharge quotas: off the typing road, Enter moves on as in the slot's base.
void SalesVatPanel::wireQuota(int slot, QLineEdit *quota, const QString &hint)
{
    ControlEvents &q = m_form.events(quota);
    q.hint = hint;
    q.gotFocus = [this, quota] {
        m_host.panelFieldFocused();
        if (!m_host.amountsFromLines()) {
            setBackColor(quota, FocusBackColor);
            quota->selectAll();
        }
    };
    q.keyDown = [this, slot](int &k, int) {
        if (k == vbKeyUp)
            focusTo(txtBase[at(slot)]);
    };
    shell::wireAmountBox(m_form, quota, [this, slot, quota] {
        if (quota->text().isEmpty())
            return;
        quota->setText(shell::formatAmountText(quota->text()));
        // The base's Enter carries the rest of the road, the save included.
        if (!txtBase[at(slot)]->text().isEmpty())
            slotEntered(slot);
    });
    // An empty quota does not pull the focus back, as an empty base does in leaveBase; text that
    // is no amount only beeps.
    q.lostFocus = [this, quota] {
        quota->setText(shell::formatAmountText(quota->text()));
        if (emptyOrMinus(quota->text()))
            return;
        if (!shell::Es_Import(quota->text()))
            beep();
        else if (!m_host.amountsFromLines())
            setBackColor(quota, White);
    };
}

// Enter in a slot: goes to the next base not hidden, so with slot 2 hidden slot 1 leads to slot 3.
// Moving the focus also fires the base's lostFocus, and with it leaveBase, which computes the
// quotas. After the last slot the host takes over.
void SalesVatPanel::slotEntered(int slot)
{
    QLineEdit *field = txtBase[at(slot)];
    field->setText(shell::formatAmountText(field->text()));
    for (int i = slot + 1; i <= kSlots; ++i) {
        if (!txtBase[at(i)]->isHidden()) {
            txtBase[at(i)]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // A lone minus in the third base is an amount still being typed, so the host is not told that
    // the slots are done.
    if (txtBase[3]->text() == QLatin1String("-"))
        return;
    m_host.slotsEntered();
}

void SalesVatPanel::setTexts()
{
    Label4_relacio_iva->setCaption(str(609));
    lblTitol->setCaption(str(610));
    Label7->setCaption(str(611));
    Label10->setCaption(str(612));
    for (int s = 1; s <= kSlots; ++s)
        lblQuota[at(s)]->setCaption(str(6758 + s));
}

void SalesVatPanel::showRates(const Rates &iva, const Rates &re)
{
    for (std::size_t s = 1; s <= kSlots; ++s) {
        lbliva[s]->setCaption(rateCaption(iva[s - 1]));
        lblRE[s]->setCaption(rateCaption(re[s - 1]));
    }
}

// Only ever hides: a slot is not brought back here when its rate is no longer 0. The hidden base
// box is what the other methods test to know that a slot is out of use.
void SalesVatPanel::hideSlotsWithoutRate(const Rates &iva)
{
    for (std::size_t s = 1; s <= kSlots; ++s) {
        if (iva[s - 1] != text::Currency())
            continue;
        for (QWidget *w : std::initializer_list<QWidget *> {
                 lbliva[s], lblRE[s], lblbase[s], lblQuota[s], txtBase[s], txtIVA[s], txtRE[s]})
            w->setVisible(false);
    }
}

void SalesVatPanel::clearSlots(const Rates &iva, const Rates &re)
{
    m_brokenDown.fill(false);
    for (std::size_t s = 1; s <= kSlots; ++s)
        for (QLineEdit *e : {txtBase[s], txtIVA[s], txtRE[s]})
            e->setText(QStringLiteral("0"));
    showRates(iva, re);
}

void SalesVatPanel::lock(VbColor colour)
{
    for (std::size_t s = 1; s <= kSlots; ++s) {
        for (QLineEdit *e : {txtBase[s], txtIVA[s], txtRE[s]}) {
            // Read-only stops typing but not setText, so show can still fill locked boxes.
            e->setReadOnly(true);
            setBackColor(e, colour);
        }
    }
}

void SalesVatPanel::clearHighlight()
{
    for (std::size_t s = 1; s <= kSlots; ++s)
        setBackColor(txtBase[s], White);
}

void SalesVatPanel::toFront()
{
    // The host goes first, so that raise below has the last word on which sibling lies on top.
    m_host.panelToFront();
    setVisible(true);
    raise();
}

void SalesVatPanel::showSurcharge(bool surcharge)
{
    for (std::size_t s = 1; s <= kSlots; ++s) {
        // A slot hidden for its rate of 0 stays hidden.
        const bool shown = surcharge && !txtBase[s]->isHidden();
        lblRE[s]->setVisible(shown);
        txtRE[s]->setVisible(shown);
        txtRE[s]->setEnabled(surcharge);
        if (!surcharge)
            txtRE[s]->setText(QStringLiteral("0"));
    }
}

void SalesVatPanel::offerClassification(bool intraCommunity)
{
    // Emptied on every call, so repeated calls add no duplicates and an entry that is not
    // intra-community has no classification to return.
    CmbClasificacion->clear();
    if (intraCommunity) {
        for (int n : {6854, 6855, 6856})
            CmbClasificacion->addItem(str(n));
        CmbClasificacion->setCurrentIndex(0);
    }
    for (QWidget *w : std::initializer_list<QWidget *> {CmbClasificacion, LineClasificacion, lblClasificacion})
        w->setVisible(intraCommunity);
}

QString SalesVatPanel::classification() const
{
    return CmbClasificacion->currentText();
}

void SalesVatPanel::chooseClassification(const QString &text)
{
    // findText wants the whole text with the same letter case. A text that is not in a list that
    // cannot be edited leaves the choice as it was.
    const int k = CmbClasificacion->findText(text);
    if (k >= 0)
        CmbClasificacion->setCurrentIndex(k);
    else if (CmbClasificacion->isEditable())
        CmbClasificacion->setEditText(text);
}

void SalesVatPanel::clearClassification()
{
    // Index -1 selects nothing but keeps the items on offer.
    CmbClasificacion->setCurrentIndex(-1);
}

std::array<ShownEntry::Slot, SalesVatPanel::kSlots> SalesVatPanel::slotTexts() const
{
    std::array<ShownEntry::Slot, kSlots> out;
    for (std::size_t s = 1; s <= kSlots; ++s)
        out[s - 1]
            = {txtBase[s]->text(), txtIVA[s]->text(), txtRE[s]->text(), lbliva[s]->caption(), lblRE[s]->caption()};
    return out;
}

// Refreshes the computed boxes and leaves the bases alone, so a base being typed is not rewritten.
void SalesVatPanel::showQuotas(const std::array<SlotAmounts, kSlots> &amounts, bool surcharge)
{
    const bool whole = shell::wholeUnits();
    for (int slot = 1; slot <= kSlots; ++slot) {
        const SlotAmounts &v = amounts[at(slot - 1)];
        show(txtIVA[at(slot)], slot, &SlotAmounts::iva, v.iva, shell::formatAmount(v.iva, whole));
        if (surcharge)
            show(txtRE[at(slot)], slot, &SlotAmounts::re, v.re, shell::formatAmount(v.re, whole));
    }
}

void SalesVatPanel::showBreakdown(const std::array<SlotAmounts, kSlots> &amounts, int slot, bool surchargeRate)
{
    const bool whole = shell::wholeUnits();
    const QString zero = QStringLiteral("0");
    for (int i = 1; i <= kSlots; ++i) {
        const SlotAmounts &v = amounts[at(i - 1)];
        // Slot 0 matches no box row, so all three then show a plain 0, in step with breakDownTotal
        // for rate 0.
        const bool broken = i == slot;
        show(txtBase[at(i)], i, &SlotAmounts::base, v.base, broken ? shell::formatAmount(v.base, whole) : zero);
        show(txtIVA[at(i)], i, &SlotAmounts::iva, v.iva, broken ? shell::formatAmount(v.iva, whole) : zero);
        show(
            txtRE[at(i)], i, &SlotAmounts::re, v.re, broken && surchargeRate ? shell::formatAmount(v.re, whole) : zero);
    }
}

void SalesVatPanel::cleanBoxes()
{
    for (std::size_t s = 1; s <= kSlots; ++s)
        for (QLineEdit *e : {txtBase[s], txtIVA[s], txtRE[s]})
            detail::cleanAmountBox(e);
}

void SalesVatPanel::showInvoice(const IssuedInvoice &inv)
{
    for (int slot = 1; slot <= kSlots; ++slot) {
        const std::size_t s = at(slot);
        show(txtBase[s], slot, &SlotAmounts::base, inv.base[s - 1], shell::Format_Import(inv.base[s - 1]));
        show(txtIVA[s], slot, &SlotAmounts::iva, inv.iva[s - 1], shell::Format_Import(inv.iva[s - 1]));
        show(txtRE[s], slot, &SlotAmounts::re, inv.re[s - 1], shell::Format_Import(inv.re[s - 1]));
        // The captions come from the invoice's own rates: one saved at 18 still reads 18 when the
        // year's slot is at 21.
        lbliva[s]->setCaption(rateCaption(inv.tiva[s - 1]));
        lblRE[s]->setCaption(rateCaption(inv.tre[s - 1]));
    }
}

// Fills the slots from the billing lines' bases at the open year's rates. Without surcharge the
// surcharge boxes are not touched.
void SalesVatPanel::showLines(const RateBases &bases, bool surcharge)
{
    const shell::OpenYear &year = shell::app().year;
    const auto shown = vatSlots(bases, year.IVAVendes, year.RecarrecEquiv, shell::wholeUnits());
    for (int slot = 1; slot <= kSlots; ++slot) {
        const auto &v = shown[at(slot - 1)];
        show(txtBase[at(slot)], slot, &SlotAmounts::base, v.base, shell::Format_Import(v.base));
        show(txtIVA[at(slot)], slot, &SlotAmounts::iva, v.vat, shell::Format_Import(v.vat));
        if (surcharge)
            show(txtRE[at(slot)], slot, &SlotAmounts::re, v.surcharge, shell::Format_Import(v.surcharge));
    }
}

// The quota before rounding, as leaveBase or keepExactQuotas last stored it; show does not refresh
// it.
text::Currency SalesVatPanel::exactVat(int slot) const
{
    return m_quotaIva[at(slot)];
}

void SalesVatPanel::keepExactQuotas(
    const std::array<SlotAmounts, kSlots> &amounts, const SlotRates &rates, bool surcharge)
{
    for (std::size_t s = 1; s <= kSlots; ++s) {
        m_quotaIva[s] = shell::exactQuota(amounts[s - 1].base, rates.iva[s - 1]);
        if (surcharge)
            m_quotaRe[s] = shell::exactQuota(amounts[s - 1].base, rates.re[s - 1]);
    }
}

void SalesVatPanel::focusBase(int slot)
{
    // Must precede focusTo, which skips any box whose panel is hidden.
    toFront();
    focusTo(txtBase[at(slot)]);
}

void SalesVatPanel::focusQuota(int slot, bool surcharge)
{
    toFront();
    focusTo((surcharge ? txtRE : txtIVA)[at(slot)]);
}

// Hands over the texts unparsed, hidden slots included, so that the caller can judge what was
// really typed. Slots are counted from 0 here.
std::vector<shell::TypedAmount> SalesVatPanel::typedAmounts() const
{
    using shell::EntryField;
    std::vector<shell::TypedAmount> out;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const std::size_t s = at(slot);
        out.push_back({txtBase[s]->text(), EntryField::Base, slot - 1});
        out.push_back({txtIVA[s]->text(), EntryField::Quota, slot - 1});
        out.push_back({txtRE[s]->text(), EntryField::Surcharge, slot - 1});
    }
    return out;
}

// A slot is open when it has a rate and its base is not hidden: rates 0, 10, 21 give 2. The result
// counts from 1, which leaves 0 free for none.
int SalesVatPanel::firstOpenSlot(const Rates &iva) const
{
    for (int i = 1; i <= kSlots; ++i) {
        if (!iva[at(i - 1)].isZero() && !txtBase[at(i)]->isHidden())
            return i;
    }
    return 0;
}

// Runs when a base loses the focus, and from leaveHalfTypedSlot. An empty base or a lone minus
// takes the focus back; text that is no amount beeps and stops there; a valid amount goes on to
// the quotas.
void SalesVatPanel::leaveBase(int slot)
{
    const std::size_t s = at(slot);
    QLineEdit *field = txtBase[s];
    // A text changed by the formatting is parsed again through textChanged, so m_slots[s].base,
    // used below, follows what the box now shows.
    field->setText(shell::formatAmountText(field->text()));
    if (emptyOrMinus(field->text())) {
        toFront();
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!shell::Es_Import(field->text())) {
        beep();
        return;
    }
    // A reopened entry keeps the quotas it has, and so does a slot marked as broken down, because
    // recomputing could miss the typed total: 100 at 21 gives a base of 82.64, whose quota of
    // 17.35 adds up to only 99.99.
    if (m_host.newEntry() && !m_brokenDown[s]) {
        const SlotRates rates = yearSlotRates();
        const text::Currency amount = m_slots[s].base;
        m_quotaIva[s] = shell::exactQuota(amount, rates.iva[s - 1]);
        m_quotaRe[s] = shell::exactQuota(amount, rates.re[s - 1]);
        const text::Currency iva = shell::shownQuota(amount, rates.iva[s - 1], rates.wholeUnits);
        show(txtIVA[s], slot, &SlotAmounts::iva, iva, shell::formatAmount(iva, rates.wholeUnits));
        // A hidden surcharge box means no surcharge for this client or slot, so its amount is left
        // alone.
        if (!txtRE[s]->isHidden()) {
            const text::Currency re = shell::shownQuota(amount, rates.re[s - 1], rates.wholeUnits);
            show(txtRE[s], slot, &SlotAmounts::re, re, shell::formatAmount(re, rates.wholeUnits));
        }
    }
    // Outside the block above, so that quotas typed by hand or kept from a reopened entry are
    // formatted too.
    txtIVA[s]->setText(shell::formatAmountText(txtIVA[s]->text()));
    if (!txtRE[s]->isHidden())
        txtRE[s]->setText(shell::formatAmountText(txtRE[s]->text()));
    if (!m_host.amountsFromLines())
        setBackColor(field, White);
}

// Stops at the first slot with an empty box or a lone minus and runs leaveBase on it. If the base
// is the gap it gets the focus; if only a quota is, a new entry may have it computed. True is
// returned in both cases. Hidden slots are tested as well, and the 0 that clearSlots writes keeps
// them from counting as half typed.
bool SalesVatPanel::leaveHalfTypedSlot()
{
    for (int i = 1; i <= kSlots; ++i) {
        const std::size_t s = at(i);
        if (emptyOrMinus(txtBase[s]->text()) || emptyOrMinus(txtIVA[s]->text()) || emptyOrMinus(txtRE[s]->text())) {
            leaveBase(i);
            return true;
        }
    }
    return false;
}

} // namespace sales
