// The quick view's five figures over a small year and company: the year's
// invoice totals, what is still owed over every year's portfolio, the cash
// and bank balance, the treasury switch, and a file that cannot be read.
#include "queries/quick_view.h"

#include "platform/dao/database.h"
#include "shell/companies/fiscal_year_open.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace queries;
using testsupport::TestCompany;
using text::Currency;
using text::Date;

namespace {

Currency amount(const char *text)
{
    return Currency::parse(QString::fromUtf8(text));
}

void addSale(const TestCompany &c, const char *total)
{
    testsupport::IssuedInvoice row;
    row.data = Date(2008, 3, 1);
    row.TOTAL = amount(total);
    testsupport::addIssuedInvoice(c.yearDir(), row);
}

void addPurchase(const TestCompany &c, const char *total)
{
    testsupport::ReceivedInvoice row;
    row.data = Date(2008, 3, 1);
    row.TOTAL = amount(total);
    testsupport::addReceivedInvoice(c.yearDir(), row);
}

void addOwed(const TestCompany &c, bool receivable, const char *year, const char *total, const char *settled)
{
    testsupport::PortfolioRow row;
    row.data = Date(2008, 5, 1);
    (receivable ? row.cliente : row.proveedor) = 1;
    row.In_Out = receivable ? QStringLiteral("Out") : QStringLiteral("In");
    row.Ejercicio = QString::fromLatin1(year);
    row.Total = amount(total);
    row.Pendiente = amount(settled);
    testsupport::addPortfolioRow(c.yearDir(), row);
}

// A bank account with its opening balance; returns its Id.
qint32 addBank(const TestCompany &c, const char *opening)
{
    dao::Database db = dao::Database::open(c.yearFile("tesorer.mdb"));
    db.execute(QStringLiteral("INSERT INTO entidades (Grup, entidad, Saldo) VALUES (572, ?, ?)"),
        {QStringLiteral("Banco"), amount(opening)});
    return static_cast<qint32>(db.scalar(QStringLiteral("SELECT max(Id) FROM entidades")).toLong());
}

void addMove(const TestCompany &c, qint32 account, const char *in, const char *out, qint32 otros = 0)
{
    testsupport::Movement m;
    m.data = Date(2008, 6, 1);
    m.entidad = account;
    m.D = amount(in);
    m.H = amount(out);
    m.Otros = otros;
    testsupport::addMovement(c.yearDir(), m);
}

// An other movement as its entry saves it: the row, and one movement a leg on a cash or bank account.
void addOtherMovement(const TestCompany &c, qint32 asiento, qint32 from, qint32 to, const char *value)
{
    dao::Database db = dao::Database::open(c.yearFile("tesorer.mdb"));
    db.execute(QStringLiteral("INSERT INTO otros_movimientos (data, cta_sale_tesoreria, cta_sale_otra, "
                              "cta_entra_tesoreria, cta_entra_otra, asiento, concepto, Importe) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {Date(2008, 7, 1), from, from ? 0 : 5, to, to ? 0 : 5, asiento, QStringLiteral("Otro"), amount(value)});
    if (from)
        addMove(c, from, "0", value, asiento);
    if (to)
        addMove(c, to, value, "0", asiento);
}

void spoil(const std::filesystem::path &file)
{
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
}

struct FiguresCase {
    const char *name;
    bool treasury;
    const char *currency;
    const char *year;
    std::function<void(const TestCompany &)> fill;
    // Expected texts; nullptr: the figure could not be read (empty, with its failure told).
    const char *sales, *purchases, *receivables, *payables, *cash;
};

void expectFigure(const QuickFigure &figure, const char *expected, const char *which)
{
    if (expected) {
        EXPECT_EQ(figure.text, QString::fromUtf8(expected)) << which;
        EXPECT_TRUE(figure.error.isEmpty()) << which << ": " << figure.error.toStdString();
    } else {
        EXPECT_TRUE(figure.text.isEmpty()) << which;
        EXPECT_FALSE(figure.error.isEmpty()) << which;
    }
}

const char *const Off = "Activar tesoreria";

TEST(QuickViewFigures, TableOfYears)
{
    const std::vector<FiguresCase> cases {
        {"empty year, treasury off", false, "Euros", "2008", {}, "0,00", "0,00", Off, Off, Off},
        {"empty year, treasury on", true, "Euros", "2008", {}, "0,00", "0,00", "0,00", "0,00", "0,00"},
        {"the year's invoices", false, "Euros", "2008",
            [](const TestCompany &c) {
                addSale(c, "1000");
                addSale(c, "210,50");
                addPurchase(c, "99,99");
                addPurchase(c, "0,01");
            },
            "1.210,50", "100,00", Off, Off, Off},
        {"an earlier year's receivable half collected, a payable half paid", true, "Euros", "2009",
            [](const TestCompany &c) {
                addOwed(c, true, "2008", "200", "100");
                addOwed(c, true, "2009", "50,25", "0");
                addOwed(c, false, "2008", "80", "40");
            },
            "0,00", "0,00", "150,25", "40,00", "0,00"},
        {"opening balances and movements", true, "Euros", "2008",
            [](const TestCompany &c) {
                const qint32 bank = addBank(c, "1000");
                addMove(c, 1, "200", "0");
                addMove(c, bank, "0", "50,50");
            },
            "0,00", "0,00", "0,00", "0,00", "1.149,50"},
        {"an other movement counted once, a transfer netting zero", true, "Euros", "2008",
            [](const TestCompany &c) {
                const qint32 bank = addBank(c, "1000");
                const qint32 other = addBank(c, "500");
                addOtherMovement(c, 1, bank, 0, "100");
                addOtherMovement(c, 2, 0, bank, "30");
                addOtherMovement(c, 3, bank, other, "250");
            },
            "0,00", "0,00", "0,00", "0,00", "1.430,00"},
        {"pesetas in whole units, the outstanding amount exact", true, "Ptes.", "2008",
            [](const TestCompany &c) {
                addSale(c, "1234,56");
                addOwed(c, true, "2008", "1000,6", "0,4");
            },
            "1.235", "0", "1.000", "0", "0"},
        {"an unreadable purchases file", true, "Euros", "2008",
            [](const TestCompany &c) {
                addSale(c, "10");
                addOwed(c, false, "2008", "80", "0");
                spoil(c.yearFile("FrasIN.mdb"));
            },
            "10,00", nullptr, "0,00", "80,00", "0,00"},
        {"an unreadable portfolio", true, "Euros", "2008",
            [](const TestCompany &c) {
                addPurchase(c, "7");
                spoil(c.companyFile("cartera.mdb"));
            },
            "0,00", "7,00", nullptr, nullptr, "0,00"},
    };
    TestCompany company;
    for (const FiguresCase &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CompanyOptions options;
        options.treasury = c.treasury;
        options.year = QString::fromLatin1(c.year);
        options.newYear.currency = QString::fromLatin1(c.currency);
        company.build(options);
        if (c.fill)
            c.fill(company);
        const QuickFigures f = quickFigures(company.yearContext(), c.treasury);
        expectFigure(f.sales, c.sales, "sales");
        expectFigure(f.purchases, c.purchases, "purchases");
        expectFigure(f.receivables, c.receivables, "receivables");
        expectFigure(f.payables, c.payables, "payables");
        expectFigure(f.cashAndBanks, c.cash, "cash and banks");
    }
}

// A company of 2025 in euros with the treasury, and 2001 in pesetas, open.
void eurosAndThenPesetas(TestCompany &company)
{
    testsupport::CompanyOptions options;
    options.treasury = true;
    options.year = QStringLiteral("2025");
    company.build(options);
    shell::NewYear pesetas;
    pesetas.year = QStringLiteral("2001");
    pesetas.currency = QStringLiteral("Ptes.");
    company.openAnotherYear(pesetas);
}

// A company that kept pesetas in 2001 and keeps euros in 2025: what is owed
// over both years reads in the open year's currency, each amount of the other
// year converted at 166,386 pesetas a euro and rounded as the open year rounds.
TEST(QuickViewFigures, EveryYearsPortfolioInTheOpenYearsCurrency)
{
    TestCompany company;
    eurosAndThenPesetas(company);
    addOwed(company, false, "2025", "900", "53"); // 847 euros owed to a supplier
    addOwed(company, true, "2025", "100,5", "0");
    addOwed(company, true, "2025", "0,01", "0"); // 1,66386 pesetas
    addOwed(company, true, "2025", "0,01", "0");
    addOwed(company, true, "2001", "10000", "1000");
    addOwed(company, false, "2001", "1000,6", "0"); // 6,0137 euros
    addOwed(company, false, "2001", "1", "0"); // 0,006 euros
    addOwed(company, false, "2001", "1", "0");

    // In 2001: 9.000 + 16.725 (2025's 100,52 euros converted once); 1.002,6
    // + 140.929 (847 euros).
    QuickFigures f = quickFigures(company.yearContext(), true);
    expectFigure(f.receivables, "25.725", "receivables in pesetas");
    expectFigure(f.payables, "141.932", "payables in pesetas");

    // In 2025: 100,52 + 54,09 (9.000 pesetas); 847 + 6,03 (1.002,6 pesetas).
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2025"), 1).outcome, shell::YearOpening::Opened);
    f = quickFigures(company.yearContext(), true);
    expectFigure(f.receivables, "154,61", "receivables in euros");
    expectFigure(f.payables, "853,03", "payables in euros");
}

// What clients owe equals what the portfolio's rows of each year add up to
// in their own currency, converted once: 2001 (pesetas) owes 1.009 pesetas
// twice and the 1.009 left of an invoice of 2.000, 3.027 pesetas, which are
// 18,19 euros; each row's Total and Pendiente converted apart (12,02 less
// 5,96, and 6,06 twice) would read a cent short, 18,18.
TEST(QuickViewFigures, AYearsDebtInTheOtherCurrencyIsConvertedOnce)
{
    TestCompany company;
    eurosAndThenPesetas(company);
    addOwed(company, true, "2001", "1009", "0");
    addOwed(company, true, "2001", "1009", "0");
    addOwed(company, true, "2001", "2000", "991");
    addOwed(company, false, "2001", "1009", "0");
    addOwed(company, false, "2001", "1009", "0");
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2025"), 1).outcome, shell::YearOpening::Opened);
    const QuickFigures f = quickFigures(company.yearContext(), true);
    expectFigure(f.receivables, "18,19", "receivables");
    expectFigure(f.payables, "12,13", "payables"); // 2.018 pesetas; 6,06 twice row by row
}

// Without its treasury file the balance is 0, and the failure is told.
TEST(QuickViewFigures, MissingTreasuryFileGivesZeroAndTellsWhy)
{
    TestCompany company;
    testsupport::CompanyOptions options;
    options.treasury = true;
    company.build(options);
    std::filesystem::remove(company.yearFile("tesorer.mdb"));
    const QuickFigures f = quickFigures(company.yearContext(), true);
    EXPECT_EQ(f.cashAndBanks.text, QStringLiteral("0,00"));
    EXPECT_FALSE(f.cashAndBanks.error.isEmpty());
    EXPECT_EQ(f.sales.text, QStringLiteral("0,00"));
}

} // namespace
