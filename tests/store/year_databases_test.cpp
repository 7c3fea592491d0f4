// The year's and the company's databases on one connection: every table under
// its file's alias whichever file is opened first, needed and optional files,
// and one transaction over files of both folders.
#include "store_fixture.h"

#include "store/treasury_db.h"
#include "store/upgrade.h"
#include "store/year_databases.h"
#include "tests/support/test_company.h"

using namespace store;
using storetest::StoreTest;
namespace fs = std::filesystem;

namespace {

const std::vector<DbFile> kAll {DbFile::gest, DbFile::Comptes, DbFile::FrasOUT, DbFile::FrasIN, DbFile::Supl,
    DbFile::LLibre, DbFile::tesorer, DbFile::cartera, DbFile::fact};

class YearDatabasesTest : public StoreTest {
protected:
    // A year as its first opening leaves it with both modules on, and its journal.
    void makeYear()
    {
        createYear();
        EXPECT_NO_FAILURES(Actualiza_Bases(context(true, true)));
        EXPECT_NO_FAILURES(Crea_LLibre(yearDir));
    }

    qint64 count(const fs::path &file, const char *table)
    {
        return dao::Database::open(file)
            .scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)))
            .toLong();
    }
};

DbFile fileOfLayout(const TableLayout &l)
{
    for (DbFile f : kAll)
        if (l.file.compare(QLatin1String(dbFileInfo(f).name), Qt::CaseInsensitive) == 0)
            return f;
    throw std::out_of_range(l.file.toStdString());
}

TEST_F(YearDatabasesTest, EveryTableIsReachedThroughItsFileWhicheverFileIsOpenedFirst)
{
    makeYear();
    EXPECT_NO_FAILURES(Crea_Movimientos_Extracto(context(true, true)));
    for (DbFile main : kAll) {
        SCOPED_TRACE(dbFileInfo(main).name);
        std::vector<DbFile> needed {main};
        for (DbFile f : kAll)
            if (f != main)
                needed.push_back(f);
        YearDatabases dbs = YearDatabases::open(context(true, true), needed);
        for (DbFile f : kAll) {
            EXPECT_TRUE(dbs.has(f));
            EXPECT_EQ(dbs.schema(f), f == main ? QStringLiteral("main") : QLatin1String(dbFileInfo(f).alias));
        }
        // Each table lives in one file only: under another file's name it would not be found.
        for (const TableLayout &l : tableLayouts()) {
            if (l.folder == Folder::Program)
                continue;
            const QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(dbs.table(fileOfLayout(l), l.table.name));
            EXPECT_NO_THROW(dbs.db().scalar(sql)) << sql.toStdString();
        }
    }
}

TEST_F(YearDatabasesTest, ANeededFileMustExistAnOptionalOneIsLeftOut)
{
    createYear();
    EXPECT_NO_FAILURES(Actualiza_Bases(context(false, false))); // no treasury, billing nor journal files
    for (DbFile missing : {DbFile::fact, DbFile::tesorer, DbFile::LLibre}) {
        const char *name = dbFileInfo(missing).name;
        SCOPED_TRACE(name);
        try {
            YearDatabases::open(context(false, false), {DbFile::gest, missing});
            ADD_FAILURE() << "opened without " << name;
        } catch (const dao::Error &e) {
            EXPECT_EQ(dao::causeOf(e.code()), dao::Cause::Missing) << e.what();
            EXPECT_EQ(e.file().filename(), name);
        }
        // Missing as the main file too.
        EXPECT_THROW(YearDatabases::open(context(false, false), {missing, DbFile::gest}), dao::Error);
    }

    // Names match without regard to case, as the older books spell them.
    fs::rename(yearFile("FrasOUT.mdb"), yearFile("FRASOUT.MDB"));
    YearDatabases dbs = YearDatabases::open(context(false, false), {DbFile::gest},
        {DbFile::FrasOUT, DbFile::Supl, DbFile::tesorer, DbFile::cartera, DbFile::fact, DbFile::gest});
    for (DbFile f : kAll)
        EXPECT_EQ(dbs.has(f), f == DbFile::gest || f == DbFile::FrasOUT || f == DbFile::Supl) << dbFileInfo(f).name;
    EXPECT_EQ(dbs.schema(DbFile::gest), QStringLiteral("main"));
    EXPECT_EQ(dbs.table(DbFile::FrasOUT, u"FrasOut"), QStringLiteral("frasout.FrasOut"));
    EXPECT_EQ(dbs.db().scalar(QStringLiteral("SELECT count(*) FROM frasout.FrasOut")).toLong(), 0);
    EXPECT_THROW(dbs.table(DbFile::tesorer, u"movimientos"), std::logic_error);
}

TEST_F(YearDatabasesTest, OneTransactionWritesYearAndCompanyFilesOrNone)
{
    makeYear();
    auto write = [&](const QString &nomClient, bool commit) {
        const testsupport::WrittenByHand byHand;
        YearDatabases dbs = YearDatabases::open(context(true, true), {DbFile::gest, DbFile::fact, DbFile::FrasOUT});
        dao::Database &db = dbs.db();
        dao::Transaction t(db);
        db.execute(
            QStringLiteral("INSERT INTO %1 (client, nom) VALUES (1, 'Ona')").arg(dbs.table(DbFile::gest, u"Clients")));
        db.execute(QStringLiteral("INSERT INTO %1 (Client, FormaPago) VALUES (1, 'Giro')")
                       .arg(dbs.table(DbFile::fact, u"comercial_clientes")));
        // NomClient refuses the empty text: the third file fails the step.
        db.execute(QStringLiteral("INSERT INTO %1 (Ordre, Client, NomClient) VALUES (1, 1, ?)")
                       .arg(dbs.table(DbFile::FrasOUT, u"FrasOut")),
            {nomClient});
        if (commit)
            t.commit();
    };
    EXPECT_THROW(write(QString(), true), dao::Error);
    EXPECT_EQ(count(yearFile("gest.mdb"), "Clients"), 0);
    EXPECT_EQ(count(companyFile("fact.mdb"), "comercial_clientes"), 0);
    EXPECT_EQ(count(yearFile("FrasOUT.mdb"), "FrasOut"), 0);

    write(QStringLiteral("Ona"), true);
    EXPECT_EQ(count(yearFile("gest.mdb"), "Clients"), 1);
    EXPECT_EQ(count(companyFile("fact.mdb"), "comercial_clientes"), 1);
    EXPECT_EQ(count(yearFile("FrasOUT.mdb"), "FrasOut"), 1);
}

} // namespace

namespace {

// The files a step only reads are opened read-only, the main file too: its
// transaction writes the others, and another program begins writing those
// meanwhile; a file let go is no longer reached.
TEST_F(YearDatabasesTest, FilesOnlyReadAreOpenedReadOnlyAndCanBeLetGo)
{
    makeYear();
    const YearContext ctx = context(true, true);
    for (DbFile main : {DbFile::tesorer, DbFile::FrasOUT}) {
        SCOPED_TRACE(dbFileInfo(main).name);
        YearDatabases dbs
            = YearDatabases::open(ctx, {main, main == DbFile::tesorer ? DbFile::FrasOUT : DbFile::tesorer},
                {DbFile::gest}, {DbFile::FrasOUT, DbFile::gest});
        EXPECT_THROW(
            dbs.db().execute(QStringLiteral("DELETE FROM %1").arg(dbs.table(DbFile::FrasOUT, u"FrasOut"))), dao::Error);
        EXPECT_THROW(
            dbs.db().execute(QStringLiteral("DELETE FROM %1").arg(dbs.table(DbFile::gest, u"Clients"))), dao::Error);
        dao::Transaction t(dbs.db());
        dbs.db().execute(QStringLiteral("DELETE FROM %1").arg(dbs.table(DbFile::tesorer, u"movimientos")));
        {
            const int before = dao::busyTimeout();
            dao::setBusyTimeout(0);
            dao::Database other = dao::Database::open(dbFilePath(ctx, DbFile::FrasOUT));
            dao::setBusyTimeout(before);
            dao::Transaction writing(other); // without a wait: FrasOUT.mdb is only read
        }
        t.commit();
        dbs.detach(DbFile::gest);
        EXPECT_FALSE(dbs.has(DbFile::gest));
        EXPECT_THROW(dbs.db().scalar(QStringLiteral("SELECT count(*) FROM gest.Clients")), dao::Error);
    }
}

} // namespace
