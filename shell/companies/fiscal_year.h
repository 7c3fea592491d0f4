// What every road of a company's fiscal years shares: the year text, which
// names the year's folder and files, and the year of a list entry.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace shell {

// A year names a folder and files of the company: it must be exactly four
// digits before any path is made of it.
bool isYearText(const QString &year);

// The year of an entry of the fiscal-year list: its first four characters.
QString yearOfEntry(const QString &entry);

// The year's folder in the company folder; nullopt for a text that is no year.
std::optional<std::filesystem::path> yearFolder(const std::filesystem::path &companyDir, const QString &year);

// The years whose folders are in the company folder now, whatever the year
// list says, earliest first.
std::vector<QString> yearsOnDisk(const std::filesystem::path &companyDir);

// What a year's folder holds. A year is made whole in a folder of its own
// and put in place at once, and a deletion moves the folder aside before it
// touches anything of the year: a year folder holding none of the databases
// a creation makes is what a deletion cut short left (or an older program's).
enum class YearState {
    Whole,
    Incomplete, // its deletion was cut short: deleting it again finishes it
    Missing, // no folder: listed, its deletion (or creation) was cut short
};
YearState yearState(const std::filesystem::path &yearDir);

// Where a deletion moves the year's folder before it removes its files: a
// name no program takes for a year. The deletion removes it last, once the
// year is off the list: while it is there, the deletion was cut short.
std::filesystem::path deletionAside(const std::filesystem::path &companyDir, const QString &year);

// Where a creation makes the year before it puts it in place and lists it.
std::filesystem::path creationAside(const std::filesystem::path &companyDir, const QString &year);
// A mark beside the year while a creation puts it in place and lists it: a
// year found in place, unlisted, beside it is one whose creation was cut
// between the two, which the next creation of it finishes.
std::filesystem::path creationMark(const std::filesystem::path &companyDir, const QString &year);

// Why a listed year's folder is not in its place.
enum class YearAbsence {
    DeletionCutShort, // its folder aside (deletionAside()), or nothing of it left in the portfolio
    CreationCutShort, // made whole aside (creationAside()) and listed, not yet put in place
    FolderMissing, // no step's mark, and its receivables or payables still in the portfolio: moved by hand
};
// To be judged under the company's lock, which every creation and deletion
// holds. A portfolio that cannot be read counts as holding the year's rows:
// nothing of it is taken for a deletion's leftovers.
YearAbsence absenceOf(const std::filesystem::path &companyDir, const QString &year);

// The years whose rows of the company's portfolio are out of reach: a year
// listed (or being deleted) whose folder is not in place. No program posts,
// stages or collects them: the year is being deleted, or its folder is
// missing and its invoices with it. A row without a year, or of a year this
// company never listed, stays within reach. Looks at the disk once a year.
class YearsAway {
public:
    explicit YearsAway(std::filesystem::path companyDir);
    bool operator()(const QString &year);

private:
    bool listed(const QString &year);
    std::filesystem::path m_companyDir;
    std::optional<std::vector<QString>> m_listed;
    bool m_listUnread = false;
    std::vector<std::pair<QString, bool>> m_seen;
};

} // namespace shell
