#include "years/fiscal_year.h"

#include "platform/dao/backup.h"
#include "platform/strings/strings.h"
#include "platform/text/file_stamp.h"
#include "platform/text/folder_entries.h"
#include "platform/text/item_file.h"
#include "platform/text/kept_by_content.h"
#include "platform/text/paths.h"
#include "shell/common/error_text.h"
#include "shell/common/save_refused.h"
#include "shell/settings/settings_files.h"
#include "store/closes_moved.h"
#include "store/company_years.h"
#include "store/create.h"
#include "store/file_marks.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace shell {

bool isYearText(const QString &year)
{
    return store::yearFolderName(year);
}

QString yearOfEntry(const QString &entry)
{
    return entry.left(4);
}

std::optional<std::filesystem::path> yearFolder(const std::filesystem::path &companyDir, const QString &year)
{
    if (!isYearText(year))
        return std::nullopt;
    return text::resolvePath(companyDir / year.toStdString());
}

bool isFolder(const fs::path &path)
{
    std::error_code ec;
    return fs::is_directory(fs::status(path, ec));
}

std::vector<QString> yearsOnDisk(const fs::path &companyDir)
{
    std::vector<QString> out;
    std::error_code ec;
    for (const text::FolderEntry &entry : text::folderEntries(companyDir, ec))
        if (entry.name.size() == 4
            && std::all_of(entry.name.begin(), entry.name.end(), [](char c) { return c >= '0' && c <= '9'; })
            && entry.isFolder())
            out.push_back(QString::fromLatin1(entry.name.data(), 4));
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

using text::KeptByContent;
using text::readKept;

// The treasury switch: every look at the years asks it, and it changes seldom.
KeptByContent<bool> &seenSwitches()
{
    static KeptByContent<bool> s;
    return s;
}

bool treasuryOn(const fs::path &companyDir)
{
    // The name the program writes; any other spelling is read afresh every time.
    try {
        const std::string file = companyDir.native() + "/tesorer.cfg";
        return readKept(
            seenSwitches(), file, [&](const QByteArray &bytes) { return switchOf(bytes, file); },
            [&] { return readSwitchFile(text::resolvePath(companyDir / "tesorer.cfg")).value_or(false); });
    } catch (const text::ItemFileError &) {
        // A switch that cannot be read opens no company: nothing decides on it.
        return false;
    }
}

// The year's treasury, as the program names it.
constexpr const char *kTreasuryFile = "tesorer.mdb";

// Whether the folder year of the company holds every one of files, under
// the name the program writes or another spelling: one file alone looked
// up by its name, several read from the folder's names in one pass of the
// system's listing (a name that is a link counts where it leads somewhere).
bool folderHolds(const fs::path &companyDir, const std::string &year, const std::vector<const char *> &files)
{
    std::string path = companyDir.native();
    path.append(1, '/').append(year);
    if (files.size() == 1) {
        path.append(1, '/').append(files.front());
        return ::faccessat(AT_FDCWD, path.c_str(), F_OK, 0) == 0 || text::pathExists(companyDir / year / files.front());
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // The folder under another spelling of its path.
        const fs::path resolved = text::resolvePath(fs::path(path));
        if (resolved.native() != path)
            fd = ::open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
    }
    std::vector<bool> found(files.size(), false);
    std::size_t left = files.size();
    alignas(dirent64) char names[8192];
    while (left > 0) {
        const ssize_t n = ::getdents64(fd, names, sizeof names);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n && left > 0;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(names + at);
            at += entry->d_reclen;
            for (std::size_t i = 0; i < files.size(); ++i) {
                if (found[i] || !text::sameNameNoCase(entry->d_name, files[i]))
                    continue;
                struct stat st { };
                if ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                    && ::fstatat(fd, entry->d_name, &st, 0) != 0)
                    break; // a link to nothing: another spelling may still be there
                found[i] = true;
                --left;
                break;
            }
        }
    }
    ::close(fd);
    return left == 0;
}

} // namespace

std::vector<const char *> yearFiles(const fs::path &companyDir)
{
    return store::wholeYearFiles(treasuryOn(companyDir));
}

YearState yearState(const fs::path &yearDir)
{
    return yearState(yearDir, yearFiles(yearDir.parent_path()));
}

YearState yearState(const fs::path &yearDir, const std::vector<const char *> &needed)
{
    if (!isFolder(yearDir))
        return YearState::Missing;
    for (const char *file : needed)
        if (!text::pathExists(yearDir / file))
            return YearState::Incomplete;
    return YearState::Whole;
}

fs::path deletionAside(const fs::path &companyDir, const QString &year)
{
    return companyDir / ("." + year.toStdString() + ".eliminando");
}

fs::path creationAside(const fs::path &companyDir, const QString &year)
{
    return companyDir / ("." + year.toStdString() + ".nuevo");
}

fs::path creationMark(const fs::path &companyDir, const QString &year)
{
    return companyDir / ("." + year.toStdString() + ".creando");
}

fs::path letGoMark(const fs::path &companyDir, const QString &year)
{
    return companyDir / ("." + year.toStdString() + ".soltando");
}

bool isSignFile(const fs::path &file)
{
    return file.filename() == kSignFile;
}

namespace {

// The identity of a file or folder on the disk (a link followed).
QByteArray identityOf(const fs::path &path)
{
    return text::diskIdentity(AT_FDCWD, path.c_str(), 0);
}

// The sign names the step, the year and where it was written: the folder it
// is in (a folder mark) or the mark file itself.
QByteArray signOf(YearStep step, const QString &year, const QByteArray &where)
{
    const char *what = step == YearStep::Deletion ? "eliminación"
        : step == YearStep::Creation              ? "creación"
        : step == YearStep::LetGo                 ? "abandono"
                                                  : "puesta en su sitio";
    return QByteArray("Velmora: ") + what + " del ejercicio " + year.toLatin1() + " en " + where + "\n";
}

} // namespace

void writeSign(const fs::path &file, YearStep step, const QString &year)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const QByteArray where = fd < 0 ? QByteArray()
        : step == YearStep::Placing ? text::diskIdentity(fd, "", AT_EMPTY_PATH)
                                    : identityOf(file.parent_path());
    const QByteArray sign = signOf(step, year, where);
    bool written
        = fd >= 0 && !where.isEmpty() && ::write(fd, sign.constData(), std::size_t(sign.size())) == sign.size();
    written = written && ::fsync(fd) == 0;
    const int err = written ? 0 : (errno ? errno : EIO);
    if (fd >= 0)
        ::close(fd);
    if (!written)
        throw fs::filesystem_error("sign", file, std::error_code(err, std::generic_category()));
    dao::syncFolder(file.parent_path());
}

namespace {

bool holdsNothing(const fs::path &mark)
{
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(mark, ec);
    const fs::file_status target = fs::status(mark, ec);
    if (fs::is_symlink(link) && !fs::exists(target))
        return true; // a link to nothing
    if (fs::is_directory(target)) {
        // A step killed as it signed its folder leaves the sign's file empty: nothing yet.
        for (fs::directory_iterator it(mark, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename() != kSignFile || !holdsNothing(it->path()) || fs::is_symlink(it->symlink_status()))
                return false;
        return !ec;
    }
    return fs::is_regular_file(target) && fs::file_size(mark, ec) == 0 && !ec;
}

} // namespace

MarkState markState(const fs::path &mark, YearStep step, const QString &year)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(mark, ec)))
        return MarkState::None;
    const fs::path sign = step == YearStep::Placing ? mark : mark / kSignFile;
    if (step != YearStep::Placing && !isFolder(mark))
        return holdsNothing(mark) ? MarkState::Empty : MarkState::Foreign;
    // Written there: the folder (a link to one: the folder it points to) or the file itself.
    if (const QByteArray where = identityOf(step == YearStep::Placing ? sign : mark);
        !where.isEmpty() && text::smallFileBytes(sign, 256, true) == signOf(step, year, where))
        return MarkState::Ours;
    return holdsNothing(mark) ? MarkState::Empty : MarkState::Foreign;
}

void emptyMark(const fs::path &mark)
{
    if (!isFolder(mark))
        return;
    for (const fs::directory_entry &entry : fs::directory_iterator(mark))
        if (!isSignFile(entry.path()) && !fs::is_directory(entry.symlink_status()))
            fs::remove(entry.path());
}

bool removeMark(const fs::path &mark, YearStep step, const QString &year)
{
    const MarkState state = markState(mark, step, year);
    if (state == MarkState::None)
        return true;
    if (state == MarkState::Foreign)
        return false;
    std::error_code ec;
    const bool link = fs::is_symlink(fs::symlink_status(mark, ec));
    if (isFolder(mark)) {
        // The folder a link points to goes with it: the year's, moved elsewhere.
        const fs::path folder = link ? fs::canonical(mark) : mark;
        emptyMark(folder);
        fs::remove(folder / kSignFile);
        fs::remove(folder);
        if (link)
            fs::remove(mark);
    } else {
        fs::remove(mark);
    }
    dao::syncFolder(mark.parent_path());
    return true;
}

namespace {

fs::path recordFile(const fs::path &companyDir)
{
    return text::resolvePath(companyDir / "cartera.mdb");
}

// The company's record could not be read: told at once, never read again.
struct RecordUnread : text::ItemFileError {
    using text::ItemFileError::ItemFileError;
};

// The years the company's list names, and the years of the company's record
// it lacks (none where it is whole).
struct ListRead {
    std::vector<YearEntry> entries; // each year once, as first listed
    std::vector<QString> lacking;
    bool namesNone = false; // no record to read it against, and it names none of the folders there
};

// The list as read whole against the company's record: read whole at every
// look, parsed and checked again only when what it holds changed, or when
// this program noted a year in the record (the same bytes that were whole
// once lack a year made since).
KeptByContent<ListRead> &seenLists()
{
    static KeptByContent<ListRead> s;
    return s;
}
void forgetSeenLists()
{
    const std::lock_guard lock(seenLists().mutex);
    seenLists().byFile.clear();
}

std::vector<QString> yearsOf(const std::vector<YearEntry> &entries)
{
    std::vector<QString> out;
    for (const YearEntry &e : entries)
        if (const QString year = yearOfEntry(e.year);
            isYearText(year) && std::find(out.begin(), out.end(), year) == out.end())
            out.push_back(year);
    return out;
}

// Whether a list names a year of the company's folder: one whose folder is
// there, or any where no year's folder is (every year away). What a list
// is read against where the company keeps no record of its years.
bool namesAYearInPlace(const fs::path &companyDir, const std::vector<QString> &years)
{
    return std::any_of(years.begin(), years.end(), [&](const QString &year) {
        return isFolder(companyDir / year.toStdString());
    }) || yearsOnDisk(companyDir).empty();
}

// What list lacks of the record's years. A year whose let-go was cut after
// it left the list is gone, whatever the record still says.
std::vector<QString> lackingOf(
    const fs::path &companyDir, const std::vector<QString> &years, const std::vector<store::RecordedYear> &recorded)
{
    std::vector<QString> out;
    for (const store::RecordedYear &r : recorded)
        if (isYearText(r.year) && std::find(years.begin(), years.end(), r.year) == years.end()
            && markState(letGoMark(companyDir, r.year), YearStep::LetGo, r.year) != MarkState::Ours)
            out.push_back(r.year);
    return out;
}

ListRead checked(const fs::path &companyDir, const std::vector<YearEntry> &entries)
{
    ListRead out;
    for (const YearEntry &e : entries)
        if (const QString year = yearOfEntry(e.year); isYearText(year)
            && std::none_of(out.entries.begin(), out.entries.end(),
                [&](const YearEntry &o) { return yearOfEntry(o.year) == year; }))
            out.entries.push_back(e);
    const std::vector<QString> years = yearsOf(out.entries);
    std::optional<std::vector<store::RecordedYear>> recorded;
    try {
        recorded = store::companyYears(companyDir);
    } catch (const dao::Error &e) {
        // Held past the wait by another program: no list is checked, and
        // the step that asked refuses, naming the record.
        throw RecordUnread(recordFile(companyDir), errorText(e));
    }
    if (recorded)
        out.lacking = lackingOf(companyDir, years, *recorded);
    else
        out.namesNone = !namesAYearInPlace(companyDir, years);
    return out;
}

// The entries of the list that read whole, line by line: one cut inside
// by another program's writing is left out.
std::vector<YearEntry> wholeEntries(const fs::path &companyDir)
{
    const fs::path list = text::resolvePath(companyDir / "exercici.LST");
    std::vector<YearEntry> out;
    for (const QByteArray &line :
        text::smallFileBytes(list, text::kMostKeptBytes, true).value_or(QByteArray()).split('\n'))
        try {
            for (const YearEntry &e : yearListOf(line, list))
                out.push_back(e);
        } catch (const text::ItemFileError &) {
        }
    return out;
}

// How many times a list found short is read again, and how long apart: a
// program writing it in place is done within moments.
constexpr int kListReads = 6;
constexpr std::chrono::milliseconds kListReadsApart(25);

} // namespace

std::vector<YearEntry> listedEntries(const fs::path &companyDir, const QString &except)
{
    // The name the program writes; any other spelling is read afresh every time.
    const std::string file = companyDir.native() + "/exercici.LST";
    for (int read = 1;; ++read) {
        ListRead list;
        try {
            list = readKept(
                seenLists(), file,
                [&](const QByteArray &bytes) { return checked(companyDir, yearListOf(bytes, file)); },
                [&] { return checked(companyDir, readYearList(companyDir)); },
                [](const ListRead &r) { return r.lacking.empty() && !r.namesNone; });
        } catch (const RecordUnread &) {
            throw;
        } catch (const text::ItemFileError &) {
            // Cut inside an item as another program writes it: read again.
            if (read < kListReads) {
                std::this_thread::sleep_for(kListReadsApart);
                continue;
            }
            // Still so: what its whole entries lack of the record is told.
            list = checked(companyDir, wholeEntries(companyDir));
            std::erase(list.lacking, except);
            if (list.namesNone || list.lacking.empty())
                throw;
        }
        std::erase(list.lacking, except);
        // A creation takes the list of a company without a record as it
        // stands, under the company's lock: a folder it names not is none of
        // its years, and the creation's own is refused where it is there.
        if (!except.isEmpty())
            list.namesNone = false;
        if (list.lacking.empty() && !list.namesNone)
            return std::move(list.entries);
        // The program writes the list whole; another program that writes it
        // in place may be read in the middle, empty or cut short. Without a
        // record to read it against, a list naming none of the folders there
        // is told at once: a creation's own year is there before it is listed.
        if (read >= kListReads || list.namesNone) {
            const fs::path path = text::resolvePath(companyDir / "exercici.LST");
            if (list.namesNone)
                throw text::ItemFileError(path, strings::str(YearListNamesNoYear));
            QStringList years;
            for (const QString &year : list.lacking)
                years << year;
            throw text::ItemFileError(
                path, strings::str(YearListLacks, years.size()).arg(years.join(QStringLiteral(", "))));
        }
        std::this_thread::sleep_for(kListReadsApart);
    }
}

std::vector<QString> listedYears(const fs::path &companyDir)
{
    return yearsOf(listedEntries(companyDir));
}

namespace {

// The list as it stands for a commit's notes, read where the company keeps
// no record of its years: not read again, nor checked.
std::optional<std::vector<QString>> listedOrNothing(const fs::path &companyDir)
{
    try {
        return yearsOf(readYearList(companyDir));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// A commit notes the closes of the years the list names alone; a step of a
// lower layer decides on the list checked.
[[maybe_unused]] const bool listing = (store::setYearsListed(&listedOrNothing),
    setCompanyYearsReader([](const fs::path &companyDir) { return listedEntries(companyDir); }), true);

} // namespace

namespace {

// The settings file of a year, whole and naming it.
bool hasSettings(const fs::path &companyDir, const QString &year)
{
    try {
        const std::optional<YearSettings> s = readYearSettings(companyDir, year);
        return s && s->year == year;
    } catch (const text::ItemFileError &) {
        return false;
    }
}

} // namespace

std::vector<QString> completeYearList(const fs::path &companyDir, const QString &except)
{
    const dao::FolderLock company(companyDir);
    const std::optional<std::vector<store::RecordedYear>> recorded = store::companyYears(companyDir);
    if (!recorded)
        return {};
    // A year the list names, in place with its settings, that the record
    // lacks: a creation cut after it listed the year and before it noted it.
    // Noted now, so that a list read without it later is no answer.
    const auto noteListed = [&](const std::vector<YearEntry> &entries) {
        std::vector<store::RecordedYear> unnoted;
        for (const YearEntry &e : entries)
            if (const QString year = yearOfEntry(e.year); isYearText(year) && year != except
                && std::none_of(recorded->begin(), recorded->end(), [&](const auto &r) { return r.year == year; })
                && std::none_of(unnoted.begin(), unnoted.end(), [&](const auto &r) { return r.year == year; })
                && isFolder(companyDir / year.toStdString()) && hasSettings(companyDir, year)
                && markState(letGoMark(companyDir, year), YearStep::LetGo, year) != MarkState::Ours)
                unnoted.push_back({year, e.currency});
        if (unnoted.empty())
            return;
        dao::Database db = dao::Database::open(recordFile(companyDir));
        dao::Transaction t(db);
        for (const store::RecordedYear &year : unnoted)
            store::noteYearMade(db, QStringLiteral("main"), year);
        t.commit();
        forgetSeenLists();
    };
    // A creation cut after it listed its year leaves its mark beside a year
    // made whole: the year is the company's, and the mark goes, so that it
    // never says a creation was cut short of a folder put back by hand.
    const auto dropPlacedMarks = [&](const std::vector<YearEntry> &entries) {
        for (const YearEntry &e : entries)
            if (const QString year = yearOfEntry(e.year); isYearText(year) && year != except
                && markState(creationMark(companyDir, year), YearStep::Placing, year) == MarkState::Ours)
                if (const std::optional<fs::path> folder = yearFolder(companyDir, year);
                    folder && yearState(*folder) == YearState::Whole)
                    removeMark(creationMark(companyDir, year), YearStep::Placing, year);
    };
    for (int read = 1;; ++read) {
        std::vector<YearEntry> entries;
        bool rewrite = false; // what it holds is not all the list says
        try {
            entries = readYearList(companyDir);
        } catch (const text::ItemFileError &) {
            if (read < kListReads) {
                std::this_thread::sleep_for(kListReadsApart);
                continue;
            }
            // Cut inside an entry for good: its whole entries stand.
            entries = wholeEntries(companyDir);
            rewrite = true;
        }
        std::vector<QString> lacking = lackingOf(companyDir, yearsOf(entries), *recorded);
        std::erase(lacking, except);
        if (lacking.empty()) {
            if (rewrite)
                writeYearList(companyDir, entries);
            noteListed(entries);
            dropPlacedMarks(entries);
            return {};
        }
        if (read < kListReads) {
            std::this_thread::sleep_for(kListReadsApart);
            continue;
        }
        std::vector<QString> back, gone;
        for (const QString &year : lacking)
            (hasSettings(companyDir, year) ? back : gone).push_back(year);
        // What the other program left of its own (a year the company never
        // had, no settings file of it) goes with what it cut.
        const qsizetype before = static_cast<qsizetype>(entries.size());
        std::erase_if(entries, [&](const YearEntry &e) {
            const QString year = yearOfEntry(e.year);
            return std::none_of(recorded->begin(), recorded->end(), [&](const auto &r) { return r.year == year; })
                && year != except && !hasSettings(companyDir, year);
        });
        rewrite = rewrite || static_cast<qsizetype>(entries.size()) != before;
        // Listed again in the currency its settings give it.
        for (const QString &year : back) {
            QString currency;
            try {
                if (const std::optional<YearSettings> s = readYearSettings(companyDir, year))
                    currency = s->currency;
            } catch (const text::ItemFileError &) {
            }
            entries.push_back({year, currency});
        }
        if (!back.empty() || rewrite)
            writeYearList(companyDir, entries);
        if (!gone.empty()) {
            dao::Database db = dao::Database::open(recordFile(companyDir));
            dao::Transaction t(db);
            for (const QString &year : gone)
                store::noteYearGone(db, QStringLiteral("main"), year);
            t.commit();
        }
        noteListed(entries);
        dropPlacedMarks(entries);
        return back;
    }
}

std::vector<QString> keepYearList(const fs::path &companyDir, const QString &except)
{
    const dao::FolderLock company(companyDir);
    const fs::path cartera = recordFile(companyDir);
    if (!text::pathExists(cartera))
        return {};
    {
        dao::Database db = dao::Database::open(cartera);
        if (!store::companyYearsKept(db, QStringLiteral("main"))) {
            // Started from the list as it answers now.
            std::vector<store::RecordedYear> years;
            const std::vector<QString> listed = listedYears(companyDir);
            for (const YearEntry &e : readYearList(companyDir))
                if (const QString year = yearOfEntry(e.year);
                    std::find(listed.begin(), listed.end(), year) != listed.end()
                    && std::none_of(years.begin(), years.end(), [&](const auto &y) { return y.year == year; }))
                    years.push_back({year, e.currency});
            dao::Transaction t(db);
            store::startCompanyYears(db, QStringLiteral("main"), years);
            t.commit();
            return {};
        }
    }
    return completeYearList(companyDir, except);
}

ShownYears shownYears(const fs::path &companyDir)
{
    ShownYears out;
    try {
        out.listedAgain = keepYearList(companyDir);
    } catch (const std::exception &e) {
        out.unchecked = errorText(e);
    }
    // As far as it reads: a list cut inside an entry shows what is whole.
    try {
        out.entries = listedEntries(companyDir);
    } catch (const text::ItemFileError &e) {
        out.entries = wholeEntries(companyDir);
        if (out.unchecked.isEmpty())
            out.unchecked = errorText(e);
    }
    return out;
}

QStringList ShownYears::told() const
{
    QStringList out;
    if (const QString again = yearsListedAgainText(listedAgain); !again.isEmpty())
        out << again;
    if (!unchecked.isEmpty())
        out << unchecked;
    return out;
}

QString yearsListedAgainText(const std::vector<QString> &years)
{
    if (years.empty())
        return {};
    QStringList named;
    for (const QString &year : years)
        named << year;
    return strings::str(YearsListedAgain, named.size()).arg(named.join(QStringLiteral(", ")));
}

bool addToYearList(
    const fs::path &companyDir, const YearEntry &entry, const std::function<void(dao::Database &db)> &alsoNote)
{
    const dao::FolderLock company(companyDir);
    completeYearList(companyDir);
    if (!appendYear(companyDir, entry))
        return false;
    // Listed, the year is the company's: a record that could not note it
    // names less than the list, never more, and reads every list as whole.
    const fs::path cartera = recordFile(companyDir);
    try {
        if (text::pathExists(cartera)) {
            dao::Database db = dao::Database::open(cartera);
            dao::Transaction t(db);
            store::noteYearMade(db, QStringLiteral("main"), {yearOfEntry(entry.year), entry.currency});
            if (alsoNote)
                alsoNote(db);
            t.commit();
            forgetSeenLists();
        }
    } catch (const dao::Error &) {
    }
    return true;
}

bool isListed(const fs::path &companyDir, const QString &year)
{
    YearsInPlace look(companyDir);
    return look.isListed(year);
}

bool yearInPlace(const fs::path &companyDir, const QString &year, const std::vector<const char *> &needed)
{
    if (!needed.empty())
        return folderHolds(companyDir, year.toStdString(), needed);
    // The name as the program makes it first; another spelling of it is looked for only when that is not there.
    const std::string dir = companyDir.native() + '/' + year.toStdString();
    return isFolder(fs::path(dir)) || isFolder(text::resolvePath(fs::path(dir)));
}

YearAbsence absenceOf(const fs::path &companyDir, const QString &year)
{
    if (markState(deletionAside(companyDir, year), YearStep::Deletion, year) == MarkState::Ours)
        return YearAbsence::DeletionCutShort;
    if (markState(creationAside(companyDir, year), YearStep::Creation, year) == MarkState::Ours)
        return YearAbsence::CreationCutShort;
    return YearAbsence::FolderMissing;
}

YearsInPlace::YearsInPlace(fs::path companyDir)
    : m_companyDir(std::move(companyDir))
{
}

bool YearsInPlace::operator()(const QString &year)
{
    return (*this)(year, YearReads::Whole);
}

bool YearsInPlace::operator()(const QString &year, YearReads reads)
{
    Seen &seen = m_seen[year];
    const std::string name = year.toStdString();
    // Whole, it holds its treasury; without its treasury (the switch on), it
    // is not whole. A company without a treasury reads each year whole.
    const auto treasury = [&] {
        if (!seen.treasury)
            seen.treasury = seen.whole.value_or(false) || folderHolds(m_companyDir, name, {kTreasuryFile})
                || (!treasuryOn() && folderHolds(m_companyDir, name, store::wholeYearFiles(false)));
        return *seen.treasury;
    };
    if (reads == YearReads::Treasury)
        return treasury();
    if (!seen.whole) {
        // Every file with its treasury in one pass of the folder's names; a
        // folder without its treasury is whole only with the switch off.
        if (seen.treasury == false)
            seen.whole = false;
        else if (folderHolds(m_companyDir, name, store::wholeYearFiles(true)))
            seen.whole = seen.treasury = true;
        else
            seen.whole = !treasuryOn()
                && (seen.treasury.value_or(false) || folderHolds(m_companyDir, name, store::wholeYearFiles(false)));
    }
    return *seen.whole;
}

bool YearsInPlace::treasuryOn()
{
    if (!m_treasury)
        m_treasury = shell::treasuryOn(m_companyDir);
    return *m_treasury;
}

const std::optional<std::vector<QString>> &YearsInPlace::listed()
{
    if (!m_listRead) {
        try {
            m_listed = listedYears(m_companyDir);
        } catch (const text::ItemFileError &) {
            m_listed.reset();
            m_listError = std::current_exception();
        }
        m_listRead = true;
    }
    return m_listed;
}

const std::vector<QString> &YearsInPlace::years()
{
    if (!listed())
        std::rethrow_exception(m_listError);
    return *m_listed;
}

bool YearsInPlace::has(const QString &year)
{
    const std::vector<QString> &all = years();
    return std::find(all.begin(), all.end(), year) != all.end();
}

bool YearsInPlace::isListed(const QString &year)
{
    const std::optional<std::vector<QString>> &years = listed();
    return !years || std::find(years->begin(), years->end(), year) != years->end();
}

YearsAway::YearsAway(fs::path companyDir)
    : m_own(std::make_shared<YearsInPlace>(std::move(companyDir)))
    , m_look(m_own.get())
{
}

YearsAway::YearsAway(YearsInPlace &look)
    : m_look(&look)
{
}

bool YearsAway::operator()(const QString &year)
{
    if (!isYearText(year))
        return false;
    for (const auto &[seen, away] : m_seen)
        if (seen == year)
            return away;
    // Off the list by a let-go cut short, its rows wait for the next step to
    // take them. A year in place without such a mark is here whatever the
    // list says: the list is read only where it decides.
    const fs::path &companyDir = m_look->companyDir();
    const bool inPlace = (*m_look)(year);
    const auto letGoCutShort = [&] {
        return markState(letGoMark(companyDir, year), YearStep::LetGo, year) == MarkState::Ours
            && !m_look->isListed(year);
    };
    const bool away = inPlace ? letGoCutShort()
                              : m_look->isListed(year)
            || markState(deletionAside(companyDir, year), YearStep::Deletion, year) == MarkState::Ours
            || letGoCutShort();
    m_seen.emplace_back(year, away);
    return away;
}

YearsLook lookAtYears(const fs::path &companyDir, const QString &except,
    const std::optional<std::vector<QString>> &among, YearReads reads)
{
    YearsInPlace look(companyDir);
    return lookAtYears(look, except, among, reads);
}

YearsLook lookAtYears(
    YearsInPlace &inPlace, const QString &except, const std::optional<std::vector<QString>> &among, YearReads reads)
{
    const fs::path &companyDir = inPlace.companyDir();
    YearsLook out;
    std::vector<QString> years;
    try {
        years = inPlace.years();
    } catch (const text::ItemFileError &e) {
        // No answer on the years: the step reads none, and is refused.
        throw SaveRefused(QString::fromUtf8(e.what()));
    }
    std::sort(years.begin(), years.end());
    for (const QString &year : years) {
        if (year == except || (among && std::find(among->begin(), among->end(), year) == among->end()))
            continue;
        if (inPlace(year, reads))
            out.inPlace.push_back(year);
        else if (absenceOf(companyDir, year) == YearAbsence::FolderMissing)
            out.away.push_back(year);
    }
    if (!out.away.empty()) {
        // A deletion ends by taking its year off the list, then its mark: a
        // year still listed now was listed when its mark was looked for.
        try {
            const std::vector<QString> still = listedYears(companyDir);
            std::erase_if(out.away,
                [&](const QString &year) { return std::find(still.begin(), still.end(), year) == still.end(); });
        } catch (const text::ItemFileError &) {
        }
    }
    return out;
}

namespace {

// The years away as one look finds them, less those back in place since.
std::vector<QString> missingAmong(const fs::path &companyDir, const QString &except,
    const std::optional<std::vector<QString>> &among, YearReads reads, YearsInPlace *look = nullptr)
{
    YearsInPlace own(companyDir);
    std::vector<QString> out;
    try {
        out = lookAtYears(look ? *look : own, except, among, reads).away;
    } catch (const SaveRefused &) {
        // A list that is no answer is read as empty here: the steps that
        // read it are refused on it themselves.
        return out;
    }
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (out.empty())
        return out;
    YearsInPlace now(companyDir);
    std::erase_if(out, [&](const QString &year) { return now(year, reads); });
    return out;
}

} // namespace

std::vector<QString> yearsMissing(const fs::path &companyDir, const QString &except)
{
    return missingAmong(companyDir, except, std::nullopt, YearReads::Whole);
}

std::vector<QString> yearsMissing(const fs::path &companyDir, const QString &except, const std::vector<QString> &among)
{
    return missingAmong(companyDir, except, among, YearReads::Whole);
}

fs::path lookedAtFor(const fs::path &companyDir, const QString &year)
{
    return text::resolvePath(companyDir / year.toStdString());
}

std::vector<AwayYear> awayYears(const fs::path &companyDir, const QString &except)
{
    YearsInPlace look(companyDir);
    return awayYears(look, except);
}

std::vector<AwayYear> awayYears(YearsInPlace &look, const QString &except)
{
    std::vector<AwayYear> out;
    for (const QString &year : missingAmong(look.companyDir(), except, std::nullopt, YearReads::Treasury, &look))
        out.push_back({year, lookedAtFor(look.companyDir(), year)});
    return out;
}

std::optional<QString> refusalForYearsAway(const fs::path &companyDir, const QString &except)
{
    YearsInPlace look(companyDir);
    return refusalForYearsAway(look, except);
}

std::optional<QString> refusalForYearsAway(YearsInPlace &look, const QString &except)
{
    const fs::path &companyDir = look.companyDir();
    const std::vector<QString> missing = missingAmong(companyDir, except, std::nullopt, YearReads::Treasury, &look);
    if (missing.empty())
        return std::nullopt;
    return strings::str(YearAwayForStep).arg(missing.front(), text::pathText(lookedAtFor(companyDir, missing.front())));
}

} // namespace shell
