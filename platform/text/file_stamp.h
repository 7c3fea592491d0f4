// A file's or folder's identity and times as the system gives them. What a
// look at a folder found (which names it holds) may be kept while the folder
// stands under the same stamp: adding, removing or renaming a name in it
// changes its times. A look is kept only once settled: its last change older
// than the coarsest time step of the file systems a company may live on, so
// that no later change can leave the same times behind. The change time
// counts as much as the modification time: a copy that keeps times, or a
// network share's clock, may set the latter back, and nothing sets the
// former back.
#pragma once

#include <QByteArray>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>

#include <sys/types.h>

namespace text {

struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime {}, ctime {};

    friend bool operator==(const FileStamp &a, const FileStamp &b);
};

// The stamp of what path names (links followed); nullopt when nothing is there.
std::optional<FileStamp> fileStamp(const char *path);
inline std::optional<FileStamp> fileStamp(const std::filesystem::path &path)
{
    return fileStamp(path.c_str());
}
// The same of a file open as fd.
std::optional<FileStamp> fileStampOf(int fd);

// The identity of a file or folder on the disk, "device:inode[:birth]": a
// rename keeps it, a copy is another file. Empty when it cannot be read.
// flags as statx() takes them (AT_EMPTY_PATH with "" for dirfd itself,
// AT_SYMLINK_NOFOLLOW for a link itself).
QByteArray diskIdentity(int dirfd, const char *path, int flags);

// Whether a look begun at lookBegan at what stamp describes may be kept:
// its last modification and its last change both at least three seconds
// older (FAT keeps times to two).
bool settled(const FileStamp &stamp, std::chrono::system_clock::time_point lookBegan);

// Whether any name in the folder is a link: what a link points to may go
// while the folder stands as it was. True when the folder cannot be read.
bool holdsLinks(const std::filesystem::path &folder);

} // namespace text
