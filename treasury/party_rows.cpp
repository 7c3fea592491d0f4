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
    return QStringLiteral("(coalesce(%1.Ejercicio, ?) COLLATE BINARY <> ? OR %1.%2 = ?)")
        .arg(c, QLatin1String(sideInfo(m_side).partyField));
}

bool PartyRows::keeps(const QString &year, qint64 number)
{
    if (year.isEmpty() || year == m_parties.openYear())
        return number == m_party;
    if (!m_parties.registerOf(year) || !m_parties.registerOf(m_parties.openYear())) {
        m_unread.insert(year);
        return false;
    }
    const std::optional<qint64> owner = m_parties.ownerOf(year, number);
    if (!owner)
        ++m_nobody;
    return owner == m_party;
}

} // namespace treasury
