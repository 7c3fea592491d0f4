// A save that found, inside its own transaction, that it must not write: a
// reopened entry no longer as its reopening read it (another program, or
// another window of this one, posted, changed, deleted or renumbered it
// since), or another year's collection that the save would undo. Nothing was
// written; what() is the message for the user, in the interface language,
// with what to do.
#pragma once

#include "platform/text/currency.h"

#include <QString>

#include <stdexcept>

namespace shell {

class SaveRefused : public std::runtime_error {
public:
    explicit SaveRefused(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

// The messages, in the interface language.
// Message 9863: an entry (invoice, disbursement, other movement) changed since it was read.
[[noreturn]] void refuseChangedEntry(qint64 number);
// Message 9864: a billing document changed, deleted or invoiced since it was read.
[[noreturn]] void refuseChangedDocument(qint64 number);
// Message 9865: another year collected or paid the invoice; the save would undo it.
[[noreturn]] void refuseSettledElsewhere(const QString &year);
// Messages 9875 (collected, an issued invoice) and 9876 (paid, a received
// one): a total below what was already collected or paid of it, named as
// the year shows amounts (whole pesetas when wholeUnits).
[[noreturn]] void refuseBelowSettled(bool collected, const text::Currency &settled, bool wholeUnits);

} // namespace shell
