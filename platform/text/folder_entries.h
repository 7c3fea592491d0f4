// The names a folder holds, read in one pass of the system's listing. No path
// is made for a name, and a name's kind is the one the listing gives: it is
// looked at on the disk only where the file system gives none, or for a link.
// A company's folder holds a folder and a settings file for every year, and
// an opening goes over it several times: a path made and taken apart for each
// name weighs more there than the listing itself.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace text {

struct FolderEntry {
    enum class Kind { File, Folder, Other };

    std::string name;
    Kind kind = Kind::Other; // what the name leads to, links followed; Other where a link leads nowhere
    bool link = false; // the name itself is a symbolic link

    bool isFile() const { return kind == Kind::File; }
    bool isFolder() const { return kind == Kind::Folder; }
};

// Every name of folder but "." and "..", in the listing's order. A folder
// that cannot be read sets ec and gives none.
std::vector<FolderEntry> folderEntries(const std::filesystem::path &folder, std::error_code &ec);
// The same; a folder that cannot be read throws std::filesystem::filesystem_error.
std::vector<FolderEntry> folderEntries(const std::filesystem::path &folder);

// folder/name as one path text, without taking either apart.
inline std::string joined(const std::filesystem::path &folder, const std::string &name)
{
    std::string out;
    out.reserve(folder.native().size() + 1 + name.size());
    out.append(folder.native()).append(1, '/').append(name);
    return out;
}

// A folder held open while names in it are worked on, each name then looked
// up from the folder rather than walked to from the root again. Not valid
// where the folder cannot be opened.
class OpenFolder {
public:
    explicit OpenFolder(std::filesystem::path path);
    ~OpenFolder();
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;

    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const std::filesystem::path &path() const { return m_path; }
    std::string pathOf(const std::string &name) const { return joined(m_path, name); }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
};

} // namespace text
