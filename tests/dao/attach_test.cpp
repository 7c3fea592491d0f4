// Several files on one connection: one transaction writes all of them or none,
// also when the process dies in the middle.
#include "dao_fixture.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace daotest;
using dao::AttachMode;
using dao::Database;
using dao::Value;
namespace fs = std::filesystem;

class AttachTest : public DaoTest {
protected:
    // Three files with one table each, as a save road's invoice, movement and receivable.
    void makeThree()
    {
        for (const char *name : {"FrasOUT.mdb", "tesorer.mdb", "cartera.mdb"}) {
            Database db = Database::create(file(name));
            db.execute(QStringLiteral("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT NOT NULL)"));
            db.execute(QStringLiteral("INSERT INTO t(v) VALUES ('before')"));
        }
    }
    Database openThree()
    {
        Database db = Database::open(file("FrasOUT.mdb"));
        db.attach(file("tesorer.mdb"), QStringLiteral("tes"));
        db.attach(file("cartera.mdb"), QStringLiteral("car"));
        return db;
    }
    qint64 rows(const char *name)
    {
        return Database::open(file(name)).scalar(QStringLiteral("SELECT count(*) FROM t")).toLong();
    }
};

TEST_F(AttachTest, FailureBeforeTheLastStatementLeavesEveryFileAsItWas)
{
    makeThree();
    {
        Database db = openThree();
        dao::Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO main.t(v) VALUES (?)"), {Value(QStringLiteral("invoice"))});
        db.execute(QStringLiteral("INSERT INTO tes.t(v) VALUES (?)"), {Value(QStringLiteral("movement"))});
        // The receivable fails: NOT NULL.
        EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO car.t(v) VALUES (NULL)")), dao::Error);
    }
    for (const char *name : {"FrasOUT.mdb", "tesorer.mdb", "cartera.mdb"})
        EXPECT_EQ(rows(name), 1) << name;

    {
        Database db = openThree();
        dao::Transaction t(db);
        for (const char *alias : {"main", "tes", "car"})
            db.execute(QStringLiteral("INSERT INTO %1.t(v) VALUES ('after')").arg(QLatin1String(alias)));
        t.commit();
    }
    for (const char *name : {"FrasOUT.mdb", "tesorer.mdb", "cartera.mdb"})
        EXPECT_EQ(rows(name), 2) << name;
}

// Runs fn in a child process, kills it with SIGKILL delayMicros after it
// writes to the pipe, and waits for it.
template <typename Fn> void killChild(Fn fn, int delayMicros = 0)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipeFds[0]);
        try {
            fn(pipeFds[1]);
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    char c = 0;
    const bool signalled = read(pipeFds[0], &c, 1) == 1;
    EXPECT_TRUE(signalled) << "the child ended before its signal";
    if (signalled && delayMicros > 0)
        usleep(static_cast<useconds_t>(delayMicros));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(pipeFds[0]);
}

TEST_F(AttachTest, ProcessKilledBetweenStatementsLeavesEveryFileAsItWas)
{
    makeThree();
    killChild([this](int signalFd) {
        Database db = openThree();
        // A tiny page cache makes the writes reach the files before the commit,
        // so only the journals can undo them.
        db.execute(QStringLiteral("PRAGMA main.cache_size = 1"));
        db.execute(QStringLiteral("PRAGMA tes.cache_size = 1"));
        dao::Transaction t(db);
        const QString bulk(3000, QLatin1Char('x'));
        for (int i = 0; i < 50; ++i) {
            db.execute(QStringLiteral("INSERT INTO main.t(v) VALUES (?)"), {Value(bulk)});
            db.execute(QStringLiteral("INSERT INTO tes.t(v) VALUES (?)"), {Value(bulk)});
        }
        const char c = 'x';
        if (write(signalFd, &c, 1) != 1)
            _exit(4);
        pause(); // killed here, before the statement on cartera.mdb
    });
    for (const char *name : {"FrasOUT.mdb", "tesorer.mdb", "cartera.mdb"})
        EXPECT_EQ(rows(name), 1) << name;
}

TEST_F(AttachTest, ProcessKilledWhileCommittingNeverLeavesFilesApart)
{
    makeThree();
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(2000, 30000);
    for (int round = 0; round < 12; ++round) {
        killChild(
            [this](int signalFd) {
                Database db = openThree();
                for (bool first = true;; first = false) {
                    dao::Transaction t(db);
                    for (const char *alias : {"main", "tes", "car"})
                        db.execute(QStringLiteral("INSERT INTO %1.t(v) VALUES ('row')").arg(QLatin1String(alias)));
                    t.commit();
                    // The delay runs from the first save, so a busy machine still kills mid-run.
                    const char c = 'x';
                    if (first && write(signalFd, &c, 1) != 1)
                        _exit(4);
                }
            },
            delay(random));
        // Each committed save wrote one row to each file: the counts never differ.
        const qint64 invoices = rows("FrasOUT.mdb");
        EXPECT_EQ(rows("tesorer.mdb"), invoices) << "round " << round;
        EXPECT_EQ(rows("cartera.mdb"), invoices) << "round " << round;
    }
    EXPECT_GT(rows("FrasOUT.mdb"), 1) << "no save was committed before the kills";
}

TEST_F(AttachTest, ReadOnlyFileRefusesWritesAndJoinsInQueries)
{
    makeThree();
    Database db = Database::open(file("FrasOUT.mdb"));
    db.attach(file("cartera.mdb"), QStringLiteral("car"), AttachMode::ReadOnly);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM main.t JOIN car.t USING (k)")).toLong(), 1);
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM car.t")), dao::Error);
    db.detach(QStringLiteral("car"));
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT count(*) FROM car.t")), dao::Error);
    EXPECT_EQ(rows("cartera.mdb"), 1);
}

TEST_F(AttachTest, RefusesMissingFilesOtherFilesAndNamesThatAreNotPlain)
{
    makeThree();
    Database db = Database::open(file("FrasOUT.mdb"));
    EXPECT_THROW(db.attach(file("gest.mdb"), QStringLiteral("g")), dao::Error);
    EXPECT_FALSE(fs::exists(file("gest.mdb"))) << "a missing file must not be created";

    {
        std::FILE *f = std::fopen(file("notes.mdb").c_str(), "wb");
        std::fputs("not a database, just some text long enough to be read as a header....................", f);
        std::fclose(f);
    }
    try {
        db.attach(file("notes.mdb"), QStringLiteral("n"));
        FAIL() << "a file that is no database was attached";
    } catch (const dao::Error &e) {
        EXPECT_EQ(e.file().filename(), "notes.mdb");
    }
    // The failed attach let the alias go: it can be used again.
    db.attach(file("cartera.mdb"), QStringLiteral("n"));

    for (const char *alias : {"x; DROP TABLE t", "a b", "", "1abc", "\"q\""})
        EXPECT_THROW(db.attach(file("tesorer.mdb"), QString::fromUtf8(alias)), dao::Error) << alias;
    EXPECT_EQ(rows("FrasOUT.mdb"), 1);
}

TEST_F(AttachTest, PathsWithUriCharactersOpenTheRightFile)
{
    fs::create_directories(file("a?b#c%20d"));
    const fs::path odd = file("a?b#c%20d") / "fact año.mdb";
    {
        Database db = Database::create(odd);
        db.execute(QStringLiteral("CREATE TABLE t(v)"));
        db.execute(QStringLiteral("INSERT INTO t VALUES (7)"));
    }
    makeThree();
    Database db = Database::open(file("FrasOUT.mdb"));
    db.attach(odd, QStringLiteral("f"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT v FROM f.t")).toLong(), 7);
    Database direct = Database::open(odd);
    EXPECT_EQ(direct.scalar(QStringLiteral("SELECT v FROM t")).toLong(), 7);
}

} // namespace
