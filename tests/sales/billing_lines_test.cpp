// The billing lines as plain functions: the line amount, the work table of
// fact.mdb, the VAT bases, a client's payment terms and the reference lookup.
#include "platform/dao/database.h"
#include "sales/billing_lines.h"
#include "shell/common/state.h"
#include "tests/support/test_company.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using sales::BillingLine;
using text::Currency;

// The comma is the decimal sign in these texts, so c("100,5") is a hundred and a half. Expected
// values go through the same parser and are compared as amounts, not as texts.
Currency c(const char *text)
{
    return Currency::parse(QString::fromLatin1(text));
}

// The three inputs are texts because lineAmount reads them as the editors hold them; the pesetas
// flag decides both how a point is read and how many decimals survive.
struct AmountCase {
    const char *quantity, *price, *discount;
    bool pesetas;
    const char *expected;
};

TEST(BillingLineAmount, RoundsEachPartAsTheFormatsDoAndReadsBadTextAsZero)
{
    // Rounding the parts before multiplying shows in the results: 3 x 33,333 takes the price as
    // 33,33 and gives 99,99, where the exact product would round to 100,00. In the first row 3 x
    // 12,50 = 37,50 less 10 % is 33,75. A negative quantity is a valid one and gives a negative
    // amount.
    const AmountCase cases[] = {
        {"3", "12,50", "10", false, "33,75"},
        {"1", "99,6", "12,4", true, "88"}, // 100 less 12 %
        {"1", "1.235", "5", true, "1173"}, // a price as pesetas show it: 1235
        {"1", "1.235", "5", false, "1,18"}, // the same text with decimals: 1,235, priced 1,24
        {"1,2345", "10", "0", false, "12,35"}, // quantity at three places: 1,235 (half away)
        {"2", "0,005", "", false, "0,02"}, // price rounds to 0,01 first
        {"abc", "12", "0", false, "0"},
        {"-", "12", "0", false, "0"},
        {"", "12", "0", false, "0"},
        {"2", "-", "", false, "0"},
        {"-2", "10", "50", false, "-10"},
        {"3", "33,333", "0", false, "99,99"},
    };
    for (const AmountCase &k : cases) {
        SCOPED_TRACE(std::string(k.quantity) + " x " + k.price + " - " + k.discount);
        EXPECT_EQ(sales::lineAmount(QString::fromUtf8(k.quantity), QString::fromUtf8(k.price),
                      QString::fromUtf8(k.discount), k.pesetas),
            c(k.expected));
    }
}

// Rate and amount are all that these tests of the bases vary; the other fields stay at their
// defaults.
BillingLine lineAt(const char *rate, const char *amount)
{
    BillingLine l;
    l.iva = c(rate);
    l.importe = c(amount);
    return l;
}

TEST(BillingRateBases, RateZeroApartYearRatesInTheirSlotsUnknownNowhereAndNoDoubleCount)
{
    const std::array<Currency, 3> rates {c("21"), c("10"), c("10")};
    // b[0] collects the lines at rate 0 and b[1] to b[3] belong to the year's three rates. The two
    // lines at 21 add up to 100,5, and the 1000 at 7 %, a rate the year lacks, is in none of the
    // four.
    const sales::RateBases b = sales::rateBases(
        {lineAt("0", "5"), lineAt("21", "100"), lineAt("10", "40"), lineAt("7", "1000"), lineAt("21", "0,5")}, rates);
    EXPECT_EQ(b.b[0], c("5"));
    EXPECT_EQ(b.b[1], c("100,5"));
    EXPECT_EQ(b.b[2], c("40")); // the rate shared by two slots counts in the first only
    EXPECT_EQ(b.b[3], c("0"));

    // Each quota rounded once, from the exact product, to the shown decimals.
    const auto vatPanel = sales::vatSlots(b, {c("21"), c("10"), c("4")}, {c("5,2"), c("1,4"), c("0,5")}, false);
    EXPECT_EQ(vatPanel[0].vat, c("21,11")); // 21,105
    EXPECT_EQ(vatPanel[0].surcharge, c("5,23")); // 5,226
    EXPECT_EQ(vatPanel[1].vat, c("4"));
    EXPECT_EQ(vatPanel[1].surcharge, c("0,56"));
    // vatSlots counts from 0 while the bases count from 1, so b[3] comes back in element 2: 200,99
    // x 0,5 % = 1,00495, which is 1,00 when rounded in a single step.
    sales::RateBases one;
    one.b[3] = c("200,99");
    EXPECT_EQ(sales::vatSlots(one, {c("21"), c("10"), c("4")}, {c("5,2"), c("1,4"), c("0,5")}, false)[2].surcharge,
        c("1")); // 1,00495: once, not 1,0050 then 1,01
    // In pesetas the same 21,105 is rounded to whole units.
    EXPECT_EQ(sales::vatSlots(b, {c("21"), c("10"), c("4")}, {c("5,2"), c("1,4"), c("0,5")}, true)[0].vat, c("21"));
}

TEST(BillingGrid, CellsAndScrolling)
{
    BillingLine l;
    l.Id = 7;
    l.concepto = QStringLiteral("Tornillos");
    l.unidades = c("3");
    l.pvp = c("12,5");
    l.dto = c("10");
    l.iva = c("5,5");
    l.importe = c("1234,5");
    // The columns differ in their decimals: three for the quantity, two for price, discount and
    // amount, and as many as needed for the rate, so 5,5 and 16 stay short. In pesetas 1234,5
    // rounds up to 1.235.
    const auto cells = sales::gridCells(l, false);
    EXPECT_EQ(cells[0], QStringLiteral("7"));
    EXPECT_EQ(cells[2], QStringLiteral("3,000"));
    EXPECT_EQ(cells[3], QStringLiteral("12,50"));
    EXPECT_EQ(cells[4], QStringLiteral("10,00"));
    EXPECT_EQ(cells[5], QStringLiteral("5,5"));
    EXPECT_EQ(cells[6], QStringLiteral("1.234,50"));
    EXPECT_EQ(sales::rateText(c("16")), QStringLiteral("16"));
    EXPECT_EQ(sales::gridCells(l, true)[6], QStringLiteral("1.235"));
    // The argument counts the header too. From nine rows down nothing is scrolled, and each row
    // more moves the first visible one by one.
    EXPECT_EQ(sales::firstVisibleRow(11), 2); // ten lines and the header: line 2 first
    EXPECT_EQ(sales::firstVisibleRow(10), 1);
    EXPECT_EQ(sales::firstVisibleRow(9), 0);
}

// Runs against a company with the billing module, chosen by overriding the options. ctx() names
// the company and year whose files the line functions open.
class BillingWorkTable : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.billing = true;
        return o;
    }
    store::YearContext ctx() const { return testCompany.yearContext(); }
};

TEST_F(BillingWorkTable, AddRewriteDeleteKeepIdsAndOrderAndStoreTheConceptAsTyped)
{
    BillingLine a;
    a.fecha = *text::Date::fromDisplay(QStringLiteral("12/03/2008"));
    a.concepto = QStringLiteral("Llave d'Or 10% + IVA");
    a.unidades = c("3");
    a.pvp = c("12,5");
    a.dto = c("10");
    a.importe = c("33,75");
    a.iva = c("21");
    a.client = 4;
    a.Ejercicio = 2008;
    const qint32 first = sales::addLine(ctx(), a);
    // The copy is taken before a gets its Id, so b goes in as a new line and receives its own
    // number from the table.
    BillingLine b = a;
    b.concepto = QStringLiteral("Segunda");
    const qint32 second = sales::addLine(ctx(), b);
    EXPECT_GT(second, first);

    // rewriteLine finds its row by Id: price and amount change, 3 x 20 less 10 % being 54, while
    // the line keeps its number and its first place in the list.
    a.Id = first;
    a.pvp = c("20");
    a.importe = c("54");
    sales::rewriteLine(ctx(), a);

    auto lines = sales::listLines(ctx());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Id, first);
    EXPECT_EQ(lines[0].concepto, QStringLiteral("Llave d'Or 10% + IVA"));
    EXPECT_EQ(lines[0].pvp, c("20"));
    EXPECT_EQ(lines[0].importe, c("54"));
    EXPECT_EQ(lines[0].unidades, c("3"));
    EXPECT_EQ(lines[0].iva, c("21"));
    EXPECT_EQ(lines[0].fecha, a.fecha);
    EXPECT_EQ(lines[0].client, 4);
    EXPECT_EQ(lines[1].concepto, QStringLiteral("Segunda"));

    ASSERT_TRUE(sales::loadLine(ctx(), second).has_value());
    // An Id that is not in the table gives an empty result instead of an error.
    EXPECT_FALSE(sales::loadLine(ctx(), second + 100).has_value());

    sales::deleteLine(ctx(), second);
    EXPECT_EQ(sales::listLines(ctx()).size(), 1u);
    sales::deleteLine(ctx(), first);
    EXPECT_TRUE(sales::listLines(ctx()).empty());
    EXPECT_EQ(sales::rateBases({}, shell::app().year.IVAVendes).b[1], c("0"));

    sales::addLine(ctx(), b);
    sales::emptyLines(ctx());
    EXPECT_TRUE(sales::listLines(ctx()).empty());
}

TEST_F(BillingWorkTable, PaymentTermsAndReferencesFoundMissingOrWithoutTheFile)
{
    {
        // The inner block closes the database before the functions under test open the same file.
        dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
        fact.execute(
            QStringLiteral("INSERT INTO comercial_clientes (Client, FormaPago, Entidad, ccc) VALUES (?, ?, ?, ?)"),
            {5, QStringLiteral("Giro 30 días"), QStringLiteral("Banco"), QStringLiteral("12345678901234567890")});
        fact.execute(QStringLiteral("INSERT INTO comercial_clientes (Client, FormaPago) VALUES (?, ?)"),
            {6, QStringLiteral("Contado")});
        fact.execute(QStringLiteral("INSERT INTO Referencias (Referencia, Descripcion, Precio) VALUES (?, ?, ?)"),
            {QStringLiteral("TOR-1"), QStringLiteral("Tornillo"), c("0,25")});
    }
    const sales::PaymentTerms t = sales::clientPaymentTerms(ctx(), 5);
    EXPECT_EQ(t.FormaPago, QStringLiteral("Giro 30 días"));
    EXPECT_EQ(t.ccc, QStringLiteral("12345678901234567890"));
    // Client 6 was stored without bank and account, so those columns are Null and must read as
    // empty text. A client with no row at all gives empty terms as well.
    const sales::PaymentTerms nulls = sales::clientPaymentTerms(ctx(), 6);
    EXPECT_EQ(nulls.FormaPago, QStringLiteral("Contado"));
    EXPECT_TRUE(nulls.Entidad.isEmpty());
    EXPECT_TRUE(sales::clientPaymentTerms(ctx(), 99).FormaPago.isEmpty());

    const auto hit = sales::findReference(ctx(), QStringLiteral("TOR-1"));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Descripcion, QStringLiteral("Tornillo"));
    EXPECT_EQ(hit->Precio, c("0,25"));
    // The reference has to match whole: a trailing blank is not trimmed off, and a beginning such
    // as TOR is no match.
    EXPECT_FALSE(sales::findReference(ctx(), QStringLiteral("TOR-1 ")).has_value());
    EXPECT_FALSE(sales::findReference(ctx(), QStringLiteral("TOR")).has_value());

    // Without the file the two lookups answer as if nothing were found, but listing the lines
    // throws: payment terms and references may be absent, the work table may not.
    std::filesystem::remove(testCompany.companyFile("fact.mdb"));
    EXPECT_TRUE(sales::clientPaymentTerms(ctx(), 5).FormaPago.isEmpty());
    EXPECT_FALSE(sales::findReference(ctx(), QStringLiteral("TOR-1")).has_value());
    EXPECT_THROW(sales::listLines(ctx()), dao::Error);
}

} // namespace
