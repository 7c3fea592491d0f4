// What an entry window does with the outcome of its checks (check_outcome.h),
// the same in the three entry windows: tells what they say, asks their
// question and runs them again past a Yes, and, when they refuse, ends the
// save attempt and sends the focus where they say.
#pragma once

#include "shell/common/check_outcome.h"

#include <functional>
#include <vector>

namespace shell {

// The message box style that shows a notice of that kind.
int msgBoxStyle(NoticeKind kind);
// Tells the notices in order, each after its beep; the last one's answer.
int tell(const std::vector<Notice> &notices);

using EntryCheck = std::function<CheckOutcome(const CheckAnswers &answers)>;

// Runs the checks, each outcome shown by tidy (what the checks tidied, before
// it is told; may be empty) and told; a question answered Yes runs them again
// with it answered. The last outcome: GoOn, or a refusal (a question answered
// otherwise stays an Ask).
CheckOutcome tellChecks(const EntryCheck &check, const std::function<void(const CheckOutcome &)> &tidy = {});

// What a window gives the checks' telling.
struct CheckWindow {
    // Shows what the checks tidied, before they are told (may be empty).
    std::function<void(const CheckOutcome &)> tidy;
    // Ends a refused save attempt: the window usable again.
    std::function<void()> endAttempt;
    // Gives a field of the window the focus (never asked for EntryField::None).
    std::function<void(EntryField field, int slot)> focus;
};

// The checks told as above; a refusal ends the attempt, then the focus goes
// to its field (none: it stays). True when the entry may be saved.
bool passChecks(const EntryCheck &check, const CheckWindow &window);

} // namespace shell
