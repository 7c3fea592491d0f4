#include "shell/companies/fiscal_year_delete.h"

#include "shell/companies/fiscal_year.h"
#include "shell/settings/settings_files.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace shell {

namespace {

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

} // namespace

bool yearHoldsData(const fs::path &yearDir)
{
    return tableHoldsRows(yearDir / "gest.mdb", "clients") || tableHoldsRows(yearDir / "gest.mdb", "proveidors")
        || tableHoldsRows(yearDir / "FrasIN.mdb", "frasin") || tableHoldsRows(yearDir / "FrasOUT.mdb", "frasout");
}

bool deleteYearFiles(const fs::path &companyDir, const QString &year)
{
    const std::optional<fs::path> yearDir = yearFolder(companyDir, year);
    if (!yearDir)
        return false;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(*yearDir, ec)) {
        std::error_code fileEc;
        if (entry.is_regular_file(fileEc) || entry.is_symlink(fileEc))
            files.push_back(entry.path());
    }
    for (const fs::path &file : files)
        fs::remove(file, ec);
    // Only an emptied folder goes: one that still holds a sub-folder stays with it.
    fs::remove(*yearDir, ec);
    fs::remove(text::resolvePath(companyDir / (year + QStringLiteral(".DAT")).toStdString()), ec);
    return true;
}

void Treu_Exercici_Llista(const fs::path &companyDir, const QString &year)
{
    if (year.isEmpty() || !text::pathExists(companyDir / "exercici.LST"))
        return;
    try {
        removeYear(companyDir, year);
    } catch (const std::exception &) {
        // The list keeps the year; the window shows the list as it is.
    }
}

} // namespace shell
