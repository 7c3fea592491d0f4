/*
 * Ties each database to its file name, alias and folder, and gathers the files of a step on one
 * SQLite connection. open() chooses the main file, opens it and attaches the others, while
 * m_attached records which are present. schema() and table() turn that record and m_main into
 * qualified names, and detach() clears a file's entry again.
 */
#include "store/year_databases.h"

#include "store/file_marks.h"

#include "platform/text/paths.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace store {

namespace fs = std::filesystem;

namespace {

// The rows stand in the order of the DbFile enumerators, since dbFileInfo() finds a row by the
// enumerator's value. A new file needs the same place in both, and a larger size here and in
// m_attached.
const std::array<DbFileInfo, 9> &fileTable()
{
    static const std::array<DbFileInfo, 9> files {{
        {DbFile::gest, "gest.mdb", "gest", Folder::Year},
        {DbFile::Comptes, "Comptes.mdb", "comptes", Folder::Year},
        {DbFile::FrasOUT, "FrasOUT.mdb", "frasout", Folder::Year},
        {DbFile::FrasIN, "FrasIN.mdb", "frasin", Folder::Year},
        {DbFile::Supl, "Supl.mdb", "supl", Folder::Year},
        {DbFile::LLibre, "LLibre.mdb", "llibre", Folder::Year},
        {DbFile::tesorer, "tesorer.mdb", "tesorer", Folder::Year},
        {DbFile::cartera, "cartera.mdb", "cartera", Folder::Company},
        {DbFile::fact, "fact.mdb", "fact", Folder::Company},
    }};
    return files;
}

std::size_t indexOf(DbFile file)
{
    return static_cast<std::size_t>(file);
}

// The error_code form does not throw: a path that cannot be examined counts as absent.
bool isFile(const fs::path &file)
{
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

[[noreturn]] void missing(const fs::path &file)
{
    throw dao::Error::missingFile(file);
}

} // namespace

const DbFileInfo &dbFileInfo(DbFile file)
{
    return fileTable().at(indexOf(file));
}

fs::path dbFilePath(const YearContext &ctx, DbFile file)
{
    const DbFileInfo &info = dbFileInfo(file);
    return text::resolvePath((info.folder == Folder::Company ? ctx.companyDir : ctx.yearDir) / info.name);
}

YearDatabases::YearDatabases(dao::Database db, DbFile main, bool wholeUnits)
    : m_db(std::move(db))
    , m_main(main)
    , m_wholeUnits(wholeUnits)
{
    // Marking the main file keeps open() from attaching it a second time.
    m_attached[indexOf(main)] = true;
}

YearDatabases YearDatabases::open(const YearContext &ctx, const std::vector<DbFile> &needed,
    const std::vector<DbFile> &optional, const std::vector<DbFile> &readOnly)
{
    if (needed.empty())
        throw std::logic_error("YearDatabases::open needs a file to open");
    // What a step writes of a year's files is known by its marks.
    keepFileMarks();
    const auto modeOf = [&](DbFile f) {
        return std::find(readOnly.begin(), readOnly.end(), f) != readOnly.end() ? dao::OpenMode::ReadOnly
                                                                                : dao::OpenMode::ReadWrite;
    };
    // SQLite attaches every file read-only to a connection opened read-only:
    // the main file is one the step writes, when it writes any.
    DbFile main = needed.front();
    bool written = false;
    // The first writable file wins, needed ones before optional ones, and an optional one only if
    // it exists. With needed {gest, FrasOUT} and gest in readOnly, FrasOUT becomes main and gest
    // is attached read-only. When none qualifies, the first needed file stays main and the
    // connection is read-only.
    for (const std::vector<DbFile> *list : {&needed, &optional})
        for (DbFile f : *list)
            if (!written && modeOf(f) == dao::OpenMode::ReadWrite && (list == &needed || isFile(dbFilePath(ctx, f)))) {
                main = f;
                written = true;
            }
    const fs::path mainPath = dbFilePath(ctx, main);
    if (!isFile(mainPath))
        missing(mainPath);
    YearDatabases out(dao::Database::open(mainPath, modeOf(main)), main, ctx.wholeUnits);
    auto attach = [&](DbFile f, bool need) {
        // Passes over the main file and one listed twice.
        if (out.has(f))
            return;
        const fs::path path = dbFilePath(ctx, f);
        if (!isFile(path)) {
            if (need)
                missing(path);
            return;
        }
        out.m_db.attach(path, QLatin1String(dbFileInfo(f).alias), modeOf(f));
        out.m_attached[indexOf(f)] = true;
    };
    for (DbFile f : needed)
        attach(f, true);
    for (DbFile f : optional)
        attach(f, std::find(needed.begin(), needed.end(), f) != needed.end());
    return out;
}

bool YearDatabases::has(DbFile file) const
{
    return m_attached[indexOf(file)];
}

QString YearDatabases::schema(DbFile file) const
{
    if (!has(file))
        throw std::logic_error(std::string(dbFileInfo(file).name) + " is not attached");
    return file == m_main ? QStringLiteral("main") : QLatin1String(dbFileInfo(file).alias);
}

QString YearDatabases::table(DbFile file, QStringView table) const
{
    QString out = schema(file);
    out += QLatin1Char('.');
    out += table;
    return out;
}

void YearDatabases::detach(DbFile file)
{
    if (file == m_main)
        throw std::logic_error(std::string(dbFileInfo(file).name) + " is the main file");
    // schema() throws for a file that is not attached, so a second detach never reaches SQLite.
    m_db.detach(schema(file));
    m_attached[indexOf(file)] = false;
}

bool YearDatabases::tableExists(DbFile file, const QString &table)
{
    return m_db.tableExists(table, schema(file));
}

} // namespace store
