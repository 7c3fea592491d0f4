// A save that names a party (an invoice's client or supplier, a
// disbursement's or provision's, a billing document's client) confirms it
// in the open year's register inside its own transaction. The save takes
// gest.mdb as its writer at its beginning, as a party's deletion does: the
// two never run at once, and whichever comes second sees what the first
// committed. So a deletion and a save of the party it deletes never both
// succeed.
#pragma once

#include "shell/companies/year_parties.h"
#include "store/year_databases.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace shell {

// Text numbers of a save refused for a party the register no longer has:
// %1 its name as the window shows it, %2 its number. A supplier's is the next.
inline constexpr int PartyGoneFromRegister = 1445;

// The register among files, where a save names a party (number not 0).
void addRegister(std::vector<store::DbFile> &files, qint32 number);

// Whether the open year's register (gest.mdb attached to dbs) has the party
// of that number.
bool registerHas(store::YearDatabases &dbs, PartyKind kind, qint32 number);

// Inside the save's transaction, which holds gest.mdb: throws SaveRefused
// naming the party as the window named it where the register no longer has
// its number. Number 0 names no party (a counter sale, a document without a
// client) and passes.
void confirmParty(store::YearDatabases &dbs, PartyKind kind, qint32 number, const QString &name);

} // namespace shell
