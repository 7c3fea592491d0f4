/*
 * Runs compaction, checking and repair on real SQLite files and compares what is on disk before
 * and after. The tests share a few helpers: one fills the invoice table, two take pictures of a
 * file, as ordered rows or as raw bytes, and one damages it through the SQLite C API. Databases
 * are filled in an inner block, so that their connection is closed before the file is measured,
 * damaged or compacted. The kill tests run the work in a forked child and judge only the files it
 * leaves behind, since nothing in the child's memory comes back.
 */
#include "dao_fixture.h"
#include "kill_at_step.h"

#include "platform/dao/maintenance.h"

#include <QFile>

#include <sqlite3.h>

#include <fstream>
#include <sstream>

using namespace dao;
using daotest::DaoTest;
namespace fs = std::filesystem;

namespace {

// One prepared statement is bound again for each row, inside a single transaction. NumFra and
// Total count from 0 while Ordre is numbered by the engine from 1, so in a fresh table the row
// with Ordre 1000 has Total 999.
void fill(Database &db, int rows)
{
    Transaction t(db);
    Statement ins = db.prepare(QStringLiteral("INSERT INTO FrasOut (NumFra, NomClient, Total) VALUES (?, ?, ?)"));
    for (int i = 0; i < rows; ++i)
        ins.bind({QString::number(i), QStringLiteral("Cliente %1").arg(i), text::Currency::fromUnits(i)}).execute();
    t.commit();
}

// Every row of the invoice table, in order, one a line.
std::string invoiceRows(const fs::path &f)
{
    Database db = Database::open(f);
    // The fixed order makes two results comparable as plain strings, wherever a compaction or a
    // repair has put the rows in the file.
    Recordset rs
        = db.openRecordset(QStringLiteral("SELECT Ordre, NumFra, NomClient, Total FROM FrasOut ORDER BY Ordre"));
    std::string out;
    for (; !rs.eof(); rs.moveNext())
        out += rs.field(0).toString().toStdString() + "|" + rs.field(1).toString().toStdString() + "|"
            + rs.field(2).toString().toStdString() + "|" + rs.field(3).toString().toStdString() + "\n";
    return out;
}

// A missing file and an empty one both give an empty string, so callers that care check existence
// or size apart.
std::string bytesOf(const fs::path &f)
{
    std::ifstream in(f, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Damage the engine can rebuild: an index dropped behind its back, its pages orphaned.
void dropIndexBehindItsBack(const fs::path &f, const char *index = "FrasOut.NomClient")
{
    sqlite3 *raw = nullptr;
    // ASSERT macros return from the function they stand in, which must therefore be void; the
    // calling test goes on.
    ASSERT_EQ(sqlite3_open(f.c_str(), &raw), SQLITE_OK);
    // With writable_schema on, SQLite lets the schema table be edited like any other. Deleting the
    // index's row frees none of its pages: they stay in the file with nothing pointing at them,
    // which an integrity check reports, while the table's own rows are untouched. The name is put
    // between single quotes as it is, so it must contain none.
    const std::string sql
        = std::string("PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE name='") + index + "';";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

TEST_F(DaoTest, CompactKeepsEveryRowAndShrinksTheFile)
{
    {
        Database db = makeInvoices();
        fill(db, 3000);
        // 2000 of the 3000 rows go, which leaves the compaction space to give back.
        db.execute(QStringLiteral("DELETE FROM FrasOut WHERE Ordre > 1000"));
    }
    const auto before = fs::file_size(file("FrasOUT.mdb"));
    // The name is given in another case than the file's own, yet it is FrasOUT.mdb that must come
    // out smaller.
    compactInPlace(file("frasout.mdb"), "FrasOUT.mdN");
    EXPECT_LT(fs::file_size(file("FrasOUT.mdb")), before);
    EXPECT_FALSE(fs::exists(file("FrasOUT.mdN")));
    Database db = Database::open(file("FrasOUT.mdb"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong(), 1000);
    // The rows left have Totals 0 to 999, and 999 * 1000 / 2 = 499500.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT sum(Total) FROM FrasOut")).toCurrency(), text::Currency::fromUnits(499500));
    EXPECT_EQ(db.indexes(QStringLiteral("FrasOut")), daotest::invoiceTable().indexes);
    // The highest Ordre left is 1000, so a compaction that lost the counter would number this row
    // 1001.
    db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra) VALUES ('n')"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Ordre FROM FrasOut WHERE NumFra = 'n'")).toLong(),
        3001); // numbering not reused
}

TEST_F(DaoTest, CompactRefusesAnExistingTargetAndAFailureKeepsTheOriginal)
{
    makeInvoices();
    // The stream is a temporary, closed at the end of the statement, so the file is on disk before
    // the compaction looks for its target.
    std::ofstream(file("copy.mdb")) << "x";
    EXPECT_THROW(compactDatabase(file("FrasOUT.mdb"), file("copy.mdb")), Error);

    const auto bad = file("Comptes.mdb");
    // A SQLite file starts with a fixed header text, which this filler lacks, so the compaction
    // has to fail on its source. It must then leave both the source and the folder as they were.
    std::ofstream(bad, std::ios::binary) << std::string(4096, '\x07');
    EXPECT_THROW(compactInPlace(bad, "Comptes.mdN"), Error);
    EXPECT_EQ(fs::file_size(bad), 4096u);
    EXPECT_FALSE(fs::exists(file("Comptes.mdN")));
}

// A compacted copy holds every row and no free page, whether the file had
// some (the engine writes it afresh) or none (its bytes are copied); a file
// found damaged leaves no copy.
TEST_F(DaoTest, ACompactedCopyHoldsEveryRowAndNoFreePage)
{
    const struct {
        const char *what;
        bool freePages;
        bool damaged;
    } cases[] = {{"free pages", true, false}, {"none free", false, false}, {"damaged", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // fs::remove does not fail on a missing file, so the first round passes here too. The copy
        // has to go because compactDatabase refuses a target that exists.
        fs::remove(file("FrasOUT.mdb"));
        fs::remove(file("copy.mdb"));
        {
            Database db = makeInvoices();
            fill(db, 3000);
            if (c.freePages)
                db.execute(QStringLiteral("DELETE FROM FrasOut WHERE Ordre > 1000"));
        }
        if (c.damaged)
            dropIndexBehindItsBack(file("FrasOUT.mdb"));
        // No rows are read from the damaged file; its round ends in an error and compares bytes
        // only.
        const std::string rows = c.damaged ? std::string() : invoiceRows(file("FrasOUT.mdb"));
        // Taken after the damage, so that the last check of the round holds for the damaged source
        // as well.
        const std::string bytes = bytesOf(file("FrasOUT.mdb"));
        if (c.damaged) {
            EXPECT_THROW(compactDatabase(file("FrasOUT.mdb"), file("copy.mdb")), Error);
            EXPECT_FALSE(fs::exists(file("copy.mdb")));
        } else {
            compactDatabase(file("FrasOUT.mdb"), file("copy.mdb"));
            EXPECT_EQ(invoiceRows(file("copy.mdb")), rows);
            Database copy = Database::open(file("copy.mdb"));
            EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA freelist_count")).toLong(), 0);
            EXPECT_EQ(copy.indexes(QStringLiteral("FrasOut")), daotest::invoiceTable().indexes);
            // With free pages the copy must be strictly smaller. Without them it may be as large
            // as the source but no larger, which the + 1 expresses with the same comparison.
            EXPECT_LT(fs::file_size(file("copy.mdb")), c.freePages ? bytes.size() : bytes.size() + 1);
        }
        EXPECT_EQ(bytesOf(file("FrasOUT.mdb")), bytes); // the source as it was
    }
}

TEST_F(DaoTest, RepairRebuildsADamagedFileAndReportsIt)
{
    {
        Database db = makeInvoices();
        fill(db, 2000);
    }
    EXPECT_TRUE(checkDatabase(file("FrasOUT.mdb")).ok);
    EXPECT_FALSE(repairDatabase(file("FrasOUT.mdb")).wasDamaged);

    dropIndexBehindItsBack(file("FrasOUT.mdb"));

    const IntegrityReport damaged = checkDatabase(file("FrasOUT.mdb"));
    EXPECT_FALSE(damaged.ok);
    EXPECT_FALSE(damaged.problems.isEmpty());
    const RepairResult r = repairDatabase(file("FrasOUT.mdb"));
    EXPECT_TRUE(r.wasDamaged);
    EXPECT_TRUE(r.repaired);
    EXPECT_TRUE(checkDatabase(file("FrasOUT.mdb")).ok);
    EXPECT_EQ(r.kept, file("FrasOUT.mdb.damaged"));
    // What is kept is the file as it was found, so it must still fail the check.
    EXPECT_FALSE(checkDatabase(r.kept).ok);
    EXPECT_EQ(
        Database::open(file("FrasOUT.mdb")).scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong(), 2000);

    // Damaged again: the earlier damaged copy stays as it was, this one beside it.
    const std::string first = bytesOf(r.kept);
    // Another index is dropped this time, one that the first repair must have brought through.
    dropIndexBehindItsBack(file("FrasOUT.mdb"), "FrasOut.Ordre");
    const RepairResult again = repairDatabase(file("FrasOUT.mdb"));
    EXPECT_TRUE(again.repaired);
    EXPECT_EQ(again.kept, file("FrasOUT.mdb.2.damaged"));
    EXPECT_EQ(bytesOf(r.kept), first);
    EXPECT_FALSE(fs::exists(repairTemporary(file("FrasOUT.mdb"))));
}

// There is nothing to rebuild from here: the result reports damage and its problems but no repair,
// and the file keeps its size.
TEST_F(DaoTest, RepairOfAFileThatIsNoDatabaseLeavesIt)
{
    const auto p = file("gest.mdb");
    std::ofstream(p, std::ios::binary) << std::string(5000, 'z');
    const RepairResult r = repairDatabase(p);
    EXPECT_TRUE(r.wasDamaged);
    EXPECT_FALSE(r.repaired);
    EXPECT_FALSE(r.problems.isEmpty());
    EXPECT_EQ(fs::file_size(p), 5000u);
}

// The marks the program keeps in a file's header (its layout, what the
// company's record knows it by) are the file's after its compaction.
TEST_F(DaoTest, CompactKeepsTheMarksOfTheHeader)
{
    {
        Database db = makeInvoices();
        fill(db, 10);
        db.execute(QStringLiteral("PRAGMA application_id = 471142"));
        ASSERT_TRUE(db.setLayoutMark(7));
    }
    compactInPlace(file("FrasOUT.mdb"), "FrasOUT.mdN");
    Database db = Database::open(file("FrasOUT.mdb"));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA application_id")).toLong(), 471142);
    // The layout mark is read back through user_version, the header field it is kept in.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toLong(), 7);
}

// What an earlier run may have left under the temporary's name: the
// program's own copy (signed beside it) or an empty file go, and the
// compaction runs; another's file, a copy of the program's among them (the
// sign names the file it was written for, not its copies), or a link, stops
// it before it writes, and stays as it was.
TEST_F(DaoTest, ATemporaryIsRemovedOnlyWhereTheProgramMadeIt)
{
    {
        Database db = makeInvoices();
        fill(db, 200);
    }
    const fs::path database = file("FrasOUT.mdb");
    const fs::path temporary = file("FrasOUT.mdN");
    const std::string rows = invoiceRows(database);
    // A run killed once its copy was written: the program's own temporary.
    const auto leftByAKilledRun = [&] {
        // Kills at later and later steps until one leaves a temporary with content. An earlier
        // kill may leave none or an empty one, which the next run has to cope with. A run that
        // ends without being killed fails the assertion.
        for (int step = 1; step < 10; ++step) {
            ASSERT_TRUE(killtest::killedAt(step, [&] { compactInPlace(database, temporary.filename()); }));
            if (fs::exists(temporary) && fs::file_size(temporary) > 0)
                return;
        }
        FAIL() << "no run left its copy";
    };
    struct Case {
        const char *what;
        std::function<void()> leave;
        TemporaryState state;
    };
    const Case cases[] = {
        {"the program's copy", leftByAKilledRun, TemporaryState::Ours},
        {"an empty file", [&] { std::ofstream(temporary, std::ios::binary); }, TemporaryState::Empty},
        {"another's file", [&] { std::ofstream(temporary, std::ios::binary) << "notas de Begoña"; },
            TemporaryState::Foreign},
        {"a copy of the program's copy",
            [&] {
                // Content, name and the sign beside it are those of the first case; only the file
                // itself is another, and that alone must make it foreign.
                leftByAKilledRun();
                fs::copy_file(temporary, file("aside"));
                fs::remove(temporary);
                fs::rename(file("aside"), temporary);
            },
            TemporaryState::Foreign},
        {"a link", [&] { fs::create_symlink(database, temporary); }, TemporaryState::Foreign},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.leave();
        ASSERT_EQ(temporaryState(temporary), c.state);
        // Reading through the link would give the bytes of the database, so a link is checked only
        // for still being there.
        const std::string left = fs::is_symlink(temporary) ? std::string() : bytesOf(temporary);
        if (c.state == TemporaryState::Foreign) {
            EXPECT_THROW(compactInPlace(database, temporary.filename()), Error);
            // symlink_status looks at the link itself, where a plain exists would follow it to the
            // database.
            EXPECT_TRUE(fs::exists(fs::symlink_status(temporary)));
            if (!fs::is_symlink(temporary)) {
                EXPECT_EQ(bytesOf(temporary), left);
            }
            // Clears the name for the next case; on a link this removes the link and not the
            // database.
            fs::remove(temporary);
        } else {
            compactInPlace(database, temporary.filename());
            EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
            EXPECT_FALSE(fs::exists(temporarySign(temporary)));
        }
        // For the link this also shows that nothing was written through it into the database.
        EXPECT_EQ(invoiceRows(database), rows);
    }
}

// A compaction killed at every step, and a repair: the file is whole each
// time, as it was or as it is after, and what the kill left the next run
// clears.
TEST_F(DaoTest, ACompactionOrRepairKilledAtAnyStepLeavesTheFileWhole)
{
    {
        Database db = makeInvoices();
        fill(db, 2000);
        db.execute(QStringLiteral("DELETE FROM FrasOut WHERE Ordre % 2 = 0"));
    }
    const fs::path database = file("FrasOUT.mdb");
    const std::string rows = invoiceRows(database);
    // The size tells the two states apart below: the same size means the original is still in
    // place, another means the compacted file has replaced it. This works only because the
    // deletion above left space to reclaim.
    const auto size = fs::file_size(database);
    bool before = false, after = false;
    int step = 1;
    for (bool killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        killed = killtest::killedAt(step, [&] { compactInPlace(database, "FrasOUT.mdN"); });
        EXPECT_TRUE(checkDatabase(database).ok);
        EXPECT_EQ(invoiceRows(database), rows);
        (fs::file_size(database) == size ? before : after) = true;
        // A leftover judged foreign would make every later run refuse to start.
        EXPECT_NE(temporaryState(file("FrasOUT.mdN")), TemporaryState::Foreign);
        // The next run begins where this one ended.
        if (after)
            break;
    }
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
    compactInPlace(database, "FrasOUT.mdN");
    EXPECT_FALSE(fs::exists(file("FrasOUT.mdN")));
    EXPECT_FALSE(fs::exists(temporarySign(file("FrasOUT.mdN"))));

    dropIndexBehindItsBack(database);
    const std::string damaged = bytesOf(database);
    before = after = false;
    step = 1;
    for (bool killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        killed = killtest::killedAt(step, [&] {
            // A failed expectation in the child would be lost with its process, so the exit status
            // carries the result and killedAt reports it.
            if (!repairDatabase(database).repaired)
                _exit(3);
        });
        // Any change of the bytes counts as repaired, so a half-written file would land here and
        // fail the check below.
        const bool repaired = bytesOf(database) != damaged;
        (repaired ? after : before) = true;
        if (repaired) {
            EXPECT_TRUE(checkDatabase(database).ok);
        }
        // The rows can be read in either state, because the damage touches only an index.
        EXPECT_EQ(invoiceRows(database), rows);
        EXPECT_NE(temporaryState(repairTemporary(database)), TemporaryState::Foreign);
        if (!repaired)
            continue;
        // The kill came after the repaired file took its place, so the damaged one is put back to
        // give the next step something to repair. After a run that was not killed the repaired
        // file stays, for the checks at the end.
        if (killed) {
            fs::remove(database);
            fs::rename(fs::path(database.string() + ".damaged"), database);
        }
        // With no earlier damaged copy about, the next one gets the plain name that the rename
        // above relies on, not a numbered one.
        for (const fs::directory_entry &e : fs::directory_iterator(file("")))
            if (e.path().extension() == ".damaged")
                fs::remove(e.path());
    }
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
    EXPECT_TRUE(checkDatabase(database).ok);
    EXPECT_FALSE(fs::exists(repairTemporary(database)));
    EXPECT_FALSE(fs::exists(temporarySign(repairTemporary(database))));
}

} // namespace
