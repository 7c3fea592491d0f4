#include "platform/dao/maintenance.h"

#include "platform/dao/backup.h"
#include "platform/dao/connection.h"
#include "platform/dao/recordset.h"
#include "platform/text/file_stamp.h"
#include "platform/text/folder_entries.h"
#include "platform/text/paths.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using text::pathText;

namespace fs = std::filesystem;

namespace dao {

namespace {

constexpr const char *kSignPrefix = ".velmora-temporal-";

[[noreturn]] void failWith(const char *what, const fs::path &path, int err)
{
    throw fs::filesystem_error(what, path, std::error_code(err ? err : EIO, std::generic_category()));
}

QByteArray signOf(const fs::path &temporary, const QByteArray &identity)
{
    return QByteArray("Velmora: copia temporal ") + temporary.filename().string().c_str() + " en " + identity + "\n";
}

void syncFile(const fs::path &file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        failWith("sync", file, err);
}

// The temporary made empty, then signed: a kill between the two leaves an
// empty file, which holds nothing of anyone's. Fails when the name is taken.
void makeTemporary(const fs::path &temporary)
{
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        failWith("create", temporary, errno);
    const QByteArray identity = text::diskIdentity(fd, "", AT_EMPTY_PATH);
    ::close(fd);
    const fs::path sign = temporarySign(temporary);
    const QByteArray text = signOf(temporary, identity);
    const int out = identity.isEmpty() ? -1 : ::open(sign.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = out >= 0 && ::write(out, text.constData(), std::size_t(text.size())) == text.size();
    written = written && ::fsync(out) == 0;
    const int err = written ? 0 : (errno ? errno : EIO);
    if (out >= 0)
        ::close(out);
    if (!written) {
        std::error_code ec;
        fs::remove(temporary, ec);
        failWith("sign", sign, err);
    }
    syncFolder(temporary.parent_path());
}

// VACUUM INTO writes a fresh, compact file from what the source holds. It
// neither journals nor syncs what it writes: the caller syncs it.
void vacuumInto(const fs::path &source, const fs::path &target)
{
    Database db = Database::open(source);
    db.execute(QStringLiteral("VACUUM INTO ?"), {pathText(target)});
}

// The main file of db read whole: whether it is sound.
IntegrityReport integrityOf(Database &db)
{
    IntegrityReport report;
    try {
        Recordset rs = db.openRecordset(QStringLiteral("PRAGMA main.integrity_check"));
        for (; !rs.eof(); rs.moveNext())
            report.problems << rs.field(0).toString();
        report.ok = report.problems == QStringList {QStringLiteral("ok")};
        if (report.ok)
            report.problems.clear();
    } catch (const Error &e) {
        report.problems << e.message();
        report.code = e.code();
    }
    return report;
}

// A copy the check found unsound is told as a damaged file, whatever the
// engine's code when it could read it at all.
int damageCode(const IntegrityReport &check)
{
    return check.code ? check.code : SQLITE_CORRUPT;
}

Error inTheWay(const fs::path &temporary)
{
    return Error(temporary, {}, QStringLiteral("exists already and is no temporary copy of the program's"));
}

// A free name for the damaged original beside the file: "<name>.damaged",
// else "<name>.<n>.damaged".
fs::path keptName(const fs::path &original)
{
    std::error_code ec;
    for (int n = 1;; ++n) {
        const fs::path kept
            = fs::path(original.string() + (n == 1 ? std::string() : "." + std::to_string(n)) + ".damaged");
        if (!fs::exists(fs::symlink_status(kept, ec)))
            return kept;
    }
}

// The damaged original kept under its free name: the same file, linked
// (copied where the disk cannot link), never over another file.
fs::path keepDamaged(const fs::path &original)
{
    for (int attempt = 0;; ++attempt) {
        const fs::path kept = keptName(original);
        if (::link(original.c_str(), kept.c_str()) == 0)
            return kept;
        const int err = errno;
        if (err == EEXIST && attempt < 3)
            continue; // taken meanwhile
        if (err == EPERM || err == EXDEV || err == EMLINK || err == ENOTSUP) {
            std::error_code ec;
            fs::copy_file(original, kept, fs::copy_options::none, ec);
            if (!ec) {
                syncFile(kept);
                return kept;
            }
            throw fs::filesystem_error("copy", original, kept, ec);
        }
        failWith("link", kept, err);
    }
}

// Writes the file's replacement into its temporary (fill), checks and
// syncs it, runs beforeSwap, and renames it over the file; any failure
// removes the temporary and leaves the file as it was. Kill tests stop it
// between its steps.
template <class Fill, class BeforeSwap>
void replaceThrough(const fs::path &original, const fs::path &temporary, const Fill &fill, const BeforeSwap &beforeSwap)
{
    makeTemporary(temporary);
    copyStep();
    try {
        fill();
        copyStep();
        const IntegrityReport check = checkDatabase(temporary);
        if (!check.ok)
            throw Error(temporary, {},
                QStringLiteral("the copy is not sound: %1").arg(check.problems.join(QLatin1Char('\n'))),
                damageCode(check));
        syncFile(temporary);
        copyStep();
        beforeSwap();
        // Atomic on one file system: the original is replaced whole or not at all.
        std::error_code ec;
        fs::rename(temporary, original, ec);
        if (ec)
            throw Error(original, {},
                QStringLiteral("cannot be replaced by its copy: %1").arg(QString::fromStdString(ec.message())),
                systemCode(ec.value()));
    } catch (...) {
        removeTemporary(temporary);
        throw;
    }
    copyStep();
    syncFolder(original.parent_path());
    copyStep();
    // The sign now names the file itself: it goes.
    std::error_code ec;
    fs::remove(temporarySign(temporary), ec);
}

} // namespace

fs::path temporarySign(const fs::path &temporary)
{
    return temporary.parent_path() / (kSignPrefix + temporary.filename().string());
}

bool isTemporarySign(const fs::path &file)
{
    return file.filename().string().starts_with(kSignPrefix);
}

TemporaryState temporaryState(const fs::path &temporary)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(temporary, ec);
    if (!fs::exists(st))
        return TemporaryState::None;
    if (!fs::is_regular_file(st))
        return TemporaryState::Foreign;
    if (const QByteArray identity = text::diskIdentity(AT_FDCWD, temporary.c_str(), AT_SYMLINK_NOFOLLOW);
        !identity.isEmpty()
        && text::smallFileBytes(temporarySign(temporary), 512, false) == signOf(temporary, identity))
        return TemporaryState::Ours;
    return fs::file_size(temporary, ec) == 0 && !ec ? TemporaryState::Empty : TemporaryState::Foreign;
}

bool removeTemporary(const fs::path &temporary)
{
    const TemporaryState state = temporaryState(temporary);
    if (state == TemporaryState::Foreign)
        return false;
    std::error_code ec;
    if (state != TemporaryState::None) {
        // A write into the copy cut short leaves its journal: ours too.
        fs::remove(fs::path(temporary.string() + "-journal"), ec);
        fs::remove(temporary, ec);
    }
    // The sign last: a kill before leaves the temporary still known as ours.
    fs::remove(temporarySign(temporary), ec);
    return true;
}

std::vector<fs::path> signedTemporaries(const fs::path &folder)
{
    // Every opening looks at the company's folder: one listing, no path made for a name.
    std::vector<fs::path> out;
    std::error_code ec;
    const std::size_t prefix = std::strlen(kSignPrefix);
    for (const text::FolderEntry &e : text::folderEntries(folder, ec))
        if (e.name.size() > prefix && e.name.starts_with(kSignPrefix))
            out.push_back(folder / e.name.substr(prefix));
    return out;
}

IntegrityReport checkDatabase(const fs::path &file)
{
    try {
        Database db = Database::open(file);
        return integrityOf(db);
    } catch (const Error &e) {
        IntegrityReport report;
        report.problems << e.message();
        report.code = e.code();
        return report;
    }
}

void compactDatabase(const fs::path &source, const fs::path &target)
{
    const fs::path src = text::resolvePath(source);
    if (text::pathExists(target))
        throw Error(target, {}, QStringLiteral("the file to be made exists already"), kExistsCode);
    const auto refuse = [&](const IntegrityReport &check) {
        if (!check.ok)
            throw Error(target, {},
                QStringLiteral("the compacted copy is not sound: %1").arg(check.problems.join(QLatin1Char('\n'))),
                damageCode(check));
    };
    try {
        // A file without free pages is copied as it stands, far quicker
        // than the engine writing every table and index of it afresh; the
        // bytes are checked where the source is already read, under the
        // lock the copy was taken under.
        if (!copyWhenCompact(src, target, [&](Database &db) { refuse(integrityOf(db)); })) {
            vacuumInto(src, target);
            refuse(checkDatabase(target));
        }
        syncFile(target);
    } catch (...) {
        std::error_code ec;
        fs::remove(target, ec);
        throw;
    }
}

void compactInPlace(
    const fs::path &file, const fs::path &temporaryName, const std::function<void(const fs::path &copy)> &beforeCheck)
{
    const fs::path original = text::resolvePath(file);
    const fs::path copy = original.parent_path() / temporaryName.filename();
    // A copy left by an earlier run cut short before its swap.
    if (!removeTemporary(copy))
        throw inTheWay(copy);
    replaceThrough(
        original, copy,
        [&] {
            vacuumInto(original, copy);
            if (beforeCheck) {
                copyStep();
                beforeCheck(copy);
            }
        },
        [] {});
}

fs::path repairTemporary(const fs::path &file)
{
    return fs::path(file.string() + ".repair");
}

RepairResult repairDatabase(const fs::path &file)
{
    RepairResult result;
    const fs::path original = text::resolvePath(file);
    const IntegrityReport before = checkDatabase(original);
    if (before.ok)
        return result;
    result.wasDamaged = true;
    result.problems = before.problems;
    result.code = before.code;

    const fs::path copy = repairTemporary(original);
    if (!removeTemporary(copy)) {
        result.inTheWay = copy;
        return result;
    }
    try {
        replaceThrough(
            original, copy, [&] { vacuumInto(original, copy); },
            [&] {
                result.kept = keepDamaged(original);
                syncFolder(original.parent_path());
            });
    } catch (const Error &e) {
        result.problems << e.message();
        if (e.code())
            result.code = e.code();
        return result;
    } catch (const fs::filesystem_error &e) {
        result.problems << QString::fromLocal8Bit(e.what());
        return result;
    }
    result.repaired = true;
    return result;
}

} // namespace dao
