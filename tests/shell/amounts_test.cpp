// The one reader, formatter and quota rule of every amount box, in euros and
// in a peseta year.
#include "shell/common/amounts.h"

#include "platform/strings/strings.h"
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

// Fault: in a peseta year "205.400", typed with the decimal key turning the
// point into a comma, was kept as 205,4 pesetas and shown as 205. A typed
// amount with a fraction is refused in whole units, named as it would be
// read, and a box left keeps it as typed; a whole one, a grouped one and
// every amount in euros pass and are formatted.
TEST(Amounts, AFractionTypedIntoAPesetaYearIsRefusedNamedAsItWouldBeRead)
{
    struct Case {
        const char *typed;
        bool whole;
        const char *readAs; // nullptr: taken
        const char *left; // the box's text once left
    };
    const Case cases[] = {
        {"205,400", true, "205,4", "205,400"},
        {"-12,5", true, "-12,5", "-12,5"},
        {"0,50", true, "0,5", "0,50"},
        {"1.234,50", true, "1234,5", "1.234,50"},
        {"205400", true, nullptr, "205.400"},
        {"205.400", true, nullptr, "205.400"}, // thousands, as a peseta amount shows them
        {"1.234,00", true, nullptr, "1.234"},
        {"-", true, nullptr, "-"},
        {"abc", true, nullptr, "abc"},
        {"205,40", false, nullptr, "205,40"},
        {"205,4", false, nullptr, "205,40"},
    };
    for (const Case &k : cases) {
        const QString typed = QString::fromUtf8(k.typed);
        const QString want
            = k.readAs ? strings::str(FractionInWholeUnits).arg(typed, QString::fromUtf8(k.readAs)) : QString();
        EXPECT_EQ(fractionRefusal(typed, k.whole), want) << k.typed << (k.whole ? " in pesetas" : " in euros");
        EXPECT_EQ(formatAmountText(typed, k.whole), QString::fromUtf8(k.left))
            << k.typed << (k.whole ? " in pesetas" : " in euros");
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

// 166,386 pesetas a euro, each way rounded once from the exact quotient as
// the year that shows the amount rounds, half away from zero.
TEST(Amounts, AnAmountOfTheOtherCurrencyIsConvertedAtTheFixedRate)
{
    struct Case {
        const char *amount;
        bool toWholeUnits;
        const char *want;
    };
    const Case cases[] = {
        {"847", true, "140929"}, // 140.928,942
        {"-847", true, "-140929"},
        {"250", true, "41597"}, // 41.596,5 exactly: away from zero
        {"-250", true, "-41597"},
        {"1,2471", true, "207"}, // 207,4999806: to four decimals first would give 208
        {"0,01", true, "2"}, // 1,66386
        {"140929", false, "847"}, // 847,0003...
        {"1", false, "0,01"}, // 0,00601...
        {"100", false, "0,6"}, // 0,601...
        {"3", false, "0,02"}, // 0,01803...
        {"-3", false, "-0,02"},
        {"5,8235", false, "0,03"}, // 0,0349999...: to four decimals first would give 0,04
        {"1000,6", false, "6,01"}, // a peseta amount kept with decimals: 6,0137...
        {"0", true, "0"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(fromOtherCurrency(c(k.amount), k.toWholeUnits), c(k.want)) << k.amount;
}

TEST(Amounts, ARateShowsTheDecimalsItHas)
{
    for (const auto &[rate, want] :
        {std::pair {"15", "15,00"}, {"12,75", "12,75"}, {"12,125", "12,125"}, {"0,5", "0,50"}, {"1234", "1.234,00"}})
        EXPECT_EQ(formatRate(c(rate)), QString::fromUtf8(want)) << rate;
}

TEST(Amounts, ABreakdownKeepsEachQuotaOfItsBase)
{
    struct Case {
        const char *total, *wBase, *wPct, *iva, *re;
        bool whole;
        const char *base, *vat, *surcharge;
    };
    const Case cases[] = {
        {"121,72", "0", "0", "21", "0", false, "100,60", "21,12", "0"}, // adds up
        {"100", "0", "0", "21", "0", false, "82,64", "17,36", "0"},
        {"2,77", "0", "0", "21", "5,2", false, "2,19", "0,46", "0,11"}, // a cent short: stands
        {"100", "0", "0", "16", "4", false, "83,33", "13,33", "3,33"}, // a cent short: stands
        {"126,2", "0", "0", "21", "5,2", false, "100", "21", "5,2"},
        {"0,49", "0", "0", "21", "0", false, "0,40", "0,09", "0"}, // 0,41 + 0,09 exceed: the base gives the cent
        {"1,18", "0", "0", "4", "0,5", false, "1,12", "0,05", "0,01"}, // 1,13 + 0,05 + 0,01 exceed: the base again
        {"-0,49", "0", "0", "21", "0", false, "-0,41", "-0,09", "0"}, // a credit note keeps its parts
        {"-2192,43", "0", "0", "21", "5,2", false, "-1737,27", "-364,83", "-90,34"},
        // The withholding added back to four decimals: 2,77 + 0,4155, not + 0,42.
        {"2,77", "2,77", "15", "21", "5,2", false, "2,52", "0,53", "0,13"},
        {"475,60", "2889,08", "7", "21", "5,2", false, "537,11", "112,79", "27,93"},
        // Withheld 15 % of 16 pesetas, 2,4 shown as 2: 16 + 3 - 2 would exceed 16.
        {"16", "16", "15", "16", "0", true, "15", "3", "0"},
        {"1160", "0", "0", "16", "0", true, "1000", "160", "0"},
        {"1000", "0", "0", "16", "4", true, "833", "133", "33"}, // a peseta short stands: the save asks
        {"3", "0", "0", "21", "5,2", true, "2", "0", "0"},
    };
    for (const Case &k : cases) {
        const Breakdown b = breakDown(c(k.total), {c(k.wBase), c(k.wPct)}, c(k.iva), c(k.re), k.whole);
        EXPECT_EQ(b.base, c(k.base)) << k.total << " at " << k.iva << " + " << k.re;
        EXPECT_EQ(b.iva, c(k.vat)) << k.total << " at " << k.iva << " + " << k.re;
        EXPECT_EQ(b.re, c(k.surcharge)) << k.total << " at " << k.iva << " + " << k.re;
    }
}

} // namespace
