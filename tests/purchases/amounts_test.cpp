// The amounts of a received invoice as the entry holds them, typed into its
// boxes and shown back: the breakdown of a total, the quota of a slot, the
// withholding as typed and as left.
#include "purchases/purchase_amounts.h"

#include "platform/forms/form_testing.h"
#include "shell/common/amounts.h"

#include <gtest/gtest.h>

using namespace purchases;
using text::Currency;

namespace {

// The position of a rate is the slot it fills: with {"21", "10", "4", "4,5"} a breakdown at 4,5
// goes to slot 3. Rates are given as text with a decimal comma, as a user would type them.
shell::OpenYear yearWithRates(std::array<const char *, 4> rates, const QString &currency = QStringLiteral("Euros"))
{
    shell::OpenYear y;
    for (std::size_t i = 0; i < rates.size(); ++i)
        y.IVACompres[i] = Currency::parse(QLatin1String(rates[i]));
    y.Moneda = currency;
    return y;
}

// A box's text as typed, read once.
ShownAmount box(const QString &text, bool wholeUnits = false)
{
    return ShownAmount::read(text, wholeUnits);
}

// The withholding and the four slots start as a plain "0". A computed amount is written with its
// decimals, so a slot that still reads "0/0" was not filled, while "0,00/0,00" is a computed zero.
AmountFields typed(const char *total, const char *baseIRPF = "0", const char *tipus = "0", bool wholeUnits = false)
{
    AmountFields f;
    f.total = box(QLatin1String(total), wholeUnits);
    f.baseIRPF = box(QLatin1String(baseIRPF), wholeUnits);
    f.tipus = box(QLatin1String(tipus), wholeUnits);
    f.retencio = box(QStringLiteral("0"));
    f.base.fill(box(QStringLiteral("0")));
    f.iva.fill(box(QStringLiteral("0")));
    return f;
}

QStringList slotTexts(const AmountFields &f)
{
    QStringList out;
    for (std::size_t i = 0; i < 4; ++i)
        out << f.base[i].text + QLatin1Char('/') + f.iva[i].text;
    return out;
}

// One row gives the year's rates, what is typed and the rate chosen, then the texts expected in
// the four slots and in the withholding. The name becomes part of the test's name, so it must hold
// letters and digits without spaces.
struct BreakdownCase {
    const char *name;
    std::array<const char *, 4> rates;
    const char *total, *baseIRPF, *tipus, *rate;
    QStringList slotTexts;
    const char *retencio;
};

class Breakdown : public testing::TestWithParam<BreakdownCase> { };

TEST_P(Breakdown, FillsTheSlotOfTheRate)
{
    const BreakdownCase &c = GetParam();
    const shell::OpenYear year = yearWithRates(c.rates);
    AmountFields f = typed(c.total, c.baseIRPF, c.tipus);
    // The last argument marks an entry being modified. It is false here because a modified entry
    // keeps its amounts and nothing would be broken down.
    Desglossa_Total(year, f, QLatin1String(c.rate), false);
    EXPECT_EQ(slotTexts(f), c.slotTexts);
    EXPECT_EQ(f.retencio.text, QLatin1String(c.retencio));
}

const QString z = QStringLiteral("0/0");

// The base is the total divided by one plus the rate: 121 / 1,21 gives 100,00 with a quota of
// 21,00, and 104,5 / 1,045 gives 100,00 with 4,50. In the rounded case the shown parts still add
// up, 82,64 + 17,36 = 100. When two slots have the same rate the later one is filled, and a rate
// of zero puts every slot back to a plain "0".
INSTANTIATE_TEST_SUITE_P(Totals, Breakdown,
    testing::Values(BreakdownCase {"Whole", {"21", "10", "4", "4,5"}, "121", "0", "0", "21",
                        {QStringLiteral("100,00/21,00"), z, z, z}, "0,00"},
        // 100 / 1,21 is 82,6446; its quota 17,355366 shows 17,36.
        BreakdownCase {"Rounded", {"21", "10", "4", "4,5"}, "100", "0", "0", "21",
            {QStringLiteral("82,64/17,36"), z, z, z}, "0,00"},
        // What was held back is part of base and quota: (106 + 15) / 1,21.
        BreakdownCase {"WithWithholding", {"21", "10", "4", "4,5"}, "106", "100", "15", "21",
            {QStringLiteral("100,00/21,00"), z, z, z}, "15,00"},
        BreakdownCase {"SameRateTwiceTheLaterSlot", {"21", "10", "21", "4"}, "121", "0", "0", "21",
            {z, z, QStringLiteral("100,00/21,00"), z}, "0,00"},
        BreakdownCase {"DecimalRate", {"21", "10", "4", "4,5"}, "104,5", "0", "0", "4,5",
            {z, z, z, QStringLiteral("100,00/4,50")}, "0,00"},
        BreakdownCase {
            "RateZeroEmptiesEverySlot", {"21", "10", "4", "4,5"}, "121", "0", "0", "0", {z, z, z, z}, "0,00"},
        BreakdownCase {"EmptyTotalIsZero", {"21", "10", "4", "4,5"}, "", "0", "0", "21",
            {QStringLiteral("0,00/0,00"), z, z, z}, "0,00"},
        BreakdownCase {"ThousandsInTheTotal", {"21", "10", "4", "4,5"}, "1.210,00", "0", "0", "21",
            {QStringLiteral("1.000,00/210,00"), z, z, z}, "0,00"}),
    [](const testing::TestParamInfo<BreakdownCase> &p) { return std::string(p.param.name); });

TEST(BreakdownStops, WhatDoesNotReadStopsItWhereItIs)
{
    const shell::OpenYear year = yearWithRates({"21", "10", "4", "4,5"});
    const QStringList before {QStringLiteral("5,00/1,05"), z, z, z};
    // Slot 0 gets amounts that no breakdown in this test would produce, so an early stop can be
    // told from a slot that was cleared or filled again.
    const auto withSlots = [&](AmountFields f) {
        f.base[0] = box(QStringLiteral("5,00"));
        f.iva[0] = box(QStringLiteral("1,05"));
        return f;
    };
    // A rate of no slot.
    AmountFields f = withSlots(typed("121"));
    Desglossa_Total(year, f, QStringLiteral("16"), false);
    EXPECT_EQ(slotTexts(f), before);
    // A total of a lone "-".
    f = withSlots(typed("-"));
    Desglossa_Total(year, f, QStringLiteral("21"), false);
    EXPECT_EQ(slotTexts(f), before);
    // A withholding base with no rate: the total already made "0" stays.
    f = withSlots(typed("", "100", ""));
    Desglossa_Total(year, f, QStringLiteral("21"), false);
    EXPECT_EQ(f.total.text, QStringLiteral("0"));
    EXPECT_EQ(slotTexts(f), before);
}

TEST(BreakdownStops, AModifiedEntryKeepsItsAmountsButItsWithholdingIsRecomputed)
{
    const shell::OpenYear year = yearWithRates({"21", "10", "4", "4,5"});
    // A fresh breakdown of this entry would fill slot 0. Being modified, it keeps the slots as
    // they are, while the withholding of 99,00 is replaced by 15% of 100, that is 15,00.
    AmountFields f = typed("121", "100", "15");
    f.base[1] = box(QStringLiteral("50,00"));
    f.iva[1] = box(QStringLiteral("5,00"));
    f.retencio = box(QStringLiteral("99,00"));
    const QStringList kept = slotTexts(f);
    Calcula_Retencio(year, f, QStringLiteral("21"), true);
    EXPECT_EQ(slotTexts(f), kept);
    EXPECT_EQ(f.retencio.text, QStringLiteral("15,00"));
    EXPECT_EQ(leaveBase(year, f, 1, true), BaseLeave::Done);
    EXPECT_EQ(f.iva[1].text, QStringLiteral("5,00")); // re-formatted, not recomputed
}

TEST(AmountTexts, PesetasShowWholeAmountsAndReadTheirThousandsBack)
{
    const shell::OpenYear year = yearWithRates({"16", "7", "4", "0"}, QStringLiteral("Ptes."));
    // Whole units give no decimals: 11600 / 1,16 is 10.000 and the quota 1.600, with the dot
    // marking thousands.
    AmountFields f = typed("11600", "0", "0", true);
    Desglossa_Total(year, f, QStringLiteral("16"), false);
    EXPECT_EQ(slotTexts(f), (QStringList {QStringLiteral("10.000/1.600"), z, z, z}));
    // "1.160" as the field shows it is 1160 pesetas, not one.
    f = typed("1.160", "0", "0", true);
    Desglossa_Total(year, f, QStringLiteral("16"), false);
    EXPECT_EQ(slotTexts(f), (QStringList {QStringLiteral("1.000/160"), z, z, z}));
}

// An amount shown from a base and a rate is rounded once, from the exact
// product, to the shown cents: rounding first to four decimals would carry
// 0,09495 up to 0,10, and a total broken down would miss itself by a cent.
enum class Shown { Quota, Withholding, Breakdown };

struct RoundingCase {
    const char *name;
    Shown what;
    const char *amount; // the base, or the total broken down
    const char *rate;
    const char *shown; // the quota or withholding, or "base/quota"
};

class RoundingOnce : public testing::TestWithParam<RoundingCase> { };

TEST_P(RoundingOnce, ShowsTheExactProductRoundedOnce)
{
    const RoundingCase &c = GetParam();
    const shell::OpenYear year = yearWithRates({"21", "10", "4", "4,5"});
    const QString amount = QLatin1String(c.amount);
    const QString rate = QLatin1String(c.rate);
    // The cases use just two rates, 21 in slot 0 and 4,5 in slot 3. A case with another rate would
    // need its slot added here.
    const std::size_t slot = rate == QLatin1String("21") ? 0 : 3;
    AmountFields f = typed("0", c.amount, c.rate);
    switch (c.what) {
    case Shown::Quota:
        f.base[slot] = box(amount);
        ASSERT_EQ(leaveBase(year, f, static_cast<int>(slot), false), BaseLeave::Done);
        EXPECT_EQ(f.iva[slot].text, QLatin1String(c.shown));
        break;
    case Shown::Withholding:
        liveWithholding(year, f); // as the rate is typed
        EXPECT_EQ(f.retencio.text, QLatin1String(c.shown));
        // The field is reset between the two calls, so the second result cannot be one left over
        // from the first. Both ways of computing must agree to the cent.
        f.retencio = box(QStringLiteral("0"));
        withholding(year, f); // as its fields are left
        EXPECT_EQ(f.retencio.text, QLatin1String(c.shown));
        break;
    case Shown::Breakdown:
        // The fields are made again without the withholding base and rate set above. Left in, they
        // would be added to the total before it is broken down.
        f = typed(c.amount);
        Desglossa_Total(year, f, rate, false);
        EXPECT_EQ(f.base[slot].text + u'/' + f.iva[slot].text, QLatin1String(c.shown));
        // The sum is compared as amounts, not as texts, so the parts must give back the total
        // exactly.
        EXPECT_EQ(f.base[slot].orZero() + f.iva[slot].orZero(), Currency::parse(amount));
        break;
    }
}

// 4,5% of 2,11 is 0,09495, which rounds to 0,09, and 4,5% of 1,00 is 0,045, a true half that goes
// up to 0,05. For 121,72 the base is 100,59504 and the quota 21,12496, shown as 100,60 and 21,12.
// Cut to four decimals first, the quota would be 21,1250 and then 21,13, and the sum 121,73.
INSTANTIATE_TEST_SUITE_P(Amounts, RoundingOnce,
    testing::Values(RoundingCase {"QuotaJustBelowAHalfCent", Shown::Quota, "2,11", "4,5", "0,09"},
        RoundingCase {"WithholdingJustBelowAHalfCent", Shown::Withholding, "2,11", "4,5", "0,09"},
        RoundingCase {"QuotaOfAHalfCentGoesUp", Shown::Quota, "1,00", "4,5", "0,05"},
        RoundingCase {"BreakdownAddsUpToTheTotal", Shown::Breakdown, "121,72", "21", "100,60/21,12"}),
    [](const testing::TestParamInfo<RoundingCase> &p) { return std::string(p.param.name); });

TEST(AmountTexts, LeavingABaseComputesItsQuotaFromTheBaseAsShown)
{
    const shell::OpenYear year = yearWithRates({"21", "10", "4", "4,5"});
    AmountFields f = typed("0");
    // 21% of 82,64 is 17,3544, hence 17,35. The unrounded base would give 17,36, so the base has
    // to be rewritten as shown before its quota is taken.
    f.base[0] = box(QStringLiteral("82,6446")); // shown 82,64: the quota is of 82,64
    EXPECT_EQ(leaveBase(year, f, 0, false), BaseLeave::Done);
    EXPECT_EQ(f.base[0].text, QStringLiteral("82,64"));
    EXPECT_EQ(f.iva[0].text, QStringLiteral("17,35"));
    // A zero is an amount like any other and gets a computed quota. A blank or a lone "-", even
    // with spaces around it, counts as empty instead.
    f.base[3] = box(QStringLiteral("0"));
    EXPECT_EQ(leaveBase(year, f, 3, false), BaseLeave::Done);
    EXPECT_EQ(f.base[3].text + u'/' + f.iva[3].text, QStringLiteral("0,00/0,00"));
    f.base[2] = box(QStringLiteral(" - "));
    EXPECT_EQ(leaveBase(year, f, 2, false), BaseLeave::Empty);
    f.base[2] = box(QString());
    EXPECT_EQ(leaveBase(year, f, 2, false), BaseLeave::Empty);
    // Two commas make no number. The quota keeps its "7" exactly as typed, not even reformatted,
    // since the method stops before reaching it.
    f.base[1] = box(QStringLiteral("1,2,3"));
    f.iva[1] = box(QStringLiteral("7"));
    EXPECT_EQ(leaveBase(year, f, 1, false), BaseLeave::NotAnAmount);
    EXPECT_EQ(f.iva[1].text, QStringLiteral("7"));
}

TEST(AmountTexts, TheWithholdingFollowsTheRateAsItIsTyped)
{
    const shell::OpenYear year = yearWithRates({"21", "10", "4", "4,5"});
    // The rate "1" is the first key of "15". The withholding is computed at once as 10,00 and
    // again as 150,00 when the second digit arrives, so no value from a half-typed rate remains.
    AmountFields f = typed("0", "1.000,00", "1");
    f.retencio = box(QStringLiteral("3,00"));
    liveWithholding(year, f);
    EXPECT_EQ(f.retencio.text, QStringLiteral("10,00"));
    f.tipus = box(QStringLiteral("15"));
    liveWithholding(year, f);
    EXPECT_EQ(f.retencio.text, QStringLiteral("150,00"));
    // An empty rate leaves it; a base that is no amount is emptied.
    f.tipus = box(QString());
    liveWithholding(year, f);
    EXPECT_EQ(f.retencio.text, QStringLiteral("150,00"));
    // The unreadable base is emptied, but the withholding computed before stays at 150,00: without
    // a base there is nothing to replace it with.
    f.baseIRPF = box(QStringLiteral("12a"));
    liveWithholding(year, f);
    EXPECT_EQ(f.baseIRPF.text, QString());
    EXPECT_EQ(f.retencio.text, QStringLiteral("150,00"));
}

TEST(AmountTexts, LeavingTheWithholdingReplacesWhatWasTypedThere)
{
    const shell::OpenYear year = yearWithRates({"21", "10", "4", "4,5"});
    AmountFields f = typed("0", "200", "7,5");
    f.retencio = box(QStringLiteral("33"));
    // 7,5% of 200 is 15, which is both returned and written over the 33 typed by hand. The base is
    // rewritten with its decimals on the way.
    EXPECT_EQ(withholding(year, f), Currency::fromUnits(15));
    EXPECT_EQ(f.baseIRPF.text, QStringLiteral("200,00"));
    EXPECT_EQ(f.retencio.text, QStringLiteral("15,00"));
    // A lone "-" as the rate counts as zero here, so the withholding becomes 0,00 rather than
    // keeping its last value.
    f.tipus = box(QStringLiteral("-"));
    withholding(year, f);
    EXPECT_EQ(f.retencio.text, QStringLiteral("0,00"));
    // With no rate chosen there is no breakdown.
    f = typed("121", "0", "0");
    Calcula_Retencio(year, f, QString(), false);
    EXPECT_EQ(slotTexts(f), (QStringList {z, z, z, z}));
}

} // namespace
