#include "shell/companies/fiscal_year_open.h"

#include "shell/companies/carried_years.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/other_years.h"
#include "shell/companies/repair.h"
#include "shell/settings/settings_files.h"
#include "years/carry.h"
#include "years/fiscal_year.h"

#include "platform/dao/backup.h"
#include "platform/dao/database.h"
#include "platform/dao/folder_use.h"
#include "platform/strings/strings.h"
#include "platform/text/folder_entries.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "store/file_marks.h"
#include "store/movement_holders.h"
#include "store/treasury_db.h"
#include "store/upgrade.h"
#include "store/year_databases.h"

#include <QDate>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using store::Failures;

namespace shell {

namespace {

Rate rateOf(const QString &typed)
{
    return text::Currency::tryParse(typed).value_or(Rate());
}

// The failure keeps the error, for the window to word.
void noteFailure(Failures &failures, const std::exception &e)
{
    failures.push_back({QStringLiteral("Copia_Seguretat"), QString::fromUtf8(e.what()), std::current_exception()});
}

// A file SQLite makes beside a database while it is written (the rollback
// journal, the super-journal of a save over several files, a WAL and its
// index), or a copy not yet finished: never part of a copy.
bool isWorkFile(std::string_view name)
{
    std::string lower(name);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.ends_with("-journal") || lower.ends_with("-wal") || lower.ends_with("-shm") || lower.ends_with(".part"))
        return true;
    // "-mj" and the hexadecimal digits of a super-journal
    const std::size_t at = lower.rfind("-mj");
    return at != std::string::npos && at + 3 < lower.size()
        && std::all_of(lower.begin() + static_cast<std::ptrdiff_t>(at) + 3, lower.end(),
            [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A folder's plain files by name, its databases apart.
struct Listing {
    fs::path folder;
    std::vector<std::string> databases, others;
    std::unordered_set<std::string> names;
};

// A mark a step on a year leaves beside it (".2009.creando"), or the sign in
// a folder a step marks: never the company's nor the year's.
bool isStepMark(const std::string &name)
{
    if (name == kSignFile)
        return true;
    if (name.size() < 7 || name[0] != '.' || name[5] != '.'
        || !std::all_of(name.begin() + 1, name.begin() + 5, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::string_view step = std::string_view(name).substr(6);
    return step == "creando" || step == "nuevo" || step == "eliminando";
}

// The year a settings file <year>.DAT of the company folder is of; empty for any other file.
QString settingsYear(const std::string &name)
{
    if (name.size() != 8 || name[4] != '.' || std::toupper(static_cast<unsigned char>(name[5])) != 'D'
        || std::toupper(static_cast<unsigned char>(name[6])) != 'A'
        || std::toupper(static_cast<unsigned char>(name[7])) != 'T')
        return {};
    const QString year = QString::fromLatin1(name.data(), 4);
    return isYearText(year) ? year : QString();
}

// The plain files of a folder, its databases apart; in the company folder,
// only the company's own (`company`): a year's settings file with its year
// in place. Throws when the folder cannot be read: a copy without them
// would not be the folder's.
Listing listFiles(const fs::path &from, YearsInPlace *company = nullptr)
{
    Listing out;
    out.folder = from;
    for (text::FolderEntry &entry : text::folderEntries(from)) {
        // The years' place locks are the running programs', not the company's data.
        if (!entry.isFile() || isWorkFile(entry.name) || isStepMark(entry.name) || entry.name == dao::kPlaceFile)
            continue;
        const QString year = settingsYear(entry.name);
        if (company && !year.isEmpty() && !(*company)(year, YearReads::Treasury))
            continue; // a year being made or deleted, or away
        // A year's settings file is the program's text: no header to look at.
        const bool database = year.isEmpty() && dao::isDatabaseFile(text::joined(from, entry.name));
        out.names.insert(entry.name);
        (database ? out.databases : out.others).push_back(std::move(entry.name));
    }
    return out;
}

// A file the copy left out, as its user knows it: a year's settings by the
// year, the company's and the year's files by their name.
QString goneText(const std::string &name)
{
    if (const QString year = settingsYear(name); !year.isEmpty())
        return strings::str(BackupYearSettings).arg(year);
    return strings::str(BackupFileNamed).arg(QString::fromStdString(name));
}

// The same file under a second name, no byte copied; copied where the disk
// cannot link.
void linkOrCopy(const fs::path &from, const fs::path &to)
{
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec)
        fs::copy_file(from, to);
}

// A plain file copied as it is now; one gone since the folder was listed
// (another year's settings file, its year deleted meanwhile) is left out
// and noted, as a failing step is skipped. Each copy takes its file's time
// of change as it was before copying: where the previous copy (previous)
// has the file's size and time still, nothing changed since, and the
// previous copy, already on disk, is linked in instead (every other year's
// settings file, at every opening).
void copyPresent(const text::OpenFolder &from, const text::OpenFolder &to, const text::OpenFolder &previous,
    const std::string &name, std::vector<std::string> &vanished, std::unordered_set<std::string> &linkedIn)
{
    struct stat was { };
    const bool read = ::fstatat(from.fd(), name.c_str(), &was, 0) == 0;
    struct stat kept { };
    if (read && previous.valid() && ::fstatat(previous.fd(), name.c_str(), &kept, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(kept.st_mode) && kept.st_size == was.st_size && kept.st_mtim.tv_sec == was.st_mtim.tv_sec
        && kept.st_mtim.tv_nsec == was.st_mtim.tv_nsec
        && ::linkat(previous.fd(), name.c_str(), to.fd(), name.c_str(), 0) == 0) {
        linkedIn.insert(to.pathOf(name));
        dao::copyStep();
        return;
    }
    const fs::path source = from.pathOf(name);
    const fs::path copy = to.pathOf(name);
    // A file written anew by another program meanwhile is there again at the next try.
    for (int attempt = 1;; ++attempt) {
        try {
            fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
            break;
        } catch (const fs::filesystem_error &) {
            std::error_code ec;
            if (!fs::exists(fs::symlink_status(source, ec))) {
                vanished.push_back(name);
                dao::copyStep();
                return;
            }
            if (attempt == 3)
                throw;
        }
    }
    if (read) {
        const timespec times[2] = {was.st_atim, was.st_mtim};
        (void)::utimensat(AT_FDCWD, copy.c_str(), times, 0);
    }
    dao::copyStep();
}

// A copy that stays as it is (another year's) into the folder that replaces
// the one holding it.
void carryOver(const fs::path &from, const fs::path &to)
{
    fs::create_directory(to);
    for (const text::FolderEntry &entry : text::folderEntries(from)) {
        const std::string into = text::joined(to, entry.name);
        if (entry.link)
            fs::copy_symlink(text::joined(from, entry.name), into);
        else if (entry.isFolder())
            carryOver(text::joined(from, entry.name), into);
        else if (entry.isFile() && !isWorkFile(entry.name))
            linkOrCopy(text::joined(from, entry.name), into);
    }
}

// The folders a save may leave a rollback journal in: the company's and
// those of its years (a save of one year may write another year's files).
// A folder the list does not name is no year of the company's: nothing in
// it is the program's to remove.
std::vector<fs::path> journalFolders(const fs::path &companyDir)
{
    std::vector<fs::path> out {companyDir};
    YearsInPlace look(companyDir);
    for (const QString &year : look.listed().value_or(std::vector<QString> {}))
        if (isYearText(year))
            out.push_back(text::resolvePath(companyDir / year.toStdString()));
    return out;
}

// What a program killed while copying or saving left behind: the import's
// safety copies are completed (or thrown away when they never became the
// new set), the temporaries of a compaction or repair the program signed
// are removed (a compaction or repair holds the company's lock while it
// runs), and super-journals that no program uses any longer are removed.
// A super-journal is removed only long after it was made: a save that makes
// one names it in its journals within moments.
Failures clearLeftovers(const fs::path &companyDir, const fs::path &yearDir)
{
    Failures failures;
    try {
        dao::FolderLock lock(companyDir);
        dao::finishCopies(dao::copiesAside(companyDir));
        clearMaintenanceLeftovers(yearDir);
        clearMaintenanceLeftovers(companyDir);
    } catch (const std::exception &e) {
        noteFailure(failures, e);
    }
    dao::removeOrphanSuperJournals(
        {yearDir, companyDir}, [&] { return journalFolders(companyDir); }, std::chrono::hours(1));
    return failures;
}

} // namespace

std::optional<OpenYear> readOpenYear(const fs::path &companyDir, const QString &year)
{
    std::optional<YearSettings> s;
    try {
        s = readYearSettings(companyDir, year);
    } catch (const text::ItemFileError &) {
        return std::nullopt;
    }
    // The year names the month-lock file and shows in the status bar.
    if (!s || !isYearText(s->year))
        return std::nullopt;
    OpenYear y;
    y.Exercici = s->year;
    y.Moneda = s->currency;
    y.TipusDocs = s->tipusDocs;
    for (std::size_t i = 0; i < y.IVACompres.size(); ++i) {
        y.IVACompres[i] = rateOf(s->ivaCompres[i]);
        y.IVACompresText[i] = y.IVACompres[i].toPlainString();
    }
    for (std::size_t i = 0; i < y.IVAVendes.size(); ++i) {
        y.IVAVendes[i] = rateOf(s->ivaVendes[i]);
        y.IVAVendesText[i] = y.IVAVendes[i].toPlainString();
    }
    for (std::size_t i = 0; i < y.RecarrecEquiv.size(); ++i) {
        y.RecarrecEquiv[i] = rateOf(s->recarrec[i]);
        y.RecarrecEquivText[i] = y.RecarrecEquiv[i].toPlainString();
    }
    return y;
}

void restoreYearSettings(const fs::path &companyDir, const QString &year)
{
    NewYear restored;
    restored.year = year;
    for (const YearEntry &e : listedEntries(companyDir))
        if (yearOfEntry(e.year) == year && !e.currency.isEmpty())
            restored.currency = e.currency;
    // The business type is the third item of the first line: a file cut short may still tell it.
    const fs::path file = text::resolvePath(companyDir / (year + QStringLiteral(".DAT")).toStdString());
    if (text::pathExists(file)) {
        try {
            text::ItemReader r(file);
            r.readText();
            r.readText();
            restored.shop = r.readInt() == 0;
        } catch (const text::ItemFileError &) {
        }
    }
    writeYearSettings(companyDir, restored.settings());
}

Failures Copia_Seguretat(const fs::path &companyDir, const QString &year, int weekday)
{
    YearsInPlace look(companyDir);
    return Copia_Seguretat(year, weekday, look);
}

Failures Copia_Seguretat(const QString &year, int weekday, YearsInPlace &look)
{
    const fs::path &companyDir = look.companyDir();
    Failures failures;
    if (!isYearText(year) || weekday < 1 || weekday > 7) {
        failures.push_back({QStringLiteral("Copia_Seguretat"), strings::str(7650).arg(year)});
        return failures;
    }
    const fs::path bkp = text::resolvePath(companyDir / "bkp");
    std::vector<std::string> vanished;
    try {
        fs::create_directories(bkp);
        // One program copies at a time; what a killed copy left goes first.
        dao::FolderLock lock(bkp);
        dao::clearSwitches(bkp);
        // A copy is the year's files with the company's files around them,
        // and other years' copies beside them in the same folder: the whole
        // folder (bkp/copia_v4, bkp/<weekday>) is switched at once, so the
        // year's and the company's files always come from one moment, and a
        // first copy is whole or not there. The other years' copies are
        // linked into the new folder as they are.
        const fs::path oneOff = text::resolvePath(bkp / "copia_v4");
        fs::path target = oneOff;
        bool replaceAll = false;
        if (text::pathExists(oneOff / year.toStdString() / "gest.mdb")) {
            target = text::resolvePath(bkp / std::to_string(weekday));
            // The copy of the same weekday is replaced; the other years' stay.
            replaceAll = text::pathExists(target / year.toStdString() / "gest.mdb");
        }
        const std::string yearName = text::resolvePath(target / year.toStdString()).filename().string();
        const Listing yearFiles = listFiles(text::resolvePath(companyDir / year.toStdString()));
        const Listing companyFiles = listFiles(companyDir, &look);
        dao::switchFolder(target, [&](const fs::path &fresh, std::unordered_set<std::string> &linkedIn) {
            std::error_code ec;
            for (const text::FolderEntry &entry : text::folderEntries(target, ec)) {
                const std::string &name = entry.name;
                if (entry.isFolder()) {
                    if (name != yearName)
                        carryOver(text::joined(target, name), text::joined(fresh, name));
                } else if (!replaceAll && entry.isFile() && !companyFiles.names.count(name) && !isWorkFile(name)) {
                    // A first copy of a year on that folder deletes nothing.
                    linkOrCopy(text::joined(target, name), text::joined(fresh, name));
                }
            }
            const fs::path freshYear = fresh / yearName;
            const fs::path targetYear = target / yearName;
            fs::create_directory(freshYear);
            // The databases of the year and of the company as they all stood
            // at one moment, whatever another program is saving: an invoice
            // is in the copy with its movement or receivable, or not at all.
            std::vector<dao::FileCopy> databases;
            for (const std::string &name : yearFiles.databases)
                databases.push_back({yearFiles.folder / name, freshYear / name});
            for (const std::string &name : companyFiles.databases)
                databases.push_back({companyDir / name, fresh / name});
            dao::copyDatabases(databases);
            for (const std::string &name : companyFiles.databases)
                if (QString::fromStdString(name).compare(
                        QLatin1String(store::dbFileInfo(store::DbFile::cartera).name), Qt::CaseInsensitive)
                    == 0)
                    store::leaveOutHolders(fresh / name);
            const text::OpenFolder yearFrom(yearFiles.folder), yearTo(freshYear), yearBefore(targetYear);
            for (const std::string &name : yearFiles.others)
                copyPresent(yearFrom, yearTo, yearBefore, name, vanished, linkedIn);
            const text::OpenFolder companyFrom(companyDir), companyTo(fresh), companyBefore(target);
            for (const std::string &name : companyFiles.others)
                copyPresent(companyFrom, companyTo, companyBefore, name, vanished, linkedIn);
        });
    } catch (const std::exception &e) {
        noteFailure(failures, e);
    }
    // The copy stands without them; what went is told.
    for (const std::string &file : vanished)
        failures.push_back({QStringLiteral("Copia_Seguretat"), strings::str(BackupFileGone).arg(goneText(file))});
    return failures;
}

OpenedYear openFiscalYear(const QString &year)
{
    return openFiscalYear(year, QDate::currentDate().dayOfWeek());
}

OpenedYear openFiscalYear(const QString &year, int weekday)
{
    OpenedYear out;
    OpenCompany &company = app().company;
    const fs::path companyDir = company.companyDir();
    const std::optional<fs::path> yearDir = yearFolder(companyDir, year);
    if (!yearDir)
        return out;
    // Held before anything of the year is read, for as long as it is open.
    dao::FolderUse::Taking use = dao::FolderUse::take(*yearDir, dao::FolderUse::Mode::Shared);
    if (use.outcome != dao::FolderUse::Outcome::Taken) {
        // Why is judged while no program creates or deletes a year: one
        // that was being put in place meanwhile is there now. A step that
        // holds the year alone under the company's lock (a compaction or
        // repair, a deletion, an import of everything) is waited for.
        std::optional<dao::FolderLock> lock;
        try {
            lock.emplace(companyDir);
        } catch (const dao::Error &) {
        }
        use = dao::FolderUse::take(*yearDir, dao::FolderUse::Mode::Shared);
        if (use.outcome == dao::FolderUse::Outcome::Missing) {
            out.outcome = YearOpening::Gone;
            if (isListed(companyDir, year)) {
                const YearAbsence why = absenceOf(companyDir, year);
                out.outcome = why == YearAbsence::CreationCutShort ? YearOpening::CreationCutShort
                    : why == YearAbsence::FolderMissing            ? YearOpening::FolderMissing
                                                                   : YearOpening::Incomplete;
                out.missingAt = *yearDir;
            }
            return out;
        }
    }
    if (use.outcome == dao::FolderUse::Outcome::HeldElsewhere) {
        out.outcome = YearOpening::BeingDeleted;
        return out;
    }
    // Its place held, no let-go can start: a folder of a year off the list
    // (let go, its folder back) is no year of the company's.
    if (!isListed(companyDir, year)) {
        out.outcome = YearOpening::Gone;
        return out;
    }
    // Held, no deletion can start: what the folder holds now is what it is.
    // No step leaves a year's folder in place without its files: they are
    // elsewhere (a disk not mounted), and the year is told as missing.
    if (yearState(*yearDir) != YearState::Whole) {
        out.outcome = YearOpening::FolderMissing;
        out.missingAt = *yearDir;
        return out;
    }
    std::optional<OpenYear> settings = readOpenYear(companyDir, year);
    if (!settings) {
        out.outcome = YearOpening::NoSettings;
        return out;
    }
    out.outcome = YearOpening::Opened;
    company.yearInUse = std::move(use.use);
    out.backup = clearLeftovers(companyDir, *yearDir);
    // The company's record of its years, and its list whole with it.
    try {
        out.listedAgain = keepYearList(companyDir);
    } catch (const std::exception &e) {
        out.upgrade.push_back(
            {QStringLiteral("Lista_Exercicis"), QString::fromUtf8(e.what()), std::current_exception()});
    }
    // One look at the years for the copy and for the word on the years away.
    YearsInPlace look(companyDir);
    // The marks of the other years' invoice files, for the record of the
    // years holding movements, looked at while the copy is taken: it opens
    // none of them (a look at a file this program holds in a transaction
    // would let the transaction's lock on it go).
    const bool treasury = company.TresoreriaActiva;
    std::future<store::YearsMarks> looking = std::async(std::launch::async | std::launch::deferred,
        [&] { return treasury ? store::invoiceMarksOfYears(companyDir, year) : store::YearsMarks(); });
    store::append(out.backup, Copia_Seguretat(year, weekday, look));
    const store::YearsMarks invoiceMarks = looking.get();
    app().year = std::move(*settings);
    company.DirExercici = *yearDir;
    company.yearOpen = true;
    // The record of the years holding movements checked against the
    // treasuries' headers the upgrade looked at.
    std::vector<store::TreasuryHeader> headers;
    out.upgrade = store::Actualiza_Bases(yearContext(), headers);
    store::append(out.upgrade, recordMovementHolders(yearContext(), headers, look, &invoiceMarks));
    // A treasury read again is checked against what the company holds of its year.
    store::append(out.upgrade, checkYearsPutBack(yearContext(), out.putBack));
    // A company of an older build takes every later year's openings as
    // carried, before it notes what moves them.
    if (treasury) {
        try {
            startCarrying(companyDir);
        } catch (const std::exception &e) {
            out.upgrade.push_back(
                {QStringLiteral("Saldos_Llevados"), QString::fromUtf8(e.what()), std::current_exception()});
        }
    }
    // The year opens at what the years before close now.
    if (treasury) {
        try {
            out.carried = carryClosesUpTo(companyDir, year);
        } catch (const CarryBlocked &e) {
            out.carryLags = e.lagText();
        } catch (const std::exception &e) {
            out.upgrade.push_back(
                {QStringLiteral("carryClosesUpTo"), QString::fromUtf8(e.what()), std::current_exception()});
        }
    }
    out.away = awayYears(look, year);
    // Rows an older build brought of a year it never had, their currency never noted.
    try {
        out.currenciesUnknown = carriedCurrenciesUnknown(yearContext());
    } catch (const std::exception &e) {
        out.upgrade.push_back(
            {QStringLiteral("carriedCurrenciesUnknown"), QString::fromUtf8(e.what()), std::current_exception()});
    }
    return out;
}

QString awayAtOpeningText(const std::vector<AwayYear> &away)
{
    if (away.empty())
        return {};
    QStringList lines {strings::str(YearsAwayAtOpening)};
    for (const AwayYear &y : away)
        lines << strings::str(YearAwayLine).arg(y.year, text::pathText(y.lookedAt));
    lines << QString() << strings::str(StepsWaitingForAway);
    return lines.join(QLatin1Char('\n'));
}

namespace {

store::Failures &openingFailures()
{
    static store::Failures noted;
    return noted;
}

} // namespace

void noteOpeningFailures(store::Failures failures)
{
    store::append(openingFailures(), std::move(failures));
}

store::Failures takeOpeningFailures()
{
    return std::exchange(openingFailures(), {});
}

bool quickViewWanted()
{
    const fs::path splash = app().folders.programFile(QStringLiteral("splash.cfg"));
    if (!text::pathExists(splash))
        return true;
    try {
        text::ItemReader r(splash);
        return r.readInt() == 1;
    } catch (const text::ItemFileError &) {
        return false;
    }
}

} // namespace shell
