// A company the build before this one kept: what each later year was
// carried and who each party of the year before was in that year's own
// gest.mdb, and what a year going left behind apart in cartera.mdb. Opened
// here, its record is read into cartera.mdb, and late work of the first
// year reaches every later year: across a year that build deleted (its
// keeps taken through it), and across a year it let go with its register
// away after the first year moved, where that move is told party by party
// until the clerk places it.
#include "tests/app/years_carried.h"

#include "registers/parties.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/settings/settings_files.h"
#include "store/closes_moved.h"
#include "store/company_years.h"
#include "years/carry.h"
#include "years/older.h"
#include "years/record.h"

#include <gtest/gtest.h>

namespace {

using namespace yearscarried;

// 2019 to 2022 in euros: Àngels owes 100 and José 20 in 2019; the later
// years call José otherwise, NIF and all, so only their record says he is
// 2019's José.
class OlderBuildTest : public YearsCarriedTest {
protected:
    const QString y2019 = QStringLiteral("2019"), y2020 = QStringLiteral("2020"), y2021 = QStringLiteral("2021"),
                  y2022 = QStringLiteral("2022");
    const QString angels = QStringLiteral("Àngels Ribas"), jose = QStringLiteral("José Peña");
    qint32 a = 0, b = 0;
    Clerk clerk;

    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = YearsCarriedTest::companyOptions();
        o.year = y2019;
        o.newYear.currency = QStringLiteral("Euros");
        return o;
    }
    void SetUp() override
    {
        YearsCarriedTest::SetUp();
        a = party(y2019, registers::PartyKind::Customer, angels, QStringLiteral("38123456-T"), units(100));
        b = party(y2019, registers::PartyKind::Customer, jose, QString(), units(20));
        clerk.add(y2019, true, a, units(100));
        clerk.add(y2019, true, b, units(20));
        for (const QString &year : {y2020, y2021, y2022}) {
            makeYear(year);
            rename(year, registers::PartyKind::Customer, b, QStringLiteral("Josep Peña Ruiz"),
                QStringLiteral("12345678-Z"));
        }
        const qint32 own = sale(y2020, a, angels, units(70));
        clerk.add(y2020, true, a, units(70));
        settle(y2020, Side::Receivables, y2020, own, units(30));
        clerk.add(y2020, true, a, -units(30));
        ledger(y2022, true);
    }

    fs::path cartera() const { return testCompany.companyFile("cartera.mdb"); }

    // The company as the build before kept it: each later year's part of the
    // record in its own gest.mdb, none in cartera.mdb.
    void asTheBuildBefore() const
    {
        dao::Database record = dao::Database::open(cartera());
        for (const QString &year : {y2020, y2021, y2022}) {
            dao::Database gest = dao::Database::open(yearDir(year) / "gest.mdb");
            testsupport::writeByHand(gest, [&] {
                gest.execute(
                    QStringLiteral("CREATE TABLE saldos_llevados (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, "
                                   "Origen INTEGER NOT NULL, Cierre INTEGER NOT NULL, Destino INTEGER NOT NULL, "
                                   "Llevado INTEGER NOT NULL, Motivo INTEGER NOT NULL, PRIMARY KEY (In_Out, "
                                   "Ejercicio, Origen))"));
                gest.execute(
                    QStringLiteral("CREATE TABLE partes_del_anterior (In_Out TEXT NOT NULL, Ejercicio TEXT NOT "
                                   "NULL, Origen INTEGER NOT NULL, Destino INTEGER NOT NULL, PRIMARY KEY "
                                   "(In_Out, Ejercicio, Origen))"));
                for (const store::InvoiceSide side : {store::InvoiceSide::Issued, store::InvoiceSide::Received}) {
                    const QString inOut
                        = side == store::InvoiceSide::Issued ? QStringLiteral("Out") : QStringLiteral("In");
                    const std::optional<shell::Follows> follows
                        = shell::followsOf(record, QStringLiteral("main"), side, year);
                    ASSERT_TRUE(follows);
                    gest.execute(QStringLiteral("INSERT INTO saldos_llevados VALUES (?, ?, 0, 0, 0, 0, 0)"),
                        {inOut, follows->before});
                    for (const auto &[key, row] : shell::carriedRows(record, QStringLiteral("main"), side, year))
                        gest.execute(QStringLiteral("INSERT INTO saldos_llevados VALUES (?, ?, ?, ?, ?, ?, ?)"),
                            {inOut, key.first, key.second, row.cierre, row.destino, row.llevado, qint64(row.motivo)});
                    gest.execute(QStringLiteral("INSERT INTO partes_del_anterior VALUES (?, ?, 0, ?)"),
                        {inOut, follows->before, follows->known.upTo.value_or(0)});
                    for (const auto &[origin, party] : follows->known.decided)
                        gest.execute(QStringLiteral("INSERT INTO partes_del_anterior VALUES (?, ?, ?, ?)"),
                            {inOut, follows->before, origin, party});
                }
            });
        }
        testsupport::writeByHand(record, [&] {
            for (const QStringView table : {shell::kFollowsTable, shell::kCarriedRowsTable, shell::kPartiesKnownTable,
                     shell::kPartiesRefusedTable})
                record.execute(QStringLiteral("DROP TABLE ") + table.toString());
        });
    }

    // 2020 gone by the build before: its rows and its note of the company's
    // years gone, its folder, settings and entry too; its notes of moved
    // closes left behind, as that build left them.
    void goneByTheBuildBefore() const
    {
        dao::Database record = dao::Database::open(cartera());
        testsupport::writeByHand(record, [&] {
            record.execute(QStringLiteral("DELETE FROM cartera WHERE Ejercicio = ?"), {y2020});
            store::noteYearGone(record, QStringLiteral("main"), y2020);
        });
        fs::remove_all(yearDir(y2020));
        fs::remove(companyDir() / "2020.DAT");
        shell::removeYear(companyDir(), y2020);
    }

    // The clerk corrects José's opening in 2021 by the 11 told: the word
    // (told) is said no more; then 2019's late work reaches every later year.
    void placeJoseThenWorkLate(const QString &told)
    {
        typeOpening(y2021, b, units(11));
        clerk.add(y2019, true, b, units(11));
        EXPECT_FALSE(shell::carryClosesUpTo(companyDir(), y2022).join(u'\n').contains(told));
        expectLaterYears("placed");
        sale(y2019, b, jose, units(41));
        clerk.add(y2019, true, b, units(41));
        sale(y2019, a, angels, units(5));
        clerk.add(y2019, true, a, units(5));
        expectLaterYears("late work");
    }

    void expectLaterYears(const char *step) const
    {
        SCOPED_TRACE(step);
        for (const QString &year : {y2021, y2022}) {
            SCOPED_TRACE(year.toStdString());
            const Ledger opened = ledger(year, true);
            const std::map<qint64, Currency> opens = openings(year, true);
            EXPECT_EQ(opens, clerk.opening(year, true, opens, QStringLiteral("2000")));
            EXPECT_EQ(opened.opening, opens);
        }
    }
};

// The build before deleted 2020, keeping what it was carried of 2019's
// parties under it, and 2021 not yet taken across it; late work of 2019
// pending. Opened here, every later year follows 2019, the notes of 2020
// are gone, and every late step of 2019's reaches them.
TEST_F(OlderBuildTest, AYearItDeletedIsCrossedByWhatItKept)
{
    sale(y2019, b, jose, units(11));
    clerk.add(y2019, true, b, units(11));
    {
        // What 2020 was carried of 2019's parties, kept as that build kept it.
        dao::Database gest = dao::Database::open(yearDir(y2020) / "gest.mdb");
        dao::Database record = dao::Database::open(cartera());
        testsupport::writeByHand(record, [&] {
            record.execute(
                QStringLiteral("CREATE TABLE saldos_de_idos (In_Out TEXT NOT NULL, Ido TEXT NOT NULL, "
                               "Ejercicio TEXT NOT NULL, Origen INTEGER NOT NULL, Cierre INTEGER NOT NULL, "
                               "Destino INTEGER NOT NULL, Llevado INTEGER NOT NULL, Motivo INTEGER NOT NULL, "
                               "PRIMARY KEY (Ido, In_Out, Ejercicio, Origen))"));
            for (const store::InvoiceSide side : {store::InvoiceSide::Issued, store::InvoiceSide::Received}) {
                const QString inOut = side == store::InvoiceSide::Issued ? QStringLiteral("Out") : QStringLiteral("In");
                record.execute(QStringLiteral("INSERT INTO saldos_de_idos VALUES (?, ?, ?, 0, 0, 0, 0, 0)"),
                    {inOut, y2020, y2019});
                for (const auto &[key, row] : shell::carriedRows(record, QStringLiteral("main"), side, y2020))
                    record.execute(QStringLiteral("INSERT INTO saldos_de_idos VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {inOut, y2020, key.first, key.second, row.cierre, row.destino, row.llevado,
                            qint64(row.motivo)});
            }
        });
    }
    asTheBuildBefore();
    goneByTheBuildBefore();
    ASSERT_EQ(shell::openFiscalYear(y2022, 1).outcome, shell::YearOpening::Opened);
    {
        dao::Database record = dao::Database::open(cartera());
        const std::optional<shell::Follows> follows
            = shell::followsOf(record, QStringLiteral("main"), store::InvoiceSide::Issued, y2021);
        ASSERT_TRUE(follows);
        EXPECT_EQ(follows->before, y2019);
        EXPECT_EQ(
            count(cartera(), QStringLiteral("SELECT count(*) FROM saldos_por_llevar WHERE Ejercicio = ?"), {y2020}), 0);
        EXPECT_EQ(count(cartera(), QStringLiteral("SELECT count(*) FROM saldos_de_idos")), 0);
    }
    expectLaterYears("opened here");
    sale(y2019, b, jose, units(41));
    clerk.add(y2019, true, b, units(41));
    typeOpening(y2019, a, units(25));
    clerk.add(y2019, true, a, units(25));
    expectLaterYears("late work");
}

// The build before let 2020 go with its register away after 2019 moved
// (José's 11, never carried), keeping that move apart. Opened here, the
// move is told at every read of 2021's openings, naming José and what 2019
// closes for him, until the clerk saves his opening in 2021; what 2019 moves
// afterwards reaches every later year.
TEST_F(OlderBuildTest, AMoveALetGoCouldNotTakeAcrossIsToldUntilPlaced)
{
    sale(y2019, b, jose, units(11));
    asTheBuildBefore();
    {
        dao::Database record = dao::Database::open(cartera());
        testsupport::writeByHand(record, [&] {
            record.execute(QStringLiteral("CREATE TABLE movidos_sin_llevar (Ido TEXT NOT NULL PRIMARY KEY, Antes TEXT "
                                          "NOT NULL, Despues TEXT NOT NULL, Saldos TEXT NOT NULL)"));
            record.execute(
                QStringLiteral("INSERT INTO movidos_sin_llevar VALUES (?, ?, ?, '')"), {y2020, y2019, y2021});
        });
    }
    goneByTheBuildBefore();
    ASSERT_EQ(shell::openFiscalYear(y2022, 1).outcome, shell::YearOpening::Opened);
    // 2019 closes José at 31: the 11 no carry took across is his to place.
    const QString told = strings::str(shell::OpeningsLackMoveUnknown).arg(y2019, y2020, y2021) + QStringLiteral("\n- ")
        + jose + QStringLiteral(": 31,00");
    for (const QString &read : {y2021, y2022, y2022})
        EXPECT_TRUE(shell::carryClosesUpTo(companyDir(), read).contains(told)) << read.toStdString();
    // The clerk places him: his opening in 2021 corrected by the 11.
    placeJoseThenWorkLate(jose + QStringLiteral(": "));
}

} // namespace

namespace {

// 2020 away (on a disk not there) at the company's first opening here, its
// part of the record still in its own gest.mdb, then let go there: what it
// was carried can be read no more. Every read of the later openings tells
// the move of 2019's that may concern José, naming him, until his opening
// in 2021 is saved; what 2019 moves afterwards reaches every later year.
TEST_F(OlderBuildTest, AYearAwayAtItsFirstOpeningHereLetGoIsToldUntilPlaced)
{
    asTheBuildBefore();
    const fs::path elsewhere = testCompany.root() / "otro disco" / "2020";
    fs::create_directories(elsewhere.parent_path());
    fs::rename(yearDir(y2020), elsewhere);
    sale(y2019, b, jose, units(11));
    ASSERT_EQ(shell::openFiscalYear(y2022, 1).outcome, shell::YearOpening::Opened);
    shell::app().company.yearInUse.reset();
    ASSERT_EQ(shell::letYearGo(companyDir(), y2020).outcome, shell::YearDeletion::Outcome::Deleted);
    // Which of 2019's parties moved cannot be told: each is named, José with 31.
    const QString heading = strings::str(shell::OpeningsLackMoveUnknown).arg(y2019, y2020, y2021);
    const QString told = QStringLiteral("\n- ") + jose + QStringLiteral(": 31,00");
    for (const QString &read : {y2021, y2022}) {
        const QString said = shell::carryClosesUpTo(companyDir(), read).join(u'\n');
        EXPECT_TRUE(said.contains(heading) && said.contains(told)) << read.toStdString() << said.toStdString();
    }
    placeJoseThenWorkLate(told);
}

} // namespace
