/*
 * Loads, saves and deletes the open year's rows of table Otras. Loading opens Comptes.mdb
 * directly, while saving and deleting pass a callback to the shared register helpers, which hand
 * it the databases to work on. Deleting also brings in tesorer, because movements there refer to
 * accounts by number.
 */
#include "registers/other_accounts.h"

#include "platform/dao/recordset.h"
#include "registers/register_db.h"

namespace registers {

namespace {

std::filesystem::path comptes(const store::YearContext &ctx)
{
    return db::yearFile(ctx, "Comptes.mdb");
}

} // namespace

std::optional<OtherAccount> loadOtherAccount(const store::YearContext &ctx, qint32 Compte)
{
    dao::Database file = dao::Database::open(comptes(ctx));
    dao::Recordset rs = file.openRecordset(
        QStringLiteral("SELECT * FROM Otras WHERE Compte = ?"), dao::RecordsetType::Snapshot, {Compte});
    // An unknown number gives no account, not a blank one whose Compte of 0 would mean new.
    if (rs.eof())
        return std::nullopt;
    return OtherAccount {static_cast<qint32>(rs[QStringLiteral("Compte")].toLong()),
        rs[QStringLiteral("NomCompte")].toString(), rs[QStringLiteral("Saldo")].toCurrency(),
        rs[QStringLiteral("Tipus")].toString(), static_cast<qint32>(rs[QStringLiteral("Grup")].toLong()),
        rs[QStringLiteral("NomGrup")].toString()};
}

SaveResult saveOtherAccount(const store::YearContext &ctx, const OtherAccount &account, bool isNew)
{
    using db::DbFile;
    if (account.NomCompte.isEmpty())
        return db::refusedSave(6654);
    if (account.NomGrup.isEmpty())
        return db::refusedSave(9302);
    return db::saveTogether(ctx, {{DbFile::Comptes}}, [&](store::YearDatabases &dbs, SaveResult &r) {
        const QString otras = dbs.table(DbFile::Comptes, u"Otras");
        // Only a new account is checked, so a change may give an account a description another one
        // has.
        if (isNew
            && db::anyRow(
                dbs.db(), QStringLiteral("SELECT 1 FROM %1 WHERE NomCompte = ?").arg(otras), {account.NomCompte})) {
            r = db::refusedSave(6843);
            return;
        }
        // Both statements take the five values in the same order, Grup to Tipus; the update's last
        // mark is Compte, passed apart. The insert leaves Compte out, so the record's 0 is never
        // written as a number.
        db::writeRecord(dbs.db(), r, isNew,
            QStringLiteral("INSERT INTO %1 (Grup, NomGrup, NomCompte, Saldo, Tipus) VALUES (?, ?, ?, ?, ?)").arg(otras),
            QStringLiteral("UPDATE %1 SET Grup = ?, NomGrup = ?, NomCompte = ?, Saldo = ?, Tipus = ? WHERE Compte = ?")
                .arg(otras),
            {account.Grup, account.NomGrup, account.NomCompte, account.Saldo, account.Tipus}, account.Compte);
    });
}

// Either check refuses: account 7 stays while a movimientos row has cuenta = 7, or an
// otros_movimientos row has 7 in either of its two account columns.
DeleteResult deleteOtherAccount(const store::YearContext &ctx, qint32 Compte)
{
    using db::DbFile;
    // An other movement between two other accounts has no movimientos row:
    // its own row is all that names them.
    return db::deleteUnlessReferenced(ctx, {{DbFile::Comptes}, {DbFile::tesorer}},
        {
            {DbFile::tesorer, QStringLiteral("movimientos"), QStringLiteral("cuenta = ?"), 6653},
            {DbFile::tesorer, QStringLiteral("otros_movimientos"),
                QStringLiteral("? IN (cta_sale_otra, cta_entra_otra)"), kOtherMovementsRefusal},
        },
        Compte, [&](store::YearDatabases &dbs) {
            return db::execute(dbs.db(),
                QStringLiteral("DELETE FROM %1 WHERE Compte = ?").arg(dbs.table(DbFile::Comptes, u"Otras")), {Compte});
        });
}

} // namespace registers
