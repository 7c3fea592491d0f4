/*
 * Carries the registers' saves and deletes from a caller's SQL to a result. saveTogether and
 * deleteUnlessReferenced open the files, start a transaction and call back into the register's own
 * step, which uses writeRecord, anyRow or execute on that same connection. Commit is the last act,
 * so leaving earlier, by a refusal or an exception, writes nothing. Only dao::Error is caught and
 * turned into Failed.
 */
#include "registers/register_db.h"

#include "platform/dao/recordset.h"
#include "platform/text/paths.h"

namespace registers::db {

namespace fs = std::filesystem;

fs::path yearFile(const store::YearContext &ctx, const char *name)
{
    return text::resolvePath(ctx.yearDir / name);
}

fs::path companyFile(const store::YearContext &ctx, const char *name)
{
    return text::resolvePath(ctx.companyDir / name);
}

std::optional<dao::Database> openIfExists(const fs::path &file)
{
    if (!text::pathExists(file))
        return std::nullopt;
    return dao::Database::open(file);
}

bool anyRow(dao::Database &database, const QString &sql, const dao::Params &params)
{
    return !database.openRecordset(sql, dao::RecordsetType::Snapshot, params).eof();
}

int execute(dao::Database &database, const QString &sql, const dao::Params &params)
{
    database.execute(sql, params);
    // Read straight after the statement, before another one on this connection can replace the
    // count.
    return database.recordsAffected();
}

SaveResult refusedSave(int message)
{
    SaveResult r;
    r.status = SaveResult::Refused;
    r.message = message;
    return r;
}

SaveResult saveTogether(const store::YearContext &ctx, const Files &files,
    const std::function<void(store::YearDatabases &, SaveResult &)> &step)
{
    SaveResult r;
    try {
        store::YearDatabases dbs = store::YearDatabases::open(ctx, files.needed, files.optional);
        // Declared after dbs, so it is destroyed first, before the databases it works on.
        dao::Transaction t(dbs.db());
        step(dbs, r);
        // step marks only what went wrong; a result it leaves alone counts as saved, and a refused
        // or failed one skips the commit.
        if (r.saved())
            t.commit();
    } catch (const dao::Error &e) {
        // Rolled back: nothing of the record, its dependent rows or its copies stays.
        r = SaveResult {};
        // The fresh result above drops a key or row count that step had filled in before the
        // error.
        r.status = SaveResult::Failed;
        r.failure = e.message();
        r.failureCode = e.code();
    }
    return r;
}

void writeRecord(dao::Database &database, SaveResult &r, bool isNew, const QString &insertSql, const QString &updateSql,
    dao::Params values, qint32 key)
{
    if (isNew) {
        database.execute(insertSql, values);
        r.rows = database.recordsAffected();
        // SQLite keeps this id per connection, so it is asked for here, before another insert
        // could change it.
        r.key = static_cast<qint32>(database.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLong());
        return;
    }
    // The key goes last because the WHERE placeholder closes the update: three column values make
    // it the fourth parameter. values is a copy, so the caller's list stays as it was.
    values.emplace_back(key);
    database.execute(updateSql, values);
    r.rows = database.recordsAffected();
    r.key = key;
    if (r.rows == 0) {
        // Deleted meanwhile: nothing was saved, and the user is told so.
        r.status = SaveResult::Failed;
        r.message = 9307;
    }
}

DeleteResult deleteUnlessReferenced(const store::YearContext &ctx, const Files &files,
    const std::vector<DeleteCheck> &checks, qint32 key, const std::function<int(store::YearDatabases &)> &remove)
{
    DeleteResult r;
    try {
        store::YearDatabases dbs = store::YearDatabases::open(ctx, files.needed, files.optional);
        dao::Transaction t(dbs.db());
        for (const DeleteCheck &check : checks) {
            if (!dbs.has(check.file))
                continue;
            const QString table = dbs.table(check.file, check.table);
            // finds, where set, takes the place of the where condition, which is then not read.
            if (check.finds
                    ? check.finds(dbs, table, key)
                    : anyRow(dbs.db(), QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, check.where), {key})) {
                r.status = DeleteResult::Refused;
                r.message = check.message;
                return r;
            }
        }
        // Reached only when no check found a row. Zero rows removed is not a failure here, unlike
        // a change in writeRecord.
        r.rows = remove(dbs);
        t.commit();
    } catch (const dao::Error &e) {
        r = DeleteResult {};
        r.status = DeleteResult::Failed;
        r.failure = e.message();
        r.failureCode = e.code();
    }
    return r;
}

} // namespace registers::db
