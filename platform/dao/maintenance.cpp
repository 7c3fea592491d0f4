#include "platform/dao/maintenance.h"

#include "platform/dao/connection.h"
#include "platform/dao/recordset.h"
#include "platform/text/paths.h"

using text::pathText;

namespace fs = std::filesystem;

namespace dao {

namespace {

void removeQuietly(const fs::path &p)
{
    std::error_code ec;
    fs::remove(p, ec);
    fs::remove(fs::path(p.string() + "-journal"), ec);
}

// VACUUM INTO writes a fresh, compact file from what the source holds.
void vacuumInto(const fs::path &source, const fs::path &target)
{
    Database db = Database::open(source);
    db.execute(QStringLiteral("VACUUM INTO ?"), {pathText(target)});
}

} // namespace

IntegrityReport checkDatabase(const fs::path &file)
{
    IntegrityReport report;
    try {
        Database db = Database::open(file);
        Recordset rs = db.openRecordset(QStringLiteral("PRAGMA integrity_check"));
        for (; !rs.eof(); rs.moveNext())
            report.problems << rs.field(0).toString();
        report.ok = report.problems == QStringList {QStringLiteral("ok")};
        if (report.ok)
            report.problems.clear();
    } catch (const Error &e) {
        report.ok = false;
        report.problems << e.message();
        report.code = e.code();
    }
    return report;
}

void compactDatabase(const fs::path &source, const fs::path &target)
{
    const fs::path src = text::resolvePath(source);
    if (text::pathExists(target))
        throw Error(target, {}, QStringLiteral("el fichero de destino ya existe"));
    try {
        vacuumInto(src, target);
    } catch (...) {
        removeQuietly(target);
        throw;
    }
    const IntegrityReport check = checkDatabase(target);
    if (!check.ok) {
        removeQuietly(target);
        throw Error(target, {},
            QStringLiteral("la copia compactada no es correcta: %1").arg(check.problems.join(QLatin1Char('\n'))));
    }
}

void compactInPlace(const fs::path &file, const fs::path &temporaryName)
{
    const fs::path original = text::resolvePath(file);
    const fs::path copy = original.parent_path() / temporaryName.filename();
    if (fs::exists(copy))
        removeQuietly(copy); // a copy left by an earlier run that failed before the swap
    compactDatabase(original, copy);
    std::error_code ec;
    fs::rename(copy, original, ec); // atomic on one file system: the original is replaced whole or not at all
    if (ec) {
        removeQuietly(copy);
        throw Error(original, {},
            QStringLiteral("no se puede sustituir por la copia compactada: %1")
                .arg(QString::fromStdString(ec.message())));
    }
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

    const fs::path copy = fs::path(original.string() + ".repair");
    const fs::path kept = fs::path(original.string() + ".damaged");
    removeQuietly(copy);
    try {
        vacuumInto(original, copy);
    } catch (const Error &e) {
        removeQuietly(copy);
        result.problems << e.message();
        result.code = e.code();
        return result;
    }
    if (!checkDatabase(copy).ok) {
        removeQuietly(copy);
        return result;
    }
    std::error_code ec;
    removeQuietly(kept);
    fs::copy_file(original, kept, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(copy, original, ec);
    if (ec) {
        removeQuietly(copy);
        result.problems << QString::fromStdString(ec.message());
        return result;
    }
    result.repaired = true;
    return result;
}

} // namespace dao
