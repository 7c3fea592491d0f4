// A party of 2026 over two years whose registers number it apart: the
// pending lists and the overview narrowed to it hold its rows of both years
// and no other party's; every row, and every movement of the statement and
// its detail, is named from its own year's register; with 2025's folder away,
// by number and year, and left out of a party's rows.
#include "store/treasury_db.h"
#include "swapped_registers_fixture.h"
#include "tests/support/test_rows.h"
#include "treasury/bank_statement.h"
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
        treasury::PartyRows rows(ctx(), c.side, c.party);
        treasury::overviewLines(ctx(), c.side, &rows, OverviewOrder::Date);
        EXPECT_TRUE(rows.unread().empty());
        EXPECT_EQ(rows.nobody(), 0);
    }
    // Every party's list names each row from its own year's register.
    EXPECT_EQ(overview(Side::Receivables), (Rows {"A-1/25|Àngels", "A-2/25|Martí", "A-1/26|Martí", "A-2/26|Àngels"}));

    // Another NIF in 2026 makes another client of the same name.
    testsupport::writeByHand(dao::Database::open(dir("2026") / "gest.mdb"),
        QStringLiteral("UPDATE Clients SET NIF = '99999999R' WHERE client = 2"));
    EXPECT_EQ(pending(Side::Receivables, 2), Rows {"A-2/26|400"});
}

TEST_F(PartiesTest, WithTheEarlierYearAwayItsRowsAreNamedAsOfThatYearAndNobodysHere)
{
    take2025Away();
    EXPECT_EQ(overview(Side::Receivables),
        (std::vector<std::string> {"A-1/25|cliente nº 1 del ejercicio 2025", "A-2/25|cliente nº 2 del ejercicio 2025",
            "A-1/26|Martí", "A-2/26|Àngels"}));
    EXPECT_EQ(overview(Side::Payables, 2), std::vector<std::string> {"P-2/26|Núria"});
    treasury::PartyRows rows(ctx(), Side::Payables, 2);
    treasury::overviewLines(ctx(), Side::Payables, &rows, OverviewOrder::Date);
    EXPECT_EQ(rows.unread(), std::vector<QString> {QStringLiteral("2025")});
}

TEST_F(PartiesTest, TheStatementAndItsDetailNameACollectionFromTheYearItSettles)
{
    settle(Side::Receivables, {"A-1/25", "A-1/26"});
    settle(Side::Payables, {"P-1/25"});
    ASSERT_TRUE(store::Crea_Movimientos_Extracto(ctx()).empty());
    ASSERT_TRUE(store::Actualiza_Extracto_Contrapartida(ctx()).empty());
    const auto statement = [&] {
        EXPECT_TRUE(treasury::Genera_Extracte(ctx(), 1));
        return rows(dir("2026") / "tesorer.mdb",
            QStringLiteral("SELECT concepto, contrapartida FROM movimientos_extracto ORDER BY concepto"));
    };
    EXPECT_EQ(
        statement(), (std::vector<std::string> {"N/Fra. A-1/25|Àngels", "N/Fra. A-1/26|Martí", "S/Fra. P-1/25|Núria"}));
    const auto movement = [&](const char *concepto) {
        return std::stoi(rows(dir("2026") / "tesorer.mdb",
            QStringLiteral("SELECT Id FROM movimientos WHERE concepto = '%1'").arg(QLatin1String(concepto)))
                             .front());
    };
    const auto detail = [&](qint32 id) {
        const std::optional<treasury::MovementDetail> d = treasury::movementDetail(ctx(), id);
        return d ? (d->CuentaDebe + QLatin1Char('|') + d->CuentaHaber).toStdString() : std::string();
    };
    // Each party's account as 2026's ledger names it: 2025's 1 is 2026's 2.
    EXPECT_EQ(detail(movement("N/Fra. A-1/25")), "(57.1)  Caja efectivo|Àngels  (430.2)");
    EXPECT_EQ(detail(movement("N/Fra. A-1/26")), "(57.1)  Caja efectivo|Martí  (430.1)");
    EXPECT_EQ(detail(movement("S/Fra. P-1/25")), "Núria  (400.2)|(57.1)  Caja efectivo");

    take2025Away();
    EXPECT_EQ(statement(),
        (std::vector<std::string> {"N/Fra. A-1/25|cliente nº 1 del ejercicio 2025", "N/Fra. A-1/26|Martí",
            "S/Fra. P-1/25|proveedor nº 1 del ejercicio 2025"}));
    EXPECT_EQ(detail(movement("N/Fra. A-1/25")), "(57.1)  Caja efectivo|cliente nº 1 del ejercicio 2025");
}

} // namespace
