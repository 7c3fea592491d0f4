// A company of four years (or a peseta year and two euro ones) whose second
// year goes, deleted or let go with its register there: what is typed into
// the first year afterwards still reaches every later year, by what it
// moved the first year's close, while what the gone year did itself stays
// carried. A year put back by hand afterwards changes no other year.
#include "tests/app/years_carried.h"

#include "shell/companies/fiscal_year_delete.h"
#include "store/closes_moved.h"
#include "tests/support/test_company.h"
#include "years/carry.h"
#include "years/fiscal_year.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

using namespace yearscarried;
using shell::YearDeletion;

struct Company {
    const char *name;
    QString first; // its first year, the gone one after it
    int years;
    QString currency; // the first year's
    QString language;
    QString lastPesetas; // none before the first year: every year in euros
};

const Company kEuros {
    "Euros", QStringLiteral("2019"), 4, QStringLiteral("Euros"), QStringLiteral("esp"), QStringLiteral("2000")};
const Company kPesetas {"PesetasInCatalan", QStringLiteral("2001"), 3, QStringLiteral("Ptes."), QStringLiteral("cat"),
    QStringLiteral("2001")};

// Longer, for two years gone in a row with years after them.
const Company kEurosFive {
    "Euros", QStringLiteral("2019"), 5, QStringLiteral("Euros"), QStringLiteral("esp"), QStringLiteral("2000")};
const Company kPesetasFour {"PesetasInCatalan", QStringLiteral("2001"), 4, QStringLiteral("Ptes."),
    QStringLiteral("cat"), QStringLiteral("2001")};

void PrintTo(const Company &c, std::ostream *os)
{
    *os << c.name;
}

class AcrossGoneTest : public YearsCarriedTest, public ::testing::WithParamInterface<std::tuple<Company, Going>> {
protected:
    const Company &company() const { return std::get<0>(GetParam()); }
    Going going() const { return std::get<1>(GetParam()); }
    QString year(int n) const { return QString::number(company().first.toInt() + n); }
    QString last() const { return year(company().years - 1); }
    bool pesetas() const { return company().currency != QLatin1String("Euros"); }
    // An amount of the first year: whole pesetas, or euros.
    Currency first(qint64 n) const { return pesetas() ? units(n * 166) : units(n); }

    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = YearsCarriedTest::companyOptions();
        o.year = company().first;
        o.newYear.currency = company().currency;
        o.language = company().language;
        return o;
    }

    void SetUp() override
    {
        YearsCarriedTest::SetUp();
        using registers::PartyKind;
        a = party(year(0), PartyKind::Customer, angels, QStringLiteral("38123456-T"), first(100));
        b = party(year(0), PartyKind::Customer, jose, QString());
        s = party(year(0), PartyKind::Supplier, QStringLiteral("Muñoz Hermanos"), QStringLiteral("B-1616161"));
        clerk.add(year(0), true, a, first(100));
        a1 = sale(year(0), a, angels, first(1000));
        clerk.add(year(0), true, a, first(1000));
        sale(year(0), b, jose, first(200));
        clerk.add(year(0), true, b, first(200));
        purchase(year(0), s, first(400));
        clerk.add(year(0), false, s, -first(400));
        for (int n = 1; n < company().years; ++n)
            makeYear(year(n));
        // The gone year's own work: carried before it goes, it stays.
        const qint32 own = sale(year(1), a, angels, units(70));
        clerk.add(year(1), true, a, units(70));
        settle(year(1), Side::Receivables, year(1), own, units(30));
        clerk.add(year(1), true, a, -units(30));
        ledger(last(), true);
        // A clerk's correction of the year after's opening stays over it.
        typeOpening(year(2), a, units(7));
        clerk.correct(year(2), true, a, units(7));
        // Typed into the first year and never carried before the gone year goes.
        sale(year(0), b, jose, first(11));
        clerk.add(year(0), true, b, first(11));
    }

    void letTheSecondYearGo() const { letGo(1); }

    void letGo(int n) const
    {
        // Its register away with the rest: what it was carried is known
        // only where the first year has not moved since, so the last year
        // is read first.
        if (going() == Going::FolderEmptied || going() == Going::FolderGone)
            ledger(last(), true);
        goes(year(n), going());
    }

    // Every year after the gone one opens, in its register and its ledger,
    // at the clerk's own sum.
    void expectLaterYearsAsTheClerkSays(const char *step) const
    {
        SCOPED_TRACE(step);
        const std::vector<QString> listed = shell::listedYears(companyDir());
        for (int n = 2; n < company().years; ++n) {
            if (std::find(listed.begin(), listed.end(), year(n)) == listed.end())
                continue;
            SCOPED_TRACE(year(n).toStdString());
            for (const bool clients : {true, false}) {
                const Ledger opened = ledger(year(n), clients);
                const std::map<qint64, Currency> register_ = openings(year(n), clients);
                EXPECT_EQ(register_, clerk.opening(year(n), clients, register_, company().lastPesetas))
                    << (clients ? "clients" : "suppliers");
                EXPECT_EQ(opened.opening, register_) << (clients ? "clients" : "suppliers");
            }
        }
    }

    // An opening corrected, an invoice, a purchase and a collection typed into
    // the first year, each then read in every later year.
    void typeLate(const char *step)
    {
        YearsCarriedTest::typeLate(
            {year(0), a, b, s, a1, jose}, clerk, [this](qint64 n) { return first(n); },
            [this, step](const char *done) {
                SCOPED_TRACE(done);
                expectLaterYearsAsTheClerkSays(step);
            });
    }

    const QString angels = QStringLiteral("Àngels Ribas"), jose = QStringLiteral("José Peña");
    qint32 a = 0, b = 0, s = 0, a1 = 0;
    Clerk clerk;
};

TEST_P(AcrossGoneTest, WorkTypedIntoTheYearBeforeReachesEveryLaterYear)
{
    letTheSecondYearGo();
    expectLaterYearsAsTheClerkSays("the year gone");

    typeLate("late work");
}

// The gone year's folder put back by hand and listed again: reading every
// year's openings moves none of them.
TEST_P(AcrossGoneTest, AYearPutBackByHandChangesNoOtherYear)
{
    const fs::path copy = companyDir() / "copia";
    fs::copy(yearDir(year(1)), copy, fs::copy_options::recursive);
    letTheSecondYearGo();
    sale(year(0), b, jose, first(41));
    clerk.add(year(0), true, b, first(41));
    expectLaterYearsAsTheClerkSays("before");
    std::map<QString, std::map<qint64, Currency>> stood;
    for (int n = 0; n < company().years; ++n)
        if (n != 1)
            stood[year(n)] = openings(year(n), true);

    fs::remove_all(yearDir(year(1)));
    fs::rename(copy, yearDir(year(1)));
    testsupport::listYearFolder(companyDir(), year(1));
    ASSERT_EQ(shell::openFiscalYear(last(), 1).outcome, shell::YearOpening::Opened);
    for (const auto &[y, was] : stood) {
        SCOPED_TRACE(y.toStdString());
        EXPECT_EQ(ledger(y, true).opening, was);
        EXPECT_EQ(openings(y, true), was);
    }
}

// Let go with its register away too, after the first year moved its closes
// since they were last carried into it: the company's record knows what it
// was carried, and the move reaches every later year, nothing told.
class LetGoAcrossTest : public AcrossGoneTest { };

// The second and third years both go, in either order, or with a carry
// taken across the first before the second goes: what is typed into the
// first year still reaches every later year, through both.
class TwoGoneTest : public AcrossGoneTest {
protected:
    // A year goes with its own work carried: the last year read first.
    void goCarried(int n) const
    {
        ledger(last(), true);
        letGo(n);
    }
};

TEST_P(TwoGoneTest, TheEarlierGoneFirst)
{
    goCarried(1);
    goCarried(2);
    expectLaterYearsAsTheClerkSays("both gone");
    typeLate("work typed late");
}

TEST_P(TwoGoneTest, TheLaterGoneFirst)
{
    goCarried(2);
    goCarried(1);
    expectLaterYearsAsTheClerkSays("both gone");
    typeLate("work typed late");
}

TEST_P(TwoGoneTest, ACarryTakenAcrossTheFirstBeforeTheSecondGoes)
{
    goCarried(1);
    typeLate("across the first");
    goCarried(2);
    expectLaterYearsAsTheClerkSays("both gone");
    typeLate("across both");
}

TEST_P(LetGoAcrossTest, AMoveOfTheYearBeforeReachesTheLaterYearsWithNothingTold)
{
    const QString gone = year(1), after = year(2);
    fs::remove(yearDir(gone) / "tesorer.mdb");
    fs::remove(yearDir(gone) / "gest.mdb");
    const std::optional<shell::YearLetGo> asked = shell::yearLetGo(companyDir(), gone);
    ASSERT_TRUE(asked);
    EXPECT_FALSE(shell::letGoQuestion(*asked).contains(year(0))) << shell::letGoQuestion(*asked).toStdString();
    ASSERT_EQ(shell::letYearGo(companyDir(), gone).outcome, YearDeletion::Outcome::Deleted);
    for (const QString &read : {after, last()})
        EXPECT_FALSE(shell::carryClosesUpTo(companyDir(), read).join(QString()).contains(gone)) << read.toStdString();
    expectLaterYearsAsTheClerkSays("the year gone");
    typeLate("work typed late");
}

// Its register away too, but carried into since the first year last moved:
// what the first year closes is what it was carried, and what is typed
// there afterwards still reaches every later year, with nothing told.
TEST_P(LetGoAcrossTest, WithItsRegisterAwayAfterACarryLaterWorkStillReachesEveryLaterYear)
{
    ledger(last(), true);
    const QString gone = year(1);
    fs::remove(yearDir(gone) / "tesorer.mdb");
    fs::remove(yearDir(gone) / "gest.mdb");
    ASSERT_EQ(shell::letYearGo(companyDir(), gone).outcome, YearDeletion::Outcome::Deleted);
    expectLaterYearsAsTheClerkSays("the year gone");
    typeLate("work typed late");
}

INSTANTIATE_TEST_SUITE_P(Companies, TwoGoneTest,
    ::testing::Combine(::testing::Values(kEurosFive, kPesetasFour), ::testing::Values(Going::Deleted, Going::LetGo)),
    [](const ::testing::TestParamInfo<std::tuple<Company, Going>> &i) {
        return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) == Going::Deleted ? "Deleted" : "LetGo");
    });

INSTANTIATE_TEST_SUITE_P(Companies, AcrossGoneTest,
    ::testing::Combine(::testing::Values(kEuros, kPesetas),
        ::testing::Values(Going::Deleted, Going::LetGo, Going::InvoicesAway, Going::FolderEmptied, Going::FolderGone)),
    [](const ::testing::TestParamInfo<std::tuple<Company, Going>> &i) {
        return std::string(std::get<0>(i.param).name) + nameOf(std::get<1>(i.param));
    });

INSTANTIATE_TEST_SUITE_P(Companies, LetGoAcrossTest,
    ::testing::Combine(::testing::Values(kEuros, kPesetas), ::testing::Values(Going::LetGo)),
    [](const ::testing::TestParamInfo<std::tuple<Company, Going>> &i) {
        return std::string(std::get<0>(i.param).name);
    });

} // namespace
