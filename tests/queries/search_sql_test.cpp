// The statement of the issued-invoice query as a function of its filters.
#include "queries/search_sql.h"

#include <gtest/gtest.h>

using namespace queries;
using text::Date;

namespace {

struct Case {
    const char *name;
    Filters filters;
    const char *sql;
    // The defaults fit a case without an amount: it selects rows and reports no operator. The
    // other cases state both values.
    bool selectsNothing = false;
    const char *op = "";
};

// The change is a lambda applied to a full-year range, so each row of the table shows only what
// differs from "no filter".
Filters with(auto change)
{
    Filters f;
    f.from = Date(2008, 1, 1);
    f.to = Date(2008, 12, 31);
    change(f);
    return f;
}

} // namespace

TEST(IssuedStatement, EachFilterAloneAndAllTogether)
{
    // The expected texts keep the exact case of the keywords. A date test that comes first begins
    // with "Where", after another condition with "And", while the other conditions use lower case.
    const Case cases[] = {
        {"none", with([](Filters &) {}), "select * from FrasOUT  order by Ordre asc"},
        {"client", with([](Filters &f) { f.party = QStringLiteral("Pérez"); }),
            "select * from FrasOUT  where nomclient = 'Pérez' order by Ordre asc"},
        {"account", with([](Filters &f) { f.account = QStringLiteral("Ventas"); }),
            "select * from FrasOUT  where NomCompte = 'Ventas' order by Ordre asc"},
        {"start moved", with([](Filters &f) { f.from = Date(2008, 3, 1); }),
            "select * from FrasOUT  Where data >='2008-03-01' order by Ordre asc"},
        {"end moved", with([](Filters &f) { f.to = Date(2008, 6, 30); }),
            "select * from FrasOUT  Where data <='2008-06-30' order by Ordre asc"},
        {"both moved", with([](Filters &f) {
             // With both ends moved the range becomes one "between" instead of two comparisons.
             f.from = Date(2008, 3, 1);
             f.to = Date(2008, 6, 30);
         }),
            "select * from FrasOUT  Where data between '2008-03-01' And '2008-06-30' order by Ordre asc"},
        {"amount with operator", with([](Filters &f) {
             // Amounts are scaled by 10000, so 100 appears as 1000000.
             f.amount = QStringLiteral("100");
             f.op = QStringLiteral(">=");
         }),
            "select * from FrasOUT  where total >= 1000000 order by Ordre asc", false, ">="},
        {"all together", with([](Filters &f) {
             // The conditions always follow the order client, account, date, amount. Only the
             // start is moved, so a single comparison stands in for the range.
             f.party = QStringLiteral("Pérez");
             f.account = QStringLiteral("Ventas");
             f.from = Date(2008, 3, 1);
             f.amount = QStringLiteral("12,5");
             f.op = QStringLiteral("<>");
             f.sort = SortOrder::Party;
         }),
            "select * from FrasOUT  where nomclient = 'Pérez' and NomCompte = 'Ventas' And data >='2008-03-01'"
            " and total <> 125000 order by nomclient asc, data asc, Ordre asc",
            false, "<>"},
        // The text is a value, never part of the statement.
        {"apostrophe and plus", with([](Filters &f) { f.party = QStringLiteral("O'Brien + Hijos"); }),
            "select * from FrasOUT  where nomclient = 'O''Brien + Hijos' order by Ordre asc"},
        {"decimal comma, no operator", with([](Filters &f) { f.amount = QStringLiteral("12,5"); }),
            "select * from FrasOUT  where total = 125000 order by Ordre asc", false, "="},
        {"thousands separators", with([](Filters &f) { f.amount = QStringLiteral("1.234,56"); }),
            "select * from FrasOUT  where total = 12345600 order by Ordre asc", false, "="},
        {"a point alone is decimal in euros", with([](Filters &f) { f.amount = QStringLiteral("1.234"); }),
            "select * from FrasOUT  where total = 12340 order by Ordre asc", false, "="},
        {"and groups thousands in whole pesetas", with([](Filters &f) {
             // The same text has two readings. In euros 1.234 is one unit and a fraction, 12340
             // when scaled; in whole units it is one thousand two hundred and thirty-four,
             // 12340000 when scaled.
             f.amount = QStringLiteral("1.234");
             f.wholeUnits = true;
         }),
            "select * from FrasOUT  where total = 12340000 order by Ordre asc", false, "="},
        {"an operator not in the list is '='", with([](Filters &f) {
             // An operator is used only if it is one of the known ones. Any other text is replaced
             // by "=", both in the statement and in the op that is reported.
             f.amount = QStringLiteral("5");
             f.op = QStringLiteral("; drop table FrasOut");
         }),
            "select * from FrasOUT  where total = 50000 order by Ordre asc", false, "="},
        {"lone minus", with([](Filters &f) { f.amount = QStringLiteral("-"); }), "select * from FrasOUT  where 0 = 1",
            true},
        {"no amount", with([](Filters &f) { f.amount = QStringLiteral("abc"); }), "select * from FrasOUT  where 0 = 1",
            true},
        {"negative", with([](Filters &f) { f.amount = QStringLiteral("-3"); }),
            "select * from FrasOUT  where total = -30000 order by Ordre asc", false, "="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Statement st = buildStatement(issuedStatement(), c.filters, 2008);
        // Both sides are compared as standard strings, which the test library prints in readable
        // form when they differ.
        EXPECT_EQ(st.sql.toStdString(), c.sql);
        // An amount that cannot be read sets this flag together with the condition 0 = 1. Such a
        // statement has no "order by" and reports no operator.
        EXPECT_EQ(st.selectsNothing, c.selectsNothing);
        EXPECT_EQ(st.op.toStdString(), c.op);
    }
}

TEST(IssuedStatement, EachSortOrder)
{
    // Date, Kind, Party and Amount all end in Ordre, so rows with equal values keep a fixed order.
    // Id gives the same text as filters with no sort set, and None keeps the space after the table
    // name.
    const std::pair<SortOrder, const char *> sorts[] = {
        {SortOrder::None, "select * from FrasOUT "},
        {SortOrder::Id, "select * from FrasOUT  order by Ordre asc"},
        {SortOrder::Date, "select * from FrasOUT  order by data asc, Ordre asc"},
        {SortOrder::Kind, "select * from FrasOUT  order by nomcompte asc, data asc, Ordre asc"},
        {SortOrder::Party, "select * from FrasOUT  order by nomclient asc, data asc, Ordre asc"},
        {SortOrder::Amount, "select * from FrasOUT  order by total asc, data asc, Ordre asc"},
    };
    for (const auto &[sort, sql] : sorts) {
        Filters f;
        f.from = Date(2008, 1, 1);
        f.to = Date(2008, 12, 31);
        f.sort = sort;
        EXPECT_EQ(buildStatement(issuedStatement(), f, 2008).sql.toStdString(), sql);
    }
}
