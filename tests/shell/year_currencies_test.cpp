// Each year's currency read once from what stays in the company folder, and
// the amounts of several years told in the open year's: a company that kept
// pesetas in 2001 and euros in 2025, each open in turn.
#include "years/year_currencies.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "shell/companies/carried_years.h"
#include "shell/settings/settings_files.h"
#include "store/carried_currencies.h"
#include "store/years_let_go.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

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
        o.treasury = true;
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

// What a settings file said is kept between readers while the file holds
// what was read, never once it changed: 2025.DAT read as euros; written
// again in place to pesetas, the same size and file, its times put back as
// they were, the next reader reads pesetas, and euros again after.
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
    struct stat was { };
    ASSERT_EQ(::stat(file.c_str(), &was), 0);
    const timespec times[2] = {was.st_atim, was.st_mtim};
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), false);
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), false);
    overwrite(file, ptes);
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), true);
    overwrite(file, euros);
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(YearCurrencies(pesetas).wholeUnits(QStringLiteral("2025")), false);
}

// A year the company never had whose rows an import brought tells the
// currency the import noted with them; a year made here tells its own
// settings first, whatever was noted of it; a year a step has just decided
// is taken as decided.
TEST_F(YearCurrenciesTest, AYearBroughtByAnImportTellsTheCurrencyNotedWithItsRows)
{
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        store::noteCarriedCurrency(db, QStringLiteral("main"), QStringLiteral("2001"), QStringLiteral("Ptes."));
        store::noteCarriedCurrency(db, QStringLiteral("main"), QStringLiteral("1999"), QStringLiteral("Euros"));
        store::noteCarriedCurrency(db, QStringLiteral("main"), QStringLiteral("2024"), QStringLiteral("Ptes."));
    }
    YearCurrencies euros(testCompany.yearContext());
    EXPECT_EQ(euros.wholeUnits(QStringLiteral("2001")), true);
    EXPECT_EQ(euros.shown(c("58000"), QStringLiteral("2001")), c("348,59"));
    EXPECT_EQ(euros.inYear(c("50"), QStringLiteral("2001")), c("8319"));
    EXPECT_EQ(euros.wholeUnits(QStringLiteral("1999")), false);
    EXPECT_EQ(euros.wholeUnits(QStringLiteral("2000")), std::nullopt);
    euros.know(QStringLiteral("2000"), true);
    EXPECT_EQ(euros.shown(c("166386"), QStringLiteral("2000")), c("1000"));

    // 2024 made here afterwards, in euros: its settings file tells.
    shell::NewYear y;
    y.year = QStringLiteral("2024");
    testCompany.openAnotherYear(y);
    EXPECT_EQ(YearCurrencies(testCompany.companyDir()).wholeUnits(QStringLiteral("2024")), false);
    EXPECT_EQ(YearCurrencies(testCompany.companyDir()).wholeUnits(QStringLiteral("2001")), true);
}

// What the portfolio owes over several years: each year's rows summed in its
// own currency and converted once. 2001 (pesetas) owes 1.009 pesetas twice
// and the 1.009 left of 2.000: 3.027 pesetas, 18,19 euros; row by row
// (6,06 each, or 12,02 less 5,96) they would read 18,18.
TEST_F(YearCurrenciesTest, AYearsDebtIsConvertedOnceAsAWhole)
{
    openPesetas();
    const auto owed = [&](const char *total, const char *pendiente) {
        testsupport::PortfolioRow r;
        r.data = text::Date(2001, 3, 1);
        r.cliente = 1;
        r.Ejercicio = QStringLiteral("2001");
        r.Total = c(total);
        r.Pendiente = c(pendiente);
        testsupport::addPortfolioRow(testCompany.companyDir() / "2025", r);
    };
    owed("1009", "0");
    owed("1009", "0");
    owed("2000", "991");
    dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
    YearCurrencies euros(testCompany.companyDir(), QStringLiteral("2025"), false);
    const shell::PortfolioSums sums
        = shell::portfolioSums(db, QStringLiteral("cartera"), QStringLiteral("cliente <> 0"), {}, euros);
    EXPECT_EQ(sums.rows, 3);
    EXPECT_EQ(sums.owed, c("18,19"));
    YearCurrencies pesetas(testCompany.companyDir(), QStringLiteral("2001"), true);
    EXPECT_EQ(shell::portfolioSums(db, QStringLiteral("cartera"), QStringLiteral("cliente <> 0"), {}, pesetas).owed,
        c("3027"));
}

// The years an import of an older build brought without noting their
// currency, as an opening of 2025 finds them: 2000, its amounts whole, is
// the user's to say; 1999, a row with cents, and 2005 (a collection of its
// invoice), from 2002 on, are euros and noted without asking; the open
// year, 2001 (listed), 1998 (let go) and 1997 (noted) are none of them. An answer is noted where nothing
// tells the year's currency yet, its rows staged back in the pending list;
// a later one (another program's user) changes nothing, and says what stands.
TEST_F(YearCurrenciesTest, AnOpeningFindsTheYearsBroughtWithoutTheirCurrency)
{
    const store::YearContext ctx = testCompany.yearContext();
    openPesetas();
    const fs::path yearDir = testCompany.companyDir() / "2025";
    const auto row = [&](const char *year, const char *total, bool staged = false) {
        testsupport::PortfolioRow r;
        r.data = text::Date(2000, 3, 1);
        r.cliente = 1;
        r.Ejercicio = QString::fromLatin1(year);
        r.Total = c(total);
        const qint32 id = testsupport::addPortfolioRow(yearDir, r);
        if (staged)
            testsupport::writeByHand(dao::Database::open(testCompany.companyFile("cartera.mdb")),
                QStringLiteral("UPDATE cartera SET Borrador = 's', Temporal = 500000 WHERE Id = ?"), {id});
    };
    for (const char *year : {"2001", "2025", "1998", "1997", "2000"})
        row(year, "1000");
    row("1999", "1000,5");
    row("2000", "2000", true);
    testsupport::Movement m;
    m.data = text::Date(2025, 2, 1);
    m.cliente = 1;
    m.FrasOut = 7;
    m.Ejercicio = QStringLiteral("2005");
    m.D = c("10");
    testsupport::addMovement(yearDir, m);
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        store::noteLetGo(db, QStringLiteral("main"), QStringLiteral("1998"));
        store::noteCarriedCurrency(db, QStringLiteral("main"), QStringLiteral("1997"), QStringLiteral("Ptes."));
    }

    EXPECT_EQ(shell::carriedCurrenciesUnknown(ctx), (std::vector<QString> {QStringLiteral("2000")}));
    const std::map<QString, QString> noted = store::carriedCurrencies(testCompany.companyDir());
    EXPECT_EQ(noted,
        (std::map<QString, QString> {{QStringLiteral("1997"), QStringLiteral("Ptes.")},
            {QStringLiteral("1999"), QStringLiteral("Euros")}, {QStringLiteral("2005"), QStringLiteral("Euros")}}));

    const shell::CurrencyAnswered first = shell::answerCarriedCurrency(ctx, QStringLiteral("2000"), true);
    EXPECT_TRUE(first.noted);
    EXPECT_EQ(first.unstaged, 1);
    EXPECT_EQ(shell::currencyAnsweredText(QStringLiteral("2000"), first),
        strings::str(1504).arg(1).arg(QStringLiteral("2000")));
    EXPECT_EQ(dao::Database::open(testCompany.companyFile("cartera.mdb"))
                  .scalar(QStringLiteral("SELECT Borrador || Temporal FROM cartera WHERE Ejercicio = '2000'"))
                  .toString(),
        QStringLiteral("n0"));
    const shell::CurrencyAnswered late = shell::answerCarriedCurrency(ctx, QStringLiteral("2000"), false);
    EXPECT_FALSE(late.noted);
    EXPECT_EQ(late.wholeUnits, true);
    EXPECT_EQ(shell::currencyAnsweredText(QStringLiteral("2000"), late),
        strings::str(1474).arg(QStringLiteral("2000"), shell::currencyName(true)));
    EXPECT_EQ(YearCurrencies(ctx).wholeUnits(QStringLiteral("2000")), true);
    EXPECT_TRUE(shell::carriedCurrenciesUnknown(ctx).empty());
}

} // namespace
