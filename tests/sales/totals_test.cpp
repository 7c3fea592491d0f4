// The amounts of an issued invoice: the totals of the VAT panel and the
// breakdown of a typed total, in euros and in pesetas.
#include "sales/sales_totals.h"

#include "shell/common/amounts.h"

#include <gtest/gtest.h>

using namespace sales;
using text::Currency;

namespace {

// Reads a figure written with a decimal comma, such as "0,5". Besides rates, the tests use it for
// plain euro amounts they compare against.
Currency pct(const char *t)
{
    return Currency::parse(QString::fromLatin1(t));
}

// Year rates 16, 7, 4 with surcharges 4, 1, 0,5; 21 in the first slot when asked.
SlotRates rates(bool wholeUnits = false, const char *first = "16")
{
    // The two lists pair up by position: surcharge 4 goes with the first slot, 1 with 7 and 0,5
    // with 4. Changing the first rate to 21 leaves its surcharge at 4.
    return {{pct(first), pct("7"), pct("4")}, {pct("4"), pct("1"), pct("0,5")}, wholeUnits};
}

// An amount as its box shows it, in the year's units ("1.050" in pesetas is 1050).
Currency shown(const char *t, bool whole)
{
    return shell::amountOrZero(QString::fromUtf8(t), whole);
}

// The amounts of the entry: the first slot's base, the withholding's base and
// percentage (none: its box holds no number) and the total.
EntryAmounts amounts(
    const char *base1, const char *baseIRPF = "0", const char *tipus = "0", const char *total = "0", bool whole = false)
{
    EntryAmounts a;
    a.vatSlots[0].base = shown(base1, whole);
    // A null pointer and "0" are different inputs: null skips the assignment, so the field stays
    // as EntryAmounts starts it, while "0" stores a number that happens to be zero.
    if (baseIRPF)
        a.baseIRPF = shown(baseIRPF, whole);
    if (tipus)
        a.tipusIRPF = shown(tipus, whole);
    if (total)
        a.total = shown(total, whole);
    return a;
}

struct TotalsCase {
    const char *name;
    EntryAmounts in;
    // whole must repeat the last argument given to amounts() in the same row, because the input is
    // already built with it and the expected texts and the rates are read with this one.
    bool surcharge, whole;
    const char *iva, *re, *retencio, *total;
};

// The total is base plus VAT plus surcharge less withholding, each already rounded: 100,00 + 16,00
// + 4,00 - 15,00 = 105,00. A quota of 10,05 x 16 % = 1,608 counts as 1,61, giving 11,66. The
// withholding 2,11 x 4,5 % = 0,09495 must give 0,09; rounding first to 0,095 and then to cents
// would give 0,10.
TEST(SalesTotals, TotalsAddEveryQuotaAsShownLessTheWithholding)
{
    const TotalsCase cases[] = {
        {"withholding", amounts("100,00", "100,00", "15"), false, false, "16,00", "0", "15,00", "101,00"},
        {"surcharge", amounts("100,00", "100,00", "15"), true, false, "16,00", "4,00", "15,00", "105,00"},
        {"quota rounded as shown", amounts("10,05"), false, false, "1,61", "0", "0", "11,66"},
        {"withholding rounded once", amounts("100,00", "2,11", "4,5"), false, false, "16,00", "0", "0,09", "115,91"},
        {"pesetas", amounts("100", "100", "15", "0", true), false, true, "16", "0", "15", "101"},
        {"pesetas with thousands", amounts("1.000", "1.000", "15", "0", true), true, true, "160", "40", "150", "1.050"},
        {"no base and no withholding", amounts("0", nullptr, nullptr), false, false, "0,00", "0", "0", "0,00"},
        {"a withholding rate on no base", amounts("0", "0", "15"), false, false, "0,00", "0", "0,00", "0,00"},
    };
    for (const TotalsCase &c : cases) {
        SCOPED_TRACE(c.name);
        EntryAmounts a = c.in;
        computeTotals(a, rates(c.whole), c.surcharge, Currency());
        EXPECT_EQ(a.vatSlots[0].iva, shown(c.iva, c.whole));
        EXPECT_EQ(a.vatSlots[0].re, shown(c.re, c.whole));
        EXPECT_EQ(a.retencio, shown(c.retencio, c.whole));
        // Stops this test before the next line dereferences an empty optional.
        ASSERT_TRUE(a.total);
        EXPECT_EQ(*a.total, shown(c.total, c.whole));
    }
}

TEST(SalesTotals, TotalsKeepTheWithholdingAtNoRateAndAddTheBaseOutsideTheSlots)
{
    EntryAmounts a = amounts("100,00", nullptr, nullptr);
    a.retencio = pct("5"); // without a rate the amount shown stays
    // The last argument is a base outside the slots, added without VAT: 100 + 16 + 10 - 5 = 121.
    computeTotals(a, rates(), false, pct("10"));
    EXPECT_EQ(a.retencio, pct("5"));
    EXPECT_EQ(a.total, pct("121"));
}

struct BreakdownCase {
    const char *name;
    EntryAmounts in;
    const char *rate;
    bool surcharge, whole;
    int slot;
    const char *base, *iva, *re, *retencio;
};

// The withholding goes back onto the typed total before dividing by one plus the rates: 101,00 +
// 15,00 = 116,00, and 116,00 / 1,16 = 100,00. The quota comes from the four-decimal base, not the
// rounded one: 121,72 / 1,21 = 100,5950 gives 21,12, where 100,60 would give 21,13 and overshoot
// the total by a cent.
TEST(SalesTotals, ATypedTotalBreaksDownIntoTheSlotOfItsRate)
{
    const BreakdownCase cases[] = {
        {"plain", amounts("0", nullptr, "0", "116,00"), "16", false, false, 1, "100,00", "16,00", "0", "0"},
        {"withholding added back", amounts("0", "100,00", "15", "101,00"), "16", false, false, 1, "100,00", "16,00",
            "0", "15,00"},
        {"surcharge", amounts("0", nullptr, "0", "120,00"), "16", true, false, 1, "100,00", "16,00", "4,00", "0"},
        // Base to four decimals (83,3333), each quota base x rate: a cent short of the total, which stands.
        {"a cent short", amounts("0", nullptr, "0", "100,00"), "16", true, false, 1, "83,33", "13,33", "3,33", "0"},
        // 0,41 + 0,09 would exceed 0,49, which the save refuses: the base gives the cent.
        {"a cent over", amounts("0", nullptr, "0", "0,49"), "21", false, false, 1, "0,40", "0,09", "0", "0"},
        {"121,72 at 21 %", amounts("0", nullptr, "0", "121,72"), "21", false, false, 1, "100,60", "21,12", "0", "0"},
        {"second slot", amounts("0", nullptr, "0", "107,00"), "7", false, false, 2, "100,00", "7,00", "0", "0"},
        {"pesetas", amounts("0", nullptr, "0", "1.160", true), "16", false, true, 1, "1.000", "160", "0", "0"},
        {"pesetas with withholding", amounts("0", "1.000", "15", "1.010", true), "16", false, true, 1, "1.000", "160",
            "0", "150"},
    };
    for (const BreakdownCase &c : cases) {
        SCOPED_TRACE(c.name);
        EntryAmounts a = c.in;
        // Kept to check that the typed total survives even when the parts do not add up to it, as
        // with 83,33 + 13,33 + 3,33 = 99,99.
        const std::optional<Currency> typed = a.total;
        // The case's rate replaces the first slot's only when that slot is expected; otherwise 16
        // stays there, so 7 is found in the second slot alone.
        EXPECT_TRUE(breakDownTotal(a, rates(c.whole, c.slot == 1 ? c.rate : "16"), pct(c.rate), c.surcharge));
        for (int s = 1; s <= 3; ++s) {
            // Slots are numbered from 1 in the cases, while the array starts at 0.
            const SlotAmounts &got = a.vatSlots[static_cast<std::size_t>(s - 1)];
            if (s == c.slot) {
                EXPECT_EQ(got.base, shown(c.base, c.whole));
                EXPECT_EQ(got.iva, shown(c.iva, c.whole));
                EXPECT_EQ(got.re, shown(c.re, c.whole));
            } else {
                EXPECT_EQ(got, SlotAmounts {}) << "slot " << s;
            }
        }
        EXPECT_EQ(a.retencio, shown(c.retencio, c.whole));
        EXPECT_EQ(a.total, typed);
    }
}

// A zero rate succeeds although no slot has it. The entry starts with a base of 50,00 and a quota
// of 8 so that the emptying is visible, and the withholding is still worked out, 15 % of 100,00.
TEST(SalesTotals, RateZeroEmptiesEverySlotAndStillWithholds)
{
    EntryAmounts a = amounts("50,00", "100,00", "15", "101,00");
    a.vatSlots[0].iva = pct("8");
    ASSERT_TRUE(breakDownTotal(a, rates(), Currency(), true));
    for (const SlotAmounts &s : a.vatSlots)
        EXPECT_EQ(s, SlotAmounts {});
    EXPECT_EQ(a.retencio, pct("15"));
}

TEST(SalesTotals, TwoEqualYearRatesBreakDownIntoTheHigherSlot)
{
    SlotRates r = rates();
    // The first two slots now both hold 16, so the rate alone cannot tell them apart.
    r.iva[1] = pct("16");
    EntryAmounts a = amounts("0", nullptr, "0", "116,00");
    ASSERT_TRUE(breakDownTotal(a, r, pct("16"), false));
    EXPECT_EQ(a.vatSlots[0].base, Currency());
    EXPECT_EQ(a.vatSlots[1].base, pct("100"));
    // slotOfRate answers with the slot number counted from 1, so the rate 4 at index 2 gives 3.
    EXPECT_EQ(slotOfRate(r, pct("4")), 3);
}

// Each case lacks one requirement: the first has a valid rate but no total, the second a total but
// a rate that is in no slot. A refusal must leave the entry's first base and withholding as they
// were; had the work gone ahead, the withholding would be 15.
TEST(SalesTotals, NoBreakdownWithoutATotalOrForARateOfNoSlot)
{
    const struct {
        const char *total, *rate;
    } cases[] = {{nullptr, "16"}, {"116", "5"}};
    for (const auto &c : cases) {
        // Traced by rate because the total is a null pointer in the first case.
        SCOPED_TRACE(c.rate);
        EntryAmounts a = amounts("50,00", "100,00", "15", c.total);
        const EntryAmounts before = a;
        EXPECT_FALSE(breakDownTotal(a, rates(), pct(c.rate), false));
        EXPECT_EQ(a.vatSlots[0].base, before.vatSlots[0].base);
        EXPECT_EQ(a.retencio, before.retencio);
    }
}

// With a withholding base but no percentage, nothing is added back to the total, so the base is
// simply 116,00 / 1,16 = 100.
TEST(SalesTotals, APercentageWithNoNumberWithholdsNothing)
{
    EntryAmounts a = amounts("0", "100,00", nullptr, "116,00");
    ASSERT_TRUE(breakDownTotal(a, rates(), pct("16"), false));
    EXPECT_EQ(a.retencio, Currency());
    EXPECT_EQ(a.vatSlots[0].base, pct("100"));
}

} // namespace
