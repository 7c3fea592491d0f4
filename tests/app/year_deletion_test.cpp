// A fiscal year deleted while other programs work in it, each a child
// process: refused while one has the year open; when one only saves into it
// through the save functions, every save after the deletion is refused, no
// file of the year is made again and no receivable of it stays in the
// portfolio without its invoice.
#include "sales/invoice_save.h"
#include "shell/common/error_text.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/settings/settings_files.h"

#include "platform/dao/database.h"
#include "platform/dao/folder_use.h"
#include "store/upgrade.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using shell::YearDeletion;
using text::Currency;

class YearDeletionTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        return o;
    }
    void SetUp() override
    {
        CompanyTest::SetUp();
        shell::NewYear next;
        next.year = QStringLiteral("2009");
        const shell::CreatedYear created
            = shell::createFiscalYear(testCompany.companyDir(), next, shell::programTemplates());
        ASSERT_TRUE(created.creation.empty()) << testsupport::describe(created.creation);
        ASSERT_TRUE(fs::exists(year2009() / "tesorer.mdb"));
        // Its files as a year worked in has them.
        const store::Failures upgrade = store::Actualiza_Bases(ctx2009());
        ASSERT_TRUE(upgrade.empty()) << testsupport::describe(upgrade);
        // The client its invoices name.
        testsupport::keepCustomer(year2009(), 1, QStringLiteral("Núñez y Peña"));
    }
    fs::path year2009() const { return testCompany.companyDir() / "2009"; }
    store::YearContext ctx2009() const
    {
        store::YearContext c = testCompany.yearContext();
        c.yearDir = year2009();
        return c;
    }
    QStringList listed() const
    {
        QStringList out;
        for (const shell::YearEntry &e : shell::readYearList(testCompany.companyDir()))
            out << e.year;
        return out;
    }
    qint64 receivablesOf2009() const
    {
        return dao::Database::open(testCompany.companyFile("cartera.mdb"))
            .scalar(QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = '2009'"))
            .toLong();
    }
    // 2009's invoice i of Núñez, left receivable.
    static sales::IssuedInvoice invoice(int i)
    {
        sales::IssuedInvoice inv;
        inv.numbering = sales::InvoiceNumbering {false, 0, true};
        inv.data = text::Date(2009, 3, 1 + i % 28);
        inv.client = 1;
        inv.nomClient = QStringLiteral("Núñez y Peña");
        inv.total = Currency::fromUnits(100 + i);
        inv.base[0] = inv.total;
        inv.treasury = true;
        return inv;
    }
};

// One program has 2009 open and waits: the deletion is refused and touches
// nothing; once that program is gone, the year goes whole.
TEST_F(YearDeletionTest, RefusedWhileAnotherProgramHasTheYearOpen)
{
    int opened[2], release[2];
    ASSERT_EQ(pipe(opened), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(opened[0]);
        close(release[1]);
        const bool open = shell::openFiscalYear(QStringLiteral("2009"), 1).outcome == shell::YearOpening::Opened;
        const char c = open ? 'o' : 'x';
        if (write(opened[1], &c, 1) != 1)
            _exit(4);
        char end;
        const ssize_t ended = read(release[0], &end, 1); // until the parent lets go
        _exit(ended == 0 ? 0 : 5);
    }
    close(opened[1]);
    close(release[0]);
    char c = 0;
    ASSERT_EQ(read(opened[0], &c, 1), 1);
    close(opened[0]);
    ASSERT_EQ(c, 'o');

    sales::saveIssuedInvoice(ctx2009(), QStringLiteral("2009"), invoice(0));
    EXPECT_TRUE(shell::yearInUseElsewhere(year2009()));
    const YearDeletion refused = shell::deleteFiscalYear(testCompany.companyDir(), QStringLiteral("2009"));
    EXPECT_EQ(refused.outcome, YearDeletion::Outcome::OpenElsewhere);
    EXPECT_TRUE(fs::exists(year2009() / "FrasOUT.mdb"));
    EXPECT_TRUE(fs::exists(testCompany.companyFile("2009.DAT")));
    EXPECT_EQ(listed(), (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));
    EXPECT_EQ(receivablesOf2009(), 1);

    close(release[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const YearDeletion deleted = shell::deleteFiscalYear(testCompany.companyDir(), QStringLiteral("2009"));
    EXPECT_EQ(deleted.outcome, YearDeletion::Outcome::Deleted);
    EXPECT_TRUE(deleted.left.empty());
    EXPECT_FALSE(fs::exists(year2009()));
    EXPECT_FALSE(fs::exists(testCompany.companyFile("2009.DAT")));
    EXPECT_EQ(listed(), QStringList {QStringLiteral("2008")});
    // Its receivable went with its invoice; 2008's open year is as it was.
    EXPECT_EQ(receivablesOf2009(), 0);
    EXPECT_EQ(shell::app().year.Exercici, QStringLiteral("2008"));
}

// A year being deleted does not open, nor one deleted; neither is made again.
TEST_F(YearDeletionTest, AYearBeingDeletedOrDeletedDoesNotOpen)
{
    {
        const dao::FolderUse::Taking deleting = dao::FolderUse::take(year2009(), dao::FolderUse::Mode::Exclusive);
        ASSERT_EQ(deleting.outcome, dao::FolderUse::Outcome::Taken);
        EXPECT_EQ(shell::openFiscalYear(QStringLiteral("2009"), 1).outcome, shell::YearOpening::BeingDeleted);
    }
    ASSERT_EQ(shell::deleteFiscalYear(testCompany.companyDir(), QStringLiteral("2009")).outcome,
        YearDeletion::Outcome::Deleted);
    EXPECT_EQ(shell::openFiscalYear(QStringLiteral("2009"), 1).outcome, shell::YearOpening::Gone);
    EXPECT_FALSE(fs::exists(year2009()));
    EXPECT_EQ(shell::app().year.Exercici, QStringLiteral("2008"));
    EXPECT_EQ(shell::app().company.DirExercici, testCompany.yearDir());
}

// A program that saves 2009's invoices without having the year open (as a
// step of another year or a child process does) while 2009 is deleted: the
// saves before the deletion went with the year, every save after it is
// refused naming a file that is gone, and nothing is written into the year.
TEST_F(YearDeletionTest, SavesAfterTheDeletionAreRefusedAndWriteNothing)
{
    constexpr int kAfter = 4;
    struct Report {
        int before = 0, after = 0, refusedAfter = 0, goneOrMissing = 0, told = 0;
    };
    int progress[2], deleted[2];
    ASSERT_EQ(pipe(progress), 0);
    ASSERT_EQ(pipe(deleted), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(progress[0]);
        close(deleted[1]);
        fcntl(deleted[0], F_SETFL, O_NONBLOCK);
        Report r;
        for (int i = 0; r.after < kAfter && (r.before >= 3 || i < 50); ++i) {
            char word;
            const bool afterDeletion = r.after > 0 || read(deleted[0], &word, 1) == 1;
            try {
                sales::saveIssuedInvoice(ctx2009(), QStringLiteral("2009"), invoice(i));
                ++(afterDeletion ? r.after : r.before);
            } catch (const dao::Error &e) {
                if (!afterDeletion)
                    continue; // the save the deletion came upon
                ++r.after;
                ++r.refusedAfter;
                const dao::Cause cause = dao::causeOf(e.code());
                r.goneOrMissing += cause == dao::Cause::Gone || cause == dao::Cause::Missing;
                r.told += !shell::errorText(e).isEmpty();
            }
            if (r.before == 3 && !afterDeletion) {
                const char c = 's';
                if (write(progress[1], &c, 1) != 1)
                    _exit(4);
            }
        }
        const bool written = write(progress[1], &r, sizeof r) == sizeof r;
        _exit(written ? 0 : 5);
    }
    close(progress[1]);
    close(deleted[0]);
    char c = 0;
    ASSERT_EQ(read(progress[0], &c, 1), 1);
    ASSERT_EQ(c, 's') << "the program did not save";
    const YearDeletion deletion = shell::deleteFiscalYear(testCompany.companyDir(), QStringLiteral("2009"));
    const char word = 'd';
    ASSERT_EQ(write(deleted[1], &word, 1), 1);
    Report r;
    ASSERT_EQ(read(progress[0], &r, sizeof r), static_cast<ssize_t>(sizeof r));
    close(progress[0]);
    close(deleted[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(deletion.outcome, YearDeletion::Outcome::Deleted);
    EXPECT_GE(r.before, 3);
    EXPECT_EQ(r.refusedAfter, kAfter);
    EXPECT_EQ(r.goneOrMissing, kAfter);
    EXPECT_EQ(r.told, kAfter);
    EXPECT_FALSE(fs::exists(year2009()));
    EXPECT_EQ(receivablesOf2009(), 0);
    EXPECT_EQ(listed(), QStringList {QStringLiteral("2008")});
}

} // namespace
