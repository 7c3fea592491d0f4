/*
 * Settles in two steps which rows are one party's: condition() drops the open year's other numbers
 * in SQL, then keeps() decides each remaining row and counts, so it must run once a row.
 */
#include "treasury/party_rows.h"

namespace treasury {

shell::PartyKind partyKind(Side side)
{
    return side == Side::Receivables ? shell::PartyKind::Client : shell::PartyKind::Supplier;
}

PartyRows::PartyRows(const store::YearContext &ctx, Side side, qint32 party)
    : m_side(side)
    , m_party(party)
    , m_parties(ctx, partyKind(side))
{
}

QString PartyRows::condition(const QString &c, dao::Params &params) const
{
    // A year is four digits, compared as they stand; a row without one is the open year's.
    params.insert(params.end(), {m_parties.openYear(), m_parties.openYear(), m_party});
    // With open year 2001 and party 7, a 2001 row of party 8 is dropped, while a 2000 row of party
    // 8 passes on to keeps().
    return QStringLiteral("(coalesce(%1.Ejercicio, ?) COLLATE BINARY <> ? OR %1.%2 = ?)")
        .arg(c, QLatin1String(sideInfo(m_side).partyField));
}

bool PartyRows::keeps(const QString &year, qint64 number)
{
    if (year.isEmpty() || year == m_parties.openYear())
        return number == m_party;
    const shell::RowOwner owner = m_parties.owner(year, number);
    if (owner.why == shell::NobodyWhy::Unread) {
        m_unread.insert(year);
    } else if (!owner.party) {
        ++m_nobody;
        ++m_nobodyBy[owner.why];
    }
    return owner.party == m_party;
}

} // namespace treasury
