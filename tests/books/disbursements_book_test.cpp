// The book of provisions of funds and disbursements: SelFras for a period,
// its order, and the book laid out with both columns summed apart.
#include "books/disbursements_book.h"

#include "books_fixture.h"

#include "platform/forms/form_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace bookstest;
using strings::str;
using testsupport::Disbursement;
using text::Date;

namespace {

// Checks the disbursements book from stored rows to printed lines. The fixture makes a 2024
// company and a request for February, tests store rows through add, and prepareDisbursementsBook
// sets up the report control, whose formulas and laid-out page are then compared. The preparation
// has to come before any layout. The statement test needs none of this and runs without the
// fixture, on the SQL text alone.
class DisbursementsBook : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        // The same year as Exercici and the dates below; 2024 is a leap year, so February runs to
        // the 29th.
        o.year = QStringLiteral("2024");
        return o;
    }
    void SetUp() override
    {
        // Qt's GUI classes need an application object, so this comes before the rest of the
        // set-up.
        forms::test::ensureApplication();
        CompanyTest::SetUp();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        year.year = testCompany.yearContext();
        year.Exercici = QStringLiteral("2024");
        year.NomEmpresa = QStringLiteral("Gestoría Peña");
        year.NIFEmpresa = QStringLiteral("12345678Z");
        request.first = 2;
        request.last = 2;
        // Month 2 goes with string 5002. The name is passed apart from the number and has to be
        // kept in step with it, since it feeds the period heading.
        request.firstName = str(5002);
        request.lastName = str(5002);
        request.printDate = Date(2024, 3, 15);
    }
    // Kind "S" prints as Suplido and "P" as Provisión, which also decides the column the amount is
    // summed in.
    void add(Date date, const char *description, const char *kind, const char *amount, qint32 ordre = 0,
        const char *party = "Proveedor")
    {
        Disbursement d;
        d.Ordre = ordre;
        d.data = date;
        d.descripcio = QString::fromUtf8(description);
        d.Tipus = QString::fromLatin1(kind);
        d.TOTAL = eur(amount);
        d.NomProveidor = QString::fromUtf8(party);
        testsupport::addDisbursement(testCompany.yearDir(), d);
    }

    report::Crystal control;
    books::BookYear year;
    books::DisbursementsRequest request;
};

} // namespace

TEST(SelFrasStatement, FromTheFirstDayToTheLastOfThePeriod)
{
    struct Case {
        int year, first, last;
        const char *from, *to;
    };
    // The cases cover the ends that are easy to get wrong: February with 29 and with 28 days,
    // December closing on the 31st of the same year, and a span ending in a 30-day month.
    for (const Case &c : {Case {2024, 2, 2, "2024-02-01", "2024-02-29"}, {2023, 1, 2, "2023-01-01", "2023-02-28"},
             {2024, 12, 12, "2024-12-01", "2024-12-31"}, {2024, 4, 6, "2024-04-01", "2024-06-30"}}) {
        const QString statement = books::selFrasSuplidosStatement(c.year, c.first, c.last);
        EXPECT_TRUE(statement.contains(QStringLiteral("from Suplidos where data between '%1' AND '%2' order by "
                                                      "data asc, descripcio asc, Ordre asc")
                                           .arg(QString::fromLatin1(c.from), QString::fromLatin1(c.to))))
            << statement.toStdString();
    }
}

TEST_F(DisbursementsBook, TheMonthsRowsInOrderWithProvisionsAndDisbursementsSummedApart)
{
    // This row and the one of 1 March lie one day outside the period, while 1 and 29 February are
    // its first and last days, so both limits are tested from each side.
    add(Date(2024, 1, 31), "Enero", "S", "1");
    // Shares date and description with the next row and is stored first, so only the last sort
    // key, Ordre, can put 5 before 7.
    add(Date(2024, 2, 29), "Notaría", "S", "300", 7, "Notario López");
    add(Date(2024, 2, 29), "Notaría", "P", "1000", 5, "Cliente García");
    add(Date(2024, 2, 29), "Alta", "S", "45,5", 9, "Registro");
    add(Date(2024, 2, 1), "Tasas", "S", "12,25", 11, "Ayuntamiento");
    add(Date(2024, 3, 1), "Marzo", "P", "2");

    books::prepareDisbursementsBook(control, year, request);
    EXPECT_EQ(control.reportFileName(), QStringLiteral("llibre_s.rpt"));
    EXPECT_EQ(control.dataFile(0), testCompany.yearFile("Supl.mdb"));
    EXPECT_EQ(control.formula(3), QStringLiteral("periode= ' Periodo: DESDE FEBRERO HASTA FEBRERO'"));
    EXPECT_EQ(control.formula(6), QStringLiteral("lbl_orden= 'ORDEN'"));
    EXPECT_EQ(control.formula(32), QStringLiteral("lbl_bar_sumas_periodo= 'Sumas periodo'"));

    const QStringList lines = control.layout().pages.at(0).textLines();
    const auto from = lines.indexOf(QStringLiteral("11 | 01/02/2024 | Suplido | Ayuntamiento | Tasas | 12,25"));
    // Stops here when the first row is missing, because the slice below needs a real starting
    // index.
    ASSERT_GE(from, 0) << lines.join(QLatin1Char('\n')).toStdString();
    // Disbursements: 12,25 + 45,50 + 300,00 = 357,75. The one provision is 1.000,00, and Importe
    // is the difference, 642,25.
    const QStringList expected {
        QStringLiteral("11 | 01/02/2024 | Suplido | Ayuntamiento | Tasas | 12,25"),
        QStringLiteral("9 | 29/02/2024 | Suplido | Registro | Alta | 45,50"),
        QStringLiteral("5 | 29/02/2024 | Provisión | Cliente García | Notaría | 1.000,00"),
        QStringLiteral("7 | 29/02/2024 | Suplido | Notario López | Notaría | 300,00"),
        QStringLiteral("Sumas periodo | 1.000,00 | 357,75"),
        QStringLiteral("Importe | 642,25"),
    };
    EXPECT_EQ(lines.mid(from, expected.size()), expected) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DisbursementsBook, AQueryThatCannotBeMadeAgainStopsTheBook)
{
    add(Date(2024, 2, 1), "Tasas", "S", "12,25");
    // The first run creates the SelFras view that the next step drops.
    books::prepareDisbursementsBook(control, year, request);
    // A table of that name takes the place of the query.
    execute(testCompany.yearFile("Supl.mdb"), QStringLiteral("drop view SelFras"));
    execute(testCompany.yearFile("Supl.mdb"), QStringLiteral("create table SelFras (x integer)"));
    // Clears the report name left by the first run, so the empty name at the end shows that the
    // failed run stopped before choosing a template.
    control.reset();
    EXPECT_THROW(books::prepareDisbursementsBook(control, year, request), std::exception);
    EXPECT_TRUE(control.reportFileName().isEmpty());
}
