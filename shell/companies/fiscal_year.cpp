/*
 * Answers from the disk which fiscal years a company has and what state each is in. Year texts are
 * checked and turned into folder paths, and hidden sibling names mark a creation or deletion under
 * way. absenceOf() weighs those siblings against the portfolio's rows to explain a year that is
 * not in place, while YearsAway combines them with the year list and remembers its answers.
 */
#include "shell/companies/fiscal_year.h"

#include "platform/dao/database.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "shell/settings/settings_files.h"

#include <algorithm>
#include <system_error>

namespace shell {

bool isYearText(const QString &year)
{
    // The length check also turns away an empty text; only ASCII digits pass below, so "0000" is a
    // year but "24" and "2024 " are not.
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
    // With the error code, a folder that cannot be opened gives an empty loop, hence no years,
    // instead of an exception.
    for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(companyDir, ec)) {
        const QString name = text::pathText(entry.path().filename());
        std::error_code dirEc;
        if (isYearText(name) && entry.is_directory(dirEc))
            out.push_back(name);
    }
    // Four digits each, so text order is also numeric order.
    std::sort(out.begin(), out.end());
    return out;
}

std::filesystem::path deletionAside(const std::filesystem::path &companyDir, const QString &year)
{
    // For 2024 this is ".2024.eliminando", which fails isYearText(), so yearsOnDisk() passes over
    // it.
    return companyDir / ("." + year.toStdString() + ".eliminando");
}

std::filesystem::path creationAside(const std::filesystem::path &companyDir, const QString &year)
{
    return companyDir / ("." + year.toStdString() + ".nuevo");
}

std::filesystem::path creationMark(const std::filesystem::path &companyDir, const QString &year)
{
    return companyDir / ("." + year.toStdString() + ".creando");
}

namespace {

bool isFolder(const std::filesystem::path &path)
{
    std::error_code ec;
    // symlink_status does not follow links: a link to a folder is not a folder here, nor is a path
    // that cannot be examined.
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, ec));
}

bool portfolioHolds(const std::filesystem::path &companyDir, const QString &year)
{
    const std::filesystem::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    if (!text::pathExists(cartera))
        return false;
    try {
        dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
        return !db.scalar(QStringLiteral("SELECT 1 FROM cartera WHERE Ejercicio = ? LIMIT 1"), {year}).isNull();
    } catch (const dao::Error &) {
        return true;
    }
}

} // namespace

YearAbsence absenceOf(const std::filesystem::path &companyDir, const QString &year)
{
    // The deletion's folder is looked for first, so it decides when both are there.
    if (isFolder(deletionAside(companyDir, year)))
        return YearAbsence::DeletionCutShort;
    if (isFolder(creationAside(companyDir, year)))
        return YearAbsence::CreationCutShort;
    // With neither folder there, one portfolio row of the year is enough for FolderMissing; no
    // cartera.mdb counts as no rows.
    return portfolioHolds(companyDir, year) ? YearAbsence::FolderMissing : YearAbsence::DeletionCutShort;
}

YearsAway::YearsAway(std::filesystem::path companyDir)
    : m_companyDir(std::move(companyDir))
{
}

bool YearsAway::operator()(const QString &year)
{
    if (!isYearText(year))
        return false;
    // The first answer for a year stands for this object's lifetime, even if the disk changes.
    for (const auto &[seen, away] : m_seen)
        if (seen == year)
            return away;
    const bool away = !isFolder(text::resolvePath(m_companyDir / year.toStdString()))
        && (listed(year) || isFolder(deletionAside(m_companyDir, year)));
    m_seen.emplace_back(year, away);
    return away;
}

bool YearsAway::listed(const QString &year)
{
    if (!m_listed) {
        // Filled before reading, so a list that fails to read is not tried again.
        m_listed.emplace();
        try {
            for (const YearEntry &e : readYearList(m_companyDir))
                m_listed->push_back(e.year);
        } catch (const text::ItemFileError &) {
            m_listUnread = true; // a list that cannot be read names every year
        }
    }
    return m_listUnread || std::find(m_listed->begin(), m_listed->end(), year) != m_listed->end();
}

YearState yearState(const std::filesystem::path &yearDir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(yearDir, ec))
        return YearState::Missing;
    // Any one of these is enough for Whole; it does not mean that all four exist.
    for (const char *made : {"gest.mdb", "Comptes.mdb", "FrasIN.mdb", "FrasOUT.mdb"})
        if (text::pathExists(yearDir / made))
            return YearState::Whole;
    return YearState::Incomplete;
}

} // namespace shell
