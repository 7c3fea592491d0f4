#include "treasury/party_rows.h"

#include "store/year_databases.h"

#include <algorithm>

namespace treasury {

shell::PartyKind partyKind(Side side)
{
    return side == Side::Receivables ? shell::PartyKind::Client : shell::PartyKind::Supplier;
}

PartyRows partyRows(const store::YearContext &ctx, Side side, qint32 party)
{
    std::vector<QString> years;
    {
        store::YearDatabases dbs = store::YearDatabases::open(ctx, {store::DbFile::cartera});
        dao::Statement st = dbs.db().prepare(
            QStringLiteral("SELECT DISTINCT Ejercicio COLLATE BINARY FROM main.cartera WHERE In_Out = ? ORDER BY 1"));
        st.bind({QString(QLatin1String(sideInfo(side).In_Out))});
        while (st.next())
            years.push_back(st.column(0).toString());
    }
    shell::YearParties parties(ctx, partyKind(side));
    shell::YearParties::Rows found = parties.rowsOf(party, years);
    std::sort(found.unread.begin(), found.unread.end());
    return {std::move(found.keys), std::move(found.unread)};
}

QString partyCondition(Side side, const PartyRows &rows, const QString &c, dao::Params &params)
{
    // The pairs as one list SQLite looks each row up in, whatever their
    // number; a year is four digits, compared as they stand.
    QStringList pairs;
    for (const auto &[year, number] : rows.keys) {
        pairs << QStringLiteral("(?, ?)");
        params.emplace_back(year);
        params.emplace_back(number);
    }
    return QStringLiteral("(%1.Ejercicio COLLATE BINARY, %1.%2) IN (VALUES %3)")
        .arg(c, QLatin1String(sideInfo(side).partyField), pairs.join(QStringLiteral(", ")));
}

} // namespace treasury
