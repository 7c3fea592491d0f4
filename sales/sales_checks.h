// The checks an issued invoice passes before it is saved, in their fixed
// order: the entry date (shell/common/entry_date.h), the client, the sales
// type and the total, the duplicate question, the VAT panel; then the
// breakdown against the total with the one-cent rule and its question. They
// work on the entry being edited (sales_entry.h) and open no message box:
// their outcome (shell/common/check_outcome.h) says what to tell, the
// questions to ask and which field gets the focus; the window tells it. What
// they find and tidy on the way is written back into the entry.
#pragma once

#include "platform/text/currency.h"
#include "sales/sales_entry.h"
#include "shell/common/check_outcome.h"
#include "shell/common/state.h"
#include "store/store_context.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace sales {

struct CheckSettings {
    shell::OpenYear year; // its number, a shop's or not, how it shows amounts
    std::function<bool(int month)> monthLocked;
    // The billing module on and the document an invoice: a new entry like
    // an invoice saved already is asked about.
    bool askDuplicate = false;
    bool vatPanelShown = false; // the VAT panel has been seen: the first save only shows it
    bool intracom = false;
    QString classification; // the classification combo's text
    QString shownTotal; // the total as its box shows it, which the difference question repeats
    // The amount boxes as they show them, for a fraction the year refuses.
    std::vector<shell::TypedAmount> typedAmounts;
};

// The checks up to the VAT panel: 635, 636, 637 (after 619) and 622 (a new
// entry's month emptied) on the date; 638 a client that is not the line
// chosen, one the register no longer has named with how to go on
// (shell::partyGoneOutcome()); 641 a sales type that
// is not the line chosen (letter case aside), 642 one the chart no longer
// has; 643 no total or a zero one; an amount typed with a fraction a year
// in whole units refuses (shell::fractionOutcome); the duplicate question
// 6754; the VAT panel shown with the focus on the first base. The focus goes
// to Day, Month, Party (the client), Account (the sales type), Total or Base,
// or the amount box refused. Writes
// into the entry the date, a shop's client name (message 639) and the sales
// account found. Throws on a failure of a look-up.
shell::CheckOutcome checkEntry(const store::YearContext &ctx, const CheckSettings &settings, SalesEntry &e,
    const shell::CheckAnswers &answers = {});

// The breakdown against the total, the amounts counted as their boxes are
// completed (what holds no number is 0): refused with 923 above a positive
// total; any other difference but one cent asks 644 (neither in a shop).
// Writes the part of the total outside the slots into the entry, rounded as
// the year shows amounts (0 while the question is unanswered); going on, the
// classification that only invites a choice is left unchosen.
shell::CheckOutcome checkBreakdown(
    const CheckSettings &settings, SalesEntry &e, const shell::CheckAnswers &answers = {});

// The sums of the breakdown check. Q is the sum of bases, VAT and surcharge of
// the three slots; S what the breakdown explains (Q less the withholding, or
// withholding plus its base when there is no breakdown); T the total.
struct SumCheck {
    enum class Outcome { Accept, Refuse, Ask };
    Outcome outcome = Outcome::Accept;
    text::Currency S, T, Q;
    // The part of the total the breakdown does not explain: what is accepted,
    // or what the question proposes. Exact, not yet rounded for display.
    text::Currency baseNoAplicable;
};

struct SumInput {
    std::array<text::Currency, 3> base {}, iva {}, re {};
    text::Currency baseIRPF, retencio, total;
    bool shop = false;
};

SumCheck checkSums(const SumInput &in);

} // namespace sales
