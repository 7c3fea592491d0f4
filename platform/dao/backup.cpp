#include "platform/dao/backup.h"

#include "platform/dao/connection.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dao {

namespace {

// SQLite lets a connection attach ten files; a few connections take more.
constexpr std::size_t kFilesPerConnection = 8;

fs::path partOf(const fs::path &to)
{
    fs::path part = to;
    part += ".part";
    return part;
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

void syncPath(const fs::path &path, int flags)
{
    const int fd = ::open(path.c_str(), flags);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw Error(path, {}, QString::fromLocal8Bit(std::strerror(err)), SQLITE_IOERR_FSYNC);
}

// Takes a read lock on every file of every group, or none: a busy file makes
// it let all go and try again, so no writer is held up by a lock this copy
// keeps while it waits for another file.
void lockAll(std::vector<Group> &groups)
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
            int rc = sqlite3_exec(c.db, "BEGIN", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                ++begun;
            for (std::size_t k = 0; rc == SQLITE_OK && k < g.copies.size(); ++k) {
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

void copyOne(sqlite3 *source, const QString &schema, const fs::path &from, const fs::path &part)
{
    std::error_code ec;
    fs::remove(part, ec);
    sqlite3 *dest = nullptr;
    int rc = sqlite3_open_v2(
        part.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The copy is renamed into place only once whole: it needs no journal of its own.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(dest, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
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
    syncPath(part, O_RDONLY);
}

} // namespace

bool isDatabaseFile(const fs::path &file)
{
    static constexpr char header[] = "SQLite format 3";
    char start[sizeof header] = {};
    std::ifstream in(file, std::ios::binary);
    return in.read(start, sizeof start) && std::memcmp(start, header, sizeof header) == 0;
}

void copyTogether(const std::vector<FileCopy> &copies)
{
    std::vector<Group> groups;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (i % kFilesPerConnection == 0)
            groups.emplace_back();
        groups.back().copies.push_back(i);
    }
    const auto removeParts = [&copies] {
        for (const FileCopy &c : copies) {
            std::error_code ec;
            fs::remove(partOf(c.to), ec);
        }
    };
    try {
        for (Group &g : groups) {
            g.db = Database::open(copies[g.copies.front()].from);
            for (std::size_t k = 1; k < g.copies.size(); ++k)
                g.db->attach(copies[g.copies[k]].from, aliasOf(k));
        }
        lockAll(groups);
        for (Group &g : groups)
            for (std::size_t k = 0; k < g.copies.size(); ++k) {
                const FileCopy &c = copies[g.copies[k]];
                copyOne(g.db->impl().c().db, g.schema(k), c.from, partOf(c.to));
            }
        // Every copy is whole and on disk: the writers may go on.
        groups.clear();
        std::set<fs::path> folders;
        for (const FileCopy &c : copies) {
            std::error_code ec;
            fs::rename(partOf(c.to), c.to, ec);
            if (ec)
                throw Error(c.to, {}, QString::fromStdString(ec.message()), SQLITE_IOERR);
            folders.insert(c.to.parent_path().empty() ? fs::path(".") : c.to.parent_path());
        }
        // The new names on disk too.
        for (const fs::path &folder : folders)
            syncPath(folder, O_RDONLY | O_DIRECTORY);
    } catch (...) {
        groups.clear();
        removeParts();
        throw;
    }
}

} // namespace dao
