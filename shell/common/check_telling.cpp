/*
 * Runs an entry's checks, shows their notices as message boxes and repeats the checks after a Yes.
 * passChecks() starts it: tellChecks() loops over check, tidy and tell(), and its last outcome
 * either lets the save go on or ends the attempt.
 */
#include "shell/common/check_telling.h"

#include "platform/forms/msgbox.h"

namespace shell {

int msgBoxStyle(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::Plain:
        return forms::vbOKOnly;
    case NoticeKind::Information:
        return forms::vbOKOnly + forms::vbInformation;
    case NoticeKind::Critical:
        return forms::vbOKOnly + forms::vbCritical;
    case NoticeKind::Question:
        return forms::vbYesNo + forms::vbQuestion;
    }
    return forms::vbOKOnly;
}

int tell(const std::vector<Notice> &notices)
{
    // Without notices the answer stays 0, which is not vbYes, so an Ask with nothing to tell ends
    // as a refusal.
    int answer = 0;
    for (const Notice &n : notices) {
        if (n.beep)
            forms::beep();
        answer = forms::MsgBox(n.text, msgBoxStyle(n.kind));
    }
    return answer;
}

CheckOutcome tellChecks(const EntryCheck &check, const std::function<void(const CheckOutcome &)> &tidy)
{
    CheckAnswers answers;
    for (;;) {
        CheckOutcome c = check(answers);
        if (tidy)
            tidy(c);
        const int answer = tell(c.notices);
        // A question answered twice would ask for ever: it is the answer that stands.
        if (!c.asks() || answer != forms::vbYes || answers.answered(c.question))
            return c;
        // Duplicate and then Difference, both answered Yes, make three runs of check.
        answers.answer(c.question);
    }
}

bool passChecks(const EntryCheck &check, const CheckWindow &window)
{
    const CheckOutcome c = tellChecks(check, window.tidy);
    if (c.ok())
        return true;
    // Ended before the focus moves, as the window must be usable again to take it.
    if (window.endAttempt)
        window.endAttempt();
    if (c.focus != EntryField::None && window.focus)
        window.focus(c.focus, c.slot);
    return false;
}

} // namespace shell
