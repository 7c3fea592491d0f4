// Month locks: the months of the open fiscal year in which nothing may be
// entered. The lock state is the hidden month-lock window's check boxes,
// loaded from the year's file <year>blocks.DAT when a year is opened; the
// entry and posting windows ask it here.
#pragma once

#include <QString>

#include <array>
#include <filesystem>
#include <optional>

namespace shell {

// Month m (1 January .. 12 December) is locked when locks[m - 1].
using MonthLocks = std::array<bool, 12>;

// The year's lock file: in the year folder, the year followed by "blocks.DAT".
std::filesystem::path monthLockFile(const std::filesystem::path &yearDir, const QString &year);

// Twelve lines, one flag each (1 locked, 0 open). A missing file locks
// nothing; of a damaged one the months it does not give as 1 are open.
MonthLocks readMonthLocks(const std::filesystem::path &file);
// Replaces the file whole; throws text::ItemFileError when it cannot be written,
// and the file then keeps what it held.
void writeMonthLocks(const std::filesystem::path &file, const MonthLocks &locks);

// The lock state of the open year, as the month-lock window holds it (loaded,
// hidden, when it is not). A month outside 1..12 is not locked.
bool isMonthLocked(int month);
// The one month left open when all the others are locked: the month the
// entry windows offer for a new entry. nullopt otherwise.
std::optional<int> onlyOpenMonth();

} // namespace shell
