// The received-invoice window's VAT panel ("PanelIVA"): the four slots of
// base and quota, A to D by the year's purchase rates (a slot without a rate
// is never seen), the due date with the treasury on, and the intra-community
// classification. It owns its controls, their texts, their clearing and the
// typing through the slots: each box is read into the entry's slots as it
// changes, a base left gets its quota (purchase_amounts.h). What it needs of
// the window goes through its Host.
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

struct PurchaseEntry;

class PurchaseVatPanel : public QGroupBox {
public:
    static constexpr int kSlots = 4;
    using Rates = std::array<text::Currency, kSlots>;

    // What the panel asks of the window it lies on.
    class Host {
    public:
        // The entry whose slots, due date and classification the panel fills.
        virtual PurchaseEntry &entry() = 0;
        // One of the panel's boxes takes the focus: the window's highlights go.
        virtual void clearHighlights() = 0;
        // Up from the first shown base: to the window's field above.
        virtual void upFromFirstBase() = 0;
        // Enter past the last shown slot: the save.
        virtual void slotsEntered() = 0;

    protected:
        ~Host() = default;
    };

    // Built in the window's right-hand place; its boxes' events wired through the window's.
    PurchaseVatPanel(forms::Form &window, Host &host);

    void setTexts();
    // The year's rates into the captions ("21 %"); a slot of rate 0 hidden.
    void showRates(const Rates &rates);
    // Every slot back to 0 under the year's rates ("21%"), none broken down,
    // the due date today.
    void clear(const Rates &rates);
    // The classification offered, its inviting line chosen, only when intra-community.
    void offerClassification(bool intraCommunity);
    void setDueDateShown(bool shown);

    // The entry's slots shown in their boxes (those that changed).
    void showAmounts();
    // The slots as a breakdown has just written them: leaving such a base
    // keeps its quota, the breakdown's of the base to four decimals; the
    // shown base would give another (100,60 at 21 % is 21,13, where the
    // breakdown of 121,72 gave 21,12, and the save would refuse the sum).
    void setBrokenDown() { m_brokenDown.fill(true); }
    // The rate caption the log shows beside a slot.
    QString rateText(int slot) const;
    // A reopened invoice's rates into the captions ("21%").
    void showSavedRates(const Rates &rates);
    void setDueDate(const text::Date &date);
    void chooseClassification(const QString &text);
    void clearClassification();

    // The bases back to the normal look.
    void clearHighlight();
    // The first shown base takes the focus, the panel in front; false with none.
    bool focusFirstBase();
    // The same for the first slot with a rate of these.
    void focusFirstRatedBase(const Rates &rates);
    // A slot's base or quota takes the focus.
    void focusBase(int slot);
    void focusQuota(int slot);
    // The first shown base left empty or with a lone "-" handled as left and
    // given the focus, the panel in front; a quota so left is completed. True
    // when a base took the focus.
    bool leaveHalfTypedSlot();

private:
    void build();
    void wireSlot(int slot);
    void wireDueDateAndClassification(forms::Form &window);
    // Enter on a slot's base or quota: on to the next shown base, after the last the save.
    void slotEntered(int slot, bool isBase);
    void leaveBase(int slot);
    void leaveQuota(int slot, bool validating);
    QLineEdit *nextShownBase(int from) const;
    QLineEdit *previousShownBase(int slot) const;
    void toFront();

    forms::Form &m_window;
    Host &m_host;

    QLabel *Label2 = nullptr;
    QLabel *Label4 = nullptr;
    std::array<QLabel *, kSlots> lblbase {};
    std::array<QLineEdit *, kSlots> txtBase {};
    std::array<QLabel *, kSlots> lbliva {};
    std::array<QLineEdit *, kSlots> txtIVA {};
    QGroupBox *FrmVencimiento = nullptr;
    QLabel *lblVencimiento = nullptr;
    forms::DatePicker *DtVencimiento = nullptr;
    QFrame *LineClasificacion = nullptr;
    QLabel *lblClasificacion = nullptr;
    forms::ComboBox *CmbClasificacion = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label10 = nullptr;

    std::array<bool, kSlots> m_brokenDown {};
};

} // namespace purchases
