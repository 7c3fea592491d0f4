// Two programs doing the same treasury step at once, each a child process
// released with the other through a pipe and calling the program's own
// function: the step is applied once, and the other program is told it was
// done (nothing staged any more, already returned, movement gone).
#include "shell/common/state.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/undo.h"
#include "treasury_fixture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace treasurytest;
using treasury::Side;

constexpr int kRounds = 6;
constexpr int kFailed = -1;

// Runs step in two child processes at once; each child's result, sorted.
std::vector<int> atOnce(const std::function<int()> &step)
{
    int go[2];
    if (pipe(go) != 0)
        return {};
    std::vector<std::pair<pid_t, int>> children;
    for (int p = 0; p < 2; ++p) {
        int result[2];
        if (pipe(result) != 0)
            return {};
        const pid_t pid = fork();
        if (pid == 0) {
            close(go[1]);
            close(result[0]);
            char c;
            if (read(go[0], &c, 1) != 0)
                _exit(4);
            int outcome = kFailed;
            try {
                outcome = step();
            } catch (const std::exception &) {
            }
            const bool written = write(result[1], &outcome, sizeof outcome) == sizeof outcome;
            _exit(written ? 0 : 5);
        }
        close(result[1]);
        children.emplace_back(pid, result[0]);
    }
    close(go[0]);
    close(go[1]); // both at once
    std::vector<int> outcomes;
    for (auto [pid, fd] : children) {
        int outcome = kFailed;
        if (read(fd, &outcome, sizeof outcome) != sizeof outcome)
            outcome = kFailed;
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        outcomes.push_back(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? outcome : kFailed);
    }
    std::sort(outcomes.begin(), outcomes.end());
    return outcomes;
}

class StepsAtOnceTest : public TreasuryTest {
protected:
    std::string count(const std::filesystem::path &file, const QString &sql) const { return rows(file, sql).front(); }
};

TEST_F(StepsAtOnceTest, OneDraftListIsPostedOnce)
{
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const qint32 id = receivable("100", "0", QStringLiteral("F-%1").arg(round));
        ASSERT_EQ(treasury::stageRow(ctx(), id, Currency()).outcome, treasury::StageResult::Staged);
        const treasury::PostingRequest request {Side::Receivables, 1, Date(2008, 5, 2), QStringLiteral("2008")};
        // One program posts the row, the other finds nothing staged.
        EXPECT_EQ(atOnce([&] { return treasury::postDraft(ctx(), request).posted; }), (std::vector<int> {0, 1}));
        EXPECT_EQ(count(tesorer(), QStringLiteral("SELECT count(*), sum(D) / 10000 FROM movimientos")),
            std::to_string(round + 1) + "|" + std::to_string(100 * (round + 1)));
        EXPECT_EQ(staging(id), "");
        EXPECT_EQ(count(testCompany.yearFile("FrasOUT.mdb"),
                      QStringLiteral("SELECT Cobrada, Marca FROM FrasOut WHERE Ordre = %1").arg(round + 1)),
            "-1|-1");
    }
}

TEST_F(StepsAtOnceTest, OneCollectionIsReturnedOnce)
{
    using treasury::ReturnOutcome;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const qint32 row = receivable("100", "40", QStringLiteral("F-%1").arg(round));
        testsupport::Movement m;
        m.data = Date(2008, 4, 1);
        m.cliente = 1;
        m.FrasOut = round + 1;
        m.concepto = QStringLiteral("N/Fra. F-%1").arg(round);
        m.D = amount("40");
        const qint32 id = testsupport::addMovement(yearDir(), m);
        EXPECT_EQ(atOnce([&] {
            return static_cast<int>(treasury::returnMovement(ctx(), id, Date(2008, 6, 1), QStringLiteral("2008")));
        }),
            (std::vector<int> {
                static_cast<int>(ReturnOutcome::AlreadyReturned), static_cast<int>(ReturnOutcome::Returned)}));
        EXPECT_EQ(count(tesorer(),
                      QStringLiteral("SELECT count(*), sum(H) / 10000 FROM movimientos WHERE FrasOut = %1 AND H <> 0")
                          .arg(round + 1)),
            "1|40");
        EXPECT_EQ(staging(row), "n|0|0");
    }
}

// An invoice collected twice alike (account, amount and concept): two
// programs return the first collection at once, round after round. It is
// returned once: the bank and the portfolio read one return, and the other
// collection can still be returned.
TEST_F(StepsAtOnceTest, OneOfTwoLikeCollectionsIsReturnedOnce)
{
    using treasury::ReturnOutcome;
    constexpr int kLikeRounds = 12;
    for (int round = 0; round < kLikeRounds; ++round) {
        SCOPED_TRACE(round);
        const QString factura = QStringLiteral("Àlex-%1").arg(round);
        const qint32 row = receivable("100", "80", factura);
        std::array<qint32, 2> ids {};
        for (qint32 &id : ids) {
            testsupport::Movement m;
            m.data = Date(2008, 4, 1);
            m.cliente = 1;
            m.FrasOut = round + 1;
            m.concepto = QStringLiteral("N/Fra. ") + factura;
            m.D = amount("40");
            id = testsupport::addMovement(yearDir(), m);
        }
        const auto give = [&](qint32 id) {
            return static_cast<int>(treasury::returnMovement(ctx(), id, Date(2008, 6, 1), QStringLiteral("2008")));
        };
        EXPECT_EQ(atOnce([&] { return give(ids[0]); }),
            (std::vector<int> {
                static_cast<int>(ReturnOutcome::AlreadyReturned), static_cast<int>(ReturnOutcome::Returned)}));
        const QString ofInvoice = QStringLiteral("FROM movimientos WHERE FrasOut = %1").arg(round + 1);
        EXPECT_EQ(
            count(tesorer(), QStringLiteral("SELECT count(*), sum(D) / 10000 - sum(H) / 10000 ") + ofInvoice), "3|40");
        EXPECT_EQ(
            count(tesorer(), QStringLiteral("SELECT group_concat(Devuelve) ") + ofInvoice), std::to_string(ids[0]));
        EXPECT_EQ(staging(row), "n|0|40");
        // The other like collection is still there to return, once.
        EXPECT_EQ(atOnce([&] { return give(ids[1]); }),
            (std::vector<int> {
                static_cast<int>(ReturnOutcome::AlreadyReturned), static_cast<int>(ReturnOutcome::Returned)}));
        EXPECT_EQ(staging(row), "n|0|0");
    }
}

// The movement that settled part of 2008's invoice, deleted in 2009 by two
// programs at once: what it settled is outstanding again once.
TEST_F(StepsAtOnceTest, OneMovementIsDeletedOnce)
{
    const store::YearContext y2009 = testCompany.openAnotherYear(QStringLiteral("2009"));
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const qint32 row = receivable("100", "0", QStringLiteral("F-%1").arg(round)); // 2008's
        treasury::stageRow(y2009, row, amount("40"));
        ASSERT_EQ(
            treasury::postDraft(y2009, {Side::Receivables, 1, Date(2009, 2, 1), QStringLiteral("2009")}).posted, 1);
        ASSERT_EQ(staging(row), "n|0|40");
        const qint32 id
            = std::stoi(count(y2009.yearDir / "tesorer.mdb", QStringLiteral("SELECT max(Id) FROM movimientos")));
        treasury::MovementDeletion request;
        request.id = id;
        EXPECT_EQ(
            atOnce([&] { return treasury::deleteMovement(y2009, request, QStringLiteral("2009")).found ? 1 : 0; }),
            (std::vector<int> {0, 1}));
        EXPECT_EQ(staging(row), "n|0|0");
        EXPECT_EQ(count(y2009.yearDir / "tesorer.mdb", QStringLiteral("SELECT count(*) FROM movimientos")), "0");
    }
}

} // namespace
