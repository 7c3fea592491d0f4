// The few database steps every register repeats: the rows of a list read, a
// record's statement run, a reference looked for, and the outcome built from
// what the database said. A save or a delete runs on one connection over every
// file it reads or writes (store/year_databases.h), in one transaction: all of
// it is written, or none of it.
#pragma once

#include "platform/dao/database.h"
#include "registers/register_types.h"
#include "store/store_context.h"
#include "store/year_databases.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace registers::db {

using store::DbFile;

// A file of the open year's folder, and one of the company's folder above it.
std::filesystem::path yearFile(const store::YearContext &ctx, const char *name);
std::filesystem::path companyFile(const store::YearContext &ctx, const char *name);

// The file opened, or nothing when there is no such file (a module never set up).
std::optional<dao::Database> openIfExists(const std::filesystem::path &file);

// The files of one step: the first needed one is the main file, the rest of
// needed must exist too, and each optional one is attached when the year (or
// the company) has it.
struct Files {
    std::vector<DbFile> needed;
    std::vector<DbFile> optional = {};
};

// True when the query returns a row.
bool anyRow(dao::Database &database, const QString &sql, const dao::Params &params);

// Runs one changing statement and returns the rows it touched.
int execute(dao::Database &database, const QString &sql, const dao::Params &params);

SaveResult refusedSave(int message);

// Opens the files and runs step inside one transaction over them, committed
// only when step leaves the result Saved. A refusal writes nothing; a failure
// of the data layer (a file missing or locked, a value refused) undoes every
// file and comes back Failed with the database's words.
SaveResult saveTogether(const store::YearContext &ctx, const Files &files,
    const std::function<void(store::YearDatabases &, SaveResult &)> &step);

// Writes a record: insertSql with values (a new record, whose key the
// database gives), or updateSql with values and then the key. Fills rows and
// key; a change that finds no row to update fails with text 9307.
void writeRecord(dao::Database &database, SaveResult &r, bool isNew, const QString &insertSql, const QString &updateSql,
    dao::Params values, qint32 key);

// A check before a delete: the rows of a table that still name the record
// (where holds one "?" for its key), and the text number of the refusal.
// Where the rows cannot tell by a condition whose they are, finds looks
// instead (inside the delete's transaction, the table as the files name it).
struct DeleteCheck {
    DbFile file;
    QString table;
    QString where;
    int message = 0;
    std::function<bool(store::YearDatabases &, const QString &table, qint32 key)> finds = nullptr;
};

// Opens the files and runs the checks in order with the record's key bound;
// a check on a file the year does not have finds nothing, and the first that
// finds a row refuses. With none, remove deletes and returns the rows it
// removed. Checks and delete are one transaction: a failure undoes every file.
DeleteResult deleteUnlessReferenced(const store::YearContext &ctx, const Files &files,
    const std::vector<DeleteCheck> &checks, qint32 key, const std::function<int(store::YearDatabases &)> &remove);

} // namespace registers::db
