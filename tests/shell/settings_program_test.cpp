// The program-wide settings: what each apply stores and where, the language
// with its chart of accounts template, and what the readers make of missing
// or garbled files.
#include "year_fixture_settings.h"

#include "shell/common/error_text.h"
#include "shell/settings/module_settings_program.h"
#include "shell/settings/settings_files.h"

#include "platform/strings/strings.h"

using namespace shell;
using settingstest::SettingsYear;
namespace fs = std::filesystem;

namespace {

// Runs the apply functions on a user folder beside a shipped one and checks both of their results:
// the bytes of the file in the user folder and the value held in memory, in app().ui or
// strings::interfaceSettings(). Setting the language also replaces the user's Comptes.mdb with the
// template of that language. The read functions go from file to value and put a default in place
// of what they cannot use. Files are compared byte for byte, so quotes and line ends are part of
// what is checked.
class SettingsProgram : public SettingsYear {
protected:
    // The first account group name of a chart: Spanish or Catalan.
    static QString chartGroupName(const fs::path &file)
    {
        dao::Database db = dao::Database::open(file);
        // The query returns many rows and scalar takes the first, so the ORDER BY is what makes
        // the name the same on each call.
        return db.scalar(QStringLiteral("SELECT NomCompte FROM Compres ORDER BY Compte")).toString();
    }
};

TEST_F(SettingsProgram, LanguageSwapsTheChartTemplateAndTheTexts)
{
    const QString spanish = chartGroupName(shipped / "Ctes_esp.mdb");
    const QString catalan = chartGroupName(shipped / "Ctes_cat.mdb");
    // If both templates began with the same name, the later comparisons would pass whichever one
    // had been copied.
    ASSERT_NE(spanish, catalan);
    const QByteArray shippedChart = settingstest::bytesOf(shipped / "Comptes.mdb");

    applyLanguage(QStringLiteral("cat"));
    EXPECT_EQ(settingstest::bytesOf(user / "idioma.cfg"), QByteArray("\"cat\"\r\n"));
    EXPECT_EQ(strings::interfaceSettings().Idioma, QStringLiteral("cat"));
    // Catalan goes with base 10000 and Spanish with 20000; the texts checked through strings::str
    // change along with it.
    EXPECT_EQ(strings::interfaceSettings().BaseIdioma, 10000);
    EXPECT_EQ(strings::str(6611), QString::fromUtf8("PROCÉS FINALITZAT"));
    // The user's chart is the Catalan template; the shipped files are left alone.
    EXPECT_EQ(chartGroupName(user / "Comptes.mdb"), catalan);
    // Both folders now hold a Comptes.mdb, and the user's copy must win over the shipped one.
    EXPECT_EQ(app().folders.programFile(QStringLiteral("Comptes.mdb")), user / "Comptes.mdb");
    EXPECT_EQ(settingstest::bytesOf(shipped / "Comptes.mdb"), shippedChart);
    EXPECT_FALSE(fs::exists(user / "Comptes.mdb.new"));

    // The same language again replaces the chart all the same.
    {
        // Emptying the table makes the second apply visible: without a fresh copy there would be
        // no Catalan name to read. The block ends the connection before the file is replaced.
        dao::Database db = dao::Database::open(user / "Comptes.mdb");
        db.execute(QStringLiteral("DELETE FROM Compres"));
    }
    applyLanguage(QStringLiteral("cat"));
    EXPECT_EQ(chartGroupName(user / "Comptes.mdb"), catalan);

    applyLanguage(QStringLiteral("esp"));
    EXPECT_EQ(strings::interfaceSettings().BaseIdioma, 20000);
    EXPECT_EQ(strings::str(6611), QStringLiteral("PROCESO FINALIZADO"));
    EXPECT_EQ(chartGroupName(user / "Comptes.mdb"), spanish);
}

TEST_F(SettingsProgram, AMissingTemplateLeavesTheChartAsItWas)
{
    // Gives the user a Spanish chart first, so there is something that the failed change could
    // damage.
    applyLanguage(QStringLiteral("esp"));
    const QByteArray before = settingstest::bytesOf(user / "Comptes.mdb");
    fs::remove(shipped / "Ctes_cat.mdb");
    try {
        applyLanguage(QStringLiteral("cat"));
        // Reached when applyLanguage returns normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const std::exception &e) {
        // Told in the language just set.
        EXPECT_EQ(errorText(e), QString::fromUtf8("Error a Ctes_cat.mdb: no existeix o no es pot obrir"));
    }
    // The language is set; the chart stays whole.
    EXPECT_EQ(strings::interfaceSettings().Idioma, QStringLiteral("cat"));
    // After the exception the language is Catalan while the chart is still the Spanish one, byte
    // for byte. A caller must not take the failure to mean that nothing changed.
    EXPECT_EQ(settingstest::bytesOf(user / "Comptes.mdb"), before);
}

TEST_F(SettingsProgram, EachApplyWritesItsOneLine)
{
    applyDecimalKey(46);
    // The key is stored as its character code, 46 for the full stop, and not as the character
    // itself.
    EXPECT_EQ(settingstest::bytesOf(user / "velmora3.cfg"), QByteArray("46\r\n"));
    EXPECT_EQ(app().ui.SeparadorDecimal, 46);

    applyWindowMode(false);
    // Booleans are written as Basic's Write # statement does, between number signs and without
    // quotes.
    EXPECT_EQ(settingstest::bytesOf(user / "pantalla.cfg"), QByteArray("#FALSE#\r\n"));
    EXPECT_FALSE(app().ui.PantallesMaximitzades);

    applyMargins({1250, 0, 0, 0});
    EXPECT_EQ(settingstest::bytesOf(user / "marge.cfg"), QByteArray("1250,0,0,0\r\n"));
    EXPECT_EQ(app().ui.margins, (std::array<int, 4> {1250, 0, 0, 0}));
}

// Messaging is stored where the main window reads it from, whatever the company.
TEST_F(SettingsProgram, MessagingIsReadFromTheFileItIsWrittenTo)
{
    applyMessaging(false);
    EXPECT_FALSE(app().ui.MissatgeriaActiva);
    EXPECT_EQ(app().folders.programFile(QStringLiteral("mensa.cfg")), user / "mensa.cfg");
    // Writes off and then on, so a reader that gave the same answer whatever the file says would
    // fail one of the two checks.
    EXPECT_EQ(readSwitchFile(app().folders.programFile(QStringLiteral("mensa.cfg"))), false);
    EXPECT_FALSE(fs::exists(companyDir / "mensa.cfg"));
    applyMessaging(true);
    EXPECT_EQ(readSwitchFile(app().folders.programFile(QStringLiteral("mensa.cfg"))), true);
}

TEST_F(SettingsProgram, ReadersFallBackOnMissingOrGarbledFiles)
{
    // No settings file has been written yet in this test, so these are the defaults: 44, Spanish
    // and four zero margins.
    EXPECT_EQ(readDecimalKeySetting(app().folders), 44);
    EXPECT_EQ(readLanguageSetting(app().folders), QStringLiteral("esp"));
    EXPECT_EQ(readMarginSettings(app().folders), (std::array<int, 4> {}));

    // An empty file, a language that is not offered, and a margin line with a word in it and one
    // value short. The margins fall back as a set: the readable 10 is not kept.
    struct Case {
        const char *file;
        QByteArray bytes;
    } garbled[] = {{"velmora3.cfg", ""}, {"idioma.cfg", "\"fr\"\r\n"}, {"marge.cfg", "10,x,3\r\n"}};
    for (const Case &c : garbled)
        settingstest::writeBytes(user / c.file, c.bytes);
    EXPECT_EQ(readDecimalKeySetting(app().folders), 44);
    EXPECT_EQ(readLanguageSetting(app().folders), QStringLiteral("esp"));
    EXPECT_EQ(readMarginSettings(app().folders), (std::array<int, 4> {}));

    settingstest::writeBytes(user / "velmora3.cfg", "46\r\n");
    settingstest::writeBytes(user / "idioma.cfg", "\"cat\"\r\n");
    settingstest::writeBytes(user / "marge.cfg", "-5,9000,100,5000\r\n");
    EXPECT_EQ(readDecimalKeySetting(app().folders), 46);
    EXPECT_EQ(readLanguageSetting(app().folders), QStringLiteral("cat"));
    // Well-formed margins out of range are limited one by one instead of being dropped: -5 becomes
    // 0 and 9000 becomes 5000, while 100 and the limit 5000 itself stay.
    EXPECT_EQ(readMarginSettings(app().folders), (std::array<int, 4> {0, 5000, 100, 5000}));
}

TEST_F(SettingsProgram, DecimalSamplesShowWhichKeyIsTheDecimalOne)
{
    EXPECT_EQ(decimalSample(QStringLiteral("123456,78")), QStringLiteral("123.456,78"));
    // Here the point is taken for a thousands mark and dropped, which leaves 12345678 with no
    // decimals, whereas the comma above keeps 78 as decimals. The user sees from the size of the
    // number which key works.
    EXPECT_EQ(decimalSample(QStringLiteral("123456.78")), QStringLiteral("12.345.678,00"));
}

} // namespace
