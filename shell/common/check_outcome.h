// What the checks of an entry window decide before a save, in one shape for
// the three entry windows (issued and received invoices, disbursements): go
// on; refuse, with what to tell and the field that gets the focus; or ask a
// question, whose Yes runs the checks again past it. The checks decide and
// tell nothing themselves; the window shows their outcome
// (check_telling.h). Plain values, no window.
#pragma once

#include "platform/text/currency.h"
#include "shell/common/entry_date.h"

#include <QString>

#include <vector>

namespace shell {

// How a notice is shown: a plain message, one that informs, a critical one,
// or a question answered Yes or No.
enum class NoticeKind { Plain, Information, Critical, Question };

// One message a check tells: its text and kind, after a beep when beep is set.
struct Notice {
    QString text;
    NoticeKind kind = NoticeKind::Plain;
    bool beep = false;
};

// The fields of the entry windows a refusal sends the focus to; each window
// has its own of them. Party is the client, supplier or counterpart; Account
// the sales type or the expense account; Base, Quota and Surcharge a VAT
// slot's boxes.
enum class EntryField {
    None,
    Group,
    Day,
    Month,
    Party,
    Account,
    Number,
    Total,
    BaseIRPF,
    RateIRPF,
    Retencio,
    Base,
    Quota,
    Surcharge,
    Bank
};

// The questions the checks ask: a new invoice like one already saved, and a
// breakdown that does not reach the total.
enum class EntryQuestion { None, Duplicate, Difference };

// The questions answered Yes so far: the checks go on past them.
struct CheckAnswers {
    bool duplicate = false;
    bool difference = false;

    bool answered(EntryQuestion question) const;
    void answer(EntryQuestion question);
};

struct CheckOutcome {
    enum class Verdict { GoOn, Refuse, Ask };
    Verdict verdict = Verdict::Refuse;
    // What to tell, in order, before the focus moves; an Ask's last notice
    // is its question, and any answer but Yes refuses.
    std::vector<Notice> notices;
    EntryQuestion question = EntryQuestion::None;
    // The field that gets the focus after a refusal (None: it stays where it
    // is), and the VAT slot (from 0) of a Base, Quota or Surcharge.
    EntryField focus = EntryField::None;
    int slot = 0;
    // What the window tidies with it: the month typed emptied (a locked
    // month), the VAT panel shown (the first save only shows it), the
    // classification that only invites a choice left unchosen, the party
    // list read again (the party chosen is no longer in the register).
    bool emptyMonth = false;
    bool showVatPanel = false;
    bool clearClassification = false;
    bool refillParties = false;

    bool ok() const { return verdict == Verdict::GoOn; }
    bool asks() const { return verdict == Verdict::Ask; }

    static CheckOutcome goOn();
    // A refusal that tells the notices given (none: it tells nothing).
    static CheckOutcome refuse(EntryField focus, std::vector<Notice> notices = {}, int slot = 0);
    // A refusal that tells message n of the string table.
    static CheckOutcome told(int n, EntryField focus, NoticeKind kind = NoticeKind::Information);
    static CheckOutcome ask(EntryQuestion question, Notice notice, EntryField focus);
};

// The entry date as every entry window's checks tell it: 619 (critical,
// after a beep) before 637 for no such date; 622 for a locked month, which
// is emptied when emptyLockedMonth; the focus on the day, or on the month
// for a locked one. GoOn for a date that may be saved.
CheckOutcome dateOutcome(const EntryDateCheck &date, bool emptyLockedMonth);

// An amount as its box shows it, and the box: its field and VAT slot (from 0).
struct TypedAmount {
    QString text;
    EntryField field = EntryField::None;
    int slot = 0;
};

// In a year kept in whole units, the first amount typed with a fraction is
// refused in fractionRefusal's words (amounts.h), informing, the focus on its
// box, its text as typed; GoOn where the year keeps cents or none has one.
CheckOutcome fractionOutcome(const std::vector<TypedAmount> &typed, bool wholeUnits);

// The refusal of a breakdown whose parts, sum, exceed the total (923, after
// the total as its box shows it and the sum as the year shows amounts, whole
// pesetas when wholeUnits); the focus stays where it is.
CheckOutcome partsAboveTotal(const QString &shownTotal, text::Currency sum, bool wholeUnits);

} // namespace shell
