// The currency each fiscal year of a company keeps, and the amounts of
// several years told in the currency of the year that shows them: the
// portfolio holds every year's rows, and a company's older years may keep
// pesetas where its later ones keep euros.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "store/store_context.h"

#include <QString>

#include <filesystem>
#include <map>
#include <optional>

namespace shell {

class YearCurrencies {
public:
    // The amounts are told in the open year's currency (ctx.wholeUnits).
    explicit YearCurrencies(const store::YearContext &ctx);
    // The same for year, which keeps whole pesetas when wholeUnits: a year
    // being made, whose settings file is not written yet.
    YearCurrencies(const std::filesystem::path &companyDir, const QString &year, bool wholeUnits);

    // Whether the year keeps whole pesetas, read once a year: from its
    // settings file (<year>.DAT), else from its entry in the year list, both
    // in the company folder, so a year whose folder is away still tells it.
    // nullopt when neither does (no year, a year never listed, a damaged file).
    std::optional<bool> wholeUnits(const QString &year);

    // An amount of the year in the open year's currency: as it stands when the
    // year keeps the same one, or when its currency cannot be told (the open
    // year's taken for it, as every amount without a year always was); else
    // converted at the fixed rate and rounded as the open year rounds.
    text::Currency shown(text::Currency amount, const QString &year);
    // The other way: an amount of the open year in the currency of year, as
    // it stands or converted and rounded as that year rounds.
    text::Currency inYear(text::Currency amount, const QString &year);
    // Whether shown() and inYear() convert the year's amounts.
    bool converts(const QString &year);

    // What a movement of the open year (its D - H, in the open year's
    // currency) counts for of its invoice of year, in that year's currency:
    // the figure it recorded when it was written (its ImporteFra), else its
    // amount as that year takes it (inYear). A collection or payment in full
    // takes the whole outstanding, which its amount converted back may miss
    // by a unit: only the recorded figure gives back exactly what it took.
    text::Currency ofInvoice(
        text::Currency movement, const std::optional<text::Currency> &recorded, const QString &year);

private:
    std::optional<bool> read(const QString &year);

    std::filesystem::path m_companyDir;
    QString m_openYear;
    bool m_openWholeUnits;
    std::map<QString, std::optional<bool>> m_seen;
};

// Total and Pendiente of the portfolio rows that where selects (table: the
// portfolio table as the connection names it), summed over every year, each
// amount in the open year's currency: a year kept in the other currency has
// each row's amounts converted, as a list of its rows shows them, and then
// summed, so the sums are those of the amounts shown. Throws dao::Error.
struct PortfolioSums {
    qint64 rows = 0;
    text::Currency Total, Pendiente;
};
PortfolioSums portfolioSums(dao::Database &db, const QString &table, const QString &where, const dao::Params &params,
    YearCurrencies &currencies);
// The same for each value of the field group (a party): one sum a value.
std::map<qint64, PortfolioSums> portfolioSumsBy(dao::Database &db, const QString &table, const QString &group,
    const QString &where, const dao::Params &params, YearCurrencies &currencies);

} // namespace shell
