// The issued book's selection and its sums per rate: which journal rows a
// period, a series, a class and the withholding option keep, and the formula
// texts of the totals.
#include "books/issued_selection.h"
#include "books/journal.h"

#include "books_fixture.h"

#include "platform/report/crystal.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace bookstest;
using books::IssuedSelection;
using testsupport::IssuedInvoice;
using testsupport::SalesSlot;
using text::Currency;
using text::Date;

namespace {

// Takes issued invoices of a 2024 company through to the formulas of a report. The fixture's add()
// stores an invoice, OMPLE_DIARI_Vendes turns the stored invoices into journal rows, CREA_SelIVAr
// picks rows of that journal into SelIVAr, and TOTALS_IVAr sums SelIVAr into numbered formulas of
// a report::Crystal. A step works on what the step before it left in the year's folder, so the
// calls must keep this order. The tests without the fixture compare plain text results and need no
// company.
const std::array<Currency, 3> kRates {eur("21"), eur("10"), eur("4")};
// Goes with kRates by index: 21 with 5,2, 10 with 1,4 and 4 with 0,5. Reordering one array means
// reordering the other.
const std::array<Currency, 3> kSurcharges {eur("5,2"), eur("1,4"), eur("0,5")};

class IssuedSelectionTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.year = QStringLiteral("2024");
        return o;
    }
    void add(Date date, const char *number, const char *cls = "", const char *base = "100", const char *rate = "21",
        const char *withholding = "0")
    {
        IssuedInvoice i;
        i.data = date;
        i.Descripcio = QString::fromUtf8(number);
        i.Clasificacion = QString::fromUtf8(cls);
        const Currency b = eur(base), r = eur(rate);
        // The raw rate carries Currency::Scale, so dividing by 100 * Scale takes out both the
        // scale and the percent. Rounding happens per invoice: 1234,5 at 21 gives 259,245, stored
        // as 259,25.
        i.rates = {SalesSlot {
            b, r, b.mulDiv(r.raw(), 100 * Currency::Scale).round(2, text::Rounding::HalfAwayFromZero), {}, {}}};
        // An amount other than zero also brings the whole base and a fixed rate of 15, whatever
        // the amount is; zero leaves the three fields as they were built.
        if (eur(withholding) != Currency()) {
            i.BaseIRPF = b;
            i.TipusIRPF = eur("15");
            i.Retencio = eur(withholding);
        }
        testsupport::addIssuedInvoice(testCompany.yearDir(), i);
    }
    // The number texts SelIVAr keeps after defining it for choice.
    QStringList selected(const IssuedSelection &choice)
    {
        books::CREA_SelIVAr(testCompany.yearDir(), 2024, choice);
        dao::Database db = dao::Database::open(testCompany.yearFile("LLibre.mdb"));
        // The order by Apunt makes the result comparable with a fixed list; without it SQL
        // promises no order.
        dao::Statement rs = db.prepare(QStringLiteral("select descripcio from SelIVAr order by Apunt"));
        QStringList out;
        while (rs.next())
            out << rs.column(0).toString();
        return out;
    }
};

} // namespace

TEST(SelIVArStatement, PeriodSeriesClassAndWithholdingInTheirOrder)
{
    // Splits the tail at the first "|": the part before it is the last day, the rest the
    // conditions. For 2024, month 4 and "2024-06-30|" the period runs from '2024-04-01' to
    // '2024-06-30' with nothing after it.
    const auto statement = [](int year, int first, const char *tail) {
        const auto [from, to] = std::pair {QStringLiteral("%1-%2-01").arg(year).arg(first, 2, 10, QLatin1Char('0')),
            QString::fromLatin1(tail).section(QLatin1Char('|'), 0, 0)};
        // The conditions are appended after arg() has run, so the % signs of their like patterns
        // take no part in the placeholder substitution.
        return QStringLiteral("Select * from Diari where data between '%1' AND '%2' AND Debe_Haber='D' ").arg(from, to)
            + QString::fromLatin1(tail).section(QLatin1Char('|'), 1);
    };
    struct Case {
        int year;
        IssuedSelection choice;
        const char *tail; // the last day, "|", the conditions
    };
    // The last day follows the calendar: February ends on 29 in 2024 and on 28 in 2023, and
    // December stays within its year. NORMALS needs its "is null" branch because NOT LIKE on a
    // null yields null, which would drop the row. The comparison is exact, trailing spaces
    // included.
    const Case cases[] = {
        {2024, {4, 6, {}, {}, false}, "2024-06-30|"},
        {2024, {1, 2, {}, {}, false}, "2024-02-29|"},
        {2023, {2, 2, {}, {}, false}, "2023-02-28|"},
        {2024, {12, 12, {}, {}, false}, "2024-12-31|"},
        {2024, {1, 12, QStringLiteral("NORMALS"), {}, true},
            "2024-12-31| and descripcio not like '%/Abon%' and descripcio not like '%/Rect%'"
            " and (Clasificacion is null or Clasificacion not like '%Factura%') and ret <>0 "},
        {2024, {1, 12, QStringLiteral("/Abon"), {}, false}, "2024-12-31| and descripcio like '%/Abon%' "},
        {2024, {1, 12, {}, QStringLiteral("can"), false}, "2024-12-31| and Clasificacion like '%can%'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(books::selIVArStatement(c.year, c.choice), statement(c.year, c.choice.first, c.tail)) << c.tail;
}

TEST_F(IssuedSelectionTest, KeepsThePeriodTheSeriesAndTheClass)
{
    // M-1 and J-1 lie one day outside April to June, while A-1 and A-7 sit on its first and last
    // day, so a bound that is off by one shows up.
    add(Date(2024, 3, 31), "M-1");
    add(Date(2024, 4, 1), "A-1");
    add(Date(2024, 5, 10), "A-2/Abon");
    add(Date(2024, 5, 11), "A-3/Rect");
    add(Date(2024, 6, 1), "A-4", "Factura Intracomunitaria");
    add(Date(2024, 6, 2), "A-5", "Factura a Canàries");
    add(Date(2024, 6, 3), "A-6", "", "100", "21", "15");
    add(Date(2024, 6, 30), "A-7");
    add(Date(2024, 7, 1), "J-1");
    add(Date(2024, 2, 29), "F-29");
    books::OMPLE_DIARI_Vendes(testCompany.yearContext());
    // Saved before the classification existed: no class at all, an ordinary invoice.
    execute(testCompany.yearFile("LLibre.mdb"),
        QStringLiteral("update Diari set Clasificacion = null where descripcio = '000A-1'"));

    struct Case {
        IssuedSelection choice;
        QStringList numbers;
    };
    const QString a1 = QStringLiteral("000A-1"), a4 = QStringLiteral("000A-4"), a5 = QStringLiteral("000A-5"),
                  a6 = QStringLiteral("000A-6"), a7 = QStringLiteral("000A-7");
    // Numbers shorter than six characters come back padded, as 000A-1; A-2/Abon has eight and
    // stays. "can" finds "Canàries" because SQLite's LIKE ignores the case of ASCII letters, and
    // "ntra" matches inside "Intracomunitaria".
    const Case cases[] = {
        {{4, 6, {}, {}, false}, {a1, QStringLiteral("A-2/Abon"), QStringLiteral("A-3/Rect"), a4, a5, a6, a7}},
        {{4, 6, QStringLiteral("NORMALS"), {}, false}, {a1, a6, a7}},
        {{4, 6, QStringLiteral("/Abon"), {}, false}, {QStringLiteral("A-2/Abon")}},
        {{4, 6, QStringLiteral("/Rect"), {}, false}, {QStringLiteral("A-3/Rect")}},
        {{1, 12, {}, QStringLiteral("ntra"), false}, {a4}},
        {{1, 12, {}, QStringLiteral("can"), false}, {a5}},
        {{1, 12, {}, {}, true}, {a6}},
        {{2, 2, {}, {}, false}, {QStringLiteral("00F-29")}},
        {{7, 7, {}, {}, false}, {QStringLiteral("000J-1")}},
    };
    // The cases share one journal and run one after another, so a call must replace the rows the
    // previous choice left in SelIVAr.
    for (const Case &c : cases)
        EXPECT_EQ(selected(c.choice), c.numbers) << books::selIVArStatement(2024, c.choice).toStdString();
}

TEST(RateLabels, NoFixedDecimalsAndADecimalComma)
{
    EXPECT_EQ(books::rateLabel(eur("21")), QStringLiteral("21"));
    EXPECT_EQ(books::rateLabel(eur("5,2")), QStringLiteral("5,2"));
    EXPECT_EQ(books::rateLabel(eur("0,5")), QStringLiteral("0,5"));
}

TEST_F(IssuedSelectionTest, TotalsPerRateAndEveryOtherRateTogether)
{
    add(Date(2024, 4, 1), "1", "", "1234,5", "21");
    add(Date(2024, 4, 2), "2", "", "100", "21");
    // Rates the year no longer has: both go to the rest.
    add(Date(2024, 4, 3), "3", "", "100", "16");
    // VAT of 14 here and 16 on the invoice before add up to the 30,00 of iva4, over a base of
    // 300,00.
    add(Date(2024, 4, 4), "4", "", "200", "7");
    // A surcharge at 10 %.
    IssuedInvoice s;
    s.data = Date(2024, 4, 5);
    s.rates = {SalesSlot {}, SalesSlot {eur("50"), eur("10"), eur("5"), eur("1,4"), eur("0,7")}};
    testsupport::addIssuedInvoice(testCompany.yearDir(), s);
    // No base: rate 0, in no line.
    IssuedInvoice none;
    none.data = Date(2024, 4, 6);
    // The journal takes the gross 40 as a base at rate 0. Counted among the other rates it would
    // turn base4 into 340,00.
    none.TOTAL = eur("40");
    testsupport::addIssuedInvoice(testCompany.yearDir(), none);
    // Outside the period.
    add(Date(2024, 7, 1), "5", "", "999", "21");
    books::OMPLE_DIARI_Vendes(testCompany.yearContext());
    books::CREA_SelIVAr(testCompany.yearDir(), 2024, {4, 6, {}, {}, false});

    report::Crystal control;
    books::TOTALS_IVAr(control, testCompany.yearDir(), kRates, kSurcharges);
    const std::pair<int, const char *> expected[] = {
        {4, "base1='1.334,50 '"},
        {5, "iva1='280,25 '"},
        {6, "ivar1='21 %'"},
        {7, "rer1='5,2 %'"},
        {8, "rec1='0,00 '"},
        {9, "base2='50,00 '"},
        {10, "iva2='5,00 '"},
        {11, "ivar2='10 %'"},
        {12, "rer2='1,4 %'"},
        {13, "rec2='0,70 '"},
        {14, "base3='0,00 '"},
        {15, "iva3='0,00 '"},
        {16, "ivar3='4 %'"},
        {17, "rer3='0,5 %'"},
        {40, "rec3='0,00 '"},
        {41, "base4='300,00 '"},
        {42, "ivar4='dif %'"},
        {43, "iva4='30,00 '"},
        {44, "rec4='0,00 '"},
        {45, "rer4='dif %'"},
    };
    for (const auto &[slot, text] : expected)
        EXPECT_EQ(control.formula(slot), QString::fromUtf8(text)) << slot;
    EXPECT_TRUE(control.formula(18).isEmpty());
}

TEST_F(IssuedSelectionTest, NoOtherRateLeavesTheRestUntouched)
{
    add(Date(2024, 4, 1), "1", "", "100", "21");
    IssuedInvoice none;
    none.data = Date(2024, 4, 6);
    none.TOTAL = eur("40");
    testsupport::addIssuedInvoice(testCompany.yearDir(), none);
    books::OMPLE_DIARI_Vendes(testCompany.yearContext());
    books::CREA_SelIVAr(testCompany.yearDir(), 2024, {4, 4, {}, {}, false});

    report::Crystal control;
    // The marker tells a formula that was not written from one written with zero, which an empty
    // start could not show for certain.
    control.setFormula(41, QStringLiteral("left as it was"));
    books::TOTALS_IVAr(control, testCompany.yearDir(), kRates, kSurcharges);
    EXPECT_EQ(control.formula(4), QStringLiteral("base1='100,00 '"));
    EXPECT_EQ(control.formula(41), QStringLiteral("left as it was"));
    for (int slot = 42; slot <= 45; ++slot)
        EXPECT_TRUE(control.formula(slot).isEmpty()) << slot;
}
