#include "shell/companies/fiscal_year.h"

#include "platform/text/paths.h"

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

} // namespace shell
