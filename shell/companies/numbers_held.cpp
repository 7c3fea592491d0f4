#include "shell/companies/numbers_held.h"

#include "shell/companies/other_years.h"
#include "store/year_databases.h"

#include <algorithm>

namespace shell {

using store::DbFile;

NumbersHeld numbersHeld(store::YearDatabases &dbs, OtherYears *others, store::InvoiceSide side, const QString &year)
{
    NumbersHeld out;
    if (!dbs.has(DbFile::cartera))
        return out;
    dao::Database &db = dbs.db();
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");
    const bool ownTreasury = dbs.has(DbFile::tesorer);
    const QString movimientos = ownTreasury ? dbs.table(DbFile::tesorer, u"movimientos") : QString();
    // A treasury of the older layout (a folder put back from before its
    // upgrade) holds its own year's movements alone.
    const bool withYear = ownTreasury && store::movementsCarryYear(db, dbs.schema(DbFile::tesorer));
    out.highest = store::highestPortfolioNumber(db, cartera, side, year);
    if (ownTreasury)
        out.highest = std::max(out.highest, store::highestInvoiceNumber(db, movimientos, side, year, year, withYear));
    if (others)
        out.highest = std::max(out.highest, others->highestNumber(side, year));
    out.holds = [&db, cartera, movimientos, ownTreasury, withYear, others, side, year](qint32 number) {
        return store::portfolioHoldsNumber(db, cartera, side, year, number)
            || (ownTreasury && store::holdsInvoiceNumber(db, movimientos, side, year, number, year, withYear))
            || (others && others->holdsNumber(side, year, number));
    };
    return out;
}

qint32 pastNumbersHeld(qint32 candidate, const NumbersHeld &held, const std::function<qint32(qint32)> &next)
{
    qint32 n = next(candidate);
    while (n <= held.highest && held.holds && held.holds(n))
        n = next(n + 1);
    return n;
}

} // namespace shell
