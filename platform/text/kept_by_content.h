// What a small file said, kept with the bytes it was made of: a step takes it
// again while the file holds those very bytes (one read of the file, no
// parsing), and makes it afresh from what the file holds otherwise. Nothing
// but the bytes decides: a file rewritten with its size and times kept is
// another file.
#pragma once

#include "platform/text/paths.h"

#include <QByteArray>

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace text {

template <class T> struct KeptByContent {
    std::mutex mutex;
    std::unordered_map<std::string, std::pair<QByteArray, T>> byFile;
};

// Larger files are read afresh every time.
inline constexpr qsizetype kMostKeptBytes = 16 * 1024;

// What parse(bytes) makes of what file holds, from kept while it holds the
// same bytes; afresh() where the name holds no small file to read (missing,
// named otherwise, too large, unreadable: afresh() says which). parse's
// value is kept where keep(value) says so; what parse() throws goes on,
// nothing kept.
template <class T, class Parse, class Afresh, class Keep>
T readKept(KeptByContent<T> &kept, const std::string &file, Parse parse, Afresh afresh, Keep keep)
{
    const std::optional<QByteArray> bytes = smallFileBytes(file, kMostKeptBytes, true);
    if (!bytes) {
        {
            const std::lock_guard lock(kept.mutex);
            kept.byFile.erase(file);
        }
        return afresh();
    }
    {
        const std::lock_guard lock(kept.mutex);
        const auto it = kept.byFile.find(file);
        if (it != kept.byFile.end() && it->second.first == *bytes)
            return it->second.second;
    }
    T value = parse(*bytes);
    if (keep(value)) {
        const std::lock_guard lock(kept.mutex);
        kept.byFile.insert_or_assign(file, std::pair {*bytes, value});
    }
    return value;
}

template <class T, class Parse, class Afresh>
T readKept(KeptByContent<T> &kept, const std::string &file, Parse parse, Afresh afresh)
{
    return readKept(kept, file, parse, afresh, [](const T &) { return true; });
}

} // namespace text
