// File and folder names compared without regard to case, as on the systems
// the program's data comes from: TESORER.CFG and tesorer.cfg are one file.
#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>
#include <string_view>

namespace text {

// The existing path that matches p component by component without regard to
// case (an exact match wins); from the first component that matches nothing,
// the rest is kept as given, so a new file lands in the existing folder.
std::filesystem::path resolvePath(const std::filesystem::path &p);
// True when a file or folder matching p without regard to case exists.
bool pathExists(const std::filesystem::path &p);
// Whether two names of one folder are one name without regard to case, as
// resolvePath() compares them.
bool sameNameNoCase(std::string_view a, std::string_view b);

// The bytes of a plain file no larger than most (a sign a step leaves);
// nullopt for anything else, or where it cannot be read. A link is followed
// only with followLink.
std::optional<QByteArray> smallFileBytes(const std::filesystem::path &file, qsizetype most, bool followLink);

// A path as the texts that name it show it (and as Qt opens it).
QString pathText(const std::filesystem::path &p);

} // namespace text
