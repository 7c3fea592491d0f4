// The checks of an issued invoice's client, sales type and total before its
// save: what each refusal tells and where the focus goes.
#include "sales/sales_checks.h"

#include "platform/dao/database.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using sales::EntryField;
using sales::EntryParties;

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
    }

    // An entry that passes: the client and sales type chosen in their lists, a total.
    EntryParties typed() const
    {
        EntryParties e;
        e.client = QStringLiteral("PEÑA");
        e.clientLine = shell::ListItem {client, QStringLiteral("PEÑA")};
        e.tipus = QStringLiteral("Ventas");
        e.salesLine = shell::ListItem {account, QStringLiteral("VENTAS")};
        e.total = text::Currency::parse(QStringLiteral("121,00"));
        return e;
    }

    qint32 client = 0, account = 0;
};

TEST_F(SalesChecksTest, EachRefusalSaysWhatToTellAndWhere)
{
    struct Case {
        const char *what;
        std::function<void(EntryParties &)> change;
        int message;
        EntryField focus;
    };
    const Case cases[] = {
        {"no client", [](EntryParties &e) { e.client.clear(); }, 638, EntryField::Client},
        {"no client line", [](EntryParties &e) { e.clientLine.reset(); }, 638, EntryField::Client},
        {"a client typed on past its line", [](EntryParties &e) { e.client += u'S'; }, 638, EntryField::Client},
        {"a client the register lost", [](EntryParties &e) { e.clientLine->key = 999; }, 640, EntryField::Client},
        {"no sales type", [](EntryParties &e) { e.tipus.clear(); }, 641, EntryField::SalesType},
        {"no sales line", [](EntryParties &e) { e.salesLine.reset(); }, 641, EntryField::SalesType},
        {"another sales type", [](EntryParties &e) { e.tipus = QStringLiteral("Vent"); }, 641, EntryField::SalesType},
        {"a sales type the chart lost", [](EntryParties &e) { e.salesLine->key = 999; }, 642, EntryField::SalesType},
        {"no total", [](EntryParties &e) { e.total.reset(); }, 643, EntryField::Total},
        {"a zero total", [](EntryParties &e) { e.total = text::Currency(); }, 643, EntryField::Total},
        {"a shop's ticket without a client",
            [](EntryParties &e) {
                e.shop = true;
                e.client.clear();
                e.clientLine.reset();
            },
            0, EntryField::Day},
        {"everything in order", [](EntryParties &) {}, 0, EntryField::Day},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EntryParties e = typed();
        c.change(e);
        const sales::PartiesCheck got = sales::checkParties(testCompany.yearContext(), e);
        EXPECT_EQ(got.refusal.message, c.message);
        if (c.message != 0) {
            EXPECT_EQ(got.refusal.focus, c.focus);
        }
        EXPECT_EQ(got.refusal.plain, c.message == 640);
        // The sales type is found once its check passed.
        if (c.message == 0 || c.message == 643) {
            ASSERT_TRUE(got.salesType.has_value());
            EXPECT_EQ(got.salesType->Compte, account);
            EXPECT_EQ(got.salesType->NomCompte, QStringLiteral("Ventas"));
        }
    }
}

TEST_F(SalesChecksTest, ALookUpThatFailsReachesTheCaller)
{
    std::filesystem::remove(testCompany.yearFile("gest.mdb"));
    EXPECT_THROW(sales::checkParties(testCompany.yearContext(), typed()), std::exception);
}

} // namespace
