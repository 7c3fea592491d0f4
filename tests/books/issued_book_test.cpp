// The issued book on the report control: template and formula slots by mode,
// and the VAT book laid out from a small year.
#include "books/issued_book.h"

#include "books_fixture.h"

#include "platform/forms/form_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "shell/common/state.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace bookstest;
using books::IssuedBookRequest;
using books::IssuedSeries;
using strings::str;
using testsupport::IssuedInvoice;
using testsupport::SalesSlot;
using text::Currency;
using text::Date;

namespace {

// Checks the issued book as the report control receives it and as it is laid out. The fixture
// holds a 2008 year and a request for March to June; tests adjust the shop flag, the withholding
// flag or the series, store invoices, then call prepareIssuedBook and read formula slots or text
// lines. Layout only makes sense after that call. The series table is checked on its own, without
// a company.
class IssuedBook : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        forms::test::ensureApplication();
        CompanyTest::SetUp();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        year.year = testCompany.yearContext();
        year.Exercici = QStringLiteral("2008");
        year.shop = false;
        year.NomEmpresa = QStringLiteral("Ferretería Peña");
        year.NIFEmpresa = QStringLiteral("12345678Z");
        // The VAT rates pair by position with the surcharges on the next line: 21 with 5,2, 10
        // with 1,4, 4 with 0,5. The summary prints such a pair on one line, and rates outside the
        // list are gathered under "dif %".
        year.IVAVendes = {eur("21"), eur("10"), eur("4")};
        year.RecarrecEquiv = {eur("5,2"), eur("1,4"), eur("0,5")};
        request.first = 3;
        request.last = 6;
        // String 5000 plus the month number gives its name, so 3 goes with 5003 and 6 with 5006.
        // Change both together.
        request.firstName = str(5003);
        request.lastName = str(5006);
        request.printDate = Date(2008, 7, 15);
    }
    // Stores an invoice with a single VAT rate. It does not set Client, so the invoice keeps the
    // default one whatever name is passed.
    void add(Date date, const char *number, SalesSlot slot, const char *client = "Cliente")
    {
        IssuedInvoice i;
        i.data = date;
        i.Descripcio = QString::fromLatin1(number);
        i.NomClient = QString::fromUtf8(client);
        i.rates = {slot};
        testsupport::addIssuedInvoice(testCompany.yearDir(), i);
    }

    report::Crystal control;
    books::BookYear year;
    IssuedBookRequest request;
};

} // namespace

TEST_F(IssuedBook, TemplateAndSlotsByMode)
{
    struct Case {
        bool shop, withholding;
        const char *templ;
        std::vector<int> set, empty;
    };
    // Slots filled in all three modes; each case lists only what differs.
    const std::vector<int> always {0, 1, 2, 3, 19, 21, 26, 27, 28, 29, 30, 31, 32};
    // Slots 22 to 25 and 33 are filled only in the plain VAT book, 37 and 38 only in the
    // withholding and shop modes. The shop mode leaves empty slots 4, 17, 20 and 40, which the
    // other two fill.
    const Case cases[] = {
        {false, false, "llibrei1.rpt", {20, 22, 23, 24, 25, 33, 4, 17, 40}, {41, 45}},
        {false, true, "llibrer1.rpt", {20, 4, 17, 40, 37, 38}, {22, 23, 24, 25, 33}},
        {true, false, "llibrei2.rpt", {37, 38, 39}, {4, 5, 17, 20, 22, 23, 24, 25, 33, 40, 41, 45}},
    };
    for (const Case &c : cases) {
        // Needed between modes: slots 22 to 25, filled by the first case, must be found empty in
        // the second.
        control.reset();
        year.shop = c.shop;
        request.withholding = c.withholding;
        std::vector<int> steps;
        // Collects the progress values reported along the way. Only the last is checked, 70 for
        // the shop and 80 otherwise, so steps in between may change freely.
        books::prepareIssuedBook(control, year, request, [&](int v) { steps.push_back(v); });
        EXPECT_EQ(control.reportFileName(), QString::fromLatin1(c.templ));
        EXPECT_EQ(control.dataFile(0), testCompany.yearFile("LLibre.mdb"));
        for (int slot : always)
            EXPECT_FALSE(control.formula(slot).isEmpty()) << c.templ << " slot " << slot;
        for (int slot : c.set)
            EXPECT_FALSE(control.formula(slot).isEmpty()) << c.templ << " slot " << slot;
        for (int slot : c.empty)
            EXPECT_TRUE(control.formula(slot).isEmpty()) << c.templ << " slot " << slot;
        EXPECT_EQ(steps.back(), c.shop ? 70 : 80) << c.templ;
    }
    // The control still holds the last case here, so these texts are read from the shop form.
    EXPECT_EQ(control.formula(0), QStringLiteral("Nom= 'Ferretería Peña'"));
    EXPECT_EQ(control.formula(2), QStringLiteral("lbl_ejercicio= 'Ejercicio: 2008'"));
    EXPECT_EQ(control.formula(26), QStringLiteral("lbl_fecha= '15/07/2008'"));
}

TEST_F(IssuedBook, ThePeriodNamesTheMonthsAndTheSeries)
{
    books::prepareIssuedBook(control, year, request);
    EXPECT_EQ(control.formula(3), QStringLiteral("periode= ' Periodo: DESDE MARZO HASTA JUNIO - Todas las facturas'"));
    EXPECT_EQ(control.formula(20), QStringLiteral("lbl_titulo_gral= 'IVA REPERCUTIDO'"));

    request.series = IssuedSeries::IntraCommunity;
    books::prepareIssuedBook(control, year, request);
    EXPECT_TRUE(control.formula(3).endsWith(QStringLiteral(" - Facturas Intracomunitarias'")));

    // The request is shared through the fixture, so the series is put back before the withholding
    // title is tried.
    request.series = IssuedSeries::All;
    request.withholding = true;
    books::prepareIssuedBook(control, year, request);
    // In withholding mode the title comes from string 7008 instead of 'IVA REPERCUTIDO', in the
    // same slot.
    EXPECT_EQ(control.formula(20), QStringLiteral("lbl_titulo_gral= '") + str(7008) + QLatin1Char('\''));
}

TEST(SeriesChoices, SeriesClassAndTitle)
{
    struct Case {
        IssuedSeries option;
        const char *series, *cls;
        int title;
    };
    // No option sets both filters: Normal, CreditNotes and Rectifying choose by series,
    // IntraCommunity and Canary by class. The title number is different for each of the six.
    for (const Case &c : {Case {IssuedSeries::All, "", "", 6170}, {IssuedSeries::Normal, "NORMALS", "", 6171},
             {IssuedSeries::CreditNotes, "/Abon", "", 6172}, {IssuedSeries::Rectifying, "/Rect", "", 6173},
             {IssuedSeries::IntraCommunity, "", "ntra", 6863}, {IssuedSeries::Canary, "", "can", 6864}}) {
        const books::SeriesChoice s = books::seriesChoice(c.option);
        EXPECT_EQ(s.series, QString::fromLatin1(c.series));
        EXPECT_EQ(s.cls, QString::fromLatin1(c.cls));
        EXPECT_EQ(s.title, c.title);
    }
}

TEST_F(IssuedBook, TheVatBookLaidOut)
{
    testsupport::Customer pena;
    pena.nom = QStringLiteral("Peña");
    pena.NIF = QStringLiteral("B11111111");
    testsupport::addCustomer(testCompany.yearDir(), pena); // client 1, whose invoices these are
    // 21 % of 1.234,50 is 259,245, stored as 259,25, and 5,2 % is 64,194, stored as 64,19. With
    // the base they make the 1.557,94 expected below.
    add(Date(2008, 3, 3), "7", {eur("1234,5"), eur("21"), eur("259,25"), eur("5,2"), eur("64,19")}, "Peña");
    // Named "Cliente" but printed with the NIF of Peña: the name comes from the invoice, the NIF
    // from the customer record.
    add(Date(2008, 4, 1), "8/Abon", {eur("-100"), eur("21"), eur("-21")});
    // 16 is not among the year's rates, so this invoice lands on the "dif %" line.
    add(Date(2008, 5, 2), "9", {eur("200"), eur("16"), eur("32")});
    add(Date(2008, 7, 1), "10", {eur("999"), eur("21"), eur("209,79")}); // after the period
    books::prepareIssuedBook(control, year, request);
    const report::Document doc = control.layout();
    // Stops the test unless there is exactly one page, as the lines below are read from the first.
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_TRUE(doc.landscape);
    const QString text = doc.toText();
    const QStringList lines = doc.pages[0].textLines();
    // Returns the first line holding the text, or an empty string when there is none, so a missing
    // line shows up as a failed comparison.
    const auto lineWith = [&](const QString &part) {
        for (const QString &l : lines)
            if (l.contains(part))
                return l;
        return QString();
    };
    EXPECT_TRUE(text.contains(QStringLiteral("Periodo: DESDE MARZO HASTA JUNIO - Todas las facturas")));
    // The number "7" is filled with zeros to six characters; "8/Abon" already has six and stays as
    // it is.
    EXPECT_EQ(lineWith(QStringLiteral("000007")),
        QStringLiteral("1 | 03/03/2008 | 000007 | Peña | B11111111 | Ventas | 1.234,50 | 21,00 | 259,25 | 5,20 | 64,19 "
                       "| 1.557,94"))
        << text.toStdString();
    // A credit note: its amounts with their signs, no surcharge shown.
    EXPECT_EQ(lineWith(QStringLiteral("8/Abon")),
        QStringLiteral("2 | 01/04/2008 | 8/Abon | Cliente | B11111111 | Ventas | -100,00 | 21,00 | -21,00 | -121,00"))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("999,00"))); // after the period
    // The credit note counts with its sign: 1.234,50 - 100 + 200 = 1.334,50 for the base, 259,25 -
    // 21 + 32 = 270,25 for the VAT, and 1.557,94 - 121 + 232 = 1.668,94 overall.
    EXPECT_EQ(lineWith(QStringLiteral("Sumas periodo")),
        QStringLiteral("Sumas periodo | 1.334,50 | 270,25 | 64,19 | 0,00 | 1.668,94"))
        << text.toStdString();
    EXPECT_EQ(lineWith(QStringLiteral("21 %")), QStringLiteral("21 % | 1.134,50 | 238,25 | 5,2 % | 64,19"))
        << text.toStdString();
    EXPECT_EQ(lineWith(QStringLiteral("dif %")), QStringLiteral("dif % | 200,00 | 32,00 | dif % | 0,00"))
        << text.toStdString();
}

TEST_F(IssuedBook, TheWithholdingListingByClient)
{
    // Zurita is stored first and so is client 1, Abad client 2. The listing shows Abad first,
    // which proves it sorts by name and not by number.
    for (const char *name : {"Zurita", "Abad"}) {
        testsupport::Customer c;
        c.nom = QString::fromLatin1(name);
        c.NIF = QStringLiteral("NIF-") + c.nom;
        testsupport::addCustomer(testCompany.yearDir(), c);
    }
    const auto withheld = [&](qint32 client, const char *name, int day, const char *base) {
        IssuedInvoice i;
        i.data = Date(2008, 4, day);
        i.Client = client;
        i.NomClient = QString::fromLatin1(name);
        i.Descripcio = QStringLiteral("R-%1").arg(day);
        // VAT and withholding are worked out from the base: for 200, 42 of VAT and 30 withheld,
        // which leaves 212.
        i.rates = {SalesSlot {eur(base), eur("21"), eur(base).mulDiv(21, 100), {}, {}}};
        i.BaseIRPF = eur(base);
        i.TipusIRPF = eur("15");
        i.Retencio = eur(base).mulDiv(15, 100);
        testsupport::addIssuedInvoice(testCompany.yearDir(), i);
    };
    withheld(1, "Zurita", 1, "1000");
    withheld(2, "Abad", 2, "200");
    withheld(1, "Zurita", 3, "100");
    // Falls inside the period and bears Abad's name, but has nothing withheld, so it must not
    // appear nor change any total.
    add(Date(2008, 4, 4), "no withholding", {eur("50"), eur("21"), eur("10,5")}, "Abad");
    request.withholding = true;
    books::prepareIssuedBook(control, year, request);
    const QStringList lines = control.layout().pages.at(0).textLines();
    const auto from = lines.indexOf(QStringLiteral("Abad | NIF | NIF-Abad"));
    ASSERT_GE(from, 0) << lines.join(QLatin1Char('\n')).toStdString();
    // Each client closes with its own total, and the last line adds them: bases 200 + 1.100 =
    // 1.300, withheld 30 + 165 = 195, to collect 212 + 1.166 = 1.378.
    const QStringList expected {
        QStringLiteral("Abad | NIF | NIF-Abad"),
        QStringLiteral("02/04/2008 | 000R-2 | 200,00 | 15,00 | 30,00 | 212,00"),
        QStringLiteral("Total | 200,00 | 30,00 | 212,00"),
        QStringLiteral("Zurita | NIF | NIF-Zurita"),
        QStringLiteral("01/04/2008 | 000R-1 | 1.000,00 | 15,00 | 150,00 | 1.060,00"),
        QStringLiteral("03/04/2008 | 000R-3 | 100,00 | 15,00 | 15,00 | 106,00"),
        QStringLiteral("Total | 1.100,00 | 165,00 | 1.166,00"),
        QStringLiteral("Total | 1.300,00 | 195,00 | 1.378,00"),
    };
    EXPECT_EQ(lines.mid(from, expected.size()), expected);
}
