#include "purchases/purchase_vat_panel.h"

#include "platform/forms/building.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "purchases/entry_window.h"
#include "purchases/purchase_amounts.h"
#include "shell/settings/module_settings_company.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace purchases {

using namespace forms;
using namespace purchases::detail;
using strings::str;

PurchaseVatPanel::PurchaseVatPanel(Form &window)
    : QGroupBox(&window)
{
    place(this, "PanelIVA", kRightLeft, kRightTop, kRightWidth, kRightHeight);
    // In front, it hides the other frames of its place whole.
    makeOpaque(this);

    Label2 = bold(label(this, "Label2", 120, 240, 5220, kRowHeight));
    Label4 = label(this, "Label4", 120, 540, 5220, kRowHeight);
    for (int i = 0; i < kSlots; ++i) {
        const int top = 960 + i * 400;
        const auto k = static_cast<std::size_t>(i);
        const auto name
            = [i](const char *array) { return QStringLiteral("%1%2").arg(QLatin1String(array)).arg(i + 1); };
        lblbase[k] = label(this, qPrintable(name("lblbase")), 120, top, 960, kRowHeight);
        txtBase[k] = field(this, qPrintable(name("txtBase")), 1080, top, 1740);
        lbliva[k] = label(this, qPrintable(name("lbliva")), 2940, top, 780, kRowHeight);
        txtIVA[k] = field(this, qPrintable(name("txtIVA")), 3720, top, 1620);
        lblbase[k]->setBuddy(txtBase[k]);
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

    ControlEvents &due = window.events(DtVencimiento);
    due.gotFocus = [this] { setBackColor(DtVencimiento, FocusBackColor); };
    due.change = [this, &window] {
        if (DtVencimiento->isAncestorOf(window.focusWidget()))
            setBackColor(DtVencimiento, FocusBackColor);
    };
    due.lostFocus = [this] { setBackColor(DtVencimiento, White); };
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

void PurchaseVatPanel::clearSlots(const Rates &rates)
{
    setBackColor(txtBase[3], White);
    m_brokenDown.fill(false);
    for (std::size_t i = 0; i < txtBase.size(); ++i) {
        txtBase[i]->setText(QStringLiteral("0"));
        txtIVA[i]->setText(QStringLiteral("0"));
        lbliva[i]->setText(shell::rateText(rates[i]) + QStringLiteral("%"));
    }
}

void PurchaseVatPanel::offerClassification(bool intraCommunity)
{
    const QSignalBlocker quiet(CmbClasificacion);
    CmbClasificacion->clear();
    if (intraCommunity) {
        CmbClasificacion->addItems({str(6854), str(6855), str(6856)});
        CmbClasificacion->setCurrentIndex(0);
    }
    for (QWidget *w : {static_cast<QWidget *>(CmbClasificacion), static_cast<QWidget *>(LineClasificacion),
             static_cast<QWidget *>(lblClasificacion)})
        w->setVisible(intraCommunity);
}

void PurchaseVatPanel::setDueDateShown(bool shown)
{
    FrmVencimiento->setVisible(shown);
}

QLineEdit *PurchaseVatPanel::base(int slot) const
{
    return txtBase[static_cast<std::size_t>(slot)];
}

QLineEdit *PurchaseVatPanel::quota(int slot) const
{
    return txtIVA[static_cast<std::size_t>(slot)];
}

QString PurchaseVatPanel::rateText(int slot) const
{
    return lbliva[static_cast<std::size_t>(slot)]->text();
}

void PurchaseVatPanel::setRateText(int slot, const QString &text)
{
    lbliva[static_cast<std::size_t>(slot)]->setText(text);
}

QLineEdit *PurchaseVatPanel::nextShownBase(int from) const
{
    for (int j = from; j < kSlots; ++j) {
        if (!base(j)->isHidden())
            return base(j);
    }
    return nullptr;
}

QLineEdit *PurchaseVatPanel::previousShownBase(int slot) const
{
    for (int j = slot - 1; j >= 0; --j) {
        if (!base(j)->isHidden())
            return base(j);
    }
    return nullptr;
}

void PurchaseVatPanel::readInto(AmountFields &f) const
{
    for (std::size_t i = 0; i < txtBase.size(); ++i) {
        f.base[i] = txtBase[i]->text();
        f.iva[i] = txtIVA[i]->text();
    }
}

void PurchaseVatPanel::writeFrom(const AmountFields &f)
{
    const auto put = [](QLineEdit *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    for (std::size_t i = 0; i < txtBase.size(); ++i) {
        put(txtBase[i], f.base[i]);
        put(txtIVA[i], f.iva[i]);
    }
}

text::Date PurchaseVatPanel::dueDate() const
{
    return DtVencimiento->value();
}

void PurchaseVatPanel::setDueDate(const text::Date &date)
{
    DtVencimiento->setValue(date);
}

QString PurchaseVatPanel::classification() const
{
    return CmbClasificacion->listIndex() >= 0 ? CmbClasificacion->currentText() : QString();
}

void PurchaseVatPanel::chooseClassification(const QString &text)
{
    if (const int i = CmbClasificacion->findText(text); i >= 0)
        CmbClasificacion->setListIndex(i);
}

void PurchaseVatPanel::clearClassification()
{
    CmbClasificacion->setListIndex(-1);
}

} // namespace purchases
