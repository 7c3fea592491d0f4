// The checks of an issued invoice before its save: what each refusal tells
// and where the focus goes, the questions they ask, the breakdown against
// the total and what they write into the entry.
#include "sales/sales_checks.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "shell/companies/named_party.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using shell::CheckOutcome;
using shell::EntryField;
using shell::NoticeKind;
using strings::str;
using text::Currency;

class SalesChecksTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        testsupport::Customer c;
        c.nom = QStringLiteral("Peña");
        client = testsupport::addCustomer(testCompany.yearDir(), c);
        dao::Database comptes = dao::Database::open(testCompany.yearFile("Comptes.mdb"));
        comptes.execute(
            QStringLiteral("INSERT INTO Ingresos (Grup, NomGrup, NomCompte) VALUES (70, 'Ingresos', 'Ventas')"));
        account = static_cast<qint32>(comptes.scalar(QStringLiteral("SELECT max(Compte) FROM Ingresos")).toLong());
        settings.year = shell::app().year;
        settings.year.Exercici = QStringLiteral("2008");
        settings.monthLocked = [](int) { return false; };
        settings.vatPanelShown = true;
    }

    // An entry that passes: its date, the client and sales type chosen in
    // their lists, a total of 121 broken down as 100 + 21.
    sales::SalesEntry typed() const
    {
        sales::SalesEntry e;
        e.day = QStringLiteral("15");
        e.month = QStringLiteral("3");
        e.clientName = QStringLiteral("PEÑA");
        e.clientLine = shell::ListItem {client, QStringLiteral("PEÑA")};
        e.salesTypeName = QStringLiteral("Ventas");
        e.salesLine = shell::ListItem {account, QStringLiteral("VENTAS")};
        e.number = QStringLiteral("F-1");
        e.amounts.total = Currency::parse(QStringLiteral("121,00"));
        e.amounts.vatSlots[0] = {Currency::fromUnits(100), Currency::fromUnits(21), {}};
        return e;
    }

    CheckOutcome check(sales::SalesEntry &e, const shell::CheckAnswers &answers = {})
    {
        return sales::checkEntry(testCompany.yearContext(), settings, e, answers);
    }

    sales::CheckSettings settings;
    qint32 client = 0, account = 0;
};

TEST_F(SalesChecksTest, EachRefusalSaysWhatToTellAndWhere)
{
    using Entry = sales::SalesEntry;
    struct Case {
        const char *what;
        std::function<void(Entry &)> change;
        int message;
        EntryField focus;
    };
    const Case cases[] = {
        {"no day", [](Entry &e) { e.day.clear(); }, 635, EntryField::Day},
        {"day 32", [](Entry &e) { e.day = QStringLiteral("32"); }, 636, EntryField::Day},
        {"no client", [](Entry &e) { e.clientName.clear(); }, 638, EntryField::Party},
        {"no client line", [](Entry &e) { e.clientLine.reset(); }, 638, EntryField::Party},
        {"a client typed on past its line", [](Entry &e) { e.clientName += u'S'; }, 638, EntryField::Party},
        {"no sales type", [](Entry &e) { e.salesTypeName.clear(); }, 641, EntryField::Account},
        {"no sales line", [](Entry &e) { e.salesLine.reset(); }, 641, EntryField::Account},
        {"another sales type", [](Entry &e) { e.salesTypeName = QStringLiteral("Vent"); }, 641, EntryField::Account},
        {"a sales type the chart lost", [](Entry &e) { e.salesLine->key = 999; }, 642, EntryField::Account},
        {"no total", [](Entry &e) { e.amounts.total.reset(); }, 643, EntryField::Total},
        {"a zero total", [](Entry &e) { e.amounts.total = Currency(); }, 643, EntryField::Total},
        {"everything in order", [](Entry &) {}, 0, EntryField::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sales::SalesEntry e = typed();
        c.change(e);
        const CheckOutcome got = check(e);
        EXPECT_EQ(got.ok(), c.message == 0);
        if (c.message != 0) {
            ASSERT_EQ(got.notices.size(), 1u);
            EXPECT_EQ(got.notices[0].text, str(c.message));
            EXPECT_EQ(got.notices[0].kind, NoticeKind::Information);
            EXPECT_EQ(got.focus, c.focus);
        }
        // The sales type is found once its check passed.
        if (c.message == 0 || c.message == 643) {
            EXPECT_EQ(e.account.Compte, account);
            EXPECT_EQ(e.account.NomCompte, QStringLiteral("Ventas"));
        }
    }
}

// The client of the line chosen, deleted since the list was read (by
// another program or window): named as typed with its number, and how to go
// on; the keyboard to its field, the list to be read again.
TEST_F(SalesChecksTest, AClientTheRegisterLostIsNamedWithHowToGoOn)
{
    sales::SalesEntry e = typed();
    e.clientLine->key = 999;
    const CheckOutcome got = check(e);
    EXPECT_FALSE(got.ok());
    ASSERT_EQ(got.notices.size(), 1u);
    EXPECT_EQ(got.notices[0].text, shell::partyGoneText(shell::PartyKind::Client, QStringLiteral("PEÑA"), 999));
    EXPECT_TRUE(got.notices[0].text.contains(QStringLiteral("PEÑA")) && got.notices[0].text.contains(u"999"));
    EXPECT_EQ(got.notices[0].kind, NoticeKind::Information);
    EXPECT_EQ(got.focus, EntryField::Party);
    EXPECT_TRUE(got.refillParties);
}

TEST_F(SalesChecksTest, TheDateAndAShopsClient)
{
    // No such date: 619 after a beep, then 637.
    sales::SalesEntry e = typed();
    e.day = QStringLiteral("31");
    e.month = QStringLiteral("4");
    CheckOutcome c = check(e);
    ASSERT_EQ(c.notices.size(), 2u);
    EXPECT_EQ(c.notices[0].text, str(619));
    EXPECT_TRUE(c.notices[0].beep);
    EXPECT_EQ(c.notices[1].text, str(637));
    EXPECT_EQ(c.focus, EntryField::Day);

    // A locked month: a new entry's is typed again, a reopened one's stays; its date is kept.
    settings.monthLocked = [](int month) { return month == 3; };
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened);
        e = typed();
        if (reopened)
            e.reopened = sales::ReopenedEntry {};
        c = check(e);
        ASSERT_EQ(c.notices.size(), 1u);
        EXPECT_EQ(c.notices[0].text, str(622));
        EXPECT_EQ(c.focus, EntryField::Month);
        EXPECT_EQ(c.emptyMonth, !reopened);
        EXPECT_EQ(e.date, text::Date(2008, 3, 15));
    }

    // A shop's ticket has no client to check: the sales of the day.
    settings.monthLocked = [](int) { return false; };
    settings.year.TipusDocs = QStringLiteral("TICKETS");
    e = typed();
    e.clientName.clear();
    e.clientLine.reset();
    EXPECT_TRUE(check(e).ok());
    EXPECT_EQ(e.clientName, str(639));
}

TEST_F(SalesChecksTest, TheDuplicateQuestionAndTheVatPanel)
{
    testsupport::IssuedInvoice saved;
    saved.data = text::Date(2008, 2, 1);
    saved.Client = client;
    saved.Descripcio = QStringLiteral("F-1");
    saved.TOTAL = Currency::fromUnits(121);
    testsupport::addIssuedInvoice(testCompany.yearDir(), saved);

    // Asked only with billing on, an invoice, and a new entry.
    sales::SalesEntry e = typed();
    EXPECT_TRUE(check(e).ok());
    settings.askDuplicate = true;
    CheckOutcome c = check(e);
    EXPECT_TRUE(c.asks());
    EXPECT_EQ(c.question, shell::EntryQuestion::Duplicate);
    EXPECT_EQ(c.focus, EntryField::Total);
    ASSERT_EQ(c.notices.size(), 1u);
    EXPECT_EQ(c.notices[0].text, str(6754));
    EXPECT_EQ(c.notices[0].kind, NoticeKind::Question);
    EXPECT_TRUE(c.notices[0].beep);
    shell::CheckAnswers yes;
    yes.duplicate = true;
    EXPECT_TRUE(check(e, yes).ok());
    e.reopened = sales::ReopenedEntry {};
    EXPECT_TRUE(check(e).ok());

    // The first save only shows the VAT panel, the focus on the first base; a shop has none.
    settings.askDuplicate = false;
    settings.vatPanelShown = false;
    e = typed();
    c = check(e);
    EXPECT_FALSE(c.ok());
    EXPECT_TRUE(c.showVatPanel);
    EXPECT_TRUE(c.notices.empty());
    EXPECT_EQ(c.focus, EntryField::Base);
    EXPECT_EQ(c.slot, 0);
    settings.year.TipusDocs = QStringLiteral("TICKETS");
    EXPECT_TRUE(check(e).ok());
}

TEST_F(SalesChecksTest, TheBreakdownAgainstTheTotal)
{
    const QString cr2 = QStringLiteral("\r\r");
    // In order: the outside part silently, refused above the total, the question.
    sales::SalesEntry e = typed();
    e.amounts.total = Currency::parse(QStringLiteral("121,01"));
    EXPECT_TRUE(sales::checkBreakdown(settings, e).ok());
    EXPECT_EQ(e.baseOutsideSlots, Currency::parse(QStringLiteral("0,01")));

    // The amounts they name, as the year shows them: 121.000 broken down
    // as 100.000 + 21.000.
    struct Case {
        const char *Moneda, *total, *sum, *outside;
    };
    const Case cases[] = {
        {"Euros", "120.000,00", "121.000,00", "29.000,00"},
        {"Ptes.", "120.000", "121.000", "29.000"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Moneda);
        settings.year.Moneda = QString::fromLatin1(k.Moneda);
        const auto thousands = [this] {
            sales::SalesEntry t = typed();
            t.amounts.vatSlots[0] = {Currency::fromUnits(100'000), Currency::fromUnits(21'000), {}};
            return t;
        };
        e = thousands();
        e.baseOutsideSlots = Currency::fromUnits(7);
        e.amounts.total = Currency::fromUnits(120'000);
        CheckOutcome c = sales::checkBreakdown(settings, e);
        EXPECT_FALSE(c.ok());
        EXPECT_EQ(c.focus, EntryField::None);
        ASSERT_EQ(c.notices.size(), 1u);
        EXPECT_EQ(c.notices[0].kind, NoticeKind::Critical);
        EXPECT_EQ(c.notices[0].text,
            str(923) + cr2 + str(6755) + QLatin1String(k.total) + cr2 + str(6756) + QLatin1String(k.sum) + cr2
                + str(6757));
        EXPECT_EQ(e.baseOutsideSlots, Currency::fromUnits(7)); // a refusal leaves it

        e = thousands();
        e.amounts.total = Currency::fromUnits(150'000);
        settings.shownTotal = QStringLiteral("150000");
        c = sales::checkBreakdown(settings, e);
        EXPECT_EQ(c.question, shell::EntryQuestion::Difference);
        ASSERT_EQ(c.notices.size(), 1u);
        EXPECT_EQ(c.notices[0].text,
            str(644) + cr2 + str(645) + QStringLiteral(" = ") + QLatin1String(k.sum) + cr2 + str(646)
                + QStringLiteral(" = 150000") + cr2 + QStringLiteral("NO APLICABLE IVA = ") + QLatin1String(k.outside)
                + cr2 + str(647) + cr2 + str(648));
        EXPECT_EQ(e.baseOutsideSlots, Currency()); // nobody's until answered
    }
    shell::CheckAnswers yes;
    yes.difference = true;
    settings.intracom = true;
    settings.classification = str(6854);
    const CheckOutcome c = sales::checkBreakdown(settings, e, yes);
    EXPECT_TRUE(c.ok());
    EXPECT_TRUE(c.clearClassification);
    EXPECT_EQ(e.baseOutsideSlots, Currency::fromUnits(29'000));
}

TEST_F(SalesChecksTest, ALookUpThatFailsReachesTheCaller)
{
    std::filesystem::remove(testCompany.yearFile("gest.mdb"));
    sales::SalesEntry e = typed();
    EXPECT_THROW(check(e), std::exception);
}

} // namespace
