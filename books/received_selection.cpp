/*
 * Defines which journal rows a received book shows and turns their sums per VAT rate into report
 * formulas. The choice becomes one SQL statement stored in LLibre.mdb as SelIVAs; the totals are
 * then grouped over that stored query, so they cover exactly the rows it selects. It must
 * therefore be defined for the current choice before totals are asked for.
 */
#include "books/received_selection.h"

#include "books/issued_selection.h"
#include "books/month_range.h"
#include "books/rate_sums.h"

#include "platform/dao/database.h"
#include "platform/report/crystal.h"

namespace books {

namespace fs = std::filesystem;

QString selIVAsStatement(int year, bool shop, const ReceivedSelection &choice)
{
    QString conditions;
    if (choice.vatRows)
        conditions += QStringLiteral(" and OrdreIVAs <> 0");
    // The shop branch assigns where the other appends, which drops the OrdreIVAs condition set
    // above. Series and class conditions are added afterwards and so apply in both cases.
    if (choice.investments) {
        // A shop's investments book takes its group whole.
        if (shop)
            conditions = QStringLiteral(" and Grup=20 ");
        else
            conditions += QStringLiteral(" and Grup=20 ");
    }
    conditions += seriesConditions(choice.series, choice.cls);
    const QString withholding = choice.withholding ? QStringLiteral(" and ret <>0 ") : QString();
    // BETWEEN takes in both ends: months 1 to 3 select from 1 January to 31 March.
    const auto [from, to] = periodDates(year, choice.first, choice.last);
    return QStringLiteral("Select * from Diari where data between %1 AND %2 AND Debe_Haber='H'")
               .arg(dao::sqlLiteral(from), dao::sqlLiteral(to))
        + conditions + withholding + QStringLiteral(" order by data asc, descripcio asc, apunt asc");
}

void CREA_SelIVAs(const fs::path &yearDir, int year, bool shop, const ReceivedSelection &choice)
{
    dao::Database db = dao::Database::open(llibreFile(yearDir));
    // Deleting and creating commit together, so a failure between them does not leave the file
    // without the query.
    dao::Transaction t(db);
    db.deleteQueryDef(QStringLiteral("SelIVAs"));
    db.createQueryDef(QStringLiteral("SelIVAs"), selIVAsStatement(year, shop, choice));
    t.commit();
}

ReceivedRateTotals receivedRateTotals(const fs::path &yearDir, const std::array<Currency, 4> &IVACompres)
{
    // The column order fixes the indexes used below: 0 is the base, 1 the VAT.
    const RateColumnSums sums = sumsPerRate(
        yearDir, QStringLiteral("SelIVAs"), {QStringLiteral("BaseIVA"), QStringLiteral("IVA")}, IVACompres);
    ReceivedRateTotals out;
    for (std::size_t k = 0; k < 4; ++k)
        out.rates[k] = {sums.atRate[k][0], sums.atRate[k][1]};
    if (!sums.rest[0].isZero())
        out.remainder = VatSums {sums.rest[0], sums.rest[1]};
    return out;
}

std::vector<std::pair<int, QString>> receivedRateFormulas(
    const ReceivedRateTotals &totals, const std::array<Currency, 4> &IVACompres, bool wholeUnits)
{
    const auto amount = [wholeUnits](const QString &name, Currency v) { return totalFormula(name, v, wholeUnits); };
    std::vector<std::pair<int, QString>> out;
    for (std::size_t k = 0; k < 4; ++k) {
        const QString n = QString::number(k + 1);
        // Three slots a rate: the first takes 4, 5 and 6, the fourth 13, 14 and 15, ending just
        // before the titles that prepareReceivedBook puts at 16.
        const int slot = 4 + 3 * int(k);
        out.emplace_back(slot,
            QStringLiteral("txtbase") + n + QStringLiteral("='") + rateLabel(IVACompres[k]) + QStringLiteral(" %'"));
        out.emplace_back(slot + 1, amount(QStringLiteral("base") + n, totals.rates[k].base));
        out.emplace_back(slot + 2, amount(QStringLiteral("quota") + n, totals.rates[k].vat));
    }
    // The remainder goes after slot 39, the last one prepareReceivedBook fills itself; without a
    // remainder these three are not set.
    if (totals.remainder) {
        out.emplace_back(40, QStringLiteral("txtbase5='dif. %'"));
        out.emplace_back(41, amount(QStringLiteral("base5"), totals.remainder->base));
        out.emplace_back(42, amount(QStringLiteral("quota5"), totals.remainder->vat));
    }
    return out;
}

void TOTALS_IVAs(report::Crystal &control, const fs::path &yearDir, const std::array<Currency, 4> &IVACompres)
{
    for (const auto &[slot, text] :
        receivedRateFormulas(receivedRateTotals(yearDir, IVACompres), IVACompres, control.wholeUnits()))
        control.setFormula(slot, text);
}

} // namespace books
