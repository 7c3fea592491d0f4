// FormVendes: the VAT panel, the rate combo, the withholding fields and the
// series, and the recomputations they start. The sums are sales_totals.h's.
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
#include "shell/amounts.h"
#include "shell/general.h"
#include "shell/lookups.h"
#include "shell/report_setup.h"
#include "shell/state.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

namespace sales {

using namespace forms;
using strings::str;
using detail::emptyOrMinus;
using detail::setBold;
using detail::shopMode;

namespace {

// A text that is no amount is emptied as it is typed.
void dropNonAmount(QLineEdit *e)
{
    if (!e->text().isEmpty() && !shell::Es_Import(e->text()))
        e->clear();
}

void setTextIfChanged(QLineEdit *e, const QString &text)
{
    if (e->text() != text)
        e->setText(text);
}

} // namespace

void FormVendes::wireAmounts()
{
    for (int i = 1; i <= 3; ++i)
        wireBase(i);
    wireWithholding();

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
        if (!detail::focusedByMouse())
            CmbIva->showPopup();
    };
    combo.keyPress = [this](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn)
            return;
        KeyAscii = 0;
        const QString total = txtTotal->text();
        if (emptyOrMinus(total) || shell::amountOrZero(total).isZero()) {
            beep();
            txtTotal->setFocus(Qt::OtherFocusReason);
        } else {
            txtBaseIRPF->setFocus(Qt::OtherFocusReason);
        }
    };
    combo.lostFocus = [this] {
        if (!CmbIva->property("locked").toBool())
            setBackColor(CmbIva, White);
        chooseRate();
    };
    combo.validate = [this](bool &) { chooseRate(); };

    // The typed total is broken down whenever it is left.
    events(txtTotal).validate = [this](bool &) {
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
        if (billingActive() && TabFacturacion->selectedItem().index != 1)
            TabFacturacion->setSelectedItem(1);
    };
    events(PanelIVA).hint = str(631);
}

void FormVendes::wireBase(int slot)
{
    const auto s = static_cast<std::size_t>(slot);
    QLineEdit *base = txtBase[s];
    ControlEvents &e = events(base);
    e.hint = str(632);
    e.gotFocus = [this, base] {
        NEGRETES();
        if (!billingActive()) {
            setBackColor(base, FocusBackColor);
            base->selectAll();
        }
    };
    e.keyDown = [this, slot](int &KeyCode, int) {
        if (KeyCode != vbKeyUp)
            return;
        // The previous shown slot; from the first, the bank list or the withholding.
        for (int i = slot - 1; i >= 1; --i) {
            if (!txtBase[static_cast<std::size_t>(i)]->isHidden()) {
                txtBase[static_cast<std::size_t>(i)]->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        if (bankOpen())
            ListEntitats->setFocus(Qt::OtherFocusReason);
        else
            txtRetencio->setFocus(Qt::OtherFocusReason);
    };
    e.keyPress = [this, slot, base](int &KeyAscii) {
        shell::Separador_Decimal(KeyAscii);
        if (KeyAscii != vbKeyReturn)
            return;
        KeyAscii = 0;
        if (base->text().isEmpty())
            return;
        base->setText(shell::formatAmountText(base->text()));
        for (int i = slot + 1; i <= 3; ++i) {
            if (!txtBase[static_cast<std::size_t>(i)]->isHidden()) {
                txtBase[static_cast<std::size_t>(i)]->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        if (txtBase[3]->text() == QLatin1String("-"))
            return;
        if (shell::receipts().GnradocActiu && !chk_rebut->isHidden() && chk_rebut->isChecked()) {
            Prepara_Rebut();
            return;
        }
        txtBase_LostFocus(3);
        setEnabled(false);
        doEvents();
        GrabaApunt();
        // The save enables the window when it ends; one that never started leaves it usable.
        if (!EnProces)
            setEnabled(true);
    };
    e.keyUp = [base](int &, int) { dropNonAmount(base); };
    e.lostFocus = [this, slot] { txtBase_LostFocus(slot); };
}

void FormVendes::txtBase_LostFocus(int slot)
{
    const auto s = static_cast<std::size_t>(slot);
    QLineEdit *base = txtBase[s];
    base->setText(shell::formatAmountText(base->text()));
    if (emptyOrMinus(base->text())) {
        PanelIVA->setVisible(true);
        PanelIVA->raise();
        base->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!shell::Es_Import(base->text())) {
        beep();
        return;
    }
    const bool newEntry = lblOrdre->caption().isEmpty();
    if (newEntry) {
        const SlotRates rates = yearSlotRates();
        const text::Currency amount = shell::amountOrZero(base->text());
        QuotaIVA[s] = shell::exactQuota(amount, rates.iva[s - 1]);
        QuotaRE[s] = shell::exactQuota(amount, rates.re[s - 1]);
        const SlotQuotas q = slotQuotas(base->text(), rates.iva[s - 1], rates.re[s - 1], rates.wholeUnits);
        txtIVA[s]->setText(q.iva);
        if (!txtRE[s]->isHidden())
            txtRE[s]->setText(q.re);
    }
    txtIVA[s]->setText(shell::formatAmountText(txtIVA[s]->text()));
    if (!txtRE[s]->isHidden())
        txtRE[s]->setText(shell::formatAmountText(txtRE[s]->text()));
    if (!billingActive())
        setBackColor(base, White);
}

void FormVendes::wireWithholding()
{
    wireWithholdingBase();
    wireWithholdingRate();
}

void FormVendes::wireWithholdingBase()
{
    ControlEvents &b = events(txtBaseIRPF);
    b.change = [this] { dropNonAmount(txtBaseIRPF); };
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
    b.keyPress = [this](int &KeyAscii) {
        shell::Separador_Decimal(KeyAscii);
        if (KeyAscii != vbKeyReturn)
            return;
        KeyAscii = 0;
        if (txtBaseIRPF->text().isEmpty()) {
            txtBaseIRPF->setText(QStringLiteral("0"));
            return;
        }
        txtBaseIRPF->setText(shell::formatAmountText(txtBaseIRPF->text()));
        Text1->setFocus(Qt::OtherFocusReason);
    };
    b.keyUp = [this](int &, int) {
        const bool typed = !txtBaseIRPF->text().isEmpty();
        dropNonAmount(txtBaseIRPF);
        if (typed && billingActive())
            Calcula_Totals();
    };
    b.lostFocus = [this] {
        txtBaseIRPF->setText(shell::formatAmountText(txtBaseIRPF->text()));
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
        if (txtBaseIRPF->text().isEmpty())
            return;
        if (!shell::Es_Import(txtBaseIRPF->text())) {
            txtBaseIRPF->clear();
            return;
        }
        // A percentage or base that is no number leaves the amount as it is.
        const bool whole = shell::wholeUnits();
        if (const auto w = withholdingOf(txtBaseIRPF->text(), Text1->text(), whole))
            txtRetencio->setText(shell::formatAmount(*w, whole));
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
    p.keyPress = [this](int &KeyAscii) {
        // A percentage is never negative.
        if (KeyAscii == '-') {
            KeyAscii = 0;
            return;
        }
        shell::Separador_Decimal(KeyAscii);
        if (KeyAscii != vbKeyReturn)
            return;
        KeyAscii = 0;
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
        if (billingActive()) {
            if (bankOpen())
                ListEntitats->setFocus(Qt::OtherFocusReason);
            else
                GrabaApunt();
        } else {
            txtRetencio->setFocus(Qt::OtherFocusReason);
        }
    };
    p.keyUp = [this](int &, int) {
        const bool typed = !Text1->text().isEmpty();
        dropNonAmount(Text1);
        if (typed && billingActive())
            Calcula_Totals();
    };
    p.lostFocus = [this] {
        if (billingActive())
            Calcula_Totals();
        setBackColor(Text1, White);
    };
}

bool FormVendes::withholdingGuard(bool percentage)
{
    auto sendTo = [](QWidget *w) {
        w->setFocus(Qt::OtherFocusReason);
        return true;
    };
    if (QWidget *empty = emptyHeadField())
        return sendTo(empty);
    if (billingActive()) {
        if (txtTotal->text().isEmpty() || txtTotal->text() == QLatin1String("0")) {
            TabFacturacion->setSelectedItem(2);
            return true;
        }
    } else if (txtdescripcio->text().isEmpty()) {
        return sendTo(txtdescripcio);
    } else if (txtTotal->text().isEmpty()) {
        return sendTo(txtTotal);
    }
    if (percentage && txtBaseIRPF->text().isEmpty())
        return sendTo(txtBaseIRPF);
    return false;
}

void FormVendes::CmbIva_Click()
{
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

AmountPanel FormVendes::readAmounts() const
{
    AmountPanel p;
    for (std::size_t s = 1; s <= 3; ++s)
        p.vatSlots[s - 1] = {txtBase[s]->text(), txtIVA[s]->text(), txtRE[s]->text()};
    p.baseIRPF = txtBaseIRPF->text();
    p.tipusIRPF = Text1->text();
    p.retencio = txtRetencio->text();
    p.total = txtTotal->text();
    return p;
}

void FormVendes::writeAmounts(const AmountPanel &p)
{
    for (std::size_t s = 1; s <= 3; ++s) {
        setTextIfChanged(txtBase[s], p.vatSlots[s - 1].base);
        setTextIfChanged(txtIVA[s], p.vatSlots[s - 1].iva);
        setTextIfChanged(txtRE[s], p.vatSlots[s - 1].re);
    }
    setTextIfChanged(txtBaseIRPF, p.baseIRPF);
    setTextIfChanged(Text1, p.tipusIRPF);
    setTextIfChanged(txtRetencio, p.retencio);
    setTextIfChanged(txtTotal, p.total);
}

void FormVendes::Calcula_Totals()
{
    // Filled first, so that the percentage's change handling runs as it would typed.
    if (Text1->text().isEmpty())
        Text1->setText(QStringLiteral("0"));
    if (txtBaseIRPF->text().isEmpty())
        txtBaseIRPF->setText(QStringLiteral("0"));
    SlotRates rates = yearSlotRates();
    // A reopened invoice keeps the rates it was saved with, which its captions show.
    if (!lblOrdre->caption().isEmpty()) {
        for (std::size_t s = 1; s <= 3; ++s) {
            if (const auto iva = rateOfCaption(lbliva[s]->caption()))
                rates.iva[s - 1] = *iva;
            if (const auto re = rateOfCaption(lblRE[s]->caption()))
                rates.re[s - 1] = *re;
        }
    }
    const bool surcharge = clientPaysSurcharge();
    AmountPanel p = readAmounts();
    computeTotals(p, rates, surcharge, BaseNoAplicable);
    for (std::size_t s = 1; s <= 3; ++s) {
        const text::Currency base = shell::amountOrZero(p.vatSlots[s - 1].base, rates.wholeUnits);
        QuotaIVA[s] = shell::exactQuota(base, rates.iva[s - 1]);
        if (surcharge)
            QuotaRE[s] = shell::exactQuota(base, rates.re[s - 1]);
    }
    writeAmounts(p);
}

void FormVendes::Desglossa_Total(const text::Currency &rate)
{
    if (billingActive()) {
        Calcula_Totals();
        return;
    }
    // A reopened entry keeps its breakdown.
    if (!lblOrdre->caption().isEmpty())
        return;
    AmountPanel p = readAmounts();
    if (breakDownTotal(p, yearSlotRates(), rate, clientPaysSurcharge()))
        writeAmounts(p);
}

void FormVendes::Activa_RE()
{
    const bool surcharge = clientPaysSurcharge();
    for (std::size_t s = 1; s <= 3; ++s) {
        // A slot hidden for its rate of 0 stays hidden.
        const bool shown = surcharge && !txtBase[s]->isHidden();
        lblRE[s]->setVisible(shown);
        txtRE[s]->setVisible(shown);
        txtRE[s]->setEnabled(surcharge);
        if (!surcharge)
            txtRE[s]->setText(QStringLiteral("0"));
    }
}

void FormVendes::Mostra_PanelIVA()
{
    QGroupBox *front = shopMode() ? FrameList : PanelIVA;
    front->setVisible(true);
    front->raise();
}

} // namespace sales
