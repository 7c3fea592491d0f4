#include "books/rate_sums.h"

#include "platform/dao/database.h"
#include "platform/text/paths.h"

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

namespace {

std::vector<Currency> sums(dao::Statement &rs, qsizetype columns)
{
    std::vector<Currency> out(static_cast<std::size_t>(columns));
    if (rs.next()) {
        for (qsizetype i = 0; i < columns; ++i) {
            const dao::Value v = rs.column(int(i));
            out[std::size_t(i)] = v.isNull() ? Currency() : v.toCurrency();
        }
    }
    rs.reset();
    return out;
}

} // namespace

RateColumnSums sumsPerRate(
    const fs::path &yearDir, const QString &query, const QStringList &columns, std::span<const Currency> rates)
{
    QStringList summed;
    for (const QString &c : columns)
        summed << QStringLiteral("sum(%1)").arg(c);
    const QString select = QStringLiteral("select %1 from %2 ").arg(summed.join(QStringLiteral(", ")), query);

    RateColumnSums out;
    dao::Database db = dao::Database::open(llibreFile(yearDir));
    dao::Statement atRate = db.prepare(select + QStringLiteral("where TipusIVA = ?"));
    for (const Currency &rate : rates) {
        atRate.bind(1, rate);
        out.atRate.push_back(sums(atRate, columns.size()));
    }
    // A year whose rates changed may hold several others: all of them together.
    QString others = QStringLiteral("where TipusIVA <> 0");
    for (std::size_t k = 0; k < rates.size(); ++k)
        others += QStringLiteral(" and TipusIVA <> ?");
    dao::Statement rest = db.prepare(select + others);
    for (std::size_t k = 0; k < rates.size(); ++k)
        rest.bind(int(k) + 1, rates[k]);
    out.rest = sums(rest, columns.size());
    return out;
}

} // namespace books
