// Each year's currency read once from what stays in the company folder, and
// the amounts of several years told in the open year's: a company that kept
// pesetas in 2001 and euros in 2025, each open in turn.
#include "shell/companies/year_currencies.h"

#include "shell/settings/settings_files.h"
#include "tests/support/test_company.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using shell::YearCurrencies;
using text::Currency;
namespace fs = std::filesystem;

namespace {

Currency c(const char *text)
{
    return Currency::parse(QString::fromUtf8(text));
}

void overwrite(const fs::path &file, const QByteArray &bytes)
{
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class YearCurrenciesTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.year = QStringLiteral("2025");
        return o;
    }
    store::YearContext openPesetas()
    {
        shell::NewYear y;
        y.year = QStringLiteral("2001");
        y.currency = QStringLiteral("Ptes.");
        return testCompany.openAnotherYear(y);
    }
};

TEST_F(YearCurrenciesTest, EachYearTellsItsCurrencyAndItsAmountsAreShownInTheOpenYears)
{
    const store::YearContext euros = testCompany.yearContext();
    const store::YearContext pesetas = openPesetas();
    ASSERT_TRUE(pesetas.wholeUnits);

    YearCurrencies inPesetas(pesetas);
    EXPECT_EQ(inPesetas.wholeUnits(QStringLiteral("2025")), false);
    EXPECT_EQ(inPesetas.wholeUnits(QStringLiteral("2001")), true);
    EXPECT_EQ(inPesetas.shown(c("847"), QStringLiteral("2025")), c("140929"));
    EXPECT_EQ(inPesetas.shown(c("1000,6"), QStringLiteral("2001")), c("1000,6")); // its own, as it stands

    YearCurrencies inEuros(euros);
    EXPECT_EQ(inEuros.shown(c("140929"), QStringLiteral("2001")), c("847"));
    EXPECT_EQ(inEuros.shown(c("847,0049"), QStringLiteral("2025")), c("847,0049"));

    // Nothing tells the currency of a row without a year, of a year never
    // listed, or of a text that is no year: the open year's is taken.
    for (const char *year : {"", "1999", "../2001", "2001 "}) {
        SCOPED_TRACE(year);
        EXPECT_EQ(inEuros.wholeUnits(QString::fromLatin1(year)), std::nullopt);
        EXPECT_EQ(inEuros.shown(c("100"), QString::fromLatin1(year)), c("100"));
    }
}

// The settings file first; without it, or damaged, the year list tells; a
// year's folder moved away changes nothing, both being in the company folder.
TEST_F(YearCurrenciesTest, TheListTellsWhenTheSettingsFileCannot)
{
    const store::YearContext pesetas = openPesetas();
    fs::rename(testCompany.companyDir() / "2025", testCompany.companyDir() / "2025 copia");
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), false);

    // The settings file says pesetas, the list euros: the settings file is what the year opens with.
    shell::YearSettings s = *shell::readYearSettings(testCompany.companyDir(), QStringLiteral("2025"));
    s.currency = QStringLiteral("Ptes.");
    shell::writeYearSettings(testCompany.companyDir(), s);
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), true);

    overwrite(testCompany.companyFile("2025.DAT"), QByteArray("\"2025\",#TRUE"));
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), false);
    fs::remove(testCompany.companyFile("2025.DAT"));
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), false);

    // Neither: the amounts stand as they are.
    overwrite(testCompany.companyFile("exercici.LST"), QByteArray("\"2001\",\"Ptes.\"\r\n"));
    YearCurrencies unknown(pesetas);
    EXPECT_EQ(unknown.wholeUnits(QStringLiteral("2025")), std::nullopt);
    EXPECT_EQ(unknown.shown(c("847"), QStringLiteral("2025")), c("847"));
}

// Read once a year: a file changed after the first look changes nothing for that reader.
TEST_F(YearCurrenciesTest, EachYearIsReadOnce)
{
    const store::YearContext pesetas = openPesetas();
    YearCurrencies currencies(pesetas);
    EXPECT_EQ(currencies.wholeUnits(QStringLiteral("2025")), false);
    fs::remove(testCompany.companyFile("2025.DAT"));
    overwrite(testCompany.companyFile("exercici.LST"), QByteArray());
    EXPECT_EQ(currencies.wholeUnits(QStringLiteral("2025")), false);
}

// What a settings file said is kept between readers while the file stands
// as it was read, never once it changed: 2025.DAT, settled, read as euros;
// written again in place to pesetas, the same size and file, the next
// reader reads pesetas, and euros again after.
TEST_F(YearCurrenciesTest, AKeptCurrencyGoesWithAnyChangeOfItsSettingsFile)
{
    const store::YearContext pesetas = openPesetas();
    const fs::path file = testCompany.companyFile("2025.DAT");
    const QByteArray euros = *[&] {
        QFile f(QString::fromStdString(file.string()));
        return f.open(QIODevice::ReadOnly) ? std::optional(f.readAll()) : std::nullopt;
    }();
    QByteArray ptes = euros;
    ptes.replace("\"Euros\"", "\"Ptes.\"");
    ASSERT_EQ(ptes.size(), euros.size());
    ASSERT_NE(ptes, euros);
    // Settled: no later change can leave its times as they are.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), false);
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), false);
    overwrite(file, ptes);
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), true);
    overwrite(file, euros);
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), false);
}

} // namespace
