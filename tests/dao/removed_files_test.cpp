// Files taken away from under their connections, as a fiscal year's deletion
// does: a transaction on a file deleted or replaced since it was opened
// writes nothing and makes nothing again; a step that holds the files
// exclusively keeps every other connection out until it ends; a folder in
// use is deleted by nobody.
#include "dao_fixture.h"

#include "platform/dao/backup.h"
#include "platform/dao/connection.h"
#include "platform/dao/folder_use.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace {

using namespace daotest;
using dao::Database;
namespace fs = std::filesystem;

class RemovedFilesTest : public DaoTest {
protected:
    void SetUp() override { makeThree(); }
    Database openThree()
    {
        Database db = Database::open(file("cartera.mdb"));
        db.attach(file("FrasOUT.mdb"), QStringLiteral("fra"));
        db.attach(file("tesorer.mdb"), QStringLiteral("tes"));
        return db;
    }
    // A writer's or a reader's transaction on db ends at its beginning as
    // gone, naming the file, and leaves the connection in no transaction.
    static void expectGone(Database &db, bool reader, const char *gone)
    {
        try {
            if (reader) {
                dao::ReadTransaction t(db);
            } else {
                dao::Transaction t(db);
            }
            ADD_FAILURE() << "the transaction began";
        } catch (const dao::Error &e) {
            EXPECT_EQ(dao::causeOf(e.code()), dao::Cause::Gone) << e.what();
            EXPECT_EQ(e.file().filename(), fs::path(gone));
        }
        EXPECT_TRUE(sqlite3_get_autocommit(db.impl().c().db));
    }
};

// Each way a file goes, for a writer's and a reader's transaction: it ends
// at its beginning, naming the file, and no file is made in its place.
TEST_F(RemovedFilesTest, AFileGoneSinceItWasOpenedEndsTheTransactionAtItsBeginning)
{
    struct Case {
        const char *what;
        const char *gone;
        std::function<void(const fs::path &)> takeAway;
    };
    const std::vector<Case> cases = {
        {"main file deleted", "cartera.mdb", [](const fs::path &f) { fs::remove(f); }},
        {"attached file deleted", "FrasOUT.mdb", [](const fs::path &f) { fs::remove(f); }},
        {"attached file replaced", "tesorer.mdb",
            [](const fs::path &f) {
                const fs::path fresh = f.parent_path() / "nuevo.mdb";
                Database::create(fresh).execute(QStringLiteral("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT)"));
                fs::rename(fresh, f);
            }},
    };
    for (const bool reader : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (reader ? ", reader" : ", writer"));
            makeThree();
            Database db = openThree();
            c.takeAway(file(c.gone));
            expectGone(db, reader, c.gone);
            // Nothing was written or made again.
            db.close();
            for (const char *name : {"FrasOUT.mdb", "tesorer.mdb", "cartera.mdb"}) {
                if (name != std::string(c.gone)) {
                    EXPECT_EQ(rows(name), 1) << name;
                }
            }
            if (std::string(c.what).ends_with("deleted")) {
                EXPECT_FALSE(fs::exists(file(c.gone)));
            } else {
                EXPECT_EQ(rows(c.gone), 0);
            }
        }
    }
}

// A file replaced by one that another connection is writing: the new file's
// journal beside the old connection's file looks like one a killed writer
// left. The transaction still ends as gone, naming the file, and the writer
// keeps its journal and its rollback.
TEST_F(RemovedFilesTest, AFileReplacedByOneBeingWrittenEndsTheTransactionAsGone)
{
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "reader" : "writer");
        makeThree();
        Database db = openThree();
        const fs::path fresh = file("nuevo.mdb");
        fs::remove(fresh);
        Database::create(fresh).execute(QStringLiteral("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT)"));
        fs::rename(fresh, file("tesorer.mdb"));
        Database writer = Database::open(file("tesorer.mdb"));
        // Unsynced, its journal reads at once as it does while a commit writes.
        writer.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        std::optional<dao::Transaction> writing(std::in_place, writer);
        writer.execute(QStringLiteral("INSERT INTO t(v) VALUES ('new')"));
        ASSERT_TRUE(fs::exists(file("tesorer.mdb-journal")));
        expectGone(db, reader, "tesorer.mdb");
        EXPECT_TRUE(fs::exists(file("tesorer.mdb-journal")));
        writing.reset(); // rolled back
        EXPECT_EQ(writer.scalar(QStringLiteral("SELECT count(*) FROM t")).toLong(), 0);
    }
}

// While the files are held no connection reads or writes them; a save that
// waited meanwhile finds them gone once they were removed, and writes
// nothing, not even into the file that is still there.
TEST_F(RemovedFilesTest, HeldFilesKeepEveryConnectionOutAndAWaitingSaveFindsThemGone)
{
    Database saving = openThree(); // opened before the hold, as a program already saving
    auto hold = std::make_unique<dao::ExclusiveFiles>(std::vector<fs::path> {file("FrasOUT.mdb"), file("tesorer.mdb")});

    std::atomic<bool> begun {false};
    int code = 0;
    std::thread waiting([&] {
        try {
            dao::Transaction t(saving);
            begun = true;
            saving.execute(QStringLiteral("INSERT INTO main.t(v) VALUES ('lost')"));
            saving.execute(QStringLiteral("INSERT INTO fra.t(v) VALUES ('lost')"));
            t.commit();
        } catch (const dao::Error &e) {
            code = e.code();
        }
    });
    const int before = dao::busyTimeout();
    dao::setBusyTimeout(200);
    try {
        Database::open(file("tesorer.mdb")); // not even read
        ADD_FAILURE() << "a held file was read";
    } catch (const dao::Error &e) {
        EXPECT_EQ(dao::causeOf(e.code()), dao::Cause::InUse) << e.what();
    }
    dao::setBusyTimeout(before);
    EXPECT_FALSE(begun);

    fs::remove(file("FrasOUT.mdb"));
    fs::remove(file("tesorer.mdb"));
    hold.reset();
    waiting.join();
    EXPECT_FALSE(begun);
    EXPECT_EQ(dao::causeOf(code), dao::Cause::Gone);
    EXPECT_EQ(rows("cartera.mdb"), 1);
    EXPECT_FALSE(fs::exists(file("FrasOUT.mdb")));
    EXPECT_FALSE(fs::exists(file("tesorer.mdb")));
}

// What the holder writes stays when it commits, and goes when it does not.
TEST_F(RemovedFilesTest, TheHolderWritesItsOwnChangeOrNone)
{
    for (const bool commit : {false, true}) {
        {
            dao::ExclusiveFiles hold({file("cartera.mdb"), file("FrasOUT.mdb")});
            hold.database(0).execute(QStringLiteral("DELETE FROM %1.t").arg(hold.schema(0)));
            hold.database(1).execute(QStringLiteral("INSERT INTO %1.t(v) VALUES ('x')").arg(hold.schema(1)));
            if (commit)
                hold.commit();
        }
        EXPECT_EQ(rows("cartera.mdb"), commit ? 0 : 1);
        EXPECT_EQ(rows("FrasOUT.mdb"), commit ? 2 : 1);
    }
}

TEST_F(RemovedFilesTest, AFolderInUseIsTakenAloneByNobody)
{
    using dao::FolderUse;
    const fs::path year = file("2009");
    fs::create_directory(year);
    {
        FolderUse::Taking a = FolderUse::take(year, FolderUse::Mode::Shared);
        FolderUse::Taking b = FolderUse::take(year, FolderUse::Mode::Shared);
        EXPECT_EQ(a.outcome, FolderUse::Outcome::Taken);
        EXPECT_EQ(b.outcome, FolderUse::Outcome::Taken);
        EXPECT_EQ(FolderUse::take(year, FolderUse::Mode::Exclusive).outcome, FolderUse::Outcome::HeldElsewhere);
        a.use.reset();
        EXPECT_EQ(FolderUse::take(year, FolderUse::Mode::Exclusive).outcome, FolderUse::Outcome::HeldElsewhere);
    }
    FolderUse::Taking alone = FolderUse::take(year, FolderUse::Mode::Exclusive);
    ASSERT_EQ(alone.outcome, FolderUse::Outcome::Taken);
    EXPECT_EQ(FolderUse::take(year, FolderUse::Mode::Shared).outcome, FolderUse::Outcome::HeldElsewhere);
    // Removed while held: nobody takes it any more, and nothing makes it again.
    fs::remove(year);
    alone.use.reset();
    EXPECT_EQ(FolderUse::take(year, FolderUse::Mode::Shared).outcome, FolderUse::Outcome::Missing);
    EXPECT_FALSE(fs::exists(year));
}

// A place held where no folder is: a folder put there meanwhile is taken by
// nobody else until the hold ends; the place of another name is free.
TEST_F(RemovedFilesTest, APlaceHeldKeepsOutAFolderPutThereMeanwhile)
{
    using dao::FolderUse;
    const fs::path year = file("2009");
    FolderUse::Taking place = FolderUse::takePlace(year, FolderUse::Mode::Exclusive);
    ASSERT_EQ(place.outcome, FolderUse::Outcome::Missing);
    ASSERT_TRUE(place.use);
    EXPECT_EQ(FolderUse::take(year, FolderUse::Mode::Shared).outcome, FolderUse::Outcome::HeldElsewhere);
    fs::create_directory(year);
    EXPECT_EQ(FolderUse::take(year, FolderUse::Mode::Shared).outcome, FolderUse::Outcome::HeldElsewhere);
    fs::create_directory(file("2010"));
    EXPECT_EQ(FolderUse::take(file("2010"), FolderUse::Mode::Exclusive).outcome, FolderUse::Outcome::Taken);
    place.use.reset();
    FolderUse::Taking open = FolderUse::take(year, FolderUse::Mode::Shared);
    ASSERT_EQ(open.outcome, FolderUse::Outcome::Taken);
    // Open, its folder moved away: its place is still held.
    fs::rename(year, file("2009 movido"));
    EXPECT_EQ(FolderUse::takePlace(year, FolderUse::Mode::Exclusive).outcome, FolderUse::Outcome::HeldElsewhere);
    // Taken alone while another shares it: refused, and the use shares it still.
    FolderUse::Taking other = FolderUse::take(file("2009 movido"), FolderUse::Mode::Shared);
    ASSERT_EQ(other.outcome, FolderUse::Outcome::Taken);
    EXPECT_FALSE(open.use->change(FolderUse::Mode::Exclusive));
    EXPECT_EQ(FolderUse::takePlace(year, FolderUse::Mode::Exclusive).outcome, FolderUse::Outcome::HeldElsewhere);
    other.use.reset();
    EXPECT_TRUE(open.use->change(FolderUse::Mode::Exclusive));
    EXPECT_EQ(FolderUse::takePlace(year, FolderUse::Mode::Shared).outcome, FolderUse::Outcome::HeldElsewhere);
}

} // namespace
