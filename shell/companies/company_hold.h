// A step on a company as a whole (deleting it; importing everything into one
// of its years, which decides on the portfolio and treasury of all of them;
// compacting or repairing its files, which puts new files in the old ones'
// places) decides on who has its years open now, whatever the year list
// says: it holds the company's lock and the folder of every year on disk
// alone, so no program has one of them open while it runs, nor opens one.
#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dao {
class FolderLock;
class FolderUse;
} // namespace dao

namespace shell {

// Text number of a step on the whole company refused, %1 the year another program has open.
inline constexpr int CompanyYearOpenElsewhere = 9881;

// A step on the whole company refused because another program has one of
// its years open: what() tells it in the interface language, naming the year.
class CompanyInUse : public std::runtime_error {
public:
    explicit CompanyInUse(const QString &year);
    const QString &year() const { return m_year; }

private:
    QString m_year;
};

class CompanyHold {
public:
    // The year this program has open (app().company), when it is one of the
    // company's: for an import into it, its own use is no other program's and
    // is held alone with the others (Alone); for a deletion of the company it
    // counts as any program's (Open).
    enum class OwnYear { Open, Alone };

    // Holds the company: its lock (waited for; dao::Error or
    // std::filesystem::filesystem_error when it cannot be had), then every
    // year folder alone. No hold in the result when a year is open in another
    // program: nothing is held then, and openElsewhere names the first such.
    struct Taking {
        std::unique_ptr<CompanyHold> hold;
        QString openElsewhere;
    };
    static Taking take(const std::filesystem::path &companyDir, OwnYear own);
    // The same, throwing CompanyInUse for a year open in another program.
    static std::unique_ptr<CompanyHold> takeOrThrow(const std::filesystem::path &companyDir, OwnYear own);

    ~CompanyHold();
    CompanyHold(const CompanyHold &) = delete;
    CompanyHold &operator=(const CompanyHold &) = delete;

private:
    CompanyHold() = default;
    std::unique_ptr<dao::FolderLock> m_lock;
    std::vector<std::unique_ptr<dao::FolderUse>> m_years;
    // This program's own open year, held alone until the hold ends, then shared again.
    std::shared_ptr<dao::FolderUse> m_own;
};

} // namespace shell
