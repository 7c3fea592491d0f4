// Compaction and repair of 2008 and its company while two other programs
// work in it (child processes): one saves 2008's invoices, one collects
// them from 2009, each opening its year, working a little, and going back
// to the company selection for a moment, again and again. Every run either
// goes through, while neither has a year open, or is refused naming the
// year; the programs' openings wait for a run; and every save told as done
// is in 2008's files with its receivable, every collection told in 2009's
// treasury, each receivable owing its total less those collections.
#include "tests/app/company_steps.h"

#include "platform/dao/maintenance.h"
#include "platform/dao/recordset.h"
#include "shell/common/save_refused.h"
#include "shell/companies/repair.h"
#include "shell/settings/module_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

namespace {

using namespace companysteps;
using treasury::Side;

class MaintenanceBesideOthersTest : public CompanyStepsTest {
protected:
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009");

    // Another program: it opens year as the fiscal-year window does, takes a
    // step or three, goes back to the company selection for a while, and
    // again, until the test closes its end of stop. Each step told as done
    // is a line of told. It fails where an opening was refused or a step
    // failed but for another program's turn at a file.
    static pid_t workingProgram(const QString &year, const fs::path &told, const int stop[2],
        const std::function<std::string(const store::YearContext &)> &step)
    {
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        close(stop[1]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        // The test's own year is not this program's.
        shell::app().company.yearInUse.reset();
        const int out = ::open(told.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        std::mt19937 rng(static_cast<unsigned>(getpid()));
        int failures = 0;
        char c;
        while (read(stop[0], &c, 1) < 0) {
            try {
                const shell::OpenedYear opened = shell::openFiscalYear(year, 1);
                if (opened.outcome != shell::YearOpening::Opened)
                    throw std::runtime_error("the year did not open: " + std::to_string(int(opened.outcome)));
                const store::YearContext ctx = shell::yearContext();
                for (int i = std::uniform_int_distribution<int>(1, 3)(rng); i > 0; --i) {
                    const std::string line = step(ctx) + "\n";
                    if (line.size() > 1 && write(out, line.data(), line.size()) != ssize_t(line.size()))
                        throw std::runtime_error("not noted");
                }
            } catch (const dao::Error &e) {
                if (dao::causeOf(e.code()) != dao::Cause::InUse) {
                    std::fprintf(stderr, "other program in %s: %s\n", qPrintable(year), e.what());
                    ++failures;
                }
            } catch (const std::exception &e) {
                std::fprintf(stderr, "other program in %s: %s\n", qPrintable(year), e.what());
                ++failures;
            }
            // Back at the company selection, for a while.
            shell::app().company.yearInUse.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 40)(rng)));
        }
        _exit(failures == 0 ? 0 : 3);
    }

    static std::vector<std::string> linesOf(const fs::path &file)
    {
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
};

TEST_F(MaintenanceBesideOthersTest, RunsBesideAProgramSavingAndOneCollectingLoseNoSaveNorCollection)
{
    makeYear(y2009);
    ASSERT_TRUE(shell::app().company.yearInUse) << "this program has 2008 open";
    std::map<qint32, qint64> invoices; // told saved: number, total in units
    for (int i = 0; i < 3; ++i)
        invoices[sales::saveIssuedInvoice(ctxOf(y2008), y2008, invoice(y2008, i, false)).Ordre] = 100 + i;

    const fs::path saved = testCompany.root() / "saved.txt", collected = testCompany.root() / "collected.txt";
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    // Invoices of Núñez y Peña with their receivables.
    const pid_t saver = workingProgram(y2008, saved, stop, [this, n = 3](const store::YearContext &ctx) mutable {
        const sales::SaveResult done = sales::saveIssuedInvoice(ctx, y2008, invoice(y2008, n, false));
        return std::to_string(done.Ordre) + " " + std::to_string(100 + n++);
    });
    // One unit of an invoice still owed, posted into the cash account.
    const pid_t collector = workingProgram(y2009, collected, stop, [this](const store::YearContext &ctx) {
        for (const treasury::PortfolioLine &line : treasury::draftLines(ctx, Side::Receivables))
            treasury::unstageRow(ctx, line.Id);
        dao::Database cartera = dao::Database::open(ctx.companyDir / "cartera.mdb");
        dao::Recordset rs = cartera.openRecordset(
            QStringLiteral("SELECT Id, FrasOut FROM cartera WHERE Ejercicio = ? AND In_Out = 'Out' AND Total - "
                           "Pendiente >= ? ORDER BY random() LIMIT 1"),
            dao::RecordsetType::Snapshot, {y2008, Currency::fromUnits(1)});
        if (rs.eof())
            return std::string();
        const qint32 row = rs.field(0).toInt(), number = rs.field(1).toInt();
        if (treasury::stageRow(ctx, row, Currency::fromUnits(1)).outcome != treasury::StageResult::Staged)
            return std::string();
        if (treasury::postDraft(ctx, {Side::Receivables, 1, Date(2009, 6, 1), y2009}).posted != 1)
            throw std::runtime_error("not one row posted");
        return std::to_string(number);
    });
    close(stop[0]);
    ASSERT_GT(saver, 0);
    ASSERT_GT(collector, 0);

    int compacted = 0, repaired = 0, refused = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; std::chrono::steady_clock::now() < start + std::chrono::seconds(3)
         || ((compacted < 8 || repaired < 2 || refused < 4)
             && std::chrono::steady_clock::now() < start + std::chrono::seconds(40));
         ++run) {
        const bool repair = run % 3 == 2;
        const shell::MaintenanceRun done = repair ? shell::repairFiles(yearDir(y2008), companyDir())
                                                  : shell::compactFiles(yearDir(y2008), companyDir());
        if (done.refused) {
            ++refused;
            EXPECT_TRUE(done.openElsewhere == y2008 || done.openElsewhere == y2009) << done.openElsewhere.toStdString();
        } else {
            EXPECT_TRUE(done.ok) << done.error.toStdString();
            ++(repair ? repaired : compacted);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    close(stop[1]);
    for (const pid_t pid : {saver, collector}) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_GE(compacted, 8);
    EXPECT_GE(repaired, 2);
    EXPECT_GE(refused, 4);

    for (const std::string &line : linesOf(saved)) {
        std::istringstream in(line);
        qint32 number = 0;
        qint64 total = 0;
        in >> number >> total;
        invoices[number] = total;
    }
    std::map<qint32, int> collections;
    for (const std::string &line : linesOf(collected))
        ++collections[std::stoi(line)];
    ASSERT_GT(invoices.size(), 6u);
    ASSERT_FALSE(collections.empty());

    dao::Database frasOut = dao::Database::open(yearDir(y2008) / "FrasOUT.mdb");
    dao::Database cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"));
    dao::Database tesorer2009 = dao::Database::open(yearDir(y2009) / "tesorer.mdb");
    EXPECT_EQ(frasOut.scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong(), qint64(invoices.size()));
    for (const auto &[number, total] : invoices) {
        SCOPED_TRACE(number);
        EXPECT_EQ(frasOut.scalar(QStringLiteral("SELECT Total FROM FrasOut WHERE Ordre = ?"), {number}).toCurrency(),
            Currency::fromUnits(total));
        const int told = collections.count(number) ? collections[number] : 0;
        EXPECT_EQ(cartera
                      .scalar(QStringLiteral("SELECT group_concat(Total || ':' || Pendiente) FROM cartera WHERE "
                                             "Ejercicio = ? AND FrasOut = ? AND In_Out = 'Out'"),
                          {y2008, number})
                      .toString(),
            QStringLiteral("%1:%2").arg(Currency::fromUnits(total).raw()).arg(Currency::fromUnits(told).raw()))
            << "the receivable owes its total less 2009's collections";
        EXPECT_EQ(tesorer2009
                      .scalar(QStringLiteral("SELECT count(*) FROM movimientos WHERE Ejercicio = ? AND FrasOut = ?"),
                          {y2008, number})
                      .toLong(),
            told);
    }
    for (const QString &year : {y2008, y2009})
        for (const fs::path &file : shell::maintenanceFiles(yearDir(year), companyDir()))
            EXPECT_TRUE(dao::checkDatabase(file).ok) << file;
}

// Another program at the company selection stores the settings window's
// document numbers of one year after another while this one compacts: each
// store waits for a run to end, and none is lost under it.
class DocumentNumbersBesideCompactionTest : public MaintenanceBesideOthersTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = MaintenanceBesideOthersTest::companyOptions();
        o.billing = true;
        return o;
    }
};

TEST_F(DocumentNumbersBesideCompactionTest, StoredAtTheCompanySelectionNoneIsLost)
{
    ASSERT_TRUE(fs::exists(testCompany.companyFile("fact.mdb")));
    const fs::path told = testCompany.root() / "stored.txt";
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(stop[1]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        shell::app().company.yearInUse.reset();
        std::ofstream out(told);
        int failures = 0;
        char c;
        for (int year = 3000; read(stop[0], &c, 1) < 0; ++year) {
            try {
                shell::storeDocumentNumbers(companyDir(), QString::number(year), {year, 1, 2, 3});
                out << year << std::endl;
            } catch (const std::exception &e) {
                std::fprintf(stderr, "storing %d: %s\n", year, e.what());
                ++failures;
            }
        }
        _exit(failures == 0 ? 0 : 3);
    }
    close(stop[0]);
    int compacted = 0;
    const auto start = std::chrono::steady_clock::now();
    // Runs for a while, and until the other program has stored a few between them.
    while (std::chrono::steady_clock::now() < start + std::chrono::seconds(3)
        || ((compacted < 10 || linesOf(told).size() < 12)
            && std::chrono::steady_clock::now() < start + std::chrono::seconds(40))) {
        const shell::MaintenanceRun done = shell::compactFiles(yearDir(y2008), companyDir());
        ASSERT_TRUE(done.ok && !done.refused) << done.error.toStdString();
        ++compacted;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    close(stop[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    EXPECT_GE(compacted, 10);
    const std::vector<std::string> stored = linesOf(told);
    ASSERT_GE(stored.size(), 12u);
    dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
    for (const std::string &year : stored)
        EXPECT_EQ(fact.scalar(QStringLiteral("SELECT FrasOut FROM Numeracion_Documentos WHERE Ejercicio = ?"),
                          {std::stoi(year)})
                      .toLong(),
            std::stoi(year) - 1)
            << year << " stored, and lost";
}

} // namespace
