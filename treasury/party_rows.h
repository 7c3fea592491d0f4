// One party of the open year's register over the portfolio rows of every
// year of its side: the open year's rows of its number (and those without a
// year), and each other year's rows whose own year's register names that
// same party (shell::YearParties). The number alone never decides: another
// year may give it to someone else. A row of another year that no party of
// the open year is, and the rows of a year whose register cannot be read
// (away, being deleted, never in the company's folder), are nobody's here:
// left out, counted with why for the window to tell.
#pragma once

#include "platform/dao/database.h"
#include "store/store_context.h"
#include "treasury/portfolio_side.h"
#include "years/year_parties.h"

#include <QString>

#include <map>
#include <set>
#include <vector>

namespace treasury {

shell::PartyKind partyKind(Side side);

// Decided row by row as a list reads the side's rows, each other year's
// register read once: which rows are the party's, and what was left out.
class PartyRows {
public:
    PartyRows(const store::YearContext &ctx, Side side, qint32 party);

    Side side() const { return m_side; }
    qint32 party() const { return m_party; }

    // The condition that leaves out in the statement the open year's rows of
    // other numbers (the rows named c), its values appended to params; the
    // rows it lets through go to keeps().
    QString condition(const QString &c, dao::Params &params) const;
    // Whether a row read of year (its column as it stands: empty is the open
    // year) and party number is the party's; a row that is not, of another
    // year, is noted as nobody's or as of a year unread.
    bool keeps(const QString &year, qint64 number);
    // Who is who across years read through the connection of the listing
    // (cartera.mdb as schema), before its query holds the company's files.
    void readRecordThrough(dao::Database &db, const QString &schema) { m_parties.readRecordThrough(db, schema); }

    // The years whose rows were left out unread, earliest first.
    std::vector<QString> unread() const { return {m_unread.begin(), m_unread.end()}; }
    // How many rows read belong to no party of the open year, in all and
    // for each reason (none Unread: those are unread()'s).
    int nobody() const { return m_nobody; }
    const std::map<shell::NobodyWhy, int> &nobodyBy() const { return m_nobodyBy; }

private:
    Side m_side;
    qint32 m_party;
    shell::YearParties m_parties;
    std::set<QString> m_unread;
    int m_nobody = 0;
    std::map<shell::NobodyWhy, int> m_nobodyBy;
};

} // namespace treasury
