// A company that kept pesetas in 2001 and keeps euros in 2002: a 2001 debt
// collected (or paid) from 2002 is listed, staged, posted and undone in
// euros at the bank and in pesetas on its row, converted at 166,386 pesetas a
// euro; a collection in full leaves nothing on the row, and an undo gives
// back exactly what each movement took. The creation of 2002 carries the
// balances in euros.
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_open.h"
#include "tests/support/test_rows.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/undo.h"
#include "treasury_fixture.h"

namespace {

using namespace treasurytest;
using treasury::Side;
namespace fs = std::filesystem;

class OtherCurrencyTest : public TreasuryTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = TreasuryTest::companyOptions();
        o.year = QStringLiteral("2001");
        o.newYear.year = o.year;
        o.newYear.currency = QStringLiteral("Ptes.");
        return o;
    }

    fs::path dir(const char *year) const { return testCompany.companyDir() / year; }
    static bool out(Side side) { return side == Side::Receivables; }

    // Invoice 1 of year for party 1, with its row, unsettled.
    qint32 debt(Side side, const char *year, const char *total)
    {
        const Date date(QString::fromLatin1(year).toInt(), 2, 1);
        qint32 ordre = 0;
        if (out(side)) {
            testsupport::IssuedInvoice inv;
            inv.data = date;
            inv.TOTAL = amount(total);
            inv.Descripcio = QStringLiteral("F-1");
            ordre = testsupport::addIssuedInvoice(dir(year), inv);
        } else {
            testsupport::ReceivedInvoice inv;
            inv.data = date;
            inv.TOTAL = amount(total);
            inv.descripcio = QStringLiteral("F-1");
            inv.Pagada = false;
            ordre = testsupport::addReceivedInvoice(dir(year), inv);
        }
        testsupport::PortfolioRow row;
        row.data = date;
        row.In_Out = out(side) ? QStringLiteral("Out") : QStringLiteral("In");
        (out(side) ? row.cliente : row.proveedor) = 1;
        (out(side) ? row.FrasOut : row.FrasIn) = ordre;
        row.Ejercicio = QLatin1String(year);
        row.Factura = QStringLiteral("F-1");
        row.Total = amount(total);
        return testsupport::addPortfolioRow(dir(year), row);
    }
    store::YearContext open2002() { return testCompany.openAnotherYear(QStringLiteral("2002")); }

    // The amounts of the side's pending list and draft list, with the draft total.
    std::string lists(const store::YearContext &c, Side side) const
    {
        QStringList parts;
        for (const auto &l : treasury::pendingLines(c, side))
            parts << l.amount.toPlainString();
        parts << QStringLiteral("/");
        for (const auto &l : treasury::draftLines(c, side))
            parts << l.amount.toPlainString();
        const std::optional<Currency> total = treasury::draftTotal(c, side);
        parts << QStringLiteral("=") << (total ? total->toPlainString() : QStringLiteral("none"));
        return parts.join(QLatin1Char(' ')).toStdString();
    }
    treasury::PostingResult post(const store::YearContext &c, Side side, int year)
    {
        return treasury::postDraft(c, {side, 1, Date(year, 3, 1), QString::number(year)});
    }
    // D|H|ImporteFra of the year's movements of invoices, by Id.
    std::vector<std::string> movements(const char *year) const
    {
        return rows(dir(year) / "tesorer.mdb",
            QStringLiteral("SELECT D, H, ImporteFra FROM movimientos WHERE FrasOut <> 0 OR FrasIn <> 0 ORDER BY Id"));
    }
    // Total|Pendiente|Borrador of the side's rows.
    std::vector<std::string> portfolio(Side side) const
    {
        return rows(cartera(),
            QStringLiteral("SELECT Total, Pendiente, Borrador FROM cartera WHERE In_Out = '%1' ORDER BY Id")
                .arg(out(side) ? QStringLiteral("Out") : QStringLiteral("In")));
    }
    // Settled flag|Marca of invoice 1 of year.
    std::string invoice(Side side, const char *year) const
    {
        return rows(dir(year) / (out(side) ? "FrasOUT.mdb" : "FrasIN.mdb"),
            out(side) ? QStringLiteral("SELECT Cobrada, Marca FROM FrasOut WHERE Ordre = 1")
                      : QStringLiteral("SELECT Pagada, Marca FROM FrasIN WHERE Ordre = 1"))
            .front();
    }
    qint32 lastMovement(const char *year) const
    {
        return std::stoi(rows(dir(year) / "tesorer.mdb", QStringLiteral("SELECT max(Id) FROM movimientos")).front());
    }
};

// 166.386 pesetas owed are 1.000,00 euros: 100 euros typed go to the bank as
// typed and take 16.639 pesetas off the row; the rest, 149.747 pesetas,
// shows and goes as 900,00 and settles the row to the last peseta.
TEST_F(OtherCurrencyTest, APesetaDebtIsCollectedInEurosToTheLastPeseta)
{
    for (const Side side : {Side::Receivables, Side::Payables}) {
        SCOPED_TRACE(out(side) ? "collection" : "payment");
        testCompany.build(companyOptions());
        const qint32 id = debt(side, "2001", "166386");
        const store::YearContext c = open2002();
        const std::string sign = out(side) ? "" : "-";
        const auto movement = [&](const char *euros, const char *pesetas) {
            return out(side) ? std::string(euros) + "|0|" + pesetas : std::string("0|") + euros + "|" + sign + pesetas;
        };

        EXPECT_EQ(lists(c, side), "1000 / = none");
        const treasury::StageResult staged = treasury::stageRow(c, id, amount("100"));
        ASSERT_EQ(staged.outcome, treasury::StageResult::Staged);
        EXPECT_EQ(staging(id), "s|16639|0"); // kept in the row's currency
        EXPECT_EQ(lists(c, side), "/ 100 = 100");
        post(c, side, 2002);
        EXPECT_EQ(movements("2002"), (std::vector<std::string> {movement("100", "16639")}));
        EXPECT_EQ(staging(id), "n|0|16639");
        EXPECT_EQ(invoice(side, "2001"), "0|-1");

        // One cent above the line is refused, and the box is given the line.
        const treasury::StageResult above = treasury::stageRow(c, id, amount("900,01"));
        EXPECT_EQ(above.outcome, treasury::StageResult::AboveOutstanding);
        EXPECT_EQ(above.outstanding, amount("900"));
        EXPECT_EQ(lists(c, side), "900 / = none");
        // The line typed as it shows is the whole outstanding.
        treasury::stageRow(c, id, amount("900"));
        EXPECT_EQ(staging(id), "s|149747|16639");
        EXPECT_EQ(post(c, side, 2002).settled, 1);
        EXPECT_EQ(movements("2002"), (std::vector<std::string> {movement("100", "16639"), movement("900", "149747")}));
        EXPECT_EQ(portfolio(side), std::vector<std::string> {});
        EXPECT_EQ(invoice(side, "2001"), "-1|-1");
        EXPECT_EQ(rows(dir("2002") / "tesorer.mdb", QStringLiteral("SELECT sum(D) - sum(H) FROM movimientos")),
            (std::vector<std::string> {out(side) ? "10000000" : "-10000000"})); // 1.000,00 in ten-thousandths
    }
}

// 1.234 pesetas are 7,42 euros, and 7,42 euros 1.235 pesetas: the collection
// in full records the 1.234 it took, and its return or deletion gives back
// exactly those, after a part collected first (5,00 euros, 832 pesetas) too.
TEST_F(OtherCurrencyTest, AnUndoGivesBackExactlyWhatEachMovementTook)
{
    enum class Undo { Return, Delete };
    struct Case {
        const char *name;
        Side side;
        const char *part; // collected first, in euros; none when empty
        Undo undo;
        std::vector<std::string> rowsAfter; // Total|Pendiente|Borrador
        const char *flags; // settled flag|Marca of the invoice afterwards
    };
    const Case cases[] = {
        {"whole, returned", Side::Receivables, "", Undo::Return, {"1234|0|n"}, "0|-1"},
        {"whole, deleted", Side::Payables, "", Undo::Delete, {"1234|0|n"}, "0|0"},
        {"rest returned", Side::Payables, "5", Undo::Return, {"402|0|n"}, "0|-1"},
        {"rest deleted with the part", Side::Receivables, "5", Undo::Delete, {"1234|0|n"}, "0|0"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        testCompany.build(companyOptions());
        const qint32 id = debt(k.side, "2001", "1234");
        const store::YearContext c = open2002();
        if (*k.part) {
            treasury::stageRow(c, id, amount(k.part));
            post(c, k.side, 2002);
            ASSERT_EQ(staging(id), "n|0|832");
        }
        // The rest typed as its line shows it (7,42 or 2,42 euros, whose
        // pesetas are 1.235 and 403): the whole outstanding is staged.
        treasury::stageRow(c, id, treasury::pendingLines(c, k.side).front().amount);
        ASSERT_EQ(post(c, k.side, 2002).settled, 1);
        ASSERT_EQ(portfolio(k.side), std::vector<std::string> {});

        const qint32 last = lastMovement("2002");
        if (k.undo == Undo::Return) {
            ASSERT_EQ(treasury::returnMovement(c, last, Date(2002, 4, 1), QStringLiteral("2002")),
                treasury::ReturnOutcome::Returned);
        } else {
            treasury::MovementDeletion request;
            request.id = last;
            request.asked = *treasury::movementsGoing(c, last, QStringLiteral("2002"));
            ASSERT_TRUE(treasury::deleteMovement(c, request, QStringLiteral("2002")).found);
        }
        EXPECT_EQ(portfolio(k.side), k.rowsAfter);
        EXPECT_EQ(invoice(k.side, "2001"), k.flags);
        // What is owed again is collected in full again, to the last peseta.
        const std::vector<treasury::PortfolioLine> pending = treasury::pendingLines(c, k.side);
        ASSERT_EQ(pending.size(), 1u);
        treasury::stageRow(c, pending.front().Id, Currency());
        EXPECT_EQ(post(c, k.side, 2002).settled, 1);
        EXPECT_EQ(portfolio(k.side), std::vector<std::string> {});
    }
}

// 2001's invoice of 1.234 pesetas collected (paid) by 2001 and by 2002 in
// euros, 2002's movement without the figure of what it took (as an exchange
// file brings it): after one of the two years' movements is deleted, the flag
// and mark say what the other still settles. 7,42 euros, all 1.234 pesetas
// converted, took all that was owed though they read back as 1.235.
TEST_F(OtherCurrencyTest, AnUndoGivesBackWhatTheMovementTookAndLeavesTheFlagsAsWhatTheOtherYearStillSettles)
{
    enum class Deleted { Own, Later, Both, LaterReturned };
    struct Case {
        const char *name;
        Side side;
        const char *own; // collected by 2001, in pesetas; empty: all it owed
        const char *later; // by 2002, in euros; empty: all the rest, posted
        Deleted deleted;
        const char *flags; // settled flag|Marca afterwards
        std::vector<std::string> rows; // the invoice's row afterwards: what 2002's deletion gives back
    };
    // What a movement without its figure took is the rest where it banked what
    // the rest converts to: 7,42 euros took 1.234 pesetas, not the 1.235 they read back as.
    const Case cases[] = {
        {"1.000 by 2001, the rest by 2002: 2001's deleted", Side::Receivables, "1000", "", Deleted::Own, "0|-1", {}},
        {"1.000 by 2001, the rest by 2002: 2002's deleted", Side::Payables, "1000", "", Deleted::Later, "0|-1",
            {"1234|1000|n"}},
        {"all by 2001, 7,42 again by 2002: 2001's deleted", Side::Receivables, "", "7,42", Deleted::Own, "-1|-1", {}},
        {"all by 2001, 7,42 again by 2002: 2001's deleted", Side::Payables, "", "7,42", Deleted::Own, "-1|-1", {}},
        {"all by 2001, 7,42 again by 2002: both deleted", Side::Receivables, "", "7,42", Deleted::Both, "0|0",
            {"1234|0|n"}},
        {"1.000 by 2001, the rest by 2002: 2002's returned", Side::Receivables, "1000", "", Deleted::LaterReturned,
            "0|-1", {"234|0|n"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.name) + (out(k.side) ? ", collected" : ", paid"));
        testCompany.build(companyOptions());
        const qint32 id = debt(k.side, "2001", "1234");
        const store::YearContext c2001 = ctx();
        treasury::stageRow(c2001, id, *k.own ? amount(k.own) : Currency());
        ASSERT_EQ(post(c2001, k.side, 2001).posted, 1);
        const qint32 own = lastMovement("2001");
        const store::YearContext c2002 = open2002();
        if (*k.later) {
            testsupport::Movement m;
            m.data = Date(2002, 2, 1);
            (out(k.side) ? m.cliente : m.proveedor) = 1;
            (out(k.side) ? m.FrasOut : m.FrasIn) = 1;
            (out(k.side) ? m.D : m.H) = amount(k.later);
            m.Ejercicio = QStringLiteral("2001");
            m.concepto = QStringLiteral("F-1");
            testsupport::addMovement(dir("2002"), m);
        } else {
            treasury::stageRow(c2002, id, Currency());
            ASSERT_EQ(post(c2002, k.side, 2002).settled, 1);
            testsupport::writeByHand(dao::Database::open(dir("2002") / "tesorer.mdb"),
                QStringLiteral("UPDATE movimientos SET ImporteFra = NULL"));
        }
        ASSERT_EQ(invoice(k.side, "2001"), "-1|-1");
        const auto deleteIn = [&](const store::YearContext &c, const QString &year, qint32 movement) {
            treasury::MovementDeletion request;
            request.id = movement;
            request.asked = treasury::movementsGoing(c, movement, year);
            ASSERT_TRUE(treasury::deleteMovement(c, request, year).found);
        };
        if (k.deleted == Deleted::LaterReturned) {
            ASSERT_EQ(treasury::returnMovement(c2002, lastMovement("2002"), Date(2002, 4, 1), QStringLiteral("2002")),
                treasury::ReturnOutcome::Returned);
        }
        if (k.deleted == Deleted::Own || k.deleted == Deleted::Both)
            deleteIn(c2001, QStringLiteral("2001"), own);
        if (k.deleted == Deleted::Later || k.deleted == Deleted::Both)
            deleteIn(c2002, QStringLiteral("2002"), lastMovement("2002"));
        EXPECT_EQ(invoice(k.side, "2001"), k.flags);
        EXPECT_EQ(portfolio(k.side), k.rows);
    }
}

// The other way: 2001, kept in pesetas, collects a 2002 debt of 100,00 euros.
// The pesetas typed are staged as their equivalent in cents, the line shows
// what that equivalent puts in the bank, and the rest in full settles the
// row to the cent.
TEST_F(OtherCurrencyTest, AEuroDebtIsCollectedInPesetasToTheLastCent)
{
    const store::YearContext y2002 = open2002();
    const qint32 id = debt(Side::Receivables, "2002", "100");
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2001"), 1).outcome, shell::YearOpening::Opened);
    const store::YearContext c = ctx();
    ASSERT_TRUE(c.wholeUnits);

    EXPECT_EQ(lists(c, Side::Receivables), "16639 / = none"); // 16.638,6
    treasury::stageRow(c, id, amount("1000"));
    EXPECT_EQ(staging(id), "s|6.01|0"); // 6,0101
    EXPECT_EQ(lists(c, Side::Receivables), "/ 1000 = 1000"); // 999,98
    post(c, Side::Receivables, 2001);
    EXPECT_EQ(lists(c, Side::Receivables), "15639 / = none"); // 93,99 euros
    treasury::stageRow(c, id, Currency());
    EXPECT_EQ(post(c, Side::Receivables, 2001).settled, 1);
    EXPECT_EQ(movements("2001"), (std::vector<std::string> {"1000|0|6.01", "15639|0|93.99"}));
    EXPECT_EQ(portfolio(Side::Receivables), std::vector<std::string> {});
    EXPECT_EQ(invoice(Side::Receivables, "2002"), "-1|-1");
    (void)y2002;
}

// Creating 2002 from 2001: each client's (supplier's) balance carried from
// 2001 and what the portfolio holds of it, in euros. A client with 10.000
// pesetas and 166.386 owed is owed 1.060,10; one without rows keeps its
// 10.000 pesetas as 60,10; a supplier with 10.000 pesetas and 166.386 to pay
// stands at -939,90.
TEST_F(OtherCurrencyTest, TheNewYearCarriesTheBalancesInItsOwnCurrency)
{
    testsupport::Customer owing;
    owing.saldo = amount("10000");
    ASSERT_EQ(testsupport::addCustomer(dir("2001"), owing), 1);
    testsupport::Customer quiet;
    quiet.saldo = amount("10000");
    ASSERT_EQ(testsupport::addCustomer(dir("2001"), quiet), 2);
    testsupport::Supplier owed;
    owed.saldo = amount("10000");
    ASSERT_EQ(testsupport::addSupplier(dir("2001"), owed), 1);
    debt(Side::Receivables, "2001", "166386");
    debt(Side::Payables, "2001", "166386");

    open2002();
    EXPECT_EQ(rows(dir("2002") / "gest.mdb", QStringLiteral("SELECT Client, Saldo FROM Clients ORDER BY Client")),
        (std::vector<std::string> {"1|1060.1", "2|60.1"}));
    EXPECT_EQ(rows(dir("2002") / "gest.mdb", QStringLiteral("SELECT proveidor, Saldo FROM Proveidors")),
        (std::vector<std::string> {"1|-939.9"}));
}

} // namespace
