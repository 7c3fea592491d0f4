// The received-invoice books on the report control: template, titles and
// formula slots by kind and mode, and each book laid out from a small year.
#include "books/received_book.h"

#include "books_fixture.h"

#include "platform/forms/form_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace bookstest;
using books::ReceivedBookRequest;
using books::ReceivedKind;
using strings::str;
using testsupport::PurchaseSlot;
using testsupport::ReceivedInvoice;
using text::Currency;
using text::Date;

namespace {

// A test adds invoices with add(), adjusts request and calls lines(), which prepares the book and
// returns its printed text; lineWith() then picks out one line to compare.
class ReceivedBook : public testsupport::CompanyTest {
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
        // The four purchase rates of the year. VAT at a rate not among them, such as 16, is summed
        // in the "dif. %" line.
        year.IVACompres = {eur("21"), eur("10"), eur("4"), eur("0")};
        // The period is given twice, as month numbers and as names, so both have to change
        // together: 3 to 6 goes with the names that print as MARZO and JUNIO.
        request.first = 3;
        request.last = 6;
        request.firstName = str(5003);
        request.lastName = str(5006);
        request.printDate = Date(2008, 7, 15);
        // The first supplier of the new year, so it gets number 1; the withholding test refers to
        // it by that number.
        testsupport::Supplier s;
        s.nom = QStringLiteral("Suministros Peña");
        s.nif = QStringLiteral("B11111111");
        testsupport::addSupplier(testCompany.yearDir(), s);
    }
    // Proveidor is not set here, so the name on the invoice and the supplier record are
    // independent: an invoice named "Gestoría" still prints NIF B11111111 from the record added in
    // SetUp.
    void add(Date date, const char *number, qint32 grup, std::array<PurchaseSlot, 4> rates, const char *total,
        const char *supplier = "Suministros Peña", const char *account = "Material")
    {
        ReceivedInvoice i;
        i.data = date;
        i.descripcio = QString::fromLatin1(number);
        i.NomProveidor = QString::fromUtf8(supplier);
        i.NomCompte = QString::fromUtf8(account);
        i.Grup = grup;
        i.rates = rates;
        i.TOTAL = eur(total);
        testsupport::addReceivedInvoice(testCompany.yearDir(), i);
    }
    // Prepares the book from the invoices stored at that moment and joins the lines of its pages
    // in order. A test that calls it a second time resets the control first.
    QStringList lines()
    {
        books::prepareReceivedBook(control, year, request);
        // Kept in a local so that the document outlives the loop; a range-for over a member of a
        // temporary would not keep the temporary alive before C++23.
        const report::Document doc = control.layout();
        QStringList out;
        for (const auto &page : doc.pages)
            out += page.textLines();
        return out;
    }
    // Gives the first match, so for an invoice with several VAT rows it returns the first row.
    // Without a match it returns a null string, which makes the comparison fail and print the
    // text.
    static QString lineWith(const QStringList &lines, const QString &part)
    {
        for (const QString &l : lines)
            if (l.contains(part))
                return l;
        return QString();
    }

    report::Crystal control;
    books::BookYear year;
    ReceivedBookRequest request;
};

// Takes base, rate and VAT amount in that order, as decimal-comma texts. The VAT is not worked out
// from the other two.
PurchaseSlot slot(const char *base, const char *rate, const char *vat)
{
    return {eur(base), eur(rate), eur(vat)};
}

} // namespace

TEST_F(ReceivedBook, TemplateTitlesAndSlotsByKind)
{
    // title is expected in formula 16 and generalTitle in formula 17; totals tells whether
    // formulas 4 to 15, the sums per rate, are filled.
    struct Case {
        ReceivedKind kind;
        bool shop;
        const char *templ, *title, *generalTitle;
        bool totals;
    };
    // The VAT book and the investments book share llibrem2.rpt and differ here in their titles.
    // For the simplified book the shop flag picks another template, one without sums per rate.
    const Case cases[] = {
        {ReceivedKind::Simplified, false, "llibred1.rpt", "LIBRO DE FACTURAS RECIBIDAS", "IVA SOPORTADO", true},
        {ReceivedKind::Simplified, true, "llibred3.rpt", "LIBRO DE FACTURAS RECIBIDAS", "IVA SOPORTADO", false},
        {ReceivedKind::VatBook, false, "llibrem2.rpt", "LIBRO DE FACTURAS RECIBIDAS", "IVA SOPORTADO", true},
        {ReceivedKind::Investments, false, "llibrem2.rpt", "LIBRO DE INVERSIONES", "", true},
        {ReceivedKind::Withholding, false, "llibrer2.rpt", "Retención IRPF",
            "Listado de retenciones IRPF con acumulados por proveedor", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.templ);
        control.reset();
        year.shop = c.shop;
        request.kind = c.kind;
        std::vector<int> steps;
        // The callback collects the progress values; preparing ends at 80, not at 100.
        books::prepareReceivedBook(control, year, request, [&](int v) { steps.push_back(v); });
        EXPECT_EQ(control.reportFileName(), QString::fromLatin1(c.templ));
        EXPECT_EQ(control.dataFile(0), testCompany.yearFile("LLibre.mdb"));
        EXPECT_EQ(
            control.formula(16), QStringLiteral("lbl_titulo= '") + QString::fromUtf8(c.title) + QLatin1Char('\''));
        // The investments book has no general title, yet the formula is still set, to an empty
        // quoted text, so slot 17 is not empty.
        EXPECT_EQ(control.formula(17),
            QStringLiteral("lbl_titulo_gral= '") + QString::fromUtf8(c.generalTitle) + QLatin1Char('\''));
        // Compares two truth values, so it fails both for a missing formula and for one too many.
        // In the shop case exactly the twelve slots 4 to 15 (four rates by three formulas) must be
        // empty; otherwise none of the 35 may be.
        for (int slot = 0; slot <= 34; ++slot)
            EXPECT_EQ(control.formula(slot).isEmpty(), slot >= 4 && slot <= 15 && !c.totals) << "slot " << slot;
        EXPECT_EQ(steps.back(), 80);
        // The book is laid out from its template without a fault.
        EXPECT_NO_THROW(control.layout());
    }
    // The control still holds the last case of the loop, the withholding listing, so these
    // captions are checked on that kind. The series was left at its default, which prints as
    // "Todas las facturas".
    EXPECT_EQ(control.formula(3), QStringLiteral("periode= ' Periodo: DESDE MARZO HASTA JUNIO - Todas las facturas'"));
    EXPECT_EQ(control.formula(18), QStringLiteral("lbl_fecha= '15/07/2008'"));
    EXPECT_EQ(control.formula(20), QStringLiteral("lbl_bar_tipo= 'Tipo de gasto'"));
    EXPECT_EQ(control.formula(34), QStringLiteral("lbl_tit_periodo= 'Total periodo'"));

    // Only the series changes; the ending of the period caption has to follow it.
    request.series = books::IssuedSeries::Canary;
    books::prepareReceivedBook(control, year, request);
    EXPECT_TRUE(control.formula(3).endsWith(QStringLiteral(" - Facturas Canarias'")))
        << control.formula(3).toStdString();
}

TEST_F(ReceivedBook, TheSimplifiedBookShowsInvoiceAmountsOnceAndSumsEveryColumn)
{
    // Slots 1 and 3 are used with an empty one between them. The bases add up to 1.334,50 and the
    // VAT to 263,25, which gives the total of 1.597,75.
    add(Date(2008, 3, 3), "F-7", 60, {slot("1234,5", "21", "259,25"), slot("0", "0", "0"), slot("100", "4", "4")},
        "1597,75");
    // Without any VAT slot the invoice is still listed in this book, and its 800 goes to its group
    // column and to the total.
    add(Date(2008, 4, 1), "N-1", 64, {}, "800", "Gestoría", "Sueldos");
    add(Date(2008, 5, 2), "F-8", 62, {slot("200", "16", "32")}, "232"); // a rate the year no longer has
    add(Date(2008, 7, 1), "F-9", 60, {slot("999", "21", "209,79")}, "1208,79"); // after the period
    const QStringList text = lines();
    const QString all = text.join(QLatin1Char('\n'));
    // The first row carries the invoice amounts, 1.334,50 in the group column and 1.597,75 at the
    // end, around the 1.234,50 of its own slot. Repeating them on the second row would count them
    // twice in the totals.
    EXPECT_EQ(lineWith(text, QStringLiteral("F-7")),
        QStringLiteral("1 | 03/03/2008 | F-7 | Suministros Peña | B11111111 | Material | 1.334,50 | 1.234,50 | 21,00 | "
                       "259,25 | 1.597,75"))
        << all.toStdString();
    // The invoice's second VAT row: its slot alone.
    EXPECT_TRUE(text.contains(
        QStringLiteral("1 | 03/03/2008 | F-7 | Suministros Peña | B11111111 | Material | 100,00 | 4,00 | 4,00")))
        << all.toStdString();
    // Number 2 although F-7 printed two rows: the count goes by invoice, not by row.
    EXPECT_EQ(lineWith(text, QStringLiteral("N-1")),
        QStringLiteral("2 | 01/04/2008 | N-1 | Gestoría | B11111111 | Sueldos | 800,00 | 800,00"))
        << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("F-9")));
    // The first six sums are the groups 60, 62, 63, 64, 68 and 20. Then come the VAT bases,
    // 1.334,50 + 200 = 1.534,50, the VAT, 263,25 + 32 = 295,25, the withholding, and the totals,
    // 1.597,75 + 800 + 232 = 2.629,75.
    EXPECT_EQ(lineWith(text, QStringLiteral("Total periodo")),
        QStringLiteral(
            "Total periodo | 1.334,50 | 200,00 | 0,00 | 800,00 | 0,00 | 0,00 | 1.534,50 | 295,25 | 0,00 | 2.629,75"))
        << all.toStdString();
    // The 21 % line takes F-7's first slot alone; its 100,00 at 4 % belongs to another line.
    EXPECT_EQ(lineWith(text, QStringLiteral("21 %")), QStringLiteral("21 % | 1.234,50 | 259,25"));
    EXPECT_EQ(lineWith(text, QStringLiteral("dif. %")), QStringLiteral("dif. % | 200,00 | 32,00")) << all.toStdString();

    // Without another rate the line is not there.
    execute(testCompany.yearFile("FrasIN.mdb"), QStringLiteral("delete from FrasIN where descripcio = 'F-8'"));
    // The totals leave the "dif. %" formulas alone when no other rate occurs, so without this
    // reset the texts of the first run would still print.
    control.reset();
    EXPECT_FALSE(lines().join(QLatin1Char('\n')).contains(QStringLiteral("dif.")));
}

// A year kept in pesetas: its amounts whole, in the rows, the totals and the
// totals per rate; a rate keeps its decimals. A book of one page carries
// nothing forward.
TEST_F(ReceivedBook, APesetaYearPrintsWholeUnits)
{
    // 4 % of 862 is 34,48, stored as 34 in whole units.
    add(Date(2008, 3, 3), "F-7", 60, {slot("862", "4", "34")}, "896");
    // Whole units are a setting of the control, not of the year or the request, so it is made
    // before lines() lays the book out.
    control.setWholeUnits(true);
    const QStringList text = lines();
    const QString all = text.join(QLatin1Char('\n'));
    EXPECT_EQ(lineWith(text, QStringLiteral("F-7")),
        QStringLiteral("1 | 03/03/2008 | F-7 | Suministros Peña | B11111111 | Material | 862 | 862 | 4,00 | 34 | 896"))
        << all.toStdString();
    EXPECT_EQ(lineWith(text, QStringLiteral("Total periodo")),
        QStringLiteral("Total periodo | 862 | 0 | 0 | 0 | 0 | 0 | 862 | 34 | 0 | 896"))
        << all.toStdString();
    EXPECT_EQ(lineWith(text, QStringLiteral("4 %")), QStringLiteral("4 % | 862 | 34"));
    EXPECT_FALSE(all.contains(str(6196))) << all.toStdString();
}

TEST_F(ReceivedBook, TheVatBookNumbersItsEntriesAndTheInvestmentsBookKeepsItsGroup)
{
    // F-7 and I-1 have VAT and fall in different groups, 60 and 20, so the same three invoices
    // tell both books apart.
    add(Date(2008, 3, 3), "F-7", 60, {slot("100", "21", "21")}, "121");
    add(Date(2008, 3, 4), "N-1", 64, {}, "800", "Gestoría", "Sueldos"); // no VAT: not in the VAT book
    add(Date(2008, 4, 1), "I-1", 20, {slot("1000", "21", "210")}, "1210", "Maquinaria SA", "Maquinaria");
    request.kind = ReceivedKind::VatBook;
    const QStringList vat = lines();
    const QString all = vat.join(QLatin1Char('\n'));
    EXPECT_EQ(lineWith(vat, QStringLiteral("F-7")),
        QStringLiteral(
            "1 | 03/03/2008 | F-7 | Suministros Peña | B11111111 | Material | 100,00 | 21,00 | 21,00 | 121,00"))
        << all.toStdString();
    // Number 2 and not 3: the VAT book has its own running number, and N-1, which lies between the
    // two by date, does not use one up.
    EXPECT_TRUE(lineWith(vat, QStringLiteral("I-1")).startsWith(QStringLiteral("2 | 01/04/2008 | I-1")))
        << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("N-1")));
    // The sums cover the two listed invoices: 100 + 1.000, 21 + 210 and 121 + 1.210.
    EXPECT_EQ(
        lineWith(vat, QStringLiteral("Total periodo")), QStringLiteral("Total periodo | 1.100,00 | 231,00 | 1.331,00"));

    control.reset();
    // The investments book keeps group 20 alone, so F-7 drops out although it has VAT.
    request.kind = ReceivedKind::Investments;
    const QString investments = lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(investments.contains(QStringLiteral("LIBRO DE INVERSIONES")));
    EXPECT_TRUE(investments.contains(QStringLiteral("I-1")));
    EXPECT_FALSE(investments.contains(QStringLiteral("F-7")));
}

TEST_F(ReceivedBook, TheWithholdingListingBySupplier)
{
    testsupport::Supplier other;
    other.nom = QStringLiteral("Abad");
    other.nif = QStringLiteral("NIF-Abad");
    testsupport::addSupplier(testCompany.yearDir(), other); // supplier 2
    // Stores an invoice with 21 % VAT and 15 % withheld; day serves as date and as number text.
    // TOTAL is not set, and the printed amounts come to base plus VAT less withholding: 200 + 42 -
    // 30 = 212.
    const auto withheld = [&](qint32 supplier, const char *name, int day, const char *base) {
        ReceivedInvoice i;
        i.data = Date(2008, 4, day);
        i.Proveidor = supplier;
        i.NomProveidor = QString::fromLatin1(name);
        i.descripcio = QStringLiteral("R-%1").arg(day);
        i.Grup = 62;
        i.rates = {PurchaseSlot {eur(base), eur("21"), eur(base).mulDiv(21, 100)}};
        i.BaseIRPF = eur(base);
        i.TipusIRPF = eur("15");
        i.Retencio = eur(base).mulDiv(15, 100);
        testsupport::addReceivedInvoice(testCompany.yearDir(), i);
    };
    // Supplier 1 appears under the name on its invoices, "Zurita", with the NIF of its record.
    // Adding its two invoices around Abad's shows that rows are gathered by supplier, not left in
    // date order.
    withheld(1, "Zurita", 1, "1000");
    withheld(2, "Abad", 2, "200");
    withheld(1, "Zurita", 3, "100");
    // Nothing is withheld here, so it must not appear. Were it listed, an extra line or another
    // total would break the exact comparison at the end.
    add(Date(2008, 4, 4), "no withholding", 62, {slot("50", "21", "10,5")}, "60,5", "Abad");
    request.kind = ReceivedKind::Withholding;
    const QStringList text = lines();
    const auto from = text.indexOf(QStringLiteral("Abad | NIF | NIF-Abad"));
    ASSERT_GE(from, 0) << text.join(QLatin1Char('\n')).toStdString();
    // Suppliers go by name, so Abad comes first in spite of its higher number. Each closes with
    // its own total, and the last line adds them up: 212 + 1.166 = 1.378.
    const QStringList expected {
        QStringLiteral("Abad | NIF | NIF-Abad"),
        QStringLiteral("02/04/2008 | R-2 | 200,00 | 15,00 | 30,00 | 212,00"),
        QStringLiteral("Total | 200,00 | 30,00 | 212,00"),
        QStringLiteral("Zurita | NIF | B11111111"),
        QStringLiteral("01/04/2008 | R-1 | 1.000,00 | 15,00 | 150,00 | 1.060,00"),
        QStringLiteral("03/04/2008 | R-3 | 100,00 | 15,00 | 15,00 | 106,00"),
        QStringLiteral("Total | 1.100,00 | 165,00 | 1.166,00"),
        QStringLiteral("Total | 1.300,00 | 195,00 | 1.378,00"),
    };
    EXPECT_EQ(text.mid(from, expected.size()), expected);
}
