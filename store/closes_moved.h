// What each year opens at follows what the year before closes, whenever the
// earlier year's work is entered. The company keeps in cartera.mdb a note of
// every year whose closes may have moved since they were last carried into
// the next year's opening balances: every commit that writes a year's
// invoices, treasury or register together with cartera.mdb notes it in that
// same commit (noteWrittenCloses(), run before every commit of the program),
// so no change goes unseen and a kill leaves both or neither. Whoever reads
// a later year's openings (the register, the ledger, a new year, an export)
// carries what is noted first (years/carry.h) and takes
// the notes it carried away.
//
// A note names the year and the side (clients "Out", suppliers "In") and
// either every party of the year (Parte 0) or one party of its register
// (a row of it written, or its close moved by the carry itself), or says
// that the year after it still has to take its openings as carried from it
// (kPartsToTake). Vez changes with every note of the
// same row, so a carry takes away only what it read: a note made again
// meanwhile stays for the next one.
//
// The table's presence in cartera.mdb says that the company keeps the notes;
// what each later year was carried is its record (years/record.h).
#pragma once

#include "platform/dao/database.h"
#include "store/invoice_rows.h"

#include <QString>
#include <QStringView>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace store {

// (In_Out, Ejercicio, Parte, Vez).
inline constexpr QStringView kClosesMovedTable = u"saldos_por_llevar";

// Whether schema's cartera.mdb keeps the notes.
bool closesMovedKept(dao::Database &db, const QString &schema);
// Makes the table in schema, where missing.
void createClosesMoved(dao::Database &db, const QString &schema);

// Notes that year's closes on side may have moved: every party's (party 0),
// or that one party's of its register. Nothing where schema keeps no notes,
// nor for a year that is not the company's (named by neither its record of
// its years nor its list).
void noteClosesMoved(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, qint64 party = 0);
// The same for each of parties, the year looked at once.
void noteClosesMoved(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year,
    const std::vector<qint64> &parties);
// The same on both sides.
void noteClosesMoved(dao::Database &db, const QString &schema, const QString &year);

// The party of a note that says that the year after the year still has to
// take its openings as carried from it, as they stand (a year away at the
// company's first reckoning).
inline constexpr qint64 kPartsToTake = -1;
// Whether schema's cartera.mdb notes a year still to take its openings so:
// the SQL expression that asks it, to be read with another row (0 where the
// file keeps no notes).
QString yearsToReckonAsked(dao::Database &db, const QString &schema);

// The company's record of which year each of its years follows (the rest
// of the record, and all that reads and writes it: years/record.h); made
// here, where the treasury's set-up begins it.
inline constexpr QStringView kFollowsTable = u"ejercicios_seguidos";
void createFollowsTable(dao::Database &db, const QString &schema);
// A year whose register kept no openings until its treasury was set up
// begins to follow the year before it from nothing (where it follows no
// year yet): upTo how far that year's registers had numbered their parties
// (clients, suppliers);
// the year before noted whole, so that the next read carries every close
// of it into the year.
void followFromNothing(dao::Database &db, const QString &schema, const QString &year, const QString &before,
    bool wholeUnits, const std::pair<qint64, qint64> &upTo);

struct MovedClose {
    InvoiceSide side = InvoiceSide::Issued;
    QString year;
    qint64 party = 0; // 0: every party of the year
    qint64 vez = 0;
};
// The notes of years before `before` (every year where empty), earliest
// year first; none where schema keeps no notes.
std::vector<MovedClose> closesMoved(dao::Database &db, const QString &schema, const QString &before = {});
// Whether a note of the year stands, on either side: it moved its closes
// since they were last carried into the year after it.
bool closesMovedStand(dao::Database &db, const QString &schema, const QString &year);
// The notes of one year and side, as closesMoved() gives them.
std::vector<MovedClose> closesMovedOf(dao::Database &db, const QString &schema, const QString &year, InvoiceSide side);
// What became of the notes of read since they were read, for a carry that
// read them with the closes of their year and writes now. A carry takes away
// every note of the year and side it read that still stands as it read it:
// so where one of read still stands, no carry that read after read did has
// written since, and what read carries is no older than what the later
// year holds.
enum class NotesSince {
    Standing, // one of them at least still stands as it was read
    Taken, // each was taken away: another carry carried what they noted
    MadeAgain, // none stands as read, and one at least was made again
};
NotesSince notesSince(dao::Database &db, const QString &schema, const std::vector<MovedClose> &read);
// The notes carried: each goes unless it was made again since it was read.
void closesCarried(dao::Database &db, const QString &schema, const std::vector<MovedClose> &carried);
// Every note of the year, on both sides: it is no longer the company's.
void dropClosesMoved(dao::Database &db, const QString &schema, const QString &year);
// The notes of the years the company no longer has (left by a build that
// kept them after a year went): none is ever carried.
void dropClosesMovedBut(dao::Database &db, const QString &schema, const std::vector<QString> &years);

// Before a commit on db: what the transaction changed of a year's invoices,
// treasury, register or of the portfolio is noted, in the record of its
// company where db writes that company's cartera.mdb and it keeps the notes,
// for every year of the company's whose close it may move (those its record
// of its years names, read in the commit's own transaction, so that a list
// read cut short as another program writes it in place notes no less; a
// year listed and not yet noted there, or every listed year where the
// company keeps no such record): an
// invoice, a portfolio row or a movement its party's in its year (a
// movement of another year's invoice, the year it settles too, and every
// party of its own); a party's opening its own; who a party is (its number,
// name or NIF) every party of its year, of the year before (carried into
// its parties) and of the years holding movements of its invoices (named by
// its parties).
void noteWrittenCloses(dao::Database &db);
// What the connections keep of the rows a transaction changes, for
// noteWrittenCloses(): a row's year, side and party, where its file, year,
// party, opening or amount moved (dao::setWatchedTables()).
std::vector<dao::WatchRule> closesWatchRules();

// The company's listed years as the list stands (not read again, nor checked
// against the record: a commit waits for no list), nullopt where it cannot
// be read: the program's own reader, given by the layer that keeps the list.
using YearsListed = std::optional<std::vector<QString>> (*)(const std::filesystem::path &companyDir);
void setYearsListed(YearsListed listed);
// The list as that reader gives it; nullopt without one.
std::optional<std::vector<QString>> yearsListedNow(const std::filesystem::path &companyDir);

// Tests: a commit that moves a close of a company keeping the notes, without
// writing its record, fails instead of going unnoted.
void setNotesStrict(bool strict);
bool notesStrict();

// While one lives on a thread, its commits note nothing: the carry's own
// writes into a later year's register are notes of their own.
class ClosesCarrying {
public:
    ClosesCarrying();
    ~ClosesCarrying();
    ClosesCarrying(const ClosesCarrying &) = delete;
    ClosesCarrying &operator=(const ClosesCarrying &) = delete;
};

// While one lives on a thread, its commits note nothing of the year: it is
// going, and its notes go with it in the same commit.
class YearGoing {
public:
    explicit YearGoing(QString year);
    ~YearGoing();
    YearGoing(const YearGoing &) = delete;
    YearGoing &operator=(const YearGoing &) = delete;

private:
    QString m_year;
};

} // namespace store
