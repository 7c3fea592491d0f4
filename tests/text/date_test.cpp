/*
 * Pins how a Date becomes text and is read back in two forms: day first with slashes for display,
 * year first with dashes for storage. Display drops the time of day and storage keeps it, so a
 * Date with a time survives only the trip through storage. Text that is no real date is refused in
 * either form.
 */
#include "platform/text/date.h"

#include <gtest/gtest.h>

using text::Date;

TEST(Date, DisplayAndStorageForms)
{
    const Date d(2008, 3, 7);
    EXPECT_EQ(d.toDisplay(), QStringLiteral("07/03/2008"));
    EXPECT_EQ(d.toStorage(), QStringLiteral("2008-03-07"));
    EXPECT_EQ(Date::fromStorage(QStringLiteral("2008-03-07")), d);
    const Date t(2008, 3, 7, 13, 5, 9);
    EXPECT_EQ(t.toStorage(), QStringLiteral("2008-03-07 13:05:09"));
    EXPECT_EQ(Date::fromStorage(t.toStorage()), t);
    EXPECT_EQ(t.toDisplay(), QStringLiteral("07/03/2008"));
    EXPECT_TRUE(Date().isNull());
    EXPECT_EQ(Date().toDisplay(), QString());
    // Every part padded with zeros, the year to four digits.
    EXPECT_EQ(Date(2008, 12, 31).toDisplay(), QStringLiteral("31/12/2008"));
    // The constructor takes 99 as the year 99 itself; only typed text has its century filled in,
    // as "95" becomes 1995 below.
    EXPECT_EQ(Date(99, 1, 5).toDisplay(), QStringLiteral("05/01/0099"));
}

TEST(Date, TypedDates)
{
    struct Case {
        const char *text;
        int y, m, d; // y == 0: refused
    } cases[] = {
        {"31/12/2008", 2008, 12, 31},
        {"1/2/2008", 2008, 2, 1},
        {"01-02-08", 2008, 2, 1},
        {"1.2.95", 1995, 2, 1},
        {"29/02/2008", 2008, 2, 29},
        {"29/02/2009", 0, 0, 0},
        {"32/01/2008", 0, 0, 0},
        {"12/13/2008", 0, 0, 0},
        {"", 0, 0, 0},
        {"a/b/c", 0, 0, 0},
        {"1/2", 0, 0, 0},
        {"1/2/12345", 0, 0, 0},
    };
    for (const Case &c : cases) {
        const auto d = Date::fromDisplay(QString::fromUtf8(c.text));
        if (c.y == 0)
            EXPECT_FALSE(d) << c.text;
        else
            EXPECT_EQ(d, Date(c.y, c.m, c.d)) << c.text;
    }
}

TEST(Date, RefusesBadStorage)
{
    // 30 February has the right shape but is no day, and hour 25 spoils an otherwise good date.
    for (const char *s : {"2008-02-30", "2008/02/01", "20080201", "2008-02-01 25:00:00", "x"})
        EXPECT_FALSE(Date::fromStorage(QString::fromUtf8(s))) << s;
}

TEST(Date, OrderAndMonthEnds)
{
    EXPECT_LT(Date(2008, 1, 31), Date(2008, 2, 1));
    EXPECT_LT(Date(2008, 1, 31), Date(2008, 1, 31, 0, 0, 1));
    // A null Date takes part in ordering and sorts ahead of 1900.
    EXPECT_LT(Date(), Date(1900, 1, 1));
    EXPECT_EQ(text::lastDayOfMonth(2008, 2), Date(2008, 2, 29));
    EXPECT_EQ(text::lastDayOfMonth(2009, 2), Date(2009, 2, 28));
    EXPECT_EQ(text::lastDayOfMonth(2009, 12), Date(2009, 12, 31));
}
