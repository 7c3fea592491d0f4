#include "platform/text/file_stamp.h"

#include "platform/text/folder_entries.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace text {

bool operator==(const FileStamp &a, const FileStamp &b)
{
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec
        && a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec && a.ctime.tv_nsec == b.ctime.tv_nsec;
}

QByteArray diskIdentity(int dirfd, const char *path, int flags)
{
    struct statx st { };
    if (::statx(dirfd, path, flags, STATX_INO | STATX_BTIME, &st) != 0)
        return {};
    QByteArray out = QByteArray::number(quint64(::makedev(st.stx_dev_major, st.stx_dev_minor))) + ':'
        + QByteArray::number(quint64(st.stx_ino));
    if (st.stx_mask & STATX_BTIME)
        out += ':' + QByteArray::number(qint64(st.stx_btime.tv_sec)) + '.'
            + QByteArray::number(quint64(st.stx_btime.tv_nsec));
    return out;
}

std::optional<FileStamp> fileStamp(const char *path)
{
    struct stat st { };
    if (::stat(path, &st) != 0)
        return std::nullopt;
    return FileStamp {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

std::optional<FileStamp> fileStampOf(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return FileStamp {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

namespace {

std::chrono::system_clock::time_point timeOf(const timespec &t)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

} // namespace

bool settled(const FileStamp &stamp, std::chrono::system_clock::time_point lookBegan)
{
    const auto last = std::max(timeOf(stamp.mtime), timeOf(stamp.ctime));
    return last + std::chrono::seconds(3) <= lookBegan;
}

bool holdsLinks(const std::filesystem::path &folder)
{
    std::error_code ec;
    const std::vector<FolderEntry> entries = folderEntries(folder, ec);
    // a name of no kind the listing could tell may be a link as well
    return ec || std::any_of(entries.begin(), entries.end(), [](const FolderEntry &e) {
        return e.link || e.kind == FolderEntry::Kind::Other;
    });
}

} // namespace text
