#include "shell/companies/fiscal_year.h"

#include "platform/text/paths.h"

#include <algorithm>
#include <system_error>

namespace shell {

bool isYearText(const QString &year)
{
    if (year.size() != 4)
        return false;
    for (QChar c : year)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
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

std::vector<QString> yearsOnDisk(const std::filesystem::path &companyDir)
{
    std::vector<QString> out;
    std::error_code ec;
    for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(companyDir, ec)) {
        const QString name = text::pathText(entry.path().filename());
        std::error_code dirEc;
        if (isYearText(name) && entry.is_directory(dirEc))
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::filesystem::path deletionAside(const std::filesystem::path &companyDir, const QString &year)
{
    return companyDir / ("." + year.toStdString() + ".eliminando");
}

YearState yearState(const std::filesystem::path &yearDir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(yearDir, ec))
        return YearState::Missing;
    for (const char *made : {"gest.mdb", "Comptes.mdb", "FrasIN.mdb", "FrasOUT.mdb"})
        if (text::pathExists(yearDir / made))
            return YearState::Whole;
    return YearState::Incomplete;
}

} // namespace shell
