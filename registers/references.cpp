/*
 * Reads, saves and deletes the rows of the Referencias table in the company's fact.mdb. The two
 * reads open the file directly and let a dao::Error out to the caller. The save and the delete
 * hand their SQL to register_db, which runs it in one transaction and turns such an error into a
 * Failed result.
 */
#include "registers/references.h"

#include "platform/dao/recordset.h"
#include "platform/text/paths.h"
#include "registers/register_db.h"

namespace registers {

namespace {

std::filesystem::path fact(const store::YearContext &ctx)
{
    return db::companyFile(ctx, "fact.mdb");
}

} // namespace

std::vector<shell::ListItem> referenceLines(const store::YearContext &ctx)
{
    // Tested before the open, so a company without the file gets an empty list and no error;
    // loadReference makes no such test.
    if (!text::pathExists(fact(ctx)))
        return {};
    std::vector<shell::ListItem> lines;
    dao::Database file = dao::Database::open(fact(ctx));
    for (dao::Recordset rs
         = file.openRecordset(QStringLiteral("SELECT Id, Referencia FROM Referencias ORDER BY Referencia ASC, Id ASC"));
         !rs.eof(); rs.moveNext())
        lines.push_back({static_cast<qint32>(rs.field(0).toLong()), rs.field(1).toString()});
    return lines;
}

std::optional<Reference> loadReference(const store::YearContext &ctx, qint32 Id)
{
    dao::Database file = dao::Database::open(fact(ctx));
    dao::Recordset rs = file.openRecordset(
        QStringLiteral("SELECT * FROM Referencias WHERE Id = ?"), dao::RecordsetType::Snapshot, {Id});
    // No row with this Id is an ordinary answer, told apart from a failed read, which throws.
    if (rs.eof())
        return std::nullopt;
    return Reference {static_cast<qint32>(rs[QStringLiteral("Id")].toLong()),
        rs[QStringLiteral("Referencia")].toString(), rs[QStringLiteral("Descripcion")].toString(),
        rs[QStringLiteral("Precio")].toCurrency()};
}

SaveResult saveReference(const store::YearContext &ctx, const Reference &reference, bool isNew)
{
    using db::DbFile;
    if (reference.Referencia.isEmpty() || reference.Descripcion.isEmpty())
        return db::refusedSave(7000);
    return db::saveTogether(ctx, {{DbFile::fact}}, [&](store::YearDatabases &dbs, SaveResult &r) {
        const QString referencias = dbs.table(DbFile::fact, u"Referencias");
        // Asked only for a new reference: the query leaves no Id out, so on a change the row's own
        // text would match and refuse a save that keeps it.
        if (isNew
            && db::anyRow(dbs.db(), QStringLiteral("SELECT 1 FROM %1 WHERE Referencia = ?").arg(referencias),
                {reference.Referencia})) {
            r = db::refusedSave(6843);
            return;
        }
        // The three values stand in the order of the placeholders in both statements; writeRecord
        // adds the Id as the fourth for the update, and the insert leaves it unused.
        db::writeRecord(dbs.db(), r, isNew,
            QStringLiteral("INSERT INTO %1 (Referencia, Descripcion, Precio) VALUES (?, ?, ?)").arg(referencias),
            QStringLiteral("UPDATE %1 SET Referencia = ?, Descripcion = ?, Precio = ? WHERE Id = ?").arg(referencias),
            {reference.Referencia, reference.Descripcion, reference.Precio}, reference.Id);
    });
}

DeleteResult deleteReference(const store::YearContext &ctx, qint32 Id)
{
    using db::DbFile;
    return db::deleteUnlessReferenced(ctx, {{DbFile::fact}}, {}, Id, [&](store::YearDatabases &dbs) {
        return db::execute(
            dbs.db(), QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(dbs.table(DbFile::fact, u"Referencias")), {Id});
    });
}

} // namespace registers
