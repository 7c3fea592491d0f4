// The currency each fiscal year of a company keeps, and the amounts of
// several years told in the currency of the year that shows them: the
// portfolio holds every year's rows, and a company's older years may keep
// pesetas where its later ones keep euros.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "store/invoice_rows.h"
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
    // For steps between other years alone: no year open, each read from its files.
    explicit YearCurrencies(const std::filesystem::path &companyDir);

    // Whether the year keeps whole pesetas, read once a year: from its
    // settings file (<year>.DAT), else from its entry in the year list, both
    // in the company folder, so a year whose folder is away still tells it;
    // else, for a year the company never had whose rows an import brought,
    // from what the import noted of it with them (store/carried_currencies.h).
    // nullopt when none does (no year, a damaged file, a year brought by an
    // older build that noted nothing). What a settings file said is kept
    // between steps, for every YearCurrencies, while the file stands under
    // the stamp it was read at.
    std::optional<bool> wholeUnits(const QString &year);
    // The year's currency as a step has just decided it, before it is noted
    // anywhere: an import that brings the year's rows.
    void know(const QString &year, bool wholeUnits);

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
    // The same for a movement of the year heldBy.
    text::Currency ofInvoice(text::Currency movement, const std::optional<text::Currency> &recorded,
        const QString &year, const QString &heldBy);

    // An amount of the year from in the currency of the year to: as it stands
    // when both keep the same one (or either's cannot be told), else
    // converted at the fixed rate, rounded once as to rounds.
    text::Currency between(text::Currency amount, const QString &from, const QString &to);
    // How an amount of the year from is converted into the currency of the
    // year to: into whole units (true) or cents (false); none when it is
    // taken as it stands.
    std::optional<bool> conversion(const QString &from, const QString &to);

private:
    std::optional<bool> read(const QString &year);

    std::filesystem::path m_companyDir;
    // The currencies noted of the years brought by an import, read once.
    std::optional<std::map<QString, QString>> m_carried;
    QString m_openYear;
    bool m_openWholeUnits;
    std::map<QString, std::optional<bool>> m_seen;
};

// The count of ofInvoice() in a statement over many movements: what the
// movements named m (of one holding year, of invoices of one year) settled
// of their invoice, summed, in the invoice year's currency: collected less
// returns (an issued invoice) or paid (a received one), each movement its
// recorded figure where it has one (recorded: its file has the column), else
// its D - H as conversion() converts it (none: as it stands). A statement
// that converts runs on a connection given convertingIn().
QString countedSum(store::InvoiceSide side, const QString &m, bool recorded, std::optional<bool> conversion);
// How many of them were counted converted, without a recorded figure: each
// may pass what it took by a unit, as a collection in full converted back
// may (see settledAsCounted()).
QString convertedCount(const QString &m, bool recorded, std::optional<bool> conversion);
// Gives db's statements the conversion countedSum() writes, once a connection.
void convertingIn(dao::Database &db);

// What the portfolio rows that where selects still owe (Total - Pendiente;
// table: the portfolio table as the connection names it) over every year,
// in the open year's currency: each year's rows summed in its own currency,
// and a year kept in the other one converted once, its sum as a whole, so a
// year's debt reads as its own books add it up, never a cent off for
// rounding each row apart. Throws dao::Error.
struct PortfolioSums {
    qint64 rows = 0;
    text::Currency owed;
};
PortfolioSums portfolioSums(dao::Database &db, const QString &table, const QString &where, const dao::Params &params,
    YearCurrencies &currencies);
// The same for each value of the field group (a party): one sum a value.
std::map<qint64, PortfolioSums> portfolioSumsBy(dao::Database &db, const QString &table, const QString &group,
    const QString &where, const dao::Params &params, YearCurrencies &currencies);
// What is owed of several years' rows, each year's own sum in its currency
// (by year), in the open year's: each year's sum converted once, then added.
text::Currency owedOver(const std::map<QString, text::Currency> &byYear, YearCurrencies &currencies);

// The currency as the messages name it ("pesetas", "euros"), and as the year list writes it ("Ptes.", "Euros").
QString currencyName(bool wholeUnits);
QString currencyText(bool wholeUnits);

} // namespace shell
