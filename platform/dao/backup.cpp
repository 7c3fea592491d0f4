#include "platform/dao/backup.h"

#include "platform/dao/connection.h"
#include "platform/dao/folder_use.h"
#include "platform/text/folder_entries.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dao {

namespace {

CopyStepHook stepHook = nullptr;

// A copy of a big company takes seconds, and so does a step on a year; a
// program that holds the lock for longer than this is stuck (or importing a
// very big file), and the waiter gives up rather than wait for it.
constexpr std::chrono::seconds kLockWait {30};

// A connection holds a main file and kMaxAttached more; a few connections
// take more files, with room to spare.
constexpr std::size_t kFilesPerConnection = kMaxAttached - 2;

// In an aside folder of copyTogether: the list of where each copy goes,
// written as kListPart and renamed to kList once every copy is whole.
constexpr const char *kList = "set";
constexpr const char *kListPart = "set.part";

[[noreturn]] void failWith(const char *what, const fs::path &path, int err)
{
    throw fs::filesystem_error(what, path, std::error_code(err ? err : EIO, std::generic_category()));
}

void syncPath(const fs::path &path, int flags)
{
    const int fd = ::open(path.c_str(), flags);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        failWith("sync", path, err);
}

} // namespace

void syncFolder(const fs::path &folder)
{
    syncPath(folder.empty() ? fs::path(".") : folder, O_RDONLY | O_DIRECTORY);
}

void syncFiles(const fs::path &folder)
{
    const text::OpenFolder open(folder);
    for (const text::FolderEntry &entry : text::folderEntries(folder))
        if (entry.isFile() && !entry.link)
            syncPath(open.pathOf(entry.name), O_RDONLY);
}

namespace {

// Every file and folder of a tree on disk, the tree's own entry last. A
// file of more than one name is a copy an earlier switch put on disk,
// linked in as it is: its folder's entry is all there is to sync.
void syncTree(const fs::path &folder, const std::unordered_set<std::string> &linkedIn)
{
    const text::OpenFolder open(folder);
    for (const text::FolderEntry &entry : text::folderEntries(folder)) {
        if (entry.link)
            continue;
        const std::string path = open.pathOf(entry.name);
        struct stat st { };
        if (entry.isFolder())
            syncTree(path, linkedIn);
        else if (entry.isFile() && !linkedIn.count(path)
            && !(::fstatat(open.fd(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_nlink > 1))
            syncPath(path, O_RDONLY);
    }
    syncFolder(folder);
}

// What a folder holds, and the folder; a link goes as a link, and what
// cannot be removed stays.
void removeFolderTree(const fs::path &folder)
{
    std::error_code ec;
    const std::vector<text::FolderEntry> entries = text::folderEntries(folder, ec);
    const text::OpenFolder open(folder);
    for (const text::FolderEntry &entry : entries) {
        if (entry.isFolder() && !entry.link)
            removeFolderTree(open.pathOf(entry.name));
        else
            (void)::unlinkat(open.fd(), entry.name.c_str(), 0);
    }
    (void)::rmdir(folder.c_str());
}

// A tree as remove_all() removes it, without making a path of each name.
void removeTree(const fs::path &path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        removeFolderTree(path);
    else
        (void)::unlink(path.c_str());
}

QString aliasOf(std::size_t k)
{
    return QStringLiteral("f%1").arg(k);
}

// What a copy reads through: a connection on some of the sources.
struct Group {
    std::vector<std::size_t> copies; // indexes into the list, the first one the main file
    std::optional<Database> db;
    QString schema(std::size_t position) const { return position == 0 ? QStringLiteral("main") : aliasOf(position); }
};

// Takes a read lock on every file of every group (an exclusive one with
// `exclusive`), or none: a busy file makes it let all go and try again, so no
// writer is held up by a lock this copy keeps while it waits for another file.
void lockAll(std::vector<Group> &groups, bool exclusive = false)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(busyTimeout());
    std::minstd_rand jitter = detail::retryRandom();
    for (Group &g : groups)
        sqlite3_busy_timeout(g.db->impl().c().db, 0);
    for (;;) {
        int failed = SQLITE_OK;
        const detail::Connection *failing = nullptr;
        std::size_t begun = 0;
        for (Group &g : groups) {
            detail::Connection &c = g.db->impl().c();
            int rc = sqlite3_exec(c.db, exclusive ? "BEGIN EXCLUSIVE" : "BEGIN", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                ++begun;
            for (std::size_t k = 0; !exclusive && rc == SQLITE_OK && k < g.copies.size(); ++k) {
                const QByteArray sql
                    = QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(g.schema(k)).toUtf8();
                rc = sqlite3_exec(c.db, sql.constData(), nullptr, nullptr, nullptr);
            }
            if (rc != SQLITE_OK) {
                failed = rc;
                failing = &c;
                break;
            }
        }
        if (failed == SQLITE_OK)
            break;
        for (std::size_t k = 0; k < begun; ++k)
            sqlite3_exec(groups[k].db->impl().c().db, "ROLLBACK", nullptr, nullptr, nullptr);
        const Clock::time_point now = Clock::now();
        if ((failed & 0xFF) != SQLITE_BUSY || now >= deadline)
            failing->fail({}, failed);
        std::this_thread::sleep_for(std::min<Clock::duration>(detail::retryPause(jitter), deadline - now));
    }
}

// Whether the file keeps its changes in a write-ahead log, which a copy of
// the file's bytes would leave out.
bool keepsALog(sqlite3 *source, const QByteArray &schema)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = "PRAGMA \"" + schema + "\".journal_mode";
    if (sqlite3_prepare_v2(source, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return true;
    bool log = true;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const auto *mode = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        log = !mode || std::strcmp(mode, "wal") == 0;
    }
    sqlite3_finalize(st);
    return log;
}

// Writes all of data to fd; false with errno set when it cannot.
bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The file's bytes as they stand under the read lock source holds on it:
// in a file with a rollback journal no writer changes them meanwhile, and
// they are the database as last committed. Read in large pieces through
// SQLite's own handle of the file (a descriptor of ours closed in this
// process would let go of the locks SQLite holds on it), far fewer calls
// than a copy page by page through the engine's cache. False, and nothing
// left at to, where the file cannot be read so: the engine copies it.
bool copyBytes(sqlite3 *source, const QByteArray &schema, const fs::path &from, const fs::path &to)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(source, schema.constData(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods || keepsALog(source, schema))
        return false;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0)
        throw Error(
            to, {}, QString::fromLocal8Bit(std::strerror(errno)), errno == ENOSPC ? SQLITE_FULL : SQLITE_CANTOPEN);
    constexpr sqlite3_int64 kPiece = 1 << 20;
    std::vector<char> piece(static_cast<std::size_t>(std::min(size, kPiece)));
    for (sqlite3_int64 at = 0; at < size;) {
        const int n = static_cast<int>(std::min(size - at, kPiece));
        if (file->pMethods->xRead(file, piece.data(), n, at) != SQLITE_OK) {
            ::close(out);
            std::error_code ec;
            fs::remove(to, ec);
            return false;
        }
        if (!writeAll(out, piece.data(), static_cast<std::size_t>(n))) {
            const int error = errno;
            ::close(out);
            throw Error(from, {}, QString::fromLocal8Bit(std::strerror(error)),
                error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE);
        }
        at += n;
    }
    if (::close(out) != 0)
        throw Error(
            from, {}, QString::fromLocal8Bit(std::strerror(errno)), errno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_CLOSE);
    return true;
}

void copyOne(sqlite3 *source, const QString &schema, const fs::path &from, const fs::path &to)
{
    std::error_code ec;
    fs::remove(to, ec);
    if (copyBytes(source, schema.toUtf8(), from, to))
        return;
    sqlite3 *dest = nullptr;
    int rc
        = sqlite3_open_v2(to.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Nobody reads the copy before it is whole: it needs no journal of its
    // own, nor its own sync (the copies are synced together once all are
    // made), nor a cache holding every page it writes.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(dest, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, schema.toUtf8().constData());
        if (!backup) {
            rc = sqlite3_errcode(dest);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    const QString message = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(dest);
    if (rc != SQLITE_OK)
        throw Error(from, {}, message, rc);
}

// A place relative to the folder of a set that stays below it.
bool staysBelow(const fs::path &place)
{
    return !place.empty() && !place.is_absolute() && *place.begin() != ".." && *place.begin() != ".";
}

// Where a copy goes, relative to the folder of its set; only below it.
fs::path placeIn(const fs::path &to, const fs::path &home)
{
    const fs::path place = to.lexically_normal().lexically_relative(home.lexically_normal());
    if (!staysBelow(place) || place.string().find('\n') != std::string::npos)
        throw std::logic_error("a copy outside the folder that holds its set: " + to.string());
    return place;
}

fs::path besideAs(const fs::path &target, const char *what)
{
    return target.parent_path() / ("." + target.filename().string() + "." + what);
}

} // namespace

void setCopyStepHook(CopyStepHook hook)
{
    stepHook = hook;
}

void copyStep()
{
    if (stepHook)
        stepHook();
}

// A folder locked by this thread: taking it again shares the hold.
struct FolderLock::Hold {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::thread::id thread;
    int count = 0;
};

namespace {

std::mutex &holdsMutex()
{
    static std::mutex m;
    return m;
}

std::vector<FolderLock::Hold *> &holds()
{
    static std::vector<FolderLock::Hold *> all;
    return all;
}

} // namespace

FolderLock::FolderLock(const fs::path &folder)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + kLockWait;
    std::minstd_rand jitter = detail::retryRandom();
    // A folder removed and made again while this waited is taken again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            failWith("lock", folder, errno);
        struct stat st { };
        if (::fstat(fd, &st) != 0) {
            const int err = errno;
            ::close(fd);
            failWith("lock", folder, err);
        }
        {
            const std::lock_guard guard(holdsMutex());
            for (Hold *h : holds())
                if (h->device == st.st_dev && h->inode == st.st_ino && h->thread == std::this_thread::get_id()) {
                    ++h->count;
                    m_hold = h;
                    ::close(fd);
                    return;
                }
        }
        bool locked = true;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            // A disk that keeps no such locks (some network shares): the
            // step still runs, only not kept from another program's.
            if (err != EWOULDBLOCK && err != EINTR) {
                locked = false;
                break;
            }
            if (Clock::now() >= deadline) {
                ::close(fd);
                throw Error(folder, {}, QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)), SQLITE_BUSY);
            }
            // Short and partly random: two programs taking turns on a list do not wait in step.
            std::this_thread::sleep_for(detail::retryPause(jitter));
        }
        if (locked && !detail::stillNames(fd, folder)) {
            ::close(fd);
            continue;
        }
        auto *hold = new Hold {fd, st.st_dev, st.st_ino, std::this_thread::get_id(), 1};
        const std::lock_guard guard(holdsMutex());
        holds().push_back(hold);
        m_hold = hold;
        return;
    }
    throw Error::missingFile(folder);
}

FolderLock::~FolderLock()
{
    const std::lock_guard guard(holdsMutex());
    if (--m_hold->count > 0)
        return;
    std::vector<Hold *> &all = holds();
    all.erase(std::find(all.begin(), all.end(), m_hold));
    ::close(m_hold->fd); // closing lets the lock go
    delete m_hold;
}

bool isDatabaseFile(const fs::path &file)
{
    static constexpr char header[] = "SQLite format 3";
    char start[sizeof header] = {};
    std::ifstream in(file, std::ios::binary);
    return in.read(start, sizeof start) && std::memcmp(start, header, sizeof header) == 0;
}

namespace {

// The files on as few connections as hold them: one a main file, the others attached.
std::vector<Group> openGroups(const std::vector<fs::path> &files)
{
    std::vector<Group> groups;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i % kFilesPerConnection == 0)
            groups.emplace_back();
        groups.back().copies.push_back(i);
    }
    for (Group &g : groups) {
        g.db = Database::open(files[g.copies.front()]);
        for (std::size_t k = 1; k < g.copies.size(); ++k)
            g.db->attach(files[g.copies[k]], aliasOf(k));
    }
    return groups;
}

} // namespace

void copyDatabases(const std::vector<FileCopy> &copies)
{
    std::vector<Group> groups;
    try {
        std::vector<fs::path> sources;
        for (const FileCopy &c : copies)
            sources.push_back(c.from);
        groups = openGroups(sources);
        lockAll(groups);
        for (Group &g : groups)
            for (std::size_t k = 0; k < g.copies.size(); ++k) {
                const FileCopy &c = copies[g.copies[k]];
                copyOne(g.db->impl().c().db, g.schema(k), c.from, c.to);
                copyStep();
            }
        // The sources go as soon as every copy is taken: the writers they
        // keep waiting wait for the copying alone, not for the disk.
        groups.clear();
        for (const FileCopy &c : copies)
            syncPath(c.to, O_RDONLY);
    } catch (...) {
        groups.clear();
        for (const FileCopy &c : copies) {
            std::error_code ec;
            fs::remove(c.to, ec);
        }
        throw;
    }
}

bool copyWhenCompact(const fs::path &from, const fs::path &to, const std::function<void(Database &)> &whileHeld)
{
    std::vector<Group> groups = openGroups({from});
    lockAll(groups);
    Database &db = *groups.front().db;
    if (db.scalar(QStringLiteral("PRAGMA main.freelist_count")).toLong() != 0)
        return false;
    try {
        copyOne(db.impl().c().db, QStringLiteral("main"), from, to);
        if (whileHeld)
            whileHeld(db);
    } catch (...) {
        std::error_code ec;
        fs::remove(to, ec);
        throw;
    }
    return true;
}

struct ExclusiveFiles::Held {
    std::vector<Group> groups;
    bool ended = false;
};

ExclusiveFiles::ExclusiveFiles(const std::vector<fs::path> &files)
    : m_held(std::make_unique<Held>())
{
    m_held->groups = openGroups(files);
    lockAll(m_held->groups, true);
}

ExclusiveFiles::ExclusiveFiles(std::unique_ptr<Held> held)
    : m_held(std::move(held))
{
}

std::vector<std::unique_ptr<ExclusiveFiles>> ExclusiveFiles::together(const std::vector<std::vector<fs::path>> &sets)
{
    std::vector<Group> all;
    std::vector<std::size_t> sizes;
    for (const std::vector<fs::path> &set : sets) {
        std::vector<Group> groups = openGroups(set);
        sizes.push_back(groups.size());
        std::move(groups.begin(), groups.end(), std::back_inserter(all));
    }
    lockAll(all, true);
    std::vector<std::unique_ptr<ExclusiveFiles>> out;
    std::size_t next = 0;
    for (const std::size_t size : sizes) {
        auto held = std::make_unique<Held>();
        for (std::size_t i = 0; i < size; ++i)
            held->groups.push_back(std::move(all[next++]));
        out.push_back(std::unique_ptr<ExclusiveFiles>(new ExclusiveFiles(std::move(held))));
    }
    return out;
}

ExclusiveFiles::~ExclusiveFiles()
{
    if (!m_held->ended)
        for (Group &g : m_held->groups)
            sqlite3_exec(g.db->impl().c().db, "ROLLBACK", nullptr, nullptr, nullptr);
}

Database &ExclusiveFiles::database(std::size_t index)
{
    return *m_held->groups.at(index / kFilesPerConnection).db;
}

QString ExclusiveFiles::schema(std::size_t index) const
{
    return m_held->groups.at(index / kFilesPerConnection).schema(index % kFilesPerConnection);
}

void ExclusiveFiles::commit()
{
    m_held->ended = true;
    for (Group &g : m_held->groups)
        g.db->commitTrans();
}

fs::path copiesAside(const fs::path &folder)
{
    return folder / ".copies";
}

void copyTogether(const std::vector<FileCopy> &copies, const fs::path &aside)
{
    copyTogether(copies, aside, {});
}

void copyTogether(const std::vector<FileCopy> &copies, const fs::path &aside,
    const std::function<void(std::size_t, const fs::path &)> &prepare)
{
    finishCopies(aside);
    const fs::path home = aside.parent_path();
    std::string list;
    std::vector<FileCopy> staged;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const FileCopy &c = copies[i];
        list += placeIn(c.to, home).string() + '\n';
        std::error_code ec;
        if (fs::is_directory(c.to, ec))
            failWith("a copy cannot take the place of a folder", c.to, EISDIR);
        staged.push_back({c.from, aside / std::to_string(i)});
    }
    fs::create_directory(aside);
    try {
        copyDatabases(staged);
        if (prepare)
            for (std::size_t i = 0; i < staged.size(); ++i) {
                prepare(i, staged[i].to);
                syncPath(staged[i].to, O_RDONLY);
            }
        {
            std::ofstream out(aside / kListPart, std::ios::binary | std::ios::trunc);
            out << list;
            out.close();
            if (!out)
                failWith("write", aside / kListPart, errno);
        }
        syncPath(aside / kListPart, O_RDONLY);
        syncFolder(aside);
        copyStep();
        // The one rename that makes the set the new one.
        fs::rename(aside / kListPart, aside / kList);
        syncFolder(aside);
    } catch (...) {
        std::error_code ec;
        if (!fs::exists(aside / kList, ec))
            fs::remove_all(aside, ec);
        throw;
    }
    copyStep();
    finishCopies(aside);
}

void finishCopies(const fs::path &aside)
{
    std::error_code ec;
    if (!fs::exists(aside, ec))
        return;
    const fs::path home = aside.parent_path();
    std::vector<fs::path> places;
    bool whole = fs::exists(aside / kList, ec);
    if (whole) {
        std::ifstream in(aside / kList, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            const fs::path place(line);
            if (!staysBelow(place))
                whole = false;
            places.push_back(place);
        }
        whole = whole && in.eof();
    }
    if (whole) {
        std::set<fs::path> folders;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const fs::path from = aside / std::to_string(i);
            const fs::path to = home / places[i];
            // Moved before a kill; or the folder of the file it copies is gone.
            if (!fs::exists(from, ec) || !fs::is_directory(to.parent_path(), ec))
                continue;
            copyStep();
            fs::rename(from, to);
            folders.insert(to.parent_path());
        }
        for (const fs::path &folder : folders)
            syncFolder(folder);
        copyStep();
        fs::remove(aside / kList);
    }
    fs::remove_all(aside);
    syncFolder(home);
}

void switchFolder(const fs::path &target, const std::function<void(const fs::path &fresh)> &fill)
{
    switchFolder(target, [&](const fs::path &fresh, std::unordered_set<std::string> &) { fill(fresh); });
}

void switchFolder(const fs::path &target,
    const std::function<void(const fs::path &fresh, std::unordered_set<std::string> &linkedIn)> &fill)
{
    const fs::path fresh = besideAs(target, "new");
    const fs::path old = besideAs(target, "old");
    fs::remove_all(fresh);
    fs::create_directory(fresh);
    try {
        std::unordered_set<std::string> linkedIn;
        fill(fresh, linkedIn);
        syncTree(fresh, linkedIn);
    } catch (...) {
        std::error_code ec;
        fs::remove_all(fresh, ec);
        throw;
    }
    copyStep();
    std::error_code ec;
    if (!fs::exists(target, ec)) {
        fs::rename(fresh, target);
    } else if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
        const int err = errno;
        // A file system that cannot exchange: the target moves aside first,
        // and clearSwitches() puts it back should a kill come in between.
        if (err != EINVAL && err != ENOSYS && err != ENOTSUP) {
            fs::remove_all(fresh, ec);
            failWith("switch", target, err);
        }
        fs::rename(target, old);
        copyStep();
        fs::rename(fresh, target);
    }
    syncFolder(target.parent_path());
    copyStep();
    // What was the target: the previous content.
    removeTree(fresh);
    removeTree(old);
}

void clearSwitches(const fs::path &folder)
{
    std::vector<fs::path> leftovers;
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        for (const char *what : {".new", ".old"})
            if (name.size() > 5 && name.front() == '.' && name.ends_with(what))
                leftovers.push_back(entry.path());
    }
    for (const fs::path &left : leftovers) {
        const std::string name = left.filename().string();
        const fs::path target = folder / name.substr(1, name.size() - 5);
        if (name.ends_with(".old") && !fs::exists(target, ec))
            fs::rename(left, target);
    }
    for (const fs::path &left : leftovers)
        fs::remove_all(left, ec);
    if (!leftovers.empty())
        syncFolder(folder);
}

namespace {

// Whether a rollback journal names the super-journal of that file name.
// SQLite ends such a journal with the super-journal's path, its length (4
// bytes, big-endian), a checksum (4) and the journal's magic number (8). A
// journal that cannot be read counts as naming it.
bool namesSuperJournal(const fs::path &journal, const std::string &superJournal)
{
    static constexpr unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT; // gone: its transaction is over
    bool names = true;
    struct stat st { };
    unsigned char tail[16];
    if (::fstat(fd, &st) == 0) {
        const off_t size = st.st_size;
        names = false;
        if (size >= 20 && ::pread(fd, tail, sizeof tail, size - 16) == 16
            && std::memcmp(tail + 8, magic, sizeof magic) == 0) {
            const std::uint32_t length = (std::uint32_t(tail[0]) << 24) | (std::uint32_t(tail[1]) << 16)
                | (std::uint32_t(tail[2]) << 8) | std::uint32_t(tail[3]);
            if (length > 0 && off_t(length) <= size - 20) {
                std::string name(length, '\0');
                if (::pread(fd, name.data(), length, size - 16 - off_t(length)) != ssize_t(length))
                    names = true;
                else
                    names = fs::path(name.c_str()).filename() == superJournal;
            }
        }
    }
    ::close(fd);
    return names;
}

bool namedByAJournal(const std::string &superJournal, const std::vector<fs::path> &journalFolders)
{
    for (const fs::path &folder : journalFolders) {
        std::error_code ec;
        const std::vector<text::FolderEntry> entries = text::folderEntries(folder, ec);
        if (ec)
            return ec != std::errc::no_such_file_or_directory;
        for (const text::FolderEntry &entry : entries)
            if (entry.name.ends_with("-journal") && namesSuperJournal(text::joined(folder, entry.name), superJournal))
                return true;
    }
    return false;
}

// The main file of a super-journal "<file>-mj<hex>": the file SQLite names it after.
std::optional<std::string> mainFileOf(const std::string &name)
{
    const std::size_t at = name.rfind("-mj");
    if (at == std::string::npos || at == 0 || at + 3 == name.size())
        return std::nullopt;
    for (std::size_t i = at + 3; i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return std::nullopt;
    return name.substr(0, at);
}

} // namespace

std::vector<fs::path> removeOrphanSuperJournals(
    const std::vector<fs::path> &folders, const std::vector<fs::path> &journalFolders, std::chrono::seconds minimumAge)
{
    return removeOrphanSuperJournals(
        folders, [&] { return journalFolders; }, minimumAge);
}

std::vector<fs::path> removeOrphanSuperJournals(const std::vector<fs::path> &folders,
    const std::function<std::vector<fs::path>()> &journalFoldersNow, std::chrono::seconds minimumAge)
{
    std::vector<fs::path> removed;
    std::optional<std::vector<fs::path>> journalFolders;
    const fs::file_time_type oldest = fs::file_time_type::clock::now() - minimumAge;
    for (const fs::path &folder : folders) {
        std::vector<std::pair<fs::path, fs::path>> found; // super-journal, main file
        std::error_code ec;
        for (const text::FolderEntry &entry : text::folderEntries(folder, ec)) {
            const std::optional<std::string> main = mainFileOf(entry.name);
            if (!main || !entry.isFile())
                continue;
            std::error_code fileEc;
            const fs::path file = text::joined(folder, entry.name);
            if (fs::last_write_time(file, fileEc) < oldest && !fileEc)
                found.emplace_back(file, folder / *main);
        }
        if (!found.empty() && !journalFolders)
            journalFolders = journalFoldersNow();
        for (const auto &[superJournal, main] : found) {
            // A commit in progress holds its main file as the writer: while
            // this holds it, none is, and no journal can come to name this one.
            sqlite3 *db = nullptr;
            bool free = !fs::exists(main, ec);
            detail::setUpSqlite();
            if (!free && sqlite3_open_v2(main.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(db, 0);
                free = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            }
            if (free && !namedByAJournal(superJournal.filename().string(), *journalFolders)) {
                std::error_code removeEc;
                if (fs::remove(superJournal, removeEc))
                    removed.push_back(superJournal);
            }
            if (db) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close_v2(db);
            }
        }
    }
    return removed;
}

} // namespace dao
