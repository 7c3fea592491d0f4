/*
 * Writes and reads back the small settings files of companies, years and the program, each test in
 * a temporary folder of its own. Most tests check two things: the values that come back, and the
 * exact bytes on disk, with quoted texts, bare numbers and CRLF line ends. Files written by hand
 * stand for damaged or older ones and show which defects are tolerated and which throw. Steps
 * within a test build on each other, since later reads see what earlier writes left in the folder.
 */
#include "shell/settings/settings_files.h"

#include "platform/text/item_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace shell;
namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty array, the same as an empty file. The comparisons
// here expect some content, so a missing file fails them.
QByteArray bytesOf(const fs::path &p)
{
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SettingsFiles : public testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path dir() const { return fs::path(tmp.path().toStdString()); }
};

TEST_F(SettingsFiles, CompanyListKeepsCommasAndItsCopy)
{
    EXPECT_TRUE(readCompanyList(dir()).empty()); // missing: no company
    // The comma stays inside the quotes and does not split the name. On disk í and ñ are single
    // bytes, ED and F1; the expected literal further down is broken after each, because the letter
    // a that follows would be read as one more hex digit.
    appendCompany(dir(), {QStringLiteral("Ferretería Peña, S.L."), QStringLiteral("12345678")});
    appendCompany(dir(), {QStringLiteral("Bar \"Pepe\""), QStringLiteral("-1234567")});
    const std::vector<CompanyEntry> both = readCompanyList(dir());
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].name, QStringLiteral("Ferretería Peña, S.L."));
    EXPECT_EQ(both[1], (CompanyEntry {QStringLiteral("Bar \"Pepe\""), QStringLiteral("-1234567")}));

    // The callback decides line by line: an entry returned is kept, nullopt drops it.
    rewriteCompanyList(dir(), [](const CompanyEntry &e) -> std::optional<CompanyEntry> {
        if (e.key == QLatin1String("12345678"))
            return std::nullopt;
        return e;
    });
    EXPECT_EQ(readCompanyList(dir()), std::vector<CompanyEntry> {both[1]});
    // The copy holds the list as it was before the rewrite.
    EXPECT_EQ(bytesOf(dir() / "Empreses.cop"),
        QByteArray("\"Ferreter\xED"
                   "a Pe\xF1"
                   "a, S.L.\",\"12345678\"\r\n\"Bar \"\"Pepe\"\"\",\"-1234567\"\r\n"));
}

TEST_F(SettingsFiles, CompanyRecordAndSwitches)
{
    // The second field is empty on purpose: it must come back empty without moving the fields
    // after it.
    const CompanyRecord rec {QStringLiteral("O'Neill S.L."), QString(), QStringLiteral("Lleida"),
        QStringLiteral("25001"), QStringLiteral("B2500000")};
    writeCompanyRecord(dir(), QStringLiteral("B2500000"), rec);
    EXPECT_EQ(readCompanyRecord(dir(), QStringLiteral("b2500000")), rec); // names without regard to case
    EXPECT_FALSE(readCompanyRecord(dir(), QStringLiteral("OTHER123")));

    // Made in capitals and then read and written under a lower-case name. On a file system that
    // tells case apart, a plain open would miss it, and the write would leave a second file beside
    // it.
    std::ofstream(dir() / "TESORER.CFG") << "#TRUE#\r\n";
    EXPECT_EQ(readSwitchFile(dir() / "tesorer.cfg"), true);
    writeSwitchFile(dir() / "tesorer.cfg", false);
    EXPECT_EQ(bytesOf(dir() / "TESORER.CFG"), QByteArray("#FALSE#\r\n")); // the same file
    EXPECT_FALSE(readSwitchFile(dir() / "intra.cfg"));

    writeBillingSettings(dir(), {false, QString(), std::nullopt});
    // An unset number of copies writes no third line at all, while an empty template still writes
    // its pair of quotes.
    EXPECT_EQ(bytesOf(dir() / "fact_mod.cfg"), QByteArray("#FALSE#\r\n\"\"\r\n"));
    EXPECT_EQ(readBillingSettings(dir()), (BillingSettings {false, QString(), std::nullopt}));
    writeBillingSettings(dir(), {true, QStringLiteral("f01.rpt"), 2});
    EXPECT_EQ(readBillingSettings(dir()), (BillingSettings {true, QStringLiteral("f01.rpt"), 2}));
    // A damaged template or copies line counts as unset; only the switch must be readable.
    std::ofstream(dir() / "fact_mod.cfg", std::ios::trunc) << "#TRUE#\r\n\"f01.rpt\"\r\ntwo\r\n";
    EXPECT_EQ(readBillingSettings(dir()), (BillingSettings {true, QStringLiteral("f01.rpt"), std::nullopt}));
    // The closing quote is missing, so the template is dropped and no copies line follows; the
    // switch before them still counts.
    std::ofstream(dir() / "fact_mod.cfg", std::ios::trunc) << "#TRUE#\r\n\"f01.rpt";
    EXPECT_EQ(readBillingSettings(dir()), (BillingSettings {true, QString(), std::nullopt}));
    std::ofstream(dir() / "fact_mod.cfg", std::ios::trunc) << "yes\r\n";
    EXPECT_THROW(readBillingSettings(dir()), text::ItemFileError);
}

TEST_F(SettingsFiles, YearListAndSettings)
{
    appendYear(dir(), {QStringLiteral("2008"), QStringLiteral("Euros")});
    appendYear(dir(), {QStringLiteral("2009"), QStringLiteral("Euros")});
    EXPECT_EQ(bytesOf(dir() / "exercici.LST"), QByteArray("\"2008\",\"Euros\"\r\n\"2009\",\"Euros\"\r\n"));
    removeYear(dir(), QStringLiteral("2008"));
    EXPECT_EQ(readYearList(dir()), (std::vector<YearEntry> {{QStringLiteral("2009"), QStringLiteral("Euros")}}));
    // Removing a year keeps the previous list in the .cop file, as rewriting the company list
    // does.
    EXPECT_EQ(bytesOf(dir() / "exercici.cop"), QByteArray("\"2008\",\"Euros\"\r\n\"2009\",\"Euros\"\r\n"));

    const YearSettings s {QStringLiteral("2008"), QStringLiteral("Euros"), 1,
        {QStringLiteral("16"), QStringLiteral("7"), QStringLiteral("4")},
        {QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("0,5")}, QStringLiteral("FACTURES"),
        {QStringLiteral("16"), QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("4,5")}};
    writeYearSettings(dir(), s);
    // The 1 is written bare and the rates as quoted text, which keeps the decimal comma of 0,5
    // from splitting it into two items.
    EXPECT_EQ(bytesOf(dir() / "2008.DAT"),
        QByteArray("\"2008\",\"Euros\",1,\"16\",\"7\",\"4\"\r\n"
                   "\"4\",\"1\",\"0,5\",\"FACTURES\"\r\n"
                   "\"16\",\"7\",\"4\",\"4,5\"\r\n"));
    EXPECT_EQ(readYearSettings(dir(), QStringLiteral("2008")), s);
    EXPECT_FALSE(readYearSettings(dir(), QStringLiteral("2007")));
    // Stops after four of the first line's six items. A missing year is reported as absent, but an
    // incomplete one throws instead of being filled with defaults.
    std::ofstream(dir() / "2010.DAT") << "\"2010\",\"Euros\",1,\"16\"\r\n"; // short
    EXPECT_THROW(readYearSettings(dir(), QStringLiteral("2010")), text::ItemFileError);
}

TEST_F(SettingsFiles, ProgramSettings)
{
    EXPECT_FALSE(readDecimalKey(dir() / "velmora3.cfg"));
    writeDecimalKey(dir() / "velmora3.cfg", 46);
    EXPECT_EQ(bytesOf(dir() / "velmora3.cfg"), QByteArray("46\r\n"));
    EXPECT_EQ(readDecimalKey(dir() / "velmora3.cfg"), 46);
    writeLanguage(dir() / "idioma.cfg", QStringLiteral("cat"));
    EXPECT_EQ(bytesOf(dir() / "idioma.cfg"), QByteArray("\"cat\"\r\n"));
    EXPECT_EQ(readLanguage(dir() / "idioma.cfg"), QStringLiteral("cat"));
    writeMargins(dir() / "marge.cfg", {100, 200, 300, 5000});
    // All four margins go on one line, bare and in the order given.
    EXPECT_EQ(bytesOf(dir() / "marge.cfg"), QByteArray("100,200,300,5000\r\n"));
    EXPECT_EQ(readMargins(dir() / "marge.cfg"), (std::array<int, 4> {100, 200, 300, 5000}));
}

TEST_F(SettingsFiles, CompanyListLinesOfEveryShape)
{
    // An empty line, a short one, a quote inside a name from an older writer,
    // and a last line without its line end.
    std::ofstream(dir() / "EMPRESES.LST", std::ios::binary) << "\"Bar \"Pepe\" S.L.\",\"12345678\"\r\n"
                                                               "\r\n"
                                                               "\"x\"\r\n"
                                                               "\"Caf\xE8 d'Or\",\"-1234567\"";
    // Two entries from four lines: the empty and the one-item line are skipped, the stray quotes
    // around Pepe vanish from the name, and the last line counts although it has no line end.
    EXPECT_EQ(readCompanyList(dir()),
        (std::vector<CompanyEntry> {{QStringLiteral("Bar Pepe S.L."), QStringLiteral("12345678")},
            {QStringLiteral("Caf\u00e8 d'Or"), QStringLiteral("-1234567")}}));
    // The list ends without a line end, so the append has to add one first; otherwise Nova would
    // run on from the previous key.
    appendCompany(dir(), {QStringLiteral("Nova"), QStringLiteral("87654321")});
    EXPECT_TRUE(bytesOf(dir() / "EMPRESES.LST").endsWith("\"-1234567\"\r\n\"Nova\",\"87654321\"\r\n"));
    EXPECT_EQ(readCompanyList(dir()).size(), 3u);

    // Rewriting a list that is not there makes none.
    QTemporaryDir other;
    rewriteCompanyList(fs::path(other.path().toStdString()), [](const CompanyEntry &e) { return e; });
    EXPECT_FALSE(fs::exists(fs::path(other.path().toStdString()) / "Empreses.Lst"));
}

TEST_F(SettingsFiles, DataFolderAsItself)
{
    EXPECT_FALSE(readDataFolder(dir() / "unitat.cfg"));
    // The path has spaces, an ñ and a comma, each of which could break a quoted or comma-separated
    // format.
    const fs::path folder = dir() / "Año 2024" / "datos, copia";
    writeDataFolder(dir() / "unitat.cfg", folder);
    EXPECT_EQ(readDataFolder(dir() / "unitat.cfg"), folder);
    // The line is the path's own bytes, unquoted, and not turned into the single-byte text of the
    // company list.
    EXPECT_EQ(bytesOf(dir() / "unitat.cfg"), QByteArray::fromStdString(folder.string()) + "\r\n");
}

} // namespace
