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

std::vector<ListLine> referenceLines(const store::YearContext &ctx)
{
    if (!text::pathExists(fact(ctx)))
        return {};
    return db::listLines(
        fact(ctx), QStringLiteral("SELECT Id, Referencia FROM Referencias ORDER BY Referencia ASC"), false);
}

std::optional<Reference> loadReference(const store::YearContext &ctx, qint32 Id)
{
    dao::Database file = dao::Database::open(fact(ctx));
    dao::Recordset rs = file.openRecordset(
        QStringLiteral("SELECT * FROM Referencias WHERE Id = ?"), dao::RecordsetType::Snapshot, {Id});
    if (rs.eof())
        return std::nullopt;
    return Reference {static_cast<qint32>(rs[QStringLiteral("Id")].toLong()),
        rs[QStringLiteral("Referencia")].toString(), rs[QStringLiteral("Descripcion")].toString(),
        rs[QStringLiteral("Precio")].toCurrency()};
}

SaveResult saveReference(const store::YearContext &ctx, const Reference &reference, bool isNew)
{
    if (reference.Referencia.isEmpty() || reference.Descripcion.isEmpty())
        return db::refusedSave(7000);
    return db::guardedSave([&](SaveResult &r) {
        if (isNew
            && db::anyRow(
                fact(ctx), QStringLiteral("SELECT 1 FROM Referencias WHERE Referencia = ?"), {reference.Referencia})) {
            r = db::refusedSave(6843);
            return;
        }
        dao::Database file = dao::Database::open(fact(ctx));
        db::writeRecord(file, r, isNew,
            QStringLiteral("INSERT INTO Referencias (Referencia, Descripcion, Precio) VALUES (?, ?, ?)"),
            QStringLiteral("UPDATE Referencias SET Referencia = ?, Descripcion = ?, Precio = ? WHERE Id = ?"),
            {reference.Referencia, reference.Descripcion, reference.Precio}, reference.Id);
    });
}

DeleteResult deleteReference(const store::YearContext &ctx, qint32 Id)
{
    return db::deleteUnlessReferenced(
        {}, Id, [&] { return db::execute(fact(ctx), QStringLiteral("DELETE FROM Referencias WHERE Id = ?"), {Id}); });
}

} // namespace registers
