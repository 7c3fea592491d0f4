#include "shell/companies/numbers_held.h"

#include "platform/dao/database.h"
#include "platform/text/paths.h"
#include "shell/companies/other_years.h"
#include "store/file_marks.h"
#include "store/movement_holders.h"
#include "store/year_databases.h"
#include "years/fiscal_year.h"

#include <algorithm>
#include <map>
#include <utility>

namespace shell {

using store::DbFile;

namespace fs = std::filesystem;

namespace {

// The listed years but open whose treasury the record in schema (read
// there, inside the step's transaction) does not know as it stands now: the
// mark in its header is not the one the record keeps or, where the record
// keeps none, the file is not as the last opening read it. A treasury put in
// place by hand since (copied over, moved over, from another installation)
// may hold movements the record never noted: only reading it tells. Only
// headers are read, each from the file standing at its path now. A year
// without a treasury there is left out. nullopt where the year list cannot
// be read.
std::optional<std::vector<QString>> treasuriesUnknown(
    dao::Database &db, const QString &schema, const fs::path &companyDir, const QString &open, const OtherYears *others)
{
    YearsInPlace look(companyDir);
    const std::optional<std::vector<QString>> &listed = look.listed();
    if (!listed)
        return std::nullopt;
    const char *name = store::kMarkedFiles[0];
    const std::optional<std::map<QString, std::uint32_t>> marks
        = store::marksKeptOf(db, schema, QString::fromLatin1(name));
    // Read only where a treasury carries no mark.
    std::optional<std::map<QString, QString>> stamps;
    bool stampsLooked = false;
    std::vector<QString> out;
    for (const QString &year : *listed) {
        if (year == open || (others && others->holdsTreasuryOf(year)))
            continue;
        const fs::path file = companyDir / year.toStdString() / name;
        std::optional<dao::FileHeader> header = dao::headerKept(file);
        if (!header)
            header = dao::headerKept(text::resolvePath(file));
        if (!header)
            continue;
        const auto kept = marks ? marks->find(year) : std::map<QString, std::uint32_t>::const_iterator();
        if (marks && kept != marks->end() && kept->second != 0) {
            if (header->contentMark != kept->second)
                out.push_back(year);
            continue;
        }
        // A file of an older build, never marked since: known by its stamp as the last opening read it.
        if (!std::exchange(stampsLooked, true))
            stamps = store::stampsRead(db, schema);
        const auto read = stamps ? stamps->find(year) : std::map<QString, QString>::const_iterator();
        if (!stamps || read == stamps->end() || read->second != store::treasuryStamp(*header))
            out.push_back(year);
    }
    return out;
}

} // namespace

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
    const bool issued = side == store::InvoiceSide::Issued;
    const QString schema = dbs.schema(DbFile::cartera);
    fs::path file;
    for (const dao::Database::FileOfConnection &f : db.files())
        if (f.schema == schema)
            file = f.file;
    const fs::path companyDir = file.parent_path();
    // The other years' numbers as the record notes them, read in this
    // transaction; where it cannot tell, nothing else is read first.
    std::optional<qint32> recorded;
    if (!others) {
        recorded = store::recordedHighest(db, schema, file, issued, year);
        if (!recorded)
            throw OtherYearsNeeded {};
        out.recorded = *recorded;
    }
    // The record stands for the treasuries not read only where it knows
    // them as they are now; one put in place by hand since is read, with
    // every other year's, as the record's word on which years hold what
    // does not reach it.
    const std::optional<std::vector<QString>> unknown = treasuriesUnknown(db, schema, companyDir, year, others);
    if ((!others || !others->readsEveryYear()) && (!unknown || !unknown->empty()))
        throw OtherYearsNeeded {true};
    // A year away holds, for all that can be told, every number up to what
    // the record notes of it; where neither its treasury nor the record can
    // tell, no number is given.
    qint32 away = 0;
    if (others)
        for (const QString &holder : others->awayInStep()) {
            std::optional<qint32> noted;
            if (unknown && std::find(unknown->begin(), unknown->end(), holder) == unknown->end())
                noted = store::recordedHighestOf(db, schema, file, issued, year, holder);
            if (!noted)
                refuseForYearAway(companyDir, holder);
            away = std::max(away, *noted);
        }
    out.highest = std::max(away, store::highestPortfolioNumber(db, cartera, side, year));
    if (ownTreasury)
        out.highest = std::max(out.highest, store::highestInvoiceNumber(db, movimientos, side, year, year, withYear));
    if (others)
        out.highest = std::max(out.highest, others->highestNumber(side, year));
    out.holds = [&db, cartera, movimientos, ownTreasury, withYear, others, recorded, away, side, year](qint32 number) {
        if (number <= away || store::portfolioHoldsNumber(db, cartera, side, year, number)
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
