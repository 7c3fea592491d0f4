// What each year opens at follows what the year before closes, whenever the
// earlier year's work is entered. The company keeps in cartera.mdb a note of
// every year whose closes may have moved since they were last carried into
// the next year's opening balances: every commit that writes a year's
// invoices, treasury or register together with cartera.mdb notes it in that
// same commit (noteWrittenCloses(), run before every commit of the program),
// so no change goes unseen and a kill leaves both or neither. Whoever reads
// a later year's openings (the register, the ledger, a new year, an export)
// carries what is noted first (shell/companies/closes_carried.h) and takes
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
// The table's presence in cartera.mdb says that every later year of the
// company keeps what it was carried (gest.mdb's kCarriedTable): a company of
// an older build gets both at its next opening, before any note is taken.
#pragma once

#include "platform/dao/database.h"
#include "store/invoice_rows.h"

#include <QString>
#include <QStringView>

#include <filesystem>
#include <optional>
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

// What a year closed at when the year after it was away at the company's
// first reckoning: once that year is back, its openings are taken as
// carried from these, and what the year closes now moves them, so what was
// typed into the year meanwhile reaches it. In cartera.mdb: (In_Out;
// Ejercicio, the year; Fila, the year Origen is a number of: the year, or an
// invoice's whose movements nobody of it is; Origen, that number, 0 on the
// row that says they were kept; Cierre, the amount, in the year's currency;
// Motivo, why nobody of the year is it, 0 for a party of it).
inline constexpr QStringView kClosesAtLeavingTable = u"saldos_al_quedar";
struct CloseAtLeaving {
    QString rowYear;
    qint64 number = 0;
    text::Currency amount;
    int why = 0;
};
// Keeps them for year's side, in place of any kept before; makes the table
// where missing.
void keepClosesAtLeaving(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year,
    const std::vector<CloseAtLeaving> &closes);
// Those kept for year's side; nullopt where none were.
std::optional<std::vector<CloseAtLeaving>> closesAtLeaving(
    dao::Database &db, const QString &schema, InvoiceSide side, const QString &year);
// They were taken (or the year they were kept of is another now).
void dropClosesAtLeaving(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year);
// The same on both sides.
void dropClosesAtLeaving(dao::Database &db, const QString &schema, const QString &year);

// What the years that went between two of the company's (deleted, or let
// go) were carried from the year before them, kept under the first of them
// for the year after them, which took its openings as carried from the last:
// a later change of the year before still reaches the year after, by what it
// moved since that carry. In cartera.mdb: (In_Out; Ido, the first year gone;
// Ejercicio, Origen, Cierre, Destino (its party of the last year gone, or
// -1 to be found again), Motivo as its kCarriedTable row; Llevado in the
// currency of the year after them). Origen 0 is the row that says they were
// kept, Ejercicio the year before.
inline constexpr QStringView kGoneCarriedTable = u"saldos_de_idos";
struct GoneCarried {
    QString rowYear;
    qint64 number = 0;
    text::Currency cierre;
    qint64 destino = 0;
    text::Currency llevado;
    int why = 0;
    friend bool operator==(const GoneCarried &, const GoneCarried &) = default;
};
// Keeps them for the year gone's side, in place of any kept before (the
// marker row among them); makes the table where missing.
void keepGoneCarried(dao::Database &db, const QString &schema, InvoiceSide side, const QString &gone,
    const std::vector<GoneCarried> &rows);
// Those kept for gone's side, the marker row first; empty where none were.
std::vector<GoneCarried> goneCarried(dao::Database &db, const QString &schema, InvoiceSide side, const QString &gone);
// They were taken into the year after (or the year gone is the company's again).
void dropGoneCarried(dao::Database &db, const QString &schema, const QString &gone);

// A year let go with its register away after the year before it moved its
// closes since they were last carried into it: whom that move reaches
// cannot be told, and the year after it does not count it. Kept in
// cartera.mdb until the clerk corrects the openings of that year (Ido, the
// year gone; Antes, the year before; Despues, the company's year after it;
// Saldos, what its openings were then, as openings digest them).
inline constexpr QStringView kMovesUnknownTable = u"movidos_sin_llevar";
struct MoveUnknown {
    QString gone, before, after, openings;
    friend bool operator==(const MoveUnknown &, const MoveUnknown &) = default;
};
// Keeps it in place of any kept of the same year gone; makes the table where missing.
void keepMoveUnknown(dao::Database &db, const QString &schema, const MoveUnknown &move);
// Those kept whose year after is upTo or earlier, earliest first.
std::vector<MoveUnknown> movesUnknown(dao::Database &db, const QString &schema, const QString &upTo);
void dropMoveUnknown(dao::Database &db, const QString &schema, const QString &gone);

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

// What a later year's register keeps of what was carried into it, in its
// gest.mdb: (In_Out; Ejercicio, the year Origen is a party of: the year
// before, or the year of an invoice whose movements nobody of it is; Origen,
// that party's number there; Cierre, what it closed at, in that year's
// currency; Destino, the party of this year it went to, 0 for nobody, -1
// for one to be found again (an import of everything brought the register);
// Llevado, what it was carried at, in this year's currency; Motivo, why
// nobody of this year is it).
inline constexpr QStringView kCarriedTable = u"saldos_llevados";
void createCarried(dao::Database &db, const QString &schema);

} // namespace store
