/*
 * Builds the SQL text of an invoice search from the fixed parts of a table and the user's filters,
 * without opening a database. buildStatement grows one condition string in the order party,
 * account, dates, amount, and joiner looks at whether that string is still empty to choose between
 * "where" and "and". The sort clause is added last, after the whole condition.
 */
#include "queries/search_sql.h"

#include "platform/dao/database.h"
#include "shell/common/amounts.h"

namespace queries {

const StatementParts &issuedStatement()
{
    // Filled by position, so the values must follow the field order of StatementParts. All five
    // clauses end in Ordre, which settles the order of rows that tie on the earlier columns.
    static const StatementParts params {
        QStringLiteral("select * from FrasOUT "),
        QStringLiteral("nomclient"),
        QStringLiteral("NomCompte"),
        QStringLiteral("data"),
        QStringLiteral("total"),
        {
            QStringLiteral(" order by Ordre asc"),
            QStringLiteral(" order by data asc, Ordre asc"),
            QStringLiteral(" order by nomcompte asc, data asc, Ordre asc"),
            QStringLiteral(" order by nomclient asc, data asc, Ordre asc"),
            QStringLiteral(" order by total asc, data asc, Ordre asc"),
        },
    };
    return params;
}

const StatementParts &receivedStatement()
{
    static const StatementParts params {
        QStringLiteral("select * from FrasIN "),
        QStringLiteral("nomproveidor"),
        QStringLiteral("NomCompte"),
        QStringLiteral("data"),
        QStringLiteral("total"),
        {
            QStringLiteral(" order by Ordre asc"),
            QStringLiteral(" order by data asc, Ordre asc"),
            QStringLiteral(" order by nomcompte asc, data asc, Ordre asc"),
            QStringLiteral(" order by nomproveidor asc, data asc, Ordre asc"),
            QStringLiteral(" order by total asc, data asc, Ordre asc"),
        },
    };
    return params;
}

const std::array<QString, 4> &amountOperators()
{
    static const std::array<QString, 4> ops {
        QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
    return ops;
}

namespace {

QString literal(const dao::Value &v)
{
    return dao::sqlLiteral(v);
}

// " where " for the first test, " and " for the next ones.
QString joiner(const QString &condition, bool capitalised = false)
{
    // The two forms differ in letter case only, which SQL keywords ignore.
    if (capitalised)
        return condition.isEmpty() ? QStringLiteral(" Where ") : QStringLiteral(" And ");
    return condition.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ");
}

} // namespace

// Example for the issued invoices of 2023: party X, a range from 1 March to 31 December, no amount
// and sort Id give a where test on nomclient, then " And data >=" with the literal of 1 March,
// then " order by Ordre asc".
Statement buildStatement(const StatementParts &params, const Filters &filters, int year)
{
    Statement st;
    QString condition;
    if (!filters.party.isEmpty())
        condition += joiner(condition) + params.partyColumn + QStringLiteral(" = ") + literal(filters.party);
    // With accountFirstLetter set, a filter of "Compres" is compared as "C". Both statements above
    // leave it unset and compare the whole name.
    if (!filters.account.isEmpty())
        condition += joiner(condition) + params.accountColumn + QStringLiteral(" = ")
            + literal(params.accountFirstLetter ? filters.account.left(1) : filters.account);

    // A range equal to the whole year adds no date test.
    const text::Date first(year, 1, 1), last(year, 12, 31);
    // A null bound counts as not moved. For 2023, 1 January to 30 June leaves only the test on the
    // end, so rows dated before the year would match as well.
    const bool startMoved = !filters.from.isNull() && filters.from != first;
    const bool endMoved = !filters.to.isNull() && filters.to != last;
    // Taken before any date text is added; just one of the three branches below uses it, as a
    // range needs a single joiner.
    const QString dateJoin = joiner(condition, true);
    if (startMoved && endMoved)
        condition += dateJoin + params.dateColumn + QStringLiteral(" between ") + literal(filters.from)
            + QStringLiteral(" And ") + literal(filters.to);
    else if (startMoved)
        condition += dateJoin + params.dateColumn + QStringLiteral(" >=") + literal(filters.from);
    else if (endMoved)
        condition += dateJoin + params.dateColumn + QStringLiteral(" <=") + literal(filters.to);

    if (!filters.amount.trimmed().isEmpty()) {
        const std::optional<text::Currency> amount = shell::readAmount(filters.amount, filters.wholeUnits);
        if (!amount) {
            // Leaves at once, dropping the tests gathered so far and the sort, which cannot matter
            // when no row matches. st.op stays empty, as no amount test was made.
            st.selectsNothing = true;
            st.sql = params.base + QStringLiteral(" where 0 = 1");
            return st;
        }
        // Only the four operators of the list reach the text; none chosen is "=".
        st.op = QStringLiteral("=");
        // An operator outside the list, such as "<", matches nothing here and leaves "=" in place.
        for (const QString &op : amountOperators())
            if (filters.op == op)
                st.op = op;
        condition
            += joiner(condition) + params.amountColumn + QLatin1Char(' ') + st.op + QLatin1Char(' ') + literal(*amount);
    }

    QString sort;
    // None is 0 and has no clause, hence the 1 taken off: Id (1) uses sorts[0] and Amount (5) uses
    // sorts[4]. Reordering the enum means reordering both sorts lists.
    if (filters.sort != SortOrder::None)
        sort = params.sorts[static_cast<std::size_t>(filters.sort) - 1];
    st.sql = params.base + condition + sort;
    return st;
}

} // namespace queries
