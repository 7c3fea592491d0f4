// Compacting and repairing database files.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

namespace dao {

// Writes a compacted copy of source to target, as DAO's CompactDatabase:
// fails when target exists; the copy is checked before the call returns,
// and a copy that fails the check is removed. source is never changed.
void compactDatabase(const std::filesystem::path &source, const std::filesystem::path &target);

// Compacts file in place: the compacted copy is written beside it under
// temporaryName, checked, and only then takes the original's place. On any
// failure the original stays as it was and the copy is removed.
void compactInPlace(const std::filesystem::path &file, const std::filesystem::path &temporaryName);

struct IntegrityReport {
    bool ok = false;
    QStringList problems; // SQLite's own words, one a line
    int code = 0; // the engine's result code when the file could not be read at all
};

// Reads the whole file and says whether it is sound; a file that is not a
// database at all is reported, not thrown.
IntegrityReport checkDatabase(const std::filesystem::path &file);

struct RepairResult {
    bool wasDamaged = false;
    bool repaired = false;
    QStringList problems;
    int code = 0; // as IntegrityReport's, or the code of the failed rebuild
};

// A damaged file is rebuilt from what can still be read into a fresh copy,
// which replaces it only when the copy is sound; the damaged original is kept
// beside it as "<name>.damaged". A sound file is left untouched.
RepairResult repairDatabase(const std::filesystem::path &file);

} // namespace dao
