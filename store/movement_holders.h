// The company's record of which years' treasuries hold movements of another
// year's invoices, kept in cartera.mdb. Any year may collect or pay any
// other's invoice, so without it a step on one invoice reads every year's
// treasury; with it, only its own year's and those the record names.
//
// The record may name more than hold (a movement undone, a year deleted
// while it was cut short), never less: every step that writes a movement of
// another year's invoice notes its year here in the same transaction, as the
// writer of cartera.mdb. A file without the table has no record yet: every
// year is read, as before it, until an opening builds one.
//
// A hand, a copy or another installation may change a treasury without a
// step of ours: the record keeps, for each year, the stamp of its treasury
// as it last read it, and an opening reads again each one that changed
// since. It keeps the identity of its own file too: cartera.mdb put back
// from a copy is not trusted until an opening has read every year again.
#pragma once

#include "platform/dao/database.h"

#include <QString>
#include <QStringView>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace store {

// The record's table in cartera.mdb: (Ejercicio, the invoice's year; Tesoreria, the year holding its movements).
inline constexpr QStringView kHoldersTable = u"ejercicios_tesoreria";

// What the record last read of each year's treasury: (Tesoreria, the year;
// Sello, the stamp of its file as read then).
inline constexpr QStringView kReadTable = u"ejercicios_tesoreria_leidos";
// The row of that table that holds the identity of the file the record is in.
inline constexpr QStringView kOwnFile = u"cartera.mdb";

// The treasuries an opening read again, still to be checked against what
// the company holds of their year (shell/companies/years_put_back.h):
// (Tesoreria, the year; PuestoAMano, 1 where it is another file than the
// record knew, or its year's files were found short of what the company
// holds: put in place by hand). Noted in the transaction that reads them
// again, taken off by the transaction that ends their check.
inline constexpr QStringView kToCheckTable = u"ejercicios_tesoreria_revisar";
// The invoices the company holds of a year that the year's files did not
// hold when its check told them, so that each is told once: (In_Out,
// Ejercicio, Numero, Parte).
inline constexpr QStringView kToldTable = u"facturas_sin_ejercicio";

// What an opening's check of a year found to tell, kept until the user has
// seen it: written in the transaction that decides it, taken off once told,
// so that an opening cut short between the two tells it at the next one.
// (Id; Ejercicio, the year; Aviso, what was found, as the check words it.)
inline constexpr QStringView kNoticesTable = u"avisos_ejercicios";

// The highest number of a year's invoices on each side that a holder's
// treasury holds movements of: (Ejercicio, Tesoreria, In_Out, Numero). Noted
// with the holder by the steps that can read it, taken away by a note that
// cannot: it may be above what the treasury holds, never below. A new
// invoice's number past it reads no other year's treasury.
inline constexpr QStringView kHighestTable = u"ejercicios_tesoreria_numeros";

// Whether schema's cartera.mdb keeps the record.
bool holdersKept(dao::Database &db, const QString &schema);

// Makes the record's tables in schema, empty, those missing.
void createHolders(dao::Database &db, const QString &schema);

// A treasury's stamp as the record keeps it: the file (device and inode),
// its size, its times (the change time, which no copy sets back) and
// SQLite's change counter, as one look at its header found them.
QString treasuryStamp(const dao::FileHeader &header);
// Whether two stamps are of one file on the disk (its device and inode): a
// file put in its place by hand, a copy, is another.
bool sameFile(const QString &stamp, const QString &other);
// The identity of a file on the disk: device, inode and birth where the
// disk keeps one. A copy put in its place is another; empty when none can
// be read.
QString fileIdentity(const std::filesystem::path &file);

// The stamps the record in schema's cartera.mdb keeps, by year; nullopt
// where it keeps none (a record made by an older build, or none at all).
std::optional<std::map<QString, QString>> stampsRead(dao::Database &db, const QString &schema);
// Notes what was read of holder's treasury: its stamp, or for kOwnFile the
// identity of the record's file.
void noteRead(dao::Database &db, const QString &schema, const QString &holder, const QString &stamp);
// Whether the record in schema's cartera.mdb, read there, was last checked
// in that very file, file: one put back from a copy, or one of an older
// build, is not (every year is read until an opening has read them again).
bool recordIsOwn(dao::Database &db, const QString &schema, const std::filesystem::path &file);
// The record's file put in its own place by a step that keeps all it holds
// (a compaction): what the record noted of its file as it was (identity
// from), noted of the file now in its place (identity to), so that the new
// file is not taken for one put back from a copy. One transaction.
void carryRecordIdentity(dao::Database &db, const QString &schema, const QString &from, const QString &to);

// Notes that holder's treasury holds movements of invoices of years (its own
// and empty ones are no note). holders is the table as the statement names it.
void noteHolders(dao::Database &db, const QString &holders, const QString &holder, const std::vector<QString> &years);

// The same on a step's files, where they hold cartera.mdb and it keeps the
// record; the highest numbers too, read from the holder's treasury, which
// the step's files hold.
class YearDatabases;
void noteHolders(YearDatabases &dbs, const QString &holder, const std::vector<QString> &years);

// Notes on record (holders, as a statement names that table) the highest
// number of each of years' invoices on each side that holder's treasury
// (movimientos, on the connection treasury) holds; years the holder's own
// left out.
void noteHighest(dao::Database &record, const QString &holders, dao::Database &treasury, const QString &movimientos,
    const QString &holder, const std::vector<QString> &years);

// The years noted as holding movements of another year's invoices whose
// highest numbers the record does not keep (all of them, in a record of an
// older build).
std::vector<QString> holdersUnnumbered(dao::Database &db, const QString &schema);

// The highest number of year's invoices on side that the record in schema's
// cartera.mdb, read there (file), notes every year holding movements of them
// as holding, year's own treasury left out (0 for none); nullopt where it
// cannot tell (no record, one of another file, or a holder noted without
// its numbers).
std::optional<qint32> recordedHighest(
    dao::Database &db, const QString &schema, const std::filesystem::path &file, bool issued, const QString &year);

// The same of holder's treasury alone: 0 where the record names it as
// holding movements of none of year's invoices.
std::optional<qint32> recordedHighestOf(dao::Database &db, const QString &schema, const std::filesystem::path &file,
    bool issued, const QString &year, const QString &holder);

// The record's table in schema's cartera.mdb, as a statement names it.
QString holdersIn(const QString &schema);

// The same for every invoice year the treasury table movimientos holds, read
// from it, with the highest numbers it holds, where schema's cartera.mdb
// keeps the record.
void noteHoldersOf(dao::Database &db, const QString &schema, const QString &movimientos, const QString &holder);

// The invoice years a treasury table holds movements of, its own year left out.
std::vector<QString> invoiceYearsIn(dao::Database &db, const QString &movimientos, const QString &holder);

// The years the record names as holding movements of invoices of year.
std::vector<QString> holdersOf(dao::Database &db, const QString &holders, const QString &year);

// Notes holder's treasury as read again, to be checked (byHand: put in
// place by hand, which a note already made stays).
void noteToCheck(dao::Database &db, const QString &schema, const QString &holder, bool byHand);
// The treasuries noted so, each with whether it was put in place by hand;
// none where the record keeps no such note.
std::vector<std::pair<QString, bool>> toCheck(dao::Database &db, const QString &schema);
// Whether holder's treasury is still noted so (and put in place by hand);
// nullopt once its check is done.
std::optional<bool> stillToCheck(dao::Database &db, const QString &schema, const QString &holder);
// Its check done: the note goes.
void checkDone(dao::Database &db, const QString &schema, const QString &holder);

// The years whose invoices the record names holder's treasury as holding movements of.
std::vector<QString> yearsHeldBy(dao::Database &db, const QString &holders, const QString &holder);

// A year deleted: it holds nothing any more, where schema's cartera.mdb
// keeps the record; its treasury, should it come back, is read again.
void forgetHolder(dao::Database &db, const QString &schema, const QString &holder);

// The table of notices, made where missing (createHolders() makes it too).
void createNotices(dao::Database &db, const QString &schema);
// Keeps a notice of year until it is seen.
void keepNotice(dao::Database &db, const QString &schema, const QString &year, const QString &notice);
struct Notice {
    qint64 id = 0;
    QString year, notice;
};
// The notices not yet seen, in the order they were kept; none where the record keeps no such table.
std::vector<Notice> noticesKept(dao::Database &db, const QString &schema);
// Those seen: they go.
void noticesSeen(dao::Database &db, const QString &schema, const std::vector<qint64> &ids);

// A copy of cartera.mdb (the opening's backup, the import's safety copy)
// without the record: put back by hand beside other years' treasuries newer
// than it, it would name fewer years than hold movements; without one every
// year is read until an opening makes it again from the treasuries as they
// are then.
void leaveOutHolders(const std::filesystem::path &copy);

} // namespace store
