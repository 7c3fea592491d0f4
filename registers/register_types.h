// What the register logic gives the windows: the outcome of a save or a
// delete, with the string-table number of a refusal and the words of a
// failure. A register's list lines are shell::ListItem (shell/common/register_lists.h).
#pragma once

#include "shell/common/register_lists.h"

#include <QString>

#include <vector>

namespace registers {

// The one list-item type under its former name, for code not yet moved to it.
using ListLine = shell::ListItem;

struct SaveResult {
    enum Status {
        Saved, // the record is written, with its dependent rows and every copy of its name
        Refused, // nothing written: message says why (a missing field, a name already there)
        Failed, // nothing written: failure (or message) says why
    };
    Status status = Saved;
    int message = 0; // Refused, or Failed for a reason of the program's own: text number
    QString failure; // Failed: the database's words
    int failureCode = 0; // the database's result code for the failure, for the window to word it
    qint32 key = 0; // the record's key; a new record's once inserted
    int rows = 0; // rows the record's own statement wrote
    std::vector<int> copies; // rows each copy of the name rewrote, in order (those done)

    bool saved() const { return status == Saved; }
};

struct DeleteResult {
    enum Status {
        Deleted,
        Refused, // a row still names the record: message is the check's text number
        Failed, // the database failed: failure says why, nothing deleted
    };
    Status status = Deleted;
    int message = 0;
    // Refused: what follows the message (the rows of other years that
    // refused it), or the whole refusal where message is 0.
    QString detail;
    QString failure;
    // The database's result code: for Failed, and for a refusal because
    // another year's file could not be read (held by another program past
    // the wait, damaged, missing).
    int failureCode = 0;
    int rows = 0; // rows the delete removed

    bool deleted() const { return status == Deleted; }
};

} // namespace registers
