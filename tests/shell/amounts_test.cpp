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

TEST(Amounts, ABreakdownAddsUpToItsTotal)
{
    const Breakdown b = breakDown(c("121,72"), c("21"), Currency(), false);
    EXPECT_EQ(b.base, c("100,60"));
    EXPECT_EQ(b.iva, c("21,12"));
    EXPECT_EQ(b.re, Currency());

    const Breakdown s = breakDown(c("126,2"), c("21"), c("5,2"), false);
    EXPECT_EQ(s.base, c("100"));
    EXPECT_EQ(s.iva, c("21"));
    EXPECT_EQ(s.re, c("5,2"));

    const Breakdown p = breakDown(c("1160"), c("16"), Currency(), true);
    EXPECT_EQ(p.base, c("1000"));
    EXPECT_EQ(p.iva, c("160"));

    // Every total of cents at the usual rates: base and quotas as shown add up.
    for (const char *rate : {"21", "10", "4", "4,5"})
        for (std::int64_t cents = 1; cents <= 20000; ++cents) {
            const Currency total = Currency::fromRaw(cents * 100);
            const Breakdown d = breakDown(total, c(rate), c("0,5"), false);
            ASSERT_EQ(d.base + d.iva + d.re, total) << cents << " at " << rate;
            ASSERT_EQ(d.base.round(2, text::Rounding::HalfEven), d.base);
            ASSERT_EQ(d.iva.round(2, text::Rounding::HalfEven), d.iva);
        }
}

} // namespace
