/*
 * Builds the outcomes that the checks of an entry return, and turns a date check, a list of typed
 * amounts or a breakdown above its total into one. What stops a save is built by refuse(), which
 * leaves the verdict at its default, Refuse; told() wraps it for a single message, and ask()
 * changes the verdict afterwards. CheckAnswers keeps which questions have had a Yes.
 */
#include "shell/common/check_outcome.h"

#include "platform/strings/strings.h"
#include "shell/common/amounts.h"

namespace shell {

bool CheckAnswers::answered(EntryQuestion question) const
{
    switch (question) {
    case EntryQuestion::Duplicate:
        return duplicate;
    case EntryQuestion::Difference:
        return difference;
    case EntryQuestion::None:
        break;
    }
    return false;
}

// A Yes is only added here, not taken back; None changes neither flag.
void CheckAnswers::answer(EntryQuestion question)
{
    if (question == EntryQuestion::Duplicate)
        duplicate = true;
    else if (question == EntryQuestion::Difference)
        difference = true;
}

CheckOutcome CheckOutcome::goOn()
{
    CheckOutcome out;
    out.verdict = Verdict::GoOn;
    return out;
}

CheckOutcome CheckOutcome::refuse(EntryField focus, std::vector<Notice> notices, int slot)
{
    CheckOutcome out;
    out.focus = focus;
    out.slot = slot;
    out.notices = std::move(notices);
    return out;
}

CheckOutcome CheckOutcome::told(int n, EntryField focus, NoticeKind kind)
{
    return refuse(focus, {{strings::str(n), kind}});
}

CheckOutcome CheckOutcome::ask(EntryQuestion question, Notice notice, EntryField focus)
{
    // The question becomes the only notice, and so the last one, whose answer is the one that
    // counts.
    CheckOutcome out = refuse(focus, {std::move(notice)});
    out.verdict = Verdict::Ask;
    out.question = question;
    return out;
}

CheckOutcome dateOutcome(const EntryDateCheck &date, bool emptyLockedMonth)
{
    if (date.accepted())
        return CheckOutcome::goOn();
    const bool month = date.focus == EntryDateCheck::Field::Month;
    CheckOutcome out = CheckOutcome::told(date.message, month ? EntryField::Month : EntryField::Day);
    // Put at the front so that 619 is told before the refusal itself: day 31 in month 2 gives 619,
    // then 637.
    if (date.noSuchDate)
        out.notices.insert(out.notices.begin(), Notice {strings::str(619), NoticeKind::Critical, true});
    out.emptyMonth = date.message == 622 && emptyLockedMonth;
    return out;
}

CheckOutcome fractionOutcome(const std::vector<TypedAmount> &typed, bool wholeUnits)
{
    // The first refused amount ends the search, so the order of typed decides which box gets the
    // focus.
    for (const TypedAmount &a : typed)
        if (QString refusal = fractionRefusal(a.text, wholeUnits); !refusal.isEmpty())
            return CheckOutcome::refuse(a.field, {{std::move(refusal), NoticeKind::Information}}, a.slot);
    return CheckOutcome::goOn();
}

CheckOutcome partsAboveTotal(const QString &shownTotal, text::Currency sum, bool wholeUnits)
{
    using strings::str;
    const QString twoReturns = QStringLiteral("\r\r");
    return CheckOutcome::refuse(EntryField::None,
        {{str(923) + twoReturns + str(6755) + shownTotal + twoReturns + str(6756) + formatAmount(sum, wholeUnits)
                + twoReturns + str(6757),
            NoticeKind::Critical}});
}

} // namespace shell
