// Copies of several database files as they all stood at one moment, while
// other programs may be writing them, put in place as one set: a kill at any
// step leaves the previous set or the new one, whole, never a mix.
#pragma once

#include "platform/dao/database.h"

#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace dao {

struct FileCopy {
    std::filesystem::path from, to;
};

// One program at a time works under a folder: writes or switches the sets of
// copies kept there, or, on a company's folder, changes its year list or runs
// a step on one of its years or on the company as a whole. A lock on the
// folder itself among all programs, let go when the last FolderLock of it
// ends or the program dies. Within one thread it is one lock: taken again
// while held, it is the same hold, so a step under it may call another that
// takes it. Waits for another program; throws Error when the wait runs out,
// or, with the cause Missing, when the folder was removed meanwhile.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    struct Hold;

private:
    Hold *m_hold = nullptr;
};

// Keeps every other connection, of this program or of another, from reading
// or writing the files while it lives, for a step that removes them (a
// fiscal year's deletion): an exclusive lock on every file, taken on all of
// them at once or on none, waited for as a transaction waits (holding none
// meanwhile) and failing as it fails (Error, SQLite's busy code) once the
// wait is spent. A connection that waited meanwhile on a file removed under
// it finds it gone at its next transaction (Database::beginTrans()). The
// destructor rolls back what was written and lets the files go.
class ExclusiveFiles {
public:
    explicit ExclusiveFiles(const std::vector<std::filesystem::path> &files);
    ~ExclusiveFiles();
    ExclusiveFiles(const ExclusiveFiles &) = delete;
    ExclusiveFiles &operator=(const ExclusiveFiles &) = delete;

    // The connection holding the file at `index` of the list, and the name
    // its tables go by there ("main" or an alias): "<schema>.table".
    Database &database(std::size_t index);
    QString schema(std::size_t index) const;
    // Keeps what was written and lets every file go.
    void commit();

    // Several sets taken at one moment, each held and let go on its own:
    // a step that commits one set before it lets the other go never holds
    // one while it waits for the other.
    static std::vector<std::unique_ptr<ExclusiveFiles>> together(
        const std::vector<std::vector<std::filesystem::path>> &sets);

private:
    struct Held;
    explicit ExclusiveFiles(std::unique_ptr<Held> held);
    std::unique_ptr<Held> m_held;
};

// Copies every database file `from` into its `to` as all of them stood at
// one moment: one read lock on each file, taken on all of them at once,
// keeps any writer from committing to any of them while SQLite's online
// backup copies each; so a save that writes several files is in every copy
// or in none, and a save that died half-way is in none. No journal of a
// source is copied. Each `to` is written straight and synced: for a folder
// nobody reads yet (see switchFolder). Waits for writers up to the busy
// timeout, holding none of the files meanwhile; throws Error on any failure,
// leaving none of the `to` files.
void copyDatabases(const std::vector<FileCopy> &copies);

// Copies from into to (a file not there) as from last committed, where
// from holds no free page: its bytes are then as compact as the engine
// would write them. False, and nothing written, where it holds some. Waits
// for writers as copyDatabases() does; throws Error. whileHeld, where given,
// reads from once copied, as copied, before its lock goes; what it throws
// leaves nothing written.
bool copyWhenCompact(const std::filesystem::path &from, const std::filesystem::path &to,
    const std::function<void(Database &)> &whileHeld = {});

// The copies of copyDatabases() take the places of their `to` files as one
// set, whatever folders these are in: they are written whole into `aside`
// (a new folder beside them, under the same folder as every `to`), and one
// rename of the list of where each goes makes the set the new one; only
// then do they move into place. A kill before that rename leaves every `to`
// as it was; after it, finishCopies() completes the set. To be called under
// a FolderLock of the folder that holds `aside`, after finishCopies(aside).
// Throws (Error, or std::filesystem::filesystem_error for a `to` that a
// file cannot take the place of) before any `to` changes.
void copyTogether(const std::vector<FileCopy> &copies, const std::filesystem::path &aside);
// The same, each copy handed to prepare (with its index in copies) once
// written and before the set is made the new one: what it changes of a
// copy is in the set, or the set is not made.
void copyTogether(const std::vector<FileCopy> &copies, const std::filesystem::path &aside,
    const std::function<void(std::size_t, const std::filesystem::path &)> &prepare);

// What a killed copyTogether() left in `aside`: a set whose list was
// renamed is moved into place, a set that never got so far is thrown away.
// Under the same FolderLock.
void finishCopies(const std::filesystem::path &aside);

// The aside folder of the copies kept under a folder.
std::filesystem::path copiesAside(const std::filesystem::path &folder);

// Gives the folder `target` a new content in one step: `fill` writes it into
// a new folder beside the target (a file it links in, of more than one
// name, must be one an earlier switch put on disk), which is synced and then exchanged with
// the target in one rename (a plain rename when there is no target yet);
// the previous content is then removed. A failure or a kill before the
// exchange leaves the target as it was. To be called under a FolderLock of
// the target's parent, after clearSwitches() on it. Throws what `fill`
// throws, or std::filesystem::filesystem_error.
void switchFolder(
    const std::filesystem::path &target, const std::function<void(const std::filesystem::path &fresh)> &fill);
// The same, `fill` noting in `linkedIn` the paths of the files it linked in
// from an earlier switch: nothing of them to sync but their folder's entry.
void switchFolder(const std::filesystem::path &target,
    const std::function<void(const std::filesystem::path &fresh, std::unordered_set<std::string> &linkedIn)> &fill);

// Removes what killed switches left in `folder`: a new content not switched
// in, a previous content not removed yet; a target that a switch without
// exchange had moved aside is put back first.
void clearSwitches(const std::filesystem::path &folder);

// Removes the super-journals ("<file>-mj<hex>") of the `folders` that no
// program uses any longer: older than minimumAge, their main file free of
// writers, and named by no rollback journal ("-journal") of `journalFolders`
// (SQLite needs a super-journal to roll back the journals that name it). A
// journal that cannot be read keeps every super-journal. Returns the files
// removed.
std::vector<std::filesystem::path> removeOrphanSuperJournals(const std::vector<std::filesystem::path> &folders,
    const std::vector<std::filesystem::path> &journalFolders, std::chrono::seconds minimumAge);
// The same, the journal folders listed only where a super-journal is found.
std::vector<std::filesystem::path> removeOrphanSuperJournals(const std::vector<std::filesystem::path> &folders,
    const std::function<std::vector<std::filesystem::path>()> &journalFolders, std::chrono::seconds minimumAge);

// Puts the folder's entries (a name just made, renamed or removed) on the
// disk. Throws std::filesystem::filesystem_error.
void syncFolder(const std::filesystem::path &folder);
// Puts every file of the folder (not of its subfolders) on the disk: those
// written with Durability::WhenSynced, before the folder is put in place.
void syncFiles(const std::filesystem::path &folder);

// Whether the file begins as an SQLite database does.
bool isDatabaseFile(const std::filesystem::path &file);

// Kill tests stop a copy between two of its steps: the hook runs at every
// step (each file written, each sync that makes a step last, each rename,
// each removal). No hook is set in the program.
using CopyStepHook = void (*)();
void setCopyStepHook(CopyStepHook hook);
// The steps of a caller's own filling of an aside folder run it too.
void copyStep();

} // namespace dao
