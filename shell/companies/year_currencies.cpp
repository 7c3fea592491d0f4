/*
 * Works out whether a year keeps whole units and adds up portfolio rows of several years in the
 * open year's currency. wholeUnits() answers for the open year from the context and for another
 * through read(); converts() and shown() rest on that answer. portfolioSums() takes its grouped
 * query's sums for years that need no conversion and sends the others through a second query, row
 * by row.
 */
#include "shell/companies/year_currencies.h"

#include "platform/text/item_file.h"
#include "shell/common/amounts.h"
#include "shell/companies/fiscal_year.h"
#include "shell/settings/settings_files.h"

namespace shell {

namespace {

// The currency is judged by OpenYear's own rule, on a passing object with just its Moneda set.
bool isPesetas(const QString &currency)
{
    OpenYear y;
    y.Moneda = currency;
    return y.wholeUnits();
}

} // namespace

YearCurrencies::YearCurrencies(const store::YearContext &ctx)
    : m_companyDir(ctx.companyDir)
    , m_openYear(ctx.year())
    , m_openWholeUnits(ctx.wholeUnits)
{
}

std::optional<bool> YearCurrencies::wholeUnits(const QString &year)
{
    if (year == m_openYear)
        return m_openWholeUnits;
    auto seen = m_seen.find(year);
    // A nullopt is kept as well, so a year that neither file tells is not looked for again by this
    // object.
    if (seen == m_seen.end())
        seen = m_seen.emplace(year, read(year)).first;
    return seen->second;
}

bool YearCurrencies::converts(const QString &year)
{
    const std::optional<bool> whole = wholeUnits(year);
    return whole && *whole != m_openWholeUnits;
}

text::Currency YearCurrencies::shown(text::Currency amount, const QString &year)
{
    return converts(year) ? fromOtherCurrency(amount, m_openWholeUnits) : amount;
}

std::optional<bool> YearCurrencies::read(const QString &year)
{
    // The year names a file of the company folder: four digits, nothing else.
    if (!isYearText(year))
        return std::nullopt;
    try {
        if (const std::optional<YearSettings> s = readYearSettings(m_companyDir, year); s && !s->currency.isEmpty())
            return isPesetas(s->currency);
    } catch (const text::ItemFileError &) {
        // A damaged settings file: the list may still tell.
    }
    try {
        for (const YearEntry &e : readYearList(m_companyDir))
            if (e.year == year && !e.currency.isEmpty())
                return isPesetas(e.currency);
    } catch (const text::ItemFileError &) {
    }
    return std::nullopt;
}

PortfolioSums portfolioSums(dao::Database &db, const QString &table, const QString &where, const dao::Params &params,
    YearCurrencies &currencies)
{
    PortfolioSums sums;
    // A year of the open year's currency summed as it stands; one of the
    // other's read row by row, to convert each amount.
    std::vector<QString> converted;
    {
        dao::Statement years = db.prepare(
            QStringLiteral("SELECT Ejercicio, count(*), sum(Total), sum(Pendiente) FROM %1 WHERE %2 GROUP BY Ejercicio")
                .arg(table, where));
        years.bind(params);
        while (years.next()) {
            const QString year = years.column(0).toString();
            // Rounding forbids converting the group's sum: two amounts that come to 1.6 each are
            // shown as 2 and 2, 4 in all, while their sum of 3.2 would give 3.
            if (currencies.converts(year)) {
                converted.push_back(year);
                continue;
            }
            sums.rows += years.column(1).toLong();
            sums.Total += years.column(2).toCurrency();
            sums.Pendiente += years.column(3).toCurrency();
        }
    }
    if (converted.empty())
        return sums;
    // Without the brackets an OR inside where would bind looser than the AND, and rows of other
    // years would be counted again.
    dao::Statement rows
        = db.prepare(QStringLiteral("SELECT Total, Pendiente FROM %1 WHERE (%2) AND Ejercicio = ?").arg(table, where));
    for (const QString &year : converted) {
        dao::Params yearParams = params;
        // The year goes last, its placeholder coming after those of where.
        yearParams.emplace_back(year);
        rows.bind(yearParams);
        while (rows.next()) {
            ++sums.rows;
            sums.Total += currencies.shown(rows.column(0).toCurrency(), year);
            sums.Pendiente += currencies.shown(rows.column(1).toCurrency(), year);
        }
        rows.reset();
    }
    return sums;
}

} // namespace shell
