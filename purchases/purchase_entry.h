// The received invoice being typed in its entry window, as one typed value:
// the window reads each box into it once, as the box changes (typed, chosen
// or written by code), the VAT panel fills its slots, and the amounts, the
// checks and the save work on it alone. An amount holds the text its box
// shows beside the amount read from that text, so no box is read again and
// an amount computed here is formatted once, for its box.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "shell/common/register_lists.h"
#include "shell/companies/invoice_as_read.h"

#include <QString>

#include <array>
#include <optional>

namespace purchases {

struct PurchaseRecord;

// An expense account as the checks find it for the line chosen.
struct ExpenseAccount {
    qint32 Grup = 0;
    QString NomGrup;
    qint32 Compte = 0;
    QString NomCompte;
};

// One amount box: what it shows and the amount read from it, none for an
// empty box, a lone "-" (a negative amount half typed) or what is no amount.
struct ShownAmount {
    QString text;
    std::optional<text::Currency> value;

    // A box's text, read once as the year shows amounts (in whole units
    // "1.234" is 1234).
    static ShownAmount read(const QString &text, bool wholeUnits);
    // An amount computed for a box: formatted once.
    static ShownAmount computed(text::Currency value, bool wholeUnits);
    // The plain "0" of a box cleared or completed.
    static ShownAmount zero();

    text::Currency orZero() const { return value.value_or(text::Currency()); }
    // Empty or a lone "-".
    bool blankOrMinus() const;
    // The same amount as a box shows it once left: formatted when it is one,
    // as it stands otherwise (a fraction the year does not keep too:
    // shell::formatAmountText).
    ShownAmount formatted(bool wholeUnits) const;

    friend bool operator==(const ShownAmount &, const ShownAmount &) = default;
};

// The amount boxes: txtBase(1..4), txtIVA(1..4) as indexes 0..3.
struct AmountFields {
    ShownAmount total; // txtTotal
    ShownAmount baseIRPF; // txtBaseIRPF
    ShownAmount tipus; // txtTipus: the withholding rate in percent
    ShownAmount retencio; // txtRetencio
    std::array<ShownAmount, 4> base {};
    std::array<ShownAmount, 4> iva {};

    friend bool operator==(const AmountFields &, const AmountFields &) = default;
};

// Every amount box back to the plain "0".
AmountFields clearedAmounts();

struct PurchaseEntry {
    int group = -1; // the expense group's line in its chooser; -1 with none
    QString dia, mes; // the day and month as typed
    text::Date date; // the entry date, once the day and month make one
    QString proveidor; // the supplier's name as typed
    std::optional<shell::ListItem> supplier; // the line chosen in the supplier list, by key
    QString despesa; // the account's name as typed
    std::optional<shell::ListItem> account; // the line chosen in the group's account list, by key
    // The account the checks found for that line, which the save writes.
    std::optional<ExpenseAccount> expenseAccount;
    QString number; // the invoice number; "-" asks for the entry number
    QString serie; // "", "/Abon" or "/Rect"
    AmountFields amounts;
    ShownAmount exempta = ShownAmount::zero(); // what the breakdown leaves outside VAT
    std::optional<shell::ListItem> bank; // the line chosen in the bank combo (the blank one: not paid)
    bool paidFromPortfolio = false; // a reopened invoice paid from the portfolio ("Marca")
    text::Date dueDate;
    QString classification; // the chosen classification, "" with none
    std::optional<qint32> reopened; // the entry number of the saved invoice being changed
    // What its reopening read, which the save checks again; set after the
    // number is shown, cleared whenever the number shown changes.
    std::optional<shell::InvoiceAsRead> asRead;

    bool isNew() const { return !reopened; }
};

// What the save writes of an entry that passed the checks, with the expense
// account they found: every amount as the entry holds it, none read again.
PurchaseRecord purchaseRecord(const PurchaseEntry &e, const ExpenseAccount &account);

} // namespace purchases
