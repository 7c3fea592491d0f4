/*
 * Settles whether the amounts of a year known just from imported rows are whole pesetas or euros.
 * carriedCurrenciesUnknown() gathers such years, notes those that can be told and returns the rest
 * to be asked; an answer comes back through answerCarriedCurrency(), which runs
 * noteCarriedAnswer() in a transaction of its own. Both ways of noting look the currency up again
 * inside the writing transaction, so one noted meanwhile stands.
 */
#include "shell/companies/carried_years.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "store/carried_currencies.h"
#include "store/invoice_rows.h"
#include "store/year_databases.h"
#include "store/years_let_go.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"

#include <algorithm>
#include <map>
#include <set>

namespace shell {

namespace {

using store::DbFile;
using strings::str;

// The texts of the question and of what is told around it.
constexpr int CurrencyQuestion = 1471; // %1 the year
constexpr int CurrencyUnknownAtOpening = 1473; // %1 the year
constexpr int CurrencyAnsweredElsewhere = 1474; // %1 the year, %2 its currency's name
constexpr strings::CountedText StagedRowsBack {1504, 1475}; // %1 how many, %2 the year

// The distinct values of a table's year, each found on its index.
std::set<QString> yearsOf(dao::Database &db, const QString &table)
{
    std::set<QString> out;
    // Each round asks for the smallest year above the last one found: rows of 1999, 1999 and 2003
    // take three rounds, giving 1999, 2003 and the end.
    dao::Statement next = db.prepare(QStringLiteral("SELECT min(Ejercicio) FROM %1 WHERE Ejercicio > ?").arg(table));
    QString after;
    for (;;) {
        next.bind({after});
        // min() over no rows still returns one row, holding null, so the null test is what ends
        // the loop.
        if (!next.next() || next.column(0).isNull())
            break;
        after = next.column(0).toString();
        next.reset();
        out.insert(after);
    }
    return out;
}

} // namespace

// The result is false or none, never true, since round amounts do not prove pesetas. 2003 gives
// false, 1999 with an amount of 12.50 gives false, 1999 with round amounts gives none.
std::optional<bool> carriedWholeUnitsTold(const QString &year, bool amountsWithCents)
{
    if (amountsWithCents || !likelyPesetas(year))
        return false;
    return std::nullopt;
}

// 2001 is likely pesetas, 2002 is not. Text that is no number reads as 0 and would count as
// pesetas.
bool likelyPesetas(const QString &year)
{
    return year.toInt() < 2002;
}

QString carriedCurrencyQuestion(const QString &year)
{
    return str(CurrencyQuestion).arg(year);
}

std::vector<QString> carriedCurrenciesUnknown(const store::YearContext &ctx)
{
    std::vector<QString> out;
    // No portfolio, no rows of another year.
    if (!text::pathExists(store::dbFilePath(ctx, DbFile::cartera)))
        return out;
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera}, {DbFile::tesorer});
    dao::Database &db = dbs.db();
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");
    std::set<QString> years;
    std::map<QString, bool> told;
    {
        dao::ReadTransaction read(db);
        years = yearsOf(db, cartera);
        // A treasury of the older layout keeps no invoice's year: its movements are its own year's.
        if (dbs.has(DbFile::tesorer) && store::movementsCarryYear(db, dbs.schema(DbFile::tesorer)))
            for (const QString &year : yearsOf(db, dbs.table(DbFile::tesorer, u"movimientos")))
                years.insert(year);
        const std::vector<QString> listed = listedYears(ctx.companyDir);
        YearCurrencies currencies(ctx);
        // Amounts are stored in ten-thousandths: 12.50 is 125000 and leaves 5000, 300 is 3000000
        // and leaves 0. A year known from treasury movements alone finds no row here, so before
        // 2002 it is left to be asked.
        dao::Statement cents = db.prepare(
            QStringLiteral("SELECT 1 FROM %1 WHERE Ejercicio = ? AND (Total % 10000 <> 0 OR Pendiente % 10000 <> 0 "
                           "OR Temporal % 10000 <> 0) LIMIT 1")
                .arg(cartera));
        for (const QString &year : years) {
            // wholeUnits() counts here by being set, not by its value: a year known to be in euros
            // is skipped as well.
            if (!isYearText(year) || year == ctx.year() || std::find(listed.begin(), listed.end(), year) != listed.end()
                || currencies.wholeUnits(year) || store::isLetGo(db, dbs.schema(DbFile::cartera), year))
                continue;
            cents.bind({year});
            const bool withCents = cents.next();
            cents.reset();
            if (const std::optional<bool> whole = carriedWholeUnitsTold(year, withCents))
                told[year] = *whole;
            else
                out.push_back(year);
        }
        // The read ends before the writing transaction begins on the same connection.
        read.end();
    }
    if (told.empty())
        return out;
    // Told without asking: noted as an import would have, where nothing tells it meanwhile.
    dao::Transaction t(db);
    // Made anew inside the transaction, as what was looked up during the read may be out of date
    // by now.
    YearCurrencies now(ctx.companyDir);
    for (const auto &[year, whole] : told)
        if (!now.wholeUnits(year))
            store::noteCarriedCurrency(db, dbs.schema(DbFile::cartera), year, currencyText(whole));
    t.commit();
    return out;
}

QString currencyUnknownText(const QString &year)
{
    return str(CurrencyUnknownAtOpening).arg(year);
}

CurrencyAnswered answerCarriedCurrency(const store::YearContext &ctx, const QString &year, bool wholeUnits)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera});
    // The writer of the portfolio: no other program notes it, nor stages a row, meanwhile.
    dao::Transaction t(dbs.db());
    const CurrencyAnswered out = noteCarriedAnswer(dbs, ctx.companyDir, year, wholeUnits);
    // Where the currency was known already nothing was written, so there is nothing to commit.
    if (out.noted)
        t.commit();
    return out;
}

// Leaves the commit to the caller. A currency already known is returned as it stands, and neither
// the note nor the rows are touched.
CurrencyAnswered noteCarriedAnswer(
    store::YearDatabases &dbs, const std::filesystem::path &companyDir, const QString &year, bool wholeUnits)
{
    CurrencyAnswered out;
    dao::Database &db = dbs.db();
    out.wholeUnits = YearCurrencies(companyDir).wholeUnits(year);
    if (out.wholeUnits)
        return out;
    store::noteCarriedCurrency(db, dbs.schema(DbFile::cartera), year, currencyText(wholeUnits));
    db.execute(QStringLiteral("UPDATE %1 SET Borrador = 'n', Temporal = 0 WHERE Ejercicio = ? AND Borrador = 's'")
                   .arg(dbs.table(DbFile::cartera, u"cartera")),
        {year});
    // Read straight after the update, before another statement can change the count.
    out.unstaged = db.recordsAffected();
    out.noted = true;
    out.wholeUnits = wholeUnits;
    return out;
}

QString currencyNotedElsewhereText(const QString &year, bool wholeUnits)
{
    return str(CurrencyAnsweredElsewhere).arg(year, currencyName(wholeUnits));
}

// An answer from noteCarriedAnswer() gives at most one of the two paragraphs, since rows go back
// just where the answer was noted.
QString currencyAnsweredText(const QString &year, const CurrencyAnswered &answered)
{
    QStringList out;
    if (!answered.noted && answered.wholeUnits)
        out << currencyNotedElsewhereText(year, *answered.wholeUnits);
    // The count is passed twice: first to choose the wording, then to fill %1.
    if (answered.unstaged > 0)
        out << str(StagedRowsBack, answered.unstaged).arg(answered.unstaged).arg(year);
    return out.join(QStringLiteral("\n\n"));
}

} // namespace shell
