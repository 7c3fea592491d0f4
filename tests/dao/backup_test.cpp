// Several files copied as they stood at one moment, while another process
// keeps writing all of them in one transaction at a time; the copies put in
// place as one set, and folders switched whole, whatever step a kill stops;
// super-journals removed only when no journal needs them.
#include "dao_fixture.h"

#include "kill_at_step.h"

#include "platform/dao/backup.h"

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace daotest;
using dao::Database;
namespace fs = std::filesystem;

// The writers in the tests below open the first as the main database and attach the other two to
// it, so one transaction spans all three.
const char *const kFiles[] = {"FrasOUT.mdb", "tesorer.mdb", "cartera.mdb"};

// Starts each test with three databases holding one empty table each and an empty folder for their
// copies. The tests mostly tell one state of a file from another by its number of rows.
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
    // Pairs each source with a target of the same name in the copy folder, source first. The list
    // is built anew on each call, so a test may add to its own.
    std::vector<dao::FileCopy> copies()
    {
        std::vector<dao::FileCopy> out;
        for (const char *name : kFiles)
            out.push_back({file(name), file("copy") / name});
        return out;
    }
    // Opens the file afresh on each call, so the count is what a program starting now would read.
    // Reading a file with a hot journal makes SQLite roll it back first, so a call may change the
    // files on disk.
    qint64 rows(const fs::path &f)
    {
        return Database::open(f).scalar(QStringLiteral("SELECT count(*) FROM t")).toLong();
    }
    // Where a set of copies waits before it is put in place. The tests expect it to be gone after
    // a copy that succeeds, one that fails, and one finished later.
    fs::path aside() const { return dao::copiesAside(file("")); }
};

// Each save by the child adds one row to each of the three files, so copies taken at one moment
// have equal counts. A file copied one save later than the others would show one row more.
TEST_F(BackupTest, EveryCopyHoldsTheSameSavesInEveryFileWhileAnotherProcessWrites)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipeFds[0]);
        // Nothing may leave this block by return or exception, or the child would go on running
        // the tests as a second copy of the parent. An error ends it with code 3, a failed write
        // to the pipe with 4.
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
                // One byte after the first commit tells the parent that each file has a row and
                // the writer is running. Later saves send nothing.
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
    // With the parent's write end closed, a child that dies before its first save makes the read
    // return 0 and the test fail, instead of blocking it.
    close(pipeFds[1]);
    char c = 0;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    close(pipeFds[0]);

    // Counts may repeat between rounds but may not go down: a later copy with fewer rows would
    // have lost saves that an earlier one held.
    qint64 last = 0;
    for (int round = 0; round < 5; ++round) {
        ASSERT_NO_THROW(dao::copyTogether(copies(), aside())) << "round " << round;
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
    // The writer loops until killed, so a normal exit means that it hit an error, code 3 or 4, and
    // the later rounds may have had no writer to compete with.
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: status " << status;
    EXPECT_GT(last, 0);
    // The copies must stand alone: no journal, log or half-written file may lie beside them.
    for (const fs::directory_entry &e : fs::directory_iterator(file("copy")))
        EXPECT_TRUE(e.path().extension() == ".mdb") << e.path();
    EXPECT_FALSE(fs::exists(aside()));
}

// The first copy holds 1 row in cartera.mdb and 0 in FrasOUT.mdb, and the sources then go to 2 and
// 1. After the failed copy the old counts, 1 and 0, must still be there.
TEST_F(BackupTest, AFailedCopyLeavesThePreviousOne)
{
    Database::open(file("cartera.mdb")).execute(QStringLiteral("INSERT INTO t(v) VALUES ('first')"));
    dao::copyTogether(copies(), aside());
    for (const char *name : kFiles)
        Database::open(file(name)).execute(QStringLiteral("INSERT INTO t(v) VALUES ('second')"));
    // A source that is no database fails the whole copy.
    std::vector<dao::FileCopy> list = copies();
    {
        // The inner block closes the stream, so the text is on disk before the copy reads it.
        std::ofstream junk(file("notes.mdb"));
        junk << "not a database, just some text long enough to be read as a header....................";
    }
    // The bad source comes last, so a copy that replaced its targets one by one would already have
    // changed the three good ones by the time it failed.
    list.push_back({file("notes.mdb"), file("copy") / "notes.mdb"});
    EXPECT_THROW(dao::copyTogether(list, aside()), dao::Error);
    EXPECT_FALSE(fs::exists(aside()));
    EXPECT_EQ(rows(file("copy") / "cartera.mdb"), 1);
    EXPECT_EQ(rows(file("copy") / "FrasOUT.mdb"), 0);
    for (const fs::directory_entry &e : fs::directory_iterator(file("copy")))
        EXPECT_TRUE(e.path().extension() == ".mdb") << e.path();

    EXPECT_TRUE(dao::isDatabaseFile(file("FrasOUT.mdb")));
    EXPECT_FALSE(dao::isDatabaseFile(file("notes.mdb")));
    EXPECT_FALSE(dao::isDatabaseFile(file("missing.mdb")));
}

// A file that cannot be opened gives an empty string, so two missing files would compare equal;
// the row count checked next to it rules that out.
std::string bytesOf(const fs::path &f)
{
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy is the database as last committed: a file with a rollback journal
// byte for byte, and one whose latest saves are still in its write-ahead
// log with them.
TEST_F(BackupTest, ACopyIsTheDatabaseAsLastCommitted)
{
    // 300 saves of 200 characters each, every one on its own opening, spread the table over many
    // pages. The letter runs from a to z and starts again: row 27 is b, as 27 % 26 is 1.
    for (int i = 0; i < 300; ++i)
        Database::open(file("FrasOUT.mdb"))
            .execute(QStringLiteral("INSERT INTO t(v) VALUES (?)"), {QString(200, QChar(u'a' + i % 26))});
    // This connection stays open during the copy, because closing the last one would move the log
    // into the database and delete it. With automatic checkpoints off, the new row is in the log
    // only.
    sqlite3 *logged = nullptr;
    ASSERT_EQ(sqlite3_open(file("cartera.mdb").c_str(), &logged), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(logged,
            "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; INSERT INTO t(v) VALUES ('en el registro');",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Checks the premise: without a log on disk the rest would prove nothing about saves still
    // held in one.
    ASSERT_TRUE(fs::exists(file("cartera.mdb-wal")));

    dao::copyDatabases(copies());
    sqlite3_close(logged);
    EXPECT_EQ(bytesOf(file("copy") / "FrasOUT.mdb"), bytesOf(file("FrasOUT.mdb")));
    EXPECT_EQ(rows(file("copy") / "FrasOUT.mdb"), 300);
    EXPECT_EQ(rows(file("copy") / "cartera.mdb"), 1);
    // The row counted above therefore came from the copied database itself and not from a log
    // copied beside it.
    EXPECT_FALSE(fs::exists(file("copy") / "cartera.mdb-wal"));
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> contentsOf(const fs::path &folder)
{
    std::map<std::string, std::string> out;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        // Keys are paths relative to the folder, so two folders can be compared whatever their
        // place. Directories get a marker in place of bytes, which makes an empty one count as a
        // difference too.
        out[fs::relative(e.path(), folder).string()]
            = e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "<dir>";
    }
    return out;
}

// Replaces what the file held. The temporary stream closes at the end of its statement, so the
// text is written when this returns.
void writeText(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST_F(BackupTest, AKillAtAnyStepLeavesThePreviousSetOrTheNewOneWhole)
{
    // The previous set has 1 row in each file and the sources then go to 2, so a count tells which
    // set a file belongs to.
    for (const char *name : kFiles)
        Database::open(file(name)).execute(QStringLiteral("INSERT INTO t(v) VALUES ('previous')"));
    dao::copyTogether(copies(), aside());
    fs::copy(file("copy"), file("previous"));
    for (const char *name : kFiles)
        Database::open(file(name)).execute(QStringLiteral("INSERT INTO t(v) VALUES ('new')"));

    bool previous = false, whole = false;
    int step = 1;
    // Runs the same copy again and again, killed one step later each time, until a run ends before
    // its step comes. That makes every step in between a stopping point.
    for (bool killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        // Each round starts from the previous set, or a copy completed in an earlier round would
        // pass for the result of this one.
        fs::remove_all(file("copy"));
        fs::copy(file("previous"), file("copy"));
        killed = killtest::killedAt(step, [&] {
            dao::FolderLock lock(file(""));
            dao::copyTogether(copies(), aside());
        });
        // What the next copy, or the next opening, finds first.
        {
            // The lock of a killed run went with its process, so it can be taken here. The work
            // left over is then either completed or dropped.
            dao::FolderLock lock(file(""));
            dao::finishCopies(aside());
        }
        EXPECT_FALSE(fs::exists(aside()));
        const qint64 n = rows(file("copy") / "FrasOUT.mdb");
        EXPECT_TRUE(n == 1 || n == 2) << n;
        // All three files must agree on the count; 1 in one and 2 in another would be a set put in
        // place only in part.
        for (const char *name : kFiles)
            EXPECT_EQ(rows(file("copy") / name), n) << name;
        (n == 1 ? previous : whole) = true;
    }
    // Kills before the set became the new one and after.
    EXPECT_TRUE(previous);
    EXPECT_TRUE(whole);
    // The counter also goes up after the last round, so the smallest value that passes, 7, means
    // six rounds, five of them killed.
    EXPECT_GT(step, 2 * std::size(kFiles));
}

TEST_F(BackupTest, AKillAtAnyStepOfASwitchLeavesTheFolderAsItWasOrAsItIsNow)
{
    const fs::path week = file("3");
    // Fills the new folder with three files, one in a subfolder, and marks a step after each, so
    // that a folder filled only in part is among the states tried.
    const auto fill = [](const fs::path &fresh) {
        for (const char *name : {"a.mdb", "2008/b.mdb", "c.cfg"}) {
            writeText(fresh / name, std::string("new ") + name);
            dao::copyStep();
        }
    };
    // Counts what a switch of folder 3 leaves beside it, such as .3.new or .3.old. The folder
    // itself has no leading dot and is not counted.
    const auto leftovers = [this] {
        int n = 0;
        for (const fs::directory_entry &e : fs::directory_iterator(file("")))
            n += e.path().filename().string().starts_with(".3");
        return n;
    };
    std::map<std::string, std::string> before;
    bool was = false, now = false;
    int step = 1;
    for (bool killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        fs::remove_all(week);
        writeText(week / "a.mdb", "old a");
        writeText(week / "2008" / "b.mdb", "old b");
        // Only the old content has this file, so it shows whether the folder was replaced whole or
        // the new files were merely written over the old.
        writeText(week / "2008" / "old.mdb", "old only");
        before = contentsOf(week);
        killed = killtest::killedAt(step, [&] {
            dao::FolderLock lock(file(""));
            dao::clearSwitches(file(""));
            dao::switchFolder(week, fill);
        });
        {
            dao::FolderLock lock(file(""));
            dao::clearSwitches(file(""));
        }
        EXPECT_EQ(leftovers(), 0);
        const std::map<std::string, std::string> after = contentsOf(week);
        // Anything other than the old content must be exactly the new: a mix of both, or a file
        // missing, fails the comparison below.
        if (after == before) {
            was = true;
        } else {
            now = true;
            EXPECT_EQ(after,
                (std::map<std::string, std::string> {{"2008", "<dir>"}, {"2008/b.mdb", "new 2008/b.mdb"},
                    {"a.mdb", "new a.mdb"}, {"c.cfg", "new c.cfg"}}));
        }
    }
    EXPECT_TRUE(was);
    EXPECT_TRUE(now);

    // A switch on a disk that cannot exchange moves the target aside first:
    // killed then, the target comes back.
    fs::rename(week, file(".3.old"));
    writeText(file(".3.new") / "a.mdb", "half");
    dao::clearSwitches(file(""));
    // The last round was not killed, so the folder moved aside held the new content. It must win
    // over the half-filled .3.new, whose a.mdb says half.
    EXPECT_EQ(contentsOf(week).at("a.mdb"), "new a.mdb");
    EXPECT_EQ(leftovers(), 0);
}

// The previous content goes whole, its links as links: what they lead to,
// and another name of a file it held, stay.
TEST_F(BackupTest, ASwitchRemovesThePreviousContentAndNothingItsLinksLeadTo)
{
    const fs::path week = file("4");
    const fs::path elsewhere = file("elsewhere");
    writeText(elsewhere / "kept.txt", "kept");
    writeText(elsewhere / "Núñez.cfg", "another name of it");
    writeText(week / "a.mdb", "old a");
    writeText(week / "2008" / "b.mdb", "old b");
    // A removal that followed this link would empty the folder it points to, and kept.txt would be
    // gone.
    fs::create_directory_symlink(elsewhere, week / "2008" / "folder-link");
    fs::create_symlink(elsewhere / "kept.txt", week / "file-link");
    // A hard link is the same file under a second name. Removing it here must drop this name only
    // and leave the bytes under the other.
    fs::create_hard_link(elsewhere / "Núñez.cfg", week / "Núñez.cfg");
    {
        dao::FolderLock lock(file(""));
        dao::clearSwitches(file(""));
        dao::switchFolder(week, [](const fs::path &fresh) { writeText(fresh / "a.mdb", "new a"); });
    }
    EXPECT_EQ(contentsOf(week), (std::map<std::string, std::string> {{"a.mdb", "new a"}}));
    EXPECT_EQ(contentsOf(elsewhere),
        (std::map<std::string, std::string> {{"Núñez.cfg", "another name of it"}, {"kept.txt", "kept"}}));
    for (const auto &e : fs::directory_iterator(file("")))
        EXPECT_FALSE(e.path().filename().string().starts_with(".4.")) << e.path();
}

// The child takes the lock and holds it for 300 ms; the parent asks for it meanwhile and must wait
// until the child ends.
TEST_F(BackupTest, OneProgramAtATimeHoldsTheCopiesOfAFolder)
{
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dao::FolderLock lock(file(""));
        // Sent only once the lock is held, so the parent cannot get in first and measure no wait
        // at all.
        const char c = 'x';
        if (write(held[1], &c, 1) != 1)
            _exit(4);
        usleep(300000);
        _exit(0); // the lock goes with the program
    }
    char c = 0;
    ASSERT_EQ(read(held[0], &c, 1), 1);
    const auto start = std::chrono::steady_clock::now();
    {
        dao::FolderLock lock(file(""));
        // The clock starts a little after the child's sleep may have begun, so 200 ms are asked
        // for and not the full 300.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(held[0]);
    close(held[1]);
}

// A default file system that kills the process at the n-th sync of a file:
// a save over several files stopped at every step of its commit.
sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs killingVfs;
const sqlite3_io_methods *realMethods = nullptr;
sqlite3_io_methods killingMethods;
// Counts down over the syncs of all files together; 1 kills at the first. It is set in the child
// after the fork, so the parent's value stays as it is.
int syncsBeforeKill = 0;

int killingSync(sqlite3_file *f, int flags)
{
    // The kill comes before the real sync. What was already written stays with the system and is
    // visible to other processes, so this stops the commit between two steps and does not imitate
    // a power cut.
    if (--syncsBeforeKill == 0)
        std::raise(SIGKILL);
    return realMethods->xSync(f, flags);
}

int killingOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    // The real file system gets itself as its first argument, not the copy. The file's memory is
    // large enough for it because the copy keeps the same szOsFile.
    const int rc = realVfs->xOpen(realVfs, name, f, flags, outFlags);
    if (rc == SQLITE_OK && f->pMethods) {
        realMethods = f->pMethods;
        // The method table is reached through a pointer to const, so it is copied and the file
        // pointed at the copy, with xSync alone replaced.
        killingMethods = *realMethods;
        killingMethods.xSync = killingSync;
        f->pMethods = &killingMethods;
    }
    return rc;
}

// Kills a save over three files at its first sync, then its second and so on, and after each kill
// asks for orphans to be removed before any file is opened again.
TEST_F(BackupTest, ASuperJournalGoesOnlyWhenNoJournalNeedsItAndNoProgramUsesIt)
{
    const fs::path folder = file("");
    const auto superJournals = [&] {
        int n = 0;
        for (const fs::directory_entry &e : fs::directory_iterator(folder))
            n += e.path().filename().string().find("-mj") != std::string::npos;
        return n;
    };
    bool kept = false, removed = false;
    for (int sync = 1;; ++sync) {
        SCOPED_TRACE(sync);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            realVfs = sqlite3_vfs_find(nullptr);
            killingVfs = *realVfs;
            killingVfs.zName = "killing";
            killingVfs.xOpen = killingOpen;
            // Registered as the default, so the open below uses it without naming it. This happens
            // in the child only; the parent keeps the normal file system.
            sqlite3_vfs_register(&killingVfs, 1);
            syncsBeforeKill = sync;
            sqlite3 *db = nullptr;
            if (sqlite3_open_v2(file("FrasOUT.mdb").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                _exit(3);
            // A transaction that writes to several attached files makes SQLite use a
            // super-journal, which each file's journal names. %Q quotes the paths as SQL strings.
            char *sql = sqlite3_mprintf("ATTACH %Q AS tes; ATTACH %Q AS car; BEGIN IMMEDIATE;"
                                        " INSERT INTO main.t(v) VALUES ('x'); INSERT INTO tes.t(v) VALUES ('x');"
                                        " INSERT INTO car.t(v) VALUES ('x'); COMMIT;",
                file("tesorer.mdb").c_str(), file("cartera.mdb").c_str());
            _exit(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 5);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status);
        // Codes 3 and 5 mean that the save itself failed, so the test stops there. Code 0 means
        // that there were fewer syncs than asked for, which ends the loop.
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;

        const int before = superJournals();
        // An age of zero lets even a super-journal made a moment ago go. This must run before the
        // rows are counted, since opening the files rolls back the journals that may still name
        // it.
        const std::vector<fs::path> gone = dao::removeOrphanSuperJournals({folder}, {folder}, std::chrono::seconds(0));
        if (before > 0)
            (gone.empty() ? kept : removed) = true;
        // Each file rolled back or not as its journal says: the save is in all three or in none.
        const qint64 n = rows(file("FrasOUT.mdb"));
        // SQLite takes a journal whose super-journal is missing for one of a finished commit and
        // does not roll it back. Removing one still needed could thus leave the save in some files
        // and not in others.
        EXPECT_EQ(rows(file("tesorer.mdb")), n);
        EXPECT_EQ(rows(file("cartera.mdb")), n);
        if (!killed)
            break;
    }
    // Killed before the journals named it, and after.
    EXPECT_TRUE(removed);
    EXPECT_TRUE(kept);

    // A recent one, or one whose file a program is writing, stays.
    const fs::path orphan = file("FrasOUT.mdb-mj0A1B2C9DE");
    // An empty file names no journal, so only its age and the use of FrasOUT.mdb can keep it. It
    // is new here and the limit is one hour.
    writeText(orphan, "");
    EXPECT_TRUE(dao::removeOrphanSuperJournals({folder}, {folder}, std::chrono::hours(1)).empty());
    // Two hours old is past the limit, so in the next check only the open transaction keeps it.
    // Once that has ended, the same call removes it and returns its path.
    fs::last_write_time(orphan, fs::file_time_type::clock::now() - std::chrono::hours(2));
    {
        Database writer = Database::open(file("FrasOUT.mdb"));
        dao::Transaction t(writer);
        EXPECT_TRUE(dao::removeOrphanSuperJournals({folder}, {folder}, std::chrono::hours(1)).empty());
    }
    EXPECT_EQ(
        dao::removeOrphanSuperJournals({folder}, {folder}, std::chrono::hours(1)), std::vector<fs::path> {orphan});
}

} // namespace
