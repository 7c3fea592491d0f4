// What a small file said, kept with the stamp the file stood under: a step
// takes it again while the file stands under the same stamp (one look at the
// disk), and reads it afresh otherwise.
#pragma once

#include "platform/text/file_stamp.h"

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace text {

template <class T> struct KeptByStamp {
    std::mutex mutex;
    std::unordered_map<std::string, std::pair<FileStamp, T>> byFile;
};

// What read() makes of file, from kept when the file stands under the stamp
// it was read under; kept (where keep(value) says so) only when the file did
// not change while it was read, nor can change unseen (settled()). What
// read() throws goes on, nothing kept.
template <class T, class Read, class Keep>
T readKept(KeptByStamp<T> &kept, const std::string &file, Read read, Keep keep)
{
    const auto lookBegan = std::chrono::system_clock::now();
    const std::optional<FileStamp> before = fileStamp(file.c_str());
    if (before) {
        const std::lock_guard lock(kept.mutex);
        const auto it = kept.byFile.find(file);
        if (it != kept.byFile.end() && it->second.first == *before)
            return it->second.second;
    }
    T value = read();
    if (keep(value) && before && settled(*before, lookBegan) && fileStamp(file.c_str()) == before) {
        const std::lock_guard lock(kept.mutex);
        kept.byFile[file] = {*before, value};
    }
    return value;
}

template <class T, class Read> T readKept(KeptByStamp<T> &kept, const std::string &file, Read read)
{
    return readKept(kept, file, read, [](const T &) { return true; });
}

} // namespace text
