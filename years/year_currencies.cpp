#include "years/year_currencies.h"

#include "platform/text/item_file.h"
#include "platform/text/kept_by_content.h"
#include "shell/common/amounts.h"
#include "shell/settings/settings_files.h"
#include "store/carried_currencies.h"
#include "years/fiscal_year.h"

#include <algorithm>
#include <string>

namespace shell {

namespace {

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

YearCurrencies::YearCurrencies(const std::filesystem::path &companyDir, const QString &year, bool wholeUnits)
    : m_companyDir(companyDir)
    , m_openYear(year)
    , m_openWholeUnits(wholeUnits)
{
}

YearCurrencies::YearCurrencies(const std::filesystem::path &companyDir)
    : m_companyDir(companyDir)
    , m_openWholeUnits(false)
{
}

void YearCurrencies::know(const QString &year, bool wholeUnits)
{
    m_seen[year] = wholeUnits;
}

std::optional<bool> YearCurrencies::wholeUnits(const QString &year)
{
    if (!m_openYear.isEmpty() && year == m_openYear)
        return m_openWholeUnits;
    auto seen = m_seen.find(year);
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

text::Currency YearCurrencies::inYear(text::Currency amount, const QString &year)
{
    return converts(year) ? fromOtherCurrency(amount, !m_openWholeUnits) : amount;
}

text::Currency YearCurrencies::ofInvoice(
    text::Currency movement, const std::optional<text::Currency> &recorded, const QString &year)
{
    return recorded ? *recorded : inYear(movement, year);
}

text::Currency YearCurrencies::ofInvoice(
    text::Currency movement, const std::optional<text::Currency> &recorded, const QString &year, const QString &heldBy)
{
    return recorded ? *recorded : between(movement, heldBy, year);
}

text::Currency YearCurrencies::between(text::Currency amount, const QString &from, const QString &to)
{
    const std::optional<bool> toWhole = conversion(from, to);
    return toWhole ? fromOtherCurrency(amount, *toWhole) : amount;
}

std::optional<bool> YearCurrencies::conversion(const QString &from, const QString &to)
{
    if (from == to)
        return std::nullopt;
    const std::optional<bool> fromWhole = wholeUnits(from), toWhole = wholeUnits(to);
    if (!fromWhole || !toWhole || *fromWhole == *toWhole)
        return std::nullopt;
    return toWhole;
}

namespace {

// What each year's settings file said of its currency.
text::KeptByContent<std::optional<bool>> &keptCurrencies()
{
    static text::KeptByContent<std::optional<bool>> k;
    return k;
}

// The currency a year's settings name: nullopt where they name none.
std::optional<bool> currencyOf(const std::optional<YearSettings> &s)
{
    if (s && !s->currency.isEmpty())
        return isPesetas(s->currency);
    return std::nullopt;
}

// Whether the year's settings file names pesetas; nullopt when it names no
// currency, is missing or cannot be read.
std::optional<bool> settingsCurrency(const std::filesystem::path &companyDir, const QString &year)
{
    // The name the program writes; any other spelling is read afresh every time.
    const std::string file = (companyDir / (year + QStringLiteral(".DAT")).toStdString()).native();
    // A damaged settings file names no currency: the list may still tell.
    return text::readKept(
        keptCurrencies(), file,
        [&](const QByteArray &bytes) {
            try {
                return currencyOf(yearSettingsOf(bytes, file));
            } catch (const text::ItemFileError &) {
                return std::optional<bool>();
            }
        },
        [&] {
            try {
                return currencyOf(readYearSettings(companyDir, year));
            } catch (const text::ItemFileError &) {
                return std::optional<bool>();
            }
        });
}

} // namespace

std::optional<bool> YearCurrencies::read(const QString &year)
{
    // The year names a file of the company folder: four digits, nothing else.
    if (!isYearText(year))
        return std::nullopt;
    if (const std::optional<bool> whole = settingsCurrency(m_companyDir, year))
        return whole;
    // The entry as the list stands: a currency, not which years the company
    // has (a list read short names fewer, never another currency).
    try {
        for (const YearEntry &e : readYearList(m_companyDir))
            if (e.year == year && !e.currency.isEmpty())
                return isPesetas(e.currency);
    } catch (const text::ItemFileError &) {
    }
    // A year never made here: what the import that brought its rows noted.
    if (!m_carried) {
        try {
            m_carried = store::carriedCurrencies(m_companyDir);
        } catch (const dao::Error &) {
            // An unreadable portfolio tells nothing, as a damaged settings file.
            m_carried.emplace();
        }
    }
    if (const auto noted = m_carried->find(year); noted != m_carried->end() && !noted->second.isEmpty())
        return isPesetas(noted->second);
    return std::nullopt;
}

namespace {

// A movement's D - H as its invoice counts it.
QString countedOne(const QString &m, bool recorded, std::optional<bool> conversion)
{
    const QString amount = QStringLiteral("(coalesce(%1.D, 0) - coalesce(%1.H, 0))").arg(m);
    const QString converted = conversion
        ? QStringLiteral("other_currency(%1, %2)").arg(amount, QLatin1String(*conversion ? "1" : "0"))
        : amount;
    return recorded ? QStringLiteral("coalesce(%1.ImporteFra, %2)").arg(m, converted) : converted;
}

} // namespace

QString countedSum(store::InvoiceSide side, const QString &m, bool recorded, std::optional<bool> conversion)
{
    return QStringLiteral("%1coalesce(sum(%2), 0)")
        .arg(QLatin1String(side == store::InvoiceSide::Issued ? "" : "-"), countedOne(m, recorded, conversion));
}

QString convertedCount(const QString &m, bool recorded, std::optional<bool> conversion)
{
    if (!conversion)
        return QStringLiteral("0");
    return recorded ? QStringLiteral("count(*) - count(%1.ImporteFra)").arg(m) : QStringLiteral("count(*)");
}

void convertingIn(dao::Database &db)
{
    const QString name = QStringLiteral("other_currency");
    if (db.hasFunction(name))
        return;
    db.createFunction(name, 2, [](const std::vector<dao::Value> &args) {
        if (args[0].isNull())
            return dao::Value();
        return dao::Value(fromOtherCurrency(args[0].toCurrency(), args[1].toLong() != 0));
    });
}

PortfolioSums portfolioSums(dao::Database &db, const QString &table, const QString &where, const dao::Params &params,
    YearCurrencies &currencies)
{
    std::map<qint64, PortfolioSums> sums
        = portfolioSumsBy(db, table, QStringLiteral("NULL"), where, params, currencies);
    return sums.empty() ? PortfolioSums() : sums.begin()->second;
}

std::map<qint64, PortfolioSums> portfolioSumsBy(dao::Database &db, const QString &table, const QString &group,
    const QString &where, const dao::Params &params, YearCurrencies &currencies)
{
    std::map<qint64, PortfolioSums> sums;
    std::map<qint64, std::map<QString, text::Currency>> byYear;
    // A constant key left out of the GROUP BY: with it the engine sorts
    // every row, without it it walks the year's index.
    const QString by
        = group == QLatin1String("NULL") ? QStringLiteral("Ejercicio") : group + QStringLiteral(", Ejercicio");
    dao::Statement years = db.prepare(QStringLiteral("SELECT %3, Ejercicio, count(*), sum(Total), sum(Pendiente) "
                                                     "FROM %1 WHERE %2 GROUP BY %4")
                                          .arg(table, where, group, by));
    years.bind(params);
    while (years.next()) {
        const qint64 key = years.column(0).toLong();
        sums[key].rows += years.column(2).toLong();
        // A sum over rows whose amounts are all missing is Null: nothing owed.
        const auto amount
            = [&](int c) { return years.column(c).isNull() ? text::Currency() : years.column(c).toCurrency(); };
        byYear[key][years.column(1).toString()] += amount(3) - amount(4);
    }
    for (auto &[key, s] : sums)
        s.owed = owedOver(byYear[key], currencies);
    return sums;
}

text::Currency owedOver(const std::map<QString, text::Currency> &byYear, YearCurrencies &currencies)
{
    text::Currency out;
    for (const auto &[year, owed] : byYear)
        out += currencies.shown(owed, year);
    return out;
}

QString currencyName(bool wholeUnits)
{
    return strings::str(wholeUnits ? 1476 : 1477);
}

QString currencyText(bool wholeUnits)
{
    return wholeUnits ? QStringLiteral("Ptes.") : QStringLiteral("Euros");
}

} // namespace shell
