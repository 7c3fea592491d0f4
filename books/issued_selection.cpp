/*
 * Defines the stored query that selects issued journal rows and turns its sums into report
 * formulas. The control flows from the statement text to the saved query, then from the query's
 * sums per rate to pairs of slot and formula text. The totals read whatever SelIVAr was last
 * defined as, so CREA_SelIVAr must run first for the wanted period and series.
 */
#include "books/issued_selection.h"

#include "books/month_range.h"
#include "books/rate_sums.h"

#include "platform/dao/database.h"
#include "platform/report/crystal.h"
#include "shell/common/amounts.h"

namespace books {

namespace fs = std::filesystem;

QString selIVArStatement(int year, const IssuedSelection &choice)
{
    const QString conditions = seriesConditions(choice.series, choice.cls);
    const QString withholding = choice.withholding ? QStringLiteral(" and ret <>0 ") : QString();
    const auto [from, to] = periodDates(year, choice.first, choice.last);
    // The filters are joined on after arg has run, so a percent sign in them is not taken for a
    // placeholder.
    return QStringLiteral("Select * from Diari where data between %1 AND %2 AND Debe_Haber='D' ")
               .arg(dao::sqlLiteral(from), dao::sqlLiteral(to))
        + conditions + withholding;
}

void CREA_SelIVAr(const fs::path &yearDir, int year, const IssuedSelection &choice)
{
    dao::Database db = dao::Database::open(llibreFile(yearDir));
    // Deletion and creation share one transaction: if creating throws, t ends uncommitted and the
    // deletion is undone with it.
    dao::Transaction t(db);
    db.deleteQueryDef(QStringLiteral("SelIVAr"));
    db.createQueryDef(QStringLiteral("SelIVAr"), selIVArStatement(year, choice));
    t.commit();
}

IssuedRateTotals rateTotals(const fs::path &yearDir, const std::array<Currency, 3> &IVAVendes)
{
    const RateColumnSums sums = sumsPerRate(yearDir, QStringLiteral("SelIVAr"),
        {QStringLiteral("BaseIVA"), QStringLiteral("IVA"), QStringLiteral("REC")}, IVAVendes);
    // The indexes follow the column order requested above: base, VAT, surcharge.
    const auto rateSums = [](const std::vector<Currency> &s) { return RateSums {s[0], s[1], s[2]}; };
    IssuedRateTotals out;
    for (std::size_t k = 0; k < 3; ++k)
        out.rates[k] = rateSums(sums.atRate[k]);
    // Only the base decides: bases of 100 and -100 at other rates cancel out and leave no
    // remainder.
    if (!sums.rest[0].isZero())
        out.remainder = rateSums(sums.rest);
    return out;
}

QString rateLabel(Currency rate)
{
    return shell::plainNumber(rate);
}

std::vector<std::pair<int, QString>> rateFormulas(const IssuedRateTotals &totals,
    const std::array<Currency, 3> &IVAVendes, const std::array<Currency, 3> &RecarrecEquiv, bool wholeUnits)
{
    // Amounts follow wholeUnits; rates do not, so a rate of 21 gives ivar1='21 %' either way.
    const auto amount = [wholeUnits](const QString &name, Currency v) { return totalFormula(name, v, wholeUnits); };
    const auto rate = [](const QString &name, Currency v) {
        return name + QStringLiteral("='") + rateLabel(v) + QStringLiteral(" %'");
    };
    std::vector<std::pair<int, QString>> out;
    for (std::size_t k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        // Five slots per rate, starting at 4, 9 and 14.
        const int slot = 4 + 5 * int(k);
        const RateSums &s = totals.rates[k];
        out.emplace_back(slot, amount(QStringLiteral("base") + n, s.base));
        out.emplace_back(slot + 1, amount(QStringLiteral("iva") + n, s.vat));
        out.emplace_back(slot + 2, rate(QStringLiteral("ivar") + n, IVAVendes[k]));
        // The surcharge rate is only a label: the surcharge amounts were grouped by the VAT rate
        // of the same index.
        out.emplace_back(slot + 3, rate(QStringLiteral("rer") + n, RecarrecEquiv[k]));
        // Slot 18 belongs to another formula: the third surcharge total sits in 40.
        out.emplace_back(k < 2 ? slot + 4 : 40, amount(QStringLiteral("rec") + n, s.surcharge));
    }
    // The remainder may mix several rates, so its labels read "dif" instead of a number.
    if (totals.remainder) {
        const RateSums &s = *totals.remainder;
        out.emplace_back(41, amount(QStringLiteral("base4"), s.base));
        out.emplace_back(42, QStringLiteral("ivar4='dif %'"));
        out.emplace_back(43, amount(QStringLiteral("iva4"), s.vat));
        out.emplace_back(44, amount(QStringLiteral("rec4"), s.surcharge));
        out.emplace_back(45, QStringLiteral("rer4='dif %'"));
    }
    return out;
}

void TOTALS_IVAr(report::Crystal &control, const fs::path &yearDir, const std::array<Currency, 3> &IVAVendes,
    const std::array<Currency, 3> &RecarrecEquiv)
{
    // The sums are complete before the first setFormula, so a failed read leaves the control's
    // formulas untouched.
    for (const auto &[slot, text] :
        rateFormulas(rateTotals(yearDir, IVAVendes), IVAVendes, RecarrecEquiv, control.wholeUnits()))
        control.setFormula(slot, text);
}

} // namespace books
