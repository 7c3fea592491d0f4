// Searches over a real year: the stored query, the rows read back, the sum.
#include "queries/search.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace queries;
using testsupport::IssuedInvoice;
using text::Currency;
using text::Date;

namespace {

class IssuedSearch : public testsupport::CompanyTest {
protected:
    // The base has to run first, because it provides the company whose year directory is used
    // here. The amounts 1.234,56, 12,50 and 100 are all different, so a search or a sort by amount
    // has one clear result.
    void SetUp() override
    {
        CompanyTest::SetUp();
        const auto dir = testCompany.yearDir();
        add(dir, 1, Date(2008, 2, 1), QStringLiteral("O'Brien + Hijos"), Currency::parse(QStringLiteral("1234,56")));
        add(dir, 2, Date(2008, 3, 5), QStringLiteral("Pérez"), Currency::parse(QStringLiteral("12,5")));
        add(dir, 3, Date(2008, 7, 9), QStringLiteral("Pérez"), Currency::parse(QStringLiteral("100")));
    }

    // The account is not set, yet the tests expect "Ventas" in the result lines: it is what a row
    // gets when none is given.
    static void add(const std::filesystem::path &dir, qint32 ordre, Date data, const QString &client, Currency total)
    {
        IssuedInvoice row;
        row.Ordre = ordre;
        row.data = data;
        row.NomClient = client;
        row.TOTAL = total;
        row.Descripcio = QStringLiteral("F-%1").arg(ordre);
        testsupport::addIssuedInvoice(dir, row);
    }

    Filters wholeYear() const
    {
        Filters f;
        f.from = Date(2008, 1, 1);
        f.to = Date(2008, 12, 31);
        return f;
    }

    // Running a search has a lasting effect: it also rewrites the stored query that storedRows
    // reads.
    SearchResult search(const Filters &f) { return runSearch(testCompany.yearContext(), issuedSearch(), f, 2008); }

    // What the stored query selects now, read as a report reads it.
    int storedRows()
    {
        // The database is opened again for each call, so the count comes from what the search left
        // in the file and not from the result in memory.
        dao::Database db = dao::Database::open(testCompany.yearFile("FrasOUT.mdb"));
        return db.openRecordset(QStringLiteral("SelFras")).recordCount();
    }
};

} // namespace

TEST_F(IssuedSearch, RowsCountAndSumFollowTheStoredQuery)
{
    const SearchResult all = search(wholeYear());
    ASSERT_EQ(all.count(), 3);
    EXPECT_EQ(all.lines[0], QStringLiteral("1\t01/02/2008\tO'Brien + Hijos\tVentas\tF-1\t1.234,56"));
    // 1.234,56 + 12,50 + 100 = 1.347,06.
    EXPECT_EQ(all.sum, Currency::parse(QStringLiteral("1347,06")));
    EXPECT_EQ(storedRows(), 3);

    Filters byClient = wholeYear();
    byClient.party = QStringLiteral("O'Brien + Hijos");
    const SearchResult one = search(byClient);
    ASSERT_EQ(one.count(), 1);
    EXPECT_TRUE(one.lines[0].startsWith(QStringLiteral("1\t")));
    // The new search has replaced the stored query: it selected three rows before and now selects
    // one.
    EXPECT_EQ(storedRows(), 1);

    Filters sorted = wholeYear();
    // The smallest amount, 12,50 of invoice 2, comes first.
    sorted.sort = SortOrder::Amount;
    EXPECT_TRUE(search(sorted).lines[0].startsWith(QStringLiteral("2\t")));
}

TEST_F(IssuedSearch, AmountsAreReadAsTyped)
{
    // Each case gives the amount, the operator, the number of rows and the start of the first
    // line. For >= 100 these are invoices 1 and 3, as the limit itself counts; for <> 100 they are
    // 1 and 2. The lowest number comes first.
    const std::tuple<const char *, const char *, int, const char *> cases[] = {
        {"12,5", "", 1, "2\t"},
        {"1.234,56", "", 1, "1\t"},
        {"100", ">=", 2, "1\t"},
        {"100", "<>", 2, "1\t"},
    };
    for (const auto &[amount, op, rows, first] : cases) {
        SCOPED_TRACE(amount);
        Filters f = wholeYear();
        f.amount = QString::fromUtf8(amount);
        f.op = QString::fromUtf8(op);
        const SearchResult r = search(f);
        ASSERT_EQ(r.count(), rows);
        EXPECT_TRUE(r.lines[0].startsWith(QString::fromUtf8(first)));
        EXPECT_EQ(storedRows(), rows);
    }
}

TEST_F(IssuedSearch, LoneMinusOrNoAmountStoresAQuerySelectingNothing)
{
    for (const char *amount : {"-", "abc"}) {
        Filters f = wholeYear();
        f.amount = QString::fromUtf8(amount);
        const SearchResult r = search(f);
        // The flag tells a caller that the amount could not be read, which a count of 0 alone
        // would not show.
        EXPECT_TRUE(r.statement.selectsNothing);
        EXPECT_EQ(r.count(), 0);
        // A print after it lists what the screen shows: nothing.
        EXPECT_EQ(storedRows(), 0);
    }
}

TEST_F(IssuedSearch, DateRangeNarrowsTheRows)
{
    Filters f = wholeYear();
    // The start is the date of invoice 2 itself and the end is one day before invoice 3, so only
    // invoice 2 remains if the start is inclusive and the end is respected.
    f.from = Date(2008, 3, 5);
    f.to = Date(2008, 7, 8);
    const SearchResult r = search(f);
    ASSERT_EQ(r.count(), 1);
    EXPECT_TRUE(r.lines[0].startsWith(QStringLiteral("2\t")));
}

TEST_F(IssuedSearch, AnUnreadableDatabaseIsAnErrorNotAnEmptyResult)
{
    const auto file = testCompany.yearFile("FrasOUT.mdb");
    // With the file gone the search has to throw. A count of 0 would look the same as a year
    // without matching invoices.
    std::filesystem::remove(file);
    EXPECT_THROW(search(wholeYear()), dao::Error);
}
