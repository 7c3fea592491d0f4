// The issued-invoice window's VAT panel ("PanelIVA"): the three slots of
// base, VAT and surcharge at the year's sales rates (a slot without a rate is
// never seen), the surcharge shown for a client who pays it, and the
// intra-community classification. It owns its controls, their texts, the
// typing through the slots and the quotas of a base left; it reads each box
// once, when its text changes, into the slot's typed amounts and hands them
// to the window through its Host; the window hands it amounts to show. The
// sums are sales_totals.h's.
#pragma once

#include "platform/forms/colours.h"
#include "platform/text/currency.h"
#include "sales/sales_entry.h"
#include "sales/sales_log.h"
#include "shell/common/check_outcome.h"

#include <QGroupBox>

#include <array>
#include <vector>

class QFrame;
class QLineEdit;

namespace forms {
class ComboBox;
class Form;
class Label;
} // namespace forms

namespace sales {

struct IssuedInvoice;
struct RateBases;
struct SlotRates;

class SalesVatPanel : public QGroupBox {
    Q_OBJECT
public:
    // The slots run 1 to 3.
    static constexpr int kSlots = 3;
    using Rates = std::array<text::Currency, kSlots>;

    // What the panel asks of the window it lies on.
    class Host {
    public:
        // One of the panel's fields took the focus: the window's highlight goes.
        virtual void panelFieldFocused() = 0;
        // The panel comes to the front: what else shows where it lies gives way.
        virtual void panelToFront() = 0;
        // The amounts come from the billing lines: the slots are neither
        // highlighted nor typed into.
        virtual bool amountsFromLines() const = 0;
        // No number shown: a base left gets its quotas.
        virtual bool newEntry() const = 0;
        // Up from the first shown base: to the window's field above.
        virtual void upFromFirstBase() = 0;
        // Enter past the last shown base: the rest of the entry's road, the save included.
        virtual void slotsEntered() = 0;
        // A slot's amounts changed, typed or shown (slot 1 to 3).
        virtual void slotRead(int slot, const SlotAmounts &amounts) = 0;

    protected:
        ~Host() = default;
    };

    SalesVatPanel(forms::Form &form, Host &host);

    void setTexts();
    // The rates into the captions ("21 %").
    void showRates(const Rates &iva, const Rates &re);
    // The slots of rate 0 hidden for good.
    void hideSlotsWithoutRate(const Rates &iva);
    // Every slot back to 0 under the year's rates.
    void clearSlots(const Rates &iva, const Rates &re);
    // The slots' fields locked in that colour: the billing lines compute them.
    void lock(forms::VbColor colour);
    // The bases lose their focus highlight.
    void clearHighlight();
    void toFront();

    // The surcharge fields follow the client: shown for one who pays it, else "0".
    void showSurcharge(bool surcharge);
    // The classification offered, its inviting line chosen, only when intra-community.
    void offerClassification(bool intraCommunity);
    // The chosen classification's text.
    QString classification() const;
    void chooseClassification(const QString &text);
    // No classification chosen (the checks drop the inviting "Seleccione...").
    void clearClassification();

    // The slots' texts and captions, as the log and the print show them.
    std::array<ShownEntry::Slot, kSlots> slotTexts() const;
    // The quotas the totals computed: every VAT quota, the surcharge ones for
    // a client who pays it.
    void showQuotas(const std::array<SlotAmounts, kSlots> &amounts, bool surcharge);
    // A typed total broken down into slot (0: none), its surcharge shown when
    // it has a rate: every other amount shows "0".
    void showBreakdown(const std::array<SlotAmounts, kSlots> &amounts, int slot, bool surchargeRate);
    // Every box as the save takes it: cleaned, and "0" when empty.
    void cleanBoxes();
    // A saved invoice's slots and rates.
    void showInvoice(const IssuedInvoice &inv);
    // The billing lines' bases and their quotas; the surcharge for a client who pays it.
    void showLines(const RateBases &bases, bool surcharge);

    // Each slot's quotas, to four decimals, as last computed from its base.
    text::Currency exactVat(int slot) const;
    void keepExactQuotas(const std::array<SlotAmounts, kSlots> &amounts, const SlotRates &rates, bool surcharge);

    // The focus to a slot's base, or its VAT or surcharge quota, the panel in front.
    void focusBase(int slot);
    void focusQuota(int slot, bool surcharge);
    // Every box as it shows its amount, slot by slot: base, VAT, surcharge.
    std::vector<shell::TypedAmount> typedAmounts() const;
    // The first slot with a rate whose base shows; 0 with none.
    int firstOpenSlot(const Rates &iva) const;
    // A base left: formatted, kept when empty or "-", its quotas for a new
    // entry, but for a base the breakdown wrote and nobody changed since:
    // its quotas are the breakdown's, of the base to four decimals.
    void leaveBase(int slot);
    // The slots as the breakdown of a typed total has just written them.
    void markBrokenDown() { m_brokenDown.fill(true); }
    // The first slot left empty or with a lone "-" handled as its base left; false with none.
    bool leaveHalfTypedSlot();

private:
    void build();
    void wireBase(int slot);
    void wireQuota(int slot, QLineEdit *quota, const QString &hint);
    // Each box read into its slot's amounts as its text changes.
    void readBoxes();
    void readBox(int slot);
    // An amount shown in a box: its slot's value and its text, not read back.
    void show(
        QLineEdit *box, int slot, text::Currency SlotAmounts::*part, const text::Currency &value, const QString &text);
    // Enter on a slot: on to the next shown base, past the last the window's road.
    void slotEntered(int slot);

    forms::Form &m_form;
    Host &m_host;

    forms::Label *lblTitol = nullptr;
    forms::Label *Label4_relacio_iva = nullptr;
    // The slot arrays run 1 to 3 (0 is unused).
    std::array<forms::Label *, 4> lbliva {};
    std::array<forms::Label *, 4> lblbase {};
    std::array<QLineEdit *, 4> txtBase {};
    std::array<forms::Label *, 4> lblQuota {};
    std::array<QLineEdit *, 4> txtIVA {};
    std::array<forms::Label *, 4> lblRE {};
    std::array<QLineEdit *, 4> txtRE {};
    QFrame *LineClasificacion = nullptr;
    forms::Label *lblClasificacion = nullptr;
    forms::ComboBox *CmbClasificacion = nullptr;
    forms::Label *Label7 = nullptr;
    forms::Label *Label10 = nullptr;

    std::array<text::Currency, 4> m_quotaIva {};
    std::array<text::Currency, 4> m_quotaRe {};
    std::array<bool, 4> m_brokenDown {};
    // Each slot's amounts as last read or shown (1 to 3).
    std::array<SlotAmounts, 4> m_slots {};
    // A box the panel writes is not read back.
    bool m_showing = false;
};

} // namespace sales
