#include "shell/companies/repair.h"

#include "shell/common/error_text.h"

#include "platform/dao/database.h"
#include "platform/dao/maintenance.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"

#include <algorithm>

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
        if (e.is_regular_file(ec) && hasExtension(e.path(), ext))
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

std::vector<fs::path> clearCompactionLeftovers(const fs::path &folder)
{
    std::vector<fs::path> restored;
    for (const fs::path &left : filesOf(folderOf(folder), ".mdN")) {
        std::string name = left.filename().string();
        name.back() = 'b';
        const fs::path database = text::resolvePath(left.parent_path() / name);
        std::error_code ec;
        if (text::pathExists(database)) {
            fs::remove(left, ec);
        } else if (dao::checkDatabase(left).ok) {
            fs::rename(left, database, ec);
            if (!ec)
                restored.push_back(database);
        }
        // Anything else is kept: it may be all that is left of the data.
    }
    return restored;
}

MaintenanceRun repairFiles(const std::vector<fs::path> &files)
{
    MaintenanceRun run;
    for (const fs::path &file : files) {
        const dao::RepairResult r = dao::repairDatabase(file);
        if (r.wasDamaged && !r.repaired) {
            run.ok = false;
            run.failedFile = file;
            run.error = r.problems.join(QLatin1Char('\n'));
            run.errorCode = r.code;
            return run;
        }
        if (r.repaired)
            run.repaired.push_back(file);
        run.done.push_back(file);
    }
    return run;
}

MaintenanceRun compactFiles(const fs::path &yearDir, const fs::path &companyDir)
{
    MaintenanceRun run;
    clearCompactionLeftovers(yearDir);
    clearCompactionLeftovers(companyDir);
    for (const fs::path &file : maintenanceFiles(yearDir, companyDir)) {
        try {
            dao::compactInPlace(file, compactionTemporary(file).filename());
        } catch (const dao::Error &e) {
            run.ok = false;
            run.failedFile = file;
            run.error = e.message();
            run.errorCode = e.code();
            return run;
        } catch (const std::exception &e) {
            run.ok = false;
            run.failedFile = file;
            run.error = QString::fromLocal8Bit(e.what());
            return run;
        }
        run.done.push_back(file);
    }
    return run;
}

MaintenanceMessage repairMessage(const MaintenanceRun &run)
{
    if (!run.ok) {
        // A file the engine reads but cannot rebuild is damaged; what the engine found follows.
        const QString why
            = run.errorCode ? databaseCause(run.errorCode, run.error) : str(7903) + QLatin1Char('\n') + run.error;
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
    QString text = str(124) + QStringLiteral("ERROR = ") + failedFileText(run, databaseCause(run.errorCode, run.error));
    if (run.errorCode)
        text += QString::number(run.errorCode);
    return {text};
}

} // namespace shell
