#include "shell/common/document_numbers.h"

#include "shell/common/document_kind.h"
#include "shell/common/state.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/text/paths.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

// The year as the counter rows and documents hold it (a Long); a year text
// that is no number still compares, and simply matches nothing.
dao::Value yearValue(const QString &year)
{
    bool ok = false;
    const qlonglong n = year.trimmed().toLongLong(&ok);
    return ok ? dao::Value(n) : dao::Value(year);
}

} // namespace

bool isDocumentKind(const QString &kind)
{
    return kindOfStoredWord(kind).has_value();
}

qint64 nextDocumentNumber(
    const fs::path &companyDir, const QString &year, const QString &kind, store::Failures *failures)
{
    if (!isDocumentKind(kind))
        return 0;
    try {
        const fs::path file = text::resolvePath(companyDir / "fact.mdb");
        if (!text::pathExists(file)) // opening would make an empty one
            throw dao::Error(file, {}, QStringLiteral("la empresa no tiene base de datos de facturación"));
        dao::Database db = dao::Database::open(file);
        const dao::Value ejercicio = yearValue(year);
        dao::Recordset counter
            = db.openRecordset(QStringLiteral("SELECT * FROM Numeracion_Documentos WHERE Ejercicio = ?"),
                dao::RecordsetType::Snapshot, {ejercicio});
        qint64 candidate = counter.eof() ? 1 : counter.field(kind).toLong() + 1;
        counter.close();
        // kind is one of the five column names, checked above: safe to name in the statement.
        dao::Statement held = db.prepare(
            QStringLiteral("SELECT %1 FROM documentos WHERE %1 = ? AND Ejercicio = ?").arg(dao::sqlName(kind)));
        for (;;) {
            held.bind({dao::Value(candidate), ejercicio});
            const bool found = held.next();
            held.reset();
            if (!found)
                break;
            ++candidate;
        }
        return candidate;
    } catch (const std::exception &e) {
        // A candidate not checked against the saved documents could be one of theirs.
        if (failures)
            failures->push_back(
                {QStringLiteral("Seguent_Numero_Document"), QString::fromUtf8(e.what()), std::current_exception()});
        return 0;
    }
}

qint64 Seguent_Numero_Document(const QString &kind, store::Failures *failures)
{
    const OpenCompany &company = app().company;
    if (company.DirExercici.empty())
        return 0;
    return nextDocumentNumber(company.companyDir(), app().year.Exercici, kind, failures);
}

} // namespace shell
