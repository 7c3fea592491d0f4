#include "platform/dao/folder_use.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dao {

namespace {

int lockOperation(FolderUse::Mode mode)
{
    return (mode == FolderUse::Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
}

// One try of the lock on the descriptor: false when another holder refuses
// it; true when taken, or on a disk that keeps no such locks.
bool tryLock(int fd, FolderUse::Mode mode)
{
    int rc;
    do
        rc = ::flock(fd, lockOperation(mode));
    while (rc != 0 && errno == EINTR);
    return rc == 0 || errno != EWOULDBLOCK;
}

} // namespace

bool detail::stillNames(int fd, const fs::path &folder)
{
    struct stat held {
    }, named {};
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::stat(folder.c_str(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

FolderUse::FolderUse(int fd, Mode mode)
    : m_fd(fd)
    , m_mode(mode)
{
}

FolderUse::~FolderUse()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing lets the lock go
}

FolderUse::Taking FolderUse::take(const fs::path &folder, Mode mode)
{
    Taking out;
    // A folder removed and made again between opening and locking is taken again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return out;
            // A folder this program cannot hold: used unguarded, as on a disk without locks.
            out.outcome = Outcome::Taken;
            out.use.reset(new FolderUse(-1, mode));
            return out;
        }
        if (!tryLock(fd, mode)) {
            ::close(fd);
            out.outcome = Outcome::HeldElsewhere;
            return out;
        }
        // Taken, or a disk that keeps no such locks: either way the folder must still be there.
        if (detail::stillNames(fd, folder)) {
            out.outcome = Outcome::Taken;
            out.use.reset(new FolderUse(fd, mode));
            return out;
        }
        ::close(fd);
    }
    return out;
}

bool FolderUse::change(Mode mode)
{
    if (m_fd < 0 || mode == m_mode)
        return true;
    if (tryLock(m_fd, mode)) {
        m_mode = mode;
        return true;
    }
    // Refused: the lock held before may be gone already. It comes back at
    // once but for a look of another program that takes the folder alone for
    // a moment (whether the year is open elsewhere): tried again meanwhile.
    for (int attempt = 0; attempt < 2000 && !tryLock(m_fd, m_mode); ++attempt)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    return false;
}

} // namespace dao
