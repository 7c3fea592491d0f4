#include "platform/dao/folder_use.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dao {

namespace {

// The folder the descriptor holds is still the one the path names: not
// removed, nor removed and made again, since it was opened.
bool stillThere(int fd, const fs::path &folder)
{
    struct stat held {
    }, named {};
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::stat(folder.c_str(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

FolderUse::FolderUse(int fd)
    : m_fd(fd)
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
            out.use.reset(new FolderUse(-1));
            return out;
        }
        int rc;
        do
            rc = ::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            out.outcome = Outcome::HeldElsewhere;
            return out;
        }
        // Taken, or a disk that keeps no such locks: either way the folder must still be there.
        if (stillThere(fd, folder)) {
            out.outcome = Outcome::Taken;
            out.use.reset(new FolderUse(fd));
            return out;
        }
        ::close(fd);
    }
    return out;
}

} // namespace dao
