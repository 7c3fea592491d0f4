#include "shell/companies/fiscal_year_delete.h"

#include "shell/companies/fiscal_year.h"
#include "shell/settings/settings_files.h"

#include "platform/dao/backup.h"
#include "platform/dao/database.h"
#include "platform/dao/folder_use.h"
#include "platform/dao/recordset.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <tuple>

#include <fcntl.h>
#include <unistd.h>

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

void runHook(YearDeletionStep step, const fs::path &yearDir)
{
    if (deletionHook)
        deletionHook(step, yearDir);
}

// What the year's treasury holds of other years' invoices, read on the
// connection that has it (as main, or attached as schema).
std::vector<SettledInvoice> settledIn(
    dao::Database &db, const QString &schema, const fs::path &companyDir, const QString &year)
{
    std::vector<SettledInvoice> out;
    // A treasury that never had the invoice's year kept only its own year's movements.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('movimientos', ?) WHERE name = 'Ejercicio' "
                                 "COLLATE NOCASE"),
              {schema})
            .toLong()
        == 0)
        return out;
    struct Side {
        store::InvoiceSide side;
        const char *number, *party, *file, *table, *invoiceParty, *text, *name;
    };
    static constexpr Side sides[] = {
        {store::InvoiceSide::Issued, "FrasOut", "cliente", "FrasOUT.mdb", "FrasOut", "Client", "Descripcio",
            "NomClient"},
        {store::InvoiceSide::Received, "FrasIn", "proveedor", "FrasIN.mdb", "FrasIN", "Proveidor", "descripcio",
            "NomProveidor"},
    };
    for (const Side &side : sides) {
        dao::Recordset rows
            = db.openRecordset(QStringLiteral("SELECT DISTINCT Ejercicio, %1, %2 FROM %3.movimientos WHERE %1 <> 0 AND "
                                              "coalesce(nullif(Ejercicio, ''), ?) <> ? ORDER BY Ejercicio, %1, %2")
                                   .arg(QLatin1String(side.number), QLatin1String(side.party), schema),
                dao::RecordsetType::Snapshot, {year, year});
        for (; !rows.eof(); rows.moveNext()) {
            SettledInvoice invoice;
            invoice.side = side.side;
            invoice.year = rows.field(0).toString();
            invoice.Ordre = static_cast<qint32>(rows.field(1).toLong());
            invoice.party = static_cast<qint32>(rows.field(2).toLong());
            const std::optional<fs::path> otherDir = yearFolder(companyDir, invoice.year);
            const fs::path file = otherDir ? text::resolvePath(*otherDir / side.file) : fs::path();
            // An invoice no longer there has nothing left to owe.
            if (!otherDir || !text::pathExists(file))
                continue;
            dao::Database invoices = dao::Database::open(file, dao::OpenMode::ReadOnly);
            dao::Recordset found
                = invoices.openRecordset(QStringLiteral("SELECT %1, %2 FROM %3 WHERE Ordre = ? AND +%4 = ?")
                                             .arg(QLatin1String(side.text), QLatin1String(side.name),
                                                 QLatin1String(side.table), QLatin1String(side.invoiceParty)),
                    dao::RecordsetType::Snapshot, {invoice.Ordre, invoice.party});
            if (found.eof())
                continue;
            invoice.number = found.field(0).toString();
            invoice.partyName = found.field(1).toString();
            out.push_back(invoice);
        }
    }
    std::sort(out.begin(), out.end(), [](const SettledInvoice &a, const SettledInvoice &b) {
        return std::tie(a.year, a.side, a.Ordre) < std::tie(b.year, b.side, b.Ordre);
    });
    return out;
}

// A folder's entries as they stand on the disk, the new name of one of them included.
void syncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw fs::filesystem_error("sync", folder, std::error_code(err, std::generic_category()));
}

// The year's folder moved aside, on the disk before anything of the year changes.
void moveAside(const fs::path &yearDir, const fs::path &aside)
{
    fs::rename(yearDir, aside);
    syncFolder(aside.parent_path());
}

// What a deletion cut short left aside, which no program has nor finds: its
// files, then the folder. A folder in it (no program's) keeps it, and throws.
void removeAside(const fs::path &aside)
{
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(aside, ec)))
        return;
    for (const fs::directory_entry &entry : fs::directory_iterator(aside))
        if (!fs::is_directory(entry.symlink_status()))
            fs::remove(entry.path());
    fs::remove(aside);
}

// The year's rows in the portfolio, removed and kept so at once.
void removePortfolioRows(dao::ExclusiveFiles &portfolio, const QString &year)
{
    portfolio.database(0).execute(
        QStringLiteral("DELETE FROM %1.cartera WHERE Ejercicio = ?").arg(portfolio.schema(0)), {year});
    portfolio.commit();
}

// Holds the company's portfolio alone, when it has one any program can open.
void holdPortfolio(const fs::path &companyDir, std::optional<dao::ExclusiveFiles> &portfolio)
{
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    std::error_code ec;
    if (fs::is_regular_file(cartera, ec) && opensAsDatabase(cartera))
        portfolio.emplace(std::vector<fs::path> {cartera});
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

    // The portfolio first, as every step on an invoice's collections takes
    // it before any other year's files; then the year's own.
    std::optional<dao::ExclusiveFiles> portfolio, files;
    std::size_t treasury = 0;
    bool hasTreasury = false;
    try {
        holdPortfolio(companyDir, portfolio);
        std::vector<fs::path> held;
        for (const fs::path &file : content.databases)
            if (opensAsDatabase(file)) {
                if (text::pathText(file.filename()).compare(QLatin1String("tesorer.mdb"), Qt::CaseInsensitive) == 0) {
                    treasury = held.size();
                    hasTreasury = true;
                }
                held.push_back(file);
            }
        files.emplace(held);
        if (hasTreasury)
            out.settled = settledIn(files->database(treasury), files->schema(treasury), companyDir, year);
    } catch (const dao::Error &) {
        out.outcome = YearDeletion::Outcome::NotHeld;
        out.error = std::current_exception();
        return false;
    }
    if (!out.settled.empty()) {
        out.outcome = YearDeletion::Outcome::SettlesOtherYears;
        return false;
    }

    // From here the year is whole no more: moved aside, it is a listed year
    // without its folder, told as such and never opened; a cut at any later
    // step leaves it so, and deleting it again finishes the job.
    const fs::path aside = deletionAside(companyDir, year);
    try {
        removeAside(aside);
        moveAside(yearDir, aside);
    } catch (const fs::filesystem_error &) {
        out.outcome = YearDeletion::Outcome::NotHeld;
        out.error = std::current_exception();
        return false;
    }
    runHook(YearDeletionStep::MovedAside, aside);
    // The year's receivables and payables go before its invoices do.
    if (portfolio) {
        try {
            removePortfolioRows(*portfolio, year);
        } catch (const dao::Error &) {
            // Nothing of the year changed: it is put back whole.
            std::error_code ec;
            fs::rename(aside, yearDir, ec);
            if (ec) {
                out.outcome = YearDeletion::Outcome::Incomplete;
                out.left.push_back(std::current_exception());
            } else {
                out.outcome = YearDeletion::Outcome::NotHeld;
                out.error = std::current_exception();
            }
            return false;
        }
        portfolio.reset();
    }
    runHook(YearDeletionStep::PortfolioCleared, aside);

    std::vector<std::exception_ptr> filesLeft;
    std::error_code ec;
    for (const fs::path &file : content.files) {
        const fs::path moved = aside / file.filename();
        if (fs::remove(moved, ec); ec)
            filesLeft.push_back(fileFailure("remove", moved, ec));
    }
    runHook(YearDeletionStep::FilesRemoved, aside);
    if (filesLeft.empty() && !fs::remove(aside, ec) && ec)
        filesLeft.push_back(fileFailure("remove", aside, ec));
    // Let go only now: a save that waited for the files finds them and their folder gone.
    files.reset();
    if (filesLeft.empty())
        return true;
    out.outcome = YearDeletion::Outcome::Incomplete;
    out.left.insert(out.left.end(), filesLeft.begin(), filesLeft.end());
    return false;
}

// A listed year whose folder is gone: what a deletion cut short left of it
// aside and in the portfolio goes too. False, with the failure noted, when
// it cannot.
bool removeWhatWasLeft(const fs::path &companyDir, const QString &year, YearDeletion &out)
{
    try {
        removeAside(deletionAside(companyDir, year));
    } catch (const fs::filesystem_error &) {
        out.outcome = YearDeletion::Outcome::Incomplete;
        out.left.push_back(std::current_exception());
        return false;
    }
    try {
        std::optional<dao::ExclusiveFiles> portfolio;
        holdPortfolio(companyDir, portfolio);
        if (portfolio)
            removePortfolioRows(*portfolio, year);
        return true;
    } catch (const dao::Error &) {
        out.outcome = YearDeletion::Outcome::Incomplete;
        out.left.push_back(std::current_exception());
        return false;
    }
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
    // No program makes, deletes or lists a year meanwhile.
    std::optional<dao::FolderLock> company;
    try {
        company.emplace(companyDir);
    } catch (const std::exception &) {
        out.outcome = YearDeletion::Outcome::NotHeld;
        out.error = std::current_exception();
        return out;
    }
    // Held to the end: no program opens the year while it goes.
    const dao::FolderUse::Taking use = dao::FolderUse::take(*yearDir, dao::FolderUse::Mode::Exclusive);
    if (use.outcome == dao::FolderUse::Outcome::HeldElsewhere) {
        out.outcome = YearDeletion::Outcome::OpenElsewhere;
        return out;
    }
    if (use.outcome == dao::FolderUse::Outcome::Taken) {
        if (!removeYearFolder(companyDir, year, *yearDir, out))
            return out;
    } else if (!removeWhatWasLeft(companyDir, year, out)) {
        return out;
    }
    runHook(YearDeletionStep::FolderRemoved, deletionAside(companyDir, year));
    std::error_code ec;
    const fs::path settings = text::resolvePath(companyDir / (year + QStringLiteral(".DAT")).toStdString());
    if (!fs::remove(settings, ec) && ec)
        out.left.push_back(fileFailure("remove", settings, ec));
    runHook(YearDeletionStep::SettingsRemoved, deletionAside(companyDir, year));
    if (std::exception_ptr e = Treu_Exercici_Llista(companyDir, year))
        out.left.push_back(e);
    out.outcome = YearDeletion::Outcome::Deleted;
    return out;
}

std::vector<SettledInvoice> invoicesSettledForOtherYears(const fs::path &companyDir, const QString &year)
{
    const std::optional<fs::path> yearDir = yearFolder(companyDir, year);
    const fs::path tesorer = yearDir ? text::resolvePath(*yearDir / "tesorer.mdb") : fs::path();
    if (!yearDir || !text::pathExists(tesorer))
        return {};
    dao::Database db = dao::Database::open(tesorer, dao::OpenMode::ReadOnly);
    return settledIn(db, QStringLiteral("main"), companyDir, year);
}

QString settledInvoiceText(const SettledInvoice &invoice)
{
    return strings::str(invoice.side == store::InvoiceSide::Issued ? SettledIssuedInvoice : SettledReceivedInvoice)
        .arg(invoice.year, invoice.number, QString::number(invoice.Ordre), invoice.partyName);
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
