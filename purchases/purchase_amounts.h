// The amounts of a received invoice as the entry window holds them: texts in
// its fields, read as Currency, computed exactly and written back in the
// year's amount format. The quota of a VAT slot from its base, the
// withholding from its base and rate, and the breakdown of a typed total into
// the slot of a chosen rate. Each works on the field texts alone, so a test
// gives texts and reads texts, with no window.
#pragma once

#include "shell/state.h"

#include <QString>

#include <array>
#include <optional>

namespace purchases {

// The texts of the amount fields: txtBase(1..4), txtIVA(1..4) as indexes 0..3.
struct AmountFields {
    QString total; // txtTotal
    QString baseIRPF; // txtBaseIRPF
    QString tipus; // txtTipus: the withholding rate in percent
    QString retencio; // txtRetencio
    std::array<QString, 4> base {};
    std::array<QString, 4> iva {};
};

// An amount field's text as a number: thousands dots and a decimal comma as
// the fields show them ("1.000,00", and "1.000" in whole pesetas), or a
// number typed with either decimal mark. The empty text, a lone "-" and what
// is no amount give nothing.
std::optional<text::Currency> readAmount(const QString &text);

// The amount as the year shows it: "#,##0.00", or "#,##0" in "Ptes.".
QString formatAmount(const shell::OpenYear &year, const text::Currency &value);
// The text formatted as an amount; the empty text, "-" and what is no amount
// come back as they are.
QString formatAmountText(const shell::OpenYear &year, const QString &text);

// Base x rate / 100, exact to four decimals: the quota of a slot, the withholding.
text::Currency percentOf(const text::Currency &base, const shell::Rate &rate);

// The quota of slot i (0..3) from its base, on leaving the base.
enum class BaseLeave {
    Done, // base re-formatted, quota computed (new entry) or re-formatted (modified)
    Empty, // an empty base or "-": the VAT panel comes up and the base keeps the focus
    NotAnAmount, // a beep; nothing computed
};
BaseLeave leaveBase(const shell::OpenYear &year, AmountFields &f, int slot, bool modifying);

// The withholding as the rate is typed: nothing changes unless both the
// base and the rate read as amounts; a base that is no amount is emptied.
void liveWithholding(const shell::OpenYear &year, AmountFields &f);

// The withholding on leaving its fields: the base re-formatted and the
// withholding base x rate / 100 (0 when either does not read). Returns the
// withholding.
text::Currency withholding(const shell::OpenYear &year, AmountFields &f);

// The breakdown of the total at the rate chosen in the rate combo (its text:
// "0", a year rate as rateText shows it). Nothing for a modified entry. An
// empty total becomes "0". The slot is the last whose year rate is the rate;
// its base is (total + withholding) / (1 + rate / 100) and its quota base x
// rate / 100; every other slot gets the plain "0". Rate "0" empties every
// slot. A total, withholding base or rate that does not read, or a rate of
// no slot, stops it where it is.
void Desglossa_Total(const shell::OpenYear &year, AmountFields &f, const QString &rate, bool modifying);

// Leaving the withholding fields: the withholding, then the breakdown at the
// chosen rate when one is chosen (rate not empty).
void Calcula_Retencio(const shell::OpenYear &year, AmountFields &f, const QString &rate, bool modifying);

} // namespace purchases
