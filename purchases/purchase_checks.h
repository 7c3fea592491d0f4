// The checks a received invoice passes before it is saved, in their fixed
// order: group, entry date, supplier, account, total, the duplicate
// question, the VAT panel, and the breakdown against the total with the
// one-cent rule. They work on the typed entry (purchase_entry.h) and open no
// message box: their outcome (shell/common/check_outcome.h) says what to
// tell, the questions to ask and which field gets the focus; the window
// tells it. What they tidy on the way (the date, completed amounts, the
// exempt amount) and the account they find are written back into the entry.
#pragma once

#include "purchases/purchase_amounts.h"
#include "purchases/purchase_entry.h"
#include "shell/common/check_outcome.h"
#include "shell/common/register_lists.h"
#include "shell/common/state.h"
#include "store/store_context.h"

#include <QString>

#include <functional>
#include <optional>

namespace purchases {

// The longest invoice text FrasIN.descripcio holds.
inline constexpr int kInvoiceTextLength = 25;

struct CheckSettings {
    shell::OpenYear year;
    bool intracom = false;
    std::function<bool(int month)> monthLocked;
    bool vatPanelShown = false; // the VAT panel has been seen: the first save only shows it
};

// The account of that name in the group's table, or nothing.
std::optional<ExpenseAccount> Verifica_compte_Despesa(
    const store::YearContext &ctx, const QString &table, const QString &name);

// Runs the checks up to the first refusal or unanswered question. The entry
// date is shell::checkEntryDate's (619 with a beep before 637; a locked
// month is emptied); the supplier of the line chosen that the register no
// longer has is named, with how to go on (shell::partyGoneOutcome()); an
// amount typed with a fraction a year in whole units refuses is told after
// the total's presence (shell::fractionOutcome); the focus goes to Group,
// Day, Month, Party (the supplier), Account, Number, Total, or the amount box
// that holds no amount or a refused fraction.
// Writes into the entry what it finds and tidies: the date, the account
// found, the amounts completed and the exempt amount. Throws on a failure of
// a look-up (an unreadable database): the caller tells it.
shell::CheckOutcome Valida_Apunt(const store::YearContext &ctx, const CheckSettings &settings, PurchaseEntry &e,
    const shell::CheckAnswers &answers = {});

} // namespace purchases
