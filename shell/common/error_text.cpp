#include "shell/common/error_text.h"

#include "platform/dao/database.h"
#include "platform/report/report_error.h"
#include "platform/strings/strings.h"
#include "platform/text/currency.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"

#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

using strings::str;

namespace shell {

namespace {

// The file a failure names, as a user knows it: its name. The whole path
// goes to the log with the rest.
QString fileNameText(const std::filesystem::path &p)
{
    const std::filesystem::path name = p.filename();
    return text::pathText(name.empty() ? p : name);
}

// A value a field refused. The data layer puts one CHECK on each field and
// notes the refused field's declared type: a text field bounds the length
// (and may refuse the empty text), so its text was too long (or missing).
QString refusedValue(const QString &words)
{
    static const QRegularExpression field(QStringLiteral(R"re(CHECK constraint failed: "?(\w+))re"));
    const QRegularExpressionMatch m = field.match(words);
    if (!m.hasMatch())
        return str(9834);
    static const QRegularExpression text(QStringLiteral(R"re(\[TEXT( NONEMPTY)?\((\d+)\)\]$)re"));
    const QRegularExpressionMatch t = text.match(words);
    if (t.hasMatch())
        return str(t.captured(1).isEmpty() ? 9832 : 9835).arg(m.captured(1), t.captured(2));
    return str(9833).arg(m.captured(1));
}

// Text numbers: a file another program kept past the wait (%1 its name), a
// write the data layer refused outside a transaction, an amount refused.
constexpr int FileBusy = 1740;
constexpr int Unguarded = 1741;
constexpr int AmountRefused = 1745;

// Our account, and the words it stands on (the engine's, the layer's own)
// after it, where there are any.
QString withDetail(const QString &ours, const QString &words)
{
    return words.isEmpty() ? ours : ours + QStringLiteral(" (") + words + QLatin1Char(')');
}

// What text tells of a stored failure; nothing for none, or for one that is
// no std::exception.
template <class Text> QString textOf(const std::exception_ptr &error, Text text)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return text(e);
    } catch (...) {
        return {};
    }
}

// A file-system failure: our words for what a user can act on, else the
// system's number in our words (its own follow the machine's language, not
// the interface's).
QString systemCause(const std::error_code &ec)
{
    if (ec.category() == std::generic_category() || ec.category() == std::system_category()) {
        switch (static_cast<std::errc>(ec.value())) {
        case std::errc::file_exists:
        case std::errc::directory_not_empty:
            return str(1561);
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
            return str(1562).arg(ec.value());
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
    return QString::fromUtf8(e.what());
}

} // namespace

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
    case dao::Cause::Gone:
        return str(9866);
    case dao::Cause::Exists:
        return str(1561);
    case dao::Cause::Unguarded:
        return str(Unguarded);
    case dao::Cause::Other:
        break;
    }
    if (code == SQLITE_CONSTRAINT_CHECK)
        return refusedValue(words);
    return withDetail(str(9834), words);
}

QString fileErrorText(const std::filesystem::path &path, const std::error_code &ec)
{
    return str(7908).arg(fileNameText(path), systemCause(ec));
}

QString causeText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const dao::Error *>(&e))
        return databaseCause(db->code(), db->message());
    if (const auto *file = dynamic_cast<const text::ItemFileError *>(&e))
        return itemFileCause(*file);
    if (const auto *fsError = dynamic_cast<const std::filesystem::filesystem_error *>(&e))
        return systemCause(fsError->code());
    if (const auto *print = dynamic_cast<const report::ReportError *>(&e); print && print->cause())
        return causeText(print->cause());
    if (dynamic_cast<const text::CurrencyError *>(&e))
        return str(AmountRefused);
    return QString::fromUtf8(e.what());
}

QString errorText(const std::exception &e)
{
    // The whole account (paths, the statement, the engine's words) is for the
    // log; the user reads what went wrong in a bookkeeper's words.
    qWarning("velmora: %s", e.what());
    if (const auto *told = dynamic_cast<const ToldFailure *>(&e); told && told->cause()) {
        try {
            std::rethrow_exception(told->cause());
        } catch (const std::exception &cause) {
            qWarning("velmora: %s", cause.what());
        } catch (...) {
        }
        return QString::fromUtf8(e.what());
    }
    if (const auto *db = dynamic_cast<const dao::Error *>(&e)) {
        // Another program kept the file longer than a step waits: nothing
        // was written, and trying again is all there is to do.
        if (dao::causeOf(db->code()) == dao::Cause::InUse)
            return str(FileBusy).arg(fileNameText(db->file()));
        return str(7900).arg(fileNameText(db->file()), databaseCause(db->code(), db->message()));
    }
    if (const auto *file = dynamic_cast<const text::ItemFileError *>(&e)) {
        if (file->kind() == text::ItemFileError::Kind::Other)
            return QString::fromUtf8(e.what());
        return str(7908).arg(fileNameText(file->file()), itemFileCause(*file));
    }
    if (const auto *fsError = dynamic_cast<const std::filesystem::filesystem_error *>(&e))
        return fileErrorText(fsError->path1(), fsError->code());
    // A print that failed on the data or the disk: that failure, as it is told anywhere.
    if (const auto *print = dynamic_cast<const report::ReportError *>(&e); print && print->cause())
        return errorText(print->cause());
    // Naming no file: its cause alone.
    return causeText(e);
}

QString errorText(const std::exception_ptr &error)
{
    return textOf(error, [](const std::exception &e) { return errorText(e); });
}

QString causeText(const std::exception_ptr &error)
{
    return textOf(error, [](const std::exception &e) { return causeText(e); });
}

ToldFailure::ToldFailure(const QString &told, std::exception_ptr cause)
    : std::runtime_error(told.toStdString())
    , m_cause(std::move(cause))
{
}

QString failuresText(const store::Failures &failures)
{
    QStringList lines;
    for (const store::Failure &f : failures)
        lines << f.routine + QStringLiteral(": ") + (f.error ? errorText(f.error) : f.message);
    return lines.join(QLatin1Char('\n'));
}

} // namespace shell
