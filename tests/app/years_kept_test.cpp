// What a program keeps of the other years between its steps (what the year
// list said, the other years' treasury files it holds open) is taken again
// only while it stands as it was, and each year's folder is looked into at
// every step: a change another program makes between two steps is seen by
// the next step, also one that leaves a folder's or the list's times as it
// found them.
#include "tests/app/company_steps.h"

#include "store/company_years.h"

#include "platform/text/paths.h"
#include "shell/common/save_refused.h"
#include "shell/companies/company.h"
#include "shell/companies/other_years.h"
#include "store/invoice_rows.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace companysteps;

class YearsKeptTest : public CompanyStepsTest {
protected:
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009"), y2010 = QStringLiteral("2010");

    static timespec changedAt(const fs::path &path)
    {
        struct stat st { };
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mtim;
    }
    static void setChangedAt(const fs::path &path, const timespec &when)
    {
        const timespec times[2] = {when, when};
        EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
    // As a folder or file left alone for an hour.
    static void settle(const fs::path &path)
    {
        const auto hourAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
        setChangedAt(path, {std::chrono::system_clock::to_time_t(hourAgo), 0});
    }
    std::vector<fs::path> databasesOf(const QString &year) const
    {
        std::vector<fs::path> out;
        for (const fs::directory_entry &e : fs::directory_iterator(yearDir(year)))
            if (e.path().extension() == ".mdb")
                out.push_back(e.path());
        return out;
    }
    // A movement of the year's treasury that collects amount of 2008's invoice 1.
    static void collectFrom(const fs::path &tesorer, int amount)
    {
        dao::Database db = dao::Database::open(tesorer);
        testsupport::writeByHand(db,
            QStringLiteral("INSERT INTO movimientos (data, entidad, cliente, FrasOut, Ejercicio, concepto, D, "
                           "H) VALUES (?, 1, 1, 1, '2008', 'N/Fra. 1', ?, 0)"),
            {Date(2009, 2, 1), Currency::fromUnits(amount)});
    }
    // What the other years collected of 2008's invoice 1, read as a step of 2008 reads it.
    Currency collectedElsewhere() const
    {
        return shell::withOtherYears(testCompany.yearContext(), y2008, [](shell::OtherYears &others) {
            return others.movements(store::InvoiceSide::Issued, QStringLiteral("2008"), 1, 1).settled;
        });
    }
};

// 2009 found whole once its folder has stood for a while; then another
// program renames its files, names them back, puts an empty folder in its
// place, and takes it off the list, each time leaving the times of the
// folder (and of the list) as it found them: every next step sees it.
TEST_F(YearsKeptTest, AYearsFolderOrTheListChangedByAnotherProgramIsLookedAtAgain)
{
    sales::saveIssuedInvoice(testCompany.yearContext(), y2008, invoice(y2008, 0, false));
    makeYear(y2009);
    // 2009 collects part of 2008's invoice: a save of it waits for 2009.
    const auto row = static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
        QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2008' AND FrasOut = 1")));
    ASSERT_EQ(treasury::stageRow(ctxOf(y2009), row, Currency::fromUnits(7)).outcome, treasury::StageResult::Staged);
    ASSERT_EQ(treasury::postDraft(ctxOf(y2009), {treasury::Side::Receivables, 1, Date(2009, 5, 2), y2009}).posted, 1);
    const fs::path list = companyDir() / "exercici.LST";
    settle(yearDir(y2009));
    settle(list);
    EXPECT_TRUE(shell::yearsMissing(companyDir()).empty());
    EXPECT_TRUE(shell::yearsMissing(companyDir()).empty());
    const timespec was = changedAt(yearDir(y2009));
    const fs::path aside = testCompany.root() / "fuera";
    const std::vector<fs::path> files = databasesOf(y2009);
    // Renamed in place: the folder holds as many names as before.
    const auto renamed = [](fs::path f) { return f += ".aparte"; };
    OtherProgram takesAway([&] {
        for (const fs::path &f : files)
            fs::rename(f, renamed(f));
        setChangedAt(yearDir(y2009), was);
    });
    ASSERT_TRUE(takesAway.ready() && takesAway.finish());
    EXPECT_EQ(shell::yearsMissing(companyDir()), std::vector<QString> {y2009});
    EXPECT_TRUE(shell::YearsAway(companyDir())(y2009));
    const auto read = sales::readIssuedInvoice(testCompany.yearContext(), y2008, 1, true, false);
    ASSERT_TRUE(read.has_value());
    sales::IssuedInvoice inv = read->inv;
    inv.treasury = true;
    inv.marca = read->marca;
    inv.entidad = read->bankId;
    inv.descripcio = QStringLiteral("1 corregida");
    try {
        sales::saveIssuedInvoice(testCompany.yearContext(), y2008, inv);
        ADD_FAILURE() << "saved while 2009 was away";
    } catch (const shell::SaveRefused &e) {
        EXPECT_EQ(e.message(), strings::str(shell::YearAwayForStep).arg(y2009, text::pathText(yearDir(y2009))));
    }

    OtherProgram putsBack([&] {
        for (const fs::path &f : files)
            fs::rename(renamed(f), f);
        setChangedAt(yearDir(y2009), was);
    });
    ASSERT_TRUE(putsBack.ready() && putsBack.finish());
    EXPECT_TRUE(shell::yearsMissing(companyDir()).empty());
    // Reopened with 2009 back: what it was opened on then lacked 2009's movement.
    const auto again = sales::readIssuedInvoice(testCompany.yearContext(), y2008, 1, true, false);
    ASSERT_TRUE(again.has_value());
    inv.asRead = again->inv.asRead;
    inv.marca = again->marca;
    inv.entidad = again->marca ? 0 : again->bankId;
    EXPECT_EQ(sales::saveIssuedInvoice(testCompany.yearContext(), y2008, inv).rowsWritten, 1);

    OtherProgram putsEmptyFolder([&] {
        fs::create_directories(aside);
        fs::rename(yearDir(y2009), aside / "2009");
        fs::create_directory(yearDir(y2009));
        setChangedAt(yearDir(y2009), was);
    });
    ASSERT_TRUE(putsEmptyFolder.ready() && putsEmptyFolder.finish());
    EXPECT_EQ(shell::yearsMissing(companyDir()), std::vector<QString> {y2009});

    const timespec listWas = changedAt(list);
    // Taken off the list and the company's record, as another program's
    // deletion does.
    OtherProgram takesOffList([&] {
        {
            dao::Database record = dao::Database::open(testCompany.companyFile("cartera.mdb"));
            store::noteYearGone(record, QStringLiteral("main"), y2009);
        }
        shell::removeYear(companyDir(), y2009);
        setChangedAt(list, listWas);
    });
    ASSERT_TRUE(takesOffList.ready() && takesOffList.finish());
    EXPECT_TRUE(shell::yearsMissing(companyDir()).empty());
    EXPECT_FALSE(shell::YearsAway(companyDir())(y2009));
}

// 2009's files moved to another disk, each linked back into its folder: the
// folder stands as it was when the disk goes, so it is looked into at every
// step.
TEST_F(YearsKeptTest, AYearWhoseFilesAreLinksIsLookedIntoAtEveryStep)
{
    makeYear(y2009);
    const fs::path disk = testCompany.root() / "otro disco";
    fs::create_directories(disk);
    for (const fs::path &f : databasesOf(y2009)) {
        fs::rename(f, disk / f.filename());
        fs::create_symlink(disk / f.filename(), f);
    }
    settle(yearDir(y2009));
    EXPECT_TRUE(shell::yearsMissing(companyDir()).empty());
    EXPECT_TRUE(shell::yearsMissing(companyDir()).empty());
    OtherProgram unmounts([&] { fs::rename(disk, testCompany.root() / "desmontado"); });
    ASSERT_TRUE(unmounts.ready() && unmounts.finish());
    EXPECT_EQ(shell::yearsMissing(companyDir()), std::vector<QString> {y2009});
}

// 2009 and 2010 collected parts of 2008's invoice 1. Between two steps of
// 2008, another program replaces 2009's treasury with a copy without its
// collection, takes it away, puts the old one back, and makes 2011 with a
// collection of its own: each next step reads the years' files as they are.
TEST_F(YearsKeptTest, AnotherYearsTreasuryChangedBetweenTwoStepsIsReadAsItIsNow)
{
    sales::saveIssuedInvoice(testCompany.yearContext(), y2008, invoice(y2008, 0, false));
    makeYear(y2009);
    makeYear(y2010);
    collectFrom(yearDir(y2009) / "tesorer.mdb", 40);
    collectFrom(yearDir(y2010) / "tesorer.mdb", 7);
    EXPECT_EQ(collectedElsewhere(), Currency::fromUnits(47));
    EXPECT_EQ(collectedElsewhere(), Currency::fromUnits(47));

    const fs::path tesorer = yearDir(y2009) / "tesorer.mdb", kept = testCompany.root() / "tesorer 2009.mdb";
    OtherProgram replaces([&] {
        fs::copy_file(tesorer, kept);
        const fs::path copy = yearDir(y2009) / "tesorer.mdb.part";
        fs::copy_file(tesorer, copy);
        testsupport::writeByHand(copy, QStringLiteral("DELETE FROM movimientos"));
        fs::rename(copy, tesorer);
    });
    ASSERT_TRUE(replaces.ready() && replaces.finish());
    EXPECT_EQ(collectedElsewhere(), Currency::fromUnits(7));

    OtherProgram takesAway([&] { fs::remove(tesorer); });
    ASSERT_TRUE(takesAway.ready() && takesAway.finish());
    EXPECT_EQ(collectedElsewhere(), Currency::fromUnits(7));

    OtherProgram putsBack([&] { fs::copy_file(kept, tesorer); });
    ASSERT_TRUE(putsBack.ready() && putsBack.finish());
    EXPECT_EQ(collectedElsewhere(), Currency::fromUnits(47));

    OtherProgram makes2011([&] {
        makeYear(QStringLiteral("2011"));
        collectFrom(yearDir("2011") / "tesorer.mdb", 3);
    });
    ASSERT_TRUE(makes2011.ready() && makes2011.finish());
    EXPECT_EQ(collectedElsewhere(), Currency::fromUnits(50));
}

// The files under folder this process holds open, as the system lists them.
std::vector<std::string> filesOpenIn(const fs::path &folder)
{
    const std::string inside = fs::canonical(folder).string() + "/";
    std::vector<std::string> out;
    for (const fs::directory_entry &fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string file = fs::read_symlink(fd.path(), ec).string();
        if (!ec && file.starts_with(inside))
            out.push_back(file);
    }
    return out;
}

// A company closed, as going back to the company selection closes it, holds
// no file of it open: neither the other years' treasuries a step of 2008
// kept between its steps, nor the headers its opening and a new number
// looked at, so that its disk may go.
TEST_F(YearsKeptTest, ACompanyClosedHoldsNoFileOfItOpen)
{
    makeYear(y2009);
    collectFrom(yearDir(y2009) / "tesorer.mdb", 5);
    ASSERT_EQ(shell::openFiscalYear(y2008, 1).outcome, shell::YearOpening::Opened);
    sales::saveIssuedInvoice(shell::yearContext(), y2008, invoice(y2008, 0, false));
    EXPECT_EQ(collectedElsewhere(), Currency::fromUnits(5));
    EXPECT_FALSE(filesOpenIn(companyDir()).empty()) << "nothing of the company was kept open";

    shell::app().company.yearInUse.reset();
    shell::closeCompanyFiles(companyDir());
    EXPECT_EQ(filesOpenIn(companyDir()), std::vector<std::string> {});
}

// Other programs creating and deleting years write the year list anew, each
// new list renamed over the old one; meanwhile a look at the disk may find
// no file of that name for an instant. Read a thousand times while they
// write (they go on until then), the list is never missing, and always
// names 2008 and 2009.
TEST_F(YearsKeptTest, AListAnotherProgramReplacesIsNeverReadAsMissing)
{
    makeYear(y2009);
    int enough[2];
    ASSERT_EQ(pipe(enough), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < 3; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(enough[1]);
            fcntl(enough[0], F_SETFL, O_NONBLOCK);
            const QString year = QString::number(2011 + w);
            char c;
            // Until the reader has read enough (its end closed), and a few hundred times at least.
            for (int i = 0; i < 300 || read(enough[0], &c, 1) < 0; ++i) {
                shell::appendYear(companyDir(), {year, QStringLiteral("Euros")});
                shell::removeYear(companyDir(), year);
            }
            _exit(0);
        }
        writers.push_back(pid);
    }
    close(enough[0]);
    int missing = 0;
    QString failure;
    for (int reads = 0; reads < 1000; ++reads) {
        try {
            const QStringList years = listed();
            if (!years.contains(y2008) || !years.contains(y2009))
                ++missing;
        } catch (const std::exception &e) {
            ++missing;
            failure = QString::fromUtf8(e.what());
        }
    }
    close(enough[1]);
    for (pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(missing, 0) << failure.toStdString();
}

// Another program makes a year each time a step of 2008 begins: the step
// begins again on the years as they are, and after its last try it is
// refused, nothing done, the user told to try again; never a bare error.
TEST_F(YearsKeptTest, AStepOtherProgramsKeepChangingTheYearsUnderIsRefusedAndSaysToTryAgain)
{
    sales::saveIssuedInvoice(testCompany.yearContext(), y2008, invoice(y2008, 0, false));
    int attempts = 0;
    try {
        shell::withOtherYears(testCompany.yearContext(), y2008, [&](shell::OtherYears &others) {
            makeYear(QString::number(2009 + attempts++));
            return others.movements(store::InvoiceSide::Issued, y2008, 1, 1).settled;
        });
        ADD_FAILURE() << "read while the years kept changing";
    } catch (const shell::SaveRefused &e) {
        EXPECT_EQ(e.message(), strings::str(shell::YearsKeptChanging));
    }
    EXPECT_EQ(attempts, shell::kOtherYearsAttempts);
    // Once they stand, the same step reads them.
    EXPECT_EQ(collectedElsewhere(), Currency());
}

} // namespace
