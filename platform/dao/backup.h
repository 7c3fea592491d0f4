// A copy of several database files as they all stood at one moment, while
// other programs may be writing them.
#pragma once

#include <filesystem>
#include <vector>

namespace dao {

struct FileCopy {
    std::filesystem::path from, to;
};

// Copies every database file `from` into its `to` as all of them stood at
// one moment: one read lock on each file, taken on all of them at once,
// keeps any writer from committing to any of them while SQLite's online
// backup copies each; so a save that writes several files is in every copy
// or in none, and a save that died half-way is in none. No journal of a
// source is copied. Each copy is written beside its target ("<to>.part"),
// synced to disk, and only then takes the target's place. Waits for writers
// up to the busy timeout, holding none of the files meanwhile; throws Error
// on any failure, leaving the targets as they were and no ".part" file.
void copyTogether(const std::vector<FileCopy> &copies);

// Whether the file begins as an SQLite database does.
bool isDatabaseFile(const std::filesystem::path &file);

} // namespace dao
