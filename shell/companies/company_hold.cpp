#include "shell/companies/company_hold.h"

#include "shell/common/state.h"
#include "years/fiscal_year.h"

#include "platform/dao/backup.h"
#include "platform/dao/folder_use.h"
#include "platform/strings/strings.h"

#include <system_error>

namespace fs = std::filesystem;

namespace shell {

namespace {

// This program's use of the year folder, when it has that year open.
std::shared_ptr<dao::FolderUse> ownUseOf(const fs::path &yearDir)
{
    const OpenCompany &company = app().company;
    std::error_code ec;
    if (!company.yearOpen || !company.yearInUse || !fs::equivalent(company.DirExercici, yearDir, ec))
        return nullptr;
    return company.yearInUse;
}

} // namespace

CompanyInUse::CompanyInUse(const QString &year)
    : std::runtime_error(strings::str(CompanyYearOpenElsewhere).arg(year).toStdString())
    , m_year(year)
{
}

CompanyHold::Taking CompanyHold::take(const fs::path &companyDir, OwnYear own)
{
    Taking out;
    std::unique_ptr<CompanyHold> hold(new CompanyHold);
    hold->m_lock = std::make_unique<dao::FolderLock>(companyDir);
    // Under the lock no other step makes or deletes a year: the folders on
    // disk now are all the company's years until it ends.
    for (const QString &year : yearsOnDisk(companyDir)) {
        const fs::path yearDir = *yearFolder(companyDir, year);
        if (own == OwnYear::Alone && !hold->m_own) {
            if (std::shared_ptr<dao::FolderUse> mine = ownUseOf(yearDir)) {
                if (!mine->change(dao::FolderUse::Mode::Exclusive)) {
                    out.openElsewhere = year;
                    return out;
                }
                hold->m_own = std::move(mine);
                continue;
            }
        }
        dao::FolderUse::Taking taking = dao::FolderUse::take(yearDir, dao::FolderUse::Mode::Exclusive);
        if (taking.outcome == dao::FolderUse::Outcome::HeldElsewhere) {
            out.openElsewhere = year;
            return out;
        }
        if (taking.use)
            hold->m_years.push_back(std::move(taking.use));
    }
    out.hold = std::move(hold);
    return out;
}

std::unique_ptr<CompanyHold> CompanyHold::takeOrThrow(const fs::path &companyDir, OwnYear own)
{
    Taking taking = take(companyDir, own);
    if (!taking.hold)
        throw CompanyInUse(taking.openElsewhere);
    return std::move(taking.hold);
}

CompanyHold::~CompanyHold()
{
    // Shared again while the company's lock still keeps every other step out.
    if (m_own)
        m_own->change(dao::FolderUse::Mode::Shared);
}

} // namespace shell
