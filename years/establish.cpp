// The years that follow no year yet take their openings as carried, as
// they stand: at an opening, and before a step moves a year's rows from
// another year's window.
#include "years/carry.h"

#include "platform/dao/backup.h"
#include "platform/dao/database.h"
#include "platform/text/paths.h"
#include "store/closes_moved.h"
#include "store/company_years.h"
#include "store/file_marks.h"
#include "years/carry_rows.h"
#include "years/fiscal_year.h"
#include "years/older.h"
#include "years/record.h"
#include "years/year_currencies.h"

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

namespace shell {

namespace fs = std::filesystem;
using store::InvoiceSide;

namespace {

constexpr InvoiceSide kSides[] {InvoiceSide::Issued, InvoiceSide::Received};

fs::path recordOf(const fs::path &companyDir)
{
    return text::resolvePath(companyDir / "cartera.mdb");
}

// What the record keeps of years the company does not have: a year gone
// between two of its years that its going left unjoined is joined now, and
// whatever is left of a year that went, or was never made, goes, with its
// notes. Under the company's lock.
void sweepRecord(const fs::path &cartera, const std::vector<QString> &years)
{
    const QString main = QStringLiteral("main");
    const auto ours = [&](const QString &y) { return std::find(years.begin(), years.end(), y) != years.end(); };
    dao::Database db = dao::Database::open(cartera);
    dao::Transaction t(db);
    if (recordKept(db, main)) {
        for (int passes = 0; passes < 64; ++passes) {
            bool joined = false;
            for (const InvoiceSide side : kSides)
                for (const auto &[year, before] : followedYears(db, main, side))
                    if (ours(year) && !ours(before) && before < year) {
                        joinAcross(db, main, before);
                        joined = true;
                        break;
                    }
            if (!joined)
                break;
        }
        std::set<QString> strays;
        for (const InvoiceSide side : kSides)
            for (const auto &[year, before] : followedYears(db, main, side))
                if (!ours(year))
                    strays.insert(year);
        for (const QString &year : strays)
            forgetFollowing(db, main, year);
    }
    store::dropClosesMovedBut(db, main, years);
    t.commit();
}

// What `year` closes now, party by party, as `after` (away) is to take its
// openings as carried from it once back, each party to be found again then.
// Throws SaveRefused, dao::Error.
std::vector<CarryRows> closesAsTheyStand(const fs::path &companyDir, const QString &year, const QString &after)
{
    std::vector<CarryRows> out;
    YearCurrencies currencies(companyDir);
    for (const PartyKind kind : {PartyKind::Client, PartyKind::Supplier}) {
        const LedgerCloses closes
            = ledgerCloses(store::YearContext::forYear(lookedAtFor(companyDir, year)), kind, nullptr);
        CarryRows rows;
        for (const auto &[party, close] : closes.parties)
            if (close.amount != text::Currency()) {
                const text::Currency carried = currencies.between(close.amount, year, after);
                rows[{yearKept(year), party}] = {close.amount, kFindAgain, carried, 0, kFindAgain, carried};
            }
        addNobodys(rows, closes, [&](const text::Currency &c) { return currencies.between(c, year, after); });
        out.push_back(std::move(rows));
    }
    return out;
}

// Written (db's main the company's record) as what `after` follows `year` from.
void keepClosesAsTheyStand(dao::Database &db, const fs::path &companyDir, const QString &year, const QString &after,
    const std::vector<CarryRows> &rows)
{
    const QString main = QStringLiteral("main");
    const bool whole = YearCurrencies(companyDir).wholeUnits(after).value_or(false);
    for (std::size_t s = 0; s < rows.size() && s < 2; ++s) {
        if (followsOf(db, main, kSides[s], after))
            continue;
        startFollowing(db, main, kSides[s], after, year, whole, std::nullopt);
        CarriedWriter write(db, main, kSides[s], after);
        for (const auto &[key, row] : rows[s])
            write.write(key, row);
        sealCarried(db, main, kSides[s], after);
    }
}

// Whether the record keeps anything for the sweep, or the older build's
// record is still to be read: an opening takes the company's lock only then.
bool recordToMend(const fs::path &cartera, const std::vector<QString> &years)
{
    const QString main = QStringLiteral("main");
    dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
    if (!recordKept(db, main) || !store::closesMovedKept(db, main))
        return true;
    for (const QStringView table :
        {QStringView(u"ejercicios_por_traer"), kOlderGoneTable, kOlderLeavingTable, kOlderUnknownTable})
        if (db.tableExists(table.toString())
            && !db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table.toString())).isNull())
            return true;
    const auto ours = [&](const QString &y) { return std::find(years.begin(), years.end(), y) != years.end(); };
    for (const InvoiceSide side : kSides)
        for (const auto &[year, before] : followedYears(db, main, side))
            if (!ours(year) || !ours(before))
                return true;
    for (const store::MovedClose &n : store::closesMoved(db, main))
        if (!ours(n.year))
            return true;
    return false;
}

} // namespace

void establishCarries(const fs::path &companyDir)
{
    const fs::path cartera = recordOf(companyDir);
    if (!text::pathExists(cartera))
        return;
    YearsInPlace look(companyDir);
    const std::vector<QString> years = look.listed().value_or(std::vector<QString> {});
    const auto after = [&](const QString &year) {
        std::optional<QString> out;
        for (const QString &y : years)
            if (y > year && (!out || y < *out))
                out = y;
        return out;
    };
    // The years whose year after follows no year on a side: the year right
    // after, or one a step noted to take its openings as they stand.
    std::vector<std::pair<QString, QString>> lacking;
    {
        dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
        std::map<QString, QString> followed[2];
        for (int s = 0; s < 2; ++s)
            followed[s] = followedYears(db, QStringLiteral("main"), kSides[s]);
        std::set<QString> asked;
        for (const store::MovedClose &n : store::closesMoved(db, QStringLiteral("main")))
            if (n.party == store::kPartsToTake)
                asked.insert(n.year);
        for (const QString &year : years) {
            const std::optional<QString> next = after(year);
            if (!next || (*next != store::yearFrom(year, 1) && !asked.count(year)))
                continue;
            if (!followed[0].count(*next) || !followed[1].count(*next))
                lacking.emplace_back(year, *next);
        }
    }
    if (lacking.empty())
        return;
    // Where only the year after is away, what the year closes now is what
    // it takes its openings as carried from once back: what is typed into
    // the year meanwhile moves them.
    std::vector<std::tuple<QString, QString, std::vector<CarryRows>>> kept;
    for (const auto &[year, next] : lacking)
        if (!look(next) && look(year))
            try {
                kept.emplace_back(year, next, closesAsTheyStand(companyDir, year, next));
            } catch (const SaveRefused &) {
            } catch (const dao::Error &) {
                // Unread: the year after takes its openings as they stand when back.
            }
    {
        dao::Database db = dao::Database::open(cartera);
        dao::Transaction t(db);
        if (!store::closesMovedKept(db, QStringLiteral("main")))
            store::createClosesMoved(db, QStringLiteral("main"));
        for (const auto &[year, next] : lacking)
            for (const InvoiceSide side : kSides)
                store::noteClosesMoved(db, QStringLiteral("main"), side, year, store::kPartsToTake);
        for (const auto &[year, next, rows] : kept)
            keepClosesAsTheyStand(db, companyDir, year, next, rows);
        t.commit();
    }
    reckonYearsBack(companyDir);
}

void reckonYearsBack(const fs::path &companyDir)
{
    const fs::path cartera = recordOf(companyDir);
    if (!text::pathExists(cartera))
        return;
    std::vector<QString> pending;
    {
        dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
        for (const store::MovedClose &n : store::closesMoved(db, QStringLiteral("main")))
            if (n.party == store::kPartsToTake && std::find(pending.begin(), pending.end(), n.year) == pending.end())
                pending.push_back(n.year);
    }
    // Latest year first: a year takes its openings as carried from what the
    // year before it closes as it stands, before what was typed into an
    // earlier year meanwhile moves that close and is carried on.
    std::sort(pending.begin(), pending.end(), std::greater<>());
    YearsInPlace look(companyDir);
    for (const QString &year : pending) {
        try {
            if (!look.has(year))
                continue;
            std::optional<QString> after;
            for (const QString &y : look.years())
                if (y > year && (!after || y < *after))
                    after = y;
            if (!after || !look(year) || !look(*after))
                continue; // left until both are back
            std::vector<store::MovedClose> notes;
            {
                dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
                for (const InvoiceSide side : kSides)
                    for (store::MovedClose &n : store::closesMovedOf(db, QStringLiteral("main"), year, side))
                        notes.push_back(std::move(n));
            }
            carryYearAsTheyStand(companyDir, year, *after, notes);
        } catch (const text::ItemFileError &) {
            return;
        } catch (const SaveRefused &) {
            // A year it needs cannot be read: left for later.
        } catch (const dao::Error &) {
        }
    }
}

void startCarrying(const fs::path &companyDir)
{
    const fs::path cartera = recordOf(companyDir);
    if (!text::pathExists(cartera))
        return;
    std::vector<QString> years;
    try {
        years = listedYears(companyDir);
    } catch (const text::ItemFileError &) {
        return; // a list that is no answer mends nothing
    }
    if (recordToMend(cartera, years)) {
        const dao::FolderLock company(companyDir);
        // An older build's record, in the years' own files, read in first.
        readOlderRecord(companyDir);
        {
            dao::Database db = dao::Database::open(cartera);
            dao::Transaction t(db);
            store::createClosesMoved(db, QStringLiteral("main"));
            t.commit();
        }
        sweepRecord(cartera, listedYears(companyDir));
    }
    establishCarries(companyDir);
}

} // namespace shell
