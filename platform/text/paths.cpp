#include "platform/text/paths.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace text {

namespace {

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The name in dir that is name without regard to case; empty when none is.
std::string nameNoCase(const fs::path &dir, const std::string &name)
{
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return {};
    std::string out;
    while (const dirent *entry = ::readdir(d)) {
        if (sameNameNoCase(entry->d_name, name)) {
            out = entry->d_name;
            break;
        }
    }
    ::closedir(d);
    return out;
}

} // namespace

bool sameNameNoCase(std::string_view a, std::string_view b)
{
    if (isAscii(a) && isAscii(b))
        return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive)
        == 0;
}

fs::path resolvePath(const fs::path &p)
{
    std::error_code ec;
    if (p.empty() || fs::exists(p, ec))
        return p;
    // The deepest folder that exists as given is taken as it is, with no look
    // at each folder above it: a path that does not exist is most often a new
    // file in a folder that does.
    std::ptrdiff_t given = 0;
    for (fs::path base = p.parent_path(); !base.empty(); base = base.parent_path()) {
        if (fs::exists(base, ec)) {
            given = std::distance(base.begin(), base.end());
            break;
        }
        if (base == base.parent_path())
            break;
    }
    fs::path out;
    auto it = p.begin();
    for (; given > 0 && it != p.end(); --given, ++it)
        out /= *it;
    for (; it != p.end(); ++it) {
        const fs::path part = *it;
        fs::path next = out / part;
        if (part == "." || part == ".." || part == p.root_name() || part == p.root_directory()
            || fs::exists(next, ec)) {
            out = next;
            continue;
        }
        const std::string found = nameNoCase(out.empty() ? fs::path(".") : out, part.native());
        if (!found.empty()) {
            out /= found;
        } else {
            // Keep the rest as given: a new file is made in the folder that exists.
            for (; it != p.end(); ++it)
                out /= *it;
            return out;
        }
    }
    return out;
}

bool pathExists(const fs::path &p)
{
    std::error_code ec;
    if (fs::exists(p, ec))
        return true;
    const fs::path resolved = resolvePath(p);
    return resolved != p && fs::exists(resolved, ec);
}

QString pathText(const std::filesystem::path &p)
{
    return QString::fromStdString(p.string());
}

std::optional<QByteArray> smallFileBytes(const std::filesystem::path &file, qsizetype most, bool followLink)
{
    // Not waiting on a pipe or a device that stands under the name.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    std::optional<QByteArray> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= most) {
        // Read to its end, whatever it grew to meanwhile: one byte more than
        // it held tells that it grew.
        QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        bool failed = false;
        while (true) {
            if (total == bytes.size()) {
                if (total > most)
                    break;
                bytes.resize(std::min<qsizetype>(total * 2, most + 1));
            }
            const ssize_t n = ::read(fd, bytes.data() + total, std::size_t(bytes.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            total += n;
        }
        if (!failed && total <= most) {
            bytes.truncate(total);
            out = std::move(bytes);
        }
    }
    ::close(fd);
    return out;
}

} // namespace text
