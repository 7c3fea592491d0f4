// Creating a fiscal year on a disk too full for it, at several levels of
// free space: the company's folder on a small file system of its own (a
// tmpfs mounted in a mount namespace of a child process: in a user
// namespace of its own, where the user is root, so that it runs as any
// user; else as root; skipped, saying so, only where the system refuses
// both). At each level the year is made whole and listed, or nothing of it
// is left, the failure naming the new year's file; with the space freed,
// the retry makes it.
#include "tests/app/company_steps.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "shell/common/error_text.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

using namespace companysteps;

constexpr int kCannotMount = 77;

bool writeProcFile(const char *file, const std::string &text)
{
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// A mount namespace of this process's own: in a user namespace where this
// user is root (any user, where the system allows them), or else as root.
bool ownMountNamespace()
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        if (!writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

qint64 freeBytes(const fs::path &folder)
{
    struct statvfs s { };
    if (::statvfs(folder.c_str(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

// A file that takes all but `left` bytes of the disk.
bool fillLeaving(const fs::path &filler, qint64 left)
{
    std::error_code ec;
    fs::remove(filler, ec);
    const qint64 size = freeBytes(filler.parent_path()) - left;
    if (size <= 0)
        return true;
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool filled = ::posix_fallocate(fd, 0, size) == 0;
    ::close(fd);
    return filled;
}

class DiskFullTest : public CompanyStepsTest {
protected:
    // What a whole 2010 holds: its files, taken over from 2009 where 2009 has them.
    std::string wholeOrWhy(qint64 clients) const
    {
        for (const char *file : {"gest.mdb", "Comptes.mdb", "FrasIN.mdb", "FrasOUT.mdb", "tesorer.mdb"}) {
            const fs::path path = yearDir("2010") / file;
            if (!fs::exists(path))
                return std::string("no ") + file;
            if (dao::Database::open(path).scalar(QStringLiteral("PRAGMA integrity_check")).toString()
                != QLatin1String("ok"))
                return std::string("damaged ") + file;
        }
        if (count(yearDir("2010") / "gest.mdb", QStringLiteral("SELECT count(*) FROM Clients")) != clients)
            return "clients not carried over";
        if (count(yearDir("2010") / "Comptes.mdb", QStringLiteral("SELECT count(*) FROM Compres"))
            != count(yearDir("2009") / "Comptes.mdb", QStringLiteral("SELECT count(*) FROM Compres")))
            return "accounts not carried over";
        if (!shell::readOpenYear(companyDir(), QStringLiteral("2010")))
            return "no settings";
        if (!listed().contains(QStringLiteral("2010")))
            return "not listed";
        return {};
    }
    std::string absentOrWhy() const
    {
        for (const fs::path &p : {yearDir("2010"), shell::creationAside(companyDir(), QStringLiteral("2010")),
                 shell::creationMark(companyDir(), QStringLiteral("2010")), companyDir() / "2010.DAT"})
            if (fs::exists(fs::symlink_status(p)))
                return "left " + p.filename().string();
        if (listed().contains(QStringLiteral("2010")))
            return "listed";
        return {};
    }
};

TEST_F(DiskFullTest, ACreationOnADiskTooFullIsWholeOrAbsentAndTheRetryMakesIt)
{
    makeYear(QStringLiteral("2009"));
    for (int i = 0; i < 3; ++i) {
        testsupport::Customer c;
        c.nom = QStringLiteral("Peña García %1").arg(i);
        testsupport::addCustomer(yearDir("2009"), c);
        sales::saveIssuedInvoice(
            ctxOf(QStringLiteral("2009")), QStringLiteral("2009"), invoice(QStringLiteral("2009"), i, false));
    }
    const qint64 clients = count(yearDir("2009") / "gest.mdb", QStringLiteral("SELECT count(*) FROM Clients"));
    const Rows rows2009 = rowsOf(QStringLiteral("2009"));
    shell::app().company.yearInUse.reset(); // back at the company selection
    const fs::path original = testCompany.root() / "empresa";

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(report[0]);
        std::ostringstream out;
        const auto fail = [&](const std::string &what) { out << what << "\n"; };
        // The small disk, seen by this process alone and gone with it.
        if (!ownMountNamespace())
            _exit(kCannotMount);
        std::error_code ec;
        fs::copy(companyDir(), original, fs::copy_options::recursive, ec);
        if (ec || ::mount("velmora", companyDir().c_str(), "tmpfs", 0, "size=24m") != 0)
            _exit(kCannotMount);
        fs::copy(original, companyDir(), fs::copy_options::recursive, ec);
        if (ec)
            _exit(kCannotMount);
        const fs::path filler = companyDir() / "relleno";
        shell::NewYear y;
        y.year = QStringLiteral("2010");

        // What a creation takes of the disk, the most at any moment.
        const qint64 before = freeBytes(companyDir());
        const shell::CreatedYear trial = shell::createFiscalYear(companyDir(), y, shell::programTemplates());
        const qint64 made = before - freeBytes(companyDir());
        if (!trial.listed || made <= 0)
            fail("the creation did not run on the small disk: " + testsupport::describe(trial.creation));
        shell::deleteFiscalYear(companyDir(), QStringLiteral("2010"));

        int whole = 0, absent = 0;
        constexpr int kLevels = 20;
        for (int level = 0; level <= kLevels; ++level) {
            const qint64 left = made * 5 / 2 * level / kLevels;
            std::ostringstream at;
            at << "with " << left << " bytes free: ";
            if (!fillLeaving(filler, left)) {
                fail(at.str() + "the disk could not be filled");
                continue;
            }
            const shell::CreatedYear created = shell::createFiscalYear(companyDir(), y, shell::programTemplates());
            const QString told = shell::failuresText(created.creation);
            fs::remove(filler, ec);
            if (created.listed) {
                ++whole;
                if (const std::string why = wholeOrWhy(clients); !why.empty())
                    fail(at.str() + "listed, not whole: " + why);
            } else {
                ++absent;
                if (const std::string why = absentOrWhy(); !why.empty())
                    fail(at.str() + "not made, yet " + why);
                if (created.refused != shell::CreatedYear::Refused::No || created.creation.empty())
                    fail(at.str() + "not made, and nothing said");
                if (!told.startsWith(
                        strings::str(shell::NewYearFailure).arg(QStringLiteral("2010")) + QStringLiteral(": "))
                    || told.contains(QStringLiteral("2009")))
                    fail(at.str() + "told otherwise than as the new year's file: " + told.toStdString());
                const shell::CreatedYear retried = shell::createFiscalYear(companyDir(), y, shell::programTemplates());
                if (!retried.listed)
                    fail(at.str() + "the retry did not make it: " + testsupport::describe(retried.creation));
                else if (const std::string why = wholeOrWhy(clients); !why.empty())
                    fail(at.str() + "the retry made it, not whole: " + why);
            }
            if (rowsOf(QStringLiteral("2009")) != rows2009)
                fail(at.str() + "2009 changed");
            if (shell::deleteFiscalYear(companyDir(), QStringLiteral("2010")).outcome != YearDeletion::Outcome::Deleted)
                fail(at.str() + "2010 could not be deleted after");
            if (listed() != QStringList {QStringLiteral("2008"), QStringLiteral("2009")})
                fail(at.str() + "the year list changed");
        }
        std::printf("%d levels of free space up to %lld bytes, a year taking %lld: %d made whole, %d left absent\n",
            kLevels + 1, static_cast<long long>(made * 5 / 2), static_cast<long long>(made), whole, absent);
        std::fflush(stdout);
        if (absent < 3 || whole < 2)
            fail("the levels did not reach both ends: " + std::to_string(absent) + " absent, " + std::to_string(whole)
                + " whole");
        const std::string text = out.str();
        const bool written = write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(written ? 0 : 5);
    }
    close(report[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "no small file system can be mounted here (the system refuses a user namespace and a mount "
                        "namespace to this user): a creation on a full disk is not tried";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(text, "");
}

} // namespace
