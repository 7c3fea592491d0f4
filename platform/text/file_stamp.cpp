#include "platform/text/file_stamp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace text {

bool operator==(const FileStamp &a, const FileStamp &b)
{
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec
        && a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec && a.ctime.tv_nsec == b.ctime.tv_nsec;
}

std::optional<FileStamp> fileStamp(const char *path)
{
    struct stat st { };
    if (::stat(path, &st) != 0)
        return std::nullopt;
    return FileStamp {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool settled(const FileStamp &stamp, std::chrono::system_clock::time_point lookBegan)
{
    const auto changed
        = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(stamp.mtime.tv_sec) + std::chrono::nanoseconds(stamp.mtime.tv_nsec)));
    return changed + std::chrono::seconds(3) <= lookBegan;
}

bool holdsLinks(const std::filesystem::path &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return true;
    bool links = false;
    while (const dirent *entry = ::readdir(dir)) {
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st { };
            type = ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ? DT_LNK
                : S_ISLNK(st.st_mode)                                                    ? DT_LNK
                                                                                         : DT_REG;
        }
        if (type == DT_LNK) {
            links = true;
            break;
        }
    }
    ::closedir(dir);
    return links;
}

} // namespace text
