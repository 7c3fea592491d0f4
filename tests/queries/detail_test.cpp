// The detail panel of an issued invoice: its rows and its collection status.
#include "queries/issued_detail.h"

#include "platform/strings/strings.h"
#include "shell/common/lookups.h"
#include "shell/common/state.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace queries;
using testsupport::IssuedInvoice;
using text::Currency;
using text::Date;

namespace {

// Amounts are written with a decimal comma, as in "156,01", the form the panel shows them in.
Currency amount(const char *text)
{
    return Currency::parse(QString::fromUtf8(text));
}

class IssuedDetailTest : public testsupport::CompanyTest {
protected:
    // Treasury is on because CollectionStatus adds movements and portfolio rows to the company's
    // year.
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        return o;
    }

    // Invoice 5 of client 7: one rate, 100 + 21 VAT, 15 % withholding.
    qint32 addInvoice(std::optional<Currency> total = std::nullopt)
    {
        IssuedInvoice row;
        row.Ordre = 5;
        row.data = Date(2008, 4, 2);
        row.Client = 7;
        row.NomClient = QStringLiteral("Pérez");
        row.NIF = QStringLiteral("12345678Z");
        row.rates[0] = {amount("100"), amount("21"), amount("21"), Currency(), Currency()};
        // Slots 1 and 2 get a rate but no base or VAT, which is why the panel still lists 10% and
        // 4% as rows of zeros.
        row.rates[1].rate = amount("10");
        row.rates[2].rate = amount("4");
        row.TipusIRPF = amount("15");
        row.BaseIRPF = amount("100");
        row.Retencio = amount("15");
        // With no total given the panel reads 106,00, which is 100 + 21 - 15. A test passes its
        // own total to make the invoice differ from the sum of its rates.
        row.TOTAL = total;
        row.Descripcio = QStringLiteral("A-5");
        return testsupport::addIssuedInvoice(testCompany.yearDir(), row);
    }

    // Reads the invoice and its collection status afresh on every call, so a test can add a row
    // and call again to see what that row changed.
    IssuedPanel panel(bool tickets = false)
    {
        const store::YearContext ctx = testCompany.yearContext();
        const std::optional<IssuedDetail> d = readIssuedDetail(ctx, 5);
        EXPECT_TRUE(d.has_value());
        return issuedPanel(*d, tickets, issuedCollection(ctx, 5, d->Client, QStringLiteral("2008")));
    }
};

} // namespace

TEST_F(IssuedDetailTest, OneRateGivesThreeRateRowsAndAZeroRest)
{
    addInvoice();
    const IssuedPanel p = panel();
    EXPECT_EQ(p.id, QStringLiteral("ID: 5"));
    EXPECT_EQ(p.grup, QStringLiteral("70 - Ingresos"));
    EXPECT_EQ(p.descripcio, QStringLiteral("FACTURA: A-5"));
    // Cells are separated by tabs and the heading starts with an empty cell above the rates. The
    // last row, 0%, is the part of the total that no rate explains: 106 + 15 - 21 - 100 = 0.
    EXPECT_EQ(p.vatRows,
        QStringList({QStringLiteral("\tBASE\tIVA\tRE"), QStringLiteral("21%\t100,00\t21,00\t0,00"),
            QStringLiteral("10%\t0,00\t0,00\t0,00"), QStringLiteral("4%\t0,00\t0,00\t0,00"),
            QStringLiteral("0%\t0,00\t0,00\t0,00")}));
    EXPECT_EQ(p.irpfRows, QStringList({QStringLiteral("\tBASE IRPF\tQUOTA"), QStringLiteral("15%\t100,00\t15,00")}));
    EXPECT_EQ(p.total, QStringLiteral("TOTAL: 106,00"));
}

TEST_F(IssuedDetailTest, TheRestIsExactAndTicketsShowNoRates)
{
    // 156,01 plus the 15 withheld, less 21 of VAT and 100 of base, leaves 50,01 for the 0% row.
    // The odd cent would show up any rounding.
    addInvoice(amount("156,01"));
    EXPECT_EQ(panel().vatRows.last(), QStringLiteral("0%\t50,01\t0,00\t0,00"));
    const IssuedPanel tickets = panel(true);
    // With tickets the VAT list keeps its heading alone, while the withholding list still has its
    // heading and its row.
    EXPECT_EQ(tickets.vatRows, QStringList({QStringLiteral("\tBASE\tIVA\tRE")}));
    EXPECT_EQ(tickets.irpfRows.size(), 2);
}

TEST_F(IssuedDetailTest, CollectionStatus)
{
    addInvoice();
    const QString pending = strings::str(6676);
    EXPECT_EQ(panel().status, pending);

    // Last year's invoice 5 of another client, collected this year: not ours.
    testsupport::Movement other;
    other.data = Date(2008, 1, 10);
    other.FrasOut = 5;
    other.cliente = 9;
    other.D = amount("50");
    testsupport::addMovement(testCompany.yearDir(), other);
    EXPECT_EQ(panel().status, pending);

    // Last year's invoice 5 of the same client, collected this year: not ours either.
    testsupport::Movement lastYears = other;
    lastYears.cliente = 7;
    lastYears.Ejercicio = QStringLiteral("2007");
    testsupport::addMovement(testCompany.yearDir(), lastYears);
    EXPECT_EQ(panel().status, pending);

    // Copied from the movement of client 9, with its Ejercicio left as it was, so the client is
    // all that differs. That change alone turns the status from pending to collected.
    testsupport::Movement ours = other;
    ours.cliente = 7;
    testsupport::addMovement(testCompany.yearDir(), ours);
    const QString account = shell::Nom_Entitat(1, testCompany.yearDir());
    // An empty name would let the next comparisons pass without showing that the status names the
    // account.
    ASSERT_FALSE(account.isEmpty());
    EXPECT_EQ(panel().status, strings::str(6677) + QLatin1Char(' ') + account);

    // A receivable of this year still open: collected in part. Another
    // year's receivable of number 5, or another client's, does not count.
    testsupport::PortfolioRow lastYear;
    lastYear.cliente = 7;
    lastYear.FrasOut = 5;
    lastYear.Ejercicio = QStringLiteral("2007");
    lastYear.Total = amount("106");
    testsupport::addPortfolioRow(testCompany.yearDir(), lastYear);
    EXPECT_EQ(panel().status, strings::str(6677) + QLatin1Char(' ') + account);
    testsupport::PortfolioRow open = lastYear;
    open.Ejercicio = QStringLiteral("2008");
    open.cliente = 9;
    testsupport::addPortfolioRow(testCompany.yearDir(), open);
    EXPECT_EQ(panel().status, strings::str(6677) + QLatin1Char(' ') + account);
    // Number, year and client now all match, so this row is the first to change the status, from
    // text 6677 to 6705. The account name stays in it.
    open.cliente = 7;
    testsupport::addPortfolioRow(testCompany.yearDir(), open);
    EXPECT_EQ(panel().status, strings::str(6705) + QLatin1Char(' ') + account);
}

TEST_F(IssuedDetailTest, UnknownNumberIsNoInvoice)
{
    addInvoice();
    // Invoice 5 is on file, so the empty result comes from the number 6 and not from a year
    // without invoices.
    EXPECT_FALSE(readIssuedDetail(testCompany.yearContext(), 6));
}

TEST(IssuedDetailRest, RatesShowAsPlainNumbers)
{
    EXPECT_EQ(rateText(amount("21")), QStringLiteral("21%"));
    // A fraction keeps its decimal comma and gets no padding zeros, unlike the amounts, which show
    // two decimals.
    EXPECT_EQ(rateText(amount("7,5")), QStringLiteral("7,5%"));
    EXPECT_EQ(rateText(Currency()), QStringLiteral("0%"));
}
