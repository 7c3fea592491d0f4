// The one rule that writes an invoice's receivable or payable from what it
// owes, for a reopened invoice's save and an import of everything alike; and
// a peseta year's invoice collected by a year in euros, each year's amount
// in the invoice's currency before they are summed.
#include "shell/companies/invoice_portfolio.h"

#include "shell/common/counter_movements.h"
#include "shell/companies/invoice_takings.h"
#include "tests/support/test_company.h"
#include "years/year_currencies.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using shell::OwedRow;
using shell::StandingRow;
using text::Currency;

Currency c(const char *text)
{
    return Currency::parse(QString::fromUtf8(text));
}

struct Case {
    const char *name;
    std::optional<StandingRow> row;
    Currency total, owed;
    OwedRow::Step step;
    OwedRow::Why why = OwedRow::Why::None;
    Currency Total = {}, Pendiente = {}; // when written
};

TEST(OwedRowTest, ARowOwesWhatItsInvoiceOwesItsCollectedPartWithinItsTotalAndAStagedAmountNeverDropped)
{
    using Step = OwedRow::Step;
    using Why = OwedRow::Why;
    const auto row = [](const char *Total, const char *Pendiente, const char *Temporal = "0", bool staged = false) {
        return std::optional<StandingRow>(StandingRow {c(Total), c(Pendiente), c(Temporal), staged});
    };
    const Case cases[] = {
        {"it owes that already", row("100", "40"), c("100"), c("60"), Step::Unchanged},
        {"more collected since", row("100", "40"), c("100"), c("30"), Step::Write, Why::None, c("100"), c("70")},
        // A full collection returned wrote a row for the returned 40 alone;
        // then the invoice's total grew to 150 with 60 collected: the row
        // would have owed 90 with -50 collected.
        {"a partial return's row, the total grown", row("40", "0"), c("150"), c("90"), Step::Write, Why::None, c("150"),
            c("60")},
        {"a row an earlier import left below zero", row("40", "-50"), c("150"), c("90"), Step::Write, Why::None,
            c("150"), c("60")},
        {"returns above what was collected", row("100", "0"), c("100"), c("120"), Step::Write, Why::None, c("120"),
            c("0")},
        {"nothing owed: the row goes", row("100", "60"), c("100"), c("0"), Step::Remove},
        {"nothing owed, staged", row("100", "60", "40", true), c("100"), c("0"), Step::Refused, Why::StagedOwesNothing},
        {"staged within what is owed", row("100", "20", "30", true), c("100"), c("50"), Step::Write, Why::None,
            c("100"), c("50")},
        {"staged for all it owes", row("100", "20", "50", true), c("100"), c("50"), Step::Write, Why::None, c("100"),
            c("50")},
        {"staged above what is owed", row("100", "20", "60", true), c("100"), c("50"), Step::Refused,
            Why::StagedAboveOwed},
        {"a zero staged is nothing to keep", row("100", "60", "0", true), c("100"), c("0"), Step::Remove},
        {"collected above the total", row("100", "60"), c("100"), c("-10"), Step::Refused, Why::CollectedAboveTotal},
        {"owed and without a row: written", std::nullopt, c("100"), c("100"), Step::Write, Why::None, c("100"), c("0")},
        {"nothing owed and without a row", std::nullopt, c("100"), c("0"), Step::Unchanged},
        {"a credit note refunded in part", std::nullopt, c("-50"), c("-30"), Step::Write, Why::None, c("-50"),
            c("-20")},
        {"a credit note's row that owes it", row("-50", "-20"), c("-50"), c("-30"), Step::Unchanged},
        {"a credit note staged for its rest", row("-50", "-20", "-30", true), c("-50"), c("-10"), Step::Refused,
            Why::StagedAboveOwed},
        {"a credit note refunded above its total", row("-50", "-20"), c("-50"), c("10"), Step::Refused,
            Why::CollectedAboveTotal},
        // A peseta invoice of 100.000 collected 10.000 by its year and 300
        // euros (49.916 pesetas) by a year in euros.
        {"a peseta invoice collected in euros", row("100000", "10000"), c("100000"), c("40084"), Step::Write, Why::None,
            c("100000"), c("59916")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const OwedRow out = shell::rowFromOwed(k.row, k.total, k.owed);
        EXPECT_EQ(out.step, k.step);
        EXPECT_EQ(out.why, k.why);
        if (k.step != Step::Write)
            continue;
        EXPECT_EQ(out.Total, k.Total);
        EXPECT_EQ(out.Pendiente, k.Pendiente);
        EXPECT_EQ(out.Total - out.Pendiente, k.owed);
    }
}

// What was collected, counted with movements converted back without the
// figure they took: a collection in full may miss the total by a unit of the
// invoice's currency either way for each, and reads as the total, all it
// owed; anything else, and anything with every figure known, as it stands.
TEST(SettledAsCountedTest, AUnitEitherWayOfTheTotalForEachMovementCountedConvertedIsTheTotal)
{
    const struct {
        const char *name;
        const char *total, *settled;
        qint64 converted;
        bool wholeUnits;
        const char *read;
    } cases[] = {
        {"a peseta above, one converted", "1234", "1235", 1, true, "1234"},
        {"a peseta above, none converted", "1234", "1235", 0, true, "1235"},
        {"two pesetas above, one converted", "1234", "1236", 1, true, "1236"},
        {"two pesetas above, two converted", "1234", "1236", 2, true, "1234"},
        {"a peseta below, one converted", "1247", "1246", 1, true, "1247"},
        {"a peseta below, every figure known, stays owed", "1247", "1246", 0, true, "1246"},
        {"two pesetas below, one converted", "1247", "1245", 1, true, "1245"},
        {"a cent below, in euros", "100", "99,99", 1, false, "100"},
        {"the total itself", "1234", "1234", 1, true, "1234"},
        {"a cent above, in euros", "100", "100,01", 1, false, "100"},
        {"two cents above, in euros", "100", "100,02", 1, false, "100,02"},
        {"a credit note refunded a peseta beyond", "-1234", "-1235", 1, true, "-1234"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(shell::settledAsCounted(c(k.total), c(k.settled), k.converted, k.wholeUnits), c(k.read));
    }
}

// An invoice's movements replayed as the posting took them: 2001 kept in
// pesetas, 2002 in euros. A collection that banked what the rest converts
// to took all of it, though its euros read back a peseta short or above; a
// part typed in euros took its amount converted; a return gave back what its
// collection took. Only where no figure tells does a unit move.
TEST(ReplayTakingsTest, EachMovementTakesWhatThePostingTookToThePeseta)
{
    const auto euros = [](const char *amount, const char *concepto = "N/Fra. A-7") {
        shell::Taking t {QStringLiteral("2002"), 1, QString::fromUtf8(concepto), c(amount)};
        t.toWholeUnits = true;
        return t;
    };
    const auto returned = [&](const char *amount, const char *concepto = "N/Fra. A-7") {
        shell::Taking t = euros(amount);
        t.amount = -t.amount;
        t.concepto = shell::returnConcept(store::InvoiceSide::Issued, QString::fromUtf8(concepto));
        return t;
    };
    const auto pesetas = [](const char *amount) {
        return shell::Taking {QStringLiteral("2001"), 2, QStringLiteral("Cobro"), c(amount), c(amount)};
    };
    const auto recorded = [&](const char *amount, const char *took) {
        shell::Taking t = euros(amount);
        t.known = c(took);
        return t;
    };
    // Movement id of its year's treasury; a return naming the one it gives back.
    const auto numbered = [](shell::Taking t, qint32 id, std::optional<qint32> returns = std::nullopt) {
        t.id = id;
        t.returns = returns;
        return t;
    };
    const struct {
        const char *name;
        const char *total;
        std::vector<shell::Taking> movements;
        std::vector<const char *> took;
        const char *settled;
    } cases[] = {
        {"1.247 in full by 7,49, which read back 1.246", "1247", {euros("7,49")}, {"1247"}, "1247"},
        {"1.004 in full by 6,03, which read back 1.003", "1004", {euros("6,03")}, {"1004"}, "1004"},
        {"1.234 in full by 7,42, which read back 1.235", "1234", {euros("7,42")}, {"1234"}, "1234"},
        {"a part, then the rest in full", "1247", {euros("1,01"), euros("6,48")}, {"168", "1079"}, "1247"},
        {"the year's own first, then the rest in full", "1247", {euros("6,48"), pesetas("168")}, {"1079", "168"},
            "1247"},
        {"a part of 100,00 leaves the rest owed", "100000", {euros("100")}, {"16639"}, "16639"},
        {"the rest in full returned gives back all it took", "1247", {euros("7,49"), returned("7,49")},
            {"1247", "-1247"}, "0"},
        // A part of 7,49 took 1.246; the rest, 1.247, banked 7,49 too.
        {"a return finds its collection by its concept", "2493",
            {euros("7,49", "Cobro parcial"), euros("7,49"), returned("7,49", "Cobro parcial")},
            {"1246", "1247", "-1246"}, "1247"},
        // Without the figure it took, a part that left a peseta owed reads
        // as all: the count cannot tell it from a collection in full that
        // converts back a unit short. With its figure, the peseta stays owed.
        {"a peseta short where no figure tells", "1000", {pesetas("500"), euros("3")}, {"500", "499"}, "1000"},
        {"the same with its figure recorded", "1000", {pesetas("500"), recorded("3", "499")}, {"500", "499"}, "999"},
        {"a credit note refunded in full", "-1247", {euros("-7,49")}, {"-1247"}, "-1247"},
        // Two like collections: a part that took 1.246, the rest, 1.247.
        {"a return gives back what the collection it names took", "2493",
            {numbered(euros("7,49"), 1), numbered(euros("7,49"), 2), numbered(returned("7,49"), 3, 1)},
            {"1246", "1247", "-1246"}, "1247"},
        {"one without a name takes none that another names", "2493",
            {numbered(euros("7,49"), 1), numbered(euros("7,49"), 2), numbered(returned("7,49"), 3),
                numbered(returned("7,49"), 4, 2)},
            {"1246", "1247", "-1246", "-1247"}, "0"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const shell::Taken out = shell::replayTakings(c(k.total), k.movements, store::InvoiceSide::Issued, true);
        ASSERT_EQ(out.took.size(), k.took.size());
        for (std::size_t i = 0; i < k.took.size(); ++i)
            EXPECT_EQ(out.took[i], c(k.took[i])) << "movement " << i;
        EXPECT_EQ(out.settled, c(k.settled));
    }
}

// 2001 kept in pesetas, 2002 in euros: each year's collections of an invoice
// in the invoice's own currency, at 166,386 pesetas a euro, rounded once as
// the invoice's year rounds.
class YearsOfTwoCurrenciesTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.year = QStringLiteral("2002");
        return o;
    }
};

TEST_F(YearsOfTwoCurrenciesTest, EachYearsAmountIsInTheInvoicesCurrencyBeforeItIsSummed)
{
    const store::YearContext euros = testCompany.yearContext();
    shell::NewYear pesetas;
    pesetas.year = QStringLiteral("2001");
    pesetas.currency = QStringLiteral("Ptes.");
    testCompany.openAnotherYear(pesetas);
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    shell::YearCurrencies currencies(euros);
    // 300 euros collected of a 2001 invoice: 49.915,8 pesetas, 49.916 as 2001 rounds.
    EXPECT_EQ(currencies.between(c("300"), y2002, y2001), c("49916"));
    // 49.916 pesetas collected of a 2002 invoice: 299,9988 euros, 300,00.
    EXPECT_EQ(currencies.between(c("49916"), y2001, y2002), c("300"));
    EXPECT_EQ(currencies.between(c("10000"), y2001, y2001), c("10000"));
    EXPECT_EQ(currencies.between(c("12,34"), y2002, y2002), c("12,34"));
    // A year whose currency cannot be told is taken as it stands.
    EXPECT_EQ(currencies.between(c("300"), QStringLiteral("1999"), y2001), c("300"));

    const Currency settled = currencies.between(c("10000"), y2001, y2001) + currencies.between(c("300"), y2002, y2001);
    const OwedRow out = shell::rowFromOwed(StandingRow {c("100000"), c("10000")}, c("100000"), c("100000") - settled);
    EXPECT_EQ(out.step, OwedRow::Step::Write);
    EXPECT_EQ(out.Pendiente, c("59916"));
    EXPECT_EQ(out.Total - out.Pendiente, c("40084"));
}

} // namespace
