// A folder that programs use together, and that one program takes alone to
// remove it: a fiscal year's folder, open in every program that works in the
// year, deleted only when none does. A shared or an exclusive lock on the
// folder itself among all programs, never waited for, let go when this ends
// or its program dies. Where the disk keeps no such locks (some network
// shares) the use is taken all the same, unguarded.
//
// A folder is used either so or under a FolderLock, never both: both lock the
// folder itself.
#pragma once

#include <filesystem>
#include <memory>

namespace dao {

class FolderUse {
public:
    enum class Mode { Shared, Exclusive };
    enum class Outcome {
        Taken,
        HeldElsewhere, // another program holds it in a way that excludes this one
        Missing, // no such folder (or it was removed while this took it)
    };
    struct Taking {
        Outcome outcome = Outcome::Missing;
        std::unique_ptr<FolderUse> use; // while Taken
    };

    // Shared: many programs at once, none while another holds it exclusively;
    // exclusive: this one alone.
    static Taking take(const std::filesystem::path &folder, Mode mode);

    ~FolderUse();
    FolderUse(const FolderUse &) = delete;
    FolderUse &operator=(const FolderUse &) = delete;

private:
    explicit FolderUse(int fd);
    int m_fd = -1;
};

} // namespace dao
