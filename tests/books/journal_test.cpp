// The issued side of the journal: rows, counters and numbers of a year's
// invoices; the received side left alone; a failed rebuild taken back whole.
#include "books/journal.h"

#include "books_fixture.h"

#include "platform/dao/database.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace bookstest;
using testsupport::IssuedInvoice;
using testsupport::SalesSlot;
using text::Currency;
using text::Date;

namespace {

// Rebuilds the issued side of a year's journal from stored invoices and compares the rows read
// back. add() stores an invoice dated March 2008 with its amounts taken as given, and rebuild()
// runs OMPLE_DIARI_Vendes over the year before it reads the issued rows. Invoices must therefore
// be stored before rebuild() to appear in its result. Several tests then change the databases by
// hand, with a deleted invoice table, a refusing trigger or a removed file, and check what the
// next rebuild leaves.
class IssuedJournal : public testsupport::CompanyTest {
protected:
    void add(int day, const char *number, std::array<SalesSlot, 3> rates, qint32 client = 1,
        std::array<const char *, 3> withholding = {"0", "0", "0"}, const char *total = nullptr)
    {
        IssuedInvoice i;
        i.data = Date(2008, 3, day);
        i.Descripcio = QString::fromLatin1(number);
        i.Client = client;
        i.rates = rates;
        // The three texts are the withholding's base, rate and amount, in that order.
        i.BaseIRPF = eur(withholding[0]);
        i.TipusIRPF = eur(withholding[1]);
        i.Retencio = eur(withholding[2]);
        if (total)
            i.TOTAL = eur(total);
        testsupport::addIssuedInvoice(testCompany.yearDir(), i);
    }
    std::vector<JournalRow> rebuild()
    {
        books::OMPLE_DIARI_Vendes(testCompany.yearContext());
        return journalRows(testCompany.yearDir());
    }
};

SalesSlot slot(const char *base, const char *rate, const char *vat, const char *reRate = "0", const char *re = "0")
{
    return {eur(base), eur(rate), eur(vat), eur(reRate), eur(re)};
}

} // namespace

TEST(InvoiceNumbers, PaddedAndReadAsDigits)
{
    struct Case {
        const char *text, *padded;
        qint32 number;
    };
    // Padding fills to six characters on the left and leaves longer texts whole. The number comes
    // from the digits, so A-7 gives 7 and 12/Abon gives 12; 2147483647 is the largest qint32 and
    // still fits, while 99999999999 does not and gives 0. A text without digits gives 1, but an
    // empty one 0.
    for (const Case &c :
        {Case {"7", "000007", 7}, {"12/Abon", "12/Abon", 12}, {"A-7", "000A-7", 7}, {"ABC", "000ABC", 1},
            {"", "000000", 0}, {"99999999999/B", "99999999999/B", 0}, {"2147483647", "2147483647", 2147483647}}) {
        EXPECT_EQ(books::paddedNumber(QString::fromLatin1(c.text)), QString::fromLatin1(c.padded)) << c.text;
        EXPECT_EQ(books::invoiceNumber(QString::fromLatin1(c.text)), c.number) << c.text;
    }
}

TEST_F(IssuedJournal, OneRowASlotWithTheInvoiceAmountsOnceAndTheCountersRunning)
{
    testsupport::Customer known;
    known.NIF = QStringLiteral("B12345678901234"); // longer than the 13 the book keeps
    const qint32 client = testsupport::addCustomer(testCompany.yearDir(), known);

    add(1, "7", {slot("100", "21", "21")}, client);
    // A credit note in slots 1 and 3 with its withholding.
    add(2, "12/Abon", {slot("-50", "21", "-10,5"), slot("0", "10", "0"), slot("-20", "4", "-0,8")}, 99,
        {"-70", "15", "-10,5"});
    // Slot 2 alone, with its surcharge.
    add(3, "A-7", {slot("0", "21", "0"), slot("200", "10", "20", "1,4", "2,8")}, client);
    // A surcharge rate without amount, and withholding without base: neither shows.
    add(4, "ABC", {slot("100", "21", "21", "5,2", "0")}, client, {"0", "15", "15"});
    // No base at all: the gross amount is the base.
    add(5, "", {}, client, {"100", "15", "15"}, "85");
    // Bases that cancel out are two VAT rows; a number beyond a Long still makes its rows.
    add(6, "99999999999/B", {slot("100", "21", "21"), slot("-100", "10", "-10")}, client);

    const Currency z;
    const QString nif = QStringLiteral("B123456789012");
    // The third number counts rows and the fourth only those with VAT: the invoice without a rate
    // has 0 there, and the row after it pairs 7 with 6. The invoice total stands twice, as the
    // first amount on the invoice's first row and as the last amount on its last row. For 12/Abon
    // that is -70 - 11,3 + 10,5 = -70,8. ABC shows no withholding, yet its total is 100 + 21 - 15
    // = 106.
    const std::vector<JournalRow> expected {
        {1, 1, 1, 1, 7, QStringLiteral("000007"), nif, eur("121"), eur("100"), eur("21"), eur("21"), z, z, z, z, z,
            eur("121")},
        {2, 2, 2, 2, 12, QStringLiteral("12/Abon"), QString(), eur("-70,8"), eur("-50"), eur("21"), eur("-10,5"), z, z,
            eur("-70"), eur("15"), eur("-10,5"), z},
        {2, 2, 3, 3, 12, QStringLiteral("12/Abon"), QString(), z, eur("-20"), eur("4"), eur("-0,8"), z, z, z, z, z,
            eur("-70,8")},
        {3, 3, 4, 4, 7, QStringLiteral("000A-7"), nif, eur("222,8"), eur("200"), eur("10"), eur("20"), eur("1,4"),
            eur("2,8"), z, z, z, eur("222,8")},
        {4, 4, 5, 5, 1, QStringLiteral("000ABC"), nif, eur("106"), eur("100"), eur("21"), eur("21"), z, z, z, z, z,
            eur("106")},
        {5, 5, 6, 0, 0, QStringLiteral("000000"), nif, eur("85"), eur("100"), z, z, z, z, eur("100"), eur("15"),
            eur("15"), eur("85")},
        {6, 6, 7, 6, 0, QStringLiteral("99999999999/B"), nif, eur("11"), eur("100"), eur("21"), eur("21"), z, z, z, z,
            z, z},
        {6, 6, 8, 7, 0, QStringLiteral("99999999999/B"), nif, z, eur("-100"), eur("10"), eur("-10"), z, z, z, z, z,
            eur("11")},
    };
    const std::vector<JournalRow> rows = rebuild();
    // Stops the test on a different count, because the loop indexes both lists by the same
    // position.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i + 1;

    // Again: the same rows under the same numbers.
    EXPECT_EQ(rebuild(), rows);
}

TEST_F(IssuedJournal, SameDayInvoicesGoByNumberThenByText)
{
    IssuedInvoice i;
    i.data = Date(2008, 5, 5);
    i.rates = {slot("10", "21", "2,1")};
    // Stored as B, Z, A, an order that neither storage nor text alone turns into the expected one:
    // Z comes first through its 2, then A and B share 3 and go by text.
    for (auto [ordre, text] : {std::pair {3, "B"}, {2, "Z"}, {3, "A"}}) {
        i.Ordre = ordre;
        i.Descripcio = QString::fromLatin1(text);
        testsupport::addIssuedInvoice(testCompany.yearDir(), i);
    }
    QStringList order;
    for (const JournalRow &r : rebuild())
        order << r.descripcio;
    EXPECT_EQ(order, (QStringList {QStringLiteral("00000Z"), QStringLiteral("00000A"), QStringLiteral("00000B")}));
}

TEST_F(IssuedJournal, LeavesTheReceivedSideAndEmptiesAYearWithoutIssuedInvoices)
{
    add(1, "1", {slot("100", "21", "21")});
    rebuild();
    const auto llibre = testCompany.yearFile("LLibre.mdb");
    // The received row has the same Apunt 1 as a first issued row, so only Debe_Haber 'H' sets it
    // apart when the rebuild clears the issued side.
    execute(llibre,
        QStringLiteral(
            "insert into Diari (Apunt, OrdreGRAL, Debe_Haber, Haber, descripcio) values (1, 1, 'H', ?, 'F-1')"),
        {eur("50")});
    // With no invoices left the rebuild has nothing to write, but it must still remove the issued
    // row of the run before.
    execute(testCompany.yearFile("FrasOUT.mdb"), QStringLiteral("delete from FrasOut"));

    EXPECT_TRUE(rebuild().empty());
    const std::vector<JournalRow> received = journalRows(testCompany.yearDir(), QStringLiteral("H"));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Apunt, 1);
    EXPECT_EQ(received[0].descripcio, QStringLiteral("F-1"));
}

TEST_F(IssuedJournal, AFailedRebuildLeavesTheLastOneWhole)
{
    // Four invoices share the number "1" and differ by day; a repeated number still gives a row
    // for each.
    for (int day = 1; day <= 4; ++day)
        add(day, "1", {slot("100", "21", "21")});
    const std::vector<JournalRow> before = rebuild();
    ASSERT_EQ(before.size(), 4u);

    // The third invoice cannot be written: nothing of this rebuild stays.
    add(5, "2", {slot("7", "21", "1,47")});
    // The trigger refuses Ordre 3, so the failure comes after two invoices have gone in. SQLite's
    // abort undoes just the failing statement; bringing back the old rows takes a rollback of the
    // whole rebuild.
    execute(testCompany.yearFile("LLibre.mdb"),
        QStringLiteral("create trigger refuse before insert on Diari when new.Ordre = 3 "
                       "begin select raise(abort, 'refused'); end"));
    EXPECT_THROW(books::OMPLE_DIARI_Vendes(testCompany.yearContext()), dao::Error);
    EXPECT_EQ(journalRows(testCompany.yearDir()), before);
}

TEST_F(IssuedJournal, MakesTheJournalWhenTheYearHasNone)
{
    // The file goes before the rebuild, which must then create both the database and its Diari
    // table for the row to be read back.
    std::filesystem::remove(testCompany.yearFile("LLibre.mdb"));
    add(1, "1", {slot("100", "21", "21")});
    EXPECT_EQ(rebuild().size(), 1u);
}
