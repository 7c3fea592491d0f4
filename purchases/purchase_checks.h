// The checks a received invoice passes before it is saved, in their fixed
// order: group, entry date, supplier, account, total, the duplicate
// question, the VAT panel, and the breakdown against the total with the
// one-cent rule. They work on the typed entry (purchase_entry.h) and open no
// message box: they say what to tell (and the one question to ask) and which
// field gets the focus; the window tells it. What they tidy on the way (the date,
// an emptied month, completed amounts, the exempt amount) is written back
// into the entry.
#pragma once

#include "purchases/purchase_amounts.h"
#include "purchases/purchase_entry.h"
#include "shell/common/register_lists.h"
#include "shell/common/state.h"
#include "store/store_context.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace purchases {

// The longest invoice text FrasIN.descripcio holds.
inline constexpr int kInvoiceTextLength = 25;

enum class EntryField { None, Group, Day, Month, Supplier, Account, Number, Total, Base1, Amount };

struct ExpenseAccount {
    qint32 Grup = 0;
    QString NomGrup;
    qint32 Compte = 0;
    QString NomCompte;
};

struct CheckSettings {
    shell::OpenYear year;
    bool intracom = false;
    std::function<bool(int month)> monthLocked;
    bool vatPanelShown = false; // the VAT panel has been seen: the first save only shows it
};

// How a notice is shown: a plain message, one that informs, a critical one,
// or a question answered Yes or No.
enum class NoticeKind { Plain, Information, Critical, Question };

// One message a check tells: its text and kind, after a beep when beep is set.
struct Notice {
    QString text;
    NoticeKind kind = NoticeKind::Plain;
    bool beep = false;
};

// The questions the checks ask: a new invoice like one already saved, and a
// breakdown that does not reach the total.
enum class EntryQuestion { None, Duplicate, Difference };

// The questions answered Yes so far: the checks go on past them.
struct CheckAnswers {
    bool duplicate = false;
    bool difference = false;
};

struct CheckOutcome {
    bool ok = false;
    // What to tell, in order, before the focus moves. With a question, the
    // last notice asks it: a Yes runs the checks again with it answered; a No
    // leaves the refusal as it stands.
    std::vector<Notice> notices;
    EntryQuestion question = EntryQuestion::None;
    EntryField focus = EntryField::None;
    bool showVatPanel = false;
    bool clearClassification = false;
    std::optional<ExpenseAccount> account; // found by the account check
    int badAmount = -1; // which amount field is no amount (see amountFieldName)
};

// Whether the year's supplier register has that name (letter case aside).
bool Verifica_Proveidor(const store::YearContext &ctx, const QString &name);
// The account of that name in the group's table, or nothing.
std::optional<ExpenseAccount> Verifica_compte_Despesa(
    const store::YearContext &ctx, const QString &table, const QString &name);

// Runs the checks up to the first refusal or unanswered question. The entry
// date is shell::checkEntryDate's (619 with a beep before 637). Throws on a
// failure of a look-up (an unreadable database): the caller tells it.
CheckOutcome Valida_Apunt(
    const store::YearContext &ctx, const CheckSettings &settings, PurchaseEntry &e, const CheckAnswers &answers = {});

} // namespace purchases
