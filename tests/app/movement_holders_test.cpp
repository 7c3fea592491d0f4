// The company's record of which years hold movements of which years'
// invoices: every step that writes one notes it, an opening makes it where
// the company has none and reads again every treasury changed since (a year
// folder or the portfolio put back by hand), and a step on one year's
// invoices reads the years it names, also those named by a collection
// another program makes after the step began.
#include "tests/app/company_steps.h"

#include "platform/dao/statement_observer.h"
#include "queries/invoice_deletion.h"
#include "shell/common/save_refused.h"
#include "shell/companies/other_years.h"
#include "store/closes_moved.h"
#include "store/movement_holders.h"
#include "store/treasury_db.h"
#include "store/year_databases.h"
#include "tests/support/test_rows.h"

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
    // What 2008's invoice owes once reopened and saved again as it stands:
    // its total less what every year collected of it.
    Currency owedAfterResave(qint32 number) const
    {
        const auto read = sales::readIssuedInvoice(ctxOf(y2008), y2008, number, true, false);
        if (!read)
            throw std::runtime_error("the invoice could not be reopened");
        sales::IssuedInvoice inv = read->inv;
        inv.treasury = true;
        inv.marca = read->marca;
        inv.entidad = read->marca ? 0 : read->bankId;
        inv.descripcio = QStringLiteral("Núria %1").arg(number);
        if (sales::saveIssuedInvoice(ctxOf(y2008), y2008, inv).rowsWritten != 1)
            throw std::runtime_error("the invoice was not saved");
        return Currency::fromRaw(count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT coalesce(sum(Total - Pendiente), 0) FROM cartera WHERE Ejercicio = '2008' AND "
                           "FrasOut = ? AND In_Out = 'Out'"),
            {number}));
    }
    // The invoice's deletion, refused where another year collected it.
    queries::InvoiceDeletion deletion(qint32 number) const
    {
        return queries::deleteInvoice(ctxOf(y2008), queries::InvoiceKind::Issued, number, y2008);
    }
    void reopen(const QString &year, int weekday) const
    {
        shell::app().company.yearInUse.reset();
        const shell::OpenedYear opened = shell::openFiscalYear(year, weekday);
        ASSERT_EQ(opened.outcome, shell::YearOpening::Opened);
        ASSERT_TRUE(opened.upgrade.empty()) << testsupport::describe(opened.upgrade);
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

// 2009 collected 2008's invoice 1 in full, and 2008's invoices were put
// back by hand from before it: the company's record (noted again by an
// opening, where a record of an older build keeps no numbers) notes 2009 as holding
// 2008's numbers up to 1, so a new invoice of 2008 reads 2009's treasury and
// takes 2, the next one 3.
TEST_F(MovementHoldersTest, ANewInvoiceTakesNoNumberAnotherYearHoldsPastWhatItsOwnFilesHold)
{
    makeCompany();
    collect(y2009, y2008, 0);
    // A record of an older build keeps no numbers: the next opening reads them.
    portfolio().execute(QStringLiteral("DROP TABLE %1").arg(store::kHighestTable));
    reopen(y2010, 2);
    {
        dao::Database db = portfolio();
        EXPECT_EQ(
            store::recordedHighest(db, QStringLiteral("main"), testCompany.companyFile("cartera.mdb"), true, y2008),
            std::optional<qint32>(1));
        ASSERT_EQ(receivable(y2008, 1), 0) << "collected in full";
    }
    testsupport::writeByHand(yearDir(y2008) / "FrasOUT.mdb", QStringLiteral("DELETE FROM FrasOut"));
    EXPECT_EQ(sales::saveIssuedInvoice(ctxOf(y2008), y2008, invoice(y2008, 0, false)).Ordre, 2);
    EXPECT_EQ(sales::saveIssuedInvoice(ctxOf(y2008), y2008, invoice(y2008, 0, false)).Ordre, 3);
}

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
        testsupport::writeByHand(db,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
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
    testsupport::writeByHand(
        portfolio(), QStringLiteral("DELETE FROM cartera WHERE Ejercicio = '2008' AND FrasOut = 3"));
    const fs::path tesorer = yearDir(y2010) / "tesorer.mdb";
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    for (const int number : {1, 2, 3})
        testsupport::writeByHand(tesorer,
            QStringLiteral("INSERT INTO movimientos (data, entidad, cliente, FrasOut, D) VALUES (?, 1, 1, ?, 10)"),
            {Date(2010, 4, 1), number});
    ASSERT_TRUE(recordKept());
    // What the record notes after the fill is the fill's own.
    dao::Database::open(cartera).execute(QStringLiteral("DELETE FROM saldos_por_llevar"));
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
        bool gaveNow = false;
        while (years.next()) {
            const QString year = years.column(0).toString();
            gaveNow = gaveNow || year == y2008;
            const std::vector<QString> named = holders(year);
            EXPECT_NE(std::find(named.begin(), named.end(), y2010), named.end()) << year.toStdString();
        }
        gave = gave || gaveNow;
        // A movement given 2008 moved what 2008's client closes at: noted in the same commit.
        {
            dao::Database record = dao::Database::open(cartera);
            const std::vector<store::MovedClose> notes = store::closesMoved(record, QStringLiteral("main"));
            EXPECT_EQ(std::any_of(notes.begin(), notes.end(),
                          [&](const store::MovedClose &n) {
                              return n.year == y2008 && n.side == store::InvoiceSide::Issued
                                  && (n.party == 1 || n.party == 0);
                          }),
                gaveNow);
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

// 2008's invoices 1 to 3 owed (100, 101, 102), the record looked at by an
// opening; then 2009's treasury put in place by hand, holding collections
// of them the record was never told of. Every deletion of them is refused
// naming 2009, before any opening; the next opening reads 2009's treasury
// again, and every reopened save owes its total less 2009's collections.
class TreasuryPutBackTest : public MovementHoldersTest {
protected:
    void SetUp() override
    {
        MovementHoldersTest::SetUp();
        makeCompany();
        for (int i = 1; i <= 2; ++i)
            sales::saveIssuedInvoice(ctxOf(y2008), y2008, invoice(y2008, i, false));
        reopen(y2008, 1);
    }
    // The invoices 2009 collected, by number, with what every year collected
    // of them; the years the record then names as holding 2008's movements.
    void expectEveryStepReads2009(const std::map<qint32, int> &collected, const std::vector<QString> &named)
    {
        for (const auto &[number, amount] : collected) {
            SCOPED_TRACE(number);
            const queries::InvoiceDeletion refused = deletion(number);
            EXPECT_EQ(refused.outcome, queries::InvoiceDeletion::SettledElsewhere);
            EXPECT_EQ(refused.otherYear, y2009);
        }
        shell::app().company.yearInUse.reset();
        EXPECT_EQ(shell::deleteFiscalYear(companyDir(), y2008).outcome, YearDeletion::Outcome::SettledByOtherYears);
        EXPECT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::SettlesOtherYears);

        reopen(y2008, 2);
        EXPECT_EQ(holders(y2008), named);
        for (const auto &[number, amount] : collected) {
            SCOPED_TRACE(number);
            EXPECT_EQ(owedAfterResave(number), Currency::fromUnits(99 + number - amount));
            EXPECT_EQ(deletion(number).outcome, queries::InvoiceDeletion::SettledElsewhere);
        }
        QStringList years = listed();
        years.sort();
        EXPECT_EQ(years, (QStringList {y2008, y2009, y2010}));
    }
};

// 2010 collected 1 of 2008's invoices 2 and 3 from the portfolio; then
// 2009 was worked on in a copy of the company on another computer: it
// collected the rest of invoice 2 and 30 of invoice 3 there, and its folder
// was copied back.
TEST_F(TreasuryPutBackTest, AYearFolderCopiedBackFromAnotherComputer)
{
    for (const qint32 number : {2, 3}) {
        const auto row = static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2008' AND FrasOut = ?"), {number}));
        ASSERT_EQ(treasury::stageRow(ctxOf(y2010), row, Currency::fromUnits(1)).outcome, treasury::StageResult::Staged);
    }
    ASSERT_EQ(treasury::postDraft(ctxOf(y2010), {Side::Receivables, 1, Date(2010, 1, 8), y2010}).posted, 2);
    reopen(y2008, 3);
    const fs::path elsewhere = testCompany.root() / "portátil de Àngels";
    fs::copy(companyDir(), elsewhere, fs::copy_options::recursive);
    store::YearContext there = ctxOf(y2009);
    there.companyDir = elsewhere;
    there.yearDir = elsewhere / "2009";
    for (const auto &[number, amount] : {std::pair {2, 0}, {3, 30}}) {
        const auto row = static_cast<qint32>(count(elsewhere / "cartera.mdb",
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2008' AND FrasOut = ?"), {number}));
        ASSERT_EQ(treasury::stageRow(there, row, Currency::fromUnits(amount)).outcome, treasury::StageResult::Staged);
    }
    ASSERT_EQ(treasury::postDraft(there, {Side::Receivables, 1, Date(2009, 5, 2), y2009}).posted, 2);
    fs::remove_all(yearDir(y2009));
    fs::copy(elsewhere / "2009", yearDir(y2009), fs::copy_options::recursive);
    EXPECT_EQ(holders(y2008), std::vector<QString> {y2010});

    expectEveryStepReads2009({{2, 101}, {3, 31}}, {y2009, y2010});
}

// 2009 collected 40 of 2008's invoice 1 when its opening backed it up; the
// collection undone, 2009 was deleted and made again, and opened; then its
// folder was put back from the backup.
TEST_F(TreasuryPutBackTest, AYearFolderPutBackFromTheOpeningsBackupAfterItWasMadeAgain)
{
    collect(y2009, y2008, 40);
    reopen(y2009, 1);
    const fs::path backup = companyDir() / "bkp" / "copia_v4" / "2009";
    ASSERT_TRUE(fs::exists(backup / "tesorer.mdb"));
    shell::app().company.yearInUse.reset();
    const auto id = static_cast<qint32>(count(yearDir(y2009) / "tesorer.mdb",
        QStringLiteral("SELECT Id FROM movimientos WHERE Ejercicio = '2008' AND FrasOut = 1")));
    const treasury::DeletionResult undone = treasury::deleteMovement(
        ctxOf(y2009), {id, true, false, treasury::movementsGoing(ctxOf(y2009), id, y2009)}, y2009);
    ASSERT_TRUE(undone.found && undone.otherYear.isEmpty());
    ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::Deleted);
    makeYear(y2009);
    reopen(y2009, 1);
    shell::app().company.yearInUse.reset();
    EXPECT_TRUE(holders(y2008).empty());

    fs::remove_all(yearDir(y2009));
    fs::copy(backup, yearDir(y2009), fs::copy_options::recursive);
    expectEveryStepReads2009({{1, 40}}, {y2009});
}

// cartera.mdb put back by hand after 2010 collected 30 of 2008's invoice 1,
// from a copy taken before: the portfolio owes that invoice in full again,
// and the copy's record names no year. A step reads every year until the
// next opening has read them all again; the reopened save owes 70.
class PortfolioPutBackTest : public MovementHoldersTest {
protected:
    void putBackAfterACollection(const std::function<fs::path()> &copy, bool renamed)
    {
        makeCompany();
        reopen(y2008, 1);
        const fs::path copied = copy();
        collect(y2010, y2008, 30);
        ASSERT_EQ(holders(y2008), std::vector<QString> {y2010});
        const fs::path cartera = testCompany.companyFile("cartera.mdb");
        if (renamed)
            fs::rename(copied, cartera);
        else
            fs::copy_file(copied, cartera, fs::copy_options::overwrite_existing);
        EXPECT_TRUE(!recordKept() || holders(y2008).empty());

        EXPECT_EQ(collectedOf2008(), Currency::fromUnits(30));
        const queries::InvoiceDeletion refused = deletion(1);
        EXPECT_EQ(refused.outcome, queries::InvoiceDeletion::SettledElsewhere);
        EXPECT_EQ(refused.otherYear, y2010);

        reopen(y2008, 2);
        EXPECT_EQ(holders(y2008), std::vector<QString> {y2010});
        EXPECT_EQ(owedAfterResave(1), Currency::fromUnits(70));
    }
};

// The user's own copy, its record with it, put back under the file's name:
// another file than the one the record was checked in.
TEST_F(PortfolioPutBackTest, AUsersCopyWithItsRecord)
{
    putBackAfterACollection(
        [&] {
            const fs::path copy = testCompany.root() / "cartera de Martí.mdb";
            fs::copy_file(testCompany.companyFile("cartera.mdb"), copy);
            dao::Database db = dao::Database::open(copy);
            EXPECT_TRUE(store::holdersKept(db, QStringLiteral("main")));
            return copy;
        },
        true);
}

// The import's safety copy _cartera.bck, copied over the file: it holds no record.
TEST_F(PortfolioPutBackTest, TheImportsSafetyCopy)
{
    putBackAfterACollection(
        [&] {
            const fs::path file = testCompany.root() / "2008.txt";
            exchange::exportYear(ctxOf(y2008), file,
                {QDateTime::currentDateTime(), QStringLiteral("Ferretería Núñez"), QStringLiteral("/"),
                    QStringLiteral("12345678Z")},
                {}, {});
            const exchange::ImportChoice everything {true, false, false, false, QStringLiteral("-")};
            const exchange::ImportPlan plan
                = exchange::checkFile(ctxOf(y2008), file, everything, exchange::KeepRows::No);
            EXPECT_TRUE(plan.clean()) << exchange::faultsMessage(plan.faults).toStdString();
            exchange::writePlan(ctxOf(y2008), plan, {});
            const fs::path copy = companyDir() / "_cartera.bck";
            dao::Database db = dao::Database::open(copy);
            EXPECT_FALSE(store::holdersKept(db, QStringLiteral("main")));
            EXPECT_TRUE(recordKept());
            return copy;
        },
        false);
}

// 2009, which collected 2008's invoice, lost to the list and forgotten by
// the record (as a year let go is), its folder whole: listed again by its
// creation, the record names it at once.
TEST_F(MovementHoldersTest, AYearListedAgainByItsCreationIsNotedAsItIsListed)
{
    makeCompany();
    collect(y2009, y2008, 20);
    shell::removeYear(companyDir(), y2009);
    {
        dao::Database db = portfolio();
        store::forgetHolder(db, QStringLiteral("main"), y2009);
    }
    EXPECT_TRUE(holders(y2008).empty());
    shell::NewYear again;
    again.year = y2009;
    const shell::CreatedYear relisted = shell::createFiscalYear(companyDir(), again, shell::programTemplates());
    ASSERT_TRUE(relisted.listed) << testsupport::describe(relisted.creation);
    EXPECT_EQ(holders(y2008), std::vector<QString> {y2009});
    EXPECT_EQ(collectedOf2008(), Currency::fromUnits(20));
}

} // namespace
