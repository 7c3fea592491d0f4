// The amounts of an issued invoice: the totals of the VAT panel and the
// breakdown of a typed total, in euros and in pesetas.
#include "sales/sales_totals.h"

#include <gtest/gtest.h>

using namespace sales;
using text::Currency;

namespace {

Currency pct(const char *t)
{
    return Currency::parse(QString::fromLatin1(t));
}

// Year rates 16, 7, 4 with surcharges 4, 1, 0,5; 21 in the first slot when asked.
SlotRates rates(bool wholeUnits = false, const char *first = "16")
{
    return {{pct(first), pct("7"), pct("4")}, {pct("4"), pct("1"), pct("0,5")}, wholeUnits};
}

QString q(const char *t)
{
    return QString::fromUtf8(t);
}

AmountPanel panel(const char *base1, const char *baseIRPF = "0", const char *tipus = "0", const char *total = "0")
{
    AmountPanel p;
    const QString zero = QStringLiteral("0");
    p.vatSlots = {{{q(base1), zero, zero}, {zero, zero, zero}, {zero, zero, zero}}};
    p.baseIRPF = q(baseIRPF);
    p.tipusIRPF = q(tipus);
    p.retencio = zero;
    p.total = q(total);
    return p;
}

struct TotalsCase {
    const char *name;
    AmountPanel in;
    bool surcharge, whole;
    const char *iva, *re, *retencio, *total;
};

TEST(SalesTotals, TotalsAddEveryQuotaAsShownLessTheWithholding)
{
    const TotalsCase cases[] = {
        {"withholding", panel("100,00", "100,00", "15"), false, false, "16,00", "0", "15,00", "101,00"},
        {"surcharge", panel("100,00", "100,00", "15"), true, false, "16,00", "4,00", "15,00", "105,00"},
        {"quota rounded as shown", panel("10,05"), false, false, "1,61", "0", "0", "11,66"},
        {"withholding rounded once", panel("100,00", "2,11", "4,5"), false, false, "16,00", "0", "0,09", "115,91"},
        {"pesetas", panel("100", "100", "15"), false, true, "16", "0", "15", "101"},
        {"pesetas read back with thousands", panel("1.000", "1.000", "15"), true, true, "160", "40", "150", "1.050"},
        {"empty and minus count as nothing", panel("-", "", ""), false, false, "0,00", "0", "0", "0,00"},
        {"no amount counts as nothing", panel("abc", "1x", "15"), false, false, "0,00", "0", "0,00", "0,00"},
    };
    for (const TotalsCase &c : cases) {
        SCOPED_TRACE(c.name);
        AmountPanel p = c.in;
        computeTotals(p, rates(c.whole), c.surcharge, Currency());
        EXPECT_EQ(p.vatSlots[0].iva, q(c.iva));
        EXPECT_EQ(p.vatSlots[0].re, q(c.re));
        EXPECT_EQ(p.retencio, q(c.retencio));
        EXPECT_EQ(p.total, q(c.total));
    }
}

TEST(SalesTotals, TotalsFillAnEmptyWithholdingKeepItAtZeroRateAndAddTheBaseOutsideTheSlots)
{
    AmountPanel p = panel("100,00", "", "");
    p.retencio = QStringLiteral("5,00"); // a rate of 0 keeps the amount shown
    computeTotals(p, rates(), false, pct("10"));
    EXPECT_EQ(p.baseIRPF, QStringLiteral("0"));
    EXPECT_EQ(p.tipusIRPF, QStringLiteral("0"));
    EXPECT_EQ(p.retencio, QStringLiteral("5,00"));
    EXPECT_EQ(p.total, QStringLiteral("121,00"));
}

struct BreakdownCase {
    const char *name;
    AmountPanel in;
    const char *rate;
    bool surcharge, whole;
    int slot;
    const char *base, *iva, *re, *retencio;
};

TEST(SalesTotals, ATypedTotalBreaksDownIntoTheSlotOfItsRate)
{
    const BreakdownCase cases[] = {
        {"plain", panel("0", "", "0", "116,00"), "16", false, false, 1, "100,00", "16,00", "0", "0"},
        {"withholding added back", panel("0", "100,00", "15", "101,00"), "16", false, false, 1, "100,00", "16,00", "0",
            "15,00"},
        {"surcharge", panel("0", "", "0", "120,00"), "16", true, false, 1, "100,00", "16,00", "4,00", "0"},
        // Base to four decimals (83,3333), each quota base x rate: a cent short of the total, which stands.
        {"a cent short", panel("0", "", "0", "100,00"), "16", true, false, 1, "83,33", "13,33", "3,33", "0"},
        // 0,41 + 0,09 would exceed 0,49, which the save refuses: the base gives the cent.
        {"a cent over", panel("0", "", "0", "0,49"), "21", false, false, 1, "0,40", "0,09", "0", "0"},
        {"121,72 at 21 %", panel("0", "", "0", "121,72"), "21", false, false, 1, "100,60", "21,12", "0", "0"},
        {"second slot", panel("0", "", "0", "107,00"), "7", false, false, 2, "100,00", "7,00", "0", "0"},
        {"pesetas", panel("0", "", "0", "1.160"), "16", false, true, 1, "1.000", "160", "0", "0"},
        {"pesetas with withholding", panel("0", "1.000", "15", "1.010"), "16", false, true, 1, "1.000", "160", "0",
            "150"},
    };
    for (const BreakdownCase &c : cases) {
        SCOPED_TRACE(c.name);
        AmountPanel p = c.in;
        const QString typed = p.total;
        EXPECT_TRUE(breakDownTotal(p, rates(c.whole, c.slot == 1 ? c.rate : "16"), pct(c.rate), c.surcharge));
        for (int s = 1; s <= 3; ++s) {
            const AmountPanel::Slot &got = p.vatSlots[static_cast<std::size_t>(s - 1)];
            if (s == c.slot) {
                EXPECT_EQ(got.base, q(c.base));
                EXPECT_EQ(got.iva, q(c.iva));
                EXPECT_EQ(got.re, q(c.re));
            } else {
                EXPECT_EQ(got.base + got.iva + got.re, QStringLiteral("000")) << "slot " << s;
            }
        }
        EXPECT_EQ(p.retencio, q(c.retencio));
        EXPECT_EQ(p.total, typed);
    }
}

TEST(SalesTotals, RateZeroEmptiesEverySlotAndStillWithholds)
{
    AmountPanel p = panel("50,00", "100,00", "15", "101,00");
    p.vatSlots[0].iva = QStringLiteral("8,00");
    ASSERT_TRUE(breakDownTotal(p, rates(), Currency(), true));
    for (const AmountPanel::Slot &s : p.vatSlots)
        EXPECT_EQ(s.base + s.iva + s.re, QStringLiteral("000"));
    EXPECT_EQ(p.retencio, QStringLiteral("15,00"));
}

TEST(SalesTotals, TwoEqualYearRatesBreakDownIntoTheHigherSlot)
{
    SlotRates r = rates();
    r.iva[1] = pct("16");
    AmountPanel p = panel("0", "", "0", "116,00");
    ASSERT_TRUE(breakDownTotal(p, r, pct("16"), false));
    EXPECT_EQ(p.vatSlots[0].base, QStringLiteral("0"));
    EXPECT_EQ(p.vatSlots[1].base, QStringLiteral("100,00"));
    EXPECT_EQ(slotOfRate(r, pct("4")), 3);
}

TEST(SalesTotals, NoBreakdownWithoutANumberInTheTotalOrForARateOfNoSlot)
{
    const struct {
        const char *total, *rate;
    } cases[] = {{"", "16"}, {"-", "16"}, {"12x", "16"}, {"116", "5"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.total);
        AmountPanel p = panel("50,00", "100,00", "15", c.total);
        const AmountPanel before = p;
        EXPECT_FALSE(breakDownTotal(p, rates(), pct(c.rate), false));
        EXPECT_EQ(p.vatSlots[0].base, before.vatSlots[0].base);
        EXPECT_EQ(p.retencio, before.retencio);
    }
}

TEST(SalesTotals, ABaseOrPercentageWithNoNumberWithholdsNothing)
{
    AmountPanel p = panel("0", "100,00", "", "116,00");
    ASSERT_TRUE(breakDownTotal(p, rates(), pct("16"), false));
    EXPECT_EQ(p.retencio, QStringLiteral("0,00"));
    EXPECT_EQ(p.vatSlots[0].base, QStringLiteral("100,00"));
    EXPECT_FALSE(withholdingOf(QStringLiteral("-"), QStringLiteral("15"), false));
}

} // namespace
