// The customers window of a later year shows each opening balance at what
// the year before closes now, whatever another program entered there since
// the window opened; a change saved keeps what a carry moved meanwhile; a
// year before that cannot be read is told once, the balances shown as kept.
#include "window_fixture.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "registers/frmclients.h"
#include "shell/companies/closes_carried.h"
#include "shell/companies/fiscal_year.h"
#include "store/closes_moved.h"

using forms::test::child;
using namespace registers;
using registerstest::WindowTest;

namespace {

namespace fs = std::filesystem;

class CarriedOpenings : public WindowTest {
protected:
    // 2009's invoice of total to client 1, owed in the portfolio, as
    // another program saves it: the company notes that 2009's closes moved.
    void lateInvoice(qint32 ordre, const char *total)
    {
        testsupport::IssuedInvoice inv;
        inv.Ordre = ordre;
        inv.data = text::Date(2009, 12, 20);
        inv.Client = 1;
        inv.NomClient = QStringLiteral("Peña");
        inv.TOTAL = text::Currency::parse(QString::fromLatin1(total));
        testsupport::addIssuedInvoice(y2009, inv);
        testsupport::PortfolioRow row;
        row.data = inv.data;
        row.cliente = 1;
        row.Factura = QString::number(ordre);
        row.Total = *inv.TOTAL;
        row.FrasOut = ordre;
        testsupport::addPortfolioRow(y2009, row);
        dao::Database cartera = dao::Database::open(companyDir / "cartera.mdb");
        store::noteClosesMoved(cartera, QStringLiteral("main"), store::InvoiceSide::Issued, QStringLiteral("2009"));
    }
    // Her balance as the window shows it when she is chosen again.
    QString shownBalance(frmclients &w, const QString &line = QStringLiteral("PEÑA"))
    {
        forms::ListBox *list = child<forms::ListBox>(&w, "ListClients");
        clickLine(list, static_cast<int>(lines(list).indexOf(QStringLiteral("ABAD"))));
        clickLine(list, static_cast<int>(lines(list).indexOf(line)));
        return child<QLineEdit>(&w, "txtsaldo")->text();
    }
    fs::path y2009;
};

TEST_F(CarriedOpenings, EachShowingOpensThePartyAtWhatTheYearBeforeClosesNow)
{
    openYear(true, false);
    y2009 = yearDir;
    testsupport::Customer pena;
    pena.nom = QStringLiteral("Peña");
    pena.NIF = QStringLiteral("B-12345674"); // a renamed party is hers by it
    testsupport::addCustomer(y2009, pena);
    testsupport::Customer abad;
    abad.nom = QStringLiteral("Abad");
    testsupport::addCustomer(y2009, abad);
    testCompany.openAnotherYear(QStringLiteral("2010"));
    yearDir = testCompany.companyDir() / "2010";
    frmclients &w = open<frmclients>(true, false);
    EXPECT_EQ(shownBalance(w), QStringLiteral("0,00"));

    lateInvoice(1, "250");
    EXPECT_EQ(shownBalance(w), QStringLiteral("250,00"));

    // Renamed while another program's late invoice moves her opening: the
    // save keeps that move, the next showing counts it.
    w.button(QStringLiteral("Modificar"))->trigger();
    child<QLineEdit>(&w, "txtnom")->setText(QStringLiteral("Peña Hermanos"));
    lateInvoice(2, "100");
    // The carry another program's read does meanwhile.
    EXPECT_EQ(shell::carryClosesUpTo(companyDir, QStringLiteral("2010")), QStringList {});
    w.button(QStringLiteral("Grabar"))->trigger();
    EXPECT_EQ(rows(yearFile("gest.mdb"), QStringLiteral("SELECT nom, saldo FROM Clients WHERE client = 1")),
        QStringList {QStringLiteral("Peña Hermanos|350")});

    // 2009's folder away: shown as kept, told once, and how to get on.
    messages.clear();
    lateInvoice(3, "10");
    fs::rename(y2009, companyDir / "2009 fuera");
    const QString lag
        = strings::str(shell::OpeningsMayLagAway)
              .arg(QStringLiteral("2009"), text::pathText(shell::lookedAtFor(companyDir, QStringLiteral("2009"))));
    const QString renamed = QStringLiteral("PEÑA HERMANOS");
    EXPECT_EQ(shownBalance(w, renamed), QStringLiteral("350,00"));
    EXPECT_EQ(shownBalance(w, renamed), QStringLiteral("350,00"));
    EXPECT_EQ(messages.texts(), QStringList {lag});
    fs::rename(companyDir / "2009 fuera", y2009);
    EXPECT_EQ(shownBalance(w, renamed), QStringLiteral("360,00"));
    EXPECT_EQ(messages.texts(), QStringList {lag});
}

} // namespace
