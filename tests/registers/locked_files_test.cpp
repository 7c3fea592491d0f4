// A save or a delete that writes several files while another program is
// writing one of them: nothing is changed anywhere, and the window says that
// nothing was saved or deleted, and why.
#include "window_fixture.h"

#include "registers/accounts.h"
#include "registers/frmclients.h"
#include "registers/parties.h"
#include "tests/registers/register_window_testing.h"

using forms::test::child;
using namespace registers;
using registerstest::RegistersTest;
using registerstest::WindowTest;
namespace fs = std::filesystem;

namespace {

// Another connection holding a write lock on a file (BEGIN IMMEDIATE) for as
// long as it lives; meanwhile the program waits for locks only briefly.
class FileLock {
public:
    // The initialisers run before the body, so m_wait keeps the caller's timeout before line by
    // line setup shortens it.
    explicit FileLock(const fs::path &file)
        : m_holder(dao::Database::open(file))
        , m_wait(dao::busyTimeout())
    {
        // This is a program-wide setting, not one of m_holder, so a save that meets the lock gives
        // up quickly and the destructor has to put the old value back.
        dao::setBusyTimeout(50);
        m_holder.execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    // Only the timeout is restored by hand. The lock goes when m_holder is destroyed after this
    // body, and since nothing was written under it there is nothing to commit.
    ~FileLock() { dao::setBusyTimeout(m_wait); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    dao::Database m_holder;
    int m_wait;
};

class LockedFiles : public RegistersTest {
protected:
    // Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
    // value; after a failed save the test goes on with whatever key came back.
    qint32 addParty(PartyKind kind, const QString &nom)
    {
        PartyRecord r;
        r.nom = nom;
        r.FormaPago = QStringLiteral("Giro");
        const SaveResult s = saveParty(ctx, kind, r, true);
        EXPECT_TRUE(s.saved()) << s.failure.toStdString();
        return s.key;
    }
    // Every row of the year and the company that a party's save or delete touches.
    QStringList everything()
    {
        QStringList out;
        // The literals 'C' and 'P' keep a customer and a supplier with the same key and name
        // apart. The queries run in a fixed order, so two snapshots can be compared with ==.
        out << rows(yearFile("gest.mdb"), QStringLiteral("SELECT 'C', client, nom FROM Clients"))
            << rows(yearFile("gest.mdb"), QStringLiteral("SELECT 'P', proveidor, nom FROM Proveidors"))
            << rows(yearFile("FrasOUT.mdb"), QStringLiteral("SELECT Client, NomClient FROM FrasOut"))
            << rows(yearFile("FrasIN.mdb"), QStringLiteral("SELECT Proveidor, NomProveidor FROM FrasIN"))
            << rows(yearFile("Supl.mdb"), QStringLiteral("SELECT Proveidor, NomProveidor, Tipus FROM Suplidos"));
        // The billing file is not there in every test, so its rows join the snapshot only when it
        // exists.
        if (fs::exists(companyFile("fact.mdb")))
            out << rows(companyFile("fact.mdb"), QStringLiteral("SELECT Client, FormaPago FROM comercial_clientes"));
        return out;
    }
};

TEST_F(LockedFiles, ACustomerDeleteWithTheBillingFileLockedLeavesCustomerAndTerms)
{
    openYear(false, true);
    const qint32 key = addParty(PartyKind::Customer, QStringLiteral("Ca l'Aleix"));
    const QStringList before = everything();
    // FormaPago is read only from comercial_clientes, so the single match is the customer's terms
    // row. Without it the comparison at the end could pass with no terms to lose.
    ASSERT_EQ(before.filter(QStringLiteral("Giro")).size(), 1);
    {
        FileLock lock(companyFile("fact.mdb"));
        const DeleteResult d = deleteParty(ctx, PartyKind::Customer, key);
        EXPECT_EQ(d.status, DeleteResult::Failed);
        EXPECT_FALSE(d.failure.isEmpty());
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(LockedFiles, ARenameWithACopyFileLockedChangesNothingAnywhere)
{
    struct Case {
        PartyKind kind;
        const char *locked;
        bool billing;
    } cases[] = {
        {PartyKind::Customer, "FrasOUT.mdb", false},
        {PartyKind::Customer, "Supl.mdb", false}, // the last copy: the first is undone too
        {PartyKind::Customer, "fact.mdb", true},
        {PartyKind::Supplier, "FrasIN.mdb", false},
        {PartyKind::Supplier, "Supl.mdb", false},
    };
    // Each case adds invoice 1 and disbursement 1 again and expects one copy changed in each file,
    // so it needs a year without the rows of the case before.
    for (const Case &c : cases) {
        const bool customer = c.kind == PartyKind::Customer;
        SCOPED_TRACE(std::string(customer ? "customer, " : "supplier, ") + c.locked);
        reopenYear(false, c.billing);
        const qint32 key = addParty(c.kind, QStringLiteral("Old"));
        if (customer)
            addIssuedInvoice(1, key, QStringLiteral("Old"));
        else
            addReceivedInvoice(1, key, QStringLiteral("Old"));
        // Here P goes with a customer and S with a supplier; it is unrelated to the 'P' tag in
        // everything(), which marks rows of Proveidors.
        addDisbursement(1, key, QStringLiteral("Old"), customer ? QStringLiteral("P") : QStringLiteral("S"));
        const QStringList before = everything();

        PartyRecord r = *loadParty(ctx, c.kind, key);
        r.nom = QStringLiteral("New");
        r.FormaPago = QStringLiteral("Contado");
        // fact.mdb belongs to the company, the other files to the year, so the path is built
        // differently.
        const fs::path locked = std::string(c.locked) == "fact.mdb" ? companyFile(c.locked) : yearFile(c.locked);
        {
            FileLock lock(locked);
            const SaveResult s = saveParty(ctx, c.kind, r, false);
            EXPECT_EQ(s.status, SaveResult::Failed);
            EXPECT_FALSE(s.failure.isEmpty());
            // A failed save must not report work that was undone: no rows and no list of copies,
            // not even zeros.
            EXPECT_EQ(s.rows, 0);
            EXPECT_TRUE(s.copies.empty());
        }
        EXPECT_EQ(everything(), before);
        // Once the other program is done, the same save goes through whole.
        const SaveResult s = saveParty(ctx, c.kind, r, false);
        EXPECT_TRUE(s.saved()) << s.failure.toStdString();
        // One count for each file of copies: the single invoice and the single disbursement give
        // {1, 1}. The case with fact.mdb expects the same two, so the terms are not counted as a
        // copy.
        EXPECT_EQ(s.copies, (std::vector<int> {1, 1}));
    }
}

TEST_F(LockedFiles, ANewCustomerWithTheBillingFileLockedIsNotAdded)
{
    openYear(false, true);
    PartyRecord r;
    r.nom = QStringLiteral("Nou");
    // The lock lasts to the end of the test, so everything() reads while it is held; BEGIN
    // IMMEDIATE keeps out other writers but not readers. The year starts with no parties, so one
    // leftover row would show.
    FileLock lock(companyFile("fact.mdb"));
    EXPECT_EQ(saveParty(ctx, PartyKind::Customer, r, true).status, SaveResult::Failed);
    EXPECT_TRUE(everything().isEmpty());
}

TEST_F(LockedFiles, AnAccountRenameWithTheReceivedInvoicesLockedChangesNothing)
{
    openYear(false, false);
    const AccountGroupOption &ingresos = accountGroupOptions().front();
    const SaveResult added
        = saveAccount(ctx, ingresos, {0, 0, {}, QStringLiteral("Ventas"), QStringLiteral("x")}, true);
    ASSERT_TRUE(added.saved());
    // Both invoices carry the group, key and name of the account, so a rename has a copy to change
    // in each file.
    addIssuedInvoice(1, 1, QStringLiteral("C"), ingresos.Grup, added.key, QStringLiteral("Ventas"));
    addReceivedInvoice(1, 1, QStringLiteral("P"), ingresos.Grup, added.key, QStringLiteral("Ventas"));
    // Queries the files again at each call and gives one name from each, in the order accounts,
    // issued, received.
    auto names = [&] {
        return rows(yearFile("Comptes.mdb"), QStringLiteral("SELECT NomCompte FROM Ingresos"))
            + rows(yearFile("FrasOUT.mdb"), QStringLiteral("SELECT NomCompte FROM FrasOut"))
            + rows(yearFile("FrasIN.mdb"), QStringLiteral("SELECT NomCompte FROM FrasIN"));
    };
    Account a = *loadAccount(ctx, ingresos.table, added.key);
    a.NomCompte = QStringLiteral("Vendes");
    {
        FileLock lock(yearFile("FrasIN.mdb"));
        // Comptes.mdb and FrasOUT.mdb can still be written here, so a rename that was only partly
        // undone would leave "Vendes" among the three names.
        EXPECT_EQ(saveAccount(ctx, ingresos, a, false).status, SaveResult::Failed);
    }
    EXPECT_EQ(names(), QStringList(3, QStringLiteral("Ventas")));
    EXPECT_TRUE(saveAccount(ctx, ingresos, a, false).saved());
    EXPECT_EQ(names(), QStringList(3, QStringLiteral("Vendes")));
}

class LockedFilesWindow : public WindowTest { };

TEST_F(LockedFilesWindow, TheCustomersWindowSaysNothingWasSavedOrDeletedAndKeepsTheCustomer)
{
    openYear(false, true);
    PartyRecord r;
    r.nom = QStringLiteral("Old");
    const qint32 key = saveParty(ctx, PartyKind::Customer, r, true).key;
    addIssuedInvoice(1, key, QStringLiteral("Old"));
    frmclients &w = open<frmclients>(false, true);
    clickLine(child<forms::ListBox>(&w, "ListClients"), 0);
    {
        FileLock lock(yearFile("FrasOUT.mdb"));
        w.button(QStringLiteral("Modificar"))->trigger();
        // Selecting the text first makes the typing replace "Old" instead of adding to it.
        child<QLineEdit>(&w, "txtnom")->selectAll();
        type(QStringLiteral("New"));
        w.button(QStringLiteral("Grabar"))->trigger();
        // Only that nothing was saved, and why: no count of rows saved.
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts()[0].startsWith(strings::str(9300))) << messages.texts()[0].toStdString();
        // Being longer than the fixed text shows that a reason follows it.
        EXPECT_GT(messages.texts()[0].size(), strings::str(9300).size());
        // The window stays in edit with the typed name, so the user can try again without entering
        // it anew.
        EXPECT_EQ(registers::RegisterWindowTesting {w}.mode(), RegisterWindow::Mode::Change);
        EXPECT_EQ(child<QLineEdit>(&w, "txtnom")->text(), QStringLiteral("New"));
    }
    w.button(QStringLiteral("Tancar"))->trigger(); // drops the edit
    // Empties the list so that the indexes below count only the messages of the delete.
    messages.clear();
    clickLine(child<forms::ListBox>(&w, "ListClients"), 0);
    {
        FileLock lock(companyFile("fact.mdb"));
        // Takes away the customer's only invoice, so that no issued invoice stands in the way and
        // the delete gets as far as the locked billing file.
        exec(yearFile("FrasOUT.mdb"), QStringLiteral("DELETE FROM FrasOut"));
        // The answer must be set before the click, which asks for confirmation at once. That
        // question is message 0 and the failure is message 1.
        messages.answer(forms::vbYes);
        w.button(QStringLiteral("Esborrar"))->trigger();
        ASSERT_EQ(messages.texts().size(), 2);
        EXPECT_TRUE(messages.texts()[1].startsWith(strings::str(9304))) << messages.texts()[1].toStdString();
    }
    EXPECT_EQ(lines(child<forms::ListBox>(&w, "ListClients")), QStringList {QStringLiteral("OLD")});
    EXPECT_EQ(child<QLineEdit>(&w, "txtnom")->text(), QStringLiteral("Old"));
    // Reads the table itself, since the list and the text box could still show a customer that was
    // gone from the file.
    EXPECT_EQ(
        rows(yearFile("gest.mdb"), QStringLiteral("SELECT nom FROM Clients")), QStringList {QStringLiteral("Old")});
}

} // namespace
