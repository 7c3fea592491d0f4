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

std::vector<ListLine> otherAccountLines(const store::YearContext &ctx)
{
    return db::listLines(
        comptes(ctx), QStringLiteral("SELECT Compte, NomCompte FROM Otras ORDER BY NomCompte ASC"), true);
}

std::optional<OtherAccount> loadOtherAccount(const store::YearContext &ctx, qint32 Compte)
{
    dao::Database file = dao::Database::open(comptes(ctx));
    dao::Recordset rs = file.openRecordset(
        QStringLiteral("SELECT * FROM Otras WHERE Compte = ?"), dao::RecordsetType::Snapshot, {Compte});
    if (rs.eof())
        return std::nullopt;
    return OtherAccount {static_cast<qint32>(rs[QStringLiteral("Compte")].toLong()),
        rs[QStringLiteral("NomCompte")].toString(), rs[QStringLiteral("Saldo")].toCurrency(),
        rs[QStringLiteral("Tipus")].toString(), static_cast<qint32>(rs[QStringLiteral("Grup")].toLong()),
        rs[QStringLiteral("NomGrup")].toString()};
}

SaveResult saveOtherAccount(const store::YearContext &ctx, const OtherAccount &account, bool isNew)
{
    if (account.NomCompte.isEmpty())
        return db::refusedSave(6654);
    if (account.NomGrup.isEmpty())
        return db::refusedSave(9302);
    return db::guardedSave([&](SaveResult &r) {
        if (isNew
            && db::anyRow(
                comptes(ctx), QStringLiteral("SELECT 1 FROM Otras WHERE NomCompte = ?"), {account.NomCompte})) {
            r = db::refusedSave(6843);
            return;
        }
        dao::Database file = dao::Database::open(comptes(ctx));
        db::writeRecord(file, r, isNew,
            QStringLiteral("INSERT INTO Otras (Grup, NomGrup, NomCompte, Saldo, Tipus) VALUES (?, ?, ?, ?, ?)"),
            QStringLiteral(
                "UPDATE Otras SET Grup = ?, NomGrup = ?, NomCompte = ?, Saldo = ?, Tipus = ? WHERE Compte = ?"),
            {account.Grup, account.NomGrup, account.NomCompte, account.Saldo, account.Tipus}, account.Compte);
    });
}

DeleteResult deleteOtherAccount(const store::YearContext &ctx, qint32 Compte)
{
    return db::deleteUnlessReferenced(
        {{db::yearFile(ctx, "tesorer.mdb"), QStringLiteral("SELECT 1 FROM movimientos WHERE cuenta = ?"), 6653}},
        Compte,
        [&] { return db::execute(comptes(ctx), QStringLiteral("DELETE FROM Otras WHERE Compte = ?"), {Compte}); });
}

} // namespace registers
