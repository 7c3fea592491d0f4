// What the company's record notes of deleted invoices and of those saved
// without the treasury: a year's deletion forgets what it noted of the year;
// a copy of the record (the opening's backup) keeps the notes of deletions,
// which stay true, and leaves out the invoices saved without the treasury,
// which are trusted only in the very file that noted them.
#include "store_fixture.h"

#include "store/deleted_invoices.h"
#include "store/movement_holders.h"

using namespace store;
using storetest::StoreTest;
using text::Currency;
namespace fs = std::filesystem;

namespace {

TEST_F(StoreTest, DeletionNotesGoWithTheirYearAndUntreasuredInvoicesStayWithTheirFile)
{
    const fs::path file = companyFile("cartera.mdb");
    const fs::path copy = file.parent_path() / "cartera copia de Begoña.mdb";
    const QString main = QStringLiteral("main"), y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009");
    const std::set<YearInvoice> untreasured {{InvoiceSide::Issued, 1, 7}, {InvoiceSide::Received, 1, 7}};
    {
        dao::Database record = dao::Database::create(file);
        dao::Transaction t(record);
        noteDeleted(record, main, {InvoiceSide::Issued, y2008, 2, 7, Currency::fromUnits(500), true});
        noteDeleted(
            record, main, {InvoiceSide::Received, y2009, 1, 3, Currency::fromUnits(200), false, false, false, -1});
        noteUntreasured(record, main, y2008, fileIdentity(file), {untreasured.begin(), untreasured.end()});
        t.commit();
    }
    fs::copy_file(file, copy);
    leaveOutHolders(copy);
    {
        dao::Database copied = dao::Database::open(copy);
        ASSERT_EQ(deletedOf(copied, main, y2008).size(), 1u);
        EXPECT_FALSE(untreasuredNoted(copied, main, y2008, fileIdentity(copy)));
    }

    dao::Database record = dao::Database::open(file);
    EXPECT_EQ(untreasuredOf(record, main, y2008, fileIdentity(file)), untreasured);
    EXPECT_FALSE(untreasuredOf(record, main, y2008, fileIdentity(copy))) << "noted in another file";
    const std::vector<DeletedInvoice> of2009 = deletedOf(record, main, y2009);
    ASSERT_EQ(of2009.size(), 1u);
    EXPECT_EQ(of2009.front().side, InvoiceSide::Received);
    EXPECT_EQ(of2009.front().total, Currency::fromUnits(200));
    EXPECT_TRUE(of2009.front().followed()) << "marked by a collection";

    forgetHolder(record, main, y2008);
    EXPECT_TRUE(deletedOf(record, main, y2008).empty());
    EXPECT_FALSE(untreasuredNoted(record, main, y2008, fileIdentity(file)));
    EXPECT_EQ(deletedOf(record, main, y2009).size(), 1u);
    deletedBack(record, main, of2009.front());
    EXPECT_TRUE(deletedOf(record, main, y2009).empty());
}

} // namespace
