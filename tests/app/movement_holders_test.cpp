// The company's record of which years hold movements of which years'
// invoices: every step that writes one notes it, an opening makes it where
// the company has none, and a step on one year's invoices reads the years it
// names, also those named by a collection another program makes after the
// step began.
#include "tests/app/company_steps.h"

#include "platform/dao/statement_observer.h"
#include "shell/common/save_refused.h"
#include "shell/companies/other_years.h"
#include "store/movement_holders.h"
#include "store/treasury_db.h"
#include "store/year_databases.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace companysteps;
using treasury::Side;

class MovementHoldersTest : public CompanyStepsTest {
protected:
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009"), y2010 = QStringLiteral("2010");

    dao::Database portfolio() const { return dao::Database::open(testCompany.companyFile("cartera.mdb")); }
    bool recordKept() const
    {
        dao::Database db = portfolio();
        return store::holdersKept(db, QStringLiteral("main"));
    }
    // The years the record names as holding movements of year's invoices.
    std::vector<QString> holders(const QString &year) const
    {
        dao::Database db = portfolio();
        return store::holdersOf(db, store::kHoldersTable.toString(), year);
    }
    qint32 receivable(const QString &year, qint32 number) const
    {
        return static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = ? AND FrasOut = ? AND In_Out = 'Out'"),
            {year, number}));
    }
    // Posts amount of the year's receivable from program's year.
    void collect(const QString &program, const QString &year, int amount) const
    {
        ASSERT_EQ(treasury::stageRow(ctxOf(program), receivable(year, 1), Currency::fromUnits(amount)).outcome,
            treasury::StageResult::Staged);
        ASSERT_EQ(
            treasury::postDraft(ctxOf(program), {Side::Receivables, 1, Date(program.toInt(), 5, 2), program}).posted,
            1);
    }
    // 2008, 2009 and 2010, each with an invoice 1 owed.
    void makeCompany()
    {
        sales::saveIssuedInvoice(ctxOf(y2008), y2008, invoice(y2008, 0, false));
        for (const QString &year : {y2009, y2010}) {
            makeYear(year);
            sales::saveIssuedInvoice(ctxOf(year), year, invoice(year, 0, false));
        }
    }
    // What a step on 2008's invoices reads that other years collected of its invoice 1.
    Currency collectedOf2008(int *attempts = nullptr, const std::function<void()> &meanwhile = {}) const
    {
        return shell::withOtherYearsOf(ctxOf(y2008), y2008, y2008, [&](shell::OtherYears &others) {
            if (attempts && ++*attempts == 1 && meanwhile)
                meanwhile();
            store::YearDatabases dbs = store::YearDatabases::open(ctxOf(y2008), {store::DbFile::cartera});
            dao::Transaction t(dbs.db(), others.connections());
            others.confirm(dbs);
            return others.movements(store::InvoiceSide::Issued, y2008, 1, 1).settled;
        });
    }
};

// A collection of another year's invoice notes its year; its return keeps the
// note (a year named that holds nothing costs a read, never a wrong sum); a
// collection of the year's own invoice notes nothing.
TEST_F(MovementHoldersTest, ACollectionOfAnotherYearsInvoiceNotesTheYearHoldingIt)
{
    makeCompany();
    ASSERT_TRUE(recordKept());
    EXPECT_TRUE(holders(y2008).empty());
    collect(y2010, y2008, 30);
    collect(y2009, y2008, 20);
    collect(y2010, y2010, 10);
    EXPECT_EQ(holders(y2008), (std::vector<QString> {y2009, y2010}));
    EXPECT_TRUE(holders(y2010).empty());
    EXPECT_EQ(collectedOf2008(), Currency::fromUnits(50));

    const auto id = static_cast<qint32>(count(yearDir(y2010) / "tesorer.mdb",
        QStringLiteral("SELECT Id FROM movimientos WHERE Ejercicio = '2008' AND FrasOut = 1")));
    ASSERT_EQ(treasury::returnMovement(ctxOf(y2010), id, Date(2010, 6, 1), y2010), treasury::ReturnOutcome::Returned);
    EXPECT_EQ(holders(y2008), (std::vector<QString> {y2009, y2010}));
    EXPECT_EQ(collectedOf2008(), Currency::fromUnits(20));
}

// A company kept before the record: its first opening makes it from every
// year's treasury, not while a listed year is away; until then a step reads
// every year.
TEST_F(MovementHoldersTest, AnOpeningMakesTheRecordFromEveryYearsTreasury)
{
    makeCompany();
    collect(y2009, y2008, 20);
    collect(y2010, y2009, 15);
    portfolio().execute(QStringLiteral("DROP TABLE ") + store::kHoldersTable.toString());
    EXPECT_EQ(collectedOf2008(), Currency::fromUnits(20)) << "without a record every year is read";

    shell::app().company.yearInUse.reset();
    const fs::path moved = companyDir() / "2010 (copia)";
    fs::rename(yearDir(y2010), moved);
    ASSERT_EQ(shell::openFiscalYear(y2008, 1).outcome, shell::YearOpening::Opened);
    EXPECT_FALSE(recordKept()) << "a year away holds what nobody can read";
    shell::app().company.yearInUse.reset();
    fs::rename(moved, yearDir(y2010));

    const shell::OpenedYear opened = shell::openFiscalYear(y2008, 1);
    ASSERT_EQ(opened.outcome, shell::YearOpening::Opened);
    EXPECT_TRUE(opened.upgrade.empty()) << testsupport::describe(opened.upgrade);
    ASSERT_TRUE(recordKept());
    EXPECT_EQ(holders(y2008), std::vector<QString> {y2009});
    EXPECT_EQ(holders(y2009), std::vector<QString> {y2010});
    EXPECT_TRUE(holders(y2010).empty());
    EXPECT_EQ(collectedOf2008(), Currency::fromUnits(20));
}

// The opening's backup of cartera.mdb holds no record: put back by hand
// after 2010 collected 2008's invoice, 2010's treasury not, it names no
// year wrongly; every year is read until an opening makes it again.
TEST_F(MovementHoldersTest, ABackupsPortfolioPutBackByHandHoldsNoRecord)
{
    makeCompany();
    collect(y2009, y2008, 20);
    shell::app().company.yearInUse.reset();
    ASSERT_EQ(shell::openFiscalYear(y2008, 1).outcome, shell::YearOpening::Opened);
    const fs::path copy = companyDir() / "bkp" / "copia_v4" / "cartera.mdb";
    ASSERT_TRUE(fs::exists(copy));
    dao::Database copied = dao::Database::open(copy);
    EXPECT_FALSE(store::holdersKept(copied, QStringLiteral("main")));
    EXPECT_TRUE(recordKept());

    collect(y2010, y2008, 30);
    fs::copy_file(copy, testCompany.companyFile("cartera.mdb"), fs::copy_options::overwrite_existing);
    EXPECT_FALSE(recordKept());
    EXPECT_EQ(collectedOf2008(), Currency::fromUnits(50));

    shell::app().company.yearInUse.reset();
    ASSERT_EQ(shell::openFiscalYear(y2008, 2).outcome, shell::YearOpening::Opened);
    EXPECT_EQ(holders(y2008), (std::vector<QString> {y2009, y2010}));
    EXPECT_EQ(collectedOf2008(), Currency::fromUnits(50));
}

// A program killed while writing cartera.mdb leaves its journal: the next
// step's look at the record rolls it back and goes on.
TEST_F(MovementHoldersTest, AJournalAKilledWriterLeftIsRolledBackByTheNextStep)
{
    makeCompany();
    collect(y2009, y2008, 20);
    const qint64 rows = receivablesOf(y2008);
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dao::Database db = dao::Database::open(cartera);
        // A cache of two pages writes the rest into the file before the commit.
        db.execute(QStringLiteral("PRAGMA cache_size = 2"));
        db.beginTrans();
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                  "INSERT INTO cartera (In_Out, Ejercicio, Factura, Borrador) SELECT 'Out', '2008', "
                                  "printf('%040d', i), 'n' FROM n"));
        std::raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(cartera.string() + "-journal"));

    EXPECT_EQ(collectedOf2008(), Currency::fromUnits(20));
    EXPECT_EQ(receivablesOf(y2008), rows);
}

// An older treasury's movements are given their invoices' years once, at
// its year's opening: 2010's, from 2008's portfolio row of invoice 2 and from
// 2008's invoice 3 itself. A program killed at any statement of that fill
// leaves the record naming 2010 for every year its movements then carry.
TEST_F(MovementHoldersTest, AFillKilledAtAnyStatementLeavesTheRecordNamingEveryYearItGave)
{
    makeCompany();
    sales::saveIssuedInvoice(ctxOf(y2008), y2008, invoice(y2008, 1, false));
    sales::saveIssuedInvoice(ctxOf(y2008), y2008, invoice(y2008, 2, false));
    portfolio().execute(QStringLiteral("DELETE FROM cartera WHERE Ejercicio = '2008' AND FrasOut = 3"));
    const fs::path tesorer = yearDir(y2010) / "tesorer.mdb";
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    for (const int number : {1, 2, 3})
        dao::Database::open(tesorer).execute(
            QStringLiteral("INSERT INTO movimientos (data, entidad, cliente, FrasOut, D) VALUES (?, 1, 1, ?, 10)"),
            {Date(2010, 4, 1), number});
    ASSERT_TRUE(recordKept());
    const fs::path aside = companyDir() / "as-before";
    fs::create_directories(aside);
    fs::copy_file(tesorer, aside / "tesorer.mdb");
    fs::copy_file(cartera, aside / "cartera.mdb");

    bool done = false, gave = false;
    for (int step = 1; !done && step < 400; ++step) {
        SCOPED_TRACE(step);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int prepared = 0;
            dao::setStatementObserver([&](sqlite3 *, const QString &) {
                if (++prepared == step)
                    std::raise(SIGKILL);
            });
            try {
                store::fillMovementYears(ctxOf(y2010));
            } catch (...) {
                _exit(3);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        done = WIFEXITED(status);
        ASSERT_TRUE(done ? WEXITSTATUS(status) == 0 : WIFSIGNALED(status)) << status;
        // As the next program finds it, a killed writer's journal rolled back.
        dao::Database db = dao::Database::open(tesorer);
        dao::Statement years = db.prepare(QStringLiteral("SELECT DISTINCT Ejercicio FROM movimientos WHERE Ejercicio "
                                                         "<> '2010' AND Ejercicio <> '' AND FrasOut <> 0"));
        while (years.next()) {
            const QString year = years.column(0).toString();
            gave = gave || year == y2008;
            const std::vector<QString> named = holders(year);
            EXPECT_NE(std::find(named.begin(), named.end(), y2010), named.end()) << year.toStdString();
        }
        if (done) {
            EXPECT_EQ(count(tesorer, QStringLiteral("SELECT count(*) FROM movimientos WHERE Ejercicio = '2008'")), 2);
            break;
        }
        for (const fs::path &file : {tesorer, cartera}) {
            fs::remove(file.string() + "-journal");
            fs::copy_file(aside / file.filename(), file, fs::copy_options::overwrite_existing);
        }
    }
    EXPECT_TRUE(done);
    EXPECT_TRUE(gave);
}

// A step on 2008's invoices begins reading the years the record names (none);
// before its transaction, another program collects 2008's invoice from 2010:
// the step finds 2010 named inside its transaction and begins again, reading
// 2010 too. A reopened save then owes the invoice less that collection.
TEST_F(MovementHoldersTest, ACollectionMadeAsAStepBeginsIsReadByIt)
{
    makeCompany();
    int attempts = 0;
    const Currency collected = collectedOf2008(&attempts, [&] {
        OtherProgram other([&] { collect(y2010, y2008, 25); });
        ASSERT_TRUE(other.ready() && other.finish());
    });
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(collected, Currency::fromUnits(25));

    const auto read = sales::readIssuedInvoice(ctxOf(y2008), y2008, 1, true, false);
    ASSERT_TRUE(read.has_value());
    sales::IssuedInvoice inv = read->inv;
    inv.treasury = true;
    inv.marca = read->marca;
    inv.total = inv.base[0] = Currency::fromUnits(20);
    try {
        sales::saveIssuedInvoice(ctxOf(y2008), y2008, inv);
        ADD_FAILURE() << "saved below what 2010 collected";
    } catch (const shell::SaveRefused &) {
    }
    inv.total = inv.base[0] = Currency::fromUnits(90);
    EXPECT_EQ(sales::saveIssuedInvoice(ctxOf(y2008), y2008, inv).rowsWritten, 1);
    EXPECT_EQ(portfolio()
                  .scalar(QStringLiteral("SELECT Pendiente FROM cartera WHERE Ejercicio = '2008' AND FrasOut = 1"))
                  .toCurrency(),
        Currency::fromUnits(25));
}

} // namespace
