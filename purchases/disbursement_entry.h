// The disbursement or provision of funds being typed in its entry window, as
// one typed value: the window reads each box into it once, as the box
// changes, and each list's choice by key; the checks and the save take it.
#pragma once

#include "purchases/disbursements.h"
#include "purchases/purchase_entry.h"
#include "shell/common/register_lists.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace purchases {

struct DisbursementEntry {
    DisbursementKind kind = DisbursementKind::Disbursement;
    QString dia, mes; // the day and month as typed
    text::Date date; // the entry date, once the checks have passed it
    QString counterpart; // the supplier's or client's name as typed
    std::optional<shell::ListItem> chosen; // the line chosen in the counterpart list, by key
    QString descripcio;
    ShownAmount total;
    std::optional<shell::ListItem> bank; // the line chosen in the bank combo
    std::optional<qint32> reopened; // the number of the stored entry being changed
    // What its reopening read, which the save checks again; set after the
    // number is shown, cleared whenever the number shown changes.
    QByteArray asRead;
};

// What the checks look at: the entry in the open year.
DisbursementFields checkedFields(const DisbursementEntry &e, int year, bool wholeUnits, bool treasury);

// The entry the save writes, its amount as the entry holds it; the bank only with the treasury on.
Disbursement disbursement(const DisbursementEntry &e, bool treasury);

} // namespace purchases
