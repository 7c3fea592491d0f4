#include "registers/cash_accounts.h"

#include "platform/dao/recordset.h"
#include "registers/register_db.h"

namespace registers {

namespace {

std::filesystem::path tesorer(const store::YearContext &ctx)
{
    return db::yearFile(ctx, "tesorer.mdb");
}

} // namespace

std::vector<ListLine> cashAccountLines(const store::YearContext &ctx)
{
    return db::listLines(tesorer(ctx), QStringLiteral("SELECT Id, entidad FROM entidades ORDER BY entidad ASC"), true);
}

std::optional<CashAccount> loadCashAccount(const store::YearContext &ctx, qint32 Id)
{
    dao::Database file = dao::Database::open(tesorer(ctx));
    dao::Recordset rs = file.openRecordset(
        QStringLiteral("SELECT * FROM entidades WHERE Id = ?"), dao::RecordsetType::Snapshot, {Id});
    if (rs.eof())
        return std::nullopt;
    return CashAccount {static_cast<qint32>(rs[QStringLiteral("Id")].toLong()),
        rs[QStringLiteral("entidad")].toString(), rs[QStringLiteral("ccc")].toString(),
        rs[QStringLiteral("Saldo")].toCurrency(), static_cast<qint32>(rs[QStringLiteral("Grup")].toLong())};
}

SaveResult saveCashAccount(const store::YearContext &ctx, const CashAccount &account, bool isNew)
{
    if (account.entidad.isEmpty())
        return db::refusedSave(6654);
    return db::guardedSave([&](SaveResult &r) {
        if (isNew
            && db::anyRow(
                tesorer(ctx), QStringLiteral("SELECT 1 FROM entidades WHERE entidad = ?"), {account.entidad})) {
            r = db::refusedSave(6843);
            return;
        }
        dao::Database file = dao::Database::open(tesorer(ctx));
        db::writeRecord(file, r, isNew,
            QStringLiteral("INSERT INTO entidades (Grup, entidad, ccc, Saldo) VALUES (?, ?, ?, ?)"),
            QStringLiteral("UPDATE entidades SET Grup = ?, entidad = ?, ccc = ?, Saldo = ? WHERE Id = ?"),
            {account.Grup, account.entidad, account.ccc, account.Saldo}, account.Id);
    });
}

DeleteResult deleteCashAccount(const store::YearContext &ctx, qint32 Id)
{
    return db::deleteUnlessReferenced(
        {{tesorer(ctx), QStringLiteral("SELECT 1 FROM movimientos WHERE entidad = ?"), 6653}}, Id,
        [&] { return db::execute(tesorer(ctx), QStringLiteral("DELETE FROM entidades WHERE Id = ?"), {Id}); });
}

} // namespace registers
