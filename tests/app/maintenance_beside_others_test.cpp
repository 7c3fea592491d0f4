// Compaction and repair of 2008 and its company while two other programs
// work in it (child processes): one saves 2008's invoices, one collects
// them from 2009, each opening its year, working a little, and going back
// to the company selection for a moment, again and again. Every run either
// goes through, while neither has a year open, or is refused naming the
// year; each of those is forced once (both programs held at the company
// selection, then each held with its year open, a step of its own done),
// and then they run as they come. The programs' openings wait for a run;
// and every save told as done is in 2008's files with its receivable,
// every collection told in 2009's treasury, each receivable owing its total
// less those collections.
#include "tests/app/company_steps.h"

#include "platform/dao/backup.h"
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
#include <tuple>

namespace {

using namespace companysteps;
using treasury::Side;

class MaintenanceBesideOthersTest : public CompanyStepsTest {
protected:
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009");

    // Another program: it opens year as the fiscal-year window does, takes a
    // step or three, goes back to the company selection for a while, and
    // again, until the test closes its end of stop. Each step told as done
    // is a line of told. Asked through its ends (asks, says), it stays at
    // the company selection ('s'), or with its year open once a step of its
    // own is told ('o'), saying so, until told to go on ('g'). It fails
    // where an opening was refused or a step failed but for another
    // program's turn at a file.
    struct Program {
        pid_t pid = -1;
        int asks = -1, says = -1;

        // Asks it to stay as c says, and waits until it does.
        bool held(char c) const { return write(asks, &c, 1) == 1 && heard() == c; }
        bool goOn() const
        {
            const char c = 'g';
            return write(asks, &c, 1) == 1;
        }
        char heard() const
        {
            char c = 0;
            return read(says, &c, 1) == 1 ? c : 0;
        }
    };
    static Program workingProgram(const QString &year, const fs::path &told, const int stop[2],
        const std::function<std::string(const store::YearContext &)> &step)
    {
        int asks[2], says[2];
        if (pipe(asks) != 0 || pipe(says) != 0)
            return {};
        const pid_t pid = fork();
        if (pid != 0) {
            close(asks[0]);
            close(says[1]);
            return {pid, asks[1], says[0]};
        }
        close(stop[1]);
        close(asks[1]);
        close(says[0]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        fcntl(asks[0], F_SETFL, O_NONBLOCK);
        // Waits for the word to go on, having said what it does.
        const auto stay = [&](char c) {
            fcntl(asks[0], F_SETFL, 0);
            char go = 0;
            if (write(says[1], &c, 1) != 1 || read(asks[0], &go, 1) != 1 || go != 'g')
                _exit(4);
            fcntl(asks[0], F_SETFL, O_NONBLOCK);
        };
        // The test's own year is not this program's.
        shell::app().company.yearInUse.reset();
        const int out = ::open(told.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        std::mt19937 rng(static_cast<unsigned>(getpid()));
        int failures = 0;
        char c;
        bool stayOpen = false;
        while (read(stop[0], &c, 1) < 0) {
            // At the company selection: asked to stay, or to stay with the year open.
            if (char asked = 0; read(asks[0], &asked, 1) == 1) {
                if (asked == 's')
                    stay('s');
                else if (asked == 'o')
                    stayOpen = true;
            }
            bool toldOne = false;
            try {
                const shell::OpenedYear opened = shell::openFiscalYear(year, 1);
                if (opened.outcome != shell::YearOpening::Opened)
                    throw std::runtime_error("the year did not open: " + std::to_string(int(opened.outcome)));
                const store::YearContext ctx = shell::yearContext();
                for (int i = std::uniform_int_distribution<int>(1, 3)(rng); i > 0; --i) {
                    const std::string line = step(ctx) + "\n";
                    if (line.size() > 1 && write(out, line.data(), line.size()) != ssize_t(line.size()))
                        throw std::runtime_error("not noted");
                    toldOne = toldOne || line.size() > 1;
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
            if (stayOpen && toldOne && shell::app().company.yearInUse) {
                stayOpen = false;
                stay('o');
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
    const Program saver = workingProgram(y2008, saved, stop, [this, n = 3](const store::YearContext &ctx) mutable {
        const sales::SaveResult done = sales::saveIssuedInvoice(ctx, y2008, invoice(y2008, n, false));
        return std::to_string(done.Ordre) + " " + std::to_string(100 + n++);
    });
    // One unit of an invoice still owed, posted into the cash account.
    const Program collector = workingProgram(y2009, collected, stop, [this](const store::YearContext &ctx) {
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
    ASSERT_GT(saver.pid, 0);
    ASSERT_GT(collector.pid, 0);

    // Both at the company selection: each run goes through beside them.
    ASSERT_TRUE(saver.held('s'));
    ASSERT_TRUE(collector.held('s'));
    for (const bool repair : {false, true}) {
        const shell::MaintenanceRun done = repair ? shell::repairFiles(yearDir(y2008), companyDir())
                                                  : shell::compactFiles(yearDir(y2008), companyDir());
        EXPECT_TRUE(done.ok && !done.refused) << done.error.toStdString() << done.openElsewhere.toStdString();
    }
    ASSERT_TRUE(saver.goOn() && collector.goOn());
    // Each with its year open, a step of its own done, the other at the
    // company selection: each run is refused naming that year.
    for (const auto &[program, other, year] :
        {std::tuple {&saver, &collector, y2008}, std::tuple {&collector, &saver, y2009}}) {
        SCOPED_TRACE(year.toStdString());
        ASSERT_TRUE(other->held('s'));
        ASSERT_TRUE(program->held('o'));
        for (const bool repair : {false, true}) {
            const shell::MaintenanceRun done = repair ? shell::repairFiles(yearDir(y2008), companyDir())
                                                      : shell::compactFiles(yearDir(y2008), companyDir());
            EXPECT_TRUE(done.refused);
            EXPECT_EQ(done.openElsewhere, year);
        }
        ASSERT_TRUE(program->goOn() && other->goOn());
    }

    // Then as they come, for a while: whichever each run meets.
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; std::chrono::steady_clock::now() < start + std::chrono::seconds(3); ++run) {
        const bool repair = run % 3 == 2;
        const shell::MaintenanceRun done = repair ? shell::repairFiles(yearDir(y2008), companyDir())
                                                  : shell::compactFiles(yearDir(y2008), companyDir());
        if (done.refused) {
            EXPECT_TRUE(done.openElsewhere == y2008 || done.openElsewhere == y2009) << done.openElsewhere.toStdString();
        } else {
            EXPECT_TRUE(done.ok) << done.error.toStdString();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    close(stop[1]);
    for (const Program &p : {saver, collector}) {
        int status = 0;
        waitpid(p.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        close(p.asks);
        close(p.says);
    }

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
    ASSERT_GT(invoices.size(), 3u) << "the saving program saved none";
    ASSERT_FALSE(collections.empty()) << "the collecting program collected none";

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
// store waits for a run to end, and none is lost under it. A store is begun
// at each step of a compaction, which waits there until the other program
// has begun it; then they run as they come, for a while.
class DocumentNumbersBesideCompactionTest : public MaintenanceBesideOthersTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = MaintenanceBesideOthersTest::companyOptions();
        o.billing = true;
        return o;
    }
};

// The compaction's steps: at the one asked for, the other program is told
// to store a year and the compaction goes on once it has begun.
namespace storing {
int atStep = 0, stepsTaken = 0;
int asks = -1, says = -1;
bool begun = false;
void storeAtTheStep()
{
    if (++stepsTaken != atStep)
        return;
    const int year = 3000 + atStep;
    char c = 0;
    begun = write(asks, &year, sizeof year) == sizeof year && read(says, &c, 1) == 1 && c == 'b';
}
} // namespace storing

TEST_F(DocumentNumbersBesideCompactionTest, StoredAtTheCompanySelectionNoneIsLost)
{
    ASSERT_TRUE(fs::exists(testCompany.companyFile("fact.mdb")));
    const fs::path told = testCompany.root() / "stored.txt";
    int asks[2], says[2];
    ASSERT_EQ(pipe(asks), 0);
    ASSERT_EQ(pipe(says), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Stores each year asked for (0: as many as it can, one after another, until the next word).
        close(asks[1]);
        close(says[0]);
        shell::app().company.yearInUse.reset();
        std::ofstream out(told);
        int failures = 0;
        int free = 4000;
        for (int year = 0; read(asks[0], &year, sizeof year) == sizeof year;) {
            const auto store = [&](int y) {
                try {
                    shell::storeDocumentNumbers(companyDir(), QString::number(y), {y, 1, 2, 3});
                    out << y << std::endl;
                } catch (const std::exception &e) {
                    std::fprintf(stderr, "storing %d: %s\n", y, e.what());
                    ++failures;
                }
            };
            if (year == 0) {
                fcntl(asks[0], F_SETFL, O_NONBLOCK);
                for (int next = 0; read(asks[0], &next, sizeof next) < 0;)
                    store(free++);
                break;
            }
            const char c = 'b';
            if (write(says[1], &c, 1) != 1)
                _exit(4);
            store(year);
            const char d = 'd';
            if (write(says[1], &d, 1) != 1)
                _exit(4);
        }
        _exit(failures == 0 ? 0 : 3);
    }
    close(asks[0]);
    close(says[1]);
    storing::asks = asks[1];
    storing::says = says[0];
    dao::setCopyStepHook(storing::storeAtTheStep);
    int steps = 0;
    for (bool reached = true; reached; ++steps) {
        SCOPED_TRACE(steps + 1);
        storing::atStep = steps + 1;
        storing::stepsTaken = 0;
        storing::begun = false;
        const shell::MaintenanceRun done = shell::compactFiles(yearDir(y2008), companyDir());
        ASSERT_TRUE(done.ok && !done.refused) << done.error.toStdString();
        reached = storing::stepsTaken >= storing::atStep;
        if (reached) {
            ASSERT_TRUE(storing::begun) << "the other program did not begin its store";
            char c = 0;
            ASSERT_EQ(read(says[0], &c, 1), 1);
            EXPECT_EQ(c, 'd');
        }
    }
    dao::setCopyStepHook(nullptr);
    EXPECT_GT(steps, 5 * 2) << "a store begun at every step of the compaction";
    // Then as they come, for a while.
    const int freely = 0;
    ASSERT_EQ(write(asks[1], &freely, sizeof freely), static_cast<ssize_t>(sizeof freely));
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < start + std::chrono::seconds(3)) {
        const shell::MaintenanceRun done = shell::compactFiles(yearDir(y2008), companyDir());
        ASSERT_TRUE(done.ok && !done.refused) << done.error.toStdString();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ASSERT_EQ(write(asks[1], &freely, sizeof freely), static_cast<ssize_t>(sizeof freely));
    close(asks[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    close(says[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    const std::vector<std::string> stored = linesOf(told);
    ASSERT_GE(stored.size(), std::size_t(steps - 1));
    dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
    for (const std::string &year : stored)
        EXPECT_EQ(fact.scalar(QStringLiteral("SELECT FrasOut FROM Numeracion_Documentos WHERE Ejercicio = ?"),
                          {std::stoi(year)})
                      .toLong(),
            std::stoi(year) - 1)
            << year << " stored, and lost";
}

} // namespace
