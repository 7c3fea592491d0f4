// Creating the databases of a new year and of the program folder: what is
// made, what is left alone, stray and half-made files, reported failures.
#include "store_fixture.h"

#include "platform/dao/backup.h"
#include "store/billing_db.h"
#include "store/kept_files.h"
#include "store/treasury_db.h"
#include "store/upgrade.h"
#include "tests/support/test_rows.h"

#include <QFile>

#include <fstream>
#include <functional>

using namespace store;
using storetest::StoreTest;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so the text is flushed and the file closed before the function
// returns, and the code under test meets a finished file. A file already there under that name is
// emptied first.
void writeText(const fs::path &file, const char *text)
{
    std::ofstream(file) << text;
}

TEST_F(StoreTest, NewYearHasItsFourFilesWithEmptyTables)
{
    createYear();
    EXPECT_EQ(storetest::dumpFolder(yearDir).find("rows=1"), std::string::npos);
    std::vector<std::string> files;
    for (const auto &e : fs::directory_iterator(yearDir))
        files.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no set order, so the names are sorted before the
    // comparison. The sort goes by bytes, capitals before small letters, which is why gest.mdb
    // comes last in the expected list.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string> {"Comptes.mdb", "FrasIN.mdb", "FrasOUT.mdb", "gest.mdb"}));
    dao::Database comptes = dao::Database::open(yearFile("Comptes.mdb"));
    // The joined string pins the order of the tables as well as their names: it is not
    // alphabetical, so a table added, dropped or moved fails here.
    EXPECT_EQ(storetest::tableNames(comptes).join(u' '),
        QStringLiteral("Compres Serveis Tributs Personal Amortitzacions Inversions Ingresos"));
}

// gest.mdb is made beforehand with a one-column Clients holding one row, then the year is created
// over it. Clients must come through untouched while the missing Proveidors is still added to the
// same file with its full layout.
TEST_F(StoreTest, ExistingTableKeepsItsLayoutAndRows)
{
    {
        // The inner block ends this connection before createYear opens the same file.
        dao::Database db = dao::Database::create(yearFile("gest.mdb"));
        db.createTable(
            {QStringLiteral("Clients"), {{QStringLiteral("nom"), dao::FieldType::Text, 10, false, true}}, {}});
        testsupport::writeByHand(db, QStringLiteral("INSERT INTO Clients (nom) VALUES (?)"), {QStringLiteral("Pere")});
    }
    createYear();
    dao::Database db = dao::Database::open(yearFile("gest.mdb"));
    // One field means the table was neither rebuilt nor widened to the usual layout; the row read
    // next shows that it was not emptied either.
    EXPECT_EQ(db.fields(QStringLiteral("Clients")).size(), 1u);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT nom FROM Clients")).toString(), QStringLiteral("Pere"));
    EXPECT_EQ(db.fields(QStringLiteral("Proveidors")), tableLayout(u"Proveidors").table.fields);
}

// A file of the same base name that is not the database, or an SQLite side
// file left behind, must not keep the database from being made.
TEST_F(StoreTest, StrayFilesDoNotStopADatabaseBeingMade)
{
    // Both stray and file are taken relative to the year folder, so "../fact.mdb" names a file in
    // the folder above it. The table is the one that must exist once make has run.
    struct Case {
        const char *stray;
        const char *file;
        const char *table;
        std::function<Failures()> make;
    };
    // The lambdas below hold ctx by reference, so it has to be declared before the cases and
    // outlive them.
    const YearContext ctx = context(true, true);
    const std::vector<Case> cases = {
        {"FrasIN.bak", "FrasIN.mdb", "FrasIN", [&] { return Crea_FrasIN(yearDir); }},
        {"FrasOUT.old", "FrasOUT.mdb", "FrasOut", [&] { return Crea_FrasOUT(yearDir); }},
        {"Supl.mdb-journal", "Supl.mdb", "Suplidos", [&] { return Crea_Suplidos(ctx); }},
        {"LLibre.ldb", "LLibre.mdb", "Diari", [&] { return Crea_LLibre(yearDir); }},
        {"tesorer.bak", "tesorer.mdb", "entidades", [&] { return Crea_Entidades(ctx); }},
        {"../fact.mdb-wal", "../fact.mdb", "detalle", [&] { return Crea_Detalle(ctx); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stray);
        // The stray file must be there before make runs. In the fact.mdb case, for instance,
        // fact.mdb-wal holds plain text under the very name SQLite uses for that database's
        // write-ahead log.
        writeText(yearDir / c.stray, "not a database");
        EXPECT_NO_FAILURES(c.make());
        dao::Database db = dao::Database::open(yearDir / c.file);
        EXPECT_TRUE(db.tableExists(QString::fromLatin1(c.table)));
    }
}

// A file that was made but never got its table (the program stopped, the
// disk filled) is completed by the next call, keeping what it holds.
TEST_F(StoreTest, HalfMadeFileIsCompleted)
{
    // Here file is a full path, unlike the case above, because cfg.mdb and fact.mdb do not lie in
    // the year folder.
    struct Case {
        fs::path file;
        const char *table;
        std::function<Failures()> make;
    };
    const YearContext ctx = context(true, true);
    const std::vector<Case> cases = {
        {companyDir / "cfg.mdb", "unitat", [&] { return Crea_Cfg(companyDir); }},
        {yearFile("gest.mdb"), "Clients", [&] { return Crea_Clients(yearDir); }},
        {yearFile("Comptes.mdb"), "Compres", [&] { return Crea_Compres(yearDir); }},
        {yearFile("FrasOUT.mdb"), "FrasOut", [&] { return Crea_FrasOUT(yearDir); }},
        {yearFile("LLibre.mdb"), "Diari", [&] { return Crea_LLibre(yearDir); }},
        {yearFile("Supl.mdb"), "Suplidos", [&] { return Crea_Suplidos(ctx); }},
        {companyFile("fact.mdb"), "detalle", [&] { return Crea_Detalle(ctx); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        // The Notes table stands for content the make call knows nothing of. The database object
        // is a temporary and is gone at the end of the statement, so make opens the file anew.
        dao::Database::create(c.file).createTable(
            {QStringLiteral("Notes"), {{QStringLiteral("n"), dao::FieldType::Long}}, {}});
        EXPECT_NO_FAILURES(c.make());
        dao::Database db = dao::Database::open(c.file);
        // The list is compared whole: Notes must survive, and the call may add its own table and
        // no other. Crea_Clients, for example, must not bring Proveidors into gest.mdb as well.
        EXPECT_EQ(storetest::tableNames(db), (QStringList {QStringLiteral("Notes"), QString::fromLatin1(c.table)}));
    }
}

// The file is found whatever the letter case of its name: no second file.
TEST_F(StoreTest, FileIsFoundWithoutRegardToCase)
{
    EXPECT_NO_FAILURES(Crea_Clients(yearDir));
    fs::rename(yearFile("gest.mdb"), yearFile("GEST.MDB"));
    EXPECT_NO_FAILURES(Crea_Proveidors(yearDir));
    // Where the file system tells letter case apart, a gest.mdb here would be a second database,
    // with Proveidors split from the Clients in GEST.MDB.
    EXPECT_FALSE(fs::exists(yearFile("gest.mdb")));
    dao::Database db = dao::Database::open(yearFile("GEST.MDB"));
    EXPECT_EQ(storetest::tableNames(db), (QStringList {QStringLiteral("Clients"), QStringLiteral("Proveidors")}));
}

// What could not be made is reported, so the year's creation can tell; a
// file that is not a database is left as it was.
// A sequence of steps opens each file once, within a shorter sequence it
// runs too, and a file put in another's place meanwhile is the one the next
// step reads and writes, never the old one.
TEST_F(StoreTest, KeptFilesAreOpenedOnceAndAReplacedOneAfresh)
{
    createYear();
    const fs::path gest = yearFile("gest.mdb");
    const fs::path copy = yearFile("gest copy.mdb");
    // The copy is taken while Clients is still empty and then gets 'Alba', so the row tells the
    // two files apart once the copy takes the place of the first.
    fs::copy_file(gest, copy);
    testsupport::writeByHand(copy, QStringLiteral("INSERT INTO Clients (nom) VALUES ('Alba')"));
    {
        const KeptFiles kept;
        // A function registered with SQLite belongs to one connection and is not stored in the
        // file. That makes "seen" a marker: whoever finds it is on this same connection.
        openFile(gest).createFunction(QStringLiteral("seen"), [](const dao::Value &v) { return v; });
        EXPECT_TRUE(openFile(gest).hasFunction(QStringLiteral("seen"))) << "another connection";
        {
            const KeptFiles shorter;
            EXPECT_TRUE(openFile(gest).hasFunction(QStringLiteral("seen"))) << "the longer sequence's not taken";
        }
        // The path stays the same but the file behind it is now the copy, so a kept connection
        // cannot be matched by path alone. The missing marker below shows that a new connection
        // was opened.
        fs::rename(copy, gest);
        dao::Database again = openFile(gest);
        EXPECT_FALSE(again.hasFunction(QStringLiteral("seen")));
        testsupport::writeByHand(again, QStringLiteral("INSERT INTO Clients (nom) VALUES ('Bru')"));
    }
    // Both names together prove where 'Bru' went. Had it been written through the old connection,
    // this file would hold 'Alba' alone.
    EXPECT_EQ(dao::Database::open(gest).scalar(QStringLiteral("SELECT group_concat(nom, ' ') FROM Clients")).toString(),
        QStringLiteral("Alba Bru"));
    EXPECT_FALSE(openFile(gest).hasFunction(QStringLiteral("seen"))) << "kept past its sequence";
}

// The files of a folder no program looks at yet keep their journal in
// memory, also those a shorter sequence makes there: a transaction given up
// is still undone, and every other file keeps its journal on disk.
TEST_F(StoreTest, KeptFilesOfAFolderNoProgramSeesJournalInMemoryAndStillUndo)
{
    createYear();
    const fs::path unseen = yearDir / ".unseen";
    fs::create_directory(unseen);
    const auto journal = [](dao::Database &&db) { return db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(); };
    {
        const KeptFiles kept(unseen);
        EXPECT_NO_FAILURES(Crea_FrasIN(unseen));
        {
            // This inner sequence names no folder, yet gest.mdb, first made within it, must follow
            // the rule set by the outer one.
            const KeptFiles shorter;
            EXPECT_NO_FAILURES(Crea_Clients(unseen));
            EXPECT_EQ(journal(openFile(unseen / "gest.mdb")), QStringLiteral("memory")) << "made by the shorter one";
        }
        EXPECT_EQ(journal(openFile(unseen / "FrasIN.mdb")), QStringLiteral("memory"));
        // The year's own gest.mdb lies outside the unseen folder, so it keeps "delete", SQLite's
        // default mode with a journal file on disk.
        EXPECT_EQ(journal(openFile(yearFile("gest.mdb"))), QStringLiteral("delete"));

        dao::Database db = openFile(unseen / "gest.mdb");
        {
            // The transaction leaves its block without a commit, so the insert is rolled back. The
            // count of 0 below shows that the journal in memory is enough for that; with no
            // journal at all SQLite could not undo it.
            dao::Transaction t(db);
            db.execute(QStringLiteral("INSERT INTO Clients (client, nom) VALUES (1, 'Àngels')"));
        }
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Clients")).toInt(), 0);
        testsupport::writeByHand(db, QStringLiteral("INSERT INTO Clients (client, nom) VALUES (2, 'Bru')"));
    }
    dao::syncFiles(unseen);
    dao::Database again = dao::Database::open(unseen / "gest.mdb");
    // Apart from WAL, SQLite does not store the journal mode in the database file, so a new
    // connection starts from the default again. Passing again.share() leaves the object itself
    // usable for the query that follows.
    EXPECT_EQ(journal(again.share()), QStringLiteral("delete")) << "past the sequence";
    EXPECT_EQ(again.scalar(QStringLiteral("SELECT group_concat(nom) FROM Clients")).toString(), QStringLiteral("Bru"));
}

// Two ways to fail, a file that is no database and a folder that does not exist, must each come
// back as exactly one Failure carrying the name of the routine called, not as an exception.
TEST_F(StoreTest, FailuresReachTheCaller)
{
    writeText(yearFile("FrasOUT.mdb"), "a text file, not a database");
    const Failures f = Crea_FrasOUT(yearDir);
    // An assertion that stops the test, since f[0] must not be read from an empty list.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].routine, QStringLiteral("Crea_FrasOUT"));
    EXPECT_TRUE(f[0].message.contains(QStringLiteral("FrasOUT.mdb")));
    QFile file(QString::fromStdString(yearFile("FrasOUT.mdb").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the whole content shows that the failed call neither emptied nor overwrote the
    // file.
    EXPECT_EQ(file.readAll(), QByteArray("a text file, not a database"));

    const Failures missingFolder = Crea_Clients(yearDir / "no-such-folder");
    ASSERT_EQ(missingFolder.size(), 1u);
    EXPECT_EQ(missingFolder[0].routine, QStringLiteral("Crea_Clients"));
}

// New rows take the defaults the windows rely on; texts that must not be
// empty refuse "".
TEST_F(StoreTest, NewRowsTakeTheDefaultsAndRefuseEmptyTexts)
{
    createYear();
    const YearContext ctx = context(true, true);
    // createYear makes only four files, while the cases below also open cartera.mdb, fact.mdb,
    // tesorer.mdb, Supl.mdb and LLibre.mdb, so these calls come before any check.
    EXPECT_NO_FAILURES(Crea_Tesoreria(ctx));
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
    EXPECT_NO_FAILURES(Crea_LLibre(yearDir));
    EXPECT_NO_FAILURES(Actualiza_Diari_NumFra(ctx));

    // A row is inserted giving only the insert column, and field, left out of the statement, is
    // read back. An expected dao::Value() means the column has no default: Ordre starts at 0 in
    // FrasOut but stays null in FrasIN.
    struct Default {
        fs::path file;
        const char *table, *insert, *field;
        dao::Value expected;
    };
    const dao::Value zero(text::Currency {});
    const std::vector<Default> defaults = {
        {yearFile("FrasIN.mdb"), "FrasIN", "NomProveidor", "Pagada", dao::Value(true)},
        {yearFile("FrasOUT.mdb"), "FrasOut", "NomClient", "Cobrada", dao::Value(false)},
        {yearFile("FrasOUT.mdb"), "FrasOut", "NomClient", "Ordre", dao::Value(0)},
        {yearFile("FrasIN.mdb"), "FrasIN", "NomProveidor", "Ordre", dao::Value()},
        {yearFile("Comptes.mdb"), "Personal", "NomCompte", "NomGrup", dao::Value(QStringLiteral("Personal"))},
        {yearFile("Comptes.mdb"), "Tributs", "NomCompte", "Saldo", zero},
        {yearFile("gest.mdb"), "Clients", "nom", "RE", dao::Value(false)},
        {yearFile("gest.mdb"), "Proveidors", "nom", "saldo", zero},
        {companyFile("cartera.mdb"), "cartera", "Factura", "Borrador", dao::Value(QStringLiteral("n"))},
        {companyFile("cartera.mdb"), "cartera", "Factura", "Pendiente", zero},
        {companyFile("fact.mdb"), "documentos", "FormaPago", "Temp", dao::Value(QStringLiteral("no"))},
        {yearFile("Supl.mdb"), "Suplidos", "descripcio", "Protegit", dao::Value(false)},
        {yearFile("Supl.mdb"), "Suplidos", "descripcio", "Periode", dao::Value()},
        {yearFile("LLibre.mdb"), "Diari", "nif", "num_fra", dao::Value(0)},
    };
    for (const Default &d : defaults) {
        SCOPED_TRACE(std::string(d.table) + "." + d.field);
        dao::Database db = dao::Database::open(d.file);
        const QString table = QString::fromLatin1(d.table);
        testsupport::writeByHand(db, [&] {
            // Several cases share a table, such as Cobrada and Ordre in FrasOut. Emptying it first
            // leaves a single row, so the query below cannot read one from an earlier case.
            db.execute(QStringLiteral("DELETE FROM %1").arg(table));
            db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES ('x')").arg(table, QString::fromLatin1(d.insert)));
        });
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1 FROM %2").arg(QString::fromLatin1(d.field), table)), d.expected);
    }

    // The accepted fields guard against a rule that refuses too much. Compres takes an empty
    // NomCompte but not an empty NomGrup, so the refusal comes from the field and not from the
    // columns left out.
    struct Empty {
        fs::path file;
        const char *table, *field;
        bool accepted;
    };
    const std::vector<Empty> empties = {
        {yearFile("Comptes.mdb"), "Compres", "NomGrup", false},
        {yearFile("Comptes.mdb"), "Compres", "NomCompte", true},
        {yearFile("FrasIN.mdb"), "FrasIN", "Periode", false},
        {yearFile("FrasOUT.mdb"), "FrasOut", "Clasificacion", true},
        {yearFile("LLibre.mdb"), "Diari", "Debe_Haber", false},
        {yearFile("Supl.mdb"), "Suplidos", "NomTipus", false},
        {yearFile("tesorer.mdb"), "entidades", "entidad", false},
        {companyFile("cartera.mdb"), "cartera", "In_Out", false},
        {companyFile("fact.mdb"), "Referencias", "Descripcion", false},
        {companyFile("fact.mdb"), "detalle", "concepto", true},
    };
    for (const Empty &e : empties) {
        SCOPED_TRACE(std::string(e.table) + "." + e.field);
        dao::Database db = dao::Database::open(e.file);
        // The insert is wrapped in a lambda so that the same statement can be run under either
        // expectation.
        auto insert = [&] {
            testsupport::writeByHand(db,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                    .arg(QString::fromLatin1(e.table), QString::fromLatin1(e.field)),
                {QString()});
        };
        if (e.accepted)
            EXPECT_NO_THROW(insert());
        else
            EXPECT_THROW(insert(), dao::Error);
    }
}

} // namespace
