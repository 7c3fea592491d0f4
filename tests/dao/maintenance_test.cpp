#include "dao_fixture.h"

#include "platform/dao/maintenance.h"

#include <QFile>

#include <sqlite3.h>

#include <fstream>

using namespace dao;
using daotest::DaoTest;
namespace fs = std::filesystem;

namespace {

void fill(Database &db, int rows)
{
    Transaction t(db);
    Statement ins = db.prepare(QStringLiteral("INSERT INTO FrasOut (NumFra, NomClient, Total) VALUES (?, ?, ?)"));
    for (int i = 0; i < rows; ++i)
        ins.bind({QString::number(i), QStringLiteral("Cliente %1").arg(i), text::Currency::fromUnits(i)}).execute();
    t.commit();
}

TEST_F(DaoTest, CompactKeepsEveryRowAndShrinksTheFile)
{
    {
        Database db = makeInvoices();
        fill(db, 3000);
        db.execute(QStringLiteral("DELETE FROM FrasOut WHERE Ordre > 1000"));
    }
    const auto before = fs::file_size(file("FrasOUT.mdb"));
    compactInPlace(file("frasout.mdb"), "FrasOUT.mdN");
    EXPECT_LT(fs::file_size(file("FrasOUT.mdb")), before);
    EXPECT_FALSE(fs::exists(file("FrasOUT.mdN")));
    Database db = Database::open(file("FrasOUT.mdb"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong(), 1000);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT sum(Total) FROM FrasOut")).toCurrency(), text::Currency::fromUnits(499500));
    EXPECT_EQ(db.indexes(QStringLiteral("FrasOut")), daotest::invoiceTable().indexes);
    db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra) VALUES ('n')"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Ordre FROM FrasOut WHERE NumFra = 'n'")).toLong(),
        3001); // numbering not reused
}

TEST_F(DaoTest, CompactRefusesAnExistingTargetAndAFailureKeepsTheOriginal)
{
    makeInvoices();
    std::ofstream(file("copy.mdb")) << "x";
    EXPECT_THROW(compactDatabase(file("FrasOUT.mdb"), file("copy.mdb")), Error);

    const auto bad = file("Comptes.mdb");
    std::ofstream(bad, std::ios::binary) << std::string(4096, '\x07');
    EXPECT_THROW(compactInPlace(bad, "Comptes.mdN"), Error);
    EXPECT_EQ(fs::file_size(bad), 4096u);
    EXPECT_FALSE(fs::exists(file("Comptes.mdN")));
}

TEST_F(DaoTest, RepairRebuildsADamagedFileAndReportsIt)
{
    {
        Database db = makeInvoices();
        fill(db, 2000);
    }
    EXPECT_TRUE(checkDatabase(file("FrasOUT.mdb")).ok);
    EXPECT_FALSE(repairDatabase(file("FrasOUT.mdb")).wasDamaged);

    // Damage: drop an index from the schema behind the engine's back, leaving its pages orphaned.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(file("FrasOUT.mdb").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE name='FrasOut.NomClient';",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);

    const IntegrityReport damaged = checkDatabase(file("FrasOUT.mdb"));
    EXPECT_FALSE(damaged.ok);
    EXPECT_FALSE(damaged.problems.isEmpty());
    const RepairResult r = repairDatabase(file("FrasOUT.mdb"));
    EXPECT_TRUE(r.wasDamaged);
    EXPECT_TRUE(r.repaired);
    EXPECT_TRUE(checkDatabase(file("FrasOUT.mdb")).ok);
    EXPECT_TRUE(fs::exists(file("FrasOUT.mdb.damaged")));
    EXPECT_EQ(
        Database::open(file("FrasOUT.mdb")).scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong(), 2000);
}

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

} // namespace
