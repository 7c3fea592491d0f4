// The account list of the received-invoice query: the names of the six
// expense and investment account tables of Comptes.mdb, each group sorted by
// name, the groups parted by a line of underscores and an empty entry.
#pragma once

#include "store/store_context.h"

#include <QString>
#include <QStringList>

namespace queries {

// The 43 underscores between two groups (an empty entry follows it).
QString accountDivider();

// The list's entries. An empty table adds nothing and the next groups are
// still listed; dividers stand only between listed groups. Throws dao::Error
// when Comptes.mdb cannot be read.
QStringList receivedAccountNames(const store::YearContext &ctx);

} // namespace queries
