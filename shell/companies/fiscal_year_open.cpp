#include "shell/companies/fiscal_year_open.h"

#include "shell/companies/fiscal_year.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/settings/settings_files.h"

#include "platform/dao/backup.h"
#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "store/upgrade.h"

#include <QDate>
#include <QRegularExpression>

#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using store::Failures;

namespace shell {

namespace {

Rate rateOf(const QString &typed)
{
    return text::Currency::tryParse(typed).value_or(Rate());
}

// The failure keeps the system's error, for the window to word.
void noteFailure(Failures &failures, const fs::path &file, const std::error_code &ec)
{
    failures.push_back({QStringLiteral("Copia_Seguretat"),
        QString::fromStdString(file.string()) + QStringLiteral(": ") + QString::fromStdString(ec.message()),
        std::make_exception_ptr(fs::filesystem_error(ec.message(), file, ec))});
}

// A file SQLite makes beside a database while it is written (the rollback
// journal, the super-journal of a save over several files, a WAL and its
// index), or a copy of ours not yet finished: never part of a copy.
bool isWorkFile(const fs::path &file)
{
    static const QRegularExpression work(
        QStringLiteral("(-journal|-wal|-shm|-mj[0-9a-f]+|\\.part)$"), QRegularExpression::CaseInsensitiveOption);
    return work.match(QString::fromStdString(file.filename().string())).hasMatch();
}

struct Listing {
    std::vector<fs::path> databases, others;
    std::set<fs::path> names;
};

// The plain files of a folder, its databases apart.
Listing listFiles(const fs::path &from, Failures &failures)
{
    Listing out;
    std::error_code ec;
    fs::directory_iterator it(from, ec);
    if (ec) {
        noteFailure(failures, from, ec);
        return out;
    }
    for (const fs::directory_entry &entry : it) {
        std::error_code fileEc;
        if (!entry.is_regular_file(fileEc) || isWorkFile(entry.path()))
            continue;
        out.names.insert(entry.path().filename());
        (dao::isDatabaseFile(entry.path()) ? out.databases : out.others).push_back(entry.path());
    }
    return out;
}

// On disk before it takes the place of the previous copy.
bool syncFile(const fs::path &file, std::error_code &ec)
{
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0)
        ec = std::error_code(errno, std::generic_category());
    if (fd >= 0)
        ::close(fd);
    return !ec;
}

// Copies each file into to, first to a new file that, once on disk, takes
// the place of the old copy, which stays when the new one cannot be made.
void copyFiles(const std::vector<fs::path> &files, const fs::path &to, Failures &failures)
{
    for (const fs::path &file : files) {
        std::error_code ec;
        const fs::path target = to / file.filename();
        fs::path fresh = target;
        fresh += ".part";
        if (fs::copy_file(file, fresh, fs::copy_options::overwrite_existing, ec) && syncFile(fresh, ec))
            fs::rename(fresh, target, ec);
        if (ec) {
            noteFailure(failures, target, ec);
            std::error_code cleanup;
            fs::remove(fresh, cleanup);
        }
    }
}

// Removes the copies of files the source no longer holds: the folder then
// holds this copy only.
void removeStale(const fs::path &to, const std::set<fs::path> &names, Failures &failures)
{
    std::error_code ec;
    std::vector<fs::path> stale;
    for (const fs::directory_entry &entry : fs::directory_iterator(to, ec)) {
        std::error_code fileEc;
        if (entry.is_regular_file(fileEc) && !names.count(entry.path().filename()))
            stale.push_back(entry.path());
    }
    for (const fs::path &file : stale) {
        std::error_code fileEc;
        fs::remove(file, fileEc);
        if (fileEc)
            noteFailure(failures, file, fileEc);
    }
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
    for (const YearEntry &e : readYearList(companyDir))
        if (e.year == year && !e.currency.isEmpty())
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
    Failures failures;
    if (!isYearText(year) || weekday < 1 || weekday > 7) {
        failures.push_back({QStringLiteral("Copia_Seguretat"), strings::str(7650).arg(year)});
        return failures;
    }
    const fs::path bkp = text::resolvePath(companyDir / "bkp");
    const fs::path oneOff = text::resolvePath(bkp / "copia_v4" / year.toStdString());
    fs::path destination, companyCopy;
    bool replaceAll = false;
    if (!text::pathExists(oneOff / "gest.mdb")) {
        destination = oneOff;
        companyCopy = oneOff.parent_path();
    } else {
        const fs::path week = text::resolvePath(bkp / std::to_string(weekday));
        destination = text::resolvePath(week / year.toStdString());
        companyCopy = week;
        // The copy of the same weekday is replaced; the other years' stay.
        replaceAll = text::pathExists(destination / "gest.mdb");
    }
    std::error_code ec;
    fs::create_directories(destination, ec);
    if (ec) {
        noteFailure(failures, destination, ec);
        return failures;
    }
    const Listing yearFiles = listFiles(text::resolvePath(companyDir / year.toStdString()), failures);
    const Listing companyFiles = listFiles(companyDir, failures);
    // The databases of the year and of the company as they all stood at one
    // moment, whatever another program is saving: an invoice is in the copy
    // with its movement or receivable, or not at all.
    std::vector<dao::FileCopy> databases;
    for (const fs::path &file : yearFiles.databases)
        databases.push_back({file, destination / file.filename()});
    for (const fs::path &file : companyFiles.databases)
        databases.push_back({file, companyCopy / file.filename()});
    try {
        dao::copyTogether(databases);
    } catch (const dao::Error &e) {
        failures.push_back({QStringLiteral("Copia_Seguretat"), QString::fromUtf8(e.what()), std::current_exception()});
    }
    copyFiles(yearFiles.others, destination, failures);
    copyFiles(companyFiles.others, companyCopy, failures);
    if (replaceAll) {
        removeStale(destination, yearFiles.names, failures);
        removeStale(companyCopy, companyFiles.names, failures);
    }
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
    std::optional<OpenYear> settings = readOpenYear(companyDir, year);
    if (!settings) {
        out.outcome = YearOpening::NoSettings;
        return out;
    }
    out.outcome = YearOpening::Opened;
    out.backup = Copia_Seguretat(companyDir, year, weekday);
    app().year = std::move(*settings);
    company.DirExercici = *yearDir;
    company.yearOpen = true;
    out.upgrade = store::Actualiza_Bases(yearContext());
    return out;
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
