// A save that names a party (an invoice's client or supplier, a
// disbursement's or provision's, a billing document's client) confirms it
// in the open year's register inside its own transaction. It reads the
// register there, taken with the files it writes at one moment, as their
// reader: it keeps no other program from reading the register, nor from
// saving beside it. A party's deletion holds as its writer every file such a
// save writes (the invoice files, the disbursements', the billing file), so
// the two never run at once: whichever comes second reads what the first
// committed, and a deletion and a save of the party it deletes never both
// succeed. The entry windows check the party before the save in the same
// words (partyGoneOutcome()).
#pragma once

#include "platform/dao/database.h"
#include "shell/common/check_outcome.h"
#include "shell/common/save_refused.h"
#include "store/store_context.h"
#include "years/year_parties.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace store {
class YearDatabases;
}

namespace shell {

// Text numbers of a save refused for a party the register no longer has:
// %1 its name as the window shows it, %2 its number. A supplier's is the next.
inline constexpr int PartyGoneFromRegister = 1445;

// The open year's register, as the saves that name a party read it: a
// connection of its own, opened read-only and kept between saves (opening
// a file costs more than a save's look-up in it), which a save's
// transaction takes with its own files (dao::Transaction's alsoRead). Opened
// again for another year, in a child process, or where the file was
// deleted or replaced since. Throws dao::Error.
dao::Database &registerReader(const store::YearContext &ctx);
// The register's reader where a save names a party (number not 0), else none.
dao::Database *readerFor(const store::YearContext &ctx, qint32 number);
// What a save's transaction reads along its own files: along, with the
// register's reader where there is one.
std::vector<dao::Database *> withRegister(std::vector<dao::Database *> along, dao::Database *reader);
// Lets the kept register go, as the company is closed: its disk is free.
void letRegisterGo();

// Once the save has confirmed its parties: lets the register go before the
// save writes, so that no writer of the register (a party added elsewhere)
// waits for the save's end. The save still holds the files it writes, which
// a party's deletion must hold too: none runs before it commits.
void registerConfirmed(dao::Database *reader);

// Whether the open year's register (gest.mdb attached to dbs) has the party
// of that number.
bool registerHas(store::YearDatabases &dbs, PartyKind kind, qint32 number);

// Inside the save's transaction, which reads the register through reader
// (readerFor()): throws PartyGone naming the party as the window named it
// where the register no longer has its number. Number 0 names no party (a
// counter sale, a document without a client) and passes, reader or none.
void confirmParty(dao::Database *reader, PartyKind kind, qint32 number, const QString &name);

// A save refused for a party the register no longer has: what() names it
// and tells how to go on (partyGoneText()).
class PartyGone : public SaveRefused {
public:
    PartyGone(PartyKind ofKind, const QString &named, qint32 numbered);
    PartyKind kind;
    QString name;
    qint32 number;
};

// The party named as the window named it, with its number, gone from the
// register: nothing saved, the entry kept, and how to go on.
QString partyGoneText(PartyKind kind, const QString &name, qint32 number);

// An entry window's check before its save: whether the open year's
// register has the party of that number now. Throws dao::Error.
bool partyInRegister(const store::YearContext &ctx, PartyKind kind, qint32 number);

// What an entry window does with a party the register no longer has,
// whether its check found it so or the save's transaction did: told by
// partyGoneText(), the focus to the party's field, the window's party list
// read again, so that it no longer offers the party.
CheckOutcome partyGoneOutcome(PartyKind kind, const QString &name, qint32 number);

} // namespace shell
