// Several files on one connection: one transaction writes all of them or none,
// also when the process dies in the middle.
#include "dao_fixture.h"

#include "platform/dao/connection.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

using namespace daotest;
using dao::AttachMode;
using dao::Database;
using dao::Value;
namespace fs = std::filesystem;

class AttachTest : public DaoTest {
protected:
    Database openThree()
    {
        Database db = Database::open(file("FrasOUT.mdb"));
        db.attach(file("tesorer.mdb"), QStringLiteral("tes"));
        db.attach(file("cartera.mdb"), QStringLiteral("car"));
        return db;
    }
    // A child killed in the middle of a transaction that wrote to two of the
    // three files, before the statement on the third.
    void killHalfWritten();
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

// Runs fn in a child process, waits until it writes to the pipe, kills it
// with SIGKILL after delay, and waits for it.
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
    if (signalled && delayMicros > 0)
        usleep(static_cast<useconds_t>(delayMicros));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(pipeFds[0]);
    ASSERT_TRUE(signalled) << "the child ended before its signal";
}

void AttachTest::killHalfWritten()
{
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
}

TEST_F(AttachTest, ProcessKilledBetweenStatementsLeavesEveryFileAsItWas)
{
    makeThree();
    killHalfWritten();
    for (const char *name : {"FrasOUT.mdb", "tesorer.mdb", "cartera.mdb"})
        EXPECT_EQ(rows(name), 1) << name;
}

// A reader opening a file that a killed program left half-written (its
// journal still there) reads it as it was before, read-only or attached so.
TEST_F(AttachTest, AReaderOfFilesLeftHalfWrittenReadsThemAsTheyWere)
{
    makeThree();
    killHalfWritten();
    Database db = Database::open(file("FrasOUT.mdb"), dao::OpenMode::ReadOnly);
    db.attach(file("tesorer.mdb"), QStringLiteral("tes"), AttachMode::ReadOnly);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM main.t")).toLong(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tes.t")).toLong(), 1);
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM main.t")), dao::Error);
}

TEST_F(AttachTest, ProcessKilledWhileCommittingNeverLeavesFilesApart)
{
    makeThree();
    std::mt19937 random(12345);
    // A commit over three files syncs each journal, the super-journal and each
    // file: tens of milliseconds on a slow disk. The kill falls at a random
    // point of the saves that follow the child's first commit.
    std::uniform_int_distribution<int> delay(0, 40000);
    for (int round = 0; round < 12; ++round) {
        killChild(
            [this](int signalFd) {
                Database db = openThree();
                for (bool first = true;; first = false) {
                    dao::Transaction t(db);
                    for (const char *alias : {"main", "tes", "car"})
                        db.execute(QStringLiteral("INSERT INTO %1.t(v) VALUES ('row')").arg(QLatin1String(alias)));
                    t.commit();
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

TEST_F(AttachTest, AFileAnotherConnectionIsWritingFailsTheWholeTransactionOnceTheWaitRunsOut)
{
    makeThree();
    const int before = dao::busyTimeout();
    dao::setBusyTimeout(150);
    {
        Database other = Database::open(file("cartera.mdb"));
        other.execute(QStringLiteral("BEGIN IMMEDIATE"));
        Database db = openThree();
        const auto start = std::chrono::steady_clock::now();
        try {
            dao::Transaction t(db);
            ADD_FAILURE() << "a transaction began over a file another connection is writing";
        } catch (const dao::Error &e) {
            EXPECT_EQ(e.code() & 0xFF, SQLITE_BUSY) << e.what();
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150)) << "it did not wait";
        // Nothing stays open on the connection: the other files can be written.
        db.execute(QStringLiteral("INSERT INTO main.t(v) VALUES ('alone')"));
    }
    dao::setBusyTimeout(before);
    EXPECT_EQ(rows("FrasOUT.mdb"), 2);
    EXPECT_EQ(rows("cartera.mdb"), 1);
}

// A reader's transaction takes every file the connection holds now, also one
// attached after the connection's first read; and one detached since is no
// longer read.
TEST_F(AttachTest, AReaderTakesTheFilesTheConnectionHoldsNowEveryTime)
{
    makeThree();
    const int before = dao::busyTimeout();
    dao::setBusyTimeout(150);
    Database db = Database::open(file("FrasOUT.mdb"), dao::OpenMode::ReadOnly);
    dao::ReadTransaction(db).end();
    db.attach(file("cartera.mdb"), QStringLiteral("car"), AttachMode::ReadOnly);
    const auto commitsTo = [&](const char *name) {
        Database writer = Database::open(file(name));
        try {
            dao::Transaction t(writer);
            writer.execute(QStringLiteral("INSERT INTO t(v) VALUES ('meanwhile')"));
            t.commit();
            return true;
        } catch (const dao::Error &e) {
            EXPECT_EQ(e.code() & 0xFF, SQLITE_BUSY) << e.what();
            return false;
        }
    };
    {
        dao::ReadTransaction r(db);
        EXPECT_FALSE(commitsTo("cartera.mdb")) << "the file attached since was not read";
        r.end();
    }
    EXPECT_TRUE(commitsTo("cartera.mdb"));
    db.detach(QStringLiteral("car"));
    {
        dao::ReadTransaction r(db);
        EXPECT_TRUE(commitsTo("cartera.mdb"));
        EXPECT_FALSE(commitsTo("FrasOUT.mdb"));
        r.end();
    }
    dao::setBusyTimeout(before);
}

// The layout mark a file keeps in its header: read without opening the file
// as a database, 0 for a new file, for any other file and for none; set
// without waiting for a file another connection writes.
TEST_F(AttachTest, ALayoutMarkIsReadFromTheHeaderAndSetWithoutWaiting)
{
    makeThree();
    EXPECT_EQ(dao::layoutMarkOf(file("tesorer.mdb")), 0u);
    EXPECT_EQ(dao::layoutMarkOf(file("nada.mdb")), 0u);
    {
        std::ofstream(file("texto.mdb")) << std::string(200, 'x');
    }
    EXPECT_EQ(dao::layoutMarkOf(file("texto.mdb")), 0u);
    Database db = Database::open(file("tesorer.mdb"));
    {
        Database writer = Database::open(file("tesorer.mdb"));
        dao::Transaction t(writer);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(db.setLayoutMark(3));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "it waited";
    }
    EXPECT_EQ(dao::layoutMarkOf(file("tesorer.mdb")), 0u);
    EXPECT_TRUE(db.setLayoutMark(0x01020304));
    EXPECT_EQ(dao::layoutMarkOf(file("tesorer.mdb")), 0x01020304u);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toLong(), 0x01020304);
    EXPECT_EQ(rows("tesorer.mdb"), 1);
}

// Whether another program could take the file open as fd to write: not
// while a read lock of this one stands (SQLite's shared bytes).
bool anotherCouldWrite(int fd)
{
    const pid_t pid = fork();
    if (pid == 0) {
        struct flock lock { };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000002; // the first of SQLite's shared bytes
        lock.l_len = 510;
        _exit(::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A look at a file's header while a connection of this program reads it
// inside a transaction, by a single look and by one that keeps the file
// open between looks, also once the file it kept was moved over: the
// system's locks are the process's, and another descriptor of the file
// closed would let go the connection's lock, leaving another program free to
// write what the transaction reads.
TEST_F(AttachTest, ALookAtAHeaderKeepsTheLocksThisProgramsConnectionsHold)
{
    makeThree();
    const std::string path = file("tesorer.mdb").string();
    const std::vector<std::pair<const char *, std::function<bool()>>> looks {
        {"one look", [&] { return dao::headerOf(AT_FDCWD, path.c_str()).has_value(); }},
        {"kept", [&] { return dao::headerKept(path).has_value() && dao::headerKept(path).has_value(); }},
    };
    for (const auto &[name, look] : looks) {
        Database db = Database::open(file("tesorer.mdb"));
        dao::ReadTransaction read(db);
        EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toLong(), 0);
        const int fd = ::open(path.c_str(), O_RDONLY); // closed only at the end, as the locks may go with it
        ASSERT_TRUE(look()) << name;
        EXPECT_FALSE(anotherCouldWrite(fd)) << name << ": the read lock went with the look";
        read.end();
        ::close(fd);
    }
    // The file the kept look holds moved over while a connection reads it:
    // the look at the new file lets the old one go, not the connection's lock.
    Database db = Database::open(file("tesorer.mdb"));
    ASSERT_TRUE(dao::headerKept(path));
    dao::ReadTransaction read(db);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toLong(), 0);
    const int fd = ::open(path.c_str(), O_RDONLY);
    fs::copy_file(file("cartera.mdb"), file("nuevo.mdb"));
    fs::rename(file("nuevo.mdb"), path);
    ASSERT_TRUE(dao::headerKept(path));
    EXPECT_FALSE(anotherCouldWrite(fd)) << "the read lock went with the file let go";
    read.end();
    ::close(fd);
}

// The kept look reads what stands at the path at each look: a file copied
// over in place, one moved over, none.
TEST_F(AttachTest, AKeptLookReadsTheFileAtItsPathEachTime)
{
    makeThree();
    const fs::path path = file("tesorer.mdb");
    const auto markTo = [&](const fs::path &f, std::uint32_t mark) {
        Database db = Database::open(f);
        ASSERT_TRUE(db.setLayoutMark(mark));
    };
    markTo(path, 1);
    ASSERT_TRUE(dao::headerKept(path));
    EXPECT_EQ(dao::headerKept(path)->layoutMark, 1u);
    const ino_t first = dao::headerKept(path)->stamp.ino;

    markTo(file("cartera.mdb"), 2);
    fs::copy_file(file("cartera.mdb"), path, fs::copy_options::overwrite_existing);
    EXPECT_EQ(dao::headerKept(path)->layoutMark, 2u) << "copied over in place";
    EXPECT_EQ(dao::headerKept(path)->stamp.ino, first);

    markTo(file("FrasOUT.mdb"), 3);
    fs::rename(file("FrasOUT.mdb"), path);
    EXPECT_EQ(dao::headerKept(path)->layoutMark, 3u) << "moved over";
    EXPECT_NE(dao::headerKept(path)->stamp.ino, first);

    fs::remove(path);
    EXPECT_FALSE(dao::headerKept(path)) << "gone";
    {
        std::ofstream(path) << std::string(200, 'x');
    }
    EXPECT_FALSE(dao::headerKept(path)) << "no database";
}

// A transaction waiting for one of its files holds none of the others, so two
// programs taking their files in other orders never wait on each other; and it
// goes on as soon as the file is free, within the busy timeout.
TEST_F(AttachTest, AWaitingTransactionHoldsNoFileAndGoesOnWhenTheWriterEnds)
{
    makeThree();
    Database writer = Database::open(file("cartera.mdb"));
    writer.execute(QStringLiteral("BEGIN IMMEDIATE"));
    writer.execute(QStringLiteral("INSERT INTO t(v) VALUES ('receivable')"));

    std::atomic<bool> begun {false};
    std::thread waiting([&] {
        Database db = openThree(); // FrasOUT first, cartera last
        dao::Transaction t(db);
        begun = true;
        db.execute(QStringLiteral("INSERT INTO car.t(v) VALUES ('waited')"));
        t.commit();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(begun);
    {
        // Another program taking FrasOUT.mdb meanwhile is not held up: the
        // waiting one may hold it for the instant of each try, never for the
        // whole wait, which lasts until the writer ends below.
        Database third = Database::open(file("FrasOUT.mdb"));
        const int before = dao::busyTimeout();
        dao::setBusyTimeout(1000);
        dao::Transaction t(third);
        dao::setBusyTimeout(before);
        third.execute(QStringLiteral("INSERT INTO t(v) VALUES ('third')"));
        t.commit();
    }
    writer.execute(QStringLiteral("COMMIT"));
    waiting.join();
    EXPECT_TRUE(begun);
    EXPECT_EQ(rows("cartera.mdb"), 3);
    EXPECT_EQ(rows("FrasOUT.mdb"), 2);
}

// A connection kept between steps (another year's treasury) waits within
// the whole budget at each of its transactions: what its earlier ones
// waited, together more than one budget, is not held against the next.
TEST_F(AttachTest, AConnectionKeptBetweenStepsWaitsAFreshBudgetAtEachTransaction)
{
    makeThree();
    const int before = dao::busyTimeout();
    dao::setBusyTimeout(1000);
    Database kept = Database::open(file("tesorer.mdb"));
    Database other = Database::open(file("tesorer.mdb"));
    int waitedThrough = 0;
    for (int step = 0; step < 7; ++step) {
        other.execute(QStringLiteral("BEGIN IMMEDIATE"));
        std::thread ending([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            other.execute(QStringLiteral("COMMIT"));
        });
        try {
            dao::Transaction t(kept);
            kept.execute(QStringLiteral("INSERT INTO t(v) VALUES ('kept')"));
            t.commit();
            ++waitedThrough;
        } catch (const dao::Error &e) {
            ADD_FAILURE() << "step " << step << ": " << e.what();
        }
        ending.join();
    }
    dao::setBusyTimeout(before);
    EXPECT_EQ(waitedThrough, 7);
    EXPECT_EQ(rows("tesorer.mdb"), 8);
}

TEST_F(AttachTest, ReadOnlyFileRefusesWritesAndJoinsInQueries)
{
    makeThree();
    Database db = Database::open(file("FrasOUT.mdb"));
    db.attach(file("cartera.mdb"), QStringLiteral("car"), AttachMode::ReadOnly);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM main.t JOIN car.t USING (k)")).toLong(), 1);
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM car.t")), dao::Error);
    {
        // A writer's transaction only reads it.
        dao::Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO main.t(v) SELECT v FROM car.t"));
        t.commit();
    }
    db.detach(QStringLiteral("car"));
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT count(*) FROM car.t")), dao::Error);
    EXPECT_EQ(rows("cartera.mdb"), 1);
    EXPECT_EQ(rows("FrasOUT.mdb"), 2);
}

// A file attached read-only is only read by a writer's transaction: another
// program begins writing it meanwhile, and commits once the reader has ended.
TEST_F(AttachTest, AWritersTransactionOnlyReadsAReadOnlyFileAndLetsOthersWriteIt)
{
    makeThree();
    const int before = dao::busyTimeout();
    dao::setBusyTimeout(2000);
    Database reader = Database::open(file("FrasOUT.mdb"));
    reader.attach(file("cartera.mdb"), QStringLiteral("car"), AttachMode::ReadOnly);
    Database writer = Database::open(file("cartera.mdb"));
    dao::setBusyTimeout(before);

    dao::Transaction t(reader);
    sqlite3 *raw = reader.impl().c().db;
    EXPECT_EQ(sqlite3_txn_state(raw, "main"), SQLITE_TXN_WRITE);
    EXPECT_EQ(sqlite3_txn_state(raw, "car"), SQLITE_TXN_READ);
    reader.execute(QStringLiteral("INSERT INTO main.t(v) SELECT 'copied ' || v FROM car.t"));

    const auto start = std::chrono::steady_clock::now();
    dao::Transaction w(writer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "the writer waited";
    writer.execute(QStringLiteral("INSERT INTO t(v) VALUES ('receivable')"));
    std::thread ending([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t.commit();
    });
    w.commit(); // waits for the reader's end, within the writer's wait
    ending.join();
    EXPECT_EQ(rows("cartera.mdb"), 2);
    EXPECT_EQ(rows("FrasOUT.mdb"), 2);
}

// A reader takes all its files at one moment or none: while one of them is
// being written it holds none of the others, and it goes on once free.
TEST_F(AttachTest, AReaderTakesEveryFileTogetherAndHoldsNoneWhileItWaits)
{
    makeThree();
    Database writer = Database::open(file("cartera.mdb"));
    writer.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    writer.execute(QStringLiteral("INSERT INTO t(v) VALUES ('receivable')"));

    std::atomic<bool> begun {false};
    std::atomic<qint64> seen {0};
    std::thread reading([&] {
        Database db = Database::open(file("FrasOUT.mdb"), dao::OpenMode::ReadOnly);
        db.attach(file("tesorer.mdb"), QStringLiteral("tes"), AttachMode::ReadOnly);
        db.attach(file("cartera.mdb"), QStringLiteral("car"), AttachMode::ReadOnly);
        dao::ReadTransaction r(db);
        begun = true;
        seen = db.scalar(QStringLiteral("SELECT (SELECT count(*) FROM main.t) * 100 + (SELECT count(*) FROM "
                                        "tes.t) * 10 + (SELECT count(*) FROM car.t)"))
                   .toLong();
        r.end();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(begun);
    {
        // FrasOUT.mdb and tesorer.mdb are free to be committed meanwhile.
        Database other = Database::open(file("FrasOUT.mdb"));
        other.attach(file("tesorer.mdb"), QStringLiteral("tes"));
        dao::Transaction t(other);
        other.execute(QStringLiteral("INSERT INTO main.t(v) VALUES ('invoice')"));
        other.execute(QStringLiteral("INSERT INTO tes.t(v) VALUES ('movement')"));
        t.commit();
    }
    writer.execute(QStringLiteral("COMMIT"));
    reading.join();
    EXPECT_TRUE(begun);
    EXPECT_EQ(seen, 222);
}

// Two years' treasuries and the company's portfolio: a save of each year
// writes its own treasury and the portfolio and reads the other year's; a
// reopening of each year reads its own and the portfolio on one connection
// and the other year's on another. Four programs at once: none waits on
// another beyond a short while, and none runs out of its wait, because no
// step holds one connection's files while it waits for another's.
TEST_F(AttachTest, StepsOverSeveralConnectionsTakeEveryFileAtOnceAndNeverWaitOnEachOther)
{
    for (const char *name : {"2025.mdb", "2026.mdb", "cartera.mdb"}) {
        Database db = Database::create(file(name));
        db.execute(QStringLiteral("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT NOT NULL)"));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    const auto program = [&](const char *own, const char *other, bool saves) {
        int worstMillis = 0;
        for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
            const auto start = std::chrono::steady_clock::now();
            Database db = Database::open(file(own), saves ? dao::OpenMode::ReadWrite : dao::OpenMode::ReadOnly);
            db.attach(file("cartera.mdb"), QStringLiteral("car"), saves ? AttachMode::ReadWrite : AttachMode::ReadOnly);
            Database theirs = Database::open(file(other), dao::OpenMode::ReadOnly);
            if (saves) {
                dao::Transaction t(db, {&theirs});
                db.execute(QStringLiteral("INSERT INTO main.t(v) VALUES ('movement')"));
                db.execute(
                    QStringLiteral("INSERT INTO car.t(v) SELECT 'row' WHERE (SELECT count(*) FROM main.t) >= 0"));
                (void)theirs.scalar(QStringLiteral("SELECT count(*) FROM t"));
                t.commit();
            } else {
                dao::ReadTransaction r(db, {&theirs});
                (void)db.scalar(QStringLiteral("SELECT count(*) FROM main.t"));
                (void)db.scalar(QStringLiteral("SELECT count(*) FROM car.t"));
                // The other year read while the own files are held: a save
                // of that year committing meanwhile is what it must not wait on.
                (void)theirs.scalar(QStringLiteral("SELECT count(*) FROM t"));
                r.end();
            }
            worstMillis = std::max(worstMillis,
                static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                        .count()));
        }
        // Exit codes: 0 quick, 4 a step that took a second or more.
        _exit(worstMillis < 1000 ? 0 : 4);
    };
    std::vector<pid_t> children;
    for (const auto &[own, other, saves] : {std::tuple {"2025.mdb", "2026.mdb", true}, {"2026.mdb", "2025.mdb", true},
             {"2025.mdb", "2026.mdb", false}, {"2026.mdb", "2025.mdb", false}}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                program(own, other, saves);
            } catch (...) {
                _exit(3); // a step ran out of its wait, or failed
            }
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a program ended with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
            << " (3: failed or ran out of its wait, 4: a step took a second)";
    }
    EXPECT_GT(dao::Database::open(file("cartera.mdb")).scalar(QStringLiteral("SELECT count(*) FROM t")).toLong(), 10);
}

// Runs fn in a child process and waits until it writes to the pipe; the
// child's end is waited for by the returned function.
template <typename Fn> std::function<int()> startChild(Fn fn)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return [] { return -1; };
    const pid_t pid = fork();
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
    close(pipeFds[0]);
    return [pid, signalled] {
        int status = 0;
        waitpid(pid, &status, 0);
        return signalled && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
}

// Another program holds FrasOUT.mdb, then tesorer.mdb, then cartera.mdb, each
// for less than the wait, taking the next before letting the last go: a save
// meets it when opening, attaching and beginning. The waits add up to one
// budget for the whole save, not one for each step.
TEST_F(AttachTest, ASaveWaitsOneBudgetAcrossOpeningAttachingAndBeginning)
{
    makeThree();
    constexpr int budget = 300;
    const auto waitChild = startChild([this](int signalFd) {
        std::vector<Database> held;
        for (const char *name : {"FrasOUT.mdb", "tesorer.mdb", "cartera.mdb"}) {
            held.push_back(Database::open(file(name)));
            held.back().execute(QStringLiteral("BEGIN EXCLUSIVE"));
            if (held.size() == 1) {
                const char c = 'x';
                if (write(signalFd, &c, 1) != 1)
                    _exit(4);
            } else {
                held[held.size() - 2].execute(QStringLiteral("COMMIT"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(budget * 6 / 10));
        }
        held.back().execute(QStringLiteral("COMMIT"));
    });
    const int before = dao::busyTimeout();
    dao::setBusyTimeout(budget);
    const auto start = std::chrono::steady_clock::now();
    try {
        Database db = openThree();
        dao::Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO car.t(v) VALUES ('late')"));
        t.commit();
        ADD_FAILURE() << "the save waited more than its budget and went on";
    } catch (const dao::Error &e) {
        EXPECT_EQ(e.code() & 0xFF, SQLITE_BUSY) << e.what();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    dao::setBusyTimeout(before);
    EXPECT_GE(waited, std::chrono::milliseconds(budget)) << "it did not wait";
    EXPECT_LT(waited, std::chrono::milliseconds(2 * budget)) << "it waited a budget for each step";
    EXPECT_EQ(waitChild(), 0);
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
