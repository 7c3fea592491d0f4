/*
 * Pins down the behaviour of the fixed-point amount type, which counts ten-thousandths in a 64-bit
 * integer. Tables of cases drive the parsing and formatting tests, and separate tests cover
 * arithmetic, rounding and the plain text form. Expected values are mostly raw counts, so 1234,5
 * appears as 12345000 and no floating-point comparison is needed.
 */
#include "platform/text/currency.h"

#include <gtest/gtest.h>

using text::Currency;
using text::Rounding;

namespace {

struct ParseCase {
    const char *input;
    bool valid;
    // Not looked at when valid is false; those cases just carry 0.
    std::int64_t raw; // ten-thousandths when valid
};

// GoogleTest finds this by argument-dependent lookup and shows the typed text when a case fails,
// instead of the struct's bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << '"' << c.input << '"';
}

class CurrencyParse : public testing::TestWithParam<ParseCase> { };

TEST_P(CurrencyParse, ReadsTypedAmounts)
{
    const ParseCase &c = GetParam();
    QString error;
    const auto v = Currency::tryParse(QString::fromUtf8(c.input), &error);
    // An assertion that stops the test, since reading v below needs a value.
    ASSERT_EQ(v.has_value(), c.valid) << c.input;
    if (c.valid)
        EXPECT_EQ(v->raw(), c.raw) << c.input;
    else
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.input))) << error.toStdString();
}

// A point may group or mark decimals: "1.234.567" is read as over a million, "1234.56" as a
// decimal amount. The two long amounts sit on either side of the limit: ...5807 is exactly
// INT64_MAX and ...5808 is one ten-thousandth too many.
INSTANTIATE_TEST_SUITE_P(Texts, CurrencyParse,
    testing::Values(ParseCase {"1234,5", true, 12345000}, ParseCase {"1.234,56", true, 12345600},
        ParseCase {"1234.56", true, 12345600}, ParseCase {"1,234.56", true, 12345600}, ParseCase {"-12", true, -120000},
        ParseCase {"-", true, 0}, ParseCase {" 7 ", true, 70000}, ParseCase {",5", true, 5000},
        ParseCase {"12,", true, 120000}, ParseCase {"1.234.567", true, 12345670000},
        ParseCase {"0,00005", true, 0}, // half to even: 0,0000|5 -> 0
        ParseCase {"0,00015", true, 2}, // 0,0001|5 -> 0,0002
        ParseCase {"0,000051", true, 1}, // beyond half rounds up
        ParseCase {"-0,00015", true, -2}, ParseCase {"922337203685477,5807", true, INT64_MAX}, ParseCase {"", false, 0},
        ParseCase {"abc", false, 0}, ParseCase {"12,5,3", false, 0}, // two decimal commas
        ParseCase {"1.23.4", false, 0}, // bad grouping
        ParseCase {"1.234,5.6", false, 0}, ParseCase {"12a", false, 0}, ParseCase {"--1", false, 0},
        ParseCase {"1-", false, 0}, ParseCase {"+12", false, 0}, ParseCase {"922337203685477,5808", false, 0},
        ParseCase {"99999999999999999999", false, 0}));

TEST(Currency, ParseThrowsWithClearMessage)
{
    try {
        Currency::parse(QStringLiteral("doce"));
        // Reached only if parse() returns instead of throwing.
        FAIL() << "no error";
    } catch (const text::CurrencyError &e) {
        EXPECT_NE(std::string(e.what()).find("doce"), std::string::npos);
    }
}

struct FormatCase {
    std::int64_t raw;
    // The same value with two decimals, with none and with three.
    const char *amount, *whole, *price;
};

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.raw;
}

class CurrencyFormat : public testing::TestWithParam<FormatCase> { };

TEST_P(CurrencyFormat, ShowsSpanishForms)
{
    const FormatCase &c = GetParam();
    const Currency v = Currency::fromRaw(c.raw);
    EXPECT_EQ(v.formatAmount().toStdString(), c.amount);
    EXPECT_EQ(v.formatWhole().toStdString(), c.whole);
    EXPECT_EQ(v.formatPrice().toStdString(), c.price);
}

// Each form is rounded from the raw value, not from another form: 2,3455 gives 2,35 and 2,346, but
// 2 as a whole. INT64_MIN is included because its magnitude does not fit in a signed 64-bit
// integer.
INSTANTIATE_TEST_SUITE_P(Values, CurrencyFormat,
    testing::Values(FormatCase {12345000, "1.234,50", "1.235", "1.234,500"},
        FormatCase {12345600, "1.234,56", "1.235", "1.234,560"}, FormatCase {25000, "2,50", "3", "2,500"},
        FormatCase {23450, "2,35", "2", "2,345"}, // half away from zero
        FormatCase {-23450, "-2,35", "-2", "-2,345"}, FormatCase {23455, "2,35", "2", "2,346"},
        FormatCase {0, "0,00", "0", "0,000"}, FormatCase {-40, "0,00", "0", "-0,004"}, // no "-0,00"
        FormatCase {10000000000000, "1.000.000.000,00", "1.000.000.000", "1.000.000.000,000"},
        FormatCase {INT64_MIN, "-922.337.203.685.477,58", "-922.337.203.685.478", "-922.337.203.685.477,581"}));

TEST(Currency, ArithmeticIsExact)
{
    Currency sum;
    // Adding 0,10 a thousand times in binary floating point would drift; here the sum must equal
    // 100 exactly.
    for (int i = 0; i < 1000; ++i)
        sum += Currency::parse(QStringLiteral("0,10"));
    EXPECT_EQ(sum, Currency::fromUnits(100));
    EXPECT_EQ(Currency::parse(QStringLiteral("0,1")) + Currency::parse(QStringLiteral("0,2")),
        Currency::parse(QStringLiteral("0,3")));
    EXPECT_LT(Currency::parse(QStringLiteral("-1")), Currency());
    EXPECT_EQ((Currency::fromUnits(3) * 4).raw(), 120000);
    // Results out of range must throw rather than wrap round; negating INT64_MIN overflows too, as
    // the positive range is one shorter.
    EXPECT_THROW(Currency::fromRaw(INT64_MAX) + Currency::fromRaw(1), text::CurrencyError);
    EXPECT_THROW(-Currency::fromRaw(INT64_MIN), text::CurrencyError);
}

TEST(Currency, RoundingRulesAreNamed)
{
    const Currency c = Currency::parse(QStringLiteral("2,345"));
    // 2,345 lies exactly halfway, so the two rules part: the even neighbour is 2,34 and the one
    // away from zero 2,35.
    EXPECT_EQ(c.round(2, Rounding::HalfEven), Currency::parse(QStringLiteral("2,34")));
    EXPECT_EQ(c.round(2, Rounding::HalfAwayFromZero), Currency::parse(QStringLiteral("2,35")));
    EXPECT_EQ((-c).round(2, Rounding::HalfAwayFromZero), Currency::parse(QStringLiteral("-2,35")));
    // 16 % of 10,03 = 1,6048 exactly; 7 % of 0,01 = 0,0007
    EXPECT_EQ(Currency::parse(QStringLiteral("10,03")).mulDiv(16, 100), Currency::fromRaw(16048));
    EXPECT_EQ(Currency::parse(QStringLiteral("0,01")).mulDiv(7, 100), Currency::fromRaw(7));
    EXPECT_EQ(Currency::fromRaw(5).mulDiv(1, 2), Currency::fromRaw(2)); // 2,5 -> 2 (even)
    EXPECT_EQ(Currency::fromRaw(15).mulDiv(1, 2), Currency::fromRaw(8)); // 7,5 -> 8 (even)
    EXPECT_EQ(Currency::fromDouble(0.1).raw(), 1000);
    // Scaled, this is -12345678,5, and the result expected is the even neighbour, not -12345679.
    EXPECT_EQ(Currency::fromDouble(-1234.56785).raw(), -12345678);
    EXPECT_THROW(Currency::fromDouble(1e300), text::CurrencyError);
}

TEST(Currency, PlainStringUsesPointAndNoGrouping)
{
    // Trailing zeros are dropped as well, and a whole amount has no point at all.
    EXPECT_EQ(Currency::parse(QStringLiteral("-1.234,5")).toPlainString(), QStringLiteral("-1234.5"));
    EXPECT_EQ(Currency::fromUnits(7).toPlainString(), QStringLiteral("7"));
}

} // namespace
