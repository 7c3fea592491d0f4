// Repairing and compacting every database of the open fiscal year and of its
// company: the year folder's *.mdb files, then the company folder's (not
// their backup sub-folders). A compaction writes each file's compacted copy
// beside it under its temporary name (the last character of the name made
// "N": gest.mdN), checks it, and only then lets it take the file's place;
// a failure leaves the file as it was.
//
// A file put in another's place loses whatever another program commits to
// the old one meanwhile: both run only where no other program has the
// company open, and hold it while they run (CompanyHold: the company's lock
// and every year's folder alone, this program's own year with them), so
// that no program opens a year of it or begins a step on it until they end.
#pragma once

#include <QString>

#include <filesystem>
#include <vector>

namespace shell {

// Text numbers of a run refused because the company is open in another
// program (%1 where: the year it has open, CompanyOpenYear, or nothing when
// it is busy with a step on the company), and of a file found under a
// temporary's name that is not the program's (%1 that file, %2 the database).
inline constexpr int CompactionCompanyOpen = 7713;
inline constexpr int RepairCompanyOpen = 7714;
inline constexpr int CompanyOpenYear = 7715;
inline constexpr int TemporaryNotOurs = 7716;

// The database files, year folder first, each folder in name order.
std::vector<std::filesystem::path> maintenanceFiles(
    const std::filesystem::path &yearDir, const std::filesystem::path &companyDir);

// gest.mdb -> gest.mdN, in the same folder.
std::filesystem::path compactionTemporary(const std::filesystem::path &file);

// Temporary copies left in a folder by a compaction that was cut short: each
// that the program made (dao::temporaryState()) is removed where its
// database is there; one whose database is missing, and anything of that
// name the program did not make, is left as it is. Returns those left.
std::vector<std::filesystem::path> clearCompactionLeftovers(const std::filesystem::path &folder);

// What a compaction or a repair killed in its run left in a folder: each
// temporary the program signed (dao::signedTemporaries()) is removed where
// its database is there; one whose database is missing, and anything the
// program did not sign, is left as it is. Returns those left. The opening
// runs it on its year's folder and the company's, under the company's lock.
std::vector<std::filesystem::path> clearMaintenanceLeftovers(const std::filesystem::path &folder);

struct MaintenanceRun {
    bool ok = true;
    // Not run: another program has the company open. openElsewhere names
    // the year it has open (empty when it was busy with a step on the company).
    bool refused = false;
    QString openElsewhere;
    std::vector<std::filesystem::path> done; // processed, in order
    std::vector<std::filesystem::path> repaired; // found damaged and rebuilt; the damaged file kept beside it
    std::filesystem::path failedFile; // the file the run stopped at
    // Stopped there because another's file has the name of its temporary: left as it is.
    std::filesystem::path inTheWay;
    QString error; // what went wrong there, in the engine's words
    int errorCode = 0; // the database engine's code, 0 when it gave none (a repair: the file is damaged)
    // What went wrong there in the interface language, where a failure was
    // thrown (causeText()); empty for a file a repair found it cannot rebuild.
    QString cause;
};

// Both hold the company while they run (refused, nothing touched, while
// another program has it open); the year folder is yearDir, this program's
// open year.
// Checks each file and rebuilds a damaged one; stops at the first that cannot be rebuilt.
MaintenanceRun repairFiles(const std::filesystem::path &yearDir, const std::filesystem::path &companyDir);
// Clears the leftovers of both folders, then compacts each file; stops at the first failure.
MaintenanceRun compactFiles(const std::filesystem::path &yearDir, const std::filesystem::path &companyDir);

// How a run went, as the main window's commands (maintenance_commands.h)
// tell it: 6611 when done (a repair naming the files it rebuilt), the
// refusal, the file in the way, else the file it stopped at and why; a
// failed repair is critical.
struct MaintenanceMessage {
    QString text;
    bool critical = false;
};
MaintenanceMessage repairMessage(const MaintenanceRun &run);
MaintenanceMessage compactionMessage(const MaintenanceRun &run);

} // namespace shell
