// A folder that programs use together, and that one program takes alone to
// remove it: a fiscal year's folder, open in every program that works in the
// year, deleted only when none does. A shared or an exclusive lock among all
// programs, never waited for, let go when this ends or its program dies.
// Where the disk keeps no such locks (some network shares) the use is taken
// all the same, unguarded.
//
// A use holds two locks: one on the folder's place, the name in the folder
// above it (a byte of kPlaceFile there, by the name), held whether or not the
// folder is there, so that a step holding a place it found empty keeps out a
// folder put back meanwhile; and one on the folder itself.
//
// A folder is used either so or under a FolderLock, never both: both lock the
// folder itself.
#pragma once

#include <filesystem>
#include <memory>

namespace dao {

// The file beside the folders whose places are held, made at the first use.
inline constexpr const char *kPlaceFile = ".velmora-uso";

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
        std::unique_ptr<FolderUse> use; // while Taken; with takePlace(), also while Missing
    };

    // Shared: many programs at once, none while another holds it exclusively;
    // exclusive: this one alone.
    static Taking take(const std::filesystem::path &folder, Mode mode);
    // The same, the place held also where no folder is there (Missing, with
    // its use): until it ends, no program takes a use of a folder put there.
    static Taking takePlace(const std::filesystem::path &folder, Mode mode);

    ~FolderUse();
    FolderUse(const FolderUse &) = delete;
    FolderUse &operator=(const FolderUse &) = delete;

    // Changes how this use holds the folder, never waiting: to Exclusive only
    // when no other program uses it (false, and the use stays as it was, when
    // one does); back to Shared always. Not atomic on every system: the held
    // lock of the folder is let go before the new one is taken, so call it
    // only where no other program takes the folder exclusively meanwhile
    // (under the lock of the company, which every step that does holds).
    bool change(Mode mode);

private:
    FolderUse(int place, int fd, long long placeByte, Mode mode);
    int m_place = -1;
    int m_fd = -1;
    long long m_placeByte = 0;
    Mode m_mode = Mode::Shared;
};

namespace detail {
// Whether the folder a descriptor was opened on is still the one the path
// names: not removed, nor removed and made again, since.
bool stillNames(int fd, const std::filesystem::path &folder);
} // namespace detail

} // namespace dao
