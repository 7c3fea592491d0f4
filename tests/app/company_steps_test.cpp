// Steps on a fiscal year or on a company as a whole while other programs work
// in it, each program a child process calling the program's own functions:
// creating a year another program has open, changing the year list from two
// programs at once, deleting the company, importing everything, deleting a
// year whose treasury collected another year's invoice, and a year's
// deletion killed at each of its steps.
#include "tests/app/company_steps.h"

#include "store/company_years.h"

#include "platform/dao/database.h"

#include <gtest/gtest.h>

namespace {

using namespace companysteps;

// Another program made 2009 and works in it; this one, whose fiscal-year
// window was shown when only 2008 existed, creates 2009: refused, and every
// row of 2009 stays as that program left it, listed once. Nor is it made
// again when the list lost its entry. The other program's saves go on.
TEST_F(CompanyStepsTest, CreatingAYearAnotherProgramWorksInIsRefusedAndChangesNothing)
{
    OtherProgram other(
        [&] {
            makeYear(QStringLiteral("2009"));
            workIn(QStringLiteral("2009"));
        },
        [&] {
            sales::saveIssuedInvoice(
                shell::yearContext(), QStringLiteral("2009"), invoice(QStringLiteral("2009"), 9, false));
            return true;
        });
    ASSERT_TRUE(other.ready());
    const Rows before = rowsOf(QStringLiteral("2009"));
    ASSERT_EQ(count(yearDir("2009") / "FrasOUT.mdb", QStringLiteral("SELECT count(*) FROM FrasOut")), 4);
    ASSERT_EQ(count(yearDir("2009") / "tesorer.mdb", QStringLiteral("SELECT count(*) FROM otros_movimientos")), 1);

    shell::NewYear again;
    again.year = QStringLiteral("2009");
    EXPECT_EQ(shell::createFiscalYear(companyDir(), again, shell::programTemplates()).refused,
        shell::CreatedYear::Refused::Listed);
    EXPECT_EQ(rowsOf(QStringLiteral("2009")), before);
    EXPECT_EQ(listed(), (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));

    // The list lost the year (as two programs changing it at once once made
    // it): the year is still the company's, and an opening lists it again.
    shell::removeYear(companyDir(), QStringLiteral("2009"));
    EXPECT_EQ(shell::createFiscalYear(companyDir(), again, shell::programTemplates()).refused,
        shell::CreatedYear::Refused::OpenElsewhere);
    EXPECT_EQ(rowsOf(QStringLiteral("2009")), before);
    EXPECT_EQ(listed(), QStringList {QStringLiteral("2008")});
    EXPECT_EQ(shell::keepYearList(companyDir()), std::vector<QString> {QStringLiteral("2009")});
    EXPECT_EQ(listed(), (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));

    EXPECT_TRUE(other.finish());
    EXPECT_EQ(count(yearDir("2009") / "FrasOUT.mdb", QStringLiteral("SELECT count(*) FROM FrasOut")), 5);
}

// One program adds 300 years while another adds and removes one year 300
// times: every entry of both is kept.
TEST_F(CompanyStepsTest, TwoProgramsChangingTheYearListAtOnceLoseNoEntry)
{
    constexpr int kRounds = 300;
    OtherProgram adding({}, [&] {
        for (int i = 0; i < kRounds; ++i)
            shell::appendYear(companyDir(), {QString::number(2100 + i), QStringLiteral("Euros")});
        return true;
    });
    OtherProgram removing({}, [&] {
        for (int i = 0; i < kRounds; ++i) {
            shell::appendYear(companyDir(), {QStringLiteral("1999"), QStringLiteral("Ptes.")});
            shell::removeYear(companyDir(), QStringLiteral("1999"));
        }
        return true;
    });
    ASSERT_TRUE(adding.ready() && removing.ready());
    adding.release(); // both at once
    removing.release();
    EXPECT_TRUE(adding.finish());
    EXPECT_TRUE(removing.finish());
    QStringList expected {QStringLiteral("2008")};
    for (int i = 0; i < kRounds; ++i)
        expected << QString::number(2100 + i);
    EXPECT_EQ(listed(), expected);
}

// Another program has 2008 open and saves: deleting the company is refused
// naming the year, whether the year list names it or lost it, and nothing
// goes; that program's saves go on. Once it is gone the company goes whole.
TEST_F(CompanyStepsTest, ACompanyIsNotDeletedWhileAProgramHasOneOfItsYearsOpen)
{
    const QString key = QStringLiteral("12345678");
    // This program is back at the company selection: it holds no year.
    shell::app().company.yearInUse.reset();
    int saved[2], stop[2];
    ASSERT_EQ(pipe(saved), 0);
    ASSERT_EQ(pipe(stop), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(saved[0]);
        close(stop[1]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        if (shell::openFiscalYear(QStringLiteral("2008"), 1).outcome != shell::YearOpening::Opened)
            _exit(4);
        int failed = 0;
        char c;
        for (int i = 0; read(stop[0], &c, 1) < 0; ++i) {
            try {
                sales::saveIssuedInvoice(
                    shell::yearContext(), QStringLiteral("2008"), invoice(QStringLiteral("2008"), i, false));
                if (write(saved[1], "s", 1) != 1)
                    _exit(5);
            } catch (const std::exception &) {
                ++failed;
            }
            usleep(2000);
        }
        _exit(failed == 0 ? 0 : 3);
    }
    close(saved[1]);
    close(stop[0]);
    char c = 0;
    ASSERT_EQ(read(saved[0], &c, 1), 1);

    const shell::CompanyDeletion listedYear = shell::deleteCompany(testCompany.dataRoot(), key);
    EXPECT_EQ(listedYear.outcome, shell::CompanyDeletion::YearOpen);
    EXPECT_EQ(listedYear.year, QStringLiteral("2008"));
    // Lost to the list, and to the company's record of its years (as a
    // let-go elsewhere leaves it): still open in the other program.
    shell::removeYear(companyDir(), QStringLiteral("2008"));
    {
        dao::Database record = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        store::noteYearGone(record, QStringLiteral("main"), QStringLiteral("2008"));
    }
    const shell::CompanyDeletion lostYear = shell::deleteCompany(testCompany.dataRoot(), key);
    EXPECT_EQ(lostYear.outcome, shell::CompanyDeletion::YearOpen);
    EXPECT_EQ(lostYear.year, QStringLiteral("2008"));
    EXPECT_TRUE(fs::exists(testCompany.yearFile("FrasOUT.mdb")));
    EXPECT_EQ(shell::readCompanyList(testCompany.dataRoot()).size(), 1u);
    // It saves on after the refusals.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(read(saved[0], &c, 1), 1);

    close(stop[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    close(saved[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of the other program failed";

    EXPECT_EQ(shell::deleteCompany(testCompany.dataRoot(), key).outcome, shell::CompanyDeletion::Deleted);
    EXPECT_FALSE(fs::exists(companyDir()));
    EXPECT_TRUE(shell::readCompanyList(testCompany.dataRoot()).empty());
}

// An import of everything decides on the portfolio and the treasury of
// every year: refused, naming the year, while another program has 2009 (or
// 2008, the year imported into) open and saves a receivable there; every row
// stays. With no other program it runs, and 2009's receivable stays.
TEST_F(CompanyStepsTest, AnImportOfEverythingIsRefusedWhileAnotherProgramHasAYearOpen)
{
    const store::YearContext ctx = testCompany.yearContext();
    sales::saveIssuedInvoice(ctx, QStringLiteral("2008"), invoice(QStringLiteral("2008"), 0, false));
    const fs::path file = testCompany.root() / "todo.dat";
    exchange::exportYear(ctx, file,
        {QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"), QStringLiteral("/"),
            QStringLiteral("12345678Z")},
        {}, {});
    makeYear(QStringLiteral("2009"));
    const exchange::ImportChoice everything {true, false, false, false, QStringLiteral("-")};

    for (const QString &year : {QStringLiteral("2009"), QStringLiteral("2008")}) {
        SCOPED_TRACE(year.toStdString());
        OtherProgram other([&] {
            if (shell::openFiscalYear(year, 1).outcome != shell::YearOpening::Opened)
                throw std::runtime_error("the year did not open");
            sales::saveIssuedInvoice(shell::yearContext(), year, invoice(year, 1, false));
        });
        ASSERT_TRUE(other.ready());
        const Rows before2008 = rowsOf(QStringLiteral("2008")), before2009 = rowsOf(QStringLiteral("2009"));
        const exchange::ImportPlan plan = exchange::checkFile(ctx, file, everything, exchange::KeepRows::No);
        ASSERT_TRUE(plan.clean()) << exchange::faultsMessage(plan.faults).toStdString();
        try {
            exchange::writePlan(ctx, plan, {});
            ADD_FAILURE() << "the import ran";
        } catch (const shell::CompanyInUse &e) {
            EXPECT_EQ(e.year(), year);
            EXPECT_EQ(QString::fromStdString(e.what()), strings::str(shell::CompanyYearOpenElsewhere).arg(year));
        }
        EXPECT_EQ(rowsOf(QStringLiteral("2008")), before2008);
        EXPECT_EQ(rowsOf(QStringLiteral("2009")), before2009);
        EXPECT_FALSE(fs::exists(testCompany.yearFile("_FrasOUT.bck")));
        EXPECT_TRUE(other.finish());
    }
    EXPECT_EQ(receivablesOf(QStringLiteral("2009")), 1);

    const exchange::ImportPlan plan = exchange::checkFile(ctx, file, everything, exchange::KeepRows::No);
    exchange::writePlan(ctx, plan, {});
    EXPECT_EQ(count(testCompany.yearFile("FrasOUT.mdb"), QStringLiteral("SELECT count(*) FROM FrasOut")), 1);
    EXPECT_EQ(receivablesOf(QStringLiteral("2009")), 1); // another year's rows are not the import's
    // This program still holds its year, shared again: no other program deletes it.
    EXPECT_TRUE(shell::yearInUseElsewhere(testCompany.yearDir()));
    EXPECT_EQ(dao::FolderUse::take(testCompany.yearDir(), dao::FolderUse::Mode::Shared).outcome,
        dao::FolderUse::Outcome::Taken);
}

// 2009 collected 2008's invoice from its draft list: deleting 2009 would
// take that collection with its treasury, leaving the invoice neither owed
// nor collected. Refused naming the invoice; the query shows it collected.
// Once the collection is undone in 2009 the invoice is owed again, and 2009
// goes.
TEST_F(CompanyStepsTest, AYearThatCollectedAnotherYearsInvoiceIsNotDeleted)
{
    const store::YearContext ctx2008 = testCompany.yearContext();
    sales::saveIssuedInvoice(ctx2008, QStringLiteral("2008"), invoice(QStringLiteral("2008"), 0, false));
    makeYear(QStringLiteral("2009"));
    const store::YearContext ctx2009 = ctxOf(QStringLiteral("2009"));
    const auto row = static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
        QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2008' AND FrasOut = 1")));
    ASSERT_EQ(treasury::stageRow(ctx2009, row, Currency()).outcome, treasury::StageResult::Staged);
    ASSERT_EQ(treasury::postDraft(ctx2009, {treasury::Side::Receivables, 1, Date(2009, 1, 15), QStringLiteral("2009")})
                  .posted,
        1);
    ASSERT_EQ(queries::issuedCollection(ctx2008, 1, 1, QStringLiteral("2008")).state, queries::CollectionState::InFull);

    const shell::SettledInvoice settled {store::InvoiceSide::Issued, QStringLiteral("2008"), 1, 1, QStringLiteral("1"),
        QStringLiteral("Núñez y Peña"), QStringLiteral("2009"), Currency::fromUnits(100)};
    EXPECT_EQ(shell::invoicesSettledForOtherYears(companyDir(), QStringLiteral("2009")),
        std::vector<shell::SettledInvoice> {settled});
    EXPECT_EQ(shell::settledInvoiceText(settled),
        QStringLiteral("- Ejercicio 2008: factura emitida nº 1 (apunte 1), de Núñez y Peña; cobrado: 100,00"));
    const Rows before = rowsOf(QStringLiteral("2009"));
    const YearDeletion refused = shell::deleteFiscalYear(companyDir(), QStringLiteral("2009"));
    EXPECT_EQ(refused.outcome, YearDeletion::Outcome::SettlesOtherYears);
    EXPECT_EQ(refused.settled, std::vector<shell::SettledInvoice> {settled});
    EXPECT_EQ(rowsOf(QStringLiteral("2009")), before);
    EXPECT_EQ(listed(), (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));
    EXPECT_EQ(queries::issuedCollection(ctx2008, 1, 1, QStringLiteral("2008")).state, queries::CollectionState::InFull);

    // Undone where it was made, as the statement of 2009 does it.
    treasury::MovementDeletion undo;
    undo.id = static_cast<qint32>(
        count(yearDir("2009") / "tesorer.mdb", QStringLiteral("SELECT Id FROM movimientos WHERE FrasOut = 1")));
    undo.asked = treasury::movementsGoing(ctx2009, undo.id, QStringLiteral("2009"));
    ASSERT_TRUE(treasury::deleteMovement(ctx2009, undo, QStringLiteral("2009")).found);
    const YearDeletion deleted = shell::deleteFiscalYear(companyDir(), QStringLiteral("2009"));
    EXPECT_EQ(deleted.outcome, YearDeletion::Outcome::Deleted);
    EXPECT_FALSE(fs::exists(yearDir("2009")));
    EXPECT_EQ(
        queries::issuedCollection(ctx2008, 1, 1, QStringLiteral("2008")).state, queries::CollectionState::Pending);
    EXPECT_EQ(receivablesOf(QStringLiteral("2008")), 1);
}

shell::YearDeletionStep killAt = shell::YearDeletionStep::MovedAside;

// A deletion of 2009 killed after each of its steps: 2009 is never opened
// again (told as cut short), nor made anew while listed; deleting it again
// finishes the job, leaving nothing of it. Killed once off the list, it is
// gone, and made again at once.
TEST_F(CompanyStepsTest, AYearDeletionKilledAtAnyStepIsToldAndFinishedByTheNext)
{
    using Step = shell::YearDeletionStep;
    for (Step step :
        {Step::MovedAside, Step::PortfolioCleared, Step::FilesRemoved, Step::SettingsRemoved, Step::Unlisted}) {
        SCOPED_TRACE(static_cast<int>(step));
        makeYear(QStringLiteral("2009"));
        sales::saveIssuedInvoice(
            ctxOf(QStringLiteral("2009")), QStringLiteral("2009"), invoice(QStringLiteral("2009"), 0, false));
        ASSERT_EQ(receivablesOf(QStringLiteral("2009")), 1);

        killAt = step;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            shell::setYearDeletionHook([](Step reached, const fs::path &) {
                if (reached == killAt)
                    _exit(0);
            });
            shell::deleteFiscalYear(companyDir(), QStringLiteral("2009"));
            _exit(9);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not killed at its step";

        // Its rows are out of every program's reach meanwhile.
        EXPECT_TRUE(treasury::pendingLines(testCompany.yearContext(), treasury::Side::Receivables).empty());
        shell::NewYear again;
        again.year = QStringLiteral("2009");
        if (step == Step::Unlisted) {
            EXPECT_EQ(shell::openFiscalYear(QStringLiteral("2009"), 1).outcome, shell::YearOpening::Gone);
            EXPECT_TRUE(shell::createFiscalYear(companyDir(), again, shell::programTemplates()).listed);
            EXPECT_FALSE(fs::exists(shell::deletionAside(companyDir(), QStringLiteral("2009"))));
        } else {
            EXPECT_EQ(shell::openFiscalYear(QStringLiteral("2009"), 1).outcome, shell::YearOpening::Incomplete);
            EXPECT_EQ(shell::createFiscalYear(companyDir(), again, shell::programTemplates()).refused,
                shell::CreatedYear::Refused::Listed);
        }
        EXPECT_EQ(shell::app().year.Exercici, QStringLiteral("2008"));

        const YearDeletion finished = shell::deleteFiscalYear(companyDir(), QStringLiteral("2009"));
        EXPECT_EQ(finished.outcome, YearDeletion::Outcome::Deleted);
        EXPECT_TRUE(finished.left.empty());
        EXPECT_FALSE(fs::exists(yearDir("2009")));
        EXPECT_FALSE(fs::exists(shell::deletionAside(companyDir(), QStringLiteral("2009"))));
        EXPECT_FALSE(fs::exists(testCompany.companyFile("2009.DAT")));
        EXPECT_EQ(listed(), QStringList {QStringLiteral("2008")});
        EXPECT_EQ(receivablesOf(QStringLiteral("2009")), 0);
        EXPECT_EQ(shell::openFiscalYear(QStringLiteral("2009"), 1).outcome, shell::YearOpening::Gone);
    }
}

} // namespace
