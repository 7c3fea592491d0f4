// Repairing and compacting every database of the open fiscal year and of its
// company: the year folder's *.mdb files, then the company folder's (not
// their backup sub-folders). A compaction writes each file's compacted copy
// beside it under its temporary name (the last character of the name made
// "N": gest.mdN), checks it, and only then lets it take the file's place;
// a failure leaves the file as it was.
#pragma once

#include <QString>

#include <filesystem>
#include <vector>

namespace shell {

// The database files, year folder first, each folder in name order.
std::vector<std::filesystem::path> maintenanceFiles(
    const std::filesystem::path &yearDir, const std::filesystem::path &companyDir);

// gest.mdb -> gest.mdN, in the same folder.
std::filesystem::path compactionTemporary(const std::filesystem::path &file);

// Temporary copies left in a folder by a compaction that was cut short: one
// whose database is there is removed; one whose database is missing holds
// the only copy of the data, and, when it is a sound database, takes the
// database's name again. Returns the databases so brought back.
std::vector<std::filesystem::path> clearCompactionLeftovers(const std::filesystem::path &folder);

struct MaintenanceRun {
    bool ok = true;
    std::vector<std::filesystem::path> done; // processed, in order
    std::vector<std::filesystem::path> repaired; // found damaged and rebuilt; the damaged file kept as <name>.damaged
    std::filesystem::path failedFile; // the file the run stopped at
    QString error; // what went wrong there, in the engine's words
    int errorCode = 0; // the database engine's code, 0 when it gave none (a repair: the file is damaged)
};

// Checks each file and rebuilds a damaged one; stops at the first that cannot be rebuilt.
MaintenanceRun repairFiles(const std::vector<std::filesystem::path> &files);
// Clears the leftovers of both folders, then compacts each file; stops at the first failure.
MaintenanceRun compactFiles(const std::filesystem::path &yearDir, const std::filesystem::path &companyDir);

// How a run went, as the main window's commands (maintenance_commands.h)
// tell it: 6611 when done (a repair naming the files it rebuilt), else the
// file it stopped at and why; a failed repair is critical.
struct MaintenanceMessage {
    QString text;
    bool critical = false;
};
MaintenanceMessage repairMessage(const MaintenanceRun &run);
MaintenanceMessage compactionMessage(const MaintenanceRun &run);

} // namespace shell
