// Undoing treasury work: an invoice back to the portfolio, a movement
// deleted with what it stands for, a collection or payment returned.
#include "bank_statement_fixture.h"

#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "shell/common/save_refused.h"
#include "shell/common/state.h"
#include "store/treasury_db.h"
#include "store/years_let_go.h"
#include "tests/support/test_rows.h"
#include "treasury/back_to_portfolio.h"
#include "treasury/treasury.h"
#include "treasury/undo.h"

#include <filesystem>
#include <functional>

namespace treasury {
void PrintTo(const GoingMovement &g, std::ostream *os)
{
    *os << g.Id << " " << g.data.toDisplay().toStdString() << " " << g.amount.toPlainString().toStdString();
}
} // namespace treasury

namespace {

using namespace treasurytest;
using forms::test::MsgBoxRecorder;
using strings::str;
using treasury::Side;

class UndoTest : public StatementTest {
protected:
    void TearDown() override
    {
        shell::app().year.TipusDocs = QStringLiteral("FACTURES");
        StatementTest::TearDown();
    }
    qint32 issued(const char *total, qint32 cliente = 1, const char *text = "F-1")
    {
        testsupport::IssuedInvoice inv;
        inv.data = Date(2008, 3, 1);
        inv.Client = cliente;
        inv.TOTAL = amount(total);
        inv.Descripcio = QString::fromLatin1(text);
        inv.Cobrada = true;
        return testsupport::addIssuedInvoice(yearDir(), inv);
    }
    qint32 received(const char *total, qint32 proveedor = 1)
    {
        testsupport::ReceivedInvoice inv;
        inv.data = Date(2008, 3, 5);
        inv.Proveidor = proveedor;
        inv.TOTAL = amount(total);
        inv.descripcio = QStringLiteral("P-7");
        inv.Pagada = true;
        return testsupport::addReceivedInvoice(yearDir(), inv);
    }
    qint32 portfolio(
        qint32 FrasOut, const char *total, const char *pendiente, const char *year = "", qint32 cliente = 1)
    {
        testsupport::PortfolioRow row;
        row.data = Date(2008, 3, 1);
        row.cliente = cliente;
        row.Ejercicio = QString::fromLatin1(year);
        row.Factura = QStringLiteral("F-1");
        row.Total = amount(total);
        row.Pendiente = amount(pendiente);
        row.FrasOut = FrasOut;
        return testsupport::addPortfolioRow(yearDir(), row);
    }
    // year: the settled invoice's, empty for the open year's.
    qint32 collection(qint32 FrasOut, const char *d, const Date &when = Date(2008, 4, 1), qint32 cliente = 1,
        const char *concepto = "N/Fra. F-1", const char *year = "")
    {
        return movement(when, concepto, d, "0", [&](testsupport::Movement &m) {
            m.FrasOut = FrasOut;
            m.cliente = cliente;
            m.Ejercicio = QString::fromLatin1(year);
        });
    }
    // data|cliente|proveedor|In_Out|Ejercicio|Factura|Total|Pendiente|FrasOut|FrasIn|Borrador of the portfolio, by Id.
    std::vector<std::string> portfolioRows() const
    {
        return rows(cartera(),
            QStringLiteral("SELECT data, cliente, proveedor, In_Out, Ejercicio, Factura, Total, "
                           "Pendiente, FrasOut, FrasIn, Borrador FROM cartera ORDER BY Id"));
    }
    // data|entidad|cliente|proveedor|FrasOut|FrasIn|concepto|D|H of the movements, by Id.
    std::vector<std::string> movements() const
    {
        return rows(tesorer(),
            QStringLiteral("SELECT data, entidad, cliente, proveedor, FrasOut, FrasIn, concepto, D, H "
                           "FROM movimientos ORDER BY Id"));
    }
    std::string cobrada(qint32 ordre) const
    {
        const auto r = rows(testCompany.yearFile("FrasOUT.mdb"),
            QStringLiteral("SELECT Cobrada, Marca FROM FrasOut WHERE Ordre = %1").arg(ordre));
        return r.empty() ? std::string() : r.front();
    }
    std::string pagada(qint32 ordre) const
    {
        const auto r = rows(testCompany.yearFile("FrasIN.mdb"),
            QStringLiteral("SELECT Pagada FROM FrasIN WHERE Ordre = %1").arg(ordre));
        return r.empty() ? std::string() : r.front();
    }
    // A disbursement of 30 paid from the bank in two movements, of 30 and 5; their Ids.
    std::pair<qint32, qint32> disbursementPaidTwice()
    {
        testsupport::Disbursement s;
        s.data = Date(2008, 3, 1);
        s.TOTAL = amount("30");
        const qint32 supl = testsupport::addDisbursement(yearDir(), s);
        const auto pay = [&](const Date &data, const char *concepto, const char *h) {
            return movement(data, concepto, "0", h, [&](testsupport::Movement &m) { m.Supl = supl; });
        };
        return {pay(Date(2008, 3, 2), "Suplido", "30"), pay(Date(2008, 3, 3), "Suplido 2", "5")};
    }
    static std::string plain(const QString &s) { return s.toStdString(); }
    QString year() const { return shell::app().year.Exercici; }
};

TEST_F(UndoTest, AnInvoiceComesBackOnceForItsTotalAndOtherYearsAndPartiesStay)
{
    const qint32 n = issued("100");
    portfolio(n, "100", "40");
    portfolio(n, "70", "10", "2007"); // another year's invoice of that number
    collection(n, "40");
    collection(n, "25", Date(2008, 5, 1), 2); // another party's movement of that number

    // Once back, again finds it back whole and writes nothing.
    for (const auto outcome : {treasury::BackResult::Done, treasury::BackResult::AlreadyBack}) {
        SCOPED_TRACE(outcome);
        ASSERT_EQ(treasury::invoiceBackToPortfolio(ctx(), Side::Receivables, n, year()).outcome, outcome);
        EXPECT_EQ(portfolioRows(),
            std::vector<std::string>(
                {"2008-03-01|1|0|Out|2007|F-1|70|10|1|0|n", "2008-03-01|1|0|Out|2008|F-1|100|0|1|0|n"}));
        EXPECT_EQ(
            movements(), std::vector<std::string>({"2008-05-01|" + std::to_string(bank) + "|2|0|1|0|N/Fra. F-1|25|0"}));
    }
    // Owing its whole total, collected nowhere: neither flag nor mark.
    EXPECT_EQ(cobrada(n), "0|0");
}

TEST_F(UndoTest, AReceivedInvoiceComesBackAsAPayable)
{
    const qint32 n = received("80,5", 3);
    movement(Date(2008, 4, 2), "S/Fra. P-7", "0", "80,5", [&](testsupport::Movement &m) {
        m.FrasIn = n;
        m.proveedor = 3;
    });
    ASSERT_EQ(treasury::invoiceBackToPortfolio(ctx(), Side::Payables, n, year()).outcome, treasury::BackResult::Done);
    EXPECT_EQ(portfolioRows(), std::vector<std::string>({"2008-03-05|0|3|In|2008|P-7|80.5|0|0|1|n"}));
    EXPECT_TRUE(movements().empty());
    EXPECT_EQ(pagada(n), "0");
}

TEST_F(UndoTest, ANumberThatIsNoInvoiceOfTheYearOrAMissingPortfolioChangesNothing)
{
    const qint32 n = issued("100");
    collection(n + 1, "30");
    portfolio(n + 1, "30", "0", "2007");
    const auto before = std::make_pair(portfolioRows(), movements());
    EXPECT_EQ(treasury::invoiceBackToPortfolio(ctx(), Side::Receivables, n + 1, year()).outcome,
        treasury::BackResult::NotFound);
    EXPECT_EQ(std::make_pair(portfolioRows(), movements()), before);

    collection(n, "100");
    const auto withMovement = movements();
    std::filesystem::remove(cartera());
    EXPECT_THROW(treasury::invoiceBackToPortfolio(ctx(), Side::Receivables, n, year()), dao::Error);
    EXPECT_EQ(movements(), withMovement);
}

TEST_F(UndoTest, TheRoutinesAskFirstAndTheIssuedSideRestsInShopMode)
{
    struct Case {
        const char *name;
        bool shop;
        Side side;
        int answer;
        QStringList asked;
        bool written;
    };
    const Case cases[] = {
        {"issued, yes", false, Side::Receivables, forms::vbYes, {str(6869), str(6870)}, true},
        {"issued, no", false, Side::Receivables, forms::vbNo, {str(6869)}, false},
        {"issued, shop", true, Side::Receivables, forms::vbYes, {}, false},
        {"received, shop", true, Side::Payables, forms::vbYes, {str(6871), str(6870)}, true},
        {"received, no", false, Side::Payables, forms::vbNo, {str(6871)}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testCompany.build(companyOptions());
        shell::app().year.TipusDocs = c.shop ? QStringLiteral("TICKETS") : QStringLiteral("FACTURES");
        const qint32 n = c.side == Side::Receivables ? issued("100") : received("100");
        MsgBoxRecorder messages;
        messages.answer(c.answer);
        if (c.side == Side::Receivables)
            treasury::FraOut_A_Cartera(n);
        else
            treasury::FraIN_A_Cartera(n);
        EXPECT_EQ(messages.texts(), c.asked);
        EXPECT_EQ(portfolioRows().size(), c.written ? 1U : 0U);
    }
}

// Without a window: the question reaches the answer given, nothing is shown,
// and what happened comes back with the message that tells it.
TEST_F(UndoTest, PuttingBackAsksThroughItsCallerAndShowsNothing)
{
    const qint32 n = issued("100");
    MsgBoxRecorder messages;
    QList<int> asked;
    const auto answer = [&asked](bool yes) {
        return [&asked, yes](int question) {
            asked << question;
            return yes;
        };
    };
    EXPECT_FALSE(treasury::putInvoiceBack(ctx(), shell::app().year, Side::Receivables, n, answer(false)));
    EXPECT_TRUE(portfolioRows().empty());
    const std::optional<treasury::BackResult> r
        = treasury::putInvoiceBack(ctx(), shell::app().year, Side::Receivables, n, answer(true));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, treasury::BackResult::Done);
    EXPECT_EQ(asked, QList<int>({6869, 6869}));
    EXPECT_EQ(portfolioRows().size(), 1U);
    EXPECT_FALSE(treasury::putInvoiceBack(ctx(), shell::app().year, Side::Receivables, 0, answer(true)));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(messages.texts().isEmpty());

    EXPECT_EQ(treasury::backMessage(*r).text, str(6870));
    EXPECT_FALSE(treasury::backMessage(*r).warning);
    const treasury::BackMessage later
        = treasury::backMessage({treasury::BackResult::SettledElsewhere, QStringLiteral("2010")});
    EXPECT_EQ(later.text, str(treasury::SettledInOtherYear).arg(QStringLiteral("2010")));
    EXPECT_TRUE(later.warning);
}

// Already back whole, or deleted meanwhile: the routine says so and writes nothing.
TEST_F(UndoTest, TheRoutinesTellAnInvoiceAlreadyBackOrGone)
{
    const qint32 n = issued("100");
    MsgBoxRecorder messages;
    messages.answer({forms::vbYes, forms::vbYes, forms::vbYes});
    treasury::FraOut_A_Cartera(n);
    const std::vector<std::string> back = portfolioRows();
    treasury::FraOut_A_Cartera(n);
    treasury::FraOut_A_Cartera(n + 1);
    EXPECT_EQ(messages.texts(),
        QStringList({str(6869), str(6870), str(6869), str(treasury::InvoiceAlreadyBack), str(6869),
            str(treasury::InvoiceGone)}));
    EXPECT_EQ(portfolioRows(), back);
    EXPECT_EQ(back.size(), 1U);
}

// Twelve later years, more than one connection attaches: the last one's
// payment of the invoice is seen all the same, and only the invoice's own
// side, year, party and number count.
TEST_F(UndoTest, APaymentInAnyOfManyOtherYearsKeepsTheInvoiceFromComingBack)
{
    const qint32 n = received("100", 3);
    for (int year = 2009; year <= 2020; ++year) {
        const std::filesystem::path folder = testCompany.companyDir() / std::to_string(year);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(tesorer(), folder / "tesorer.mdb");
        testsupport::listYearFolder(testCompany.companyDir(), QString::number(year));
    }
    const auto paidIn = [&](const char *year, qint32 proveedor, const char *invoiceYear) {
        testsupport::Movement m;
        m.data = Date(QString::fromLatin1(year).toInt(), 2, 1);
        m.proveedor = proveedor;
        m.FrasIn = n;
        m.H = amount("100");
        m.Ejercicio = QString::fromLatin1(invoiceYear);
        testsupport::addMovement(testCompany.companyDir() / year, m);
    };
    paidIn("2015", 4, "2008"); // another supplier's invoice of the number
    paidIn("2016", 3, "2016"); // 2016's own invoice of the number
    EXPECT_EQ(treasury::invoiceBackToPortfolio(ctx(), Side::Payables, n, year()).outcome, treasury::BackResult::Done);
    paidIn("2020", 3, "2008");
    const auto before = std::make_pair(portfolioRows(), movements());
    const treasury::BackResult r = treasury::invoiceBackToPortfolio(ctx(), Side::Payables, n, year());
    EXPECT_EQ(r.outcome, treasury::BackResult::SettledElsewhere);
    EXPECT_EQ(r.otherYear, QStringLiteral("2020"));
    EXPECT_EQ(std::make_pair(portfolioRows(), movements()), before);
}

// The deletion.

TEST_F(UndoTest, DeletingAnInvoiceMovementTakesAllOfItsYearAndPutsItBackOnce)
{
    const qint32 n = issued("100");
    portfolio(n, "100", "60");
    portfolio(n, "55", "0", "2007");
    const qint32 first = collection(n, "40");
    collection(n, "20", Date(2008, 5, 1));
    movement(Date(2008, 6, 1), "Devolución n/fra. N/Fra. F-1", "0", "20", [&](testsupport::Movement &m) {
        m.FrasOut = n;
        m.cliente = 1;
    });
    collection(n, "9", Date(2008, 5, 2), 2); // another client's, same number

    for (const bool back : {false, true}) {
        SCOPED_TRACE(back);
        treasury::MovementDeletion request;
        // The second time the invoice is collected again and deleted with Yes to the portfolio.
        request.id = back ? collection(n, "100", Date(2008, 7, 1)) : first;
        request.receivableBack = back;
        request.asked = treasury::movementsGoing(ctx(), request.id, year());
        const treasury::DeletionResult result = treasury::deleteMovement(ctx(), request, year());
        EXPECT_TRUE(result.found);
        EXPECT_EQ(result.rowsBack, back ? 1 : 0);
        EXPECT_EQ(cobrada(n), "0|0");
        EXPECT_EQ(
            movements(), std::vector<std::string>({"2008-05-02|" + std::to_string(bank) + "|2|0|1|0|N/Fra. F-1|9|0"}));
        std::vector<std::string> expected {"2008-03-01|1|0|Out|2007|F-1|55|0|1|0|n"};
        if (back)
            expected.push_back("2008-03-01|1|0|Out|2008|F-1|100|0|1|0|n");
        EXPECT_EQ(portfolioRows(), expected);
    }
}

// The open year's invoice of that number (another client's) is no part of it.
TEST_F(UndoTest, DeletingACollectionOfAnotherYearsInvoiceMakesItPendingAgain)
{
    listYear(QStringLiteral("2007"));
    const qint32 n = issued("100", 1);
    const qint32 old = collection(n, "55", Date(2008, 2, 1), 4, "N/Fra. F-1", "2007"); // 2007's invoice n, client 4
    portfolio(n, "70", "55", "2007", 4);
    collection(n, "100");
    treasury::MovementDeletion request;
    request.id = old;
    request.receivableBack = true;
    EXPECT_EQ(treasury::deleteMovement(ctx(), request, year()).rowsBack, 0);
    EXPECT_EQ(
        movements(), std::vector<std::string>({"2008-04-01|" + std::to_string(bank) + "|1|0|1|0|N/Fra. F-1|100|0"}));
    EXPECT_EQ(portfolioRows(), std::vector<std::string>({"2008-03-01|4|0|Out|2007|F-1|70|0|1|0|n"}));
    EXPECT_EQ(cobrada(n), "-1|0");
}

TEST_F(UndoTest, ADisbursementAndAnOtherEntryGoWithAllTheirMovements)
{
    const qint32 paid = disbursementPaidTwice().first;
    const qint32 cash = addBank(QStringLiteral("Caja"));
    const qint32 asiento = save(entry(Date(2008, 4, 1), "Traspaso", "200", bank, 0, cash, 0));
    const qint32 kept = movement(Date(2008, 5, 1), "Otro", "1", "0");

    // Each deletion asked about what goes with it.
    treasury::MovementDeletion request;
    request.id = paid;
    request.asked = treasury::movementsGoing(ctx(), request.id, year());
    treasury::deleteMovement(ctx(), request, year());
    EXPECT_EQ(rows(testCompany.yearFile("Supl.mdb"), QStringLiteral("SELECT Ordre FROM Suplidos")).size(), 0U);
    request.id = static_cast<qint32>(
        std::stol(rows(tesorer(), QStringLiteral("SELECT Id FROM movimientos WHERE Otros = %1 AND D <> 0").arg(asiento))
                      .front()));
    request.asked = treasury::movementsGoing(ctx(), request.id, year());
    treasury::deleteMovement(ctx(), request, year());
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(ids("movimientos"), std::vector<std::string>({std::to_string(kept)}));

    // A movement of no origin stays; an unknown number is not found.
    request.asked.reset();
    request.id = kept;
    EXPECT_TRUE(treasury::deleteMovement(ctx(), request, year()).found);
    EXPECT_EQ(ids("movimientos"), std::vector<std::string>({std::to_string(kept)}));
    request.id = kept + 100;
    EXPECT_FALSE(treasury::deleteMovement(ctx(), request, year()).found);
}

// What the deletion's question names is what the deletion takes: every
// movement of the year of the invoice (of whichever year, listed or never
// the company's), of the disbursement or of the other entry; of an invoice
// of a year let go, the movement alone; a movement of no origin takes none.
TEST_F(UndoTest, TheQuestionNamesWhatTheDeletionTakes)
{
    listYear(QStringLiteral("2007"));
    const qint32 n = issued("1210");
    // Invoice n of 2007, collected twice this year, and this year's invoice n collected and returned.
    const qint32 old1 = collection(n, "500", Date(2008, 2, 1), 1, "N/Fra. F-1", "2007");
    const qint32 old2 = collection(n, "710", Date(2008, 1, 15), 1, "N/Fra. F-1", "2007");
    // Invoice n of 2006, never a year of the company's, collected twice too;
    // and of 2005, a year let go.
    const qint32 unlisted1 = collection(n, "30", Date(2008, 1, 10), 1, "N/Fra. F-1", "2006");
    const qint32 unlisted2 = collection(n, "20", Date(2008, 1, 11), 1, "N/Fra. F-1", "2006");
    const qint32 letGo1 = collection(n, "8", Date(2008, 1, 12), 1, "N/Fra. F-1", "2005");
    collection(n, "9", Date(2008, 1, 13), 1, "N/Fra. F-1", "2005");
    {
        dao::Database db = dao::Database::open(cartera());
        store::noteLetGo(db, QStringLiteral("main"), QStringLiteral("2005"));
    }
    const qint32 own = collection(n, "100", Date(2008, 4, 1));
    const qint32 returned
        = movement(Date(2008, 4, 2), "Devolución n/fra. N/Fra. F-1", "0", "100", [&](testsupport::Movement &m) {
              m.FrasOut = n;
              m.cliente = 1;
          });
    const qint32 once = collection(issued("50", 1, "F-2"), "50", Date(2008, 5, 1), 1, "N/Fra. F-2");
    const auto [paid1, paid2] = disbursementPaidTwice();
    const qint32 asiento
        = save(entry(Date(2008, 6, 1), "Traspaso", "200", bank, 0, addBank(QStringLiteral("Caja")), 0));
    const auto legs
        = rows(tesorer(), QStringLiteral("SELECT Id FROM movimientos WHERE Otros = %1 ORDER BY Id").arg(asiento));
    ASSERT_EQ(legs.size(), 2U);
    const qint32 leg1 = std::stoi(legs[0]), leg2 = std::stoi(legs[1]);
    const qint32 kept = movement(Date(2008, 7, 1), "Otro", "1", "0");

    struct Case {
        const char *name;
        qint32 id;
        std::vector<treasury::GoingMovement> going;
    };
    const Case cases[] = {
        {"another year's invoice", old1,
            {{old2, Date(2008, 1, 15), amount("710")}, {old1, Date(2008, 2, 1), amount("500")}}},
        {"an invoice of a year never listed", unlisted2,
            {{unlisted1, Date(2008, 1, 10), amount("30")}, {unlisted2, Date(2008, 1, 11), amount("20")}}},
        {"an invoice of a year let go", letGo1, {{letGo1, Date(2008, 1, 12), amount("8")}}},
        {"the open year's invoice with its return", returned,
            {{own, Date(2008, 4, 1), amount("100")}, {returned, Date(2008, 4, 2), amount("-100")}}},
        {"an invoice collected once", once, {{once, Date(2008, 5, 1), amount("50")}}},
        {"a disbursement", paid2, {{paid1, Date(2008, 3, 2), amount("-30")}, {paid2, Date(2008, 3, 3), amount("-5")}}},
        {"an other entry", leg2, {{leg1, Date(2008, 6, 1), amount("-200")}, {leg2, Date(2008, 6, 1), amount("200")}}},
        {"no origin", kept, {}},
    };
    std::vector<std::string> left = ids("movimientos");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto going = treasury::movementsGoing(ctx(), c.id, year());
        ASSERT_TRUE(going.has_value());
        EXPECT_EQ(*going, c.going);
        treasury::MovementDeletion request;
        request.id = c.id;
        request.asked = going;
        request.letGo = treasury::invoiceYearLetGo(ctx(), c.id, year());
        EXPECT_TRUE(treasury::deleteMovement(ctx(), request, year()).found);
        for (const treasury::GoingMovement &g : c.going)
            std::erase(left, std::to_string(g.Id));
        EXPECT_EQ(ids("movimientos"), left);
    }
    EXPECT_FALSE(treasury::movementsGoing(ctx(), kept + 100, year()).has_value());
}

// Of an invoice of a year let go, whose movements are undone one by one: a
// collection goes with the counter-movement that gives it back, not with
// that of its like namesake; a counter-movement goes alone.
TEST_F(UndoTest, AMovementOfAYearLetGoGoesWithItsOwnReturn)
{
    const qint32 n = issued("100");
    {
        dao::Database db = dao::Database::open(cartera());
        store::noteLetGo(db, QStringLiteral("main"), QStringLiteral("2005"));
    }
    const qint32 a = collection(n, "8", Date(2008, 1, 12), 1, "N/Fra. F-1", "2005");
    const qint32 b = collection(n, "8", Date(2008, 1, 13), 1, "N/Fra. F-1", "2005");
    for (const qint32 id : {b, a})
        EXPECT_EQ(treasury::returnMovement(ctx(), id, Date(2008, 3, 1), year(), QStringLiteral("2005")),
            treasury::ReturnOutcome::Returned);
    const qint32 returnedB = a + 2, returnedA = a + 3;
    ASSERT_EQ(rows(tesorer(), QStringLiteral("SELECT Id, Devuelve FROM movimientos WHERE Devuelve IS NOT NULL")),
        std::vector<std::string>({std::to_string(returnedB) + "|" + std::to_string(b),
            std::to_string(returnedA) + "|" + std::to_string(a)}));
    struct Case {
        const char *name;
        qint32 id;
        std::vector<treasury::GoingMovement> going;
    };
    const Case cases[] = {
        {"a collection with its return", a,
            {{a, Date(2008, 1, 12), amount("8")}, {returnedA, Date(2008, 3, 1), amount("-8")}}},
        {"a return alone", returnedB, {{returnedB, Date(2008, 3, 1), amount("-8")}}},
    };
    std::vector<std::string> left = ids("movimientos");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        treasury::MovementDeletion request;
        request.id = c.id;
        request.asked = treasury::movementsGoing(ctx(), c.id, year());
        EXPECT_EQ(request.asked, c.going);
        request.letGo = treasury::invoiceYearLetGo(ctx(), c.id, year());
        EXPECT_EQ(request.letGo, QStringLiteral("2005"));
        EXPECT_TRUE(treasury::deleteMovement(ctx(), request, year()).found);
        for (const treasury::GoingMovement &g : c.going)
            std::erase(left, std::to_string(g.Id));
        EXPECT_EQ(ids("movimientos"), left);
    }
    EXPECT_EQ(ids("movimientos"), std::vector<std::string>({std::to_string(b)}));
}

// Another program adds, changes or deletes a movement that goes with the one
// asked about between the question and the deletion: the deletion writes
// nothing and says so; asked again, it takes what goes now.
TEST_F(UndoTest, ADeletionTakingOtherMovementsThanAskedWritesNothing)
{
    listYear(QStringLiteral("2007"));
    const qint32 n = issued("1210");
    portfolio(n, "1210", "1210", "2007");
    const auto collect
        = [&](const char *d, const Date &when) { return collection(n, d, when, 1, "N/Fra. F-1", "2007"); };
    const qint32 first = collect("500", Date(2008, 2, 1));
    const qint32 second = collect("710", Date(2008, 3, 1));
    const std::function<void()> meanwhile[] = {
        [&] { collect("1", Date(2008, 4, 1)); },
        [&] {
            testsupport::writeByHand(
                tesorer(), QStringLiteral("UPDATE movimientos SET D = ? WHERE Id = ?"), {amount("700"), second});
        },
        [&] { testsupport::writeByHand(tesorer(), QStringLiteral("DELETE FROM movimientos WHERE Id = ?"), {second}); },
    };
    for (const auto &change : meanwhile) {
        treasury::MovementDeletion request;
        request.id = first;
        request.asked = treasury::movementsGoing(ctx(), first, year());
        change();
        const auto before = std::make_pair(movements(), portfolioRows());
        try {
            treasury::deleteMovement(ctx(), request, year());
            ADD_FAILURE() << "not refused";
        } catch (const shell::SaveRefused &refusal) {
            EXPECT_EQ(refusal.message(), str(treasury::GoingChanged).arg(first));
        }
        EXPECT_EQ(std::make_pair(movements(), portfolioRows()), before);
    }
    treasury::MovementDeletion request;
    request.id = first;
    request.asked = treasury::movementsGoing(ctx(), first, year());
    EXPECT_TRUE(treasury::deleteMovement(ctx(), request, year()).found);
    EXPECT_TRUE(movements().empty());
    // 2007's row counts collected no more what went: 1210 less the 500 and the 1.
    EXPECT_EQ(portfolioRows(), std::vector<std::string>({"2008-03-01|1|0|Out|2007|F-1|1210|709|1|0|n"}));
}

// A caller that asked no question asks for the movement alone: where more
// would go with it, nothing is written and the refusal says how many.
TEST_F(UndoTest, ADeletionAskedForTheMovementAloneTakesNoOther)
{
    listYear(QStringLiteral("2007"));
    const qint32 n = issued("1210");
    portfolio(n, "1210", "1210", "2007");
    const qint32 first = collection(n, "500", Date(2008, 2, 1), 1, "N/Fra. F-1", "2007");
    collection(n, "710", Date(2008, 3, 1), 1, "N/Fra. F-1", "2007");
    treasury::MovementDeletion request;
    request.id = first;
    const auto before = std::make_pair(movements(), portfolioRows());
    try {
        treasury::deleteMovement(ctx(), request, year());
        ADD_FAILURE() << "not refused";
    } catch (const shell::SaveRefused &refusal) {
        EXPECT_EQ(refusal.message(), str(treasury::GoingUnasked).arg(first).arg(2));
    }
    EXPECT_EQ(std::make_pair(movements(), portfolioRows()), before);
    // Alone, it goes.
    const qint32 once = collection(issued("50", 1, "F-2"), "50", Date(2008, 5, 1), 1, "N/Fra. F-2");
    request.id = once;
    EXPECT_TRUE(treasury::deleteMovement(ctx(), request, year()).found);
    EXPECT_EQ(movements().size(), before.first.size());
}

// Each movement by its number, date and amount, and their total, as the
// year's currency writes amounts: pesetas whole.
TEST_F(UndoTest, TheQuestionsListOfWhatGoesIsInTheYearsCurrency)
{
    const std::vector<treasury::GoingMovement> going {
        {2, Date(2026, 2, 1), amount("80250")}, {3, Date(2026, 3, 1), amount("600000")}};
    struct Case {
        bool wholeUnits;
        const char *first, *second, *total;
    };
    for (const Case &c :
        {Case {false, "80.250,00", "600.000,00", "680.250,00"}, Case {true, "80.250", "600.000", "680.250"}}) {
        const QStringList lines {str(treasury::GoingTogether),
            str(treasury::GoingLine).arg(QStringLiteral("2"), QStringLiteral("01/02/2026"), QLatin1String(c.first)),
            str(treasury::GoingLine).arg(QStringLiteral("3"), QStringLiteral("01/03/2026"), QLatin1String(c.second)),
            str(treasury::GoingTotal).arg(QLatin1String(c.total))};
        EXPECT_EQ(plain(treasury::goingText(going, c.wholeUnits)), plain(lines.join(QLatin1Char('\n'))));
    }
    // A movement that goes alone is named by the question already.
    EXPECT_EQ(plain(treasury::goingText({going.front()}, false)), "");
}

TEST_F(UndoTest, AFailureMidwayLeavesEveryFileAsItWas)
{
    const qint32 n = issued("100");
    portfolio(n, "100", "40");
    const qint32 id = collection(n, "40");
    {
        dao::Database db = dao::Database::open(cartera());
        db.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON cartera BEGIN SELECT RAISE(ABORT, 'no'); END"));
    }
    const auto before = std::make_tuple(portfolioRows(), movements(), cobrada(n));
    treasury::MovementDeletion request;
    request.id = id;
    request.receivableBack = true;
    EXPECT_THROW(treasury::deleteMovement(ctx(), request, year()), dao::Error);
    EXPECT_EQ(std::make_tuple(portfolioRows(), movements(), cobrada(n)), before);
    // A return whose new portfolio row fails writes no counter-movement either.
    {
        dao::Database db = dao::Database::open(cartera());
        testsupport::writeByHand(db, QStringLiteral("DELETE FROM cartera"));
    }
    EXPECT_THROW(treasury::returnMovement(ctx(), id, Date(2008, 6, 1), year()), dao::Error);
    EXPECT_EQ(movements(), std::get<1>(before));
    EXPECT_EQ(cobrada(n), "-1|0");
}

// The return.

TEST_F(UndoTest, ReturningAPartialCollectionMakesItPendingAgainOnce)
{
    const qint32 n = issued("100");
    portfolio(n, "100", "40");
    const qint32 id = collection(n, "40");
    EXPECT_EQ(treasury::returnMovement(ctx(), id, Date(2008, 6, 15), year()), treasury::ReturnOutcome::Returned);
    EXPECT_EQ(portfolioRows(), std::vector<std::string>({"2008-03-01|1|0|Out|2008|F-1|100|0|1|0|n"}));
    const std::string account = std::to_string(bank);
    const std::vector<std::string> after {"2008-04-01|" + account + "|1|0|1|0|N/Fra. F-1|40|0",
        "2008-06-15|" + account + "|1|0|1|0|Devolución n/fra. N/Fra. F-1|0|40"};
    EXPECT_EQ(movements(), after);
    EXPECT_EQ(cobrada(n), "0|-1"); // marked: the collection and its return stand

    // Neither the same movement again nor its counter-movement.
    EXPECT_EQ(treasury::returnMovement(ctx(), id, Date(2008, 6, 16), year()), treasury::ReturnOutcome::AlreadyReturned);
    EXPECT_EQ(treasury::returnMovement(ctx(), id + 1, Date(2008, 6, 16), year()), treasury::ReturnOutcome::Refused);
    EXPECT_EQ(movements(), after);
    // A second like collection still has its own return.
    const qint32 again = collection(n, "40");
    EXPECT_EQ(treasury::returnMovement(ctx(), again, Date(2008, 6, 17), year()), treasury::ReturnOutcome::Returned);
    EXPECT_EQ(treasury::returnMovement(ctx(), id, Date(2008, 6, 17), year()), treasury::ReturnOutcome::AlreadyReturned);
}

// Two collections of one invoice alike in account, amount and concept: each
// is returned once, in whichever order, its counter-movement naming it; the
// one returned is not returned again while its like one stands.
TEST_F(UndoTest, LikeCollectionsAreEachReturnedOnce)
{
    using treasury::ReturnOutcome;
    for (const bool secondFirst : {false, true}) {
        SCOPED_TRACE(secondFirst);
        testCompany.build(companyOptions());
        bank = addBank(QStringLiteral("Banco Norte"));
        const qint32 n = issued("100");
        const qint32 row = portfolio(n, "100", "80");
        const qint32 a = collection(n, "40"), b = collection(n, "40");
        const qint32 first = secondFirst ? b : a, second = secondFirst ? a : b;
        const auto give = [&](qint32 id) { return treasury::returnMovement(ctx(), id, Date(2008, 6, 15), year()); };
        EXPECT_EQ(give(first), ReturnOutcome::Returned);
        EXPECT_EQ(cobrada(n), "0|-1");
        EXPECT_EQ(give(first), ReturnOutcome::AlreadyReturned);
        EXPECT_EQ(give(second), ReturnOutcome::Returned);
        EXPECT_EQ(give(first), ReturnOutcome::AlreadyReturned);
        EXPECT_EQ(give(second), ReturnOutcome::AlreadyReturned);
        EXPECT_EQ(
            rows(tesorer(), QStringLiteral("SELECT Devuelve, concepto, H FROM movimientos WHERE H <> 0 ORDER BY Id")),
            std::vector<std::string>({std::to_string(first) + "|Devolución n/fra. N/Fra. F-1|40",
                std::to_string(second) + "|Devolución n/fra. N/Fra. F-1|40"}));
        EXPECT_EQ(staging(row), "n|0|0"); // owed whole again: both collections came back
        EXPECT_EQ(cobrada(n), "0|-1");
    }
}

// A treasury of an older build, its counter-movement naming nothing: paired
// by its amount and concept with one of two like collections, whether the
// file stays of its layout or its year's opening brings it up to date. One
// more return goes; then neither collection is returned again.
TEST_F(UndoTest, AnOlderCounterMovementStillPairsOneLikeCollection)
{
    using treasury::ReturnOutcome;
    for (const bool upgraded : {false, true}) {
        SCOPED_TRACE(upgraded);
        testCompany.build(companyOptions());
        bank = addBank(QStringLiteral("Banco Norte"));
        const qint32 n = issued("100");
        const qint32 row = portfolio(n, "100", "40");
        const qint32 a = collection(n, "40");
        movement(Date(2008, 5, 1), "Devolución n/fra. N/Fra. F-1", "0", "40", [&](testsupport::Movement &m) {
            m.FrasOut = n;
            m.cliente = 1;
        });
        const qint32 b = collection(n, "40", Date(2008, 5, 2));
        dao::Database::open(tesorer()).execute(QStringLiteral("ALTER TABLE movimientos DROP COLUMN Devuelve"));
        if (upgraded) {
            ASSERT_TRUE(store::Actualiza_Movimientos_Devuelve(ctx()).empty());
        }
        const auto give = [&](qint32 id) { return treasury::returnMovement(ctx(), id, Date(2008, 6, 15), year()); };
        EXPECT_EQ(give(a), ReturnOutcome::Returned);
        EXPECT_EQ(give(b), ReturnOutcome::AlreadyReturned);
        EXPECT_EQ(give(a), ReturnOutcome::AlreadyReturned);
        EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT count(*), sum(D) - sum(H) FROM movimientos")),
            std::vector<std::string>({"4|0"}));
        EXPECT_EQ(staging(row), "n|0|0");
        EXPECT_EQ(rows(tesorer(),
                      QStringLiteral("SELECT count(*) FROM pragma_table_info('movimientos') WHERE name = 'Devuelve'")),
            std::vector<std::string>({upgraded ? "1" : "0"}));
    }
}

TEST_F(UndoTest, ASettledReceiptAndAPaymentComeBackAsNewRows)
{
    const qint32 n = issued("100");
    const qint32 collected = collection(n, "100", Date(2008, 4, 1), 1, "N/Fra. F-1 con un texto largo de factura");
    portfolio(n, "10", "0", "2007"); // another year's row of that number stays
    const qint32 p = received("80");
    const qint32 paid = movement(Date(2008, 4, 9), "S/Fra. P-7", "0", "80", [&](testsupport::Movement &m) {
        m.FrasIn = p;
        m.proveedor = 3;
    });
    // The supplier's invoice is another: only its own party's flag changes.
    EXPECT_EQ(treasury::returnMovement(ctx(), collected, Date(2008, 6, 1), year()), treasury::ReturnOutcome::Returned);
    EXPECT_EQ(treasury::returnMovement(ctx(), paid, Date(2008, 6, 2), year()), treasury::ReturnOutcome::Returned);
    EXPECT_EQ(portfolioRows(),
        std::vector<std::string>({"2008-03-01|1|0|Out|2007|F-1|10|0|1|0|n",
            "2008-06-01|1|0|Out|2008|N/Fra. F-1 con un texto largo de factura|100|0|1|0|n",
            "2008-04-09|0|3|In|2008|S/Fra. P-7|80|0|0|1|n"}));
    const std::string account = std::to_string(bank);
    const auto all = movements();
    ASSERT_EQ(all.size(), 4U);
    EXPECT_EQ(all[2], "2008-06-01|" + account + "|1|0|1|0|Devolución n/fra. N/Fra. F-1 con un text|0|100");
    EXPECT_EQ(all[3], "2008-06-02|" + account + "|0|3|0|1|Devolución S/Fra. P-7|80|0");
    EXPECT_EQ(cobrada(n), "0|-1");
    EXPECT_EQ(pagada(p), "-1"); // invoice p is supplier 1's, not supplier 3's
}

// A payable of 80 whose row falls due on 31/12/2008, its invoice entered
// on 5/3 (the invoice's Venciment, as the purchase save writes it): paid in
// full (its row taken), the payment deleted or returned, the row comes back
// with no due date; paid in part (its row still there), with its own. So for
// the open year's invoice and for an earlier year's, never the entry date.
TEST_F(UndoTest, APayableBackHasTheDueDateItsRowHadOrNone)
{
    struct Case {
        const char *name;
        const char *year; // the invoice's
        bool inFull, returned;
        const char *row; // Ejercicio|Total|Pendiente|Vencimiento afterwards
    };
    const Case cases[] = {
        {"paid in full, deleted", "2008", true, false, "2008|80|0|Null"},
        {"paid in part, deleted", "2008", false, false, "2008|80|0|2008-12-31"},
        {"paid in full, returned", "2008", true, true, "2008|80|0|Null"},
        {"paid in part, returned", "2008", false, true, "2008|80|0|2008-12-31"},
        {"2007's paid in full, deleted", "2007", true, false, "2007|80|0|Null"},
        {"2007's paid in part, deleted", "2007", false, false, "2007|80|0|2008-12-31"},
        {"2007's paid in full, returned", "2007", true, true, "2007|80|0|Null"},
        {"2007's paid in part, returned", "2007", false, true, "2007|80|0|2008-12-31"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testCompany.build(companyOptions());
        bank = addBank(QStringLiteral("Banco Norte"));
        listYear(QStringLiteral("2007"));
        const QString y = QLatin1String(c.year);
        testsupport::ReceivedInvoice inv;
        inv.data = Date(y.toInt(), 3, 5);
        inv.Venciment = inv.data;
        inv.Proveidor = 3;
        inv.TOTAL = amount("80");
        inv.descripcio = QStringLiteral("P-7");
        inv.Pagada = c.inFull;
        const qint32 p = testsupport::addReceivedInvoice(testCompany.companyDir() / y.toStdString(), inv);
        if (!c.inFull) {
            testsupport::PortfolioRow row;
            row.data = inv.data;
            row.proveedor = 3;
            row.In_Out = QStringLiteral("In");
            row.Ejercicio = y;
            row.Factura = QStringLiteral("P-7");
            row.Total = amount("80");
            row.Pendiente = amount("30");
            row.FrasIn = p;
            row.Vencimiento = Date(2008, 12, 31);
            testsupport::addPortfolioRow(yearDir(), row);
        }
        const qint32 paid
            = movement(Date(2008, 4, 9), "S/Fra. P-7", "0", c.inFull ? "80" : "30", [&](testsupport::Movement &m) {
                  m.FrasIn = p;
                  m.proveedor = 3;
                  m.Ejercicio = y;
              });
        if (c.returned) {
            EXPECT_EQ(
                treasury::returnMovement(ctx(), paid, Date(2008, 6, 1), year()), treasury::ReturnOutcome::Returned);
        } else {
            treasury::MovementDeletion request;
            request.id = paid;
            request.payableBack = y == year();
            EXPECT_TRUE(treasury::deleteMovement(ctx(), request, year()).found);
        }
        EXPECT_EQ(rows(cartera(), QStringLiteral("SELECT Ejercicio, Total, Pendiente, Vencimiento FROM cartera")),
            std::vector<std::string>({c.row}));
    }
}

// A return of a collection of an earlier year's invoice gives back to that
// year's row, whether the company lists that year or never had it (what a
// carried file brought: no file of that year is read, the open year's
// namesake untouched).
TEST_F(UndoTest, ReturningACollectionOfAnEarlierYearsInvoiceReachesItsRow)
{
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed);
        testCompany.build(companyOptions());
        bank = addBank(QStringLiteral("Banco Norte"));
        if (listed)
            listYear(QStringLiteral("2007"));
        const qint32 n = issued("100", 1);
        portfolio(n, "100", "0");
        portfolio(n, "70", "55", "2007", 4); // 2007's invoice n of client 4, 55 collected this year
        const qint32 id = collection(n, "55", Date(2008, 2, 1), 4, "N/Fra. F-1", "2007");
        EXPECT_EQ(treasury::invoiceYearLetGo(ctx(), id, year()), QString());
        EXPECT_EQ(treasury::returnMovement(ctx(), id, Date(2008, 6, 1), year()), treasury::ReturnOutcome::Returned);
        EXPECT_EQ(portfolioRows(),
            std::vector<std::string>(
                {"2008-03-01|1|0|Out|2008|F-1|100|0|1|0|n", "2008-03-01|4|0|Out|2007|F-1|70|0|1|0|n"}));
        EXPECT_EQ(
            movements().back(), "2008-06-01|" + std::to_string(bank) + "|4|0|1|0|Devolución n/fra. N/Fra. F-1|0|55");
        EXPECT_EQ(cobrada(n), "-1|0"); // the open year's invoice n is client 1's
    }
}

TEST_F(UndoTest, AMovementWithoutAConceptCanBeReturnedOnce)
{
    const qint32 n = issued("100");
    const qint32 id = collection(n, "100");
    {
        dao::Database db = dao::Database::open(tesorer());
        testsupport::writeByHand(db, QStringLiteral("UPDATE movimientos SET concepto = NULL"));
    }
    EXPECT_EQ(treasury::returnMovement(ctx(), id, Date(2008, 6, 1), year()), treasury::ReturnOutcome::Returned);
    EXPECT_EQ(treasury::returnMovement(ctx(), id, Date(2008, 6, 2), year()), treasury::ReturnOutcome::AlreadyReturned);
    EXPECT_EQ(movements().size(), 2U);
}

TEST_F(UndoTest, TheCounterMovementSpeaksTheInterfaceLanguage)
{
    testsupport::CompanyOptions o = companyOptions();
    o.language = QStringLiteral("cat");
    testCompany.build(o);
    bank = addBank(QStringLiteral("Banc"));
    const qint32 p = received("80");
    const qint32 paid = movement(Date(2008, 4, 9), "S/Fra. P-7", "0", "80", [&](testsupport::Movement &m) {
        m.FrasIn = p;
        m.proveedor = 1;
    });
    EXPECT_EQ(
        plain(treasury::returnConcept(Side::Receivables, QStringLiteral("N/Fra. 1"))), "Devolució n/fra. N/Fra. 1");
    EXPECT_EQ(treasury::returnMovement(ctx(), paid, Date(2008, 5, 1), year()), treasury::ReturnOutcome::Returned);
    EXPECT_EQ(movements().back(), "2008-05-01|" + std::to_string(bank) + "|0|1|0|1|Devolució S/Fra. P-7|80|0");
    EXPECT_EQ(pagada(p), "0");
    // A Spanish return of the same payment counts as its return too.
    dao::Database db = dao::Database::open(tesorer());
    testsupport::writeByHand(
        db, QStringLiteral("UPDATE movimientos SET concepto = 'Devolución S/Fra. P-7' WHERE D <> 0"));
    EXPECT_EQ(
        treasury::returnMovement(ctx(), paid, Date(2008, 5, 2), year()), treasury::ReturnOutcome::AlreadyReturned);
}

} // namespace
