// FormVendes: the rate combo, the withholding fields and the series, and the
// recomputations of the VAT panel (sales_vat_panel.h) they start. The sums
// are sales_totals.h's.
#include "sales/FormVendes.h"
#include "sales/formvendes_p.h"

#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/tab_strip.h"
#include "platform/strings/strings.h"
#include "sales/sales_totals.h"
#include "shell/common/amount_box.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"
#include "shell/common/lookups.h"
#include "shell/common/state.h"
#include "shell/settings/report_setup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

namespace sales {

using namespace forms;
using detail::emptyOrMinus;
using detail::setBold;
using detail::shopMode;
using strings::str;

// The handlers that recompute amounts end in Desglossa_Total, which with billing active hands over
// to Calcula_Totals, so one wiring serves both typed totals and totals made of billing lines.
void FormVendes::wireAmounts()
{
    wireWithholding();

    CmbIva->setDropsOnArrival(true);
    ControlEvents &combo = events(CmbIva);
    combo.click = [this] { CmbIva_Click(); };
    combo.gotFocus = [this] {
        Mostra_PanelIVA();
        if (CmbIva->currentIndex() < 0)
            CmbIva->setCurrentIndex(0);
        NEGRETES();
        if (!CmbIva->property("locked").toBool()) {
            setBackColor(CmbIva, FocusBackColor);
            setBold(lblcmbIVA, true);
        }
    };
    combo.keyPress = [this](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn)
            return;
        KeyAscii = 0;
        // The total comes from the entry, not from the text of the box. Missing or zero, it sends
        // the focus back to txtTotal; a negative one passes on to the withholding base.
        const std::optional<text::Currency> &total = entry.amounts.total;
        if (!total || total->isZero()) {
            beep();
            txtTotal->setFocus(Qt::OtherFocusReason);
        } else {
            txtBaseIRPF->setFocus(Qt::OtherFocusReason);
        }
    };
    combo.lostFocus = [this] {
        // Only the colour depends on the lock: chooseRate runs for a locked combo too.
        if (!CmbIva->property("locked").toBool())
            setBackColor(CmbIva, White);
        chooseRate();
    };
    combo.validate = [this](bool &) { chooseRate(); };

    // The typed total is broken down whenever it is left.
    events(txtTotal).validate = [this](bool &) {
        // With the combo hidden there is no rate to choose, so a zero one is passed, which
        // Desglossa_Total puts at slot 0.
        if (CmbIva->isHidden()) {
            Desglossa_Total(text::Currency());
            return;
        }
        if (CmbIva->currentIndex() < 0)
            CmbIva->setCurrentIndex(0);
        breakDownAtCombo();
    };

    events(cmbSerie).click = [this] { txtdescripcio->setFocus(Qt::OtherFocusReason); };
    events(cmbSerie).gotFocus = [this] {
        Mostra_PanelIVA();
        // Item 1 of the strip holds the entry fields, item 2 the billing lines; without billing
        // the strip is not touched.
        if (billingActive() && TabFacturacion->selectedItem().index != 1)
            TabFacturacion->setSelectedItem(1);
    };
}

void FormVendes::wireWithholding()
{
    wireWithholdingBase();
    wireWithholdingRate();
}

void FormVendes::wireWithholdingBase()
{
    ControlEvents &b = events(txtBaseIRPF);
    b.change = [this] { shell::dropNonAmount(txtBaseIRPF); };
    b.gotFocus = [this] {
        Mostra_PanelIVA();
        if (withholdingGuard(false))
            return;
        NEGRETES();
        if (billingActive() && TabFacturacion->selectedItem().index != 1)
            TabFacturacion->setSelectedItem(1);
        setBackColor(txtBaseIRPF, FocusBackColor);
        setBold(lblRetencio, true);
        txtBaseIRPF->selectAll();
    };
    b.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyUp)
            (CmbIva->isHidden() ? static_cast<QWidget *>(txtTotal) : CmbIva)->setFocus(Qt::OtherFocusReason);
    };
    shell::wireAmountBox(*this, txtBaseIRPF, [this] {
        // An empty box only gets its "0" and keeps the focus; the next run finds text, formats it
        // and moves on to Text1.
        if (txtBaseIRPF->text().isEmpty()) {
            txtBaseIRPF->setText(QStringLiteral("0"));
            return;
        }
        txtBaseIRPF->setText(shell::formatAmountText(txtBaseIRPF->text()));
        Text1->setFocus(Qt::OtherFocusReason);
    });
    // A base typed retotals the billing lines' amounts at once.
    b.keyUp = [this](int &, int) {
        // Noted before the cleaning, so a text that the cleaning empties still retotals. A box
        // already empty does not: Calcula_Totals would write "0" into it while the user is erasing
        // to type another base.
        const bool typed = !txtBaseIRPF->text().isEmpty();
        shell::dropNonAmount(txtBaseIRPF);
        if (typed && billingActive())
            Calcula_Totals();
    };
    b.lostFocus = [this] {
        txtBaseIRPF->setText(shell::formatAmountText(txtBaseIRPF->text()));
        // An unfinished base takes the focus back before any total is computed, and the box keeps
        // its highlight because the lines below are not reached.
        if (emptyOrMinus(txtBaseIRPF->text())) {
            txtBaseIRPF->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (billingActive())
            Calcula_Totals();
        statusPanels().setText(StatusPanels::Hint, QString());
        setBackColor(txtBaseIRPF, White);
    };
}

void FormVendes::wireWithholdingRate()
{
    ControlEvents &p = events(Text1);
    p.hint = str(629);
    p.change = [this] {
        shell::dropNonAmount(txtBaseIRPF);
        // A percentage or base that is no number leaves the amount as it is.
        const EntryAmounts &a = entry.amounts;
        // Both values are optional in the entry: one that is missing skips the write, while a zero
        // counts as present and is shown as a computed amount.
        if (a.baseIRPF && a.tipusIRPF)
            showAmount(txtRetencio, shell::shownQuota(*a.baseIRPF, *a.tipusIRPF, shell::wholeUnits()));
    };
    p.gotFocus = [this] {
        Mostra_PanelIVA();
        if (withholdingGuard(true))
            return;
        NEGRETES();
        if (billingActive() && TabFacturacion->selectedItem().index != 1)
            TabFacturacion->setSelectedItem(1);
        setBackColor(Text1, FocusBackColor);
        setBold(lblRetencio, true);
        Text1->selectAll();
    };
    p.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyUp)
            txtBaseIRPF->setFocus(Qt::OtherFocusReason);
    };
    shell::wireNumberBox(*this, Text1, [this] {
        if (Text1->text().isEmpty()) {
            Text1->setText(QStringLiteral("0"));
            return;
        }
        if (!CmbIva->currentText().isEmpty()) {
            if (CmbIva->isHidden())
                Desglossa_Total(text::Currency());
            else
                breakDownAtCombo();
        }
        // With billing active txtRetencio is passed over: the entry goes on to the bank list, or
        // straight to the save when that list is not open.
        if (billingActive()) {
            if (bankOpen())
                ListEntitats->setFocus(Qt::OtherFocusReason);
            else
                GrabaApunt();
        } else {
            txtRetencio->setFocus(Qt::OtherFocusReason);
        }
    });
    // A percentage is never negative.
    p.keyPress = [typed = p.keyPress](int &KeyAscii) {
        // The minus is dropped here and other keys go to the handler captured in typed. The
        // capture takes keyPress as it stands at that moment, so this assignment has to stay below
        // wireNumberBox.
        if (KeyAscii == '-')
            KeyAscii = 0;
        else
            typed(KeyAscii);
    };
    p.keyUp = [this](int &, int) {
        const bool typed = !Text1->text().isEmpty();
        shell::dropNonAmount(Text1);
        if (typed && billingActive())
            Calcula_Totals();
    };
    p.lostFocus = [this] {
        if (billingActive())
            Calcula_Totals();
        setBackColor(Text1, White);
    };
}

// Tests run in typing order and stop at the first gap, so one focus move is made per call. A
// caller that gets true must return without highlighting its own field.
bool FormVendes::withholdingGuard(bool percentage)
{
    auto sendTo = [](QWidget *w) {
        w->setFocus(Qt::OtherFocusReason);
        return true;
    };
    if (QWidget *empty = emptyHeadField())
        return sendTo(empty);
    if (billingActive()) {
        // With billing the total is made by the lines, so an empty or "0" total opens the lines'
        // tab instead of focusing txtTotal.
        if (txtTotal->text().isEmpty() || txtTotal->text() == QLatin1String("0")) {
            TabFacturacion->setSelectedItem(2);
            return true;
        }
    } else if (txtdescripcio->text().isEmpty()) {
        return sendTo(txtdescripcio);
    } else if (txtTotal->text().isEmpty()) {
        return sendTo(txtTotal);
    }
    // Asked for the percentage alone: the base's own handler passes false, or an empty base would
    // send the focus to itself.
    if (percentage && txtBaseIRPF->text().isEmpty())
        return sendTo(txtBaseIRPF);
    return false;
}

void FormVendes::CmbIva_Click()
{
    // A click that leaves no line chosen takes the second one, index 1; arriving by focus takes
    // index 0 instead. A list of a single line stays unchosen.
    if (CmbIva->currentIndex() < 0 && CmbIva->count() > 1)
        CmbIva->setCurrentIndex(1);
}

void FormVendes::chooseRate()
{
    if (CmbIva->isHidden()) {
        Desglossa_Total(text::Currency());
        return;
    }
    // "Otros" is no rate: the bases are typed by hand.
    if (CmbIva->currentIndex() < 0 || CmbIva->currentIndex() == 4)
        CmbIva->setCurrentIndex(0);
    breakDownAtCombo();
}

void FormVendes::breakDownAtCombo()
{
    // A text of the combo that is no rate breaks nothing down.
    if (const auto rate = shell::readAmount(CmbIva->currentText(), false))
        Desglossa_Total(*rate);
}

void FormVendes::Calcula_Totals()
{
    // Filled first, so that the percentage's change handling runs as it would typed.
    if (Text1->text().isEmpty())
        Text1->setText(QStringLiteral("0"));
    if (txtBaseIRPF->text().isEmpty())
        txtBaseIRPF->setText(QStringLiteral("0"));
    // A reopened invoice is recomputed at the rates it was saved with, so a later change of the
    // year's rates does not alter it.
    const SlotRates rates = entryRates();
    const bool surcharge = clientPaysSurcharge();
    // The copy is taken after the two fills above, which reach the entry through the boxes' change
    // handling. The sums work on the copy, and the results go back through the panel and
    // showAmount.
    EntryAmounts a = entry.amounts;
    computeTotals(a, rates, surcharge, entry.baseOutsideSlots);
    PanelIVA->keepExactQuotas(a.vatSlots, rates, surcharge);
    PanelIVA->showQuotas(a.vatSlots, surcharge);
    // A missing or zero percentage leaves txtRetencio alone, so an amount typed there by hand is
    // not overwritten.
    if (!a.tipusIRPF.value_or(text::Currency()).isZero())
        showAmount(txtRetencio, a.retencio);
    // Dereferenced without a test: computeTotals has to leave a total set even when the entry had
    // none.
    showAmount(txtTotal, *a.total);
}

void FormVendes::Desglossa_Total(const text::Currency &rate)
{
    // The lines decide the amounts here, so the rate passed in is ignored and everything is summed
    // from the panel.
    if (billingActive()) {
        Calcula_Totals();
        return;
    }
    // A reopened entry keeps its breakdown.
    if (entry.reopened)
        return;
    // The year's rates suffice: reopened entries, the ones with rates of their own, have already
    // returned.
    const SlotRates rates = yearSlotRates();
    const bool surcharge = clientPaysSurcharge();
    EntryAmounts a = entry.amounts;
    if (!breakDownTotal(a, rates, rate, surcharge))
        return;
    // Slots count from 1 and the rate arrays from 0, so slot 2 reads rates.re[1]. Slot 0 stands
    // for no slot, and the test slot > 0 must come before the index, since 0 - 1 would wrap to a
    // huge size_t.
    const int slot = rate.isZero() ? 0 : slotOfRate(rates, rate);
    const bool surchargeRate = surcharge && slot > 0 && !rates.re[static_cast<std::size_t>(slot - 1)].isZero();
    PanelIVA->showBreakdown(a.vatSlots, slot, surchargeRate);
    // Without a withholding base the withheld amount shown stays as it is.
    if (a.baseIRPF)
        showAmount(txtRetencio, a.retencio);
    PanelIVA->markBrokenDown();
}

void FormVendes::Activa_RE()
{
    PanelIVA->showSurcharge(clientPaysSurcharge());
}

void FormVendes::Mostra_PanelIVA()
{
    // In shop mode the entry log takes the VAT panel's place, so the focus handlers can call this
    // without asking for the mode.
    if (!shopMode()) {
        PanelIVA->toFront();
        return;
    }
    panelToFront();
    FrameList->setVisible(true);
    FrameList->raise();
}

} // namespace sales
