// The received books' selection and its sums per rate: which journal rows a
// period, a kind of book, a series or class and the withholding listing keep,
// in which order, and the formula texts of the totals.
#include "books/journal.h"
#include "books/received_selection.h"

#include "books_fixture.h"

#include "platform/report/crystal.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace bookstest;
using books::ReceivedSelection;
using testsupport::PurchaseSlot;
using testsupport::ReceivedInvoice;
using text::Currency;
using text::Date;

namespace {

// The position of a rate decides its formulas: 21 fills txtbase1, base1 and quota1, and 0, the
// fourth, fills txtbase4 and its pair.
const std::array<Currency, 4> kRates {eur("21"), eur("10,5"), eur("4"), eur("0")};

// Invoices go from add() into the journal through OMPLE_DIARI_Compres, and CREA_SelIVAs then
// defines SelIVAs over the journal. A test that skips the journal step would select from a journal
// without its invoices.
class ReceivedSelectionTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        // Has to agree with the 2024 that the tests pass to CREA_SelIVAs and use in their dates. A
        // leap year also puts the end of February on the 29th.
        o.year = QStringLiteral("2024");
        return o;
    }
    // A base of "0" stores an invoice without VAT slots and with a total of 50; rate then has no
    // effect.
    void add(Date date, const char *number, const char *cls = "", qint32 grup = 60, const char *base = "100",
        const char *rate = "21", bool withholding = false, qint32 ordre = 0)
    {
        ReceivedInvoice i;
        i.Ordre = ordre;
        i.data = date;
        i.descripcio = QString::fromUtf8(number);
        i.Clasificacion = QString::fromUtf8(cls);
        i.Grup = grup;
        const Currency b = eur(base), r = eur(rate);
        // raw() carries the currency's scale, so the divisor is 100 times Scale. For 1.134,50 at
        // 10,5 % this gives 119,1225, rounded to 119,12.
        if (!b.isZero())
            i.rates = {PurchaseSlot {
                b, r, b.mulDiv(r.raw(), 100 * Currency::Scale).round(2, text::Rounding::HalfAwayFromZero)}};
        else
            i.TOTAL = eur("50");
        if (withholding) {
            i.BaseIRPF = b;
            i.TipusIRPF = eur("15");
            i.Retencio = b.mulDiv(15, 100);
        }
        testsupport::addReceivedInvoice(testCompany.yearDir(), i);
    }
    // The number texts SelIVAs keeps after defining it for choice, in its order.
    QStringList selected(const ReceivedSelection &choice, bool shop = false)
    {
        books::CREA_SelIVAs(testCompany.yearDir(), 2024, shop, choice);
        dao::Database db = dao::Database::open(testCompany.yearFile("LLibre.mdb"));
        // Read without an order of its own, so the sequence checked is the one SelIVAs itself
        // delivers.
        dao::Statement rs = db.prepare(QStringLiteral("select descripcio from SelIVAs"));
        QStringList out;
        while (rs.next())
            out << rs.column(0).toString();
        return out;
    }
};

// Fills the selection by position, so the arguments must keep the order of its fields: months, VAT
// book, investments, series, class, withholding.
ReceivedSelection choice(int first, int last, bool vat = false, bool investments = false, const char *series = "",
    const char *cls = "", bool withholding = false)
{
    return {first, last, vat, investments, QString::fromLatin1(series), QString::fromLatin1(cls), withholding};
}

} // namespace

TEST(SelIVAsStatement, PeriodKindSeriesClassAndWithholdingInTheirOrder)
{
    struct Case {
        ReceivedSelection choice;
        bool shop;
        const char *to, *conditions;
    };
    // The conditions are compared letter by letter, trailing blanks included. "NORMALS" is a
    // keyword that excludes credit and rectifying numbers and classes with "Factura", while
    // "/Abon" is searched for as text. For a shop, the investments book drops the condition on
    // OrdreIVAs.
    const Case cases[] = {
        {choice(4, 6, true), false, "2024-06-30", " and OrdreIVAs <> 0"},
        {choice(1, 2), false, "2024-02-29", ""},
        {choice(4, 6, true, true), false, "2024-06-30", " and OrdreIVAs <> 0 and Grup=20 "},
        {choice(4, 6, true, true), true, "2024-06-30", " and Grup=20 "},
        {choice(4, 6, false, false, "NORMALS", "", true), false, "2024-06-30",
            " and descripcio not like '%/Abon%' and descripcio not like '%/Rect%'"
            " and (Clasificacion is null or Clasificacion not like '%Factura%') and ret <>0 "},
        {choice(4, 6, false, false, "/Abon"), false, "2024-06-30", " and descripcio like '%/Abon%' "},
        {choice(4, 6, false, false, "", "can"), false, "2024-06-30", " and Clasificacion like '%can%'"},
    };
    // The first month is padded to two digits, so 4 becomes 2024-04-01, and the period ends on the
    // last day of the last month.
    for (const Case &c : cases)
        EXPECT_EQ(books::selIVAsStatement(2024, c.shop, c.choice),
            QStringLiteral("Select * from Diari where data between '2024-%1-01' AND '%2' AND Debe_Haber='H'")
                    .arg(c.choice.first, 2, 10, QLatin1Char('0'))
                    .arg(QString::fromLatin1(c.to))
                + QString::fromLatin1(c.conditions) + QStringLiteral(" order by data asc, descripcio asc, apunt asc"))
            << c.conditions;
    // Split at the quotes, part 1 is the first date and part 3 the last one. 2023 is no leap year,
    // so February ends on the 28th.
    EXPECT_EQ(books::selIVAsStatement(2023, false, choice(2, 2)).section(QLatin1Char('\''), 3, 3),
        QStringLiteral("2023-02-28"));
}

TEST_F(ReceivedSelectionTest, KeepsTheKindThePeriodTheSeriesAndTheClassInOrder)
{
    // The day before the period April to June; with A-8 on its last day and J-1 on the day after,
    // it checks both limits.
    add(Date(2024, 3, 31), "M-1");
    add(Date(2024, 4, 2), "A-2"); // an earlier number text on a later day
    add(Date(2024, 4, 1), "B-1");
    add(Date(2024, 4, 1), "A-1", "", 60, "0"); // no VAT
    add(Date(2024, 5, 10), "A-3/Abon");
    add(Date(2024, 5, 11), "A-4/Rect");
    add(Date(2024, 6, 1), "A-5", "Factura Intracomunitària");
    add(Date(2024, 6, 2), "A-6", "Factura a Canarias");
    add(Date(2024, 6, 3), "A-7", "", 62, "100", "21", true);
    add(Date(2024, 6, 4), "I-1", "", 20);
    // Separates the two investments books: the ordinary one asks for a VAT-book number and leaves
    // I-2 out, the shop's keeps it.
    add(Date(2024, 6, 5), "I-2", "", 20, "0"); // an investment without VAT
    add(Date(2024, 6, 30), "A-8");
    add(Date(2024, 7, 1), "J-1");
    // Two VAT rows of one invoice: by Apunt.
    ReceivedInvoice two;
    // Same day and number text as the A-8 above but a separate invoice, so together they give
    // three rows.
    two.data = Date(2024, 6, 30);
    two.descripcio = QStringLiteral("A-8");
    two.rates = {PurchaseSlot {eur("10"), eur("21"), eur("2,1")}, PurchaseSlot {eur("20"), eur("4"), eur("0,8")}};
    testsupport::addReceivedInvoice(testCompany.yearDir(), two);
    // Has to run before the update below, because a later rebuild would write the journal rows
    // anew from the invoices and lose the null class.
    books::OMPLE_DIARI_Compres(testCompany.yearContext());
    // Saved before the classification existed: no class at all, an ordinary invoice.
    execute(testCompany.yearFile("LLibre.mdb"),
        QStringLiteral("update Diari set Clasificacion = null where descripcio = 'B-1'"));

    const auto list
        = [](const char *numbers) { return QString::fromLatin1(numbers).split(QLatin1Char(' '), Qt::SkipEmptyParts); };
    struct Case {
        ReceivedSelection choice;
        bool shop;
        const char *numbers;
    };
    // Day comes before number text: A-1 precedes B-1 on 1 April, and A-2 follows on the 2nd. "can"
    // finds "Canarias" because LIKE ignores the case of ASCII letters in SQLite. B-1, with its
    // null class, must stay among the "NORMALS".
    const Case cases[] = {
        {choice(4, 6, true), false, "B-1 A-2 A-3/Abon A-4/Rect A-5 A-6 A-7 I-1 A-8 A-8 A-8"},
        {choice(4, 6), false, "A-1 B-1 A-2 A-3/Abon A-4/Rect A-5 A-6 A-7 I-1 I-2 A-8 A-8 A-8"},
        {choice(4, 6, true, true), false, "I-1"},
        {choice(4, 6, true, true), true, "I-1 I-2"},
        {choice(4, 6, false, false, "NORMALS"), false, "A-1 B-1 A-2 A-7 I-1 I-2 A-8 A-8 A-8"},
        {choice(4, 6, false, false, "/Abon"), false, "A-3/Abon"},
        {choice(4, 6, false, false, "/Rect"), false, "A-4/Rect"},
        {choice(1, 12, false, false, "", "ntra"), false, "A-5"},
        {choice(1, 12, false, false, "", "can"), false, "A-6"},
        {choice(1, 12, false, false, "", "", true), false, "A-7"},
        {choice(7, 7), false, "J-1"},
    };
    // Each case defines SelIVAs again over the same journal, so a case must not inherit the
    // conditions of the one before.
    for (const Case &c : cases)
        EXPECT_EQ(selected(c.choice, c.shop), list(c.numbers))
            << books::selIVAsStatement(2024, c.shop, c.choice).toStdString();
}

TEST_F(ReceivedSelectionTest, TotalsPerRateAndEveryOtherRateTogether)
{
    // With the next invoice, 1.134,50 + 100 gives the base of 1.234,50, and 119,12 + 10,50 the VAT
    // of 129,62.
    add(Date(2024, 4, 1), "1", "", 60, "1134,5", "10,5");
    add(Date(2024, 4, 2), "2", "", 60, "100", "10,5");
    add(Date(2024, 4, 3), "3", "", 60, "100", "21");
    // Rates the year no longer has: both go to the rest.
    add(Date(2024, 4, 4), "4", "", 60, "100", "16");
    // Together with the 16 % invoice this makes the rest: bases 100 + 200 = 300 and VAT 16 + 14 =
    // 30.
    add(Date(2024, 4, 5), "5", "", 60, "200", "7");
    // Rate 0 is not among the four rates passed below, yet it must not count as another rate
    // either.
    add(Date(2024, 4, 6), "6", "", 60, "0"); // no base: rate 0
    add(Date(2024, 7, 1), "7", "", 60, "999", "21"); // outside the period
    books::OMPLE_DIARI_Compres(testCompany.yearContext());
    books::CREA_SelIVAs(testCompany.yearDir(), 2024, false, choice(4, 6));

    report::Crystal control;
    books::TOTALS_IVAs(control, testCompany.yearDir(), {eur("21"), eur("10,5"), eur("4"), eur("5")});
    // Each rate takes three slots from 4 on, for label, base and VAT, so the third starts at 10.
    // Rates without invoices still get their zeros, and the rest goes to 40 to 42.
    const std::pair<int, const char *> expected[] = {
        {4, "txtbase1='21 %'"},
        {5, "base1='100,00 '"},
        {6, "quota1='21,00 '"},
        {7, "txtbase2='10,5 %'"},
        {8, "base2='1.234,50 '"},
        {9, "quota2='129,62 '"},
        {10, "txtbase3='4 %'"},
        {11, "base3='0,00 '"},
        {12, "quota3='0,00 '"},
        {13, "txtbase4='5 %'"},
        {14, "base4='0,00 '"},
        {15, "quota4='0,00 '"},
        {40, "txtbase5='dif. %'"},
        {41, "base5='300,00 '"},
        {42, "quota5='30,00 '"},
    };
    for (const auto &[slot, text] : expected)
        EXPECT_EQ(control.formula(slot), QString::fromUtf8(text)) << slot;
    // The neighbours of both ranges, to show that nothing is written beyond them.
    for (int slot : {16, 39, 43})
        EXPECT_TRUE(control.formula(slot).isEmpty()) << slot;
}

TEST_F(ReceivedSelectionTest, NoOtherRateLeavesTheRestUntouched)
{
    add(Date(2024, 4, 1), "1", "", 60, "100", "21");
    add(Date(2024, 4, 2), "2", "", 60, "0"); // rate 0 is no other rate
    books::OMPLE_DIARI_Compres(testCompany.yearContext());
    books::CREA_SelIVAs(testCompany.yearDir(), 2024, false, choice(4, 4));

    report::Crystal control;
    // A marker: had the totals written the rest, even as zero, this text would be gone.
    control.setFormula(41, QStringLiteral("left as it was"));
    // Zero is one of the four rates here, so its label is printed like the others while slots 40
    // to 42 stay as they were.
    books::TOTALS_IVAs(control, testCompany.yearDir(), kRates);
    EXPECT_EQ(control.formula(5), QStringLiteral("base1='100,00 '"));
    EXPECT_EQ(control.formula(13), QStringLiteral("txtbase4='0 %'"));
    EXPECT_EQ(control.formula(41), QStringLiteral("left as it was"));
    EXPECT_TRUE(control.formula(40).isEmpty());
    EXPECT_TRUE(control.formula(42).isEmpty());
}
