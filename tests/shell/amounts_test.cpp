// The one reader, formatter and quota rule of every amount box, in euros and
// in a peseta year.
#include "shell/common/amounts.h"

#include "shell/common/general.h"
#include "shell/common/state.h"

#include <gtest/gtest.h>

using namespace shell;
using text::Currency;

namespace {

Currency c(const char *text)
{
    return Currency::parse(QString::fromUtf8(text));
}

TEST(Amounts, ReadsWhatTheBoxesShowInEitherCurrency)
{
    struct Case {
        const char *shown;
        bool whole;
        std::optional<const char *> want;
    };
    const Case cases[] = {
        {"1.234", true, "1234"}, // a peseta amount as "#,##0" writes it
        {"1.234.567", true, "1234567"},
        {"-1.234", true, "-1234"},
        {"1234", true, "1234"},
        {"1.234,00", true, "1234"},
        {"1,5", true, "1,5"},
        {"1.234", false, "1,234"}, // in euros a lone point is a decimal mark
        {"1.234,56", false, "1234,56"},
        {" 12,5 ", false, "12,5"},
        {"", false, std::nullopt},
        {"-", true, std::nullopt},
        {"abc", false, std::nullopt},
        {"1,2,3", false, std::nullopt},
    };
    for (const Case &k : cases) {
        const std::optional<Currency> got = readAmount(QString::fromUtf8(k.shown), k.whole);
        if (!k.want)
            EXPECT_FALSE(got) << k.shown;
        else
            EXPECT_EQ(got, c(*k.want)) << k.shown << (k.whole ? " in pesetas" : " in euros");
    }
}

TEST(Amounts, APesetaAmountShownAndReadBackIsTheSame)
{
    for (const char *raw : {"1234", "6000", "1000000", "-5000", "999"}) {
        const Currency v = c(raw);
        EXPECT_EQ(readAmount(formatAmount(v, true), true), v) << raw;
        EXPECT_EQ(readAmount(formatAmount(v, false), false), v) << raw;
    }
}

TEST(Amounts, TheOpenYearsCurrencyChoosesTheForm)
{
    const QString before = app().year.Moneda;
    app().year.Moneda = QStringLiteral("Ptes.");
    EXPECT_TRUE(wholeUnits());
    EXPECT_EQ(readAmount(QStringLiteral("1.234")), c("1234"));
    EXPECT_EQ(Format_Import(dao::Value(QStringLiteral("1.234"))), QStringLiteral("1.234"));
    EXPECT_EQ(formatAmountText(QStringLiteral("1234")), QStringLiteral("1.234"));
    app().year.Moneda = QStringLiteral("Euros");
    EXPECT_FALSE(wholeUnits());
    EXPECT_EQ(formatAmountText(QStringLiteral("1234")), QStringLiteral("1.234,00"));
    EXPECT_EQ(formatAmountText(QStringLiteral("-")), QStringLiteral("-"));
    app().year.Moneda = before;
}

TEST(Amounts, AQuotaIsRoundedOnceFromTheExactProduct)
{
    struct Case {
        const char *base, *rate;
        bool whole;
        const char *want;
    };
    const Case cases[] = {
        {"2,11", "4,5", false, "0,09"}, // 0,09495: first to four decimals would give 0,10
        {"200,99", "0,5", false, "1"}, // 1,00495
        {"100", "21", false, "21"},
        {"2,15", "10", false, "0,22"}, // 0,215: half away from zero
        {"-2,15", "10", false, "-0,22"},
        {"1.234", "16", true, "197"}, // 197,44 pesetas
        {"1.250", "4", true, "50"},
        {"0", "21", false, "0"},
    };
    for (const Case &k : cases) {
        const bool whole = k.whole;
        const Currency base = *readAmount(QString::fromUtf8(k.base), whole);
        EXPECT_EQ(shownQuota(base, c(k.rate), whole), c(k.want)) << k.base << " at " << k.rate;
    }
    EXPECT_EQ(exactQuota(c("2,11"), c("4,5")), c("0,095")); // four decimals, half to even
}

TEST(Amounts, ARateShowsTheDecimalsItHas)
{
    for (const auto &[rate, want] :
        {std::pair {"15", "15,00"}, {"12,75", "12,75"}, {"12,125", "12,125"}, {"0,5", "0,50"}, {"1234", "1.234,00"}})
        EXPECT_EQ(formatRate(c(rate)), QString::fromUtf8(want)) << rate;
}

// num / den rounded to a whole number, halves to even or away from zero.
std::int64_t divided(std::int64_t num, std::int64_t den, bool halfEven)
{
    const std::int64_t q = num / den, r = num % den;
    if (2 * r < den || (2 * r == den && halfEven && q % 2 == 0))
        return q;
    return q + 1;
}

// The breakdown of a positive total of raw ten-thousandths worked by hand:
// the base to four decimals (halves to even), then base, VAT and surcharge
// each rounded once to the cent (halves away from zero).
Breakdown byHand(std::int64_t total, std::int64_t iva, std::int64_t re)
{
    constexpr std::int64_t hundred = 100 * Currency::Scale;
    const std::int64_t b = divided(total * hundred, hundred + iva + re, true);
    const auto cent
        = [](std::int64_t num, std::int64_t den) { return Currency::fromRaw(divided(num, den * 100, false) * 100); };
    return {cent(b, 1), cent(b * iva, hundred), cent(b * re, hundred)};
}

TEST(Amounts, ABreakdownKeepsEachQuotaOfItsBase)
{
    struct Case {
        const char *total, *iva, *re;
        bool whole;
        const char *base, *vat, *surcharge;
    };
    const Case cases[] = {
        {"121,72", "21", "0", false, "100,60", "21,12", "0"}, // adds up
        {"100", "21", "0", false, "82,64", "17,36", "0"},
        {"2,77", "21", "5,2", false, "2,19", "0,46", "0,11"}, // a cent short: stands
        {"100", "16", "4", false, "83,33", "13,33", "3,33"}, // a cent short: stands
        {"126,2", "21", "5,2", false, "100", "21", "5,2"},
        {"0,49", "21", "0", false, "0,40", "0,09", "0"}, // 0,41 + 0,09 exceed: the base rounded up the most
        {"1,18", "4", "0,5", false, "1,13", "0,04", "0,01"}, // 1,13 + 0,05 + 0,01 exceed: the VAT
        {"-2,77", "21", "5,2", false, "-2,19", "-0,46", "-0,11"}, // a credit note: the parts negated
        {"1160", "16", "0", true, "1000", "160", "0"},
        {"1000", "16", "4", true, "833", "133", "34"}, // a peseta short: raised, as no peseta is a cent
    };
    for (const Case &k : cases) {
        const Breakdown b = breakDown(c(k.total), c(k.iva), c(k.re), k.whole);
        EXPECT_EQ(b.base, c(k.base)) << k.total << " at " << k.iva << " + " << k.re;
        EXPECT_EQ(b.iva, c(k.vat)) << k.total << " at " << k.iva << " + " << k.re;
        EXPECT_EQ(b.re, c(k.surcharge)) << k.total << " at " << k.iva << " + " << k.re;
    }
}

// Totals from 0,01 to 2.000,00 at each rate, with and without surcharge: the
// base is the rounded quotient and each quota base x rate rounded, as worked
// by hand; where those parts exceed the total one of them, and only one, is
// a cent lower, and the parts then add up; elsewhere they stand, adding up
// or a cent short. Every small total, then one in 67.
TEST(Amounts, ABreakdownExceedsNoTotalAndMissesItByACentAtMost)
{
    const Currency cent = Currency::fromRaw(100);
    int lowered = 0, short_ = 0;
    for (const auto &[iva, re] :
        {std::pair {"21", "0"}, {"21", "5,2"}, {"10", "0"}, {"10", "1,4"}, {"4", "0"}, {"4", "0,5"}, {"4,5", "0,5"}}) {
        for (std::int64_t cents = 1; cents <= 200000; cents += cents < 300 ? 1 : 67) {
            const Currency total = Currency::fromRaw(cents * 100);
            const Breakdown got = breakDown(total, c(iva), c(re), false);
            const Breakdown want = byHand(total.raw(), c(iva).raw(), c(re).raw());
            const Currency sum = got.base + got.iva + got.re;
            const auto trace = [&] { return std::to_string(cents) + " cents at " + iva + " + " + re; };
            ASSERT_LE(sum, total) << trace();
            ASSERT_GE(sum, total - cent) << trace();
            const Currency wantSum = want.base + want.iva + want.re;
            if (wantSum <= total) {
                ASSERT_EQ(got.base, want.base) << trace();
                ASSERT_EQ(got.iva, want.iva) << trace();
                ASSERT_EQ(got.re, want.re) << trace();
                short_ += wantSum < total;
                continue;
            }
            ASSERT_EQ(sum, total) << trace();
            const int moved = (got.base != want.base) + (got.iva != want.iva) + (got.re != want.re);
            ASSERT_EQ(moved, 1) << trace();
            ASSERT_EQ(wantSum - sum, cent) << trace();
            ++lowered;
        }
    }
    // Both roads are taken.
    EXPECT_GT(lowered, 0);
    EXPECT_GT(short_, 0);
}

TEST(Amounts, ABreakdownInPesetasAddsUp)
{
    for (const char *re : {"0", "4"})
        for (std::int64_t pesetas = 1; pesetas <= 20000; pesetas += pesetas < 200 ? 1 : 37) {
            const Currency total = Currency::fromUnits(pesetas);
            const Breakdown b = breakDown(total, c("16"), c(re), true);
            ASSERT_EQ(b.base + b.iva + b.re, total) << pesetas << " at 16 + " << re;
            for (const Currency part : {b.base, b.iva, b.re})
                ASSERT_EQ(part.round(0, text::Rounding::HalfEven), part) << pesetas;
        }
}

} // namespace
