#include "shell/companies/fiscal_year_delete.h"

#include "shell/companies/fiscal_year.h"
#include "shell/settings/settings_files.h"

#include "platform/dao/backup.h"
#include "platform/dao/database.h"
#include "platform/dao/folder_use.h"
#include "platform/dao/recordset.h"
#include "platform/text/paths.h"

#include <system_error>

namespace fs = std::filesystem;

namespace shell {

namespace {

YearDeletionHook deletionHook = nullptr;

bool tableHoldsRows(const fs::path &file, const char *table)
{
    try {
        dao::Database db = dao::Database::open(text::resolvePath(file));
        dao::Recordset rs
            = db.openRecordset(QStringLiteral("SELECT * FROM ") + dao::sqlName(QString::fromLatin1(table)));
        return !(rs.bof() && rs.eof()) && rs.recordCount() > 0;
    } catch (const dao::Error &) {
        return false;
    }
}

std::exception_ptr fileFailure(const char *what, const fs::path &path, const std::error_code &ec)
{
    return std::make_exception_ptr(fs::filesystem_error(what, path, ec));
}

struct FolderContent {
    std::vector<fs::path> files, databases, folders;
};

// What the year's folder holds. Throws std::filesystem::filesystem_error
// when it cannot be read.
FolderContent contentOf(const fs::path &folder)
{
    FolderContent out;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        std::error_code ec;
        if (entry.symlink_status(ec).type() == fs::file_type::directory) {
            out.folders.push_back(entry.path());
            continue;
        }
        out.files.push_back(entry.path());
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec) && dao::isDatabaseFile(entry.path()))
            out.databases.push_back(entry.path());
    }
    return out;
}

// Whether a program can open the file as a database. A file no program can
// open (damaged) is removed without being held; one that another program
// keeps busy past the wait throws.
bool opensAsDatabase(const fs::path &file)
{
    try {
        dao::Database::open(file);
        return true;
    } catch (const dao::Error &e) {
        if (dao::causeOf(e.code()) == dao::Cause::InUse)
            throw;
        return false;
    }
}

// The year's files removed while no program can read or write them, then its
// folder; true when the folder is gone.
bool removeYearFolder(const fs::path &companyDir, const QString &year, const fs::path &yearDir, YearDeletion &out)
{
    FolderContent content;
    try {
        content = contentOf(yearDir);
    } catch (const fs::filesystem_error &) {
        out.outcome = YearDeletion::Outcome::Incomplete;
        out.left.push_back(std::current_exception());
        return false;
    }
    if (!content.folders.empty()) {
        out.outcome = YearDeletion::Outcome::HoldsFolders;
        out.folders = content.folders;
        return false;
    }

    // The portfolio first: its rows of the year go in the same hold.
    std::vector<fs::path> held;
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    std::error_code ec;
    std::optional<dao::ExclusiveFiles> hold;
    try {
        if (fs::is_regular_file(cartera, ec) && opensAsDatabase(cartera))
            held.push_back(cartera);
        for (const fs::path &file : content.databases)
            if (opensAsDatabase(file))
                held.push_back(file);
        hold.emplace(held);
    } catch (const dao::Error &) {
        out.outcome = YearDeletion::Outcome::NotHeld;
        out.error = std::current_exception();
        return false;
    }
    bool portfolioChanged = false;
    if (!held.empty() && held.front() == cartera) {
        try {
            hold->database(0).execute(
                QStringLiteral("DELETE FROM %1.cartera WHERE Ejercicio = ?").arg(hold->schema(0)), {year});
            portfolioChanged = true;
        } catch (const dao::Error &) {
            out.left.push_back(std::current_exception());
        }
    }

    std::vector<std::exception_ptr> filesLeft;
    for (const fs::path &file : content.files)
        if (fs::remove(file, ec); ec)
            filesLeft.push_back(fileFailure("remove", file, ec));
    if (deletionHook)
        deletionHook(yearDir);
    // The year's receivables and payables go with its invoices.
    if (portfolioChanged && !text::pathExists(yearDir / "FrasOUT.mdb") && !text::pathExists(yearDir / "FrasIN.mdb")) {
        try {
            hold->commit();
        } catch (const dao::Error &) {
            out.left.push_back(std::current_exception());
        }
    }
    if (filesLeft.empty() && !fs::remove(yearDir, ec) && ec)
        filesLeft.push_back(fileFailure("remove", yearDir, ec));
    // Let go only now: a save that waited for the files finds them and their folder gone.
    hold.reset();
    if (filesLeft.empty())
        return true;
    out.outcome = YearDeletion::Outcome::Incomplete;
    out.left.insert(out.left.end(), filesLeft.begin(), filesLeft.end());
    return false;
}

} // namespace

bool yearHoldsData(const fs::path &yearDir)
{
    return tableHoldsRows(yearDir / "gest.mdb", "clients") || tableHoldsRows(yearDir / "gest.mdb", "proveidors")
        || tableHoldsRows(yearDir / "FrasIN.mdb", "frasin") || tableHoldsRows(yearDir / "FrasOUT.mdb", "frasout");
}

bool yearInUseElsewhere(const fs::path &yearDir)
{
    return dao::FolderUse::take(yearDir, dao::FolderUse::Mode::Exclusive).outcome
        == dao::FolderUse::Outcome::HeldElsewhere;
}

YearDeletion deleteFiscalYear(const fs::path &companyDir, const QString &year)
{
    YearDeletion out;
    const std::optional<fs::path> yearDir = yearFolder(companyDir, year);
    if (!yearDir)
        return out;
    // Held to the end: no program opens the year while it goes.
    const dao::FolderUse::Taking use = dao::FolderUse::take(*yearDir, dao::FolderUse::Mode::Exclusive);
    if (use.outcome == dao::FolderUse::Outcome::HeldElsewhere) {
        out.outcome = YearDeletion::Outcome::OpenElsewhere;
        return out;
    }
    // A folder already gone leaves only its settings file and its entries.
    if (use.outcome == dao::FolderUse::Outcome::Taken && !removeYearFolder(companyDir, year, *yearDir, out))
        return out;
    std::error_code ec;
    const fs::path settings = text::resolvePath(companyDir / (year + QStringLiteral(".DAT")).toStdString());
    if (!fs::remove(settings, ec) && ec)
        out.left.push_back(fileFailure("remove", settings, ec));
    if (std::exception_ptr e = Treu_Exercici_Llista(companyDir, year))
        out.left.push_back(e);
    out.outcome = YearDeletion::Outcome::Deleted;
    return out;
}

std::exception_ptr Treu_Exercici_Llista(const fs::path &companyDir, const QString &year)
{
    if (year.isEmpty() || !text::pathExists(companyDir / "exercici.LST"))
        return {};
    try {
        removeYear(companyDir, year);
    } catch (const std::exception &) {
        return std::current_exception();
    }
    return {};
}

void setYearDeletionHook(YearDeletionHook hook)
{
    deletionHook = hook;
}

} // namespace shell
