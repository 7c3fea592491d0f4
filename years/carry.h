// Every year opens at what the year before closes, whenever the earlier
// year's work is entered. A new year's register is carried the previous
// year's closes (ledger_close.h) at its creation, each into the party of the
// new year that the ledger takes it for (year_parties.h), converted once into
// the new year's currency (new_year.h); the company's record keeps what it
// was carried (record.h). Every change of a close after that is noted in the
// company's cartera.mdb (store/closes_moved.h), and whoever reads a year's
// openings first carries what is noted into every year up to it, earliest
// first, each into the year that follows it as the record says (across the
// years gone between): what a party's opening was carried moves by what its
// close moved, so an opening balance a clerk typed over keeps the clerk's
// change. A party of the year before that the later year lacks (none there
// has its NIF or its name, nor does the record name one) and that the year
// before closes at something is taken into the later year's register, under
// a number of its own, at that close, and told, where it was added to the
// year before after the later year began to follow it: one the later year
// knew, under whatever name its clerk keeps her, is told, never taken in
// again. One a namesake of its year could be as well stays told by name.
//
// A carry reads the year before (its closes) in a transaction of its own,
// then writes the later year's register and the record, and takes the notes
// it read away, in one short transaction over cartera.mdb and that register,
// where no carry that read after it has written since; a note made meanwhile
// stays for the next read. Where that cannot be told, it reads again holding
// the writer's place of both, so a read ends in moments however busy others
// keep the year: it waits for no stillness, and others' saves wait for its
// own short read and write alone.
#pragma once

#include "store/closes_moved.h"
#include "years/ledger_close.h"
#include "years/year_parties.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

namespace shell {

// What the carried balances do not count: %1 the year whose rows they leave
// out, %2 where its folder was looked for.
inline constexpr int ClientRowsNotCarried = 9505;
inline constexpr int SupplierRowsNotCarried = 9506;
// A movement of the previous year no balance counts, nobody of the new year
// being its party: %1 its date, %2 its concept, %3 what it moves of the
// balance, %4 its party as its invoice's year names it, %5 why it is
// nobody's (nobodyWhyText()).
inline constexpr int ClientRowOfNobody = 1410;
inline constexpr int SupplierRowOfNobody = 1411;
// What the previous year closes for a party no party of the next year is
// yet: %1 the year, %2 the party (partyOfYearText()), %3 the amount, %4 why,
// %5 the next year. The carry places it once a party is found for it.
inline constexpr int ClientCloseOfNobody = 1413;
inline constexpr int SupplierCloseOfNobody = 1414;
// The same where no carry will ever place it (its register lacks her, or
// the clerk said she is none of the next year's): to be counted by hand.
inline constexpr int ClientCloseByHand = 1427;
inline constexpr int SupplierCloseByHand = 1428;
// Whether a close left to nobody for why stays so whatever the clerk types.
bool carriedByHand(NobodyWhy why);
// The lines that tell what the closes of `from` carry to nobody of `to`
// (rows, amounts in the later year's currency), one a row, in the interface
// language.
QStringList nobodyNotice(PartyKind kind, const QString &from, const QString &to,
    const std::vector<LedgerCloses::Nobody> &rows, bool wholeUnits);

// What the year before closes that no party of the year opens at yet (the
// carry found nobody, or several, or the clerk said it is not the party she
// typed), as the year was last carried: each stays in sight, named with its
// amount and why, until a party is found for it. One paragraph, in the
// interface language, amounts in the year's currency; empty where there is
// none. Throws dao::Error.
inline constexpr int ClientsUnplaced = 1723; // %1 the year before, %2 the year
inline constexpr int SuppliersUnplaced = 1724;
QString unplacedNotice(const store::YearContext &year, PartyKind kind);

// What the record of a year's carries said where another program or a hand
// changed it: %1 the later year, %2 the year before, %3 the file. The
// later year's openings are taken as they stand.
inline constexpr int CarriedRecordChanged = 1812;
// What a company of an older build lacks of its record: a year let go with
// its register away after the year before moved since its last carry into
// it. %1 the year before, %2 the year gone, %3 the year after; a line a
// party follows, with what the year before closes for her.
inline constexpr int OpeningsLackMoveUnknown = 1811;

// Brings the opening balances of every year of the company's up to `upTo`
// (itself included; the years its list names, a list that is no answer
// refusing the read: CarryBlocked) to what the year before closes: what
// the company's notes say moved, earliest year first, each year once from
// the earliest noted when it began (what others note meanwhile in a year it
// passed is the next read's). What no party of a later year is, is told:
// one paragraph a later year, its heading and a line a row, in the
// interface language. Throws CarryBlocked (a file another program held past
// the wait told as such), and dao::Error for a file that cannot be written.
QStringList carryClosesUpTo(const std::filesystem::path &companyDir, const QString &upTo);

// The same for the open year of a step that reads its openings, telling
// nothing where the company keeps no portfolio.
QStringList carryClosesOf(const store::YearContext &ctx);

// A year that has a later year, but whose openings that year never took as
// carried from it (a year put in the gap before it, a company of an older
// build): the later year keeps its openings as they are, and takes them as
// carried from what the year closes now. For every listed year that lacks
// it; the years left (it or the year after it away, or a file of them that
// cannot be read) are noted to be taken so once both are back, before
// anything typed in them counts as carried.
void establishCarries(const std::filesystem::path &companyDir);

// At an opening, under the company's lock: a company whose record of its
// carries is still kept in each year's files (of an older build) has it
// read into cartera.mdb, what its goings kept with it; the notes of years
// the company no longer has go; every year that never took its openings as
// carried takes them as they stand (establishCarries()).
void startCarrying(const std::filesystem::path &companyDir);

// Before a step writes a year's rows from another year's window (a
// receivable taken out of the portfolio): a year noted to take its
// openings as they stand that is back with the year after it is taken so
// first, so that what the step moves of it is carried, never taken as
// carried already.
void reckonYearsBack(const std::filesystem::path &companyDir);

} // namespace shell
