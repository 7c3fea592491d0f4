// The received-invoice window's VAT panel ("PanelIVA"): the four slots of
// base and quota, A to D by the year's purchase rates (a slot without a rate
// is never seen), the due date with the treasury on, and the intra-community
// classification. It owns its controls, their texts and their clearing; the
// window leads the typing through the slots (FormCompres_fields.cpp).
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"

#include <QGroupBox>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;

namespace forms {
class ComboBox;
class DatePicker;
class Form;
} // namespace forms

namespace purchases {

struct AmountFields;

class PurchaseVatPanel : public QGroupBox {
public:
    static constexpr int kSlots = 4;
    using Rates = std::array<text::Currency, kSlots>;

    // Built in the window's right-hand place; the due date's colours wired
    // through the window's events.
    explicit PurchaseVatPanel(forms::Form &window);

    void setTexts();
    // The year's rates into the captions ("21 %"); a slot of rate 0 hidden.
    void showRates(const Rates &rates);
    // Every slot back to 0 under the year's rates ("21%"), none broken down.
    void clearSlots(const Rates &rates);
    // The classification offered, its inviting line chosen, only when intra-community.
    void offerClassification(bool intraCommunity);
    void setDueDateShown(bool shown);

    QLineEdit *base(int slot) const;
    QLineEdit *quota(int slot) const;
    // The rate caption the log shows beside a slot.
    QString rateText(int slot) const;
    void setRateText(int slot, const QString &text);
    // The first shown slot's base from that slot on, and before it; none past the ends.
    QLineEdit *nextShownBase(int from) const;
    QLineEdit *previousShownBase(int slot) const;

    // The slots' texts in and out of the window's amount fields.
    void readInto(AmountFields &f) const;
    void writeFrom(const AmountFields &f);

    // Per slot: base and quota as a breakdown wrote them, the base not typed
    // since. Leaving such a base keeps its quota, or the parts would no longer
    // add up to the total (100,60 at 21 % is 21,13, where the breakdown of
    // 121,72 gave 21,12).
    bool brokenDown(int slot) const { return m_brokenDown[static_cast<std::size_t>(slot)]; }
    void setBrokenDown() { m_brokenDown.fill(true); }

    text::Date dueDate() const;
    void setDueDate(const text::Date &date);
    // The chosen classification, "" with none.
    QString classification() const;
    void chooseClassification(const QString &text);
    void clearClassification();

private:
    QLabel *Label2;
    QLabel *Label4;
    std::array<QLabel *, kSlots> lblbase {};
    std::array<QLineEdit *, kSlots> txtBase {};
    std::array<QLabel *, kSlots> lbliva {};
    std::array<QLineEdit *, kSlots> txtIVA {};
    QGroupBox *FrmVencimiento;
    QLabel *lblVencimiento;
    forms::DatePicker *DtVencimiento;
    QFrame *LineClasificacion;
    QLabel *lblClasificacion;
    forms::ComboBox *CmbClasificacion;
    QLabel *Label7;
    QLabel *Label10;

    std::array<bool, kSlots> m_brokenDown {};
};

} // namespace purchases
