// The received side of the journal: rows, counters, group columns and NIFs of
// a year's received invoices; the issued side left alone; a failed rebuild
// taken back whole.
#include "books/journal.h"

#include "books_fixture.h"

#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace bookstest;
using testsupport::PurchaseSlot;
using testsupport::ReceivedInvoice;
using text::Currency;
using text::Date;

namespace {

PurchaseSlot slot(const char *base, const char *rate, const char *vat)
{
    return {eur(base), eur(rate), eur(vat)};
}

// The tests store received invoices with add(), rebuild the journal from them and compare complete
// rows, so a change in any compared column shows up.
class ReceivedJournal : public testsupport::CompanyTest {
protected:
    // withholding holds base, rate and amount withheld, in that order. supplier defaults to number
    // 1, which exists only if the test adds a supplier.
    void add(int day, qint32 grup, std::array<PurchaseSlot, 4> rates, const char *total,
        std::array<const char *, 3> withholding = {"0", "0", "0"}, qint32 supplier = 1)
    {
        ReceivedInvoice i;
        i.data = Date(2008, 3, day);
        i.descripcio = QStringLiteral("R-%1").arg(day);
        i.Grup = grup;
        i.Proveidor = supplier;
        i.rates = rates;
        i.TOTAL = eur(total);
        i.BaseIRPF = eur(withholding[0]);
        i.TipusIRPF = eur(withholding[1]);
        i.Retencio = eur(withholding[2]);
        testsupport::addReceivedInvoice(testCompany.yearDir(), i);
    }
    // Runs the real rebuild over the invoices now stored and reads the received rows back.
    std::vector<ReceivedRow> rebuild()
    {
        books::OMPLE_DIARI_Compres(testCompany.yearContext());
        return receivedRows(testCompany.yearDir());
    }
};

} // namespace

// Seven invoices give nine rows. Ordre and the general number advance by invoice and Apunt by row,
// while the VAT-book number advances by invoice with VAT: invoice 5 gets 0 and invoice 6 gets 5.
TEST_F(ReceivedJournal, OneRowASlotWithTheInvoiceAmountsOnTheFirstAndTheCountersRunning)
{
    testsupport::Supplier known;
    known.nif = QStringLiteral("B12345678");
    const qint32 supplier = testsupport::addSupplier(testCompany.yearDir(), known);
    // add() refers to supplier 1 by default; with another number the expected NIFs would not
    // match.
    ASSERT_EQ(supplier, 1);

    add(1, 60, {slot("100", "21", "21")}, "121");
    // The withholding lowers the total: 100 + 21 - 15 = 106.
    add(2, 62, {slot("100", "21", "21")}, "106", {"100", "15", "15"});
    // The slot with a zero base makes no row. The other two bases, 100 + 50, are summed in the
    // column of group 63, on the first row.
    add(3, 63, {slot("100", "21", "21"), slot("0", "10", "0"), slot("50", "4", "2")}, "173");
    // Here the first slot is the empty one, so the invoice amounts have to go on the row of the
    // second slot, the first one written.
    add(4, 68, {slot("0", "21", "0"), slot("200", "10", "20")}, "220");
    // No base at all: no VAT row, and its VAT-book number goes to the next invoice with VAT.
    add(5, 64, {}, "1000", {"1150", "13", "150"});
    // With group 0 none of the six group columns is filled, and supplier 99 leaves the NIF null;
    // the row itself is still written.
    add(6, 0, {slot("10", "21", "2,1")}, "12,1", {"0", "0", "0"}, 99); // a group and a supplier unknown
    // A rectifying investment: negative bases in slots 1 and 4.
    add(7, 20, {slot("-100", "21", "-21"), slot("0", "0", "0"), slot("0", "0", "0"), slot("-10", "4", "-0,4")},
        "-131,4");

    const Currency z;
    const QString nif = QStringLiteral("B12345678");
    // Ordre, GRAL, Apunt, IVAs, nif, Haber, TOTAL, withholding (3), the six group columns, VAT (3).
    const std::vector<ReceivedRow> expected {
        {1, 1, 1, 1, nif, eur("121"), eur("121"), z, z, z, eur("100"), z, z, z, z, z, eur("100"), eur("21"), eur("21")},
        {2, 2, 2, 2, nif, eur("106"), eur("106"), eur("100"), eur("15"), eur("15"), z, eur("100"), z, z, z, z,
            eur("100"), eur("21"), eur("21")},
        {3, 3, 3, 3, nif, eur("173"), eur("173"), z, z, z, z, z, eur("150"), z, z, z, eur("100"), eur("21"), eur("21")},
        {3, 3, 4, 3, nif, z, z, z, z, z, z, z, z, z, z, z, eur("50"), eur("4"), eur("2")},
        {4, 4, 5, 4, nif, eur("220"), eur("220"), z, z, z, z, z, z, z, eur("200"), z, eur("200"), eur("10"), eur("20")},
        {5, 5, 6, 0, nif, eur("1000"), eur("1000"), eur("1150"), eur("13"), eur("150"), z, z, z, eur("1150"), z, z, z,
            z, z},
        {6, 6, 7, 5, QString(), eur("12,1"), eur("12,1"), z, z, z, z, z, z, z, z, z, eur("10"), eur("21"), eur("2,1")},
        {7, 7, 8, 6, nif, eur("-131,4"), eur("-131,4"), z, z, z, z, z, z, z, z, eur("-110"), eur("-100"), eur("21"),
            eur("-21")},
        {7, 7, 9, 6, nif, z, z, z, z, z, z, z, z, z, z, z, eur("-10"), eur("4"), eur("-0,4")},
    };
    const std::vector<ReceivedRow> rows = rebuild();
    // Fatal on a difference, because the loop below indexes expected by the position in rows.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i + 1;

    // Again: the same rows under the same numbers.
    EXPECT_EQ(rebuild(), rows);
}

TEST_F(ReceivedJournal, SameDayInvoicesGoByNumberThenByText)
{
    ReceivedInvoice i;
    i.data = Date(2008, 5, 5);
    i.rates = {slot("10", "21", "2,1")};
    // Stored out of order, so storing order alone cannot give the expected result. Ordre 3 occurs
    // twice: both invoices keep it, and each still gets its own VAT-book number.
    for (auto [ordre, text] : {std::pair {3, "B"}, {2, "Z"}, {3, "A"}}) {
        i.Ordre = ordre;
        i.descripcio = QString::fromLatin1(text);
        testsupport::addReceivedInvoice(testCompany.yearDir(), i);
    }
    std::vector<qint64> order, vatNumbers;
    for (const ReceivedRow &r : rebuild()) {
        order.push_back(r.Ordre);
        vatNumbers.push_back(r.OrdreIVAs);
    }
    EXPECT_EQ(order, (std::vector<qint64> {2, 3, 3}));
    EXPECT_EQ(vatNumbers, (std::vector<qint64> {1, 2, 3}));
}

TEST_F(ReceivedJournal, LeavesTheIssuedSideAndEmptiesAYearWithoutReceivedInvoices)
{
    testsupport::IssuedInvoice sold;
    sold.data = Date(2008, 2, 1);
    sold.Descripcio = QStringLiteral("7");
    sold.rates = {testsupport::SalesSlot {eur("100"), eur("21"), eur("21"), {}, {}}};
    testsupport::addIssuedInvoice(testCompany.yearDir(), sold);
    books::OMPLE_DIARI_Vendes(testCompany.yearContext());
    // The issued rows as they stand before the received side is touched; both later comparisons go
    // back to this copy.
    const std::vector<JournalRow> issued = journalRows(testCompany.yearDir());
    ASSERT_EQ(issued.size(), 1u);

    add(1, 60, {slot("100", "21", "21")}, "121");
    // Makes sure that the rebuild did write a row, otherwise finding the issued side unchanged
    // would prove little.
    ASSERT_EQ(rebuild().size(), 1u);
    EXPECT_EQ(journalRows(testCompany.yearDir()), issued);

    // With no invoices left the rebuild must still remove the received row of the previous run,
    // and nothing else.
    execute(testCompany.yearFile("FrasIN.mdb"), QStringLiteral("delete from FrasIN"));
    EXPECT_TRUE(rebuild().empty());
    EXPECT_EQ(journalRows(testCompany.yearDir()), issued);
}

TEST_F(ReceivedJournal, AFailedRebuildLeavesTheLastOneWhole)
{
    for (int day = 1; day <= 4; ++day)
        add(day, 60, {slot("100", "21", "21")}, "121");
    // Taken before the trigger exists, since with it this rebuild would fail as well.
    const std::vector<ReceivedRow> before = rebuild();
    ASSERT_EQ(before.size(), 4u);

    // The third invoice cannot be written: nothing of this rebuild stays.
    add(5, 60, {slot("7", "21", "1,47")}, "8,47");
    // Lets the entries of invoices 1 and 2 through and stops at the third. SQLite's raise(abort)
    // undoes just the failing statement, so the rebuild itself has to roll back the rest.
    execute(testCompany.yearFile("LLibre.mdb"),
        QStringLiteral("create trigger refuse before insert on Diari when new.Ordre = 3 "
                       "begin select raise(abort, 'refused'); end"));
    EXPECT_THROW(books::OMPLE_DIARI_Compres(testCompany.yearContext()), dao::Error);
    EXPECT_EQ(receivedRows(testCompany.yearDir()), before);
}
