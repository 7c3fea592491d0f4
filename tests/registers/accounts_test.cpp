// Expense and income accounts without a window: the group tables, a unique
// description across them, the names copied into the year's invoices, the
// delete check by number and group.
#include "registers_fixture.h"

#include "registers/accounts.h"

using namespace registers;
using registerstest::RegistersTest;

namespace {

// Runs the account saves, loads and deletes against a real year's files, then reads the tables
// back as text to see what was written. Each test starts from the year SetUp opens, and the tests
// that need other switches, or a clean year on each pass, reopen it. Accounts go in through add,
// which returns the number the save gave, and that number together with the group ties an account
// to its invoices. All steps share the fixture's ctx and the files of the open year, so a test's
// later expectations depend on the rows its earlier lines left.
class Accounts : public RegistersTest {
protected:
    void SetUp() override { openYear(false, false); }

    // A name that no option carries throws, so a misspelt table ends the test instead of quietly
    // trying another group.
    static const AccountGroupOption &group(const char *table)
    {
        for (const AccountGroupOption &g : accountGroupOptions())
            if (g.table == QLatin1String(table))
                return g;
        throw std::out_of_range(table);
    }
    // The account goes in with number 0 and no group name, and the save supplies both. The check
    // is an EXPECT because ASSERT macros need a function returning void, so after a failed save
    // the caller still gets s.key and runs on.
    qint32 add(const char *table, const QString &description, const QString &tipus = QStringLiteral("Ventas"))
    {
        const SaveResult s = saveAccount(ctx, group(table), {0, 0, {}, description, tipus}, true);
        EXPECT_TRUE(s.saved()) << description.toStdString() << " " << s.message << " " << s.failure.toStdString();
        return s.key;
    }
    QStringList table(const char *name) const
    {
        // The table name is put into the text because SQL takes no parameter there. Ordering by
        // Compte gives the rows a fixed order to compare.
        return rows(yearFile("Comptes.mdb"),
            QStringLiteral("SELECT Compte, Grup, NomGrup, NomCompte, Tipus, Debe, Haber, Saldo FROM %1 ORDER BY Compte")
                .arg(QLatin1String(name)));
    }
};

TEST_F(Accounts, TheSevenOptionsNameTheirTablesAndGroups)
{
    QStringList got;
    for (const AccountGroupOption &g : accountGroupOptions())
        got << QStringLiteral("%1 %2 %3 %4").arg(g.table).arg(g.Grup).arg(g.captionText).arg(accountGroupName(ctx, g));
    // The order is checked as well as the contents: the apostrophes tests pick Serveis by its
    // position, index 2.
    EXPECT_EQ(got,
        (QStringList {QStringLiteral("Ingresos 70 501 Ingresos"), QStringLiteral("Compres 60 502 Compras"),
            QStringLiteral("Serveis 62 503 Servicios"), QStringLiteral("Tributs 63 504 Tributos"),
            QStringLiteral("Personal 64 505 Personal"), QStringLiteral("Amortitzacions 68 506 Amortizaciones"),
            QStringLiteral("Inversions 20 507 Inversiones")}));
}

TEST_F(Accounts, ANewAccountTakesItsGroupInTheInterfaceLanguage)
{
    const qint32 first = add("Compres", QStringLiteral("Mercaderies"), QStringLiteral("Aprovisionaments"));
    // The language changes between two saves into the same table. The first row keeps "Compras"
    // and the second gets "Compres", so the group name is stored as it reads at the save and
    // earlier rows are not translated.
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    add("Compres", QStringLiteral("Envasos"), QStringLiteral("Aprovisionaments"));
    add("Personal", QStringLiteral("Sous"), QStringLiteral("Personal"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(table("Compres"),
        (QStringList {QStringLiteral("1|60|Compras|Mercaderies|Aprovisionaments|0|0|0"),
            QStringLiteral("2|60|Compres|Envasos|Aprovisionaments|0|0|0")}));
    // Numbers run separately in each table: Sous gets 1 although Compres already holds 1 and 2.
    EXPECT_EQ(table("Personal"), QStringList {QStringLiteral("1|64|Personal|Sous|Personal|0|0|0")});
    // The list carries each account's number; the same number lives in each group.
    EXPECT_EQ(shell::accountItems(ctx, QStringLiteral("Compres"), shell::NameCase::Upper),
        (std::vector<shell::ListItem> {{2, QStringLiteral("ENVASOS")}, {1, QStringLiteral("MERCADERIES")}}));
    // Number 1 is Mercaderies in Compres and Sous in Personal, so loading needs the table as well
    // as the number.
    const std::optional<Account> a = loadAccount(ctx, QStringLiteral("Personal"), 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->NomCompte, QStringLiteral("Sous"));
    EXPECT_EQ(a->Grup, 64);
}

TEST_F(Accounts, ClassificationsAreThoseOfTheGroupEachOnce)
{
    add("Serveis", QStringLiteral("Luz"), QStringLiteral("Suministros"));
    add("Serveis", QStringLiteral("Agua"), QStringLiteral("Suministros"));
    add("Serveis", QStringLiteral("Asesoría"), QStringLiteral("Profesionales"));
    add("Tributs", QStringLiteral("IAE"), QStringLiteral("Tributos"));
    // Suministros was saved on two accounts and comes back once, the order is alphabetical and not
    // that of saving, and the one from Tributs stays out.
    EXPECT_EQ(accountClassifications(ctx, QStringLiteral("Serveis")),
        (QStringList {QStringLiteral("Profesionales"), QStringLiteral("Suministros")}));
}

TEST_F(Accounts, ADescriptionIsUniqueAcrossTheGroupsForNewAndChangedAccounts)
{
    add("Personal", QStringLiteral("Seguridad Social"));
    const qint32 luz = add("Serveis", QStringLiteral("Luz"));
    // The description is held in Personal. It is tried there and in two other tables, in different
    // capitals, so neither the table nor the case may let it through.
    for (const char *table : {"Personal", "Ingresos", "Inversions"}) {
        const SaveResult s
            = saveAccount(ctx, group(table), {0, 0, {}, QStringLiteral("SEGURIDAD social"), QStringLiteral("x")}, true);
        EXPECT_EQ(s.status, SaveResult::Refused) << table;
        EXPECT_EQ(s.message, 6843);
    }
    // Renamed to another account's description: refused as a new one would be.
    Account a = *loadAccount(ctx, QStringLiteral("Serveis"), luz);
    a.NomCompte = QStringLiteral("seguridad social");
    EXPECT_EQ(saveAccount(ctx, group("Serveis"), a, false).message, 6843);
    // Its own description, in another case, is its own.
    a.NomCompte = QStringLiteral("LUZ");
    // The check has to leave out the account being saved, or no account could be saved again under
    // its own name.
    EXPECT_TRUE(saveAccount(ctx, group("Serveis"), a, false).saved());
    // The account of the same number in another group is another account.
    add("Compres", QStringLiteral("Gas"));
    a.NomCompte = QStringLiteral("Gas");
    EXPECT_EQ(saveAccount(ctx, group("Serveis"), a, false).message, 6843);
}

TEST_F(Accounts, OtherAccountsCountOnlyWithTreasury)
{
    reopenYear(true, false);
    // This test never adds the description itself: it is already among the other accounts of the
    // year reopened with the treasury on.
    const QString seeded = QStringLiteral("Cuenta personal del titular");
    const Account a {0, 0, {}, seeded.toUpper(), QStringLiteral("x")};
    EXPECT_EQ(saveAccount(ctx, group("Ingresos"), a, true).message, 6843);
    // Only the switches change here, so the same account that was just refused is now saved.
    setSwitches(false, false);
    EXPECT_FALSE(accountDescriptionTaken(ctx, seeded));
    EXPECT_TRUE(saveAccount(ctx, group("Ingresos"), a, true).saved());
    // An empty description counts as taken whatever the tables hold.
    EXPECT_TRUE(accountDescriptionTaken(ctx, QString()));
}

TEST_F(Accounts, DescriptionAndClassificationAreNeeded)
{
    EXPECT_EQ(saveAccount(ctx, group("Tributs"), {0, 0, {}, {}, QStringLiteral("x")}, true).message, 509);
    EXPECT_EQ(saveAccount(ctx, group("Tributs"), {0, 0, {}, QStringLiteral("IBI"), {}}, true).message, 510);
    // Both refusals come before anything is written, so no half-filled row is left behind.
    EXPECT_TRUE(table("Tributs").isEmpty());
}

TEST_F(Accounts, AChangeRewritesTheNamesInTheInvoicesOfThatNumberAndGroup)
{
    const qint32 ventas = add("Ingresos", QStringLiteral("Ventas"));
    add("Compres", QStringLiteral("Compras"));
    addIssuedInvoice(1, 1, QStringLiteral("C"), 70, ventas, QStringLiteral("Ventas"));
    // ventas + 1 is a number in group 70 that has no account here; its "Otra" must survive the
    // rewrite.
    addIssuedInvoice(2, 1, QStringLiteral("C"), 70, ventas + 1, QStringLiteral("Otra"));
    addReceivedInvoice(1, 1, QStringLiteral("P"), 60, ventas, QStringLiteral("Compras")); // same number, group 60
    // A received invoice may carry an income group. The rewrite goes by number and group in both
    // files, not by the side the invoice is on.
    addReceivedInvoice(2, 1, QStringLiteral("P"), 70, ventas, QStringLiteral("Ventas"));
    Account a = *loadAccount(ctx, QStringLiteral("Ingresos"), ventas);
    // The apostrophe would end a quoted SQL literal, so this name shows that the text reaches the
    // account and both invoice files whole.
    a.NomCompte = QStringLiteral("Ventas de l'hort + extres");
    a.Tipus = QStringLiteral("Ingressos");
    const SaveResult s = saveAccount(ctx, group("Ingresos"), a, false);
    ASSERT_TRUE(s.saved()) << s.failure.toStdString();
    // The counts are rows rewritten, issued invoices first and received second. One matches in
    // each file: issued 1 and received 2.
    EXPECT_EQ(s.copies, (std::vector<int> {1, 1}));
    EXPECT_EQ(rows(yearFile("FrasOUT.mdb"), QStringLiteral("SELECT NomGrup, NomCompte FROM FrasOut ORDER BY Ordre")),
        (QStringList {QStringLiteral("Ingresos|Ventas de l'hort + extres"), QStringLiteral("Ingresos|Otra")}));
    EXPECT_EQ(rows(yearFile("FrasIN.mdb"), QStringLiteral("SELECT NomGrup, NomCompte FROM FrasIN ORDER BY Ordre")),
        (QStringList {QStringLiteral("Compras|Compras"), QStringLiteral("Ingresos|Ventas de l'hort + extres")}));
    EXPECT_EQ(
        table("Ingresos"), QStringList {QStringLiteral("1|70|Ingresos|Ventas de l'hort + extres|Ingressos|0|0|0")});
}

TEST_F(Accounts, AnInvoiceFileTheYearLacksHoldsNoCopy)
{
    for (const char *missing : {"FrasIN.mdb", "FrasOUT.mdb"}) {
        SCOPED_TRACE(missing);
        // Each pass needs a new year: the last one removed an invoice file, and "Ventas" could not
        // be added twice.
        reopenYear(false, false);
        // Compared as std::string, since == on two char pointers would compare addresses and not
        // text.
        const bool noReceived = std::string(missing) == "FrasIN.mdb";
        const qint32 ventas = add("Ingresos", QStringLiteral("Ventas"));
        if (noReceived)
            addIssuedInvoice(1, 1, QStringLiteral("C"), 70, ventas, QStringLiteral("Ventas"));
        else
            addReceivedInvoice(1, 1, QStringLiteral("P"), 70, ventas, QStringLiteral("Ventas"));
        // Removed only now, after the account and its invoice are in, so the save below is the
        // first to meet the gap.
        std::filesystem::remove(yearFile(missing));

        Account a = *loadAccount(ctx, QStringLiteral("Ingresos"), ventas);
        a.NomCompte = QStringLiteral("Vendes");
        const SaveResult s = saveAccount(ctx, group("Ingresos"), a, false);
        EXPECT_EQ(s.status, SaveResult::Saved) << s.failure.toStdString();
        // The missing file still has its place in the counts, as 0, and the save is not marked as
        // failed.
        EXPECT_EQ(s.copies, noReceived ? (std::vector<int> {1, 0}) : (std::vector<int> {0, 1}));
        const QString invoices = noReceived ? QStringLiteral("SELECT NomCompte FROM FrasOut")
                                            : QStringLiteral("SELECT NomCompte FROM FrasIN");
        const std::filesystem::path present = yearFile(noReceived ? "FrasOUT.mdb" : "FrasIN.mdb");
        EXPECT_EQ(rows(present, invoices), QStringList {QStringLiteral("Vendes")});

        // The delete checks the file the year has, and only that one.
        EXPECT_EQ(deleteAccount(ctx, group("Ingresos"), ventas).message, 517);
        // With the one remaining invoice gone nothing holds the account, and the absent file does
        // not block the delete.
        exec(present, noReceived ? QStringLiteral("DELETE FROM FrasOut") : QStringLiteral("DELETE FROM FrasIN"));
        EXPECT_TRUE(deleteAccount(ctx, group("Ingresos"), ventas).deleted());
    }
}

TEST_F(Accounts, InvoicesOfTheNumberAndGroupRefuseTheDelete)
{
    const qint32 compras = add("Compres", QStringLiteral("Compras"));
    add("Ingresos", QStringLiteral("Ventas"));
    // An invoice of the same number in another group does not hold it.
    addIssuedInvoice(1, 1, QStringLiteral("C"), 70, compras, QStringLiteral("Ventas"));
    addReceivedInvoice(1, 1, QStringLiteral("P"), 60, compras, QStringLiteral("Compras"));
    DeleteResult d = deleteAccount(ctx, group("Compres"), compras);
    EXPECT_EQ(d.status, DeleteResult::Refused);
    EXPECT_EQ(d.message, 517);
    exec(yearFile("FrasIN.mdb"), QStringLiteral("DELETE FROM FrasIN"));
    // The received invoice is gone, so this issued one alone must refuse the delete: either file
    // is enough.
    addIssuedInvoice(2, 1, QStringLiteral("C"), 60, compras, QStringLiteral("Compras"));
    EXPECT_EQ(deleteAccount(ctx, group("Compres"), compras).message, 517);
    // Only group 60 goes. The invoice of group 70 with the same number stays, so the delete that
    // follows succeeds with it still there.
    exec(yearFile("FrasOUT.mdb"), QStringLiteral("DELETE FROM FrasOut WHERE Grup = 60"));
    d = deleteAccount(ctx, group("Compres"), compras);
    EXPECT_TRUE(d.deleted());
    EXPECT_EQ(d.rows, 1);
    EXPECT_TRUE(table("Compres").isEmpty());
    // Ventas has the same number in its own table and must outlive the delete in Compres.
    EXPECT_EQ(table("Ingresos").size(), 1);
}

} // namespace
