// A year gone from between two others and made again in the gap: it opens
// at what the year before closes, and the year after moves by what the year
// before moved since it was last carried into the year gone, with or without
// a move pending when it is made; a clerk's correction of the year after
// then stays under later work. And a year let go with its files away while
// the year before's move is pending: a client added to the year after
// afterwards changes nothing of what the others open at.
#include "tests/app/years_carried.h"

#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/companies/fiscal_year_delete.h"
#include "years/carry.h"

#include <gtest/gtest.h>

namespace {

using namespace yearscarried;
using shell::YearDeletion;

// 2020 to 2023 in euros, made one from another: Àngels owes 10 in 2020.
class GapYearsTest : public YearsCarriedTest {
protected:
    const QString y2020 = QStringLiteral("2020"), y2021 = QStringLiteral("2021"), y2022 = QStringLiteral("2022"),
                  y2023 = QStringLiteral("2023");
    const QString angels = QStringLiteral("Àngels Ribas"), jose = QStringLiteral("José Peña");
    qint32 a = 0, b = 0;
    Clerk clerk;

    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = YearsCarriedTest::companyOptions();
        o.year = y2020;
        o.newYear.currency = QStringLiteral("Euros");
        return o;
    }
    void SetUp() override
    {
        YearsCarriedTest::SetUp();
        a = party(y2020, registers::PartyKind::Customer, angels, QStringLiteral("38123456-T"), units(10));
        b = party(y2020, registers::PartyKind::Customer, jose, QString(), units(20));
        clerk.add(y2020, true, a, units(10));
        clerk.add(y2020, true, b, units(20));
        for (const QString &year : {y2021, y2022, y2023})
            makeYear(year);
    }
    void expectLaterYears(const char *step, const std::vector<QString> &years) const
    {
        SCOPED_TRACE(step);
        for (const QString &year : years) {
            SCOPED_TRACE(year.toStdString());
            // The ledger is read first: it brings the year's openings up to date.
            const Ledger opened = ledger(year, true);
            const std::map<qint64, Currency> opens = openings(year, true);
            EXPECT_EQ(opens, clerk.opening(year, true, opens, QStringLiteral("2000")));
            EXPECT_EQ(opened.opening, opens);
        }
    }
};

// 2021 deleted; a 2020 invoice of 100 pending (or carried into 2022 before)
// when 2021 is made again: 2021 opens at 110, and so does 2022.
class MadeAgainTest : public GapYearsTest, public ::testing::WithParamInterface<bool> { };

TEST_P(MadeAgainTest, TheYearAfterMovesByWhatTheYearBeforeMovedSince)
{
    const bool pending = GetParam();
    ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2021).outcome, YearDeletion::Outcome::Deleted);
    sale(y2020, a, angels, units(100));
    clerk.add(y2020, true, a, units(100));
    if (!pending)
        ledger(y2023, true);
    makeYear(y2021);
    expectLaterYears("made again", {y2021, y2022, y2023});

    // The clerk corrects 2022's opening; the year before's work still reaches it.
    typeOpening(y2022, a, units(7));
    clerk.correct(y2022, true, a, units(7));
    sale(y2020, b, jose, units(41));
    clerk.add(y2020, true, b, units(41));
    sale(y2021, a, angels, units(5));
    clerk.add(y2021, true, a, units(5));
    expectLaterYears("a correction, then late work", {y2021, y2022, y2023});
}

INSTANTIATE_TEST_SUITE_P(Move, MadeAgainTest, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Pending" : "CarriedBefore"; });

// 2021 let go with its files away while a 2020 invoice is pending: a client
// added to 2022 afterwards, and one to 2020, change nothing of what the
// others open at; later work of 2020 reaches 2022 and 2023.
TEST_F(GapYearsTest, AClientAddedAfterALetGoWithItsFilesAwayMovesNobodyElse)
{
    sale(y2020, a, angels, units(100));
    clerk.add(y2020, true, a, units(100));
    fs::remove_all(yearDir(y2021));
    ASSERT_EQ(shell::letYearGo(companyDir(), y2021).outcome, YearDeletion::Outcome::Deleted);
    const qint32 c = party(
        y2022, registers::PartyKind::Customer, QStringLiteral("Carles Vidal"), QStringLiteral("40111222-B"), units(15));
    clerk.correct(y2022, true, c, units(15));
    expectLaterYears("a client added to the year after", {y2022, y2023});
    sale(y2020, b, jose, units(41));
    clerk.add(y2020, true, b, units(41));
    expectLaterYears("later work", {y2022, y2023});
}

} // namespace

namespace {

// A row of what 2022 was carried across the deleted 2021, taken out or
// changed by another tool: the next read says so, naming the company's
// file, and takes 2022's openings as they stand (nobody counted twice);
// what 2020 moves afterwards reaches 2022 again.
TEST_F(GapYearsTest, ARecordChangedByAnotherToolIsToldAndCountsNothingTwice)
{
    ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2021).outcome, YearDeletion::Outcome::Deleted);
    const fs::path record = testCompany.companyFile("cartera.mdb");
    for (const char *edit : {"DELETE FROM saldos_traidos WHERE Ejercicio = '2022' AND In_Out = 'Out' AND Origen = ?",
             "UPDATE saldos_traidos SET Llevado = Llevado * 2 WHERE Ejercicio = '2022' AND In_Out = 'Out' AND "
             "Origen = ?"}) {
        SCOPED_TRACE(edit);
        ledger(y2023, true);
        testsupport::writeByHand(record, QString::fromLatin1(edit), {qint64(a)});
        sale(y2020, a, angels, units(100));
        const QString told = shell::carryClosesUpTo(companyDir(), y2023).join(u'\n');
        EXPECT_TRUE(told.contains(
            strings::str(shell::CarriedRecordChanged).arg(y2022, y2020, text::pathText(text::resolvePath(record)))))
            << told.toStdString();
        // Taken as it stands: the 100 neither counted twice nor at all.
        EXPECT_EQ(openings(y2022, true), clerk.opening(y2022, true, openings(y2022, true), QStringLiteral("2000")));
        clerk.correct(y2022, true, a, -units(100));
        clerk.add(y2020, true, a, units(100));
        sale(y2020, a, angels, units(5));
        clerk.add(y2020, true, a, units(5));
        expectLaterYears("later work", {y2022, y2023});
    }
}

} // namespace
