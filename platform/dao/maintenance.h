// Compacting and repairing database files.
//
// A file that takes a database's place (a compaction's copy, a repair's
// rebuild) is written first beside it under a temporary name: made empty by
// this program and signed as its own before a byte goes into it (a sign
// file beside it names the temporary by its identity on the disk, which a
// copy does not carry), synced whole, and only then renamed over the
// database, so that a kill leaves the database as it was or as it is after.
// Only a temporary so signed, or an empty one, is ever removed; anything
// else of that name is another's and is left as it is.
//
// Nothing here keeps other programs out: the caller holds the files (no
// other program may write a file while its copy is made and put in place).
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <vector>

namespace dao {

// Writes a compacted copy of source to target, as DAO's CompactDatabase:
// fails when target exists; the copy is checked and synced before the call
// returns, and a copy that fails the check is removed. source is never changed.
void compactDatabase(const std::filesystem::path &source, const std::filesystem::path &target);

// Compacts file in place: the compacted copy is written beside it under
// temporaryName (signed as this program's), checked, synced, and only then
// takes the original's place. On any failure the original stays as it was
// and the copy is removed. A temporary of that name left by an earlier run
// is removed first when it is this program's; another's stops the call
// (Error) before anything is written. beforeCheck, where given, runs on the
// written copy before it is checked and synced: what it writes there is in
// the file from the moment it takes the original's place.
void compactInPlace(const std::filesystem::path &file, const std::filesystem::path &temporaryName,
    const std::function<void(const std::filesystem::path &copy)> &beforeCheck = {});

enum class TemporaryState {
    None, // nothing of that name
    Ours, // made by a step of this program, its sign beside it
    Empty, // an empty plain file: a step cut as it began; nothing of anyone's is lost with it
    Foreign, // anything else: no step of this program made it
};
TemporaryState temporaryState(const std::filesystem::path &temporary);
// The sign beside a temporary: the program's own name, never a database's.
std::filesystem::path temporarySign(const std::filesystem::path &temporary);
bool isTemporarySign(const std::filesystem::path &file);
// Removes a temporary that is ours or empty (with the journal a write into
// it left), then its sign (a sign left alone goes too); false, and nothing
// removed, when it is another's.
bool removeTemporary(const std::filesystem::path &temporary);
// The temporaries whose signs are in folder, each named as the sign names it.
std::vector<std::filesystem::path> signedTemporaries(const std::filesystem::path &folder);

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
    std::filesystem::path kept; // repaired: the damaged original, beside it
    std::filesystem::path inTheWay; // not repaired: another's file under the rebuild's temporary name
};

// The temporary name of a repair's rebuild: "<name>.repair".
std::filesystem::path repairTemporary(const std::filesystem::path &file);

// A damaged file is rebuilt from what can still be read into a fresh copy
// (repairTemporary()), which replaces it only when the copy is sound; the
// damaged original is kept beside it as "<name>.damaged" (a free name
// "<name>.<n>.damaged" where an earlier repair's is there). A sound file is
// left untouched.
RepairResult repairDatabase(const std::filesystem::path &file);

} // namespace dao
