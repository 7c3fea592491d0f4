/*
 * Lists a folder in one pass of readdir(), giving each name with its kind, and separately holds a
 * folder open by descriptor for work on its names. The kind comes from the listing; fstatat() is
 * asked only about a link or where the listing gives no type. The overload with an error code does
 * the reading, and the throwing one wraps it.
 */
#include "platform/text/folder_entries.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {

namespace {

FolderEntry::Kind kindOf(mode_t mode)
{
    return S_ISREG(mode) ? FolderEntry::Kind::File
        : S_ISDIR(mode)  ? FolderEntry::Kind::Folder
                         : FolderEntry::Kind::Other;
}

} // namespace

std::vector<FolderEntry> folderEntries(const std::filesystem::path &folder, std::error_code &ec)
{
    ec.clear();
    std::vector<FolderEntry> out;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) {
        ec.assign(errno, std::generic_category());
        return out;
    }
    // readdir() gives null both at the end and on failure, and only errno tells them apart.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        FolderEntry e;
        e.name = name;
        unsigned char type = entry->d_type;
        struct stat st { };
        if (type == DT_UNKNOWN)
            type = ::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0 ? DT_UNKNOWN
                : S_ISLNK(st.st_mode)                                           ? DT_LNK
                : S_ISREG(st.st_mode)                                           ? DT_REG
                : S_ISDIR(st.st_mode)                                           ? DT_DIR
                                                                                : DT_UNKNOWN;
        if (type == DT_LNK) {
            e.link = true;
            if (::fstatat(::dirfd(dir), name, &st, 0) == 0)
                e.kind = kindOf(st.st_mode);
        } else {
            e.kind = type == DT_REG ? FolderEntry::Kind::File
                : type == DT_DIR    ? FolderEntry::Kind::Folder
                                    : FolderEntry::Kind::Other;
        }
        out.push_back(std::move(e));
        // A link that leads nowhere makes fstatat() set errno; left so, it would pass for a failed
        // listing after the loop and empty the result.
        errno = 0;
    }
    if (errno != 0) {
        ec.assign(errno, std::generic_category());
        out.clear();
    }
    ::closedir(dir);
    return out;
}

std::vector<FolderEntry> folderEntries(const std::filesystem::path &folder)
{
    std::error_code ec;
    std::vector<FolderEntry> out = folderEntries(folder, ec);
    if (ec)
        throw std::filesystem::filesystem_error("cannot list the folder", folder, ec);
    return out;
}

// m_path is declared before m_fd, so it is already filled when open() uses it; path itself has
// been moved from by then.
OpenFolder::OpenFolder(std::filesystem::path path)
    : m_path(std::move(path))
    , m_fd(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace text
