/*
 * Checks how portfolio rows enter and leave the draft of one side, and what the pending list, the
 * draft list and the total show after each step. The tests add rows with the fixture's receivable
 * and payable, call the staging functions on the open year, and read the stored row back through
 * staging(id). Later expectations in a test rest on the state its earlier calls left, so the order
 * of the calls matters.
 */
#include "treasury/staging.h"
#include "treasury_fixture.h"

namespace {

using namespace treasurytest;
using treasury::Side;
using treasury::StageResult;

class StagingTest : public TreasuryTest { };

TEST_F(StagingTest, StageOneRowByTheTypedAmount)
{
    struct Case {
        const char *total, *pendiente, *typed;
        StageResult::Outcome outcome;
        const char *staging; // Borrador|Temporal after
    };
    // Zero or less takes the whole outstanding, so -20 against 150,50 stages 150,50. A positive
    // amount is taken as typed up to and including the outstanding: with 50 of 150,50 settled,
    // 100,50 passes and 100,51 is refused with the row untouched. Against an outstanding of -30,
    // even 0,01 is above it.
    const Case cases[] = {
        {"150,50", "0", "0", StageResult::Staged, "s|150.5|0"}, // empty box or "0": the whole outstanding
        {"150,50", "0", "-20", StageResult::Staged, "s|150.5|0"},
        {"150,50", "50", "40", StageResult::Staged, "s|40|50"}, // a part
        {"150,50", "50", "100,50", StageResult::Staged, "s|100.5|50"}, // equal to the outstanding
        {"150,50", "50", "100,51", StageResult::AboveOutstanding, "n|0|50"},
        {"-30", "0", "0", StageResult::Staged, "s|-30|0"}, // a negative outstanding, staged as it is
        {"-30", "0", "0,01", StageResult::AboveOutstanding, "n|0|0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.total) + " - " + c.pendiente + ", typed " + c.typed);
        const qint32 id = receivable(c.total, c.pendiente);
        const StageResult r = treasury::stageRow(ctx(), id, amount(c.typed));
        EXPECT_EQ(r.outcome, c.outcome);
        // The outstanding is reported on a refusal too. Staging leaves Pendiente alone, so it is
        // still the total less what was settled before.
        EXPECT_EQ(r.outstanding, amount(c.total) - amount(c.pendiente));
        EXPECT_EQ(staging(id), c.staging);
    }
    // An id without a row is told by the outcome, not by an exception.
    EXPECT_EQ(treasury::stageRow(ctx(), 999, Currency()).outcome, StageResult::NoRow);
    // Staged by another program since its line was shown: it stays as that program staged it.
    const qint32 staged = receivable("90");
    treasury::stageRow(ctx(), staged, amount("20"));
    // 35 would fit in the 90, so it is the earlier staging that refuses it, not the amount.
    EXPECT_EQ(treasury::stageRow(ctx(), staged, amount("35")).outcome, StageResult::AlreadyStaged);
    EXPECT_EQ(staging(staged), "s|20|0");
}

TEST_F(StagingTest, ListsTotalAndUnstaging)
{
    const qint32 a = receivable("100", "0", QStringLiteral("A"), 1);
    const qint32 b = receivable("200", "50", QStringLiteral("B"), 2);
    const qint32 p = payable("70");
    EXPECT_EQ(treasury::draftTotal(ctx(), Side::Receivables), std::nullopt); // empty draft: no total at all

    treasury::stageRow(ctx(), a, amount("30"));
    // A default Currency is zero, which stages the payable's whole 70.
    treasury::stageRow(ctx(), p, Currency());
    EXPECT_EQ(treasury::draftTotal(ctx(), Side::Receivables), amount("30"));
    EXPECT_EQ(treasury::draftTotal(ctx(), Side::Payables), amount("70"));

    // The party filter narrows the pending list only.
    const auto pendingOf2 = treasury::pendingLines(ctx(), Side::Receivables, 2);
    ASSERT_EQ(pendingOf2.size(), 1u);
    EXPECT_EQ(pendingOf2[0].Id, b);
    EXPECT_EQ(pendingOf2[0].amount, amount("150"));
    // Party 1's receivable has only 30 of its 100 staged, yet it has left the pending list: a row
    // is either pending or in the draft, not split between both.
    EXPECT_TRUE(treasury::pendingLines(ctx(), Side::Receivables, 1).empty());
    const auto draft = treasury::draftLines(ctx(), Side::Receivables);
    ASSERT_EQ(draft.size(), 1u);
    EXPECT_EQ(draft[0].Id, a);
    EXPECT_EQ(draft[0].amount, amount("30"));
    EXPECT_EQ(draft[0].Factura, QStringLiteral("A"));

    EXPECT_TRUE(treasury::unstageRow(ctx(), a));
    EXPECT_EQ(staging(a), "n|0|0");
    EXPECT_FALSE(treasury::unstageRow(ctx(), a)); // taken out already: nothing to say it was
    EXPECT_EQ(treasury::draftTotal(ctx(), Side::Receivables), std::nullopt);

    // Unstaging every receivable leaves the payables' draft alone.
    treasury::stageRow(ctx(), b, Currency());
    treasury::unstageAll(ctx(), Side::Receivables);
    // Unstaging clears Borrador and Temporal but keeps the 50 settled earlier.
    EXPECT_EQ(staging(b), "n|0|50");
    EXPECT_EQ(staging(p), "s|70|0");
}

TEST_F(StagingTest, StageAllTakesEveryPartyAndEveryOutstanding)
{
    const qint32 a = receivable("100", "0", QStringLiteral("A"), 1);
    const qint32 b = receivable("80", "80", QStringLiteral("B"), 2); // nothing outstanding
    const qint32 c = receivable("-10", "0", QStringLiteral("C"), 3);
    const qint32 p = payable("70");
    EXPECT_TRUE(treasury::stageAll(ctx(), Side::Receivables));
    EXPECT_EQ(staging(a), "s|100|0");
    // Staging everything also takes the row with nothing outstanding, at 0, so it leaves the
    // pending list as well.
    EXPECT_EQ(staging(b), "s|0|80");
    EXPECT_EQ(staging(c), "s|-10|0");
    EXPECT_EQ(staging(p), "n|0|0");
    EXPECT_TRUE(treasury::pendingLines(ctx(), Side::Receivables).empty());
    // Nothing left to stage.
    EXPECT_FALSE(treasury::stageAll(ctx(), Side::Receivables));
}

TEST_F(StagingTest, ListsByDateThenId)
{
    testsupport::PortfolioRow row;
    row.Total = amount("10");
    row.data = Date(2008, 5, 1);
    const qint32 late = testsupport::addPortfolioRow(yearDir(), row);
    row.data = Date(2008, 1, 1);
    const qint32 early = testsupport::addPortfolioRow(yearDir(), row);
    row.data = Date(2007, 12, 1);
    // The row of another year must show in the same pending list as the open year's.
    row.Ejercicio = QStringLiteral("2007");
    const qint32 earlier = testsupport::addPortfolioRow(yearDir(), row);
    std::vector<qint32> ids;
    for (const auto &l : treasury::pendingLines(ctx(), Side::Receivables))
        ids.push_back(l.Id);
    // The rows went in with the latest date first, so the order they were added in would not pass.
    EXPECT_EQ(ids, (std::vector<qint32> {earlier, early, late}));
}

TEST(PlainAmountText, NoGroupingNoTrailingZeros)
{
    EXPECT_EQ(treasury::plainAmountText(amount("150,50")), QStringLiteral("150,5"));
    EXPECT_EQ(treasury::plainAmountText(amount("1.234,00")), QStringLiteral("1234"));
    EXPECT_EQ(treasury::plainAmountText(amount("-0,25")), QStringLiteral("-0,25"));
}

} // namespace
