// The entry date the three entry windows check before a save, and what their
// day and month boxes refuse as they are typed.
#include "shell/common/entry_date.h"

#include <gtest/gtest.h>

using shell::checkEntryDate;
using shell::EntryDateCheck;

namespace {

TEST(EntryDate, TellsWhatIsWrongAndWhere)
{
    const auto lockedMarch = [](int month) { return month == 3; };
    struct Case {
        const char *dia, *mes;
        int message;
        bool noSuchDate;
        EntryDateCheck::Field focus;
    };
    using F = EntryDateCheck::Field;
    const Case cases[] = {
        {"", "2", 635, false, F::Day},
        {"  ", "2", 635, false, F::Day},
        {"x", "2", 636, false, F::Day},
        {"32", "2", 636, false, F::Day},
        {"30", "2", 637, true, F::Day},
        {"29", "2", 0, false, F::Day}, // 2008 is a leap year
        {"15", "13", 637, true, F::Day},
        {"15", "", 637, true, F::Day},
        {"15", "3", 622, false, F::Month},
        {" 5 ", " 4 ", 0, false, F::Day},
    };
    for (const Case &c : cases) {
        const EntryDateCheck got = checkEntryDate(QLatin1String(c.dia), QLatin1String(c.mes), 2008, lockedMarch);
        EXPECT_EQ(got.message, c.message) << c.dia << "/" << c.mes;
        EXPECT_EQ(got.noSuchDate, c.noSuchDate) << c.dia << "/" << c.mes;
        EXPECT_EQ(got.focus, c.focus) << c.dia << "/" << c.mes;
    }
    EXPECT_EQ(checkEntryDate(QStringLiteral("5"), QStringLiteral("4"), 2008, {}).date, text::Date(2008, 4, 5));
    // A locked month refuses the date and still says which it is.
    EXPECT_EQ(checkEntryDate(QStringLiteral("5"), QStringLiteral("3"), 2008, lockedMarch).date, text::Date(2008, 3, 5));
}

TEST(EntryDate, WhatTheDayAndMonthBoxesRefuseAsTheyAreTyped)
{
    struct Case {
        const char *typed;
        bool refused;
        shell::DayOnEnter onEnter;
    };
    using E = shell::DayOnEnter;
    const Case cases[] = {
        {"", false, E::Stay},
        {"7", false, E::GoOn},
        {"31", false, E::GoOn},
        {"0", false, E::GoOn}, // the date check of the month refuses it
        {"32", false, E::Stay},
        {"-", false, E::Empty}, // half of a number as typed; no day on Enter
        {"123", true, E::Stay},
        {"x", true, E::Empty},
        {"1,", false, E::Empty},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shell::dayOrMonthRefused(QLatin1String(c.typed)), c.refused) << c.typed;
        EXPECT_EQ(shell::dayOnEnter(QLatin1String(c.typed)), c.onEnter) << c.typed;
    }
}

} // namespace
