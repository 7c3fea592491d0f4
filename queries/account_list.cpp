/*
 * Builds one flat list of account names from six tables of the accounts database, read in a fixed
 * order. Each table's names are gathered first, so an empty table can be left out before any
 * divider is added.
 */
#include "queries/account_list.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "store/year_databases.h"

#include <array>

namespace queries {

QString accountDivider()
{
    return QString(43, QLatin1Char('_'));
}

QStringList receivedAccountNames(const store::YearContext &ctx)
{
    // Purchases, services, personnel, taxes, depreciation, investments; the
    // income and other accounts are no expense.
    static const std::array<const char *, 6> tables {
        "Compres", "Serveis", "Personal", "Tributs", "Amortitzacions", "Inversions"};
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, store::DbFile::Comptes));
    QStringList names;
    for (const char *table : tables) {
        dao::Recordset rs = db.openRecordset(
            QStringLiteral("select NomCompte, Compte from %1 order by NomCompte asc").arg(QLatin1String(table)));
        QStringList group;
        for (; !rs.eof(); rs.moveNext())
            group << rs.field(0).toString();
        if (group.isEmpty())
            continue;
        // The divider goes in front of a group, so none opens or ends the list. Two names, an
        // empty table and one name give 2 + 2 + 1 = 5 entries.
        if (!names.isEmpty())
            names << accountDivider() << QString();
        names << group;
    }
    return names;
}

} // namespace queries
