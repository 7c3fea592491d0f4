/*
 * Words failures for the user: each errorText() overload and fileErrorText() gives one text, and
 * failuresText() joins the texts of a whole list. The exception's dynamic type picks the wording,
 * with the file's path and a cause where the type carries them. Database, file-system and
 * item-file causes share the same text numbers for the same trouble, so a missing file reads alike
 * whichever layer met it.
 */
#include "shell/error_text.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"

#include <QStringList>

using strings::str;

namespace shell {

namespace {

QString pathText(const std::filesystem::path &p)
{
    return QString::fromStdString(p.string());
}

// A file-system failure: our words for what a user can act on, else the
// system's own (which follow the user's locale).
QString systemCause(const std::error_code &ec)
{
    // Under POSIX both categories count in errno values, so the value can be read as a std::errc.
    // Another category's numbers mean something else and go straight to the message.
    if (ec.category() == std::generic_category() || ec.category() == std::system_category()) {
        switch (static_cast<std::errc>(ec.value())) {
        case std::errc::no_such_file_or_directory:
            return str(7902);
        case std::errc::device_or_resource_busy:
        case std::errc::text_file_busy:
            return str(7904);
        case std::errc::permission_denied:
        case std::errc::operation_not_permitted:
        case std::errc::read_only_file_system:
            return str(7905);
        case std::errc::no_space_on_device:
            return str(7906);
        case std::errc::io_error:
            return str(7907);
        default:
            break;
        }
    }
    return QString::fromStdString(ec.message());
}

QString itemFileCause(const text::ItemFileError &e)
{
    switch (e.kind()) {
    case text::ItemFileError::Kind::Missing:
        return str(7902);
    case text::ItemFileError::Kind::Unreadable:
        return str(7909).arg(e.detail());
    case text::ItemFileError::Kind::Unwritable:
        return str(7910).arg(e.detail());
    case text::ItemFileError::Kind::BadItem:
        return str(7911).arg(e.item());
    case text::ItemFileError::Kind::Other:
        break;
    }
    // errorText() answers Kind::Other before it calls itemFileCause(), so this serves a caller
    // that does not.
    return QString::fromUtf8(e.what());
}

} // namespace

// Gives back words unchanged where the code falls under none of the named causes.
QString databaseCause(int code, const QString &words)
{
    switch (dao::causeOf(code)) {
    case dao::Cause::Missing:
        return str(7902);
    case dao::Cause::Damaged:
        return str(7903);
    case dao::Cause::InUse:
        return str(7904);
    case dao::Cause::ReadOnly:
        return str(7905);
    case dao::Cause::DiskFull:
        return str(7906);
    case dao::Cause::DiskIO:
        return str(7907);
    case dao::Cause::Other:
        break;
    }
    return words;
}

QString fileErrorText(const std::filesystem::path &path, const std::error_code &ec)
{
    // Both arguments go in one arg() call, so a path that itself contains "%2" is not taken for a
    // place marker.
    return str(7908).arg(pathText(path), systemCause(ec));
}

QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const dao::Error *>(&e)) {
        // Another program kept the year's files longer than a save waits:
        // nothing was written, and trying again is all there is to do. The
        // file and the statement go to the log.
        if (dao::causeOf(db->code()) == dao::Cause::InUse) {
            qWarning("velmora: %s", e.what());
            return str(9860);
        }
        QString text = str(7900).arg(pathText(db->file()), databaseCause(db->code(), db->message()));
        // The statement matters when the engine refused it, not when the file itself failed.
        if (!db->statement().isEmpty() && dao::causeOf(db->code()) == dao::Cause::Other)
            text += QLatin1Char('\n') + str(7901).arg(db->statement());
        return text;
    }
    if (const auto *file = dynamic_cast<const text::ItemFileError *>(&e)) {
        // This kind is told by its own words alone, without the path.
        if (file->kind() == text::ItemFileError::Kind::Other)
            return QString::fromUtf8(e.what());
        return str(7908).arg(pathText(file->file()), itemFileCause(*file));
    }
    // Only the first path is named, also where the failed operation had two, as a copy does.
    if (const auto *fsError = dynamic_cast<const std::filesystem::filesystem_error *>(&e))
        return fileErrorText(fsError->path1(), fsError->code());
    return QString::fromUtf8(e.what());
}

QString errorText(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so no error gives an empty text.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        // Something thrown that is no std::exception has no words to give.
        return {};
    }
}

QString failuresText(const store::Failures &failures)
{
    QStringList lines;
    // One line per failure, the routine before its cause; a stored exception wins over the
    // message. An empty list gives an empty text.
    for (const store::Failure &f : failures)
        lines << f.routine + QStringLiteral(": ") + (f.error ? errorText(f.error) : f.message);
    return lines.join(QLatin1Char('\n'));
}

} // namespace shell
