// Failures as a window tells them, in the interface language. The data
// layer, the settings files and the file system raise their errors in their
// own words; a window appends these texts to its message instead: our own
// account from the string table, naming the file; the engine's words, where
// we have no account of what they mean, only as a detail after ours.
#pragma once

#include "store/store_context.h"

#include <QString>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace shell {

// What a database failure with this result code means ("does not exist or
// cannot be opened", "is in use by another program", "the text of FormaPago is
// too long"...). Where the code names nothing a user can act on, our own
// account that the database did not accept it, the words (the engine's, or
// the data layer's own) only as a detail after it.
QString databaseCause(int code, const QString &words);

// A file-system failure on a file or folder: "error in <path>: <cause>".
QString fileErrorText(const std::filesystem::path &path, const std::error_code &ec);

// What went wrong, without the file: a message that names the file in its own
// words puts it after them. A failure of no layer we word goes in its own words.
QString causeText(const std::exception &e);
QString causeText(const std::exception_ptr &error);

// Any failure: a dao::Error as "database error in <file>: <cause>", or, when
// another program kept the file busy past the wait, as "another program is
// using <file>" with how to go on; a settings file or file-system error as
// "error in <file>: <cause>", the file by its name; a report's failure that
// stands for another layer's as that one; anything else in its own words
// (a failure told already, SaveRefused or ToldFailure, is in the interface
// language). The whole failure, path and statement included, goes to the log.
QString errorText(const std::exception &e);
QString errorText(const std::exception_ptr &error);

// A failure a step tells in the interface language (what()), in its own
// words rather than the layer's that failed: the failure that caused it is
// kept for a caller that looks deeper.
class ToldFailure : public std::runtime_error {
public:
    ToldFailure(const QString &told, std::exception_ptr cause);
    const std::exception_ptr &cause() const { return m_cause; }

private:
    std::exception_ptr m_cause;
};

// One line a failure: its routine, then what failed.
QString failuresText(const store::Failures &failures);

} // namespace shell
