// Files kept open through a sequence of steps, each schema read once.
#pragma once

#include "platform/dao/database.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace store {

namespace detail {
dao::Database openOrCreate(const std::filesystem::path &file);
}

// Opens the file, as dao::Database::open, or takes again the connection of
// the sequence of steps under way (KeptFiles).
dao::Database openFile(const std::filesystem::path &file);

// While one lives, the steps of a sequence run on this thread open each file
// once: a step that opens a file an earlier step of the sequence opened takes
// that connection again, each schema read once, also within a shorter
// sequence the longer one runs. Steps that finish their own transactions
// only; a file replaced meanwhile is opened afresh.
//
// The files of unseen, where given, a folder no other program looks at until
// it is put in place whole, are made and written there with
// dao::Durability::WhenSynced, also by a shorter sequence within: whoever
// puts the folder in place syncs them first (dao::syncFiles).
class KeptFiles {
public:
    explicit KeptFiles(const std::filesystem::path &unseen = {});
    ~KeptFiles();
    KeptFiles(const KeptFiles &) = delete;
    KeptFiles &operator=(const KeptFiles &) = delete;

private:
    friend dao::Database openFile(const std::filesystem::path &file);
    friend dao::Database detail::openOrCreate(const std::filesystem::path &file);
    dao::Database *find(const std::filesystem::path &resolved);
    dao::Database keep(const std::filesystem::path &resolved, dao::Database db);
    // How the file's commits last: only the unseen folder's wait for its sync.
    dao::Durability durabilityOf(const std::filesystem::path &resolved) const;

    std::vector<std::pair<std::filesystem::path, dao::Database>> m_files;
    std::filesystem::path m_unseen;
    KeptFiles *m_outer;
};

} // namespace store
