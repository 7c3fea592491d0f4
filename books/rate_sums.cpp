#include "books/rate_sums.h"

#include "platform/dao/database.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"

namespace books {

namespace fs = std::filesystem;
using text::Currency;

fs::path llibreFile(const fs::path &yearDir)
{
    return text::resolvePath(yearDir / "LLibre.mdb");
}

QString likeLiteral(const QString &part)
{
    return dao::sqlLiteral(QStringLiteral("%") + part + QStringLiteral("%"));
}

QString seriesConditions(const QString &series, const QString &cls)
{
    QString conditions;
    const bool normal = series == QLatin1String("NORMALS");
    if (normal)
        conditions += QStringLiteral(" and descripcio not like %1 and descripcio not like %2")
                          .arg(likeLiteral(QStringLiteral("/Abon")), likeLiteral(QStringLiteral("/Rect")));
    else if (!series.isEmpty())
        conditions += QStringLiteral(" and descripcio like %1 ").arg(likeLiteral(series));
    if (!cls.isEmpty())
        conditions += QStringLiteral(" and Clasificacion like %1").arg(likeLiteral(cls));
    else if (normal)
        // Invoices saved before the field existed hold no class at all: ordinary ones.
        conditions += QStringLiteral(" and (Clasificacion is null or Clasificacion not like %1)")
                          .arg(likeLiteral(QStringLiteral("Factura")));
    return conditions;
}

RateColumnSums sumsPerRate(
    const fs::path &yearDir, const QString &query, const QStringList &columns, std::span<const Currency> rates)
{
    // One pass over the selection, grouped by rate, shared out here.
    QStringList summed;
    for (const QString &c : columns)
        summed << QStringLiteral("sum(%1)").arg(c);
    dao::Database db = dao::Database::open(llibreFile(yearDir));
    dao::Statement groups = db.prepare(
        QStringLiteral("select TipusIVA, %1 from %2 group by TipusIVA").arg(summed.join(QStringLiteral(", ")), query));

    const std::size_t width = static_cast<std::size_t>(columns.size());
    RateColumnSums out;
    out.atRate.assign(rates.size(), std::vector<Currency>(width));
    out.rest.assign(width, Currency());
    while (groups.next()) {
        const dao::Value key = groups.column(0);
        if (key.isNull())
            continue; // a row without a rate is at none of them
        const Currency rate = key.toCurrency();
        std::vector<Currency> sums(width);
        for (std::size_t i = 0; i < width; ++i)
            sums[i] = groups.column(int(i) + 1).toCurrency();
        bool atOne = false;
        for (std::size_t k = 0; k < rates.size(); ++k)
            if (rates[k] == rate) {
                out.atRate[k] = sums; // two rates alike show the same sums
                atOne = true;
            }
        // A year whose rates changed may hold several others: all of them together.
        if (!atOne && !rate.isZero())
            for (std::size_t i = 0; i < width; ++i)
                out.rest[i] += sums[i];
    }
    return out;
}

QString totalFormula(const QString &name, Currency value, bool wholeUnits)
{
    return name + QStringLiteral("='") + shell::formatAmount(value, wholeUnits) + QStringLiteral(" '");
}

} // namespace books
