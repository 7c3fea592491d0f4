/*
 * Checks how values are written into the fixed-width lines of the exchange files and how they are
 * read back. Kind layouts fix the length of a line, the text functions turn amounts, doubles and
 * dates into decimal-comma or day-first text, and appendField lays that text on a line at its
 * column's width. Text may be cut to fit, but a number that would lose digits raises FieldTooWide
 * instead. The parsing tests at the end accept the written forms and turn away near misses.
 */
#include "exchange/record_layouts.h"
#include "exchange/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

using namespace exchange;
using text::Currency;
using text::Date;

TEST(ExchangeLayouts, LinesHaveTheirKindsLengths)
{
    struct Case {
        Kind kind;
        int without, with;
    };
    // The flag passed to lineLength matters only for some kinds: it adds 20 to Customers and
    // Suppliers and 10 to Movements, and leaves the others as they are. A changed column width
    // shows up here as a different total.
    const Case cases[] = {
        {Kind::Customers, 500, 520},
        {Kind::Suppliers, 520, 540},
        {Kind::Accounts, 245, 245},
        {Kind::IssuedInvoices, 610, 610},
        {Kind::ReceivedInvoices, 615, 615},
        {Kind::Disbursements, 190, 190},
        {Kind::CashAccounts, 140, 140},
        {Kind::Movements, 190, 200},
        {Kind::OtherMovements, 175, 175},
        {Kind::Portfolio, 215, 215},
        {Kind::ClientTerms, 140, 140},
        {Kind::DocumentLines, 740, 740},
        {Kind::Documents, 400, 400},
        {Kind::Numbering, 105, 105},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(layout(c.kind).tag);
        EXPECT_EQ(lineLength(layout(c.kind), false), c.without);
        EXPECT_EQ(lineLength(layout(c.kind), true), c.with);
    }
    ASSERT_NE(layoutOfTag(u"5IN"), nullptr);
    EXPECT_EQ(layoutOfTag(u"5IN")->kind, Kind::ReceivedInvoices);
    // A tag that matches no layout gives a null pointer, so a caller has to test the result before
    // using it.
    EXPECT_EQ(layoutOfTag(u"5cli"), nullptr);
}

TEST(ExchangeValueText, AmountsShowOnlyTheirSignificantDecimals)
{
    struct Case {
        std::int64_t raw;
        const char *text;
    };
    // Raw amounts count ten-thousandths: 12345000 is 1234.5000, and the trailing zeros go, as does
    // the comma when no decimals remain. The smallest 64-bit value is here because its magnitude
    // has no positive counterpart in the same type, so simply negating it would overflow.
    const Case cases[] = {
        {12345000, "1234,5"},
        {-2500, "-0,25"},
        {12340000, "1234"},
        {1, "0,0001"},
        {-12345678, "-1234,5678"},
        {0, "0"},
        {std::numeric_limits<std::int64_t>::min(), "-922337203685477,5808"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(amountText(Currency::fromRaw(c.raw)), QString::fromLatin1(c.text)) << c.raw;
}

TEST(ExchangeValueText, DoublesRoundToFifteenDigitsAndToTheirWidth)
{
    EXPECT_EQ(doubleText(1.0 / 3), QStringLiteral("0,333333333333333"));
    // The width counts every character: "0," takes two of the 15, which leaves 13 decimals, and
    // the last 6 rounds up to 7.
    EXPECT_EQ(doubleText(2.0 / 3, 15), QStringLiteral("0,6666666666667")); // rounded, not cut
    EXPECT_EQ(doubleText(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(doubleText(-7), QStringLiteral("-7"));
    // The sum is really 0.30000000000000004; the stray digit lies beyond the fifteenth and
    // disappears.
    EXPECT_EQ(doubleText(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(doubleText(1e20, 15), std::nullopt); // its whole part does not fit
}

TEST(ExchangeValueText, DoublesAgreeWithRoundingAtFifteenDigitsAcrossMagnitudes)
{
    std::vector<double> values = {0.5, 2.5, -0.05, 1e-7, 0.1 + 0.2, 1.0 / 3, 2.0 / 3, 123456789012.345,
        99999999999999.9, 0.999999999999999, 9.999999999999995, 1e-5, 0.000123456789012345, 12.75, 7.125};
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(46);
    for (int i = 0; i < 3000; ++i) {
        const int scale = static_cast<int>(random() % 26) - 12; // 1e-12 .. 1e13
        const double d = static_cast<double>(random() % 100000000) / 1e4 * std::pow(10.0, scale - 3);
        // Odd turns stay positive and even ones are negated, so the minus sign, which takes a
        // place of the width, is tried at many magnitudes.
        values.push_back(i % 2 ? d : -d);
        values.push_back(static_cast<double>(random() % 1000000) / 100.0); // amounts with cents
    }
    // roundedDoubleText serves as the reference. The two must agree on the text and also on when
    // there is none, since an empty result equals only another empty result.
    for (const double d : values)
        for (const int width : {15, 17})
            EXPECT_EQ(doubleText(d, width), roundedDoubleText(d, width))
                << std::setprecision(17) << d << " in " << width;
}

TEST(ExchangeValueText, DatesAddTheirTimeOnlyWhenNotMidnight)
{
    EXPECT_EQ(dateText(Date(2004, 3, 15)), QStringLiteral("15/03/2004"));
    EXPECT_EQ(dateText(Date(2004, 3, 15, 9, 5, 7)), QStringLiteral("15/03/2004 09:05:07"));
    EXPECT_EQ(dateText(Date(2004, 3, 15, 9, 5, 7), false), QStringLiteral("15/03/2004"));
    EXPECT_EQ(dateText(Date()), QString());
}

namespace {
// Writes one field on an empty line. The table "FrasOut" and the key "7" are the ones a
// FieldTooWide is expected to carry.
QByteArray field(const Column &c, const dao::Value &v)
{
    QByteArray line;
    appendField(line, c, v, QString(), QStringLiteral("FrasOut"), QStringLiteral("7"));
    return line;
}
} // namespace

TEST(ExchangeValueText, FieldsArePaddedOrCutToTheirWidth)
{
    struct Case {
        Column column;
        dao::Value value;
        QByteArray bytes;
    };
    // Widths count bytes of a one-byte encoding, where ñ is F1 and € is 80, so "Peña" fills four
    // of six and gets two spaces. In Text, CR and LF each become a space; in Concept, CR LF or a
    // lone LF becomes one $, while a lone CR becomes a space. Cutting comes after that change:
    // "abc", CR LF, "d" at width 4 keeps "abc$". An empty FlagDigit writes 0, but an empty Flag
    // stays blank.
    const Case cases[] = {
        {{6, "t", Form::Text}, QStringLiteral("Peña"),
            QByteArray("Pe\xf1"
                       "a  ")},
        {{3, "t", Form::Text}, QStringLiteral("€uros"), QByteArray("\x80ur")},
        {{5, "t", Form::Text}, QStringLiteral("a\r\nb"), QByteArray("a  b ")},
        {{5, "t", Form::Text}, dao::Value(), QByteArray("     ")},
        {{6, "c", Form::Concept}, QStringLiteral("a\r\nb\nc$"), QByteArray("a$b$c$")},
        {{3, "c", Form::Concept}, QStringLiteral("\r\r\n"), QByteArray(" $ ")},
        {{4, "c", Form::Concept}, QStringLiteral("abc\r\nd"), QByteArray("abc$")},
        {{4, "c", Form::Concept}, QStringLiteral("€\r\nab"), QByteArray("\x80$ab")},
        {{3, "f", Form::Flag}, dao::Value(false), QByteArray("Fal")},
        {{3, "f", Form::FlagDigit}, dao::Value(true), QByteArray("1  ")},
        {{2, "en reserva", Form::Fixed}, dao::Value(), QByteArray("en")},
        {{15, "d", Form::Date}, dao::Value(Date(2008, 2, 29, 13, 0, 0)), QByteArray("29/02/2008     ")},
        {{20, "d", Form::Date}, dao::Value(Date(2008, 2, 29, 13, 0, 0)), QByteArray("29/02/2008 13:00:00 ")},
        {{10, "f", Form::Flag}, dao::Value(true), QByteArray("Verdadero ")},
        {{10, "f", Form::Flag}, dao::Value(), QByteArray("          ")},
        {{2, "f", Form::FlagDigit}, dao::Value(), QByteArray("0 ")},
        {{12, "x", Form::Fixed}, dao::Value(), QByteArray("x           ")},
        {{4, "n", Form::Whole}, dao::Value(-123), QByteArray("-123")},
        {{15, "u", Form::Double}, dao::Value(2.0 / 3), QByteArray("0,6666666666667")},
        {{4, "u", Form::Double}, dao::Value(16.0), QByteArray("16  ")},
        {{3, "u", Form::Double}, dao::Value(-0.0), QByteArray("0  ")},
        {{3, "u", Form::Double}, dao::Value(-7.0), QByteArray("-7 ")},
        {{15, "u", Form::Double}, dao::Value(999999999999999.0), QByteArray("999999999999999")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(field(c.column, c.value), c.bytes) << c.column.field;
        // A field goes after the ones already on the line, leaving them as they were.
        QByteArray line("FO");
        appendField(line, c.column, c.value, QString(), QStringLiteral("FrasOut"), QStringLiteral("7"));
        EXPECT_EQ(line, "FO" + c.bytes) << c.column.field;
    }
}

TEST(ExchangeValueText, ANumberThatWouldBeCutStopsNamingTableKeyAndField)
{
    // Each value is too long for its column: 1234 needs four places of three, raw 12345 is
    // "1,2345" and needs six of four, and 1234.0 has a whole part that rounding decimals cannot
    // shorten.
    const Column cases[] = {{3, "Ordre", Form::Whole}, {4, "TOTAL", Form::Amount}, {3, "dto", Form::Double}};
    const dao::Value values[] = {dao::Value(1234), dao::Value(Currency::fromRaw(12345)), dao::Value(1234.0)};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        try {
            field(cases[i], values[i]);
            // Reached only when no exception came, which would mean a number was written short
            // without anyone being told.
            ADD_FAILURE() << cases[i].field;
        } catch (const FieldTooWide &e) {
            EXPECT_EQ(e.table, QStringLiteral("FrasOut"));
            EXPECT_EQ(e.key, QStringLiteral("7"));
            EXPECT_EQ(e.field, QString::fromLatin1(cases[i].field));
        }
    }
}

TEST(ExchangeValueText, DatesReadBackOnlyInTheirWrittenForm)
{
    // Day and month need two digits, and a time needs one space before it and all three parts.
    // Range counts as well as shape: 29 February fails in 2007, and so does hour 24.
    struct Case {
        const char *text;
        std::optional<Date> date;
    } cases[] = {
        {"29/02/2008", Date(2008, 2, 29)},
        {"29/02/2008 13:05:09", Date(2008, 2, 29, 13, 5, 9)},
        {"29/02/2007", std::nullopt}, // no such day
        {"1/3/2008", std::nullopt},
        {"2008-03-01", std::nullopt},
        {"01/03/2008 24:00:00", std::nullopt},
        {"01/03/2008 10:00", std::nullopt},
        {"01/03/2008T10:00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseDate(QString::fromLatin1(c.text)), c.date) << c.text;
}

TEST(ExchangeValueText, DoublesAndConceptsReadBackInTheirWrittenForm)
{
    // A comma needs digits on both sides, and there may be only one. Points, exponents and
    // thousands spaces are refused rather than read as some other number.
    const struct {
        const char *text;
        std::optional<double> expected;
    } doubles[] = {
        {"12,5", 12.5},
        {"-0,333333333333333", -0.333333333333333},
        {"3", 3.0},
        {"0", 0.0},
        {"12.5", std::nullopt},
        {"1,2,3", std::nullopt},
        {",5", std::nullopt},
        {"5,", std::nullopt},
        {"-", std::nullopt},
        {"1e5", std::nullopt},
        {"1 000", std::nullopt},
    };
    for (const auto &c : doubles) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(exchange::parseDouble(QString::fromLatin1(c.text)), c.expected);
    }
    // What the writer made of two paragraphs comes back as the concept box types them.
    EXPECT_EQ(exchange::conceptFromLine(u"Tornillos$de 5 mm"), QStringLiteral("Tornillos\nde 5 mm"));
    // Without a $ the text comes back unchanged.
    EXPECT_EQ(exchange::conceptFromLine(u"sin salto"), QStringLiteral("sin salto"));
}
