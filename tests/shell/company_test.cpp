// Companies under a data root: keys, the list line, opening a company folder,
// creating companies whose NIFs share their first eight characters, and
// deleting a company without ever touching anything outside its folder.
#include "shell/companies/company.h"

#include "platform/text/item_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace shell;
namespace fs = std::filesystem;

namespace {

QByteArray bytesOf(const fs::path &p)
{
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held, and binary mode keeps each \r\n as given. The stream is a
// temporary that closes with the statement, so the caller's next step sees the bytes. The parent
// folder must exist already.
void writeBytes(const fs::path &p, const QByteArray &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes.toStdString();
}

NewCompany newCompany(const char *name, const char *nif, bool treasury = false)
{
    NewCompany c;
    // The record is filled by position: name, address, town, postcode, NIF. Most tests vary just
    // the name and the NIF, as the key is cut from the NIF.
    c.record = {QString::fromUtf8(name), QStringLiteral("C/ Major, 1"), QStringLiteral("Lleida"),
        QStringLiteral("25001"), QString::fromUtf8(nif)};
    c.tresoreria = treasury;
    return c;
}

// Gives each test its own data root in a temporary folder. Members are initialised in the order
// they are declared, and base needs tmp as root needs base, so they cannot be reordered.
class Companies : public testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path base = fs::path(tmp.path().toStdString());
    fs::path root = dataRootOf(base);

    // Reads the list from disk at each call, so it shows what the last step left there. Order and
    // repeated keys are kept.
    QStringList listedKeys() const
    {
        QStringList keys;
        for (const CompanyEntry &e : readCompanyList(root))
            keys << e.key;
        return keys;
    }
};

TEST_F(Companies, KeysThatCanNameAFolder)
{
    // Length counts characters, not bytes: ÑANDÚ123 has eight characters, though ten bytes in
    // UTF-8. The rows with a slash, a backslash or a colon are eight characters long too, so their
    // content rules them out and not their length.
    struct Case {
        const char *key;
        bool plain;
    } cases[] = {
        {"12345678", true},
        {"-1234567", true},
        {"----ABCD", true},
        {"B 123456", true},
        {"ÑANDÚ123", true},
        {"1234567", false},
        {"123456789", false},
        {"../../..", false},
        {"ab/cdefg", false},
        {"ab\\cdefg", false},
        {"abc:defg", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isPlainKey(QString::fromUtf8(c.key)), c.plain) << c.key;
    EXPECT_TRUE(companyFolder(root, QStringLiteral("../../..")).empty());
    // An empty path is the refusal. The key is a good one here, so what is turned down is the
    // relative root.
    EXPECT_TRUE(companyFolder(fs::path("relative/root"), QStringLiteral("12345678")).empty());
}

TEST_F(Companies, ListLineEndsEveryKeyInColumn52)
{
    // The name is padded to 44 columns and the key takes the next eight: 8 characters of name + 36
    // spaces + 8 of key = 52.
    const QString entry = companyListEntry({QStringLiteral("Bar Pepe"), QStringLiteral("12345678")});
    EXPECT_EQ(entry.size(), 52);
    EXPECT_EQ(entry, QStringLiteral("Bar Pepe") + QString(36, QLatin1Char(' ')) + QStringLiteral("12345678"));
    // A longer name is not cut and gets no space after it: 45 + 8 makes a line of 53, with the key
    // still its last eight characters.
    const QString long45 = QString(45, QLatin1Char('x'));
    EXPECT_EQ(companyListEntry({long45, QStringLiteral("12345678")}), long45 + QStringLiteral("12345678"));
    const QString exactly44 = QString(44, QLatin1Char('y'));
    EXPECT_EQ(companyListEntry({exactly44, QStringLiteral("12345678")}), exactly44 + QStringLiteral("12345678"));
}

TEST_F(Companies, TwoNifsSharingTheirFirstEightCharacters)
{
    const CompanyCreation first = createCompany(root, newCompany("Ferretería Peña, S.L.", "12345678Z", true));
    ASSERT_TRUE(first.created) << first.error.toStdString();
    EXPECT_EQ(first.key, QStringLiteral("12345678"));
    EXPECT_EQ(bytesOf(root / "12345678.EMP" / "tesorer.cfg"), QByteArray("#TRUE#\r\n"));

    // The second NIF's key is taken: a dash goes before the NIF, and the key follows it.
    EXPECT_EQ(searchKey(root, QStringLiteral("12345678A")), KeySearch::Taken);
    EXPECT_EQ(searchKey(root, QStringLiteral("-12345678A")), KeySearch::Free);
    // The key is the first eight characters with the dash counted, so -12345678A gives -1234567
    // and each further dash pushes one more digit out.
    const CompanyCreation second = createCompany(root, newCompany("O´Neill S.L.", "-12345678A"));
    ASSERT_TRUE(second.created);
    EXPECT_EQ(second.key, QStringLiteral("-1234567"));
    EXPECT_EQ(readCompanyRecord(root / "-1234567.EMP", QStringLiteral("-1234567"))->NIFEmpresa,
        QStringLiteral("-12345678A")); // the dash stays in the stored NIF
    EXPECT_EQ(bytesOf(root / "-1234567.EMP" / "tesorer.cfg"), QByteArray("#FALSE#\r\n"));
    EXPECT_EQ(readCompanyList(root),
        (std::vector<CompanyEntry> {{QStringLiteral("Ferretería Peña, S.L."), QStringLiteral("12345678")},
            {QStringLiteral("O´Neill S.L."), QStringLiteral("-1234567")}}));

    // Five keys at most: 12345678, -1234567, --123456, ---12345, ----1234.
    for (const char *nif : {"--12345678", "---12345678"})
        ASSERT_TRUE(createCompany(root, newCompany("Otra", nif)).created) << nif;
    EXPECT_EQ(searchKey(root, QStringLiteral("----12345678")), KeySearch::Free);
    ASSERT_TRUE(createCompany(root, newCompany("Otra", "----12345678")).created);
    // The same NIF was free two steps earlier. Now that ----1234 is taken as well, the answer is
    // Limit and not Taken: no further dash would help.
    EXPECT_EQ(searchKey(root, QStringLiteral("----12345678")), KeySearch::Limit);
    // A folder without its record does not hold the key.
    fs::create_directories(root / "99999999.EMP");
    EXPECT_EQ(searchKey(root, QStringLiteral("99999999")), KeySearch::Free);
}

TEST_F(Companies, ACompanyThatCannotBeMadeIsNotListed)
{
    // A file where the company folder should go.
    fs::create_directories(root);
    writeBytes(root / "12345678.EMP", "not a folder");
    CompanyCreation made = createCompany(root, newCompany("Bloqueada", "12345678"));
    EXPECT_FALSE(made.created);
    EXPECT_FALSE(made.error.isEmpty());
    EXPECT_TRUE(listedKeys().isEmpty());

    // A list that cannot be written: what was made is taken back, so the key stays free.
    fs::create_directories(root / "Empreses.Lst");
    // The folder standing at Empreses.Lst makes the write of the list fail whatever rights the
    // test runs with. If the company folder stayed behind, its record would hold the key 87654321
    // for a company that no list shows.
    made = createCompany(root, newCompany("Sin lista", "87654321"));
    EXPECT_FALSE(made.created);
    EXPECT_FALSE(fs::exists(root / "87654321.EMP"));
    EXPECT_EQ(searchKey(root, QStringLiteral("87654321")), KeySearch::Free);

    // A NIF that cannot name a folder makes nothing.
    made = createCompany(root, newCompany("Rara", "ab/../../x"));
    // The first eight characters are ab/../.. and contain separators, so the key is refused before
    // any folder is made; badKey reports that cause.
    EXPECT_FALSE(made.created);
    EXPECT_TRUE(made.badKey);
    EXPECT_FALSE(fs::exists(root / "ab"));
}

TEST_F(Companies, OpeningCreatesTheMissingSwitchFiles)
{
    const fs::path folder = root / "12345678.EMP";
    fs::create_directories(folder);
    writeCompanyRecord(folder, QStringLiteral("12345678"),
        {QStringLiteral("L´Hostal"), QString(), QStringLiteral("Tàrrega"), QString(), QStringLiteral("12345678Z")});
    writeBytes(folder / "exercici.LST", "\"2008\",\"Euros\"\r\n\"2009\",\"Euros\"\r\n");

    CompanyOpening opened = openCompanyFolder(root, QStringLiteral("12345678"));
    ASSERT_EQ(opened.status, CompanyOpening::Opened);
    EXPECT_EQ(opened.company.DirExercici, folder);
    EXPECT_EQ(opened.company.NomEmpresa, QStringLiteral("L´Hostal"));
    EXPECT_EQ(opened.company.PoblacioEmpresa, QStringLiteral("Tàrrega"));
    EXPECT_FALSE(
        opened.company.TresoreriaActiva || opened.company.FacturacioActiva || opened.company.IntracomunitariaActiva);
    // A missing switch file is written as off. fact_mod.cfg also gets a second item, an empty
    // text, after its switch.
    EXPECT_EQ(bytesOf(folder / "tesorer.cfg"), QByteArray("#FALSE#\r\n"));
    EXPECT_EQ(bytesOf(folder / "intra.cfg"), QByteArray("#FALSE#\r\n"));
    EXPECT_EQ(bytesOf(folder / "fact_mod.cfg"), QByteArray("#FALSE#\r\n\"\"\r\n"));
    ASSERT_EQ(opened.years.size(), 2u);
    EXPECT_EQ(opened.years[1].year, QStringLiteral("2009"));

    // Switch files present (in any letter case) are read, never rewritten.
    writeBytes(folder / "tesorer.cfg", "#TRUE#\r\n");
    // The lower-case file from the first opening has to go first. Where file names tell case
    // apart, both would otherwise stand side by side and the result would not show which was read.
    fs::remove(folder / "fact_mod.cfg");
    writeBytes(folder / "FACT_MOD.CFG", "#TRUE#\r\n\"f02.rpt\"\r\n2\r\n");
    opened = openCompanyFolder(root, QStringLiteral("12345678"));
    EXPECT_TRUE(opened.company.TresoreriaActiva);
    EXPECT_TRUE(opened.company.FacturacioActiva);
    EXPECT_EQ(bytesOf(folder / "FACT_MOD.CFG"), QByteArray("#TRUE#\r\n\"f02.rpt\"\r\n2\r\n"));
    // Opening reads the switch alone: a damaged line after it keeps no company shut.
    writeBytes(folder / "FACT_MOD.CFG", "#TRUE#\r\n\"f02.rpt\"\r\ntwo\r\n");
    opened = openCompanyFolder(root, QStringLiteral("12345678"));
    EXPECT_EQ(opened.status, CompanyOpening::Opened);
    EXPECT_TRUE(opened.company.FacturacioActiva);

    // No record: not opened, though the folder is the company's.
    opened = openCompanyFolder(root, QStringLiteral("87654321"));
    EXPECT_EQ(opened.status, CompanyOpening::NoRecord);
    // The folder's path is filled in even when nothing was opened; no step of this test makes that
    // folder.
    EXPECT_EQ(opened.company.DirExercici, root / "87654321.EMP");
    // A record too short to read.
    fs::create_directories(root / "11111111.EMP");
    writeBytes(root / "11111111.EMP" / "11111111.Dat", "\"Solo el nombre\"\r\n");
    EXPECT_EQ(openCompanyFolder(root, QStringLiteral("11111111")).status, CompanyOpening::Unreadable);
}

// The company folder with backups, a read-only file, and neighbours that must survive.
class Deleting : public Companies {
protected:
    // These build on root and base, which are ready because the base class is constructed first.
    // One file lies in base itself and one folder beside the company's, so a delete that reaches
    // too far shows at either level.
    fs::path folder = root / "12345678.EMP";
    fs::path outside = base / "keep.txt";
    fs::path neighbour = root / "87654321.EMP";

    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to
        // delete from a half-built tree.
        ASSERT_TRUE(createCompany(root, newCompany("Primera", "12345678")).created);
        ASSERT_TRUE(createCompany(root, newCompany("Vecina", "87654321")).created);
        fs::create_directories(folder / "bkp" / "lunes" / "2008");
        writeBytes(folder / "bkp" / "lunes" / "2008" / "gest.mdb", "x");
        writeBytes(folder / "cartera.mdb", "x");
        fs::permissions(folder / "cartera.mdb", fs::perms::owner_read);
        // Taken away last, once the files below are written. On POSIX an ordinary user needs write
        // permission on lunes to remove 2008 from it, so the delete has to give that permission
        // back first.
        fs::permissions(folder / "bkp" / "lunes", fs::perms::owner_read | fs::perms::owner_exec);
        writeBytes(outside, "x");
    }

    void expectNeighboursKept() const
    {
        EXPECT_TRUE(fs::exists(outside));
        EXPECT_TRUE(fs::exists(neighbour / "87654321.Dat"));
        EXPECT_TRUE(listedKeys().contains(QStringLiteral("87654321")));
    }
};

TEST_F(Deleting, WithoutAYearListOnlyTheCompanyFolderGoes)
{
    // Creating a company writes no year list, and the test rests on that: a missing list must
    // count as no years.
    ASSERT_FALSE(fs::exists(folder / "exercici.LST"));
    const QByteArray before = bytesOf(root / "Empreses.Lst");
    EXPECT_EQ(deleteCompany(root, QStringLiteral("12345678")).outcome, CompanyDeletion::Deleted);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(listedKeys(), QStringList {QStringLiteral("87654321")});
    EXPECT_EQ(bytesOf(root / "Empreses.cop"), before); // the list as it was
    expectNeighboursKept();
}

TEST_F(Deleting, AnEmptyYearListDeletesTheSameAndAYearKeepsEverything)
{
    writeBytes(folder / "exercici.LST", "\"2008\",\"Euros\"\r\n");
    // One year is enough to stop the delete, and it must stop before it touches anything: file and
    // list line both remain.
    EXPECT_EQ(deleteCompany(root, QStringLiteral("12345678")).outcome, CompanyDeletion::HasYears);
    EXPECT_TRUE(fs::exists(folder / "cartera.mdb"));
    EXPECT_TRUE(listedKeys().contains(QStringLiteral("12345678")));

    writeBytes(folder / "exercici.LST", "");
    EXPECT_EQ(deleteCompany(root, QStringLiteral("12345678")).outcome, CompanyDeletion::Deleted);
    EXPECT_FALSE(fs::exists(folder));
    expectNeighboursKept();
}

TEST_F(Deleting, ListLinesNeverLeadOutOfTheDataRoot)
{
    // A key that climbs out of the data root names no folder: the decoy it
    // points at stays, and only the bogus line goes.
    const fs::path decoy = base / "...EMP";
    // With .EMP added the key reads ../../...EMP: two steps up, then a name of three dots and EMP,
    // which is the decoy's. The key has eight characters, so a check of its length alone would let
    // it through.
    fs::create_directories(decoy);
    writeBytes(decoy / "precious.txt", "x");
    appendCompany(root, {QStringLiteral("Trampa"), QStringLiteral("../../..")});
    // The outcome is Deleted although no folder was removed; otherwise the bogus line could not be
    // got rid of this way.
    EXPECT_EQ(deleteCompany(root, QStringLiteral("../../..")).outcome, CompanyDeletion::Deleted);
    EXPECT_TRUE(fs::exists(decoy / "precious.txt"));
    EXPECT_FALSE(listedKeys().contains(QStringLiteral("../../..")));

    // A company folder that is a link elsewhere is not followed.
    const fs::path elsewhere = base / "elsewhere";
    fs::create_directories(elsewhere);
    writeBytes(elsewhere / "precious.txt", "x");
    // LINKLINK is a plain key of eight characters, so it is the link itself that has to stop this
    // delete.
    fs::create_directory_symlink(elsewhere, root / "LINKLINK.EMP");
    appendCompany(root, {QStringLiteral("Enlace"), QStringLiteral("LINKLINK")});
    EXPECT_EQ(deleteCompany(root, QStringLiteral("LINKLINK")).outcome, CompanyDeletion::Failed);
    EXPECT_TRUE(fs::exists(elsewhere / "precious.txt"));
    // A delete that failed keeps its line, so the list goes on showing what is still on disk.
    EXPECT_TRUE(listedKeys().contains(QStringLiteral("LINKLINK")));
    expectNeighboursKept();
}

TEST_F(Deleting, TwoLinesOfOneKeyBothGo)
{
    appendCompany(root, {QStringLiteral("Primera otra vez"), QStringLiteral("12345678")});
    // One call takes out both lines. If one stayed, the list would show a company whose folder is
    // gone.
    EXPECT_EQ(deleteCompany(root, QStringLiteral("12345678")).outcome, CompanyDeletion::Deleted);
    EXPECT_EQ(listedKeys(), QStringList {QStringLiteral("87654321")});
}

TEST(EsborraDirectori, RefusesWhatIsNotAFolderAndFollowsNoLink)
{
    QTemporaryDir tmp;
    const fs::path dir(tmp.path().toStdString());
    fs::create_directories(dir / "target" / "sub");
    writeBytes(dir / "target" / "sub" / "f.txt", "x");
    writeBytes(dir / "file.txt", "x");
    fs::create_directories(dir / "kept");
    writeBytes(dir / "kept" / "k.txt", "x");
    fs::create_directory_symlink(dir / "kept", dir / "target" / "link");
    fs::create_directory_symlink(dir / "kept", dir / "link");

    // The last of these leads to a real folder, so a check that resolves links would take it for
    // one and empty kept.
    for (const fs::path &refused : {fs::path(), fs::path("   "), fs::path("relative"), fs::path("/"), dir / "file.txt",
             dir / "missing", dir / "link"})
        EXPECT_EQ(Esborra_Directori(refused), -1) << refused;
    EXPECT_TRUE(fs::exists(dir / "kept" / "k.txt"));

    // The trailing slash leaves the path's last component empty, so code that looked there for a
    // name would find none. The path is still accepted and the whole tree goes.
    EXPECT_EQ(Esborra_Directori(fs::path(dir.string() + "/target/")), 0);
    EXPECT_FALSE(fs::exists(dir / "target"));
    EXPECT_TRUE(fs::exists(dir / "kept" / "k.txt")); // the link inside went, not what it led to
}

} // namespace
