// A party of 2026 over two years whose registers number it apart: the
// pending lists and the overview narrowed to it hold its rows of both years
// and no other party's; every row is named from its own year's register;
// with 2025's folder away, by number and year, and left out of a party's rows.
#include "swapped_registers_fixture.h"
#include "treasury/portfolio_overview.h"

namespace {

using namespace treasurytest;
using treasury::OverviewOrder;

class PartiesTest : public SwappedRegistersTest {
protected:
    // Factura|name of each overview line, by date then Id.
    std::vector<std::string> overview(Side side, std::optional<qint32> party = std::nullopt) const
    {
        std::vector<std::string> out;
        for (const treasury::OverviewLine &l : treasury::overviewLines(ctx(), side, party, OverviewOrder::Date))
            out.push_back((l.Factura + QLatin1Char('|') + l.name).toStdString());
        return out;
    }
    std::vector<std::string> pending(Side side, qint32 party) const
    {
        std::vector<std::string> out;
        for (const treasury::PortfolioLine &l : treasury::pendingLines(ctx(), side, party))
            out.push_back((l.Factura + QLatin1Char('|') + l.amount.toPlainString()).toStdString());
        return out;
    }
};

TEST_F(PartiesTest, APartyChosenHasItsRowsOfEveryYearAndNoOthers)
{
    using Rows = std::vector<std::string>;
    struct Case {
        Side side;
        qint32 party; // of 2026
        Rows pending, overview;
    };
    const Case cases[] = {
        {Side::Receivables, 1, {"A-2/25|200", "A-1/26|300"}, {"A-2/25|Martí", "A-1/26|Martí"}},
        {Side::Receivables, 2, {"A-1/25|100", "A-2/26|400"}, {"A-1/25|Àngels", "A-2/26|Àngels"}},
        {Side::Payables, 1, {"P-2/25|60", "P-1/26|70"}, {"P-2/25|Joan Puig", "P-1/26|Joan Puig"}},
        {Side::Payables, 2, {"P-1/25|50", "P-2/26|80"}, {"P-1/25|Núria", "P-2/26|Núria"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.side == Side::Receivables ? "client " : "supplier ") << c.party);
        EXPECT_EQ(pending(c.side, c.party), c.pending);
        EXPECT_EQ(overview(c.side, c.party), c.overview);
        EXPECT_TRUE(treasury::partyRows(ctx(), c.side, c.party).unread.empty());
    }
    // Every party's list names each row from its own year's register.
    EXPECT_EQ(overview(Side::Receivables), (Rows {"A-1/25|Àngels", "A-2/25|Martí", "A-1/26|Martí", "A-2/26|Àngels"}));

    // Another NIF in 2026 makes another client of the same name.
    dao::Database::open(dir("2026") / "gest.mdb")
        .execute(QStringLiteral("UPDATE Clients SET NIF = '99999999R' WHERE client = 2"));
    EXPECT_EQ(pending(Side::Receivables, 2), Rows {"A-2/26|400"});
}

TEST_F(PartiesTest, WithTheEarlierYearAwayItsRowsAreNamedAsOfThatYearAndNobodysHere)
{
    take2025Away();
    EXPECT_EQ(overview(Side::Receivables),
        (std::vector<std::string> {"A-1/25|cliente nº 1 del ejercicio 2025", "A-2/25|cliente nº 2 del ejercicio 2025",
            "A-1/26|Martí", "A-2/26|Àngels"}));
    EXPECT_EQ(overview(Side::Payables, 2), std::vector<std::string> {"P-2/26|Núria"});
    EXPECT_EQ(treasury::partyRows(ctx(), Side::Payables, 2).unread, std::vector<QString> {QStringLiteral("2025")});
}

} // namespace
