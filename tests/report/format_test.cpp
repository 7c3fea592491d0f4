/*
 * Checks the text that report::formatValue gives for a value, a requested form and the whole-units
 * flag. One parameterised test runs over a table of cases and compares the result with the Spanish
 * form: dots between thousands, a comma for decimals, the day first in dates. The stored type
 * counts as much as the requested form: under Auto the integer 1234 prints plain, while a Currency
 * prints as an amount with two decimals.
 */
#include "platform/report/format.h"

#include <gtest/gtest.h>

using report::Format;
using text::Currency;

namespace {

struct FormatCase {
    const char *what;
    // Under Amount, a 64-bit integer or a double counts ten-thousandths, as sums computed in SQL
    // do: 12345678 is 1234,5678 and prints 1.234,57. Text is read as a number if it is one and
    // otherwise printed unchanged.
    dao::Value value;
    Format format;
    const char *printed;
    // Drops the decimals of Amount and of money under Auto, rounding -1234567,5 to -1.234.568.
    // Rate and Price ignore it, so 0,5 as a Rate still prints 0,50.
    bool wholeUnits = false; // a year kept in pesetas
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase; a failure then shows the case's description.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.what;
}

class ValueFormat : public testing::TestWithParam<FormatCase> { };

TEST_P(ValueFormat, WritesTheSpanishForm)
{
    EXPECT_EQ(report::formatValue(GetParam().value, GetParam().format, GetParam().wholeUnits),
        QString::fromUtf8(GetParam().printed));
}

Currency money(const char *text)
{
    return Currency::parse(QString::fromLatin1(text));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, ValueFormat, testing::Values(
    FormatCase{"amount field", money("1234567,891"), Format::Auto, "1.234.567,89"},
    FormatCase{"amount half away from zero", money("-2,345"), Format::Amount, "-2,35"},
    FormatCase{"amount without decimals", money("1234567,891"), Format::Whole, "1.234.568"},
    FormatCase{"price", money("1234,5"), Format::Price, "1.234,500"},
    FormatCase{"pesetas", money("862"), Format::Amount, "862", true},
    FormatCase{"pesetas field", money("862"), Format::Auto, "862", true},
    FormatCase{"pesetas rounded", money("-1234567,5"), Format::Amount, "-1.234.568", true},
    FormatCase{"pesetas summed in SQL", dao::Value(8620000LL), Format::Amount, "862", true},
    FormatCase{"pesetas kept as text", dao::Value(QStringLiteral("862,00")), Format::Amount, "862", true},
    FormatCase{"rate", money("4,5"), Format::Rate, "4,50"},
    FormatCase{"rate in pesetas", money("0,5"), Format::Rate, "0,50", true},
    FormatCase{"discount computed in SQL, in pesetas", dao::Value(125000.0), Format::Rate, "12,50", true},
    FormatCase{"price in pesetas", money("1234,5"), Format::Price, "1.234,500", true},
    FormatCase{"sum computed in SQL", dao::Value(12345678LL), Format::Amount, "1.234,57"},
    FormatCase{"product computed in SQL", dao::Value(123456.0), Format::Amount, "12,35"},
    FormatCase{"whole number", dao::Value(1234), Format::Auto, "1234"},
    FormatCase{"grouped number", dao::Value(-1234567), Format::Number, "-1.234.567"},
    FormatCase{"rate", dao::Value(5.2), Format::Auto, "5,2"},
    FormatCase{"date", dao::Value(text::Date(2024, 2, 29)), Format::Auto, "29/02/2024"},
    FormatCase{"date kept as text", dao::Value(QStringLiteral("2024-02-29")), Format::Date, "29/02/2024"},
    FormatCase{"amount kept as text", dao::Value(QStringLiteral("1234,5")), Format::Amount, "1.234,50"},
    FormatCase{"text under an amount form", dao::Value(QStringLiteral("dif %")), Format::Amount, "dif %"},
    FormatCase{"truth value", dao::Value(true), Format::Auto, "Sí"},
    FormatCase{"null", dao::Value(), Format::Amount, ""}));
// clang-format on

} // namespace
