// The customers and suppliers windows of a later year show each opening
// balance at what the year before closes now, whatever another program
// entered there since the window opened, the party shown read again as his
// line is clicked again and as the window is come back to; a change saved
// keeps what a carry moved meanwhile; a year before that cannot be read is
// told once, the balances shown as kept.
#include "window_fixture.h"

#include "platform/dao/database.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "registers/frmProveidors.h"
#include "registers/frmclients.h"
#include "shell/companies/closes_carried.h"
#include "shell/companies/fiscal_year.h"
#include "store/closes_moved.h"
#include "tests/registers/register_window_testing.h"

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
    // 2009's received invoice of total from supplier 1, owed in the
    // portfolio, as another program saves it.
    void lateReceived(qint32 ordre, const char *total)
    {
        testsupport::ReceivedInvoice inv;
        inv.Ordre = ordre;
        inv.data = text::Date(2009, 11, 20);
        inv.Proveidor = 1;
        inv.NomProveidor = QStringLiteral("Muñoz");
        inv.TOTAL = text::Currency::parse(QString::fromLatin1(total));
        inv.Pagada = false;
        testsupport::addReceivedInvoice(y2009, inv);
        testsupport::PortfolioRow row;
        row.data = inv.data;
        row.In_Out = QStringLiteral("In");
        row.proveedor = 1;
        row.Factura = QString::number(ordre);
        row.Total = *inv.TOTAL;
        row.FrasIn = ordre;
        testsupport::addPortfolioRow(y2009, row);
        closesMoved(store::InvoiceSide::Received);
    }
    // Another program pays 2009's received invoice in full from 2009's treasury.
    void paidInFull(qint32 ordre, const char *total)
    {
        testsupport::Movement pay;
        pay.data = text::Date(2009, 12, 15);
        pay.proveedor = 1;
        pay.FrasIn = ordre;
        pay.concepto = QStringLiteral("Pago factura");
        pay.H = text::Currency::parse(QString::fromLatin1(total));
        testsupport::addMovement(y2009, pay);
        exec(companyDir / "cartera.mdb", QStringLiteral("DELETE FROM cartera WHERE In_Out = 'In' AND FrasIn = ?"),
            {ordre});
        closesMoved(store::InvoiceSide::Received);
    }
    void closesMoved(store::InvoiceSide side)
    {
        dao::Database cartera = dao::Database::open(companyDir / "cartera.mdb");
        store::noteClosesMoved(cartera, QStringLiteral("main"), side, QStringLiteral("2009"));
    }
    // The window left for another of the program's and come back to.
    static void comeBack(forms::Form &w)
    {
        forms::Form &other = forms::form<frmclients>();
        other.showForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        w.showForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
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

// Fault on a real display: the suppliers window of 2010 kept a supplier at
// −121,00 after another program paid him in 2009, also when his line was
// clicked again, until the window was closed and opened. His line clicked
// again, or the window come back to (from another of the program's windows
// or from another program), reads him again, 2009's closes carried first; a
// change being typed is left as typed.
TEST_F(CarriedOpenings, TheSupplierShownIsReadAgainOnHisLineAndOnComingBack)
{
    openYear(true, false);
    y2009 = yearDir;
    testsupport::Supplier munoz;
    munoz.nom = QStringLiteral("Muñoz");
    testsupport::addSupplier(y2009, munoz);
    lateReceived(1, "121");
    testCompany.openAnotherYear(QStringLiteral("2010"));
    yearDir = testCompany.companyDir() / "2010";
    frmProveidors &w = open<frmProveidors>(true, false);
    forms::ListBox *list = child<forms::ListBox>(&w, "ListProv");
    QLineEdit *saldo = child<QLineEdit>(&w, "txtsaldo");
    clickLine(list, 0);
    ASSERT_EQ(saldo->text(), QStringLiteral("-121,00"));

    paidInFull(1, "121");
    clickLine(list, 0);
    EXPECT_EQ(saldo->text(), QStringLiteral("0,00"));

    lateReceived(2, "50");
    comeBack(w);
    EXPECT_EQ(saldo->text(), QStringLiteral("-50,00"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtnom")->text(), QStringLiteral("Muñoz"));

    lateReceived(3, "30");
    forms::test::backFromAnotherProgram();
    EXPECT_EQ(saldo->text(), QStringLiteral("-80,00"));

    // Being changed, what is typed stays when he is paid meanwhile.
    clickLine(list, 0);
    w.button(QStringLiteral("Modificar"))->trigger();
    child<QLineEdit>(&w, "txtdireccio")->setText(QStringLiteral("Calle Mayor 3"));
    saldo->setText(QStringLiteral("-45,00"));
    paidInFull(2, "50");
    comeBack(w);
    forms::test::backFromAnotherProgram();
    EXPECT_EQ(registers::RegisterWindowTesting {w}.mode(), RegisterWindow::Mode::Change);
    EXPECT_EQ(child<QLineEdit>(&w, "txtdireccio")->text(), QStringLiteral("Calle Mayor 3"));
    EXPECT_EQ(saldo->text(), QStringLiteral("-45,00"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

// A party 2009 has and 2010 lacks, namesakes there that the carry cannot
// take in: typed into 2010, the window names what 2009 closes the name at as
// the name is left, and puts it in the opening the clerk has not typed; what
// is saved is all 2010 opens the party at, the carry adding nothing to it. A
// name 2009 does not have names nothing. Customers in Spanish, suppliers in
// Catalan.
TEST_F(CarriedOpenings, ANewPartyIsShownWhatTheYearBeforeClosesItAtAndOpensAtWhatIsSaved)
{
    openYear(true, false);
    y2009 = yearDir;
    testCompany.openAnotherYear(QStringLiteral("2010"));
    yearDir = testCompany.companyDir() / "2010";
    for (const bool clients : {true, false}) {
        SCOPED_TRACE(clients ? "customers" : "suppliers");
        strings::interfaceSettings() = clients ? strings::InterfaceSettings {QStringLiteral("esp"), 20000}
                                               : strings::InterfaceSettings {QStringLiteral("cat"), 10000};
        const QString name = clients ? QStringLiteral("Joan Puig") : QStringLiteral("Ferran Peña");
        for (const auto &[written, saldo] : {std::pair {name, "100"}, {name + QStringLiteral("."), "200"}}) {
            if (clients) {
                testsupport::Customer c;
                c.nom = written;
                c.saldo = text::Currency::parse(QString::fromLatin1(saldo));
                testsupport::addCustomer(y2009, c);
            } else {
                testsupport::Supplier c;
                c.nom = written;
                c.saldo = -text::Currency::parse(QString::fromLatin1(saldo));
                testsupport::addSupplier(y2009, c);
            }
        }
        closesMoved(clients ? store::InvoiceSide::Issued : store::InvoiceSide::Received);
        RegisterWindow &w = clients ? static_cast<RegisterWindow &>(open<frmclients>(true, false))
                                    : static_cast<RegisterWindow &>(open<frmProveidors>(true, false));
        QLabel *shown = child<QLabel>(&w, "lblCierreAnterior");
        QLineEdit *nom = child<QLineEdit>(&w, "txtnom");
        QLineEdit *saldo = child<QLineEdit>(&w, "txtsaldo");
        const QString close = clients ? QStringLiteral("300,00") : QStringLiteral("-300,00");
        const QString caption = strings::str(registers::CarriedOpeningShown).arg(QStringLiteral("2009"), close);

        // A name 2009 lacks names nothing; the name it has, once left, does.
        w.button(QStringLiteral("Alta"))->trigger();
        nom->setFocus();
        type(QStringLiteral("Pere"));
        key(Qt::Key_Return);
        EXPECT_FALSE(shown->isVisible());
        EXPECT_EQ(saldo->text(), QString());
        nom->setFocus();
        nom->setText(name);
        key(Qt::Key_Return);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->text(), caption);
        EXPECT_EQ(saldo->text(), close);
        EXPECT_EQ(
            caption, clients ? QStringLiteral("Cierre de 2009: 300,00") : QStringLiteral("Tancament de 2009: -300,00"));

        // The clerk's own opening is the whole of it.
        saldo->setFocus();
        saldo->selectAll();
        type(clients ? QStringLiteral("250") : QStringLiteral("-250"));
        w.button(QStringLiteral("Grabar"))->trigger();
        const QString table = clients ? QStringLiteral("Clients") : QStringLiteral("Proveidors");
        const QStringList saved
            = rows(yearFile("gest.mdb"), QStringLiteral("SELECT saldo FROM %1 WHERE nom = ?").arg(table), {name});
        EXPECT_EQ(saved, QStringList {clients ? QStringLiteral("250") : QStringLiteral("-250")});
        EXPECT_EQ(shell::carryClosesUpTo(companyDir, QStringLiteral("2010")), QStringList {});
        EXPECT_EQ(
            rows(yearFile("gest.mdb"), QStringLiteral("SELECT saldo FROM %1 WHERE nom = ?").arg(table), {name}), saved);
        EXPECT_FALSE(shown->isVisible());
        w.hideForm();
    }
}

} // namespace
