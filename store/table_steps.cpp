/*
 * Opens and creates the data files and brings their tables up to the layouts. While a KeptFiles
 * object lives, openFile and openOrCreate on its thread share the databases it keeps instead of
 * opening them again; without one, each call goes to the file. createTableIn adds a missing table
 * as its creator lays it out, and completeTables adds what one upgrade step brings, gathering
 * failures as it goes.
 */
#include "store/table_steps.h"

#include "platform/text/paths.h"

#include <algorithm>

namespace store {

namespace {

// The innermost KeptFiles of this thread, not owned; null when there is none. Other threads do not
// see it.
thread_local KeptFiles *g_kept = nullptr;

} // namespace

// Notes the enclosing object before taking its place. An empty unseen stays empty, which
// durabilityOf reads as no folder.
KeptFiles::KeptFiles(const std::filesystem::path &unseen)
    : m_unseen(unseen.empty() ? unseen : text::resolvePath(unseen))
    , m_outer(g_kept)
{
    g_kept = this;
}

KeptFiles::~KeptFiles()
{
    // Objects must end in the reverse order of their creation, on the same thread, or g_kept would
    // point to a dead one.
    g_kept = m_outer;
}

// A database that reports moved() is passed over, so openFile opens the path again and keep
// replaces the entry.
dao::Database *KeptFiles::find(const std::filesystem::path &resolved)
{
    // A sequence within a longer one takes the longer one's files too.
    for (KeptFiles *k = this; k; k = k->m_outer)
        for (auto &[file, db] : k->m_files)
            if (file == resolved && !db.moved())
                return &db;
    return nullptr;
}

dao::Durability KeptFiles::durabilityOf(const std::filesystem::path &resolved) const
{
    // Only files directly in the folder count: with unseen "/a/2009", "/a/2009/gest.mdb" is
    // WhenSynced and "/a/fact.mdb" EachCommit.
    for (const KeptFiles *k = this; k; k = k->m_outer)
        if (!k->m_unseen.empty() && resolved.parent_path() == k->m_unseen)
            return dao::Durability::WhenSynced;
    return dao::Durability::EachCommit;
}

dao::Database KeptFiles::keep(const std::filesystem::path &resolved, dao::Database db)
{
    // Shared before db is moved into the list; afterwards db could no longer give a handle.
    dao::Database handle = db.share();
    std::erase_if(m_files, [&](const auto &kept) { return kept.first == resolved; });
    m_files.emplace_back(resolved, std::move(db));
    return handle;
}

dao::Database openFile(const std::filesystem::path &file)
{
    if (!g_kept)
        return dao::Database::open(file);
    // Kept files are compared by resolved path, so two spellings of one path meet in one entry.
    const std::filesystem::path resolved = text::resolvePath(file);
    if (dao::Database *kept = g_kept->find(resolved))
        return kept->share();
    dao::Database db = dao::Database::open(resolved);
    if (g_kept->durabilityOf(resolved) == dao::Durability::WhenSynced)
        db.setDurability(dao::Durability::WhenSynced);
    return g_kept->keep(resolved, std::move(db));
}

} // namespace store

namespace store::detail {

bool databaseExists(const fs::path &file)
{
    // With the error code, a failed check counts as no file instead of throwing; a folder of that
    // name is no file either.
    std::error_code ec;
    return fs::is_regular_file(text::resolvePath(file), ec);
}

dao::Database openOrCreate(const fs::path &file)
{
    if (!databaseExists(file)) {
        if (!g_kept)
            return dao::Database::create(file);
        const std::filesystem::path resolved = text::resolvePath(file);
        return g_kept->keep(resolved, dao::Database::create(resolved, g_kept->durabilityOf(resolved)));
    }
    return openFile(file);
}

fs::path fileIn(const fs::path &folder, const QString &name)
{
    return folder / name.toStdString();
}

fs::path fileOf(const YearContext &ctx, const TableLayout &layout)
{
    return fileIn(layout.folder == Folder::Company ? ctx.companyDir : ctx.yearDir, layout.file);
}

bool hasTable(dao::Database &db, const QString &table)
{
    return db.tableExists(table);
}

bool hasField(dao::Database &db, const QString &table, const QString &field)
{
    // Case is ignored, so a table that has "nif" is not given a second "NIF".
    for (const dao::FieldDef &f : db.fields(table))
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool hasIndex(dao::Database &db, const QString &table, const QString &index)
{
    for (const dao::IndexDef &i : db.indexes(table))
        if (i.name.compare(index, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool canIndex(dao::Database &db, const QString &table, const dao::IndexDef &index)
{
    const QStringList fields = index.fields();
    return std::all_of(fields.begin(), fields.end(), [&](const QString &f) { return hasField(db, table, f); });
}

void addTableIfMissing(dao::Database &db, const TableLayout &layout)
{
    if (!hasTable(db, layout.table.name))
        db.createTable(layout.table);
}

// Writes the creator's fields and those of every step at once, where addTableIfMissing writes the
// creator's alone. Neither touches a table that exists.
void addCurrentTableIfMissing(dao::Database &db, const TableLayout &layout)
{
    if (!hasTable(db, layout.table.name))
        db.createTable({layout.table.name, layout.currentFields(), layout.currentIndexes()});
}

// Call it inside a catch block: elsewhere std::current_exception() is null and the failure loses
// its exception.
Failure failureOf(const QString &routine, const std::exception &e)
{
    return {routine, QString::fromUtf8(e.what()), std::current_exception()};
}

Failures createTableIn(const fs::path &folder, const TableLayout &layout)
{
    return guarded(layout.creator, [&] {
        dao::Database db = openOrCreate(fileIn(folder, layout.file));
        addTableIfMissing(db, layout);
    });
}

// Three levels of try keep a failure where it happens: a field or index that fails leaves the
// others to be tried, a table that fails leaves the next tables, and a file that does not open
// ends the call with that one failure. Present fields and indexes are skipped, so a repeated call
// adds only what is still absent.
Failures completeTables(const QString &routine, const fs::path &file, Need fileNeed,
    std::initializer_list<const char *> tables, Need tableNeed)
{
    Failures out;
    if (fileNeed == Need::Optional && !databaseExists(file))
        return out;
    try {
        dao::Database db = openFile(file);
        for (const char *name : tables) {
            const QString table = QString::fromLatin1(name);
            try {
                if (!hasTable(db, table)) {
                    if (tableNeed == Need::Optional)
                        continue;
                    throw dao::Error(db.file(), {}, QStringLiteral("no table %1").arg(table));
                }
                const Addition &add = tableLayout(table).addition(routine);
                // Fields go before indexes, as an index may name a field of the same step.
                for (const dao::FieldDef &f : add.fields) {
                    try {
                        if (!hasField(db, table, f.name))
                            db.appendField(table, f);
                    } catch (const std::exception &e) {
                        out.push_back(failureOf(routine, e));
                    }
                }
                for (const dao::IndexDef &i : add.indexes) {
                    try {
                        // When a field could not be added, its index is passed over without a
                        // second failure.
                        if (!hasIndex(db, table, i.name) && canIndex(db, table, i))
                            db.appendIndex(table, i);
                    } catch (const std::exception &e) {
                        out.push_back(failureOf(routine, e));
                    }
                }
            } catch (const std::exception &e) {
                out.push_back(failureOf(routine, e));
            }
        }
    } catch (const std::exception &e) {
        out.push_back(failureOf(routine, e));
    }
    return out;
}

} // namespace store::detail
