// Every year opens at what the year before closes, whenever the earlier
// year's work is entered. A new year's register is carried the previous
// year's closes (ledger_close.h) at its creation, each into the party of the
// new year that the ledger takes it for (year_parties.h), converted once into
// the new year's currency; the register keeps what it was carried
// (store::kCarriedTable). Every change of a close after that is noted in the
// company's cartera.mdb (store/closes_moved.h), and whoever reads a year's
// openings first carries what is noted into every year up to it, earliest
// first: what a party's opening was carried moves by what its close moved,
// so an opening balance a clerk typed over keeps the clerk's change. A
// party of the year before that the later year lacks (none there has its
// NIF or its name, nor does its record of the year before's parties,
// store/parties_known.h, name one) and that the year before closes at
// something is taken into the later year's register, under a number of its
// own, at that close, and told, where it was added to the year before after
// the later year began to follow it: one the later year knew, under whatever
// name its clerk keeps her, is told, never taken in again. One a namesake of
// its year could be as well stays told by name. The later year's record
// keeps every party a close reached, so a rename there afterwards loses
// nobody.
//
// A carry reads the year before (its closes) in a transaction of its own,
// then writes the later year's register and takes the notes it read away in
// one short transaction over cartera.mdb and that register, where no carry
// that read after it has written since; a note made meanwhile stays for the
// next read. Where that cannot be told, it reads again holding the writer's
// place of both, so a read ends in moments however busy others keep the
// year: it waits for no stillness, and others' saves wait for its own short
// read and write alone.
#pragma once

#include "shell/companies/ledger_close.h"
#include "shell/companies/year_parties.h"
#include "store/closes_moved.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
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
// The lines that tell what the closes of `from` carry to nobody (rows,
// amounts in the later year's currency), one a row, in the interface language.
QStringList nobodyNotice(
    PartyKind kind, const QString &from, const std::vector<LedgerCloses::Nobody> &rows, bool wholeUnits);

// What the year before closes that no party of the year opens at yet (the
// carry found nobody, or several, or the clerk said it is not the party she
// typed), as the year's register was last carried: each stays in sight,
// named with its amount and why, until a party is found for it. One
// paragraph, in the interface language, amounts in the year's currency;
// empty where there is none. Throws dao::Error.
inline constexpr int ClientsUnplaced = 1723; // %1 the year before, %2 the year
inline constexpr int SuppliersUnplaced = 1724;
QString unplacedNotice(const store::YearContext &year, PartyKind kind);

// Brings the opening balances of every year of the company's up to `upTo`
// (itself included; the years its list names, a list that is no answer
// refusing the read: CarryBlocked) to what the year before closes: what
// the company's notes say
// moved, earliest year first, each year once from the earliest noted when
// it began (what others note meanwhile in a year it passed is the next
// read's). What no party of a later year is, is told: one paragraph a
// later year, its heading and a line a row, in the interface language.
// Throws CarryBlocked (a file another program held past the wait told as
// such), and dao::Error for a file that cannot be written.
QStringList carryClosesUpTo(const std::filesystem::path &companyDir, const QString &upTo);

// The same for the open year of a step that reads its openings, telling
// nothing where the company keeps no portfolio.
QStringList carryClosesOf(const store::YearContext &ctx);

// What the previous year closes, carried into a new year's register being
// made in toDir (not yet in its place): every party's balance is what it is
// carried, from nothing. Throws CarryBlocked, dao::Error.
struct CarriedInto {
    std::vector<QString> unread; // years whose register could not be read: their movements are nobody's
    std::vector<LedgerCloses::Nobody> nobodys; // in the new year's currency
    // What the previous year's ledger lists and its closes leave out, in its currency.
    std::vector<LedgerCloses::Unfollowed> unfollowed;
};
CarriedInto carryIntoNewYear(const std::filesystem::path &companyDir, const QString &from, const QString &to,
    bool toWholeUnits, const std::filesystem::path &toDir, PartyKind kind);

// What a year about to go (deleted, or let go with its register there) was
// carried from the company's year before it (the year before, or the last
// year of the company's before the years gone since), as its register
// (schema, as db names it) keeps it, Llevado in the currency of the
// company's year after it, by side: kept with its going (keepGone()) where
// it has years on both sides and took its openings as carried from the one
// before (or from a year gone in between, whose carry is kept); empty else.
// Once it is gone, a change of the year before's closes reaches the year
// after by what it moved since (carryClosesUpTo()); what the gone years did
// themselves stays carried. Read while the year's files are held, and its
// settings file still there. Throws dao::Error.
struct GoneKept {
    QString before, after; // the company's years either side
    std::optional<bool> toAfter; // how the year's amounts convert into after's (YearCurrencies::conversion())
    // Let go with its register away: what the year before moved since its
    // last carry into it, kept by keepGone() where there is such a move.
    std::optional<store::MoveUnknown> unknown;
    std::map<store::InvoiceSide, std::vector<store::GoneCarried>> rows;
};
GoneKept keptAtGoing(
    dao::Database &db, const QString &schema, const std::filesystem::path &companyDir, const QString &year);
// The same for a year let go with its register away: nothing it was carried
// can be read. Where the year before has not moved since its last carry into
// it, what it closes now is what it carried, each party found again in the
// year after; where it has, that move is kept (GoneKept::unknown) with what
// the openings of the year after are now, so that every read of them tells
// it until the clerk corrects them (carryClosesUpTo()). Read before the
// let-go holds the company's files. Throws dao::Error.
GoneKept awayAtGoing(const std::filesystem::path &companyDir, const QString &year);
// What a read of the openings tells of such a move: %1 the year before, %2
// the year gone, %3 the year after.
inline constexpr int OpeningsLackMoveUnknown = 1811;
// Writes it in the company's cartera.mdb (schema, as db names it), in the
// going's own transaction, in place of anything kept of the year before:
// under the first year gone after `before`, taken through what the years
// gone on either side kept, so that one carry reaches the year after them
// all.
void keepGone(dao::Database &db, const QString &schema, const QString &year, const GoneKept &kept);

// A year that has a later year, but whose openings that year never took as
// carried from it (a year put in the gap before it, a company of an older
// build, the treasury switched on): the later year keeps its openings as
// they are, and takes them as carried from what the year closes now. For
// the year `from` alone (in place, not listed yet: made now, so what the
// later year keeps of an earlier year of its number is let go), where
// given; for every listed year else. The years left (it or the year after
// it away, or a file of them that cannot be read) are returned.
std::vector<QString> establishCarries(
    const std::filesystem::path &companyDir, const std::optional<QString> &from = std::nullopt);

// At an opening: a company whose cartera.mdb keeps no notes yet (of an older
// build) has every later year's openings taken as carried first, then keeps
// notes from now on; a year it could not so take (it or the year after it
// away) is noted, and taken so at the first opening that finds both in
// place, before anything typed in it can count as carried.
void startCarrying(const std::filesystem::path &companyDir);

// A year made in the gap before a listed year, once listed itself: where
// establishCarries() left it (the year after it away), it is noted to be
// reckoned when that year is back, what it closes now kept for then.
void keepYearsLeft(const std::filesystem::path &companyDir, const std::vector<QString> &left);

// Before a step writes a year's rows from another year's window (a
// receivable taken out of the portfolio): a year so noted that is back with
// the year after it is taken so first, so that what the step moves of it
// is carried, never taken as carried already.
void reckonYearsBack(const std::filesystem::path &companyDir);

} // namespace shell
