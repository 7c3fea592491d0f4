#include "store/file_marks.h"

#include "store/closes_moved.h"
#include "store/kept_files.h"

#include "platform/text/paths.h"

#include <QRandomGenerator>

#include <algorithm>
#include <string>
#include <system_error>

#include <fcntl.h>

namespace store {

namespace fs = std::filesystem;

namespace {

// The file's name as the program makes it, where it is one of a year's marked files.
std::optional<QString> markedName(const fs::path &file)
{
    const QString name = QString::fromStdString(file.filename().string());
    for (const char *marked : kMarkedFiles)
        if (name.compare(QLatin1String(marked), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(marked);
    return std::nullopt;
}

// Read by the opening with its header anyway.
constexpr std::string_view kTreasury = "tesorer.mdb";

bool sameFolder(const fs::path &a, const fs::path &b)
{
    if (a.lexically_normal() == b.lexically_normal())
        return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// The name in listing that names, without regard to case, the file the
// program names name: none where the file is there under that very name
// (it is no database, or cannot be read), as text::resolvePath() takes it.
std::optional<std::string> otherSpelling(const std::vector<text::FolderEntry> &listing, std::string_view name)
{
    const text::FolderEntry *other = nullptr;
    for (const text::FolderEntry &entry : listing) {
        if (entry.name == name)
            return std::nullopt;
        if (!other && text::sameNameNoCase(entry.name, name))
            other = &entry;
    }
    return other ? std::optional(other->name) : std::nullopt;
}

// How a file's header is looked at: once, or through a file kept open
// between looks (dao::headerKept()).
enum class Look { Once, Kept };

// The marks of the files of the year folder yearDir, named from the folder
// at (prefix before each name: the year folder's from the company's); those
// of known as they are, those of unread left out.
FileMarks marksAt(int at, const std::string &prefix, const std::string &yearDir, const FileMarks &known,
    std::string_view unread = {}, Look look = Look::Once)
{
    const auto headerOf = [&](const std::string &name) {
        return look == Look::Kept ? dao::headerKeptAt(yearDir + '/' + name)
                                  : dao::headerOf(at, (prefix + name).c_str());
    };
    FileMarks out;
    // Read at most once, for the first file not there under its own name.
    std::optional<std::vector<text::FolderEntry>> listing;
    for (const char *name : kMarkedFiles) {
        const QString file = QString::fromLatin1(name);
        if (const auto k = known.find(file); k != known.end()) {
            out[file] = k->second;
            continue;
        }
        if (name == unread)
            continue;
        std::optional<dao::FileHeader> header = headerOf(name);
        if (!header) {
            if (!listing) {
                std::error_code ec;
                listing = text::folderEntries(yearDir, ec);
            }
            if (const std::optional<std::string> other = otherSpelling(*listing, name))
                header = headerOf(*other);
        }
        if (header)
            out[file] = header->contentMark;
    }
    return out;
}

} // namespace

bool yearFolderName(const QString &name)
{
    return name.size() == 4 && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

QString yearFrom(const QString &year, int by)
{
    return QString::number(year.toInt() + by).rightJustified(4, u'0');
}

std::optional<QString> recordOf(const std::vector<dao::Database::FileOfConnection> &files, const fs::path &companyDir)
{
    for (const dao::Database::FileOfConnection &f : files)
        if (!f.readOnly
            && QString::fromStdString(f.file.filename().string())
                    .compare(QLatin1String("cartera.mdb"), Qt::CaseInsensitive)
                == 0
            && sameFolder(f.file.parent_path(), companyDir))
            return f.schema;
    return std::nullopt;
}

void createMarks(dao::Database &db, const QString &schema)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (Ejercicio TEXT NOT NULL, Archivo TEXT NOT NULL, "
                              "Marca INTEGER NOT NULL, PRIMARY KEY (Ejercicio, Archivo))")
                   .arg(dao::sqlName(schema), kMarksTable));
}

std::optional<std::map<QString, FileMarks>> marksKept(dao::Database &db, const QString &schema)
{
    if (!db.tableExists(kMarksTable.toString(), schema))
        return std::nullopt;
    std::map<QString, FileMarks> out;
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT Ejercicio, Archivo, Marca FROM %1.%2").arg(dao::sqlName(schema), kMarksTable));
    while (st.next())
        out[st.column(0).toString()][st.column(1).toString()] = static_cast<std::uint32_t>(st.column(2).toLong());
    return out;
}

std::optional<std::map<QString, std::uint32_t>> marksKeptOf(
    dao::Database &db, const QString &schema, const QString &file)
{
    if (!db.tableExists(kMarksTable.toString(), schema))
        return std::nullopt;
    std::map<QString, std::uint32_t> out;
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT Ejercicio, Marca FROM %1.%2 WHERE Archivo = ?").arg(dao::sqlName(schema), kMarksTable));
    st.bind({file});
    while (st.next())
        out[st.column(0).toString()] = static_cast<std::uint32_t>(st.column(1).toLong());
    return out;
}

std::optional<std::map<QString, FileMarks>> marksKept(
    dao::Database &db, const QString &schema, const std::vector<QString> &among)
{
    if (!db.tableExists(kMarksTable.toString(), schema))
        return std::nullopt;
    std::map<QString, FileMarks> out;
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT Archivo, Marca FROM %1.%2 WHERE Ejercicio = ?").arg(dao::sqlName(schema), kMarksTable));
    for (const QString &year : among) {
        st.bind({year});
        while (st.next())
            out[year][st.column(0).toString()] = static_cast<std::uint32_t>(st.column(1).toLong());
    }
    return out;
}

void keepMark(dao::Database &db, const QString &schema, const QString &year, const QString &file, std::uint32_t mark)
{
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1.%2 (Ejercicio, Archivo, Marca) VALUES (?, ?, ?)")
                   .arg(dao::sqlName(schema), kMarksTable),
        {year, file, static_cast<qint64>(mark)});
}

void forgetMarks(dao::Database &db, const QString &schema, const QString &year)
{
    if (db.tableExists(kMarksTable.toString(), schema))
        db.execute(
            QStringLiteral("DELETE FROM %1.%2 WHERE Ejercicio = ?").arg(dao::sqlName(schema), kMarksTable), {year});
}

FileMarks marksIn(const fs::path &yearDir)
{
    std::optional<text::OpenFolder> folder;
    folder.emplace(yearDir);
    if (!folder->valid()) {
        // A folder named otherwise is the one the company's spells so.
        const fs::path resolved = text::resolvePath(yearDir);
        if (resolved == yearDir)
            return {};
        folder.emplace(resolved);
        if (!folder->valid())
            return {};
    }
    return marksAt(folder->fd(), std::string(), folder->path().native(), {});
}

FileMarks marksIn(const text::OpenFolder &companyDir, const QString &year, const FileMarks &known)
{
    const std::string name = year.toStdString();
    if (!companyDir.valid())
        return marksIn(companyDir.path() / name);
    return marksAt(companyDir.fd(), name + '/', companyDir.pathOf(name), known);
}

std::uint32_t markOf(dao::Database &db, const QString &schema)
{
    // SQLite gives the header's four bytes as a signed number.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(
        db.scalar(QStringLiteral("PRAGMA %1.application_id").arg(dao::sqlName(schema))).toLong()));
}

YearsMarks invoiceMarksOfYears(const fs::path &companyDir, const QString &except)
{
    YearsMarks out;
    const text::OpenFolder company(companyDir);
    if (!company.valid())
        return out;
    std::error_code ec;
    for (const text::FolderEntry &entry : text::folderEntries(companyDir, ec)) {
        if (!entry.isFolder())
            continue;
        const QString year = QString::fromStdString(entry.name);
        // Every opening looks at them: through files kept open, which spares
        // their opening and closing each time (a company of many years).
        if (yearFolderName(year) && year != except)
            out[year] = marksAt(company.fd(), entry.name + '/', company.pathOf(entry.name), {}, kTreasury, Look::Kept);
    }
    return out;
}

std::optional<bool> otherThanKept(const FileMarks &kept, const FileMarks &found)
{
    std::optional<bool> other;
    for (const auto &[file, mark] : kept) {
        // A mark kept as none tells nothing of the file.
        if (mark == 0)
            continue;
        const auto f = found.find(file);
        if (f == found.end())
            continue;
        other = other.value_or(false) || f->second != mark;
    }
    return other;
}

std::uint32_t freshMark()
{
    std::uint32_t mark = 0;
    while (mark == 0)
        mark = QRandomGenerator::system()->generate();
    return mark;
}

void markWrittenFiles(dao::Database &db)
{
    const std::vector<dao::Database::FileOfConnection> files = db.files();
    for (const dao::Database::FileOfConnection &f : files) {
        if (f.readOnly)
            continue;
        const std::optional<QString> name = markedName(f.file);
        if (!name)
            continue;
        const fs::path folder = f.file.parent_path();
        const QString year = QString::fromStdString(folder.filename().string());
        if (!yearFolderName(year) || !db.written(f.schema))
            continue;
        const std::optional<QString> record = recordOf(files, folder.parent_path());
        if (!record || !db.tableExists(kMarksTable.toString(), *record))
            continue;
        const std::uint32_t mark = freshMark();
        db.setContentMark(f.schema, mark);
        keepMark(db, *record, year, *name, mark);
    }
}

namespace {

// What every commit of the program notes in its company's record.
void programCommitSteps(dao::Database &db)
{
    markWrittenFiles(db);
    noteWrittenCloses(db);
}

} // namespace

void keepFileMarks()
{
    // The tables whose rows say what a year's closes are: set once, before
    // the first connection (every opening of a year's files asks again).
    [[maybe_unused]] static const bool watched = (dao::setWatchedTables(closesWatchRules()), true);
    dao::setBeforeCommit(&programCommitSteps);
}

namespace {

// Every program that links the record marks what it writes.
[[maybe_unused]] const bool marking = (keepFileMarks(), true);

} // namespace

std::optional<FileMarks> markNewYear(const fs::path &companyDir, const QString &year, const fs::path &folder,
    const std::function<void(dao::Database &db)> &alsoKeep)
{
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    if (!text::pathExists(cartera))
        return std::nullopt;
    // The year's files first, each on its own: nobody reads them before the
    // year is in place, and a kill before the record keeps their marks
    // leaves a year that was never put in place.
    std::vector<std::pair<QString, std::uint32_t>> marked;
    for (const char *name : kMarkedFiles) {
        const fs::path file = text::resolvePath(folder / name);
        if (!text::pathExists(file))
            continue;
        const std::uint32_t mark = freshMark();
        openFile(file).setContentMark(QStringLiteral("main"), mark);
        marked.emplace_back(QString::fromLatin1(name), mark);
    }
    dao::Database db = dao::Database::open(cartera);
    dao::Transaction t(db);
    FileMarks before;
    if (const auto kept = marksKept(db, QStringLiteral("main"), std::vector<QString> {year}); kept) {
        if (const auto of = kept->find(year); of != kept->end())
            before = of->second;
        for (const auto &[name, mark] : marked)
            keepMark(db, QStringLiteral("main"), year, name, mark);
    }
    if (alsoKeep)
        alsoKeep(db);
    t.commit();
    return before;
}

} // namespace store
