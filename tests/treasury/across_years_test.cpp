// Invoice 1 of 2008 and invoice 1 of 2009 in one company, as every business
// has them: 2008's carried into 2009's portfolio and collected (or paid) in
// 2009, 2009's partly collected. Whatever is undone or collected again acts
// on its own invoice, row and movements; the other invoice's stay exactly as
// they were, of the same party or of another.
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/fiscal_year_open.h"
#include "store/treasury_db.h"
#include "tests/support/test_rows.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/undo.h"
#include "treasury_fixture.h"

namespace {

using namespace treasurytest;
using treasury::Side;
namespace fs = std::filesystem;

enum class Action {
    Delete, // the 2008 invoice's movement deleted from 2009's statement
    Return, // that movement returned
    ReturnAndCollect, // returned, then its row staged and posted again
    BackToPortfolio, // 2009's invoice put back into the portfolio
    DeleteOpenYears, // 2009's invoice's movement deleted, Yes to the portfolio
};

struct Case {
    const char *name;
    Side side;
    bool sameParty;
    bool partial; // 2008's invoice collected 40 of 100, else whole
    Action action;
};

class AcrossYearsTest : public TreasuryTest {
protected:
    static constexpr qint32 kOldParty = 1;

    fs::path dir(const char *year) const { return testCompany.companyDir() / year; }
    const char *invoiceFile(Side side) const { return side == Side::Receivables ? "FrasOUT.mdb" : "FrasIN.mdb"; }

    void addInvoice(Side side, const char *year, qint32 party, const char *total)
    {
        const Date date(QString::fromLatin1(year).toInt(), 1, 10);
        const QString text = QStringLiteral("F-") + QLatin1String(year);
        if (side == Side::Receivables) {
            testsupport::IssuedInvoice inv;
            inv.data = date;
            inv.Client = party;
            inv.TOTAL = amount(total);
            inv.Descripcio = text;
            ASSERT_EQ(testsupport::addIssuedInvoice(dir(year), inv), 1);
        } else {
            testsupport::ReceivedInvoice inv;
            inv.data = date;
            inv.Proveidor = party;
            inv.TOTAL = amount(total);
            inv.descripcio = text;
            inv.Pagada = false;
            ASSERT_EQ(testsupport::addReceivedInvoice(dir(year), inv), 1);
        }
    }
    qint32 addRow(Side side, const char *year, qint32 party, const char *total, const char *pendiente)
    {
        testsupport::PortfolioRow row;
        row.data = Date(QString::fromLatin1(year).toInt(), 1, 10);
        row.Ejercicio = QString::fromLatin1(year);
        row.Factura = QStringLiteral("F-") + QLatin1String(year);
        row.Total = amount(total);
        row.Pendiente = amount(pendiente);
        if (side == Side::Receivables) {
            row.cliente = party;
            row.FrasOut = 1;
        } else {
            row.In_Out = QStringLiteral("In");
            row.proveedor = party;
            row.FrasIn = 1;
        }
        return testsupport::addPortfolioRow(dir(year), row);
    }

    // Settled flag|Marca of invoice 1 of a year.
    std::string invoice(Side side, const char *year) const
    {
        return rows(dir(year) / invoiceFile(side),
            side == Side::Receivables ? QStringLiteral("SELECT Cobrada, Marca FROM FrasOut WHERE Ordre = 1")
                                      : QStringLiteral("SELECT Pagada, Marca FROM FrasIN WHERE Ordre = 1"))
            .front();
    }
    // party|Total|Pendiente|Borrador of the year's portfolio rows of the side.
    std::vector<std::string> portfolio(Side side, const char *year) const
    {
        return rows(cartera(),
            QStringLiteral(
                "SELECT %1, Total, Pendiente, Borrador FROM cartera WHERE Ejercicio = '%2' AND In_Out = '%3' "
                "ORDER BY Id")
                .arg(side == Side::Receivables ? QStringLiteral("cliente") : QStringLiteral("proveedor"),
                    QLatin1String(year), side == Side::Receivables ? QStringLiteral("Out") : QStringLiteral("In")));
    }
    // party|concepto|D|H of 2009's movements of the year's invoice.
    std::vector<std::string> movements(Side side, const char *year) const
    {
        const bool out = side == Side::Receivables;
        return rows(dir("2009") / "tesorer.mdb",
            QStringLiteral("SELECT %1, concepto, D, H FROM movimientos WHERE Ejercicio = '%2' AND %3 <> 0 ORDER BY Id")
                .arg(out ? QStringLiteral("cliente") : QStringLiteral("proveedor"), QLatin1String(year),
                    out ? QStringLiteral("FrasOut") : QStringLiteral("FrasIn")));
    }
    struct State {
        std::string invoice;
        std::vector<std::string> rows, movements;
        bool operator==(const State &) const = default;
    };
    State state(Side side, const char *year) const
    {
        return {invoice(side, year), portfolio(side, year), movements(side, year)};
    }
    std::string party(qint32 p) const { return std::to_string(p); }

    // Id of the movement of year's invoice in 2009's treasury, the first one.
    qint32 movementOf(Side side, const char *year) const
    {
        return static_cast<qint32>(std::stol(rows(dir("2009") / "tesorer.mdb",
            QStringLiteral("SELECT Id FROM movimientos WHERE Ejercicio = '%1' AND %2 <> 0 ORDER BY Id")
                .arg(QLatin1String(year),
                    side == Side::Receivables ? QStringLiteral("FrasOut") : QStringLiteral("FrasIn")))
                                                 .front()));
    }
};

TEST_F(AcrossYearsTest, EachUndoActsOnItsOwnYearsInvoiceOnly)
{
    const Case cases[] = {
        {"collection deleted, same client, whole", Side::Receivables, true, false, Action::Delete},
        {"collection deleted, two clients, part", Side::Receivables, false, true, Action::Delete},
        {"payment deleted, same supplier, part", Side::Payables, true, true, Action::Delete},
        {"collection returned, same client, whole", Side::Receivables, true, false, Action::Return},
        {"collection returned, same client, part", Side::Receivables, true, true, Action::Return},
        {"payment returned, two suppliers, whole", Side::Payables, false, false, Action::Return},
        {"collected again, two clients, whole", Side::Receivables, false, false, Action::ReturnAndCollect},
        {"paid again, same supplier, part", Side::Payables, true, true, Action::ReturnAndCollect},
        {"2009's back to portfolio, same client", Side::Receivables, true, false, Action::BackToPortfolio},
        {"2009's back to portfolio, two suppliers", Side::Payables, false, true, Action::BackToPortfolio},
        {"2009's collection deleted, same client", Side::Receivables, true, true, Action::DeleteOpenYears},
        {"2009's payment deleted, two suppliers", Side::Payables, false, false, Action::DeleteOpenYears},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testCompany.build(companyOptions());
        const Side side = c.side;
        const qint32 newParty = c.sameParty ? kOldParty : 2;
        const bool out = side == Side::Receivables;

        // 2008: invoice 1 of 100, unsettled, carried in the portfolio.
        addInvoice(side, "2008", kOldParty, "100");
        const qint32 oldRow = addRow(side, "2008", kOldParty, "100", "0");
        // 2009: its invoice 1 of 300, 50 settled.
        const store::YearContext y2009 = testCompany.openAnotherYear(QStringLiteral("2009"));
        const QString open = QStringLiteral("2009");
        addInvoice(side, "2009", newParty, "300");
        addRow(side, "2009", newParty, "300", "50");
        testsupport::Movement settled;
        settled.data = Date(2009, 2, 1);
        settled.concepto = QStringLiteral("F-2009 a cuenta");
        (out ? settled.cliente : settled.proveedor) = newParty;
        (out ? settled.FrasOut : settled.FrasIn) = 1;
        (out ? settled.D : settled.H) = amount("50");
        testsupport::addMovement(dir("2009"), settled);

        // 2008's invoice settled in 2009 through the portfolio.
        const char *paid = c.partial ? "40" : "100";
        treasury::stageRow(y2009, oldRow, amount(paid));
        treasury::postDraft(y2009, {side, 1, Date(2009, 3, 1), open});
        const std::string flagAfterPosting = c.partial ? "0|-1" : "-1|-1";
        ASSERT_EQ(invoice(side, "2008"), flagAfterPosting);

        const State before2008 = state(side, "2008"), before2009 = state(side, "2009");
        const std::vector<std::string> tesorer2008
            = rows(dir("2008") / "tesorer.mdb", QStringLiteral("SELECT * FROM movimientos"));
        const std::string p = party(kOldParty);
        const std::string d = out ? std::string(paid) + "|0" : "0|" + std::string(paid);
        const std::string back = out ? "0|" + std::string(paid) : std::string(paid) + "|0";
        const std::string collected = (out ? "N/Fra. F-2008" : "S/Fra. F-2008");
        const std::string returned = (out ? "Devolución n/fra. " : "Devolución ") + collected;
        // Partly settled, its row counts nothing collected again; wholly, a
        // row of what was settled comes back.
        const std::vector<std::string> pendingAgain {p + "|100|0|n"};

        switch (c.action) {
        case Action::Delete: {
            treasury::MovementDeletion request;
            request.id = movementOf(side, "2008");
            request.receivableBack = request.payableBack = true; // not asked: 2008's is no invoice of the year
            EXPECT_EQ(treasury::deleteMovement(y2009, request, open).rowsBack, 0);
            // No year holds a movement of it any more: neither flag nor mark.
            EXPECT_EQ(state(side, "2008"), (State {"0|0", pendingAgain, {}}));
            EXPECT_EQ(state(side, "2009"), before2009);
            break;
        }
        case Action::Return:
            EXPECT_EQ(treasury::returnMovement(y2009, movementOf(side, "2008"), Date(2009, 4, 1), open),
                treasury::ReturnOutcome::Returned);
            EXPECT_EQ(state(side, "2008"),
                (State {"0|-1", pendingAgain, {p + "|" + collected + "|" + d, p + "|" + returned + "|" + back}}));
            EXPECT_EQ(state(side, "2009"), before2009);
            break;
        case Action::ReturnAndCollect: {
            treasury::returnMovement(y2009, movementOf(side, "2008"), Date(2009, 4, 1), open);
            const qint32 again = static_cast<qint32>(
                std::stol(rows(cartera(), QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2008'")).front()));
            treasury::stageRow(y2009, again, Currency());
            treasury::postDraft(y2009, {side, 1, Date(2009, 5, 1), open});
            EXPECT_EQ(state(side, "2008"),
                (State {"-1|-1", {},
                    {p + "|" + collected + "|" + d, p + "|" + returned + "|" + back,
                        p + "|" + collected + "|" + (out ? "100|0" : "0|100")}}));
            EXPECT_EQ(state(side, "2009"), before2009);
            break;
        }
        case Action::BackToPortfolio:
            ASSERT_EQ(treasury::invoiceBackToPortfolio(y2009, side, 1, open).outcome, treasury::BackResult::Done);
            EXPECT_EQ(state(side, "2009"), (State {before2009.invoice, {party(newParty) + "|300|0|n"}, {}}));
            EXPECT_EQ(state(side, "2008"), before2008);
            break;
        case Action::DeleteOpenYears: {
            treasury::MovementDeletion request;
            request.id = movementOf(side, "2009");
            request.receivableBack = request.payableBack = true;
            EXPECT_EQ(treasury::deleteMovement(y2009, request, open).rowsBack, 1);
            EXPECT_EQ(state(side, "2009"), (State {"0|0", {party(newParty) + "|300|0|n"}, {}}));
            EXPECT_EQ(state(side, "2008"), before2008);
            break;
        }
        }
        EXPECT_EQ(rows(dir("2008") / "tesorer.mdb", QStringLiteral("SELECT * FROM movimientos")), tesorer2008);
    }
}

// 2008's invoice collected (or paid) in part from 2009, then 2008's folder
// moved by hand: neither the return nor the deletion of that movement
// changes 2008's row, nor anything else; each is refused naming 2008. Back
// in place, the return is made.
TEST_F(AcrossYearsTest, NoUndoChangesTheRowOfAYearAway)
{
    for (const Side side : {Side::Receivables, Side::Payables}) {
        SCOPED_TRACE(side == Side::Receivables ? "collection" : "payment");
        testCompany.build(companyOptions());
        addInvoice(side, "2008", kOldParty, "100");
        const qint32 oldRow = addRow(side, "2008", kOldParty, "100", "0");
        const store::YearContext y2009 = testCompany.openAnotherYear(QStringLiteral("2009"));
        const QString open = QStringLiteral("2009");
        treasury::stageRow(y2009, oldRow, amount("40"));
        treasury::postDraft(y2009, {side, 1, Date(2009, 3, 1), open});
        const qint32 movement = movementOf(side, "2008");
        fs::rename(dir("2008"), testCompany.companyDir() / "2008 copia");
        const auto files = [&] {
            return std::pair(rows(cartera(), QStringLiteral("SELECT * FROM cartera ORDER BY Id")),
                rows(dir("2009") / "tesorer.mdb", QStringLiteral("SELECT * FROM movimientos ORDER BY Id")));
        };
        const auto before = files();

        const auto refused = [&](auto undo) {
            try {
                undo();
                ADD_FAILURE() << "an undo changed a row of a year away";
            } catch (const treasury::YearAwayRefused &e) {
                EXPECT_EQ(e.message(),
                    strings::str(treasury::UndoYearAway)
                        .arg(QStringLiteral("2008"), text::pathText(testCompany.companyDir() / "2008")));
            }
            EXPECT_EQ(files(), before);
        };
        refused([&] { treasury::returnMovement(y2009, movement, Date(2009, 4, 1), open); });
        refused([&] {
            treasury::MovementDeletion request;
            request.id = movement;
            treasury::deleteMovement(y2009, request, open);
        });

        fs::rename(testCompany.companyDir() / "2008 copia", dir("2008"));
        EXPECT_EQ(treasury::returnMovement(y2009, movement, Date(2009, 4, 1), open), treasury::ReturnOutcome::Returned);
        EXPECT_EQ(portfolio(side, "2008"), std::vector<std::string> {party(kOldParty) + "|100|0|n"});
    }
}

// The upgrade gives movements written before the year was kept the year of
// the invoice they settle, from what the company's files know.
TEST_F(AcrossYearsTest, OlderMovementsGetTheirInvoicesYear)
{
    testCompany.openAnotherYear(QStringLiteral("2009"));
    addInvoice(Side::Receivables, "2009", 1, "300");
    addInvoice(Side::Payables, "2009", 5, "80");
    addRow(Side::Receivables, "2008", 2, "100", "40"); // 2008's invoice 1 of client 2, in the portfolio
    struct Old {
        qint32 cliente, proveedor, FrasOut, FrasIn;
        const char *expected;
    };
    const Old old[] = {
        {1, 0, 1, 0, "2009"}, // 2009's invoice 1 is client 1's
        {2, 0, 1, 0, "2008"}, // client 2's invoice 1 has a 2008 row
        {0, 5, 0, 1, "2009"}, // 2009's received invoice 1 is supplier 5's
        {9, 0, 1, 0, "2009"}, // nothing tells: the open year's
        {0, 0, 0, 0, "Null"}, // no invoice: no year
    };
    // 2007 is a folder of the company with its own invoices.
    fs::create_directories(dir("2007"));
    fs::copy_file(dir("2009") / "FrasOUT.mdb", dir("2007") / "FrasOUT.mdb");
    testsupport::writeByHand(dao::Database::open(dir("2007") / "FrasOUT.mdb"),
        QStringLiteral("UPDATE FrasOut SET Client = 7 WHERE Ordre = 1"));
    dao::Database db = dao::Database::open(dir("2009") / "tesorer.mdb");
    for (const Old &o : old)
        testsupport::writeByHand(db,
            QStringLiteral("INSERT INTO movimientos (cliente, proveedor, FrasOut, FrasIn, D) VALUES (?, ?, ?, ?, 1)"),
            {o.cliente, o.proveedor, o.FrasOut, o.FrasIn});
    testsupport::writeByHand(
        db, QStringLiteral("INSERT INTO movimientos (cliente, FrasOut, D, Ejercicio) VALUES (7, 1, 1, '2009')"));
    testsupport::writeByHand(db, QStringLiteral("INSERT INTO movimientos (cliente, FrasOut, D) VALUES (7, 1, 1)"));

    ASSERT_TRUE(store::Actualiza_Movimientos_Ejercicio(shell::yearContext()).empty());
    EXPECT_EQ(rows(dir("2009") / "tesorer.mdb",
                  QStringLiteral("SELECT ifnull(Ejercicio, 'Null') FROM movimientos ORDER BY Id")),
        (std::vector<std::string> {"2009", "2008", "2009", "2009", "Null", "2009", "2007"}));
}

} // namespace
