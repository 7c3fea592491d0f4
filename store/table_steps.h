// The moves every creator and upgrade step is made of: find the database file
// itself, open or make it, and add a table, field or index that is missing.
#pragma once

#include "store/kept_files.h"
#include "store/store_context.h"
#include "store/table_layouts.h"

#include "platform/dao/database.h"

#include <exception>
#include <filesystem>
#include <initializer_list>

namespace store::detail {

namespace fs = std::filesystem;
using store::openFile;

// True when the folder holds the database file itself, its name matched
// without regard to case. A copy with another extension (FrasIN.bak) or an
// SQLite side file (Supl.mdb-journal) is not the database.
bool databaseExists(const fs::path &file);
// Opens the file, or makes it when it does not exist.
dao::Database openOrCreate(const fs::path &file);

// The file of a table: in the year folder or in the company folder above it.
fs::path fileOf(const YearContext &ctx, const TableLayout &layout);
fs::path fileIn(const fs::path &folder, const QString &name);

// Names compare without regard to case, as the engine and every statement
// read them: a table "suplidos" is the table Suplidos.
bool hasTable(dao::Database &db, const QString &table);
bool hasField(dao::Database &db, const QString &table, const QString &field);
bool hasIndex(dao::Database &db, const QString &table, const QString &index);
// Whether the table has the fields the index is on: one on a field another
// step adds (a treasury of the older layout has no invoice year yet) waits
// for it.
bool canIndex(dao::Database &db, const QString &table, const dao::IndexDef &index);

// Writes the table as its creator does, unless the file holds it already.
void addTableIfMissing(dao::Database &db, const TableLayout &layout);
// Writes the table with every field and index the upgrades would add.
void addCurrentTableIfMissing(dao::Database &db, const TableLayout &layout);

// Called inside a catch block: the failure keeps the exception being handled.
Failure failureOf(const QString &routine, const std::exception &e);

// Runs a step that stops at its first failure, which becomes its one failure.
template <class Step> Failures guarded(const QString &routine, Step &&step)
{
    try {
        step();
        return {};
    } catch (const std::exception &e) {
        return {failureOf(routine, e)};
    }
}

// A table routine: open or make the file, add the table when missing.
Failures createTableIn(const fs::path &folder, const TableLayout &layout);

enum class Need { Required, Optional };

// An upgrade step of the field kind: the fields (and indexes) that the step
// adds to each table are looked for one by one, and each missing one is added
// by itself, so a step cut short completes at its next run. A refused field is
// reported and the next one still runs. An optional file or table that does
// not exist yet is left alone without a failure.
Failures completeTables(const QString &routine, const fs::path &file, Need fileNeed,
    std::initializer_list<const char *> tables, Need tableNeed = Need::Required);

} // namespace store::detail
