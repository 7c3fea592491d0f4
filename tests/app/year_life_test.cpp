// The edges of a fiscal year's life, each program a child process calling the
// program's own functions: a year whose invoices another year collected or
// paid, a deletion killed at random while another program posts its
// receivables, a creation killed at random and at its last steps, a year
// folder moved by hand, and another year's treasury of the older layout.
#include "tests/app/company_steps.h"
#include "tests/app/held_commit.h"

#include "billing/document_save.h"
#include "books/ledger.h"
#include "platform/dao/backup.h"
#include "platform/dao/database.h"
#include "platform/dao/maintenance.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "purchases/purchase_reopen.h"
#include "purchases/purchase_save.h"
#include "shell/common/billing_documents.h"
#include "shell/common/error_text.h"
#include "shell/common/save_refused.h"
#include "shell/companies/invoice_portfolio.h"
#include "shell/companies/named_party.h"
#include "store/closes_moved.h"
#include "store/file_marks.h"
#include "tests/support/test_rows.h"
#include "years/carry.h"
#include "years/ledger_close.h"
#include "years/record.h"
#include "years/year_currencies.h"
#include "years/year_parties.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace companysteps;
using treasury::Side;

class YearLifeTest : public CompanyStepsTest {
protected:
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009");

    // Received invoice i of the year from Muñoz Hermanos, left payable.
    static purchases::PurchaseRecord received(const QString &year, int i)
    {
        purchases::PurchaseRecord r;
        r.data = Date(year.toInt(), 3, 11);
        r.Proveidor = 1;
        r.NomProveidor = QStringLiteral("Muñoz Hermanos");
        r.number = QStringLiteral("B-%1").arg(i);
        r.TOTAL = r.Base[0] = Currency::fromUnits(80 + i);
        r.Vencimiento = Date(year.toInt(), 4, 11);
        return r;
    }
    qint32 portfolioRow(const QString &year, Side side, qint32 number) const
    {
        return static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT Id FROM cartera WHERE %1 = ? AND Ejercicio = ? AND In_Out = ?")
                .arg(QLatin1String(side == Side::Receivables ? "FrasOut" : "FrasIn")),
            {number, year, QString::fromLatin1(side == Side::Receivables ? "Out" : "In")}));
    }
    // Posts what is outstanding of the row from program's year.
    void post(const QString &program, Side side, qint32 row) const
    {
        ASSERT_EQ(treasury::stageRow(ctxOf(program), row, Currency()).outcome, treasury::StageResult::Staged);
        ASSERT_EQ(treasury::postDraft(ctxOf(program), {side, 1, Date(program.toInt(), 5, 2), program}).posted, 1);
    }
    // Movements of program's treasury that name an invoice of year.
    qint64 movementsOf(const QString &program, const QString &year) const
    {
        return count(yearDir(program) / "tesorer.mdb",
            QStringLiteral("SELECT count(*) FROM movimientos WHERE Ejercicio = ? AND (FrasOut <> 0 OR FrasIn <> 0)"),
            {year});
    }
    // Undoes in program's year every movement of year's invoices.
    void undoMovementsOf(const QString &program, const QString &year) const
    {
        for (;;) {
            const auto id = static_cast<qint32>(count(yearDir(program) / "tesorer.mdb",
                QStringLiteral("SELECT coalesce(min(Id), 0) FROM movimientos WHERE Ejercicio = ? AND "
                               "(FrasOut <> 0 OR FrasIn <> 0)"),
                {year}));
            if (id == 0)
                return;
            // Asked about with all that goes with it, as the statement asks.
            treasury::MovementDeletion undo;
            undo.id = id;
            undo.asked = treasury::movementsGoing(ctxOf(program), id, program);
            ASSERT_TRUE(treasury::deleteMovement(ctxOf(program), undo, program).found);
        }
    }
    // What is left of a year deleted whole: nothing.
    void expectGone(const QString &year) const
    {
        EXPECT_FALSE(fs::exists(yearDir(year)));
        EXPECT_FALSE(fs::exists(shell::deletionAside(companyDir(), year)));
        EXPECT_FALSE(fs::exists(shell::creationAside(companyDir(), year)));
        EXPECT_FALSE(fs::exists(companyDir() / (year + QStringLiteral(".DAT")).toStdString()));
        EXPECT_FALSE(listed().contains(year));
        EXPECT_EQ(count(testCompany.companyFile("cartera.mdb"),
                      QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = ?"), {year}),
            0);
        for (const QString &other : shell::yearsOnDisk(companyDir()))
            EXPECT_EQ(movementsOf(other, year), 0)
                << other.toStdString() << " names invoices of " << year.toStdString();
    }
};

// 2009's issued (received) invoice collected (paid) by 2008: deleting 2009
// would leave 2008 holding a movement of an invoice that no longer exists.
// Refused naming it and the year that holds the movement, every file
// unchanged; once 2008 undoes it, 2009 goes whole.
TEST_F(YearLifeTest, AYearWhoseInvoiceAnotherYearSettledIsNotDeleted)
{
    for (const Side side : {Side::Receivables, Side::Payables}) {
        SCOPED_TRACE(side == Side::Receivables ? "issued" : "received");
        makeYear(y2009);
        const store::YearContext c2009 = ctxOf(y2009);
        sales::saveIssuedInvoice(c2009, y2009, invoice(y2009, 0, false));
        ASSERT_EQ(purchases::savePurchase(c2009, purchaseSettings(y2009), received(y2009, 1)).Ordre, 1);
        post(y2008, side, portfolioRow(y2009, side, 1));

        const bool issued = side == Side::Receivables;
        const shell::SettledInvoice settled {issued ? store::InvoiceSide::Issued : store::InvoiceSide::Received, y2009,
            1, 1, issued ? QStringLiteral("1") : QStringLiteral("B-1"),
            issued ? QStringLiteral("Núñez y Peña") : QStringLiteral("Muñoz Hermanos"), y2008,
            Currency::fromUnits(issued ? 100 : 81)};
        EXPECT_EQ(
            shell::invoicesSettledByOtherYears(companyDir(), y2009), std::vector<shell::SettledInvoice> {settled});
        EXPECT_EQ(shell::settledElsewhereText(settled),
            issued
                ? QStringLiteral("- Ejercicio 2009: factura emitida nº 1 (apunte 1), de Núñez y Peña, cobrada en el "
                                 "ejercicio 2008: 100,00")
                : QStringLiteral("- Ejercicio 2009: factura recibida nº B-1 (apunte 1), de Muñoz Hermanos, pagada en "
                                 "el ejercicio 2008: 81,00"));
        const Rows before2008 = rowsOf(y2008), before2009 = rowsOf(y2009);
        const YearDeletion refused = shell::deleteFiscalYear(companyDir(), y2009);
        EXPECT_EQ(refused.outcome, YearDeletion::Outcome::SettledByOtherYears);
        EXPECT_EQ(refused.settled, std::vector<shell::SettledInvoice> {settled});
        EXPECT_EQ(rowsOf(y2008), before2008);
        EXPECT_EQ(rowsOf(y2009), before2009);
        EXPECT_EQ(listed(), (QStringList {y2008, y2009}));

        undoMovementsOf(y2008, y2009);
        EXPECT_EQ(portfolioRow(y2009, side, 1) != 0, true) << "the invoice is owed again";
        EXPECT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::Deleted);
        expectGone(y2009);
    }
}

// A deletion of 2009 killed at random moments while another program, in
// 2008, lists the pending receivables and posts 2009's as it finds them:
// every round ends with 2009 whole (refused: 2008 collected one before the
// deletion began) or deleted whole by the next deletion, and no year holds
// a movement of an invoice that no longer exists.
TEST_F(YearLifeTest, AYearDeletionKilledAtRandomWhileAnotherProgramPostsItsReceivables)
{
    std::mt19937 rng(20261214);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        makeYear(y2009);
        for (int i = 0; i < 4; ++i)
            sales::saveIssuedInvoice(ctxOf(y2009), y2009, invoice(y2009, i, false));

        int stop[2];
        ASSERT_EQ(pipe(stop), 0);
        const pid_t poster = fork();
        ASSERT_GE(poster, 0);
        if (poster == 0) {
            close(stop[1]);
            fcntl(stop[0], F_SETFL, O_NONBLOCK);
            const store::YearContext c2008 = testCompany.yearContext();
            char c;
            while (read(stop[0], &c, 1) < 0) {
                try {
                    for (const treasury::PortfolioLine &line :
                        treasury::pendingLines(c2008, Side::Receivables, std::nullopt)) {
                        treasury::stageRow(c2008, line.Id, Currency::fromUnits(10));
                        break;
                    }
                    treasury::postDraft(c2008, {Side::Receivables, 1, Date(2008, 6, 1), y2008});
                } catch (const std::exception &) {
                    // Refused, or the year went meanwhile: the next round.
                }
            }
            _exit(0);
        }
        close(stop[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 20)(rng)));
        const pid_t deleter = fork();
        ASSERT_GE(deleter, 0);
        if (deleter == 0) {
            shell::deleteFiscalYear(companyDir(), y2009);
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(rng)));
        kill(deleter, SIGKILL);
        int status = 0;
        waitpid(deleter, &status, 0);
        close(stop[1]);
        waitpid(poster, &status, 0);

        // Whole, or on its way out: never opened half.
        const bool inPlace = fs::exists(yearDir(y2009));
        if (inPlace) {
            EXPECT_EQ(shell::yearState(yearDir(y2009)), shell::YearState::Whole);
        }
        // A deletion that ran to its end before the kill leaves nothing: the next is told it is gone.
        const bool deleted = !inPlace && !listed().contains(y2009)
            && !fs::exists(fs::symlink_status(shell::deletionAside(companyDir(), y2009)));
        YearDeletion finished = shell::deleteFiscalYear(companyDir(), y2009);
        if (finished.outcome == YearDeletion::Outcome::SettledByOtherYears) {
            EXPECT_TRUE(inPlace) << "a year on its way out was collected meanwhile";
            undoMovementsOf(y2008, y2009);
            finished = shell::deleteFiscalYear(companyDir(), y2009);
        }
        EXPECT_EQ(finished.outcome, deleted ? YearDeletion::Outcome::Gone : YearDeletion::Outcome::Deleted);
        EXPECT_TRUE(finished.left.empty());
        expectGone(y2009);
        EXPECT_EQ(count(testCompany.companyFile("cartera.mdb"),
                      QStringLiteral("SELECT count(*) FROM cartera WHERE Borrador = 's'")),
            0)
            << "a staged row left behind";
    }
}

shell::CreationStep stopAt = shell::CreationStep::Marked;

// A creation of 2009 killed at random moments and at its last steps (made
// aside, put in place): never a listed year without its folder, and the
// retry makes it, whole, with its settings file.
TEST_F(YearLifeTest, ACreationKilledAtAnyMomentIsMadeByTheRetry)
{
    std::mt19937 rng(1214);
    for (int round = 0; round < 14; ++round) {
        SCOPED_TRACE(round);
        const int atStep = round < 2 ? round : -1;
        stopAt = static_cast<shell::CreationStep>(std::max(atStep, 0));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (atStep >= 0)
                shell::setCreationHook([](shell::CreationStep step) {
                    if (step == stopAt)
                        _exit(0);
                });
            shell::NewYear y;
            y.year = QStringLiteral("2009");
            shell::createFiscalYear(companyDir(), y, shell::programTemplates());
            _exit(0);
        }
        if (atStep < 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150000)(rng)));
            kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);

        if (listed().contains(y2009)) {
            EXPECT_EQ(shell::yearState(yearDir(y2009)), shell::YearState::Whole) << "listed without its folder";
        }
        shell::NewYear again;
        again.year = y2009;
        again.currency = QStringLiteral("Ptes.");
        const shell::CreatedYear retried = shell::createFiscalYear(companyDir(), again, shell::programTemplates());
        EXPECT_TRUE(retried.listed || retried.refused == shell::CreatedYear::Refused::Listed)
            << "refused " << static_cast<int>(retried.refused) << " " << retried.mark.string();
        EXPECT_TRUE(retried.creation.empty()) << testsupport::describe(retried.creation);
        EXPECT_EQ(listed(), (QStringList {y2008, y2009}));
        EXPECT_EQ(shell::yearState(yearDir(y2009)), shell::YearState::Whole);
        EXPECT_TRUE(shell::readOpenYear(companyDir(), y2009).has_value());
        EXPECT_FALSE(fs::exists(shell::creationAside(companyDir(), y2009)));
        if (atStep >= 0) {
            // Cut at its last steps, the retry lists it as now asked.
            EXPECT_TRUE(retried.listed);
            EXPECT_EQ(shell::readOpenYear(companyDir(), y2009)->Moneda, QStringLiteral("Ptes."));
        }
        ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::Deleted);
        expectGone(y2009);
        EXPECT_FALSE(fs::exists(shell::creationMark(companyDir(), y2009)));
    }
}

// A year listed before it was put in place, as this program once did, cut
// between the two: its made folder aside, signed as the creation's, beside
// the entry. Told as a creation cut short, never opened; created again, it
// is made and listed once.
TEST_F(YearLifeTest, AYearListedBeforeItWasPutInPlaceIsMadeByTheRetry)
{
    const auto cutShort = [&] {
        fs::rename(yearDir(y2009), shell::creationAside(companyDir(), y2009));
        shell::writeSign(
            shell::creationAside(companyDir(), y2009) / shell::kSignFile, shell::YearStep::Creation, y2009);
    };
    makeYear(y2009);
    cutShort();
    EXPECT_EQ(shell::openFiscalYear(y2009, 1).outcome, shell::YearOpening::CreationCutShort);
    shell::NewYear again;
    again.year = y2009;
    const shell::CreatedYear made = shell::createFiscalYear(companyDir(), again, shell::programTemplates());
    EXPECT_TRUE(made.listed) << testsupport::describe(made.creation);
    EXPECT_EQ(listed(), (QStringList {y2008, y2009}));
    EXPECT_EQ(shell::yearState(yearDir(y2009)), shell::YearState::Whole);
    EXPECT_FALSE(fs::exists(shell::creationAside(companyDir(), y2009)));

    // Deleted instead, it goes whole.
    cutShort();
    EXPECT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::Deleted);
    expectGone(y2009);
}

// 2009's folder renamed by hand: told as missing where it was looked for,
// never opened, and its deletion refused: its receivables and settings
// file stay, out of every program's reach meanwhile (not listed pending,
// neither staged nor posted). Renamed back, it opens whole.
TEST_F(YearLifeTest, AYearFolderMovedByHandIsToldMissingAndKeepsItsRows)
{
    makeYear(y2009);
    const store::YearContext c2008 = testCompany.yearContext();
    for (int i = 0; i < 3; ++i)
        sales::saveIssuedInvoice(ctxOf(y2009), y2009, invoice(y2009, i, false));
    sales::saveIssuedInvoice(c2008, y2008, invoice(y2008, 0, false));
    // One of 2009's staged before its folder went.
    ASSERT_EQ(treasury::stageRow(c2008, portfolioRow(y2009, Side::Receivables, 1), Currency()).outcome,
        treasury::StageResult::Staged);
    const fs::path moved = companyDir() / "2009 copia";
    fs::rename(yearDir(y2009), moved);
    const auto portfolio = [&] {
        Rows out;
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        dao::Statement st = db.prepare(QStringLiteral("SELECT * FROM cartera ORDER BY Id"));
        while (st.next()) {
            std::string row;
            for (int c = 0; c < st.columnCount(); ++c)
                row += "|" + st.column(c).toString().toStdString();
            out.push_back(row);
        }
        return out;
    };
    const Rows before = portfolio();

    const shell::OpenedYear opened = shell::openFiscalYear(y2009, 1);
    EXPECT_EQ(opened.outcome, shell::YearOpening::FolderMissing);
    EXPECT_EQ(opened.missingAt, yearDir(y2009));
    EXPECT_EQ(shell::app().year.Exercici, y2008);
    const YearDeletion refused = shell::deleteFiscalYear(companyDir(), y2009);
    EXPECT_EQ(refused.outcome, YearDeletion::Outcome::FolderMissing);
    EXPECT_EQ(refused.missingAt, yearDir(y2009));
    EXPECT_TRUE(fs::exists(testCompany.companyFile("2009.DAT")));
    EXPECT_EQ(listed(), (QStringList {y2008, y2009}));

    const std::vector<treasury::PortfolioLine> pending = treasury::pendingLines(c2008, Side::Receivables);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].Id, portfolioRow(y2008, Side::Receivables, 1));
    const treasury::StageResult staging
        = treasury::stageRow(c2008, portfolioRow(y2009, Side::Receivables, 2), Currency());
    EXPECT_EQ(staging.outcome, treasury::StageResult::YearAway);
    EXPECT_EQ(staging.year, y2009);
    try {
        treasury::postDraft(c2008, {Side::Receivables, 1, Date(2008, 6, 1), y2008});
        ADD_FAILURE() << "a draft list with a row of a year out of reach was posted";
    } catch (const shell::SaveRefused &e) {
        EXPECT_EQ(e.message(), strings::str(treasury::DraftYearAway).arg(y2009, text::pathText(yearDir(y2009))));
    }
    EXPECT_EQ(portfolio(), before);
    EXPECT_EQ(movementsOf(y2008, y2009), 0);
    // Staging every row leaves 2009's alone.
    EXPECT_TRUE(treasury::stageAll(c2008, Side::Receivables));
    EXPECT_EQ(count(testCompany.companyFile("cartera.mdb"),
                  QStringLiteral("SELECT count(*) FROM cartera WHERE Borrador = 's' AND Ejercicio = '2009'")),
        1);
    treasury::unstageAll(c2008, Side::Receivables);

    fs::rename(moved, yearDir(y2009));
    EXPECT_EQ(treasury::pendingLines(c2008, Side::Receivables).size(), 4u);
    EXPECT_EQ(shell::openFiscalYear(y2009, 1).outcome, shell::YearOpening::Opened);
    EXPECT_EQ(shell::app().year.Exercici, y2009);
}

// 2009's treasury of the older layout, its movements without the invoice's
// year (all its own): in 2008, invoice 1 of Núñez y Peña (as 2009's own
// invoice 1, which 2009 collected) is collected in part, reopened and saved,
// put back into the portfolio, and its collection deleted: no step fails,
// and 2009's movement counts as 2009's alone. Once 2009 is brought up to
// date and collects 2008's invoice, 2008 sees it at once.
TEST_F(YearLifeTest, AnotherYearsTreasuryOfTheOlderLayoutStopsNoStep)
{
    makeYear(y2009);
    const store::YearContext c2008 = testCompany.yearContext(), c2009 = ctxOf(y2009);
    sales::saveIssuedInvoice(c2009, y2009, invoice(y2009, 0, true));
    {
        // As a treasury of before the invoice's year: without it, nor its indexes.
        dao::Database older = dao::Database::open(yearDir(y2009) / "tesorer.mdb");
        for (const char *index : {"EjercicioFrasOut", "EjercicioFrasIn"})
            older.execute(QStringLiteral("DROP INDEX IF EXISTS \"movimientos.%1\"").arg(QLatin1String(index)));
        older.execute(QStringLiteral("ALTER TABLE movimientos DROP COLUMN Ejercicio"));
    }
    sales::saveIssuedInvoice(c2008, y2008, invoice(y2008, 0, false));
    post(y2008, Side::Receivables, portfolioRow(y2008, Side::Receivables, 1));

    auto read = sales::readIssuedInvoice(c2008, y2008, 1, true, false);
    ASSERT_TRUE(read && read->marca);
    sales::IssuedInvoice inv = read->inv;
    inv.treasury = true;
    inv.marca = true;
    inv.descripcio = QStringLiteral("A-1 corregida");
    EXPECT_NO_THROW(sales::saveIssuedInvoice(c2008, y2008, inv));
    EXPECT_EQ(queries::issuedCollection(c2008, 1, 1, y2008).state, queries::CollectionState::InFull);
    EXPECT_EQ(treasury::invoiceBackToPortfolio(c2008, Side::Receivables, 1, y2008).outcome, treasury::BackResult::Done);
    EXPECT_EQ(queries::issuedCollection(c2008, 1, 1, y2008).state, queries::CollectionState::Pending);

    // Brought up to date by its opening elsewhere; the kept files are read afresh.
    ASSERT_TRUE(store::Actualiza_Bases(c2009).empty());
    post(y2009, Side::Receivables, portfolioRow(y2008, Side::Receivables, 1));
    EXPECT_EQ(queries::issuedCollection(c2008, 1, 1, y2008).state, queries::CollectionState::InFull);
    EXPECT_EQ(treasury::invoiceBackToPortfolio(c2008, Side::Receivables, 1, y2008).outcome,
        treasury::BackResult::SettledElsewhere);
}

// 2008's treasury as an older build left it: without the two indexes on its
// movements' invoice year, so an opening of any year brings it (and every
// other year's made from it) up to date.
void withoutYearIndexes(const fs::path &yearDir)
{
    dao::Database older = dao::Database::open(yearDir / "tesorer.mdb");
    for (const char *index : {"EjercicioFrasOut", "EjercicioFrasIn"})
        older.execute(QStringLiteral("DROP INDEX IF EXISTS \"movimientos.%1\"").arg(QLatin1String(index)));
    ASSERT_TRUE(older.setLayoutMark(0));
}

// Each file of a folder with its bytes.
std::map<std::string, std::string> folderBytes(const fs::path &folder)
{
    std::map<std::string, std::string> out;
    for (const fs::directory_entry &e : fs::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

// The files of a folder an SQLite journal names (another program's commit left unfinished).
std::vector<std::string> journalsIn(const fs::path &folder)
{
    std::vector<std::string> out;
    for (const fs::directory_entry &e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.ends_with("-journal") || name.ends_with("-wal") || name.find("-mj") != std::string::npos)
            out.push_back(name);
    }
    return out;
}

// A creation run as a child process stops at its sync and once in place,
// says so ('p') and waits for the word to go on.
void stopAtSyncAndInPlace(shell::CreationStep step)
{
    if (step != shell::CreationStep::Syncing && step != shell::CreationStep::InPlace)
        return;
    char c = 'p';
    if (write(heldtest::held::told, &c, 1) != 1 || read(heldtest::held::asks, &c, 1) != 1)
        _exit(6);
}

// How another program's opening of 2008 runs beside the creation of 2009:
// whole while the creation waits at its sync; holding a commit from before
// that sync to after the rename; holding a commit once the year is in place,
// before it is listed.
enum class Beside { WholeAtSync, HeldOverRename, HeldInPlace };

class CreationBesideOpeningTest : public YearLifeTest, public ::testing::WithParamInterface<Beside> { };

// Every opening brings the other years' treasuries up to date: never the
// one of a year being made, which is no year yet. The year is made whole,
// no journal of another program in it, the company's record keeping the
// marks its files carry; what a creation of 2009 cut short left in the
// company's record of its carries is replaced by what 2009 was carried.
TEST_P(CreationBesideOpeningTest, TheYearIsMadeWholeWithNothingOfTheOthersOpening)
{
    withoutYearIndexes(yearDir(y2008));
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    testsupport::carriedByHand(
        companyDir(), y2009, QStringLiteral("Out"), QStringLiteral("2007"), {{y2008, 1, 1, Currency::fromUnits(5)}});
    const fs::path company = companyDir();
    const store::YearContext other = ctxOf(y2008);
    heldtest::Side creation([company] {
        shell::setCreationHook(&stopAtSyncAndInPlace);
        shell::NewYear y;
        y.year = QStringLiteral("2009");
        const shell::CreatedYear made = shell::createFiscalYear(company, y, shell::programTemplates());
        return std::string(made.listed ? "listed" : "not listed") + testsupport::describe(made.creation);
    });
    // Held at its commit of its own year's treasury over the rename; of
    // 2009's once in place (every year's treasury in place is brought up to date).
    heldtest::Side opening([other] { return "opened" + testsupport::describe(store::Actualiza_Bases(other)); },
        GetParam() == Beside::WholeAtSync          ? nullptr
            : GetParam() == Beside::HeldOverRename ? "2008/tesorer.mdb"
                                                   : "2009/tesorer.mdb",
        heldtest::Hold::AnyCommit);
    const fs::path aside = shell::creationAside(company, y2009);
    creation.ask('g');
    ASSERT_TRUE(creation.said('b'));
    ASSERT_TRUE(creation.said('p')) << "the creation did not reach its sync";
    const std::map<std::string, std::string> madeAside = folderBytes(aside);
    switch (GetParam()) {
    case Beside::WholeAtSync:
        opening.ask('g');
        ASSERT_TRUE(opening.said('b'));
        EXPECT_EQ(opening.result(), "opened");
        EXPECT_TRUE(folderBytes(aside) == madeAside) << "another program wrote into the year being made";
        creation.ask('c');
        ASSERT_TRUE(creation.said('p'));
        creation.ask('c');
        break;
    case Beside::HeldOverRename:
        opening.ask('g');
        ASSERT_TRUE(opening.said('b'));
        ASSERT_TRUE(opening.said('p')) << "the opening wrote no treasury";
        EXPECT_FALSE(journalsIn(yearDir(y2008)).empty()) << "no commit of the opening's held";
        creation.ask('c');
        ASSERT_TRUE(creation.said('p')) << "the creation did not put the year in place";
        opening.ask('c');
        EXPECT_EQ(opening.result(), "opened");
        creation.ask('c');
        break;
    case Beside::HeldInPlace:
        creation.ask('c');
        ASSERT_TRUE(creation.said('p')) << "the creation did not put the year in place";
        opening.ask('g');
        ASSERT_TRUE(opening.said('b'));
        ASSERT_TRUE(opening.said('p')) << "the opening wrote no treasury";
        EXPECT_FALSE(journalsIn(yearDir(y2009)).empty()) << "no commit of the opening's held";
        opening.ask('c');
        EXPECT_EQ(opening.result(), "opened");
        creation.ask('c');
        break;
    }
    EXPECT_EQ(creation.result(), "listed");
    EXPECT_EQ(listed(), (QStringList {y2008, y2009}));
    EXPECT_EQ(shell::yearState(yearDir(y2009)), shell::YearState::Whole);
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_TRUE(journalsIn(yearDir(y2009)).empty()) << journalsIn(yearDir(y2009)).front();
    for (const fs::directory_entry &e : fs::directory_iterator(yearDir(y2009))) {
        if (e.path().extension() == ".mdb") {
            EXPECT_TRUE(dao::checkDatabase(e.path()).ok) << e.path();
        }
    }
    {
        dao::Database db = dao::Database::open(cartera);
        const auto kept = store::marksKept(db, QStringLiteral("main"), std::vector<QString> {y2009});
        ASSERT_TRUE(kept && kept->count(y2009));
        EXPECT_EQ(kept->at(y2009), store::marksIn(yearDir(y2009)));
        const std::optional<shell::Follows> follows
            = shell::followsOf(db, QStringLiteral("main"), store::InvoiceSide::Issued, y2009);
        ASSERT_TRUE(follows);
        EXPECT_EQ(follows->before, y2008);
        EXPECT_TRUE(shell::carriedRows(db, QStringLiteral("main"), store::InvoiceSide::Issued, y2009).empty());
    }
    // Its first opening works in it as in any year.
    EXPECT_TRUE(store::Actualiza_Bases(ctxOf(y2009)).empty());
}

INSTANTIATE_TEST_SUITE_P(Creation, CreationBesideOpeningTest,
    ::testing::Values(Beside::WholeAtSync, Beside::HeldOverRename, Beside::HeldInPlace),
    [](const ::testing::TestParamInfo<Beside> &p) {
        return std::string(p.param == Beside::WholeAtSync ? "OpeningWholeAtItsSync"
                : p.param == Beside::HeldOverRename       ? "CommitHeldOverItsRename"
                                                          : "CommitHeldOnceInPlace");
    });

// A creation that finds what another program wrote into the folder it makes
// the year in (a program of an older build): it gives up, the company's
// record as it was, nothing of 2009 left (nor of what it was carried), told
// in the user's language with how to go on; made again, it is made.
TEST_F(YearLifeTest, ACreationThatFindsAnothersFileInItsFolderLeavesTheRecordAsItWas)
{
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    const Rows before = rowsOf(y2008);
    const auto recordOf = [&] {
        dao::Database db = dao::Database::open(cartera);
        Rows out;
        for (const QString &table : db.tableNames()) {
            dao::Statement st = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(dao::sqlName(table)));
            while (st.next()) {
                std::string row = table.toStdString();
                for (int c = 0; c < st.columnCount(); ++c)
                    row += "|" + st.column(c).toString().toStdString();
                out.push_back(std::move(row));
            }
        }
        return out;
    };
    const Rows record = recordOf();
    static fs::path aside;
    aside = shell::creationAside(companyDir(), y2009);
    shell::setCreationHook([](shell::CreationStep step) {
        // As a program of an older build leaves a commit of its own there.
        if (step == shell::CreationStep::Syncing)
            std::ofstream(aside / "tesorer.mdb-journal") << "journal";
    });
    strings::InterfaceSettings &ui = strings::interfaceSettings();
    const strings::InterfaceSettings spanish = ui;
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        ui.Idioma = QString::fromLatin1(language);
        ui.BaseIdioma = ui.Idioma == QLatin1String("cat") ? 10000 : 20000;
        shell::NewYear y;
        y.year = y2009;
        const shell::CreatedYear made = shell::createFiscalYear(companyDir(), y, shell::programTemplates());
        EXPECT_FALSE(made.listed);
        ASSERT_EQ(made.creation.size(), 1u);
        const QString told = shell::failuresText(made.creation);
        EXPECT_TRUE(
            told.contains(strings::str(shell::YearWrittenByAnother).arg(y2009, QStringLiteral("tesorer.mdb-journal"))))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("filesystem"))) << told.toStdString();
        EXPECT_EQ(listed(), QStringList {y2008});
        EXPECT_FALSE(fs::exists(yearDir(y2009)));
        EXPECT_FALSE(fs::exists(aside));
        EXPECT_FALSE(fs::exists(shell::creationMark(companyDir(), y2009)));
        EXPECT_FALSE(fs::exists(companyDir() / "2009.DAT"));
        EXPECT_EQ(recordOf(), record);
        EXPECT_EQ(rowsOf(y2008), before);
    }
    ui = spanish;
    shell::setCreationHook(nullptr);
    makeYear(y2009);
    dao::Database db = dao::Database::open(cartera);
    const std::optional<shell::Follows> follows
        = shell::followsOf(db, QStringLiteral("main"), store::InvoiceSide::Received, y2009);
    ASSERT_TRUE(follows);
    EXPECT_EQ(follows->before, y2008);
}

// The opening's backup while another program deletes a year: a settings
// file gone since the company folder was listed is left out and told; the
// copy stands with everything else.
TEST_F(YearLifeTest, TheBackupCopiesWhatIsThereWhenAFileGoesMeanwhile)
{
    makeYear(y2009);
    static fs::path gone;
    gone = testCompany.companyFile("2009.DAT");
    dao::setCopyStepHook([] {
        std::error_code ec;
        fs::remove(gone, ec);
    });
    const store::Failures failures = shell::Copia_Seguretat(companyDir(), y2008, 3);
    dao::setCopyStepHook(nullptr);
    ASSERT_EQ(failures.size(), 1u) << testsupport::describe(failures);
    EXPECT_EQ(failures[0].message,
        strings::str(shell::BackupFileGone).arg(strings::str(shell::BackupYearSettings).arg(y2009)));
    EXPECT_EQ(failures[0].message,
        QStringLiteral("No se ha copiado la configuración del ejercicio 2009: ya no estaba (se ha eliminado desde "
                       "otro programa mientras se hacía la copia). El resto de la copia se ha hecho."));
    const fs::path copy = companyDir() / "bkp" / "copia_v4";
    EXPECT_TRUE(fs::exists(copy / "2008" / "FrasOUT.mdb"));
    EXPECT_TRUE(fs::exists(copy / "2008.DAT"));
    EXPECT_TRUE(fs::exists(copy / "exercici.LST"));
    EXPECT_FALSE(fs::exists(copy / "2009.DAT"));
}

} // namespace

namespace {

using namespace companysteps;
using treasury::Side;

// Seconds and programs: a short run in the suite, longer when asked for.
int envOr(const char *name, int fallback)
{
    const QByteArray asked = qgetenv(name);
    return asked.isEmpty() ? fallback : asked.toInt();
}

// The steps a program takes, daily work among the year steps.
enum Step {
    NewInvoice,
    NewPurchase,
    PostAnyYear,
    Reopen,
    BackToPortfolio,
    DeliveryNote,
    PartyComesAndGoes,
    ReturnOrUndo,
    OpeningTyped,
    LaterOpeningsRead,
    CreateYear,
    DeleteYear,
    OpenAnother,
    ListAndBackup,
    ImportClients,
    kSteps
};
const char *const kStepNames[] = {"new invoice", "new purchase", "post any year's receivable", "reopened save",
    "back to the portfolio", "delivery note", "a client added and deleted", "a collection returned or deleted",
    "an opening typed over", "a later year's openings read", "create a year", "delete a year", "open another year",
    "list and back up", "import clients"};
// Daily work, the steps up to here, comes twice as often as a step on a year.
constexpr int kDailySteps = CreateYear;

// The steps that type over openings and read later years' openings.
// VELMORA_SOAK_LATE_READS=0 leaves them out, the others drawn as before
// they came, for a run to compare with one of before them.
bool lateRead(int kind)
{
    return kind == OpeningTyped || kind == LaterOpeningsRead;
}
std::vector<int> stepsDrawn(bool lateReads)
{
    std::vector<int> drawn;
    for (const int upTo : {int(kSteps), kDailySteps})
        for (int kind = 0; kind < upTo; ++kind)
            if (lateReads || !lateRead(kind))
                drawn.push_back(kind);
    return drawn;
}

// A step refused, or kept waiting past the wait, as its result says rather
// than by what it throws.
struct StepRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct StepBusy : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether what stopped a step was a file another program held past the wait.
bool busyCause(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const shell::CarryBlocked &blocked) {
        return blocked.cause() == dao::Cause::InUse;
    } catch (const dao::Error &error) {
        return dao::causeOf(error.code()) == dao::Cause::InUse;
    } catch (...) {
    }
    return false;
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What a program did, sent to the test through its pipe.
struct Tally {
    int steps = 0;
    // Each kind's steps that went through, were refused, were kept waiting past the wait, failed.
    int done[kSteps] = {}, refused[kSteps] = {}, busy[kSteps] = {}, failed[kSteps] = {};
    std::vector<std::pair<qint32, double>> took; // each step's kind and seconds
    // What the clerk typed over openings, by year, side (0 clients, 1 suppliers) and party.
    std::map<std::tuple<QString, qint32, qint64>, qint64> typed;
    // The years it made: the year, when the creation began and ended (the steady clock, shared by the programs).
    std::vector<std::tuple<QString, qint64, qint64>> made;
    QString failure, busyWhy;

    int total(const int (&of)[kSteps]) const { return std::accumulate(std::begin(of), std::end(of), 0); }

    QByteArray packed() const
    {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s << qint32(steps);
        for (int k = 0; k < kSteps; ++k)
            s << qint32(done[k]) << qint32(refused[k]) << qint32(busy[k]) << qint32(failed[k]);
        s << quint32(took.size());
        for (const auto &[kind, seconds] : took)
            s << kind << seconds;
        s << quint32(typed.size());
        for (const auto &[key, raw] : typed)
            s << std::get<0>(key) << std::get<1>(key) << std::get<2>(key) << raw;
        s << quint32(made.size());
        for (const auto &[year, began, ended] : made)
            s << year << began << ended;
        s << failure << busyWhy;
        return out;
    }
    static Tally unpacked(const QByteArray &in)
    {
        Tally t;
        QDataStream s(in);
        qint32 n = 0;
        s >> n;
        t.steps = n;
        for (int k = 0; k < kSteps; ++k) {
            qint32 d = 0, r = 0, b = 0, f = 0;
            s >> d >> r >> b >> f;
            t.done[k] = d;
            t.refused[k] = r;
            t.busy[k] = b;
            t.failed[k] = f;
        }
        quint32 count = 0;
        s >> count;
        for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
            qint32 kind = 0;
            double seconds = 0;
            s >> kind >> seconds;
            t.took.emplace_back(kind, seconds);
        }
        s >> count;
        for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
            QString year;
            qint32 side = 0;
            qint64 party = 0, raw = 0;
            s >> year >> side >> party >> raw;
            t.typed[{year, side, party}] = raw;
        }
        s >> count;
        for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
            QString year;
            qint64 began = 0, ended = 0;
            s >> year >> began >> ended;
            t.made.emplace_back(year, began, ended);
        }
        s >> t.failure >> t.busyWhy;
        if (s.status() != QDataStream::Ok)
            t.failure = QStringLiteral("the program's tally came short");
        return t;
    }
};

// Writes it all, or says it could not.
bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = write(fd, bytes.constData() + at, std::size_t(bytes.size() - at));
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}
QByteArray readAll(int fd)
{
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    return out;
}

// The clients a program adds and deletes again, named so.
const QString kPassing = QStringLiteral("De paso");

class ManyProgramsTest : public CompanyStepsTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = CompanyStepsTest::companyOptions();
        o.billing = true;
        return o;
    }
    // The latest client of the year's register that comes and goes, 0 for none.
    static qint32 passingClient(const store::YearContext &ctx)
    {
        return static_cast<qint32>(dao::Database::open(ctx.yearDir / "gest.mdb", dao::OpenMode::ReadOnly)
                                       .scalar(QStringLiteral("SELECT coalesce(max(client), 0) FROM Clients WHERE "
                                                              "nom LIKE ?"),
                                           {kPassing + QStringLiteral("%")})
                                       .toLong());
    }
    // A sale of the year and its billing document, for client (named as the window lists it).
    static sales::EntrySaved sell(const store::YearContext &ctx, const QString &year, int i, bool collected,
        qint32 client, const QString &name, bool invoice)
    {
        std::optional<sales::IssuedInvoice> inv;
        if (invoice) {
            inv = CompanyStepsTest::invoice(year, i, collected);
            inv->numbering = sales::InvoiceNumbering {true, year.toInt(), true};
            inv->client = client;
            inv->nomClient = name;
        }
        shell::DocumentToSave doc;
        doc.kind = invoice ? shell::DocumentKind::Invoice : shell::DocumentKind::DeliveryNote;
        doc.client = client;
        doc.clientName = name;
        doc.fecha = Date(year.toInt(), 3, 1 + i % 28);
        return sales::saveSalesEntry(ctx, year, inv, doc);
    }
};

// Programs working in 2008 and 2009, each mixing its daily work (invoices
// with their billing documents, purchases, postings of any year's
// receivables, reopened saves, invoices back to the portfolio, delivery
// notes, a client added and deleted again while sales name it, collections
// returned or deleted with their invoices put back, a clerk typing over an
// opening balance, a later year's openings read as the register windows and
// the ledger read them, carrying what the others' late work moved) with
// every step on a year: creating and deleting 2010-2012, opening another year
// (and working there), listing the years and backing up, importing clients.
// No step is busy past the wait (a refusal for a file held past it is
// busy), none fails (a creation told a database error, a year told away or
// cut short, a number given twice; the deletion of a year already gone, a
// sale refused for a client deleted meanwhile, are no failures).
// VELMORA_SOAK_ROUNDS (steps a program) and VELMORA_SOAK_PROGRAMS make the
// run longer where it is asked for; the suite keeps it short. And then every
// year is whole or absent, listed once, no number is held by two invoices or
// two documents of a kind, every invoice owes its total less what every
// year collected, no movement naming an invoice that is not there, and each
// carries the settled flag and mark its collections leave; once the last
// year's openings are read, each later year opens every party at what the
// year before closes for it, plus what a clerk typed over it there.
TEST_F(ManyProgramsTest, ProgramsMixingEveryYearStepWithTheirWorkLoseNothingAndWaitOnNothing)
{
    const int kPrograms = envOr("VELMORA_SOAK_PROGRAMS", 8);
    const int kRounds = envOr("VELMORA_SOAK_ROUNDS", 12);
    const std::vector<int> drawn = stepsDrawn(envOr("VELMORA_SOAK_LATE_READS", 1) != 0);
    billing::registerSaveRoutines();
    // The client every invoice names is in every year's register (the
    // fixture's): a year made carries its receivables to it.
    makeYear(QStringLiteral("2009"));
    for (const QString &year : {QStringLiteral("2008"), QStringLiteral("2009")})
        for (int i = 0; i < 4; ++i)
            sales::saveIssuedInvoice(ctxOf(year), year, invoice(year, i, i % 2 == 1));
    const fs::path exchangeFile = testCompany.root() / "clientes.dat";
    exchange::ExportChoice clientsOnly;
    clientsOnly.everything = false;
    clientsOnly.customers = true;
    exchange::exportYear(ctxOf(QStringLiteral("2008")), exchangeFile,
        {QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"), QStringLiteral("/"),
            QStringLiteral("12345678Z")},
        clientsOnly, {});
    shell::app().company.yearInUse.reset(); // this program is back at the company selection
    // The one refusal a save in another year may meet: its client, the
    // fixture's, not in the register of a year made without the one before.
    const QString clientGone
        = strings::str(shell::PartyGoneFromRegister).arg(QStringLiteral("Núñez y Peña"), QStringLiteral("1"));

    const auto began = std::chrono::steady_clock::now();
    // A pipe a program: what each sends may be more than a pipe holds at once.
    std::vector<pid_t> children;
    std::vector<int> pipes;
    for (int p = 0; p < kPrograms; ++p) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid != 0) {
            close(pipeFds[1]);
            children.push_back(pid);
            pipes.push_back(pipeFds[0]);
            continue;
        }
        close(pipeFds[0]);
        for (const int other : pipes)
            close(other);
        std::mt19937 rng(static_cast<unsigned>(7 + p));
        const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        const QString own = p % 2 ? QStringLiteral("2009") : QStringLiteral("2008");
        Tally t;
        const auto openOwn = [&] {
            if (shell::openFiscalYear(own, 1 + pick(7)).outcome != shell::YearOpening::Opened)
                throw std::runtime_error("its own year did not open");
        };
        bool lost = false;
        try {
            openOwn();
        } catch (const std::exception &e) {
            t.failure = QString::fromUtf8(e.what());
            lost = true;
        }
        for (int round = 0; !lost && round < kRounds; ++round) {
            const int kind = drawn[std::size_t(pick(int(drawn.size())))];
            const QString poolYear = QString::number(2010 + pick(3));
            const auto start = std::chrono::steady_clock::now();
            int *outcome = t.done;
            QString why;
            try {
                const store::YearContext ctx = shell::yearContext();
                switch (kind) {
                case NewInvoice:
                case DeliveryNote: {
                    // Now and then for the client that comes and goes, as the window lists it.
                    const qint32 passing = pick(3) == 0 ? passingClient(ctx) : 0;
                    sell(ctx, own, pick(50), pick(3) == 0, passing ? passing : 1,
                        passing ? kPassing + QString::number(passing) : QStringLiteral("Núñez y Peña"),
                        kind == NewInvoice);
                    break;
                }
                case ReturnOrUndo: {
                    // A collection of any year's invoice in this year's treasury.
                    const auto id = static_cast<qint32>(
                        dao::Database::open(ctx.yearDir / "tesorer.mdb")
                            .scalar(QStringLiteral("SELECT coalesce(max(Id), 0) FROM movimientos WHERE FrasOut <> 0 "
                                                   "AND D <> 0 AND Id <= abs(random()) % (SELECT max(Id) + 1 FROM "
                                                   "movimientos)"))
                            .toLong());
                    if (id == 0)
                        break;
                    if (pick(2) == 0) {
                        treasury::returnMovement(ctx, id, Date(own.toInt(), 7, 1 + pick(28)), own);
                    } else {
                        // Its invoice back in the portfolio, owing what it owed.
                        treasury::MovementDeletion d;
                        d.id = id;
                        d.receivableBack = true;
                        d.asked = treasury::movementsGoing(ctx, id, own);
                        treasury::deleteMovement(ctx, d, own);
                    }
                    break;
                }
                case PartyComesAndGoes: {
                    // One added, or the latest deleted: refused while a sale names it.
                    registers::SaveResult saved;
                    registers::DeleteResult deleted;
                    if (const qint32 passing = passingClient(ctx); passing != 0 && pick(2) == 0) {
                        deleted = registers::deleteParty(ctx, registers::PartyKind::Customer, passing);
                    } else {
                        registers::PartyRecord client;
                        client.nom = kPassing + QString::number(passingClient(ctx) + 1 + pick(1000));
                        saved = registers::saveParty(ctx, registers::PartyKind::Customer, client, true);
                    }
                    const int code = saved.failureCode ? saved.failureCode : deleted.failureCode;
                    if (saved.status == registers::SaveResult::Failed
                        || deleted.status == registers::DeleteResult::Failed)
                        throw dao::Error(ctx.yearDir / "gest.mdb", {},
                            saved.failure.isEmpty() ? deleted.failure : saved.failure, code);
                    if (deleted.status == registers::DeleteResult::Refused) {
                        const QString told = deleted.detail.isEmpty() ? strings::str(deleted.message) : deleted.detail;
                        if (dao::causeOf(deleted.failureCode) == dao::Cause::InUse)
                            throw StepBusy(told.toStdString());
                        throw StepRefused(told.toStdString());
                    }
                    if (saved.status == registers::SaveResult::Refused)
                        throw StepRefused(strings::str(saved.message).toStdString());
                    break;
                }
                case OpeningTyped: {
                    // A clerk types over the opening balance of the year's
                    // client or supplier, as the register shows it: the save
                    // moves it by what was typed, whatever a carry moved it by
                    // meanwhile. In 2008 it moves what 2008 closes.
                    const bool client = pick(2) == 0;
                    const registers::PartyKind side
                        = client ? registers::PartyKind::Customer : registers::PartyKind::Supplier;
                    std::optional<registers::PartyRecord> shown = registers::loadParty(ctx, side, 1);
                    if (!shown)
                        throw std::runtime_error("party 1 is not in " + own.toStdString() + "'s register");
                    const Currency typed = Currency::fromRaw((pick(2) ? 100 : -100) * (1 + pick(5000)));
                    shown->saldo = shown->saldoShown + typed;
                    const registers::SaveResult saved = registers::saveParty(ctx, side, *shown, false);
                    if (saved.status == registers::SaveResult::Failed)
                        throw dao::Error(ctx.yearDir / "gest.mdb", {}, saved.failure, saved.failureCode);
                    if (saved.status == registers::SaveResult::Refused)
                        throw StepRefused(strings::str(saved.message).toStdString());
                    t.typed[{own, client ? 0 : 1, 1}] += typed.raw();
                    break;
                }
                case LaterOpeningsRead: {
                    // A later year's openings read as the customers' and
                    // suppliers' windows read them before showing a party, or
                    // as the ledger does: what the others' late work moved
                    // is carried first. The program's own year after 2008;
                    // 2009 for a program of 2008 (it is never deleted: read
                    // from here as where it is open); or one of 2010-2012,
                    // opened for it.
                    const bool pool = pick(3) == 0;
                    const QString later = pool ? poolYear : QStringLiteral("2009");
                    if (pool) {
                        const shell::YearOpening opening = shell::openFiscalYear(later, 1 + pick(7)).outcome;
                        if (opening == shell::YearOpening::FolderMissing || opening == shell::YearOpening::Incomplete)
                            throw std::runtime_error(later.toStdString() + " told as away or cut short");
                        if (opening != shell::YearOpening::Opened) {
                            openOwn();
                            throw StepRefused(later.toStdString() + " did not open");
                        }
                    }
                    store::YearContext read = pool ? shell::yearContext() : ctx;
                    read.yearDir = ctx.companyDir / later.toStdString();
                    const int how = pick(3);
                    try {
                        if (how == 0)
                            shell::carryClosesOf(read);
                        else if (how == 1)
                            books::OMPLE_MAJOR_Clients(read, later.toInt(), std::nullopt);
                        else
                            books::OMPLE_MAJOR_Proveidors(read, later.toInt(), std::nullopt);
                    } catch (...) {
                        if (pool)
                            openOwn();
                        throw;
                    }
                    if (pool)
                        openOwn();
                    break;
                }
                case NewPurchase: {
                    purchases::SaveSettings s;
                    s.treasury = true;
                    s.Exercici = own;
                    purchases::PurchaseRecord r;
                    r.data = Date(own.toInt(), 3, 11);
                    r.Proveidor = 1;
                    r.NomProveidor = QStringLiteral("Muñoz Hermanos");
                    r.number = QStringLiteral("B-%1").arg(pick(1000));
                    r.TOTAL = r.Base[0] = Currency::fromUnits(80 + pick(50));
                    purchases::savePurchase(ctx, s, r);
                    break;
                }
                case PostAnyYear: {
                    const std::vector<treasury::PortfolioLine> pending = treasury::pendingLines(ctx, Side::Receivables);
                    if (!pending.empty())
                        treasury::stageRow(ctx, pending[std::size_t(pick(int(pending.size())))].Id,
                            pick(2) ? Currency() : Currency::fromUnits(1 + pick(30)));
                    treasury::postDraft(ctx, {Side::Receivables, 1, Date(own.toInt(), 6, 1 + pick(28)), own});
                    break;
                }
                case Reopen: {
                    const auto read = sales::readIssuedInvoice(ctx, own, 1 + pick(4), true);
                    if (!read)
                        break;
                    sales::IssuedInvoice inv = read->inv;
                    inv.treasury = true;
                    inv.marca = read->marca;
                    inv.entidad = read->marca ? 0 : read->bankId;
                    inv.descripcio = QStringLiteral("R-%1").arg(pick(1000));
                    if (pick(2) == 0)
                        inv.total = inv.base[0] = Currency::fromUnits(100 + pick(60));
                    sales::saveIssuedInvoice(ctx, own, inv);
                    break;
                }
                case BackToPortfolio: {
                    const treasury::BackResult back
                        = treasury::invoiceBackToPortfolio(ctx, Side::Receivables, 1 + pick(4), own);
                    if (back.outcome == treasury::BackResult::SettledElsewhere
                        || back.outcome == treasury::BackResult::YearAway)
                        throw StepRefused("settled elsewhere or a year away");
                    break;
                }
                case CreateYear: {
                    shell::NewYear y;
                    y.year = poolYear;
                    const qint64 from = nowNs();
                    const shell::CreatedYear made
                        = shell::createFiscalYear(ctx.companyDir, y, shell::programTemplates());
                    if (made.listed)
                        t.made.emplace_back(poolYear, from, nowNs());
                    // A database error told to the user is a failure, or
                    // busy where a file was held past the wait. A row no
                    // party of the new year is, told to be carried by hand,
                    // is a notice, no failure.
                    const store::Failures &failures = made.creation.empty() ? made.completion : made.creation;
                    if (!failures.empty()) {
                        const bool busy = std::all_of(failures.begin(), failures.end(),
                            [](const store::Failure &f) { return f.error && busyCause(f.error); });
                        if (busy)
                            throw StepBusy(testsupport::describe(failures));
                        throw std::runtime_error(testsupport::describe(failures));
                    }
                    if (made.refused != shell::CreatedYear::Refused::No)
                        throw StepRefused("refused as " + std::to_string(int(made.refused)));
                    break;
                }
                case DeleteYear: {
                    // Deleted, already gone, open elsewhere or holding what another year needs is a
                    // refusal; a year that is there told as missing, or left half deleted, is a failure.
                    const YearDeletion deletion = shell::deleteFiscalYear(ctx.companyDir, poolYear);
                    using O = YearDeletion::Outcome;
                    if (deletion.outcome == O::NotHeld && busyCause(deletion.error))
                        throw StepBusy("the deletion of " + poolYear.toStdString() + " could not hold its files");
                    if (deletion.outcome == O::FolderMissing || deletion.outcome == O::OthersMissing
                        || deletion.outcome == O::Incomplete || deletion.outcome == O::MarkNotOurs
                        || deletion.outcome == O::NotHeld || !deletion.left.empty())
                        throw std::runtime_error("the deletion of " + poolYear.toStdString() + " ended as "
                            + std::to_string(int(deletion.outcome)));
                    if (deletion.outcome != O::Deleted)
                        throw StepRefused("the deletion of " + poolYear.toStdString() + " ended as "
                            + std::to_string(int(deletion.outcome)));
                    break;
                }
                case OpenAnother: {
                    const QString other = pick(2)
                        ? poolYear
                        : (own == QLatin1String("2008") ? QStringLiteral("2009") : QStringLiteral("2008"));
                    const shell::YearOpening opening = shell::openFiscalYear(other, 1 + pick(7)).outcome;
                    try {
                        // A year made without the one before it has no client of ours:
                        // its save is refused naming the client, and the program goes
                        // back to its own year all the same. Any other refusal is a failure.
                        if (opening == shell::YearOpening::Opened)
                            sales::saveIssuedInvoice(shell::yearContext(), other, invoice(other, pick(50), false));
                    } catch (const shell::SaveRefused &e) {
                        if (e.message() != clientGone)
                            throw std::runtime_error(
                                "a save in " + other.toStdString() + " refused: " + e.message().toStdString());
                    }
                    if (opening == shell::YearOpening::FolderMissing || opening == shell::YearOpening::Incomplete)
                        throw std::runtime_error(other.toStdString() + " told as away or cut short");
                    openOwn();
                    if (opening != shell::YearOpening::Opened)
                        throw StepRefused(other.toStdString() + " did not open");
                    break;
                }
                case ListAndBackup:
                    shell::readYearList(ctx.companyDir);
                    for (const store::Failure &f : shell::Copia_Seguretat(ctx.companyDir, own, 1 + pick(7)))
                        if (!f.error) // a file gone meanwhile, told: no failure
                            continue;
                        else
                            std::rethrow_exception(f.error);
                    break;
                case ImportClients: {
                    exchange::ImportChoice clients;
                    clients.customers = true;
                    const exchange::ImportPlan plan = exchange::checkFile(ctx, exchangeFile, clients);
                    if (plan.clean())
                        exchange::writePlan(ctx, plan, {});
                    break;
                }
                }
            } catch (const shell::CarryBlocked &e) {
                // A carry that could not read a year: refused, or busy where another program held its file.
                outcome = e.cause() == dao::Cause::InUse ? t.busy : t.refused;
                why = e.message();
            } catch (const StepBusy &e) {
                outcome = t.busy;
                why = QString::fromStdString(e.what());
            } catch (const StepRefused &) {
                outcome = t.refused;
            } catch (const shell::SaveRefused &) {
                // Refused, told, nothing written: the next step.
                outcome = t.refused;
            } catch (const shell::CompanyInUse &) {
                outcome = t.refused;
            } catch (const dao::Error &e) {
                outcome = dao::causeOf(e.code()) == dao::Cause::InUse ? t.busy : t.failed;
                why = QString::fromUtf8(e.what());
            } catch (const std::exception &e) {
                outcome = t.failed;
                why = QString::fromUtf8(e.what());
            }
            ++outcome[kind];
            const QString told = QString::fromLatin1(kStepNames[kind]) + QStringLiteral(": ") + why;
            if (outcome == t.busy && t.busyWhy.isEmpty())
                t.busyWhy = told;
            if (outcome == t.failed) {
                t.failure = told;
                lost = true;
            }
            t.took.emplace_back(kind, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            ++t.steps;
        }
        _exit(writeAll(pipeFds[1], t.packed()) ? 0 : 1);
    }
    std::vector<Tally> tallies;
    for (std::size_t k = 0; k < children.size(); ++k) {
        tallies.push_back(Tally::unpacked(readAll(pipes[k])));
        close(pipes[k]);
        int status = 0;
        waitpid(children[k], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    int steps = 0;
    int done[kSteps] = {}, refused[kSteps] = {}, busy[kSteps] = {}, failed[kSteps] = {};
    std::vector<double> times[kSteps];
    std::map<std::tuple<QString, qint32, qint64>, qint64> typed;
    std::map<QString, std::pair<qint64, qint64>> lastMade; // each year's last creation: began, ended
    for (const Tally &t : tallies) {
        steps += t.steps;
        for (int kind = 0; kind < kSteps; ++kind) {
            done[kind] += t.done[kind];
            refused[kind] += t.refused[kind];
            busy[kind] += t.busy[kind];
            failed[kind] += t.failed[kind];
        }
        for (const auto &[kind, seconds] : t.took)
            if (kind >= 0 && kind < kSteps)
                times[kind].push_back(seconds);
        for (const auto &[key, raw] : t.typed)
            typed[key] += raw;
        for (const auto &[year, from, to] : t.made)
            if (!lastMade.count(year) || lastMade[year].second < to)
                lastMade[year] = {from, to};
        SCOPED_TRACE("a program, " + std::to_string(t.steps) + " steps");
        EXPECT_EQ(t.steps, kRounds) << t.failure.toStdString();
        EXPECT_EQ(t.total(t.busy), 0) << t.busyWhy.toStdString();
        EXPECT_EQ(t.total(t.failed), 0) << t.failure.toStdString();
    }
    // How long steps took is the machine's to say, not the test's: told, never asserted.
    double slowest = 0;
    int slowestKind = -1;
    for (int kind = 0; kind < kSteps; ++kind)
        for (const double seconds : times[kind])
            if (seconds > slowest) {
                slowest = seconds;
                slowestKind = kind;
            }
    std::printf("%d programs, %d steps in %.1f s (%.0f a minute), the slowest %.2f s (%s)\n", kPrograms, steps, took,
        steps * 60 / std::max(took, 0.001), slowest, slowestKind >= 0 ? kStepNames[slowestKind] : "-");
    std::printf(
        "  %-34s %5s %8s %5s %7s %9s %9s\n", "step", "done", "refused", "busy", "failed", "slowest s", "median s");
    int allDone = 0;
    for (int kind = 0; kind < kSteps; ++kind) {
        std::vector<double> &t = times[kind];
        std::sort(t.begin(), t.end());
        const double median = t.empty() ? 0
            : t.size() % 2              ? t[t.size() / 2]
                                        : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
        std::printf("  %-34s %5d %8d %5d %7d %9.3f %9.3f\n", kStepNames[kind], done[kind], refused[kind], busy[kind],
            failed[kind], t.empty() ? 0 : t.back(), median);
        allDone += done[kind];
    }
    std::fflush(stdout);
    // It raced: the daily work went through, not only refusals.
    EXPECT_GT(allDone * 2, steps) << "most steps refused";
    for (const int kind : {NewInvoice, NewPurchase, PostAnyYear})
        EXPECT_GT(done[kind], 0) << kStepNames[kind];

    // Every year whole and listed once, or absent.
    QStringList years = listed();
    EXPECT_EQ(years.removeDuplicates(), 0) << "a year listed twice";
    years.sort();
    std::vector<QString> onDisk = shell::yearsOnDisk(companyDir());
    EXPECT_EQ(QStringList(onDisk.begin(), onDisk.end()), years) << "the list is not the year folders";
    for (const QString &year : onDisk)
        EXPECT_EQ(shell::yearState(yearDir(year)), shell::YearState::Whole) << year.toStdString();
    for (const char *mark : {".eliminando", ".nuevo"})
        for (const fs::directory_entry &e : fs::directory_iterator(companyDir()))
            EXPECT_FALSE(e.path().filename().string().ends_with(mark)) << e.path();

    // No number given twice: neither to two invoices of a year, nor to two documents of a kind.
    for (const QString &year : onDisk)
        for (const auto &[file, table] : {std::pair {"FrasOUT.mdb", "FrasOut"}, std::pair {"FrasIN.mdb", "FrasIN"}})
            EXPECT_EQ(count(yearDir(year) / file,
                          QStringLiteral("SELECT count(*) - count(DISTINCT Ordre) FROM %1").arg(QLatin1String(table))),
                0)
                << "a number of " << year.toStdString() << "'s " << file << " given twice";
    for (const shell::DocumentKind kind : shell::kDocumentKinds) {
        const QString column = dao::sqlName(shell::storedWord(kind));
        EXPECT_EQ(count(testCompany.companyFile("fact.mdb"),
                      QStringLiteral("SELECT count(*) - count(DISTINCT Ejercicio || '/' || %1) FROM documentos WHERE "
                                     "%1 > 0")
                          .arg(column)),
            0)
            << "a number of the documents " << column.toStdString() << " given twice";
    }

    // Every invoice owes its total less what every year collected of it.
    using Key = std::tuple<std::string, std::string, qint64, qint64>; // side, year, number, party
    std::map<Key, qint64> totals, settled;
    std::map<Key, std::pair<bool, bool>> flags; // settled, marked
    std::set<Key> moved; // with a movement in some year
    for (const QString &year : onDisk) {
        for (const auto &[side, file, table, party, flag] :
            {std::tuple {"Out", "FrasOUT.mdb", "FrasOut", "Client", "Cobrada"},
                std::tuple {"In", "FrasIN.mdb", "FrasIN", "Proveidor", "Pagada"}}) {
            dao::Database db = dao::Database::open(yearDir(year) / file);
            dao::Statement st = db.prepare(QStringLiteral("SELECT Ordre, %1, TOTAL, %3, Marca FROM %2")
                                               .arg(QLatin1String(party), QLatin1String(table), QLatin1String(flag)));
            while (st.next()) {
                const Key key {side, year.toStdString(), st.column(0).toLong(), st.column(1).toLong()};
                EXPECT_TRUE(totals.emplace(key, st.column(2).toCurrency().raw()).second) << "an invoice twice";
                flags[key] = {st.column(3).toBool(), st.column(4).toBool()};
            }
        }
    }
    for (const QString &year : onDisk) {
        const fs::path tesorer = yearDir(year) / "tesorer.mdb";
        if (!fs::exists(tesorer))
            continue;
        dao::Database db = dao::Database::open(tesorer);
        // A year made and never opened has its movements' year added at its first opening.
        const bool withYear = db.fieldExists(QStringLiteral("movimientos"), QStringLiteral("Ejercicio"));
        dao::Statement st = db.prepare(QStringLiteral("SELECT coalesce(nullif(%1, ''), ?), FrasOut, cliente, "
                                                      "FrasIn, proveedor, D - H, Id FROM movimientos "
                                                      "WHERE FrasOut <> 0 OR FrasIn <> 0")
                                           .arg(QLatin1String(withYear ? "Ejercicio" : "NULL")));
        st.bind({year});
        while (st.next()) {
            const bool issued = st.column(1).toLong() != 0;
            const Key key {issued ? "Out" : "In", st.column(0).toString().toStdString(),
                st.column(issued ? 1 : 3).toLong(), st.column(issued ? 2 : 4).toLong()};
            EXPECT_TRUE(totals.count(key)) << "movement " << st.column(6).toLong() << " of " << year.toStdString()
                                           << " names an invoice that is not there";
            const qint64 amount = st.column(5).toCurrency().raw();
            settled[key] += issued ? amount : -amount;
            moved.insert(key);
        }
    }
    // Its settled flag as its collections leave it, whichever years' programs
    // collected it; one collected in part is marked. (One collected at its
    // entry carries no mark: its flag alone is its collection's.)
    for (const auto &[key, total] : totals) {
        const shell::SettledFlags now = shell::flagsAsCollected(
            Currency::fromRaw(total), moved.count(key) ? std::optional(Currency::fromRaw(settled[key])) : std::nullopt);
        SCOPED_TRACE(
            "invoice " + std::to_string(std::get<2>(key)) + " of " + std::get<1>(key) + ", " + std::get<0>(key));
        EXPECT_EQ(flags[key].first, now.settled) << "settled " << settled[key] << " of " << total;
        if (now.marked && !now.settled) {
            EXPECT_TRUE(flags[key].second) << "collected in part, and not marked";
        }
    }
    dao::Database cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"));
    dao::Statement rows = cartera.prepare(QStringLiteral(
        "SELECT In_Out, Ejercicio, FrasOut, cliente, FrasIn, proveedor, Total - Pendiente, Id FROM cartera"));
    std::set<Key> withRow;
    while (rows.next()) {
        const bool issued = rows.column(0).toString() == QLatin1String("Out");
        const Key key {issued ? "Out" : "In", rows.column(1).toString().toStdString(),
            rows.column(issued ? 2 : 4).toLong(), rows.column(issued ? 3 : 5).toLong()};
        SCOPED_TRACE("portfolio row " + std::to_string(rows.column(7).toLong()));
        EXPECT_TRUE(totals.count(key)) << "without its invoice";
        EXPECT_TRUE(withRow.insert(key).second) << "a second row of one invoice";
        EXPECT_EQ(rows.column(6).toCurrency().raw(), totals[key] - settled[key])
            << "owes other than its total less what was collected";
    }
    for (const auto &[key, total] : totals) {
        if (withRow.count(key) || std::get<0>(key) != "Out")
            continue;
        EXPECT_EQ(total, settled[key]) << "invoice " << std::get<2>(key) << " of " << std::get<1>(key)
                                       << " out of the portfolio and not collected in full";
    }

    // Every later year opens each party at what the year before closes for
    // it (its ledger's close, each close of the year before going to the
    // party the carry takes it for, converted once into the later year's
    // currency), plus what a clerk typed over the opening in the later
    // year, once its openings are read after all the work. A year made
    // during the run was carried from nothing at its creation: the same
    // holds. A year made in the gap before a later one is not held to it:
    // the later year took its openings as they stood then.
    ASSERT_FALSE(onDisk.empty());
    try {
        shell::carryClosesUpTo(companyDir(), onDisk.back());
    } catch (const std::exception &e) {
        FAIL() << "the last carry: " << e.what();
    }
    shell::YearCurrencies currencyOf(companyDir());
    const std::set<QString> present(onDisk.begin(), onDisk.end());
    int mismatches = 0, checked = 0;
    for (const QString &later : onDisk) {
        const QString before = QString::number(later.toInt() - 1);
        if (!present.count(before))
            continue;
        if (lastMade.count(before) && (!lastMade.count(later) || lastMade[before].second > lastMade[later].first)) {
            std::printf("  %s made in the gap before %s: %s's openings are not held to its closes\n",
                qPrintable(before), qPrintable(later), qPrintable(later));
            continue;
        }
        shell::YearCurrencies currencies(companyDir(), later, currencyOf.wholeUnits(later).value_or(false));
        for (const shell::PartyKind kind : {shell::PartyKind::Client, shell::PartyKind::Supplier}) {
            const qint32 side = kind == shell::PartyKind::Client ? 0 : 1;
            const shell::LedgerCloses closes = shell::ledgerCloses(store::YearContext::forYear(yearDir(before)), kind);
            shell::YearParties parties(companyDir(), later, yearDir(later), kind);
            parties.setRegister(before, closes.yearRegister);
            std::map<qint64, Currency> closed, clerk;
            for (const auto &[number, close] : closes.parties)
                if (const std::optional<qint64> owner = parties.ownerOf(before, number))
                    closed[*owner] += currencies.shown(close.amount, before);
            for (const auto &[key, raw] : typed)
                if (std::get<0>(key) == later && std::get<1>(key) == side)
                    clerk[std::get<2>(key)] += Currency::fromRaw(raw);
            dao::Database gest = dao::Database::open(yearDir(later) / "gest.mdb", dao::OpenMode::ReadOnly);
            dao::Statement st = gest.prepare(QStringLiteral("SELECT %1, coalesce(saldo, 0), nom FROM %2 ORDER BY %1")
                                                 .arg(shell::registerKey(kind), shell::registerTable(kind)));
            while (st.next()) {
                const qint64 party = st.column(0).toLong();
                const Currency opening = st.column(1).toCurrency();
                ++checked;
                if (opening == closed[party] + clerk[party])
                    continue;
                if (mismatches++ == 0)
                    std::printf("openings that are not what the year before closes plus the clerk's change:\n");
                std::printf("  %s %s %lld (%s): opening %s, %s closes %s for it, the clerk typed %s in %s\n",
                    qPrintable(later), kind == shell::PartyKind::Client ? "client" : "supplier",
                    static_cast<long long>(party), qPrintable(st.column(2).toString()),
                    qPrintable(opening.formatAmount()), qPrintable(before), qPrintable(closed[party].formatAmount()),
                    qPrintable(clerk[party].formatAmount()), qPrintable(later));
            }
        }
    }
    std::printf("  %d later years' openings checked\n", checked);
    std::fflush(stdout);
    EXPECT_EQ(mismatches, 0) << "later years' openings that are not what the year before closes";

    // Every file sound.
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(companyDir())) {
        if (!e.is_regular_file() || e.path().extension() != ".mdb" || !dao::isDatabaseFile(e.path()))
            continue;
        EXPECT_EQ(dao::Database::open(e.path()).scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
            QStringLiteral("ok"))
            << e.path();
    }
}

} // namespace
