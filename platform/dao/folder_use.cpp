#include "platform/dao/folder_use.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <string>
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

// The byte of the place file that stands for a name: its bytes hashed
// (FNV-1a) into a positive offset, so that every name has its own.
long long placeByte(const std::string &name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return static_cast<long long>(hash >> 2);
}

fs::path placeFileOf(const fs::path &folder)
{
    const fs::path parent = folder.parent_path();
    return (parent.empty() ? fs::path(".") : parent) / kPlaceFile;
}

// One try of the place's lock: an open-file lock on its byte, which a
// descriptor of another use (in this program or another) does not share,
// and which changes whole or not at all. True when taken, or where the disk
// keeps no such locks.
bool tryPlace(int fd, long long byte, FolderUse::Mode mode)
{
    struct flock lock { };
    lock.l_type = mode == FolderUse::Mode::Shared ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(byte);
    lock.l_len = 1;
    int rc;
    do
        rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    while (rc != 0 && errno == EINTR);
    return rc == 0 || (errno != EAGAIN && errno != EACCES);
}

// The place file, opened for its locks; -1 where it cannot be made or
// written (a folder this program cannot write): the place is then unguarded.
int openPlace(const fs::path &file)
{
    return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

} // namespace

bool detail::stillNames(int fd, const fs::path &folder)
{
    struct stat held {
    }, named {};
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::stat(folder.c_str(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

FolderUse::FolderUse(int place, int fd, long long placeByte, Mode mode)
    : m_place(place)
    , m_fd(fd)
    , m_placeByte(placeByte)
    , m_mode(mode)
{
}

FolderUse::~FolderUse()
{
    // Closing lets the locks go.
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_place >= 0)
        ::close(m_place);
}

FolderUse::Taking FolderUse::take(const fs::path &folder, Mode mode)
{
    Taking out = takePlace(folder, mode);
    if (out.outcome == Outcome::Missing)
        out.use.reset();
    return out;
}

FolderUse::Taking FolderUse::takePlace(const fs::path &folder, Mode mode)
{
    Taking out;
    // The place first, held as long as the folder is: a folder put in place
    // while this looked at the name is not another program's meanwhile.
    const long long byte = placeByte(folder.filename().native());
    const fs::path placeFile = placeFileOf(folder);
    int place = -1;
    // A place file removed by hand between opening and locking is taken again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        place = openPlace(placeFile);
        if (place < 0)
            break;
        if (!tryPlace(place, byte, mode)) {
            ::close(place);
            out.outcome = Outcome::HeldElsewhere;
            return out;
        }
        if (detail::stillNames(place, placeFile) || attempt == 1)
            break;
        ::close(place);
    }
    const auto placeOnly = [&](Outcome outcome) {
        out.outcome = outcome;
        out.use.reset(new FolderUse(place, -1, byte, mode));
        return std::move(out);
    };
    // A folder removed and made again between opening and locking is taken again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return placeOnly(Outcome::Missing);
            // A folder this program cannot hold: used unguarded, as on a disk without locks.
            return placeOnly(Outcome::Taken);
        }
        if (!tryLock(fd, mode)) {
            ::close(fd);
            if (place >= 0)
                ::close(place);
            out.outcome = Outcome::HeldElsewhere;
            return out;
        }
        // Taken, or a disk that keeps no such locks: either way the folder must still be there.
        if (detail::stillNames(fd, folder)) {
            out.outcome = Outcome::Taken;
            out.use.reset(new FolderUse(place, fd, byte, mode));
            return out;
        }
        ::close(fd);
    }
    return placeOnly(Outcome::Missing);
}

bool FolderUse::change(Mode mode)
{
    if (mode == m_mode)
        return true;
    // The place's lock changes whole or not at all: refused, it stays as it was.
    if (m_place >= 0 && !tryPlace(m_place, m_placeByte, mode))
        return false;
    if (m_fd < 0 || tryLock(m_fd, mode)) {
        m_mode = mode;
        return true;
    }
    // Refused: the lock held before may be gone already. It comes back at
    // once but for a look of another program that takes the folder alone for
    // a moment (whether the year is open elsewhere): tried again meanwhile.
    for (int attempt = 0; attempt < 2000 && !tryLock(m_fd, m_mode); ++attempt)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (m_place >= 0)
        (void)tryPlace(m_place, m_placeByte, m_mode);
    return false;
}

} // namespace dao
