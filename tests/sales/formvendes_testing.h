// What the sales window's tests reach of its entry's state: a save running,
// the number last saved, the reopened record, the base outside the VAT
// slots, and the ways a test puts the entry in a state without typing it.
#pragma once

#include "platform/forms/controls.h"
#include "sales/FormVendes.h"
#include "sales/sales_totals.h"

#include <QString>

namespace sales {

struct FormVendesTesting {
    static bool saveRunning(const FormVendes &w) { return w.EnProces; }
    // A save already running, as a second request meets it.
    static void simulateSaveRunning(FormVendes &w, bool running) { w.EnProces = running; }
    // The number of the entry last saved or reopened.
    static qint32 entryNumber(const FormVendes &w) { return w.NumApunt; }
    static bool reopenedFromLog(const FormVendes &w) { return w.entry.fromLog; }
    // The kind of the record reopened, which the next save replaces; none for a new entry.
    static std::optional<shell::DocumentKind> reopenedKind(const FormVendes &w)
    {
        return w.entry.reopened ? std::optional(w.entry.reopened->kind) : std::nullopt;
    }
    static text::Currency baseOutsideSlots(const FormVendes &w) { return w.entry.baseOutsideSlots; }
    static bool billingActive(const FormVendes &w) { return w.billingActive(); }
    static void loadPaymentTerms(FormVendes &w) { w.Carrega_Forma_Pagament(); }

    // The entry marked as the saved invoice of that number reopened, as a
    // reopening marks it (its billing lines shown); an empty number marks
    // it new again.
    static void markReopened(FormVendes &w, const QString &number)
    {
        if (number.isEmpty()) {
            w.entry.reopened.reset();
            w.lblOrdre->setCaption(QString());
        } else if (w.lblOrdre->caption() != number) {
            w.showReopened({shell::DocumentKind::Invoice, number.toLongLong()});
        }
    }
    // The reopened invoice saved at these VAT rates (surcharge at the year's),
    // as the reopening shows them.
    static void savedAtRates(FormVendes &w, const std::array<shell::Rate, 3> &iva)
    {
        const SlotRates year = yearSlotRates();
        w.entry.reopened->iva = iva;
        w.entry.reopened->re = year.re;
    }
    // The entry's date, "dd/mm/yyyy", as the day and month typed make it.
    static void setDate(FormVendes &w, const QString &shown)
    {
        w.setEntryDate(text::Date::fromDisplay(shown).value_or(text::Date()));
    }
};

} // namespace sales
