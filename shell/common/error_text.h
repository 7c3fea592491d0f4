// Failures as a window tells them, in the interface language. The data
// layer, the settings files and the file system raise their errors in their
// own words; a window appends these texts to its message instead: our own
// account from the string table, naming the file, and the engine's or the
// system's words only where we have no account of our own.
#pragma once

#include "store/store_context.h"

#include <QString>

#include <exception>
#include <filesystem>
#include <system_error>

namespace shell {

// What a database failure with this result code means ("does not exist or
// cannot be opened", "is in use by another program", "the text of FormaPago is
// too long"...), or words, the engine's own, when the code names nothing a
// user can act on.
QString databaseCause(int code, const QString &words);

// A file-system failure on a file or folder: "error in <path>: <cause>".
QString fileErrorText(const std::filesystem::path &path, const std::error_code &ec);

// Any failure: a dao::Error as "database error in <file>: <cause>", or, when
// another program kept the file busy past the wait, as that alone; a settings
// file or file-system error as "error in <file>: <cause>", the file by its
// name, anything else in its own words. The whole failure, path and statement
// included, goes to the log.
QString errorText(const std::exception &e);
QString errorText(const std::exception_ptr &error);

// One line a failure: its routine, then what failed.
QString failuresText(const store::Failures &failures);

} // namespace shell
