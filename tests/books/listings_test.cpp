// The customer and supplier listings: the template and captions of each
// variant, and the register printed as stored.
#include "books/listings.h"

#include "books_fixture.h"

#include "platform/forms/form_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using books::Listed;
using books::ListingRequest;
using strings::str;
using text::Date;

namespace {

// Each test fills a ListingRequest, lets prepareListing set up the shared control, and then reads
// back the formulas or the text of the laid-out page.
class Listings : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        forms::test::ensureApplication();
        CompanyTest::SetUp();
        // Set once per test. The tests call control.reset() and lay out again without repeating
        // this, so they depend on reset() keeping the folder.
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
    }
    report::Crystal control;
};

} // namespace

TEST_F(Listings, EachVariantItsTemplateAndCaptions)
{
    // titulo is the text number of the heading printed on the page, title the number listingTitle
    // returns, and slot0 the number of the caption in formula 0.
    struct Case {
        Listed who;
        bool addresses;
        const char *file;
        int titulo, title, slot0;
    };
    // The heading follows who alone and slot0 follows addresses alone (6102 with addresses, 6107
    // without), while the template depends on both.
    for (const Case &c : {Case {Listed::Customers, true, "cli_dom.rpt", 6101, 6109, 6102},
             {Listed::Customers, false, "cli_con.rpt", 6101, 6109, 6107},
             {Listed::Suppliers, true, "pro_dom.rpt", 6111, 6110, 6102},
             {Listed::Suppliers, false, "pro_con.rpt", 6111, 6110, 6107}}) {
        SCOPED_TRACE(c.file);
        // The control is shared by the four variants; without the reset a formula left by the
        // previous one could satisfy the checks below.
        control.reset();
        ListingRequest request;
        request.who = c.who;
        request.addresses = c.addresses;
        request.NomEmpresa = QStringLiteral("Ferretería Peña");
        request.printDate = Date(2008, 6, 30);
        books::prepareListing(control, testCompany.yearContext(), request);
        EXPECT_EQ(control.reportFileName(), QString::fromLatin1(c.file));
        EXPECT_EQ(control.dataFile(0), testCompany.yearFile("gest.mdb"));
        EXPECT_EQ(control.formula(5), QStringLiteral("lbl_titulo= '%1'").arg(str(c.titulo)));
        EXPECT_TRUE(control.formula(0).endsWith(QStringLiteral("= '%1'").arg(str(c.slot0))));
        EXPECT_EQ(control.formula(7), QStringLiteral("lbl_fecha= '30/06/2008'"));
        // listingTitle gives a text number, not a text, and not the heading's number: 6109 against
        // 6101 for customers.
        EXPECT_EQ(books::listingTitle(c.who), c.title);
        // An empty register prints the listing without rows.
        const report::Document doc = control.layout();
        // Fatal on failure, because the next check indexes the first page.
        ASSERT_EQ(doc.pages.size(), 1u);
        EXPECT_TRUE(doc.pages[0].contains(str(c.titulo)));
    }
}

TEST_F(Listings, TheAddressListingByNameAsStoredWithItsCount)
{
    testsupport::Customer a;
    // The apostrophe and the accents have to reach the page exactly as stored.
    a.nom = QStringLiteral("L'Hortet d'Àngel");
    a.NIF = QStringLiteral("B12345678");
    a.direccio = QStringLiteral("Carrer Major, 5");
    a.poblacio = QStringLiteral("Tàrrega");
    a.cp = QStringLiteral("25300");
    a.provincia = QStringLiteral("Lleida");
    const qint32 first = testsupport::addCustomer(testCompany.yearDir(), a);
    // Added second but listed first, since rows go by name and not by code. It has no NIF or
    // address, and blank columns leave no cell in the text line.
    testsupport::Customer b;
    b.nom = QStringLiteral("Abad Muñoz");
    b.telefon = QStringLiteral("973000000");
    b.email = QStringLiteral("abad@example.com");
    const qint32 second = testsupport::addCustomer(testCompany.yearDir(), b);

    // who and addresses keep their defaults, which the expected text shows to be customers with
    // addresses.
    ListingRequest request;
    request.NomEmpresa = QStringLiteral("Ferretería Peña");
    books::prepareListing(control, testCompany.yearContext(), request);
    QStringList lines = control.layout().pages.at(0).textLines();
    QString all = lines.join(QLatin1Char('\n'));
    auto from = lines.indexOf(
        QStringLiteral("CODIGO | NOMBRE O RAZON SOCIAL | NIF | DOMICILIO | POBLACION | CP | Provincia"));
    // indexOf gives -1 for a missing heading, and the slice below would then start at the wrong
    // line.
    ASSERT_GE(from, 0) << all.toStdString();
    EXPECT_EQ(lines.mid(from + 1, 3),
        (QStringList {QStringLiteral("%1 | Abad Muñoz").arg(second),
            QStringLiteral("%1 | L'Hortet d'Àngel | B12345678 | Carrer Major, 5 | Tàrrega | 25300 | Lleida").arg(first),
            QStringLiteral("CLIENTES | 2")}))
        << all.toStdString();

    // Same two customers in the other variant: now Abad has the contact data and the other row
    // shrinks to code and name.
    request.addresses = false;
    control.reset();
    books::prepareListing(control, testCompany.yearContext(), request);
    lines = control.layout().pages.at(0).textLines();
    all = lines.join(QLatin1Char('\n'));
    from = lines.indexOf(QStringLiteral("CODIGO | NOMBRE O RAZON SOCIAL | TELEFONO | Fax | CORREO ELECTRONICO | Web"));
    ASSERT_GE(from, 0) << all.toStdString();
    EXPECT_EQ(lines.mid(from + 1, 3),
        (QStringList {QStringLiteral("%1 | Abad Muñoz | 973000000 | abad@example.com").arg(second),
            QStringLiteral("%1 | L'Hortet d'Àngel").arg(first), QStringLiteral("CLIENTES | 2")}))
        << all.toStdString();
}
