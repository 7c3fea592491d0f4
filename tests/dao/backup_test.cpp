// Several files copied as they stood at one moment, while another process
// keeps writing all of them in one transaction at a time.
#include "dao_fixture.h"

#include "platform/dao/backup.h"

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace daotest;
using dao::Database;
namespace fs = std::filesystem;

const char *const kFiles[] = {"FrasOUT.mdb", "tesorer.mdb", "cartera.mdb"};

class BackupTest : public DaoTest {
protected:
    void SetUp() override
    {
        for (const char *name : kFiles) {
            Database db = Database::create(file(name));
            db.execute(QStringLiteral("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT NOT NULL)"));
        }
        fs::create_directories(file("copy"));
    }
    std::vector<dao::FileCopy> copies()
    {
        std::vector<dao::FileCopy> out;
        for (const char *name : kFiles)
            out.push_back({file(name), file("copy") / name});
        return out;
    }
    qint64 rows(const fs::path &f)
    {
        return Database::open(f).scalar(QStringLiteral("SELECT count(*) FROM t")).toLong();
    }
};

TEST_F(BackupTest, EveryCopyHoldsTheSameSavesInEveryFileWhileAnotherProcessWrites)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipeFds[0]);
        try {
            // Rows large enough that a save spans several pages of each file.
            const QString bulk(3000, QLatin1Char('x'));
            for (bool first = true;; first = false) {
                // Each save on its files opened afresh, as the program saves.
                Database db = Database::open(file("FrasOUT.mdb"));
                db.attach(file("tesorer.mdb"), QStringLiteral("tes"));
                db.attach(file("cartera.mdb"), QStringLiteral("car"));
                dao::Transaction t(db);
                for (const char *alias : {"main", "tes", "car"})
                    db.execute(QStringLiteral("INSERT INTO %1.t(v) VALUES (?)").arg(QLatin1String(alias)), {bulk});
                t.commit();
                const char c = 'x';
                if (first && write(pipeFds[1], &c, 1) != 1)
                    _exit(4);
                // Saves come one after another as fast as a busy clerk's, not
                // back to back without end: a copy that must see every file
                // at one moment gets its turn between two of them.
                usleep(5000);
            }
        } catch (...) {
            _exit(3);
        }
    }
    close(pipeFds[1]);
    char c = 0;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    close(pipeFds[0]);

    qint64 last = 0;
    for (int round = 0; round < 5; ++round) {
        ASSERT_NO_THROW(dao::copyTogether(copies())) << "round " << round;
        const qint64 invoices = rows(file("copy") / "FrasOUT.mdb");
        EXPECT_EQ(rows(file("copy") / "tesorer.mdb"), invoices) << "round " << round;
        EXPECT_EQ(rows(file("copy") / "cartera.mdb"), invoices) << "round " << round;
        EXPECT_GE(invoices, last);
        last = invoices;
        usleep(5000);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: status " << status;
    EXPECT_GT(last, 0);
    for (const fs::directory_entry &e : fs::directory_iterator(file("copy")))
        EXPECT_TRUE(e.path().extension() == ".mdb") << e.path();
}

TEST_F(BackupTest, AFailedCopyLeavesThePreviousOne)
{
    Database::open(file("cartera.mdb")).execute(QStringLiteral("INSERT INTO t(v) VALUES ('first')"));
    dao::copyTogether(copies());
    for (const char *name : kFiles)
        Database::open(file(name)).execute(QStringLiteral("INSERT INTO t(v) VALUES ('second')"));
    // A source that is no database fails the whole copy.
    std::vector<dao::FileCopy> list = copies();
    {
        std::ofstream junk(file("notes.mdb"));
        junk << "not a database, just some text long enough to be read as a header....................";
    }
    list.push_back({file("notes.mdb"), file("copy") / "notes.mdb"});
    EXPECT_THROW(dao::copyTogether(list), dao::Error);
    EXPECT_EQ(rows(file("copy") / "cartera.mdb"), 1);
    EXPECT_EQ(rows(file("copy") / "FrasOUT.mdb"), 0);
    for (const fs::directory_entry &e : fs::directory_iterator(file("copy")))
        EXPECT_TRUE(e.path().extension() == ".mdb") << e.path();

    EXPECT_TRUE(dao::isDatabaseFile(file("FrasOUT.mdb")));
    EXPECT_FALSE(dao::isDatabaseFile(file("notes.mdb")));
    EXPECT_FALSE(dao::isDatabaseFile(file("missing.mdb")));
}

} // namespace
