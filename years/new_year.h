// A new year's carry: its register opens at what the year before closes,
// each party at what the year before's ledger closes her, converted once
// into the new year's currency, and the company's record (record.h) keeps
// what it was carried, written with the creation's own steps: before the
// year is put in place (keepNewYear()), and, once listed, as the year the
// year before passes on to and, made in a gap, the year the year after it
// follows (followNewYear()).
#pragma once

#include "years/ledger_close.h"
#include "years/record.h"

#include <QString>

#include <filesystem>
#include <vector>

namespace shell {

// What the new year's record keeps of one side.
struct NewYearRecord {
    store::InvoiceSide side = store::InvoiceSide::Issued;
    QString year, before;
    bool wholeUnits = false;
    PartiesKnown known;
    CarryRows carried;
    // The year before's own rows, as read with its closes: what the new year reflects of them.
    CarryRows beforeRows;
};

// What the previous year closes, carried into a new year's register being
// made in toDir (not yet in its place): every party's balance is what it is
// carried, from nothing. Throws CarryBlocked, dao::Error.
struct CarriedInto {
    std::vector<QString> unread; // years whose register could not be read: their movements are nobody's
    std::vector<LedgerCloses::Nobody> nobodys; // in the new year's currency
    // What the previous year's ledger lists and its closes leave out, in its currency.
    std::vector<LedgerCloses::Unfollowed> unfollowed;
    NewYearRecord record;
};
CarriedInto carryIntoNewYear(const std::filesystem::path &companyDir, const QString &from, const QString &to,
    bool toWholeUnits, const std::filesystem::path &toDir, PartyKind kind);

// Writes what the new year was carried into the company's record (schema,
// as db names it), in the creation's transaction on it before the year is
// put in place: in place of whatever a creation of that year cut short
// left there.
void keepNewYear(dao::Database &db, const QString &schema, const NewYearRecord &record);
// The year listed (in the transaction that notes it in the company's record
// of its years): the year before passes on to it what the creation read of
// it (records; as it stands, for a creation cut before it listed the year),
// and the year after it, where it follows the year before, follows it from
// now on (splitAt()), moving at the next read by what the year before moved
// since.
void followNewYear(
    dao::Database &db, const QString &schema, const QString &year, const std::vector<NewYearRecord> &records);

} // namespace shell
