/*
 * Finds the next number for a billing document and makes the counter row it starts from.
 * Seguent_Numero_Document() supplies the open company and year, nextDocumentNumber() opens
 * fact.mdb and turns an error into 0, and nextFreeNumber() searches on the connection it is given.
 * The search claims nothing, so two calls with no save between them can give the same number.
 */
#include "shell/common/document_numbers.h"

#include "shell/common/state.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/text/paths.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

QString tableIn(const QString &schema, const char *name)
{
    return dao::sqlName(schema) + u'.' + QLatin1String(name);
}

} // namespace

// Spaces around a number are dropped, so " 2024 " becomes 2024; a text that does not parse is kept
// as it came, untrimmed.
dao::Value documentYear(const QString &year)
{
    bool ok = false;
    const qlonglong n = year.trimmed().toLongLong(&ok);
    return ok ? dao::Value(n) : dao::Value(year);
}

void ensureCounterRow(dao::Database &db, const QString &factSchema, const dao::Value &year)
{
    const QString table = tableIn(factSchema, "Numeracion_Documentos");
    // Counted first, so that a second call for the same year adds no second row.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Ejercicio = ?").arg(table), {year}).toLong() == 0)
        db.execute(QStringLiteral("INSERT INTO %1 (Ejercicio) VALUES (?)").arg(table), {year});
}

qint64 nextFreeNumber(dao::Database &db, const QString &factSchema, const dao::Value &year, DocumentKind kind)
{
    // A column name cannot be bound as a parameter, so it goes into the SQL text, quoted by
    // sqlName().
    const QString column = dao::sqlName(storedWord(kind));
    const auto table = [&factSchema](const char *name) { return tableIn(factSchema, name); };
    const dao::Value counter = db.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE Ejercicio = ?").arg(column, table("Numeracion_Documentos")), {year});
    // With the counter at 7 and documents 8 and 9 saved, 8 and 9 are found held and 10 is
    // returned.
    qint64 candidate = counter.toLong() + 1;
    dao::Statement held = db.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? AND Ejercicio = ?").arg(column, table("documentos")));
    for (;;) {
        held.bind({dao::Value(candidate), year});
        const bool found = held.next();
        // Reset on each pass, found or not, so that the statement can be bound again to the next
        // candidate.
        held.reset();
        if (!found)
            return candidate;
        ++candidate;
    }
}

qint64 nextDocumentNumber(const fs::path &companyDir, const QString &year, DocumentKind kind, store::Failures *failures)
{
    try {
        const fs::path file = text::resolvePath(companyDir / "fact.mdb");
        if (!text::pathExists(file)) // opening would make an empty one
            throw dao::Error::missingFile(file);
        dao::Database db = dao::Database::open(file);
        return nextFreeNumber(db, QStringLiteral("main"), documentYear(year), kind);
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
    const std::optional<DocumentKind> k = kindOfStoredWord(kind);
    const OpenCompany &company = app().company;
    // These cases give 0 without an entry in failures, unlike a database error.
    if (!k || company.DirExercici.empty())
        return 0;
    return nextDocumentNumber(company.companyDir(), app().year.Exercici, *k, failures);
}

} // namespace shell
