// The month-lock file and the lock query the entry windows call.
#include "company_fixture_years.h"

#include "shell/companies/blockmes.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/companies/month_locks.h"

#include "platform/text/item_file.h"

#include <QCheckBox>

using namespace yearstest;
using shell::MonthLocks;

namespace {

class MonthLockFile : public CompanyYears {
protected:
    fs::path file() const { return base / "2008blocks.DAT"; }
};

TEST_F(MonthLockFile, SavedLocksReadBackAsTwelveLines)
{
    MonthLocks locks {};
    locks[0] = locks[2] = locks[11] = true;
    shell::writeMonthLocks(file(), locks);
    EXPECT_EQ(bytesOf(file()), "1\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n");
    EXPECT_EQ(shell::readMonthLocks(file()), locks);
    EXPECT_EQ(shell::monthLockFile(base, QStringLiteral("2008")), file());
}

TEST_F(MonthLockFile, AMissingOrDamagedFileLocksOnlyWhatItSays)
{
    struct Case {
        const char *name;
        const char *bytes; // nullptr: no file
        MonthLocks expected;
    } cases[] = {
        {"missing", nullptr, {}},
        {"empty", "", {}},
        {"three lines", "1\r\n1\r\n0\r\n", {true, true}},
        {"not numbers", "x\r\n1\r\n2\r\n#TRUE#\r\n1\r\n", {false, true, false, false, true}},
        {"unclosed text", "1\r\n\"1\r\n1\r\n", {true}},
    };
    // Only a plain 1 locks a month: in the fourth case x, 2 and #TRUE# all read as open, yet the
    // lines after them still count. Missing lines read as open, and an unclosed quote loses
    // everything from there on, leaving just January locked.
    for (const Case &c : cases) {
        fs::remove(file());
        if (c.bytes)
            writeBytes(file(), c.bytes);
        EXPECT_EQ(shell::readMonthLocks(file()), c.expected) << c.name;
    }
}

TEST_F(MonthLockFile, AFailedWriteThrowsAndKeepsTheFile)
{
    MonthLocks locks {};
    locks[4] = true;
    shell::writeMonthLocks(file(), locks);
    // A folder with the target's name makes the write fail without depending on file permissions.
    const fs::path folderInTheWay = base / "2009blocks.DAT";
    fs::create_directories(folderInTheWay);
    EXPECT_THROW(shell::writeMonthLocks(folderInTheWay, locks), text::ItemFileError);
    EXPECT_EQ(shell::readMonthLocks(file()), locks);
}

// The query reads the month-lock window, which loads the open year's file.
TEST_F(MonthLockFile, TheQueryAnswersForTheOpenYear)
{
    ASSERT_TRUE(create("2008").listed);
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 1).outcome, shell::YearOpening::Opened);
    MonthLocks locks {};
    locks.fill(true);
    locks[5] = false; // June alone open
    // Written before the first query, because the window reads the file when it loads. The first
    // isMonthLocked call below loads it, hidden, and later calls find it loaded.
    shell::writeMonthLocks(yearFile("2008", "2008blocks.DAT"), locks);

    ASSERT_EQ(forms::loadedForm<shell::blockmes>(), nullptr);
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(shell::isMonthLocked(m), m != 6) << m;
    EXPECT_NE(forms::loadedForm<shell::blockmes>(), nullptr);
    EXPECT_FALSE(forms::loadedForm<shell::blockmes>()->isVisible());
    EXPECT_EQ(shell::onlyOpenMonth(), 6);
    // Months outside 1 to 12 count as open instead of failing.
    EXPECT_FALSE(shell::isMonthLocked(0));
    EXPECT_FALSE(shell::isMonthLocked(13));

    // Unticking the box without saving shows that the query follows the window's boxes, not the
    // file. With a second month open besides June there is no single open month to return.
    forms::test::child<QCheckBox>(&forms::form<shell::blockmes>(), "chkmesos", 7)->setChecked(false);
    EXPECT_EQ(shell::onlyOpenMonth(), std::nullopt);
}

} // namespace
