// An invoice collected in parts by programs of two years at once carries
// the settled flag and mark its collections leave, whichever program posted
// last; and the undo of those collections, by both programs at once, leaves
// them as the movements that stay do. Each program a child process calling
// the program's own functions, both let go at one moment.
#include "tests/app/company_steps.h"

#include "shell/companies/invoice_portfolio.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace companysteps;
using treasury::Side;

class CollectedMarksTest : public CompanyStepsTest {
protected:
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009");

    qint64 scalar(const fs::path &file, const QString &sql, const dao::Params &params = {}) const
    {
        return count(file, sql, params);
    }
    // The invoice's receivable, 0 for none.
    qint32 rowOf(qint32 number) const
    {
        return static_cast<qint32>(scalar(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT coalesce(min(Id), 0) FROM cartera WHERE Ejercicio = '2008' AND FrasOut = ? AND "
                           "In_Out = 'Out'"),
            {number}));
    }
    // What the movements of every year collected of 2008's invoice, none where no year holds one.
    std::optional<Currency> settledOf(qint32 number) const
    {
        qint64 movements = 0, sum = 0;
        for (const QString &year : {y2008, y2009}) {
            const fs::path tesorer = yearDir(year) / "tesorer.mdb";
            movements += scalar(tesorer,
                QStringLiteral("SELECT count(*) FROM movimientos WHERE Ejercicio = '2008' AND FrasOut = ?"), {number});
            sum += scalar(tesorer,
                QStringLiteral("SELECT coalesce(sum(D - H), 0) FROM movimientos WHERE Ejercicio = '2008' AND "
                               "FrasOut = ?"),
                {number});
        }
        return movements ? std::optional(Currency::fromRaw(sum)) : std::nullopt;
    }
    // Cobrada and Marca of 2008's invoice, as truth values.
    std::pair<bool, bool> flagsOf(qint32 number) const
    {
        const fs::path file = yearDir(y2008) / "FrasOUT.mdb";
        return {scalar(file, QStringLiteral("SELECT Cobrada FROM FrasOut WHERE Ordre = ?"), {number}) != 0,
            scalar(file, QStringLiteral("SELECT Marca FROM FrasOut WHERE Ordre = ?"), {number}) != 0};
    }
    // The flags must be those its collections leave.
    void expectFlagsAsCollected(qint32 number, Currency total, const char *when) const
    {
        SCOPED_TRACE(when);
        const shell::SettledFlags now = shell::flagsAsCollected(total, settledOf(number));
        const auto [settled, marked] = flagsOf(number);
        EXPECT_EQ(settled, now.settled) << "the settled flag";
        EXPECT_EQ(marked, now.marked) << "the mark";
    }
    // The program of year: it opens its year, then, let go, stages part of
    // the invoice's receivable (the whole outstanding when part is 0) and
    // posts its draft list into its cash account.
    static std::function<bool()> collect(const QString &year, qint32 row, Currency part)
    {
        return [year, row, part] {
            const store::YearContext ctx = shell::yearContext();
            if (treasury::stageRow(ctx, row, part).outcome != treasury::StageResult::Staged)
                return true; // collected whole by the other program meanwhile
            treasury::postDraft(ctx, {Side::Receivables, 1, Date(year.toInt(), 6, 1), year});
            return true;
        };
    }
    // The program of year: let go, it deletes every movement its treasury
    // holds of 2008's invoice.
    static std::function<bool()> undo(const QString &year, qint32 number)
    {
        return [year, number] {
            const store::YearContext ctx = shell::yearContext();
            for (;;) {
                const auto id = static_cast<qint32>(
                    dao::Database::open(ctx.yearDir / "tesorer.mdb")
                        .scalar(QStringLiteral("SELECT coalesce(min(Id), 0) FROM movimientos WHERE Ejercicio = "
                                               "'2008' AND FrasOut = ?"),
                            {number})
                        .toLong());
                if (id == 0)
                    return true;
                treasury::MovementDeletion d;
                d.id = id;
                d.asked = treasury::movementsGoing(ctx, id, year);
                if (!treasury::deleteMovement(ctx, d, year).found)
                    return false;
            }
        };
    }
    static std::function<void()> opening(const QString &year)
    {
        return [year] {
            if (shell::openFiscalYear(year, 1).outcome != shell::YearOpening::Opened)
                throw std::runtime_error("the year did not open");
        };
    }
};

// 40 rounds: an invoice of 2008 of 100, collected 40 by a program of 2008
// and 60 by one of 2009 at once. Once every part is collected it is settled
// and marked, whichever posted last (where one's staging took the other's
// place, what is left is collected afterwards, and then so). Both programs
// then delete their collections at once: neither flag stays.
TEST_F(CollectedMarksTest, AnInvoiceCollectedInPartsByTwoYearsAtOnceIsSettledAndAnUndoClearsIt)
{
    makeYear(y2009);
    int inParts = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        sales::IssuedInvoice inv = invoice(y2008, round, false);
        inv.total = inv.base[0] = Currency::fromUnits(100);
        const sales::SaveResult saved = sales::saveIssuedInvoice(ctxOf(y2008), y2008, inv);
        const qint32 number = saved.Ordre;
        const qint32 row = rowOf(number);
        ASSERT_NE(row, 0);
        {
            OtherProgram a(opening(y2008), collect(y2008, row, Currency::fromUnits(40)));
            OtherProgram b(opening(y2009), collect(y2009, row, Currency::fromUnits(60)));
            ASSERT_TRUE(a.ready() && b.ready());
            a.release();
            b.release();
            EXPECT_TRUE(a.finish());
            EXPECT_TRUE(b.finish());
        }
        expectFlagsAsCollected(number, inv.total, "collected at once");
        if (rowOf(number) != 0) {
            // One staging took the other's place: the rest collected now.
            ASSERT_EQ(
                treasury::stageRow(ctxOf(y2008), rowOf(number), Currency()).outcome, treasury::StageResult::Staged);
            treasury::postDraft(ctxOf(y2008), {Side::Receivables, 1, Date(2008, 7, 1), y2008});
        } else if (scalar(yearDir(y2009) / "tesorer.mdb",
                       QStringLiteral("SELECT count(*) FROM movimientos WHERE Ejercicio = '2008' AND FrasOut = ?"),
                       {number})
            > 0) {
            ++inParts;
        }
        EXPECT_EQ(rowOf(number), 0);
        EXPECT_EQ(flagsOf(number), std::pair(true, true)) << "collected in full";

        {
            OtherProgram a(opening(y2008), undo(y2008, number));
            OtherProgram b(opening(y2009), undo(y2009, number));
            ASSERT_TRUE(a.ready() && b.ready());
            a.release();
            b.release();
            EXPECT_TRUE(a.finish());
            EXPECT_TRUE(b.finish());
        }
        EXPECT_FALSE(settledOf(number)) << "a collection stays";
        EXPECT_EQ(flagsOf(number), std::pair(false, false)) << "after the undo";
    }
    // Some rounds met the race the test is for: both years' parts posted.
    std::printf("%d of 40 rounds collected by both years\n", inParts);
}

} // namespace
