// The few database steps every register repeats: one file opened per step,
// values bound, the rows of a list read, a reference looked for, a record's
// statement run, and the outcome built from what the database said.
#pragma once

#include "platform/dao/database.h"
#include "registers/register_types.h"
#include "store/store_context.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace registers::db {

// A file of the open year's folder, and one of the company's folder above it.
std::filesystem::path yearFile(const store::YearContext &ctx, const char *name);
std::filesystem::path companyFile(const store::YearContext &ctx, const char *name);

// The file opened, or nothing when there is no such file (a module never set up).
std::optional<dao::Database> openIfExists(const std::filesystem::path &file);

// The lines of a list: sql returns the key first and the text second.
std::vector<ListLine> listLines(const std::filesystem::path &file, const QString &sql, bool upperCase);

// True when the query returns a row; False when the file is not there.
bool anyRow(const std::filesystem::path &file, const QString &sql, const dao::Params &params);

// Runs one changing statement and returns the rows it touched.
int execute(const std::filesystem::path &file, const QString &sql, const dao::Params &params);

// Runs step and turns a failure of the data layer into a Failed result.
SaveResult guardedSave(const std::function<void(SaveResult &)> &step);
DeleteResult guardedDelete(const std::function<void(DeleteResult &)> &step);

SaveResult refusedSave(int message);

// Writes a record: insertSql with values (a new record, whose key the
// database gives), or updateSql with values and then the key. Fills rows and
// key; a change that finds no row to update fails with text 9307.
void writeRecord(dao::Database &database, SaveResult &r, bool isNew, const QString &insertSql, const QString &updateSql,
    dao::Params values, qint32 key);

// A check before a delete: a query on a file that finds the rows still naming
// the record, and the text number of the refusal when it finds one.
struct DeleteCheck {
    std::filesystem::path file;
    QString sql;
    int message = 0;
};

// Runs the checks in order with the record's key bound; the first that finds a
// row refuses. With none, remove deletes and returns the rows it removed.
DeleteResult deleteUnlessReferenced(
    const std::vector<DeleteCheck> &checks, qint32 key, const std::function<int()> &remove);

} // namespace registers::db
