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
#pragma once

#include "platform/dao/database.h"

#include <QString>
#include <QStringView>

#include <filesystem>
#include <vector>

namespace store {

// The record's table in cartera.mdb: (Ejercicio, the invoice's year; Tesoreria, the year holding its movements).
inline constexpr QStringView kHoldersTable = u"ejercicios_tesoreria";

// Whether schema's cartera.mdb keeps the record.
bool holdersKept(dao::Database &db, const QString &schema);

// Makes the record's table in schema, empty.
void createHolders(dao::Database &db, const QString &schema);

// Notes that holder's treasury holds movements of invoices of years (its own
// and empty ones are no note). holders is the table as the statement names it.
void noteHolders(dao::Database &db, const QString &holders, const QString &holder, const std::vector<QString> &years);

// The same on a step's files, where they hold cartera.mdb and it keeps the record.
class YearDatabases;
void noteHolders(YearDatabases &dbs, const QString &holder, const std::vector<QString> &years);

// The record's table in schema's cartera.mdb, as a statement names it.
QString holdersIn(const QString &schema);

// The same for every invoice year the treasury table movimientos holds, read
// from it, where schema's cartera.mdb keeps the record.
void noteHoldersOf(dao::Database &db, const QString &schema, const QString &movimientos, const QString &holder);

// The invoice years a treasury table holds movements of, its own year left out.
std::vector<QString> invoiceYearsIn(dao::Database &db, const QString &movimientos, const QString &holder);

// The years the record names as holding movements of invoices of year.
std::vector<QString> holdersOf(dao::Database &db, const QString &holders, const QString &year);

// A year deleted: it holds nothing any more, where schema's cartera.mdb keeps the record.
void forgetHolder(dao::Database &db, const QString &schema, const QString &holder);

// A backup's copy of cartera.mdb without the record: put back by hand beside
// other years' treasuries newer than it, it would name fewer years than
// hold movements; without one every year is read until an opening makes it
// again from the treasuries as they are then.
void leaveOutHolders(const std::filesystem::path &copy);

} // namespace store
