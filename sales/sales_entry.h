// The issued invoice being edited in the sales window, as one typed value:
// the window and its panels fill it as each box is read (when its text
// changes, typed or set, or its line is chosen), and the totals, the checks
// and the save take it from here, never from the boxes again. Amounts are
// Currency as read or computed, never formatted and read back; parties and
// accounts are held by the key of the line chosen; a reopened entry by its
// kind and number. No widget is named here.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "sales/invoice_save.h"
#include "shell/common/document_kind.h"
#include "shell/common/register_lists.h"
#include "shell/common/state.h"

#include <QString>

#include <array>
#include <optional>

namespace sales {

// One VAT slot: its base, its VAT and its surcharge.
struct SlotAmounts {
    text::Currency base, iva, re;

    friend bool operator==(const SlotAmounts &, const SlotAmounts &) = default;
};

// The amounts of the entry. A withholding base or percentage, or a total,
// whose box holds no number (empty, a lone "-") is none; every other amount
// whose box holds none counts as 0.
struct EntryAmounts {
    std::array<SlotAmounts, 3> vatSlots {};
    std::optional<text::Currency> baseIRPF, tipusIRPF;
    text::Currency retencio;
    std::optional<text::Currency> total;
};

// A saved invoice or billing document reopened: the next save replaces it.
struct ReopenedEntry {
    shell::DocumentKind kind = shell::DocumentKind::Invoice;
    qint64 number = 0;
    // The VAT and surcharge rates an invoice was saved with, slot by slot:
    // its quotas are computed again at those. None for a billing document,
    // which takes the year's.
    std::optional<std::array<shell::Rate, 3>> iva, re;
    // What the reopening read: an invoice's rows (and, with billing, its
    // document's alone), or a document's. Its save checks them again.
    std::optional<shell::InvoiceAsRead> asRead;
    QByteArray documentAsRead;
};

struct SalesEntry {
    QString day, month; // as typed, which the date check reads
    text::Date date; // null until the day and month typed make one
    // The client and sales type as typed, and the line chosen in each list.
    QString clientName, salesTypeName;
    std::optional<shell::ListItem> clientLine, salesLine;
    // The sales account the checks found for the chosen line, which the save writes.
    SalesType account;
    QString number, series; // the invoice number as typed and its series
    EntryAmounts amounts;
    // The part of the total outside the VAT slots: the billing lines at
    // rate 0, or what the checks accepted.
    text::Currency baseOutsideSlots;
    std::optional<qint32> bank; // the cash or bank account chosen, by key
    bool marca = false; // collected through the portfolio: the bank list shows "Marca"
    text::Date dueDate; // a reopened invoice's receivable due date
    std::optional<ReopenedEntry> reopened; // none for a new entry
    bool fromLog = false; // reopened from the window's own log

    // The client chosen: the chosen line's key while the name typed is that
    // line's (letter case aside); none otherwise.
    std::optional<qint32> client() const;
};

} // namespace sales
