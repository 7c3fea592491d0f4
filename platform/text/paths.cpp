#include "platform/text/paths.h"

#include <QString>

#include <system_error>

namespace fs = std::filesystem;

namespace text {

namespace {

bool sameNameNoCase(const fs::path &a, const fs::path &b)
{
    return QString::fromStdString(a.string()).compare(QString::fromStdString(b.string()), Qt::CaseInsensitive) == 0;
}

} // namespace

fs::path resolvePath(const fs::path &p)
{
    std::error_code ec;
    if (p.empty() || fs::exists(p, ec))
        return p;
    fs::path out;
    for (auto it = p.begin(); it != p.end(); ++it) {
        const fs::path part = *it;
        fs::path next = out / part;
        if (part == "." || part == ".." || part == p.root_name() || part == p.root_directory()
            || fs::exists(next, ec)) {
            out = next;
            continue;
        }
        bool found = false;
        const fs::path dir = out.empty() ? fs::path(".") : out;
        for (fs::directory_iterator d(dir, ec), end; !ec && d != end; d.increment(ec)) {
            if (sameNameNoCase(d->path().filename(), part)) {
                out /= d->path().filename();
                found = true;
                break;
            }
        }
        if (!found) {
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
    return fs::exists(resolvePath(p), ec);
}

QString pathText(const std::filesystem::path &p)
{
    return QString::fromStdString(p.string());
}

} // namespace text
