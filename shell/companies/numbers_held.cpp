#include "shell/companies/numbers_held.h"

#include "shell/companies/other_years.h"
#include "store/movement_holders.h"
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
    // The other years' numbers as the record notes them, read in this
    // transaction; where it cannot tell, nothing else is read first.
    std::optional<qint32> recorded;
    if (!others) {
        const QString schema = dbs.schema(DbFile::cartera);
        std::filesystem::path file;
        for (const dao::Database::FileOfConnection &f : db.files())
            if (f.schema == schema)
                file = f.file;
        recorded = store::recordedHighest(db, schema, file, side == store::InvoiceSide::Issued, year);
        if (!recorded)
            throw OtherYearsNeeded {};
        out.recorded = *recorded;
    }
    out.highest = store::highestPortfolioNumber(db, cartera, side, year);
    if (ownTreasury)
        out.highest = std::max(out.highest, store::highestInvoiceNumber(db, movimientos, side, year, year, withYear));
    if (others)
        out.highest = std::max(out.highest, others->highestNumber(side, year));
    out.holds = [&db, cartera, movimientos, ownTreasury, withYear, others, recorded, side, year](qint32 number) {
        if (store::portfolioHoldsNumber(db, cartera, side, year, number)
            || (ownTreasury && store::holdsInvoiceNumber(db, movimientos, side, year, number, year, withYear)))
            return true;
        if (others)
            return others->holdsNumber(side, year, number);
        if (number <= *recorded)
            throw OtherYearsNeeded {};
        return false;
    };
    return out;
}

qint32 pastNumbersHeld(qint32 candidate, const NumbersHeld &held, const std::function<qint32(qint32)> &next)
{
    qint32 n = next(candidate);
    while (n <= std::max(held.highest, held.recorded) && held.holds && held.holds(n))
        n = next(n + 1);
    return n;
}

qint32 pastHighestHeld(qint32 candidate, const NumbersHeld &held)
{
    // Past the other years' numbers where only the record tells them: their treasuries may hold fewer.
    if (candidate <= held.recorded)
        throw OtherYearsNeeded {};
    return std::max(candidate, held.highest + 1);
}

} // namespace shell
