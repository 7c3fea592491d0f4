// A file's or folder's identity and times as the system gives them: what a
// file's stamp says is only that it may have changed, never that it did not.
#pragma once

#include <QByteArray>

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

// The identity of a file or folder on the disk, "device:inode[:birth]": a
// rename keeps it, a copy is another file. Empty when it cannot be read.
// flags as statx() takes them (AT_EMPTY_PATH with "" for dirfd itself,
// AT_SYMLINK_NOFOLLOW for a link itself).
QByteArray diskIdentity(int dirfd, const char *path, int flags);

} // namespace text
