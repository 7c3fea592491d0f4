#include "shell/companies/repair.h"

#include "shell/common/error_text.h"
#include "shell/companies/company_hold.h"

#include "platform/dao/database.h"
#include "platform/dao/maintenance.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "store/movement_holders.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using strings::str;

namespace shell {

namespace {

QString nameOf(const fs::path &p)
{
    return text::pathText(p.filename());
}

bool hasExtension(const fs::path &p, const char *ext)
{
    return text::pathText(p.extension()).compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

std::vector<fs::path> filesOf(const fs::path &folder, const char *ext)
{
    std::vector<fs::path> out;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return out;
    for (const fs::directory_entry &e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && hasExtension(e.path(), ext) && !dao::isTemporarySign(e.path()))
            out.push_back(e.path());
    std::sort(out.begin(), out.end(),
        [](const fs::path &a, const fs::path &b) { return nameOf(a).compare(nameOf(b), Qt::CaseInsensitive) < 0; });
    return out;
}

// The file a run stopped at and why, in the interface language.
QString failedFileText(const MaintenanceRun &run, const QString &why)
{
    return nameOf(run.failedFile) + QStringLiteral(": ") + why;
}

fs::path folderOf(const fs::path &dir)
{
    fs::path d = dir;
    if (!d.empty() && !d.has_filename())
        d = d.parent_path();
    return d;
}

} // namespace

std::vector<fs::path> maintenanceFiles(const fs::path &yearDir, const fs::path &companyDir)
{
    std::vector<fs::path> files = filesOf(folderOf(yearDir), ".mdb");
    const std::vector<fs::path> company = filesOf(folderOf(companyDir), ".mdb");
    files.insert(files.end(), company.begin(), company.end());
    return files;
}

fs::path compactionTemporary(const fs::path &file)
{
    std::string name = file.filename().string();
    if (!name.empty())
        name.back() = 'N';
    return file.parent_path() / name;
}

namespace {

// The database a temporary of a compaction (gest.mdN) or of a repair
// (gest.mdb.repair) stands for; none for any other name.
std::optional<fs::path> databaseOf(const fs::path &temporary)
{
    std::string name = temporary.filename().string();
    const std::string repair = dao::repairTemporary(fs::path()).string(); // its ending
    if (name.size() > repair.size() && name.ends_with(repair))
        name.resize(name.size() - repair.size());
    else if (!name.empty() && name.back() == 'N')
        name.back() = 'b';
    else
        return std::nullopt;
    return temporary.parent_path() / name;
}

// Removes a temporary left by a run cut short where it is the program's
// and its database is there: one whose database is missing may be all that
// is left of it. False where it stays.
bool clearLeftover(const fs::path &temporary)
{
    const std::optional<fs::path> database = databaseOf(temporary);
    return database && text::pathExists(text::resolvePath(*database)) && dao::removeTemporary(temporary);
}

} // namespace

std::vector<fs::path> clearCompactionLeftovers(const fs::path &folder)
{
    std::vector<fs::path> left;
    for (const fs::path &copy : filesOf(folderOf(folder), ".mdN"))
        if (!clearLeftover(copy))
            left.push_back(copy);
    return left;
}

std::vector<fs::path> clearMaintenanceLeftovers(const fs::path &folder)
{
    std::vector<fs::path> left;
    for (const fs::path &temporary : dao::signedTemporaries(folderOf(folder)))
        if (!clearLeftover(temporary))
            left.push_back(temporary);
    return left;
}

namespace {

// The run stopped at file by what it threw.
void stopAt(MaintenanceRun &run, const fs::path &file)
{
    run.ok = false;
    run.failedFile = file;
    try {
        throw;
    } catch (const dao::Error &e) {
        run.error = e.message();
        run.errorCode = e.code();
        run.cause = causeText(e);
    } catch (const std::exception &e) {
        run.error = QString::fromLocal8Bit(e.what());
        run.cause = causeText(e);
    }
}

// Runs work with the company held: refused, nothing done, while another
// program has it open or is busy with a step on it past the lock's wait.
template <class Work> MaintenanceRun heldRun(const fs::path &companyDir, const Work &work)
{
    MaintenanceRun run;
    std::unique_ptr<CompanyHold> hold;
    try {
        CompanyHold::Taking taking = CompanyHold::take(folderOf(companyDir), CompanyHold::OwnYear::Alone);
        if (!taking.hold) {
            run.ok = false;
            run.refused = true;
            run.openElsewhere = taking.openElsewhere;
            return run;
        }
        hold = std::move(taking.hold);
    } catch (const dao::Error &e) {
        if (dao::causeOf(e.code()) == dao::Cause::InUse) {
            run.ok = false;
            run.refused = true;
            return run;
        }
        stopAt(run, folderOf(companyDir));
        return run;
    } catch (const std::exception &) {
        stopAt(run, folderOf(companyDir));
        return run;
    }
    work(run);
    return run;
}

QString refusalText(int text, const MaintenanceRun &run)
{
    return str(text).arg(run.openElsewhere.isEmpty() ? QString() : str(CompanyOpenYear).arg(run.openElsewhere));
}

QString inTheWayText(const MaintenanceRun &run)
{
    return str(TemporaryNotOurs).arg(text::pathText(run.inTheWay), nameOf(run.failedFile));
}

} // namespace

MaintenanceRun repairFiles(const fs::path &yearDir, const fs::path &companyDir)
{
    return heldRun(companyDir, [&](MaintenanceRun &run) {
        const std::vector<fs::path> files = maintenanceFiles(yearDir, companyDir);
        // What a repair cut short left beside a file: its own rebuild only.
        for (const fs::path &file : files)
            dao::removeTemporary(dao::repairTemporary(text::resolvePath(file)));
        for (const fs::path &file : files) {
            const dao::RepairResult r = dao::repairDatabase(file);
            if (!r.inTheWay.empty()) {
                run.ok = false;
                run.failedFile = file;
                run.inTheWay = r.inTheWay;
                return;
            }
            if (r.wasDamaged && !r.repaired) {
                run.ok = false;
                run.failedFile = file;
                run.error = r.problems.join(QLatin1Char('\n'));
                run.errorCode = r.code;
                return;
            }
            if (r.repaired)
                run.repaired.push_back(file);
            run.done.push_back(file);
        }
    });
}

MaintenanceRun compactFiles(const fs::path &yearDir, const fs::path &companyDir)
{
    return heldRun(companyDir, [&](MaintenanceRun &run) {
        clearCompactionLeftovers(yearDir);
        clearCompactionLeftovers(companyDir);
        const fs::path recordFile = text::resolvePath(companyDir / "cartera.mdb");
        for (const fs::path &file : maintenanceFiles(yearDir, companyDir)) {
            const fs::path resolved = text::resolvePath(file);
            const fs::path temporary = compactionTemporary(resolved);
            if (dao::temporaryState(temporary) == dao::TemporaryState::Foreign) {
                run.ok = false;
                run.failedFile = file;
                run.inTheWay = temporary;
                return;
            }
            // The company's record notes its own file by its identity: the
            // compacted file holds all the old one did, and is noted so in
            // the copy itself before it takes the old one's place (the rename
            // keeps its identity), so that no moment leaves the record naming
            // another file than the one in place.
            const bool record = resolved == recordFile;
            const QString before = record ? store::fileIdentity(resolved) : QString();
            try {
                std::function<void(const fs::path &)> noteIdentity;
                if (record)
                    noteIdentity = [&](const fs::path &copy) {
                        dao::Database db = dao::Database::open(copy);
                        store::carryRecordIdentity(db, QStringLiteral("main"), before, store::fileIdentity(copy));
                    };
                dao::compactInPlace(resolved, temporary.filename(), noteIdentity);
            } catch (const std::exception &) {
                stopAt(run, file);
                return;
            }
            run.done.push_back(file);
        }
    });
}

MaintenanceMessage repairMessage(const MaintenanceRun &run)
{
    if (run.refused)
        return {refusalText(RepairCompanyOpen, run)};
    if (!run.inTheWay.empty())
        return {inTheWayText(run)};
    if (!run.ok) {
        // A file the engine reads but cannot rebuild is damaged; what the engine found follows.
        const QString why = !run.cause.isEmpty() ? run.cause
            : run.errorCode                      ? databaseCause(run.errorCode, run.error)
                                                 : str(7903) + QLatin1Char('\n') + run.error;
        return {str(130) + QStringLiteral("ERROR: ") + failedFileText(run, why), true};
    }
    QString done = str(6611);
    if (!run.repaired.empty()) {
        QStringList names;
        for (const fs::path &f : run.repaired)
            names << nameOf(f);
        done += QStringLiteral("\n\n") + str(7701) + QLatin1Char('\n') + names.join(QLatin1Char('\n'));
    }
    return {done};
}

MaintenanceMessage compactionMessage(const MaintenanceRun &run)
{
    if (run.ok)
        return {str(6611)};
    if (run.refused)
        return {refusalText(CompactionCompanyOpen, run)};
    if (!run.inTheWay.empty())
        return {inTheWayText(run)};
    QString text = str(124) + QStringLiteral("ERROR = ")
        + failedFileText(run, run.cause.isEmpty() ? databaseCause(run.errorCode, run.error) : run.cause);
    if (run.errorCode)
        text += QString::number(run.errorCode);
    return {text};
}

} // namespace shell
