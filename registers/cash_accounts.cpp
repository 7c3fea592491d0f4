/*
 * Keeps the cash and bank accounts in entidades. Loading opens the file itself and reads a
 * snapshot, while saving and deleting hand their SQL to the db helpers, which pass the open
 * databases to the callback. The callbacks ask those databases for the table's name instead of
 * writing it out. A refusal comes back as a message number inside the result.
 */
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

std::optional<CashAccount> loadCashAccount(const store::YearContext &ctx, qint32 Id)
{
    dao::Database file = dao::Database::open(tesorer(ctx));
    dao::Recordset rs = file.openRecordset(
        QStringLiteral("SELECT * FROM entidades WHERE Id = ?"), dao::RecordsetType::Snapshot, {Id});
    // No row with this Id is an ordinary outcome, not an error.
    if (rs.eof())
        return std::nullopt;
    return CashAccount {static_cast<qint32>(rs[QStringLiteral("Id")].toLong()),
        rs[QStringLiteral("entidad")].toString(), rs[QStringLiteral("ccc")].toString(),
        rs[QStringLiteral("Saldo")].toCurrency(), static_cast<qint32>(rs[QStringLiteral("Grup")].toLong())};
}

SaveResult saveCashAccount(const store::YearContext &ctx, const CashAccount &account, bool isNew)
{
    using db::DbFile;
    if (account.entidad.isEmpty())
        return db::refusedSave(6654);
    return db::saveTogether(ctx, {{DbFile::tesorer}}, [&](store::YearDatabases &dbs, SaveResult &r) {
        const QString entidades = dbs.table(DbFile::tesorer, u"entidades");
        // Asked inside the callback, so the look-up and the INSERT work on the same open
        // databases.
        if (isNew
            && db::anyRow(
                dbs.db(), QStringLiteral("SELECT 1 FROM %1 WHERE entidad = ?").arg(entidades), {account.entidad})) {
            r = db::refusedSave(6843);
            return;
        }
        // One list of values serves both statements, so their four columns must stay in the same
        // order. The INSERT leaves Id out; the UPDATE takes it last, from account.Id.
        db::writeRecord(dbs.db(), r, isNew,
            QStringLiteral("INSERT INTO %1 (Grup, entidad, ccc, Saldo) VALUES (?, ?, ?, ?)").arg(entidades),
            QStringLiteral("UPDATE %1 SET Grup = ?, entidad = ?, ccc = ?, Saldo = ? WHERE Id = ?").arg(entidades),
            {account.Grup, account.entidad, account.ccc, account.Saldo}, account.Id);
    });
}

DeleteResult deleteCashAccount(const store::YearContext &ctx, qint32 Id)
{
    using db::DbFile;
    // In movimientos the column entidad holds the account's Id, whereas in entidades it holds the
    // description.
    return db::deleteUnlessReferenced(ctx, {{DbFile::tesorer}},
        {{DbFile::tesorer, QStringLiteral("movimientos"), QStringLiteral("entidad = ?"), 6653}}, Id,
        [&](store::YearDatabases &dbs) {
            return db::execute(dbs.db(),
                QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(dbs.table(DbFile::tesorer, u"entidades")), {Id});
        });
}

} // namespace registers
