// Opening fiscal years: the settings read into the open-year state, the
// backups and how they rotate, the upgrade run, and the refusals.
#include "company_fixture_years.h"

#include "shell/companies/fiscal_year_delete.h"
#include "shell/companies/fiscal_year_open.h"

#include "platform/dao/backup.h"
#include "platform/dao/folder_use.h"
#include "tests/dao/kill_at_step.h"
#include "tests/store/store_fixture.h"
#include "tests/support/test_rows.h"

#include <chrono>

using namespace yearstest;
using shell::YearOpening;

namespace {

class OpenYear : public CompanyYears {
protected:
    // Back to the company alone, as going back to company selection and
    // opening the company again leaves it.
    void backToCompany()
    {
        shell::app().company.DirExercici = companyDir;
        shell::app().company.yearOpen = false;
    }
    std::set<std::string> filesIn(const fs::path &folder) const
    {
        std::set<std::string> out;
        // The years' place locks are the running programs', which no copy takes.
        for (const auto &e : fs::directory_iterator(folder))
            if (e.path().filename() != dao::kPlaceFile)
                out.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
        return out;
    }
};

TEST_F(OpenYear, SettingsBecomeTheOpenYearState)
{
    shell::YearSettings s;
    s.year = QStringLiteral("2008");
    s.currency = QStringLiteral("Ptes.");
    s.kind = 0;
    s.ivaVendes = {QStringLiteral("16"), QStringLiteral("7,25"), QStringLiteral("abc")};
    s.recarrec = {QStringLiteral("4"), QStringLiteral("1.5"), QStringLiteral("0,5")};
    s.tipusDocs = QStringLiteral("TICKETS");
    s.ivaCompres = {QStringLiteral("16"), QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("4,5")};
    shell::writeYearSettings(companyDir, s);

    const std::optional<shell::OpenYear> y = shell::readOpenYear(companyDir, QStringLiteral("2008"));
    ASSERT_TRUE(y);
    EXPECT_EQ(y->Exercici, QStringLiteral("2008"));
    EXPECT_EQ(y->Moneda, QStringLiteral("Ptes."));
    EXPECT_EQ(y->TipusDocs, QStringLiteral("TICKETS"));
    EXPECT_EQ(y->IVAVendes, (std::array<shell::Rate, 3> {amount("16"), amount("7,25"), shell::Rate()}));
    EXPECT_EQ(
        y->IVAVendesText, (std::array<QString, 3> {QStringLiteral("16"), QStringLiteral("7.25"), QStringLiteral("0")}));
    EXPECT_EQ(y->RecarrecEquiv, (std::array<shell::Rate, 3> {amount("4"), amount("1,5"), amount("0,5")}));
    EXPECT_EQ(y->RecarrecEquivText,
        (std::array<QString, 3> {QStringLiteral("4"), QStringLiteral("1.5"), QStringLiteral("0.5")}));
    EXPECT_EQ(y->IVACompres[3], amount("4,5"));
    EXPECT_EQ(y->IVACompresText[3], QStringLiteral("4.5"));
}

TEST_F(OpenYear, AMissingShortOrForeignSettingsFileIsNoYear)
{
    struct Case {
        const char *name;
        const char *bytes; // nullptr: no file
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"two lines", "\"2008\",\"Euros\",1,\"16\",\"7\",\"4\"\r\n\"4\",\"1\",\"0,5\",\"FACTURES\"\r\n"},
        {"kind no number",
            "\"2008\",\"Euros\",\"x\",\"16\",\"7\",\"4\"\r\n\"4\",\"1\",\"0,5\",\"FACTURES\"\r\n\"16\",\"7\",\"4\",\"4,"
            "5\"\r\n"},
        {"year no year",
            "\"..\",\"Euros\",1,\"16\",\"7\",\"4\"\r\n\"4\",\"1\",\"0,5\",\"FACTURES\"\r\n\"16\",\"7\",\"4\",\"4,"
            "5\"\r\n"},
    };
    for (const Case &c : cases) {
        fs::remove(companyDir / "2008.DAT");
        if (c.bytes)
            writeBytes(companyDir / "2008.DAT", c.bytes);
        EXPECT_FALSE(shell::readOpenYear(companyDir, QStringLiteral("2008"))) << c.name;
    }
}

TEST_F(OpenYear, OpeningTwiceBacksUpAndRotatesAndTheUpgradeRunIsHarmless)
{
    ASSERT_TRUE(create("2007").listed);
    ASSERT_TRUE(create("2008").listed);
    const std::set<std::string> companyFiles = filesIn(companyDir);

    // First opening: the one-off copy of the year and of the company's files.
    shell::OpenedYear opened = shell::openFiscalYear(QStringLiteral("2008"), 3);
    ASSERT_EQ(opened.outcome, YearOpening::Opened);
    EXPECT_TRUE(opened.upgrade.empty()) << storetest::describe(opened.upgrade);
    EXPECT_TRUE(opened.backup.empty()) << storetest::describe(opened.backup);
    const shell::AppState &a = shell::app();
    EXPECT_TRUE(a.company.yearOpen);
    EXPECT_EQ(a.company.DirExercici, yearDir("2008"));
    EXPECT_EQ(a.company.companyDir(), companyDir);
    EXPECT_EQ(a.year.Exercici, QStringLiteral("2008"));
    EXPECT_EQ(a.year.IVAVendes[0], amount("21"));
    EXPECT_EQ(a.year.IVACompresText[3], QStringLiteral("4.5"));
    EXPECT_TRUE(fs::exists(yearFile("2008", "Supl.mdb"))); // made by the upgrade run

    const fs::path oneOff = companyDir / "bkp" / "copia_v4";
    EXPECT_EQ(
        filesIn(oneOff / "2008"), (std::set<std::string> {"Comptes.mdb", "FrasIN.mdb", "FrasOUT.mdb", "gest.mdb"}));
    std::set<std::string> companyCopy = companyFiles;
    companyCopy.erase("2007/");
    companyCopy.erase("2008/");
    companyCopy.insert("2008/");
    EXPECT_EQ(filesIn(oneOff), companyCopy);
    EXPECT_EQ(bytesOf(oneOff / "exercici.LST"), bytesOf(companyDir / "exercici.LST"));
    const std::string layout = storetest::dumpFolder(yearDir("2008"));

    // Second opening, a Wednesday: the weekday copy, the one-off copy left as it was.
    backToCompany();
    const auto oneOffBefore = snapshot(oneOff);
    opened = shell::openFiscalYear(QStringLiteral("2008"), 3);
    ASSERT_EQ(opened.outcome, YearOpening::Opened);
    EXPECT_TRUE(opened.upgrade.empty()) << storetest::describe(opened.upgrade);
    EXPECT_EQ(storetest::dumpFolder(yearDir("2008")), layout);
    EXPECT_EQ(snapshot(oneOff), oneOffBefore);
    const fs::path wednesday = companyDir / "bkp" / "3";
    EXPECT_EQ(filesIn(wednesday / "2008"),
        (std::set<std::string> {"Comptes.mdb", "FrasIN.mdb", "FrasOUT.mdb", "Supl.mdb", "gest.mdb"}));
    EXPECT_TRUE(fs::exists(wednesday / "2008.DAT"));

    // Third opening on a Wednesday: that copy is replaced; another year's stays.
    backToCompany();
    fs::create_directories(wednesday / "2007");
    writeBytes(wednesday / "2007" / "gest.mdb", "2007's copy");
    writeBytes(wednesday / "2008" / "old.mdb", "a file the year no longer has");
    writeBytes(wednesday / "old.cfg", "a company file no longer there");
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 3).outcome, YearOpening::Opened);
    EXPECT_FALSE(fs::exists(wednesday / "2008" / "old.mdb"));
    EXPECT_FALSE(fs::exists(wednesday / "old.cfg"));
    EXPECT_EQ(bytesOf(wednesday / "2007" / "gest.mdb"), "2007's copy");
    // A database's copy is the database as last committed.
    EXPECT_EQ(storetest::dumpFile(wednesday / "2008" / "gest.mdb"), storetest::dumpFile(yearFile("2008", "gest.mdb")));
    EXPECT_EQ(bytesOf(wednesday / "12345678.Dat"), bytesOf(companyDir / "12345678.Dat"));

    // Deleting the one-off copy's gest.mdb by hand makes the next opening a one-off copy again.
    backToCompany();
    fs::remove(oneOff / "2008" / "gest.mdb");
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 5).outcome, YearOpening::Opened);
    EXPECT_TRUE(fs::exists(oneOff / "2008" / "gest.mdb"));
    EXPECT_FALSE(fs::exists(companyDir / "bkp" / "5"));
}

// Each copy takes every plain file as it is now: a year's settings written
// again since the last copy of that weekday, to the same size, is copied
// anew; one left alone is the same in the copy.
TEST_F(OpenYear, AWeekdayCopyTakesEachSettingsFileAsItIsNow)
{
    ASSERT_TRUE(create("2007").listed);
    ASSERT_TRUE(create("2008").listed);
    const fs::path wednesday = companyDir / "bkp" / "3";
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 3).outcome, YearOpening::Opened);
        backToCompany();
    }
    ASSERT_EQ(bytesOf(wednesday / "2007.DAT"), bytesOf(companyDir / "2007.DAT"));
    std::string settings = bytesOf(companyDir / "2007.DAT");
    const std::size_t rate = settings.find("21");
    ASSERT_NE(rate, std::string::npos);
    settings.replace(rate, 2, "18");
    writeBytes(companyDir / "2007.DAT", settings);

    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 3).outcome, YearOpening::Opened);
    EXPECT_EQ(bytesOf(wednesday / "2007.DAT"), settings);
    EXPECT_EQ(bytesOf(wednesday / "2008.DAT"), bytesOf(companyDir / "2008.DAT"));
    EXPECT_EQ(bytesOf(wednesday / "exercici.LST"), bytesOf(companyDir / "exercici.LST"));
}

// A copy is the folders' own files: what SQLite works with beside a
// database, a copy not finished and a step's mark or sign are none of them,
// nor, in the company's folder, the settings of a year not in place; a name
// only like one of those is.
TEST_F(OpenYear, ACopyLeavesOutWorkFilesAndMarksAndTakesEveryOtherFile)
{
    ASSERT_TRUE(create("2008").listed);
    const std::vector<std::string> leftOut {"old.mdb-journal", "old.mdb-MJ0a1B2c", "old.mdb-wal", "old.mdb-SHM",
        "notas.cfg.part", ".2011.creando", ".2011.nuevo", ".2011.eliminando", shell::kSignFile};
    const std::vector<std::string> taken {
        "notas-mj.txt", "a-mjxyz", "journal.txt", ".2011.otro", "2010.DAT.txt", "Núñez y Peña.cfg"};
    for (const std::string &name : leftOut) {
        writeBytes(companyDir / name, name);
        writeBytes(yearDir("2008") / name, name);
    }
    for (const std::string &name : taken) {
        writeBytes(companyDir / name, name);
        writeBytes(yearDir("2008") / name, name);
    }
    writeBytes(companyDir / "2010.DAT", "a year with no folder");

    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 3).outcome, YearOpening::Opened);
    const fs::path copy = companyDir / "bkp" / "copia_v4";
    EXPECT_FALSE(fs::exists(copy / "2010.DAT"));
    for (const fs::path &folder : {copy, copy / "2008"}) {
        SCOPED_TRACE(folder.string());
        for (const std::string &name : leftOut)
            EXPECT_FALSE(fs::exists(folder / name)) << name;
        for (const std::string &name : taken)
            EXPECT_EQ(bytesOf(folder / name), name);
    }
}

TEST_F(OpenYear, ABackupThatCannotBeMadeKeepsTheOldCopy)
{
    ASSERT_TRUE(create("2008").listed);
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 1).outcome, YearOpening::Opened);
    backToCompany();
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 1).outcome, YearOpening::Opened);
    backToCompany();
    const fs::path copy = companyDir / "bkp" / "1" / "2008";
    writeBytes(copy / "gest.mdb", "the copy of last Monday");
    {
        dao::Database gest = dao::Database::open(yearFile("2008", "gest.mdb"));
        testsupport::writeByHand(gest, QStringLiteral("INSERT INTO Clients (nom) VALUES ('Alba')"));
    }
    // A year file that begins as a database and is none: it cannot be copied.
    writeBytes(yearFile("2008", "dañado.mdb"), std::string("SQLite format 3\0", 16) + std::string(4080, 'x'));
    const std::string comptes = bytesOf(copy / "Comptes.mdb");
    writeBytes(companyDir / "notes.cfg", "a company file made since");

    const shell::OpenedYear opened = shell::openFiscalYear(QStringLiteral("2008"), 1);
    EXPECT_EQ(opened.outcome, YearOpening::Opened); // a backup failure does not stop the opening
    EXPECT_FALSE(opened.backup.empty());
    // The copy is made whole or not at all: the old copy of every file stays.
    EXPECT_EQ(bytesOf(copy / "gest.mdb"), "the copy of last Monday");
    EXPECT_EQ(bytesOf(copy / "Comptes.mdb"), comptes);
    EXPECT_FALSE(fs::exists(companyDir / "bkp" / "1" / "notes.cfg"));
    for (const auto &e : fs::directory_iterator(companyDir / "bkp"))
        EXPECT_FALSE(e.path().filename().string().starts_with('.')) << e.path();
}

namespace {

bool isWorkFile(const fs::path &file)
{
    const std::string name = file.filename().string();
    return name.ends_with("-journal") || name.ends_with(".part") || name.find("-mj") != std::string::npos;
}

// Every row of every table of a database, in order.
std::string rowsOf(const fs::path &file)
{
    std::string out;
    dao::Database db = dao::Database::open(file);
    for (const QString &t : db.tableNames()) {
        out += "-- " + t.toStdString() + "\n";
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(dao::sqlName(t)));
        for (; !rs.eof(); rs.moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << rs.field(i).toString();
            out += fields.join(QLatin1Char('|')).toStdString() + "\n";
        }
    }
    return out;
}

// What a copy holds, or what it copies: the company's files and the year's,
// each database by its rows, each other file by its bytes.
std::map<std::string, std::string> contentOf(const fs::path &companyLevel, const fs::path &yearLevel)
{
    std::map<std::string, std::string> out;
    for (const auto &[level, folder] : {std::pair {"company/", companyLevel}, std::pair {"year/", yearLevel}})
        for (const auto &e : fs::directory_iterator(folder))
            if (e.is_regular_file() && !isWorkFile(e.path()) && e.path().filename() != dao::kPlaceFile)
                out[level + e.path().filename().string()]
                    = dao::isDatabaseFile(e.path()) ? rowsOf(e.path()) : bytesOf(e.path());
    return out;
}

} // namespace

TEST_F(OpenYear, AKillAtAnyStepOfABackupLeavesThePreviousCopyOrTheNewOneWhole)
{
    ASSERT_TRUE(create("2008").listed);
    setUpTreasury("2008");
    const fs::path bkp = companyDir / "bkp";
    int saved = 0;
    // A save in a year file and in a company file tells one moment from another.
    const auto save = [&] {
        ++saved;
        testsupport::writeByHand(dao::Database::open(yearFile("2008", "gest.mdb")),
            QStringLiteral("INSERT INTO Clients (nom) VALUES (?)"), {QStringLiteral("Peña %1").arg(saved)});
        testsupport::writeByHand(dao::Database::open(companyDir / "cartera.mdb"),
            QStringLiteral("INSERT INTO cartera (In_Out, Ejercicio, Factura) VALUES ('Out', '2008', ?)"),
            {QStringLiteral("F-%1").arg(saved)});
        writeBytes(companyDir / "notes.cfg", "saved " + std::to_string(saved));
    };
    const auto backUp = [&] {
        if (!shell::Copia_Seguretat(companyDir, QStringLiteral("2008"), 3).empty())
            _exit(6);
    };

    // The first copy: whole, or none, to be made at the next opening.
    const fs::path first = bkp / "copia_v4";
    bool none = false;
    for (int step = 1, killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        fs::remove_all(bkp);
        save();
        const auto now = contentOf(companyDir, yearDir("2008"));
        killed = killtest::killedAt(step, backUp);
        if (fs::exists(first))
            EXPECT_EQ(contentOf(first, first / "2008"), now);
        else
            none = true;
    }
    EXPECT_TRUE(none);
    ASSERT_TRUE(fs::exists(first / "2008" / "gest.mdb"));

    // A weekday copy replaced: the previous one or the new one, whole; another year's stays.
    const fs::path week = bkp / "3";
    ASSERT_TRUE(shell::Copia_Seguretat(companyDir, QStringLiteral("2008"), 3).empty());
    fs::create_directories(week / "2007");
    writeBytes(week / "2007" / "gest.mdb", "2007's copy");
    const auto firstCopy = snapshot(first);
    bool previous = false, replaced = false;
    for (int step = 1, killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        save();
        const auto before = contentOf(week, week / "2008");
        const auto now = contentOf(companyDir, yearDir("2008"));
        killed = killtest::killedAt(step, backUp);
        const auto after = contentOf(week, week / "2008");
        if (after == before)
            previous = true;
        else {
            replaced = true;
            EXPECT_EQ(after, now);
        }
        EXPECT_EQ(bytesOf(week / "2007" / "gest.mdb"), "2007's copy");
    }
    EXPECT_TRUE(previous);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(snapshot(first), firstCopy);
    for (const auto &e : fs::directory_iterator(bkp))
        EXPECT_FALSE(e.path().filename().string().starts_with('.')) << e.path();
}

TEST_F(OpenYear, OpeningFinishesTheImportsCopiesAndRemovesSuperJournalsNobodyNeeds)
{
    ASSERT_TRUE(create("2008").listed);
    setUpTreasury("2008");
    // The company's record of its years as an earlier opening left it.
    shell::keepYearList(companyDir);
    // The import's copies killed once they had become the new set.
    const std::vector<dao::FileCopy> copies {{yearFile("2008", "gest.mdb"), yearFile("2008", "_gest.bck")},
        {companyDir / "cartera.mdb", companyDir / "_cartera.bck"}};
    const fs::path aside = dao::copiesAside(companyDir);
    for (int step = 1;; ++step) {
        ASSERT_TRUE(killtest::killedAt(step, [&] {
            dao::FolderLock lock(companyDir);
            dao::copyTogether(copies, aside);
        }));
        if (fs::exists(aside / "set"))
            break;
        ASSERT_LT(step, 20);
    }
    EXPECT_FALSE(fs::exists(yearFile("2008", "_gest.bck")));
    const fs::path orphan = yearFile("2008", "gest.mdb-mj0A1B2C9DE");
    const fs::path recent = companyDir / "cartera.mdb-mj1B2C3D9EF";
    writeBytes(orphan, "");
    writeBytes(recent, "");
    fs::last_write_time(orphan, fs::file_time_type::clock::now() - std::chrono::hours(2));

    const shell::OpenedYear opened = shell::openFiscalYear(QStringLiteral("2008"), 3);
    ASSERT_EQ(opened.outcome, YearOpening::Opened);
    EXPECT_TRUE(opened.backup.empty()) << storetest::describe(opened.backup);
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_EQ(rowsOf(yearFile("2008", "_gest.bck")), rowsOf(yearFile("2008", "gest.mdb")));
    EXPECT_EQ(rowsOf(companyDir / "_cartera.bck"), rowsOf(companyDir / "cartera.mdb"));
    EXPECT_FALSE(fs::exists(orphan));
    EXPECT_TRUE(fs::exists(recent)); // it may be a save's of this very moment
}

TEST_F(OpenYear, AYearWithoutSettingsIsRefusedAndNothingChanges)
{
    ASSERT_TRUE(create("2008").listed);
    fs::remove(companyDir / "2008.DAT");
    shell::app().year.Exercici = QStringLiteral("2005");
    shell::app().year.TipusDocs = QStringLiteral("TICKETS");
    const auto before = snapshot(companyDir);

    EXPECT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 2).outcome, YearOpening::NoSettings);
    EXPECT_EQ(shell::openFiscalYear(QStringLiteral("20a8"), 2).outcome, YearOpening::NotAYear);
    EXPECT_EQ(shell::openFiscalYear(QStringLiteral(".."), 2).outcome, YearOpening::NotAYear);

    EXPECT_FALSE(shell::app().company.yearOpen);
    EXPECT_EQ(shell::app().company.DirExercici, companyDir);
    EXPECT_EQ(shell::app().year.Exercici, QStringLiteral("2005"));
    EXPECT_EQ(shell::app().year.TipusDocs, QStringLiteral("TICKETS"));
    EXPECT_EQ(snapshot(companyDir), before); // no backup, no upgrade
}

// A year let go while its folder was away, the folder back in place whole
// with its settings: off the list, it is no year of the company's and is
// never opened, whatever window or routine asks.
TEST_F(OpenYear, AYearFolderOffTheListIsNotOpened)
{
    ASSERT_TRUE(create("2008").listed);
    ASSERT_TRUE(create("2009").listed);
    ASSERT_EQ(shell::Treu_Exercici_Llista(companyDir, QStringLiteral("2009")), nullptr);
    const auto before = snapshot(companyDir);

    EXPECT_EQ(shell::openFiscalYear(QStringLiteral("2009"), 2).outcome, YearOpening::Gone);
    EXPECT_FALSE(shell::app().company.yearOpen);
    EXPECT_EQ(snapshot(companyDir), before); // no backup, no upgrade
    EXPECT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 2).outcome, YearOpening::Opened);
}

TEST_F(OpenYear, AMissingOrShortSettingsFileIsWrittenAgainWithTheDefaultRates)
{
    shell::appendYear(companyDir, {QStringLiteral("2008"), QStringLiteral("Ptes.")});
    struct Case {
        const char *name;
        const char *bytes; // nullptr: no file
        const char *expected;
    } cases[] = {
        {"missing", nullptr,
            "\"2008\",\"Ptes.\",1,\"21\",\"10\",\"4\"\r\n\"5,2\",\"1,4\",\"0,5\",\"FACTURES\"\r\n"
            "\"21\",\"10\",\"4\",\"4,5\"\r\n"},
        // A shop stays a shop; the currency is the year list's.
        {"short, a shop", "\"2008\",\"Euros\",0,\"16\",\"7\"\r\n",
            "\"2008\",\"Ptes.\",0,\"21\",\"10\",\"4\"\r\n\"5,2\",\"1,4\",\"0,5\",\"TICKETS\"\r\n"
            "\"21\",\"10\",\"4\",\"4,5\"\r\n"},
        {"garbled", "\"20",
            "\"2008\",\"Ptes.\",1,\"21\",\"10\",\"4\"\r\n\"5,2\",\"1,4\",\"0,5\",\"FACTURES\"\r\n"
            "\"21\",\"10\",\"4\",\"4,5\"\r\n"},
    };
    for (const Case &c : cases) {
        fs::remove(companyDir / "2008.DAT");
        if (c.bytes)
            writeBytes(companyDir / "2008.DAT", c.bytes);
        ASSERT_FALSE(shell::readOpenYear(companyDir, QStringLiteral("2008"))) << c.name;
        shell::restoreYearSettings(companyDir, QStringLiteral("2008"));
        EXPECT_EQ(bytesOf(companyDir / "2008.DAT"), c.expected) << c.name;
        EXPECT_TRUE(shell::readOpenYear(companyDir, QStringLiteral("2008"))) << c.name;
    }
    // A year the list does not name: Euros.
    shell::restoreYearSettings(companyDir, QStringLiteral("2009"));
    EXPECT_EQ(shell::readYearSettings(companyDir, QStringLiteral("2009"))->currency, QStringLiteral("Euros"));
}

TEST_F(OpenYear, TheQuickViewFollowsSplashCfg)
{
    const fs::path splash = userProgramDir / "splash.cfg";
    struct Case {
        const char *bytes; // nullptr: no file
        bool wanted;
    } cases[] = {{nullptr, true}, {"1\r\n", true}, {"0\r\n", false}, {"2\r\n", false}, {"", false}};
    for (const Case &c : cases) {
        fs::remove(splash);
        if (c.bytes)
            writeBytes(splash, c.bytes);
        EXPECT_EQ(shell::quickViewWanted(), c.wanted) << (c.bytes ? c.bytes : "no file");
    }
}

} // namespace
