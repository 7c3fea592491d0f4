#include "queries/collection.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "shell/lookups.h"
#include "store/year_databases.h"

namespace queries {

std::optional<qint32> issuedInvoiceMovementAccount(const store::YearContext &ctx, qint32 frasOut, qint32 client)
{
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, store::DbFile::tesorer));
    const dao::Value v = db.scalar(
        QStringLiteral("select entidad from movimientos where FrasOut = ? and cliente = ? order by Id limit 1"),
        {frasOut, client});
    if (v.isNull())
        return std::nullopt;
    return static_cast<qint32>(v.toLong());
}

Collection issuedCollection(const store::YearContext &ctx, qint32 frasOut, qint32 client, const QString &year)
{
    Collection c;
    if (const std::optional<qint32> account = issuedInvoiceMovementAccount(ctx, frasOut, client))
        c.account = shell::Nom_Entitat(*account, ctx.yearDir);
    // A movement whose account is gone counts as none, as the name says nothing.
    if (c.account.isEmpty())
        return c;
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, store::DbFile::cartera));
    const dao::Value row = db.scalar(
        QStringLiteral("select Id from cartera where FrasOut = ? and Ejercicio = ? limit 1"), {frasOut, year});
    c.state = row.isNull() ? CollectionState::InFull : CollectionState::InPart;
    return c;
}

QString collectionText(const Collection &c)
{
    switch (c.state) {
    case CollectionState::InPart:
        return strings::str(6705) + QLatin1Char(' ') + c.account;
    case CollectionState::InFull:
        return strings::str(6677) + QLatin1Char(' ') + c.account;
    case CollectionState::Pending:
        break;
    }
    return strings::str(6676);
}

} // namespace queries
