// The customers and suppliers windows of a later year show each opening
// balance at what the year before closes now, whatever another program
// entered there since the window opened, the party shown read again as his
// line is clicked again and as the window is come back to; a change saved
// keeps what a carry moved meanwhile; a year before that cannot be read is
// told once, the balances shown as kept. A party typed into the later year
// whom the carry takes in meanwhile is shown; one typed again under another
// name is asked about before her close counts twice; the closes of several
// parties of the year before are offered only as the clerk chooses them.
#include "window_fixture.h"

#include "platform/dao/database.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "registers/frmProveidors.h"
#include "registers/frmclients.h"
#include "shell/common/amounts.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/companies/fiscal_year_open.h"
#include "store/closes_moved.h"
#include "tests/registers/register_window_testing.h"
#include "years/carry.h"
#include "years/fiscal_year.h"
#include "years/older.h"
#include "years/record.h"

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
    // 2009 with 2010 made from it and open, the treasury on.
    void twoYears()
    {
        openYear(true, false);
        y2009 = yearDir;
        testCompany.openAnotherYear(QStringLiteral("2010"));
        yearDir = testCompany.companyDir() / "2010";
    }
    // Customers in Spanish, suppliers in Catalan.
    static void speak(bool clients)
    {
        strings::interfaceSettings() = clients ? strings::InterfaceSettings {QStringLiteral("esp"), 20000}
                                               : strings::InterfaceSettings {QStringLiteral("cat"), 10000};
    }
    static PartyKind kindOf(bool clients) { return clients ? PartyKind::Customer : PartyKind::Supplier; }
    RegisterWindow &partiesWindow(bool clients)
    {
        return clients ? static_cast<RegisterWindow &>(open<frmclients>(true, false))
                       : static_cast<RegisterWindow &>(open<frmProveidors>(true, false));
    }
    // A party of a year's register with its opening (a supplier's owed, below nothing).
    static qint64 addParty(
        const fs::path &year, bool clients, const QString &nom, const QString &nif, const char *opening)
    {
        const text::Currency saldo = text::Currency::parse(QString::fromLatin1(opening));
        if (clients)
            return testsupport::addCustomer(year, {.nom = nom, .NIF = nif, .saldo = saldo});
        return testsupport::addSupplier(year, {.nom = nom, .nif = nif, .saldo = -saldo});
    }
    // A party another program adds to 2009 once 2010 is made.
    void lateParty(bool clients, const QString &nom, const QString &nif, const char *opening)
    {
        addParty(y2009, clients, nom, nif, opening);
        closesMoved(clients ? store::InvoiceSide::Issued : store::InvoiceSide::Received);
    }
    // The open year's parties of a name.
    std::vector<qint64> keysNamed(bool clients, const QString &nom) const
    {
        std::vector<qint64> out;
        for (const QString &key : rows(yearFile("gest.mdb"),
                 QStringLiteral("SELECT %1 FROM %2 WHERE nom = ?")
                     .arg(QLatin1String(clients ? "client" : "proveidor"),
                         QLatin1String(clients ? "Clients" : "Proveidors")),
                 {nom}))
            out.push_back(key.toLongLong());
        return out;
    }
    // What a year's register opens the parties of these names at, together.
    text::Currency opensAll(const char *year, bool clients, const QStringList &names) const
    {
        dao::Database gest = dao::Database::open(companyDir / year / "gest.mdb");
        text::Currency out;
        for (const QString &nom : names)
            for (dao::Recordset rs = gest.openRecordset(QStringLiteral("SELECT saldo FROM %1 WHERE nom = ?")
                                                            .arg(QLatin1String(clients ? "Clients" : "Proveidors")),
                     dao::RecordsetType::Snapshot, {nom});
                 !rs.eof(); rs.moveNext())
                out += rs.field(0).toCurrency();
        return out;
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

    // 2009's folder away: shown as kept, nothing said on a click; told once
    // as the window is come back to, and how to get on.
    messages.clear();
    lateInvoice(3, "10");
    fs::rename(y2009, companyDir / "2009 fuera");
    const QString lag
        = strings::str(shell::OpeningsMayLagAway)
              .arg(QStringLiteral("2009"), text::pathText(shell::lookedAtFor(companyDir, QStringLiteral("2009"))));
    const QString renamed = QStringLiteral("PEÑA HERMANOS");
    EXPECT_EQ(shownBalance(w, renamed), QStringLiteral("350,00"));
    EXPECT_EQ(messages.texts(), QStringList {});
    forms::test::backFromAnotherProgram();
    EXPECT_EQ(shownBalance(w, renamed), QStringLiteral("350,00"));
    forms::test::backFromAnotherProgram();
    EXPECT_EQ(messages.texts(), QStringList {lag});
    fs::rename(companyDir / "2009 fuera", y2009);
    EXPECT_EQ(shownBalance(w, renamed), QStringLiteral("360,00"));
    EXPECT_EQ(messages.texts(), QStringList {lag});
}

// 2010 deleted between 2009 and 2011: the customers window of 2011 shows
// 2009's late invoices in her opening, taken across the year gone, with
// nothing told.
TEST_F(CarriedOpenings, TheWindowOfTheYearAfterAYearDeletedShowsWhatTheYearBeforeItClosesNow)
{
    openYear(true, false);
    y2009 = yearDir;
    testsupport::addCustomer(y2009, {.nom = QStringLiteral("Peña"), .NIF = QStringLiteral("B-12345674")});
    testsupport::addCustomer(y2009, {.nom = QStringLiteral("Abad")});
    testCompany.openAnotherYear(QStringLiteral("2010"));
    lateInvoice(1, "250");
    testCompany.openAnotherYear(QStringLiteral("2011"));
    yearDir = testCompany.companyDir() / "2011";
    ASSERT_EQ(
        shell::deleteFiscalYear(companyDir, QStringLiteral("2010")).outcome, shell::YearDeletion::Outcome::Deleted);
    frmclients &w = open<frmclients>(true, false);
    EXPECT_EQ(shownBalance(w), QStringLiteral("250,00"));
    lateInvoice(2, "100");
    EXPECT_EQ(shownBalance(w), QStringLiteral("350,00"));
    EXPECT_EQ(messages.texts(), QStringList {});
}

// What a let-go of 2010 by an older build could not take across (Peña's
// close of 2009) is told until placed, and the customers window of 2011 says
// so once, as it opens. Fault: it said so when the clerk clicked a client,
// the box taking the keyboard midway, and the click and the keys after it
// were lost. A click now shows the client, and the keys after it land in
// the list and the field; come back to, opened again, the window says
// nothing more.
TEST_F(CarriedOpenings, AMoveNoCarryCouldTakeAcrossIsSaidOnceAsTheWindowOpens)
{
    openYear(true, false);
    y2009 = yearDir;
    testsupport::addCustomer(y2009, {.nom = QStringLiteral("Peña"), .NIF = QStringLiteral("B-12345674")});
    testsupport::addCustomer(y2009, {.nom = QStringLiteral("Abad")});
    testCompany.openAnotherYear(QStringLiteral("2010"));
    testCompany.openAnotherYear(QStringLiteral("2011"));
    yearDir = testCompany.companyDir() / "2011";
    {
        dao::Database record = dao::Database::open(companyDir / "cartera.mdb");
        testsupport::writeByHand(record, [&] {
            shell::keepUnplacedMoves(record, QStringLiteral("main"),
                {{QStringLiteral("2011"), QStringLiteral("2009"), QStringLiteral("2010"), store::InvoiceSide::Issued, 1,
                    1, QStringLiteral("Peña"), QStringLiteral("B-12345674"), text::Currency::fromUnits(250)}});
        });
    }
    const QStringList told = shell::olderRecordNotice(companyDir, QStringLiteral("2011"));
    ASSERT_EQ(told.size(), 1);
    const QString word = told.front();
    EXPECT_TRUE(word.startsWith(strings::str(shell::OpeningsLackMoveUnknown)
                                    .arg(QStringLiteral("2009"), QStringLiteral("2010"), QStringLiteral("2011"))))
        << word.toStdString();
    EXPECT_TRUE(word.endsWith(QStringLiteral("\n- Peña: 250,00"))) << word.toStdString();
    setSwitches(true, false);
    shell::app().ui.PantallesMaximitzades = true;
    messages.clear();
    frmclients &w = forms::form<frmclients>();
    w.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(messages.texts(), QStringList {word});

    // Boxes that take the keyboard, as on a user's desktop: none comes.
    registerstest::MessageBoxes boxes({});
    forms::ListBox *list = child<forms::ListBox>(&w, "ListClients");
    clickLine(list, static_cast<int>(lines(list).indexOf(QStringLiteral("PEÑA"))));
    QLineEdit *nom = child<QLineEdit>(&w, "txtnom");
    EXPECT_EQ(nom->text(), QStringLiteral("Peña"));
    EXPECT_EQ(QApplication::focusWidget(), list);
    key(Qt::Key_Up);
    EXPECT_EQ(nom->text(), QStringLiteral("Abad"));
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), nom);
    key(Qt::Key_End);
    type(QStringLiteral(" i Fills"));
    EXPECT_EQ(nom->text(), QStringLiteral("Abad i Fills"));
    key(Qt::Key_Escape);
    forms::test::backFromAnotherProgram();
    w.Tanca_Registre();
    w.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(boxes.texts, QStringList {});
    EXPECT_EQ(messages.texts(), QStringList {word});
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

// Fault: a clerk typed into 2010 a party 2009 holds and 2010 did not; on
// leaving the name the carry took her into 2010 and told it, but the form
// stayed a new, empty record, the list did not show her, and the save was
// refused for her name. She is shown there, with her opening, and said so,
// whether the name is left or the record saved straight; nothing is
// refused. Customers in Spanish, suppliers in Catalan. While browsing, one
// the carry takes in shows in the list.
TEST_F(CarriedOpenings, APartyTakenInWhileBeingTypedIsShownWithHerOpening)
{
    twoYears();
    const struct {
        bool clients;
        const char *nom;
        bool leaves; // the name is left; else the record is saved straight
    } cases[] = {
        {true, "Montserrat Giró", true},
        {true, "Núria Solé", false},
        {false, "Ferran Peña", true},
        {false, "Talleres Sàbat", false},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.nom);
        SCOPED_TRACE(name.toStdString());
        speak(c.clients);
        RegisterWindow &w = partiesWindow(c.clients);
        lateParty(c.clients, name, QString(), "60,10");
        w.button(QStringLiteral("Alta"))->trigger();
        QLineEdit *nom = child<QLineEdit>(&w, "txtnom");
        nom->setFocus();
        nom->setText(name);
        if (c.leaves)
            key(Qt::Key_Return);
        else
            keypadPlus();

        const QString opening = c.clients ? QStringLiteral("60,10") : QStringLiteral("-60,10");
        EXPECT_EQ(registers::RegisterWindowTesting {w}.mode(), RegisterWindow::Mode::Browse);
        forms::ListBox *list = child<forms::ListBox>(&w, c.clients ? "ListClients" : "ListProv");
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_TRUE(list->currentItem()->isSelected());
        EXPECT_EQ(list->currentItem()->text(), name.toUpper());
        EXPECT_EQ(nom->text(), name);
        EXPECT_EQ(child<QLineEdit>(&w, "txtsaldo")->text(), opening);
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'\n').toStdString();
        EXPECT_TRUE(messages.texts()[0].endsWith(
            QStringLiteral("\n\n") + strings::str(takenInShownMessage(kindOf(c.clients))).arg(name, opening)))
            << messages.texts()[0].toStdString();
        EXPECT_EQ(keysNamed(c.clients, name).size(), 1);
    }

    // Browsing, a line clicked carries first: a party it takes in shows in
    // the list, the line clicked still chosen and shown; the word waits for
    // the window to be come back to.
    speak(true);
    RegisterWindow &w = partiesWindow(true);
    forms::ListBox *list = child<forms::ListBox>(&w, "ListClients");
    lateParty(true, QStringLiteral("Pau Casals"), QString(), "30,05");
    const QString nuria = QStringLiteral("Núria Solé");
    clickLine(list, static_cast<int>(lines(list).indexOf(nuria.toUpper())));
    QCoreApplication::processEvents();
    EXPECT_TRUE(lines(list).contains(QStringLiteral("PAU CASALS"))) << lines(list).join(u'|').toStdString();
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_TRUE(list->currentItem()->isSelected());
    EXPECT_EQ(list->currentItem()->text(), nuria.toUpper());
    EXPECT_EQ(child<QLineEdit>(&w, "txtnom")->text(), nuria);
    EXPECT_EQ(messages.texts(), QStringList {});
    forms::test::backFromAnotherProgram();
    forms::test::backFromAnotherProgram();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("Pau Casals"))) << messages.texts()[0].toStdString();
}

// Fault: a client 2010 took in (the box told it) was typed again under a
// short name with the same NIF, as clerks do, and saved beside the first
// with nothing said: with the opening the clerk knew from paper, 2010 and
// 2011 counted her close twice. Before anything is saved the clerk is asked,
// naming her and her opening: No saves nothing and shows her, the years
// counting her close once; Yes (a branch may share the NIF) saves the one
// typed as typed. Customers in Spanish, suppliers in Catalan.
TEST_F(CarriedOpenings, APartyTypedAgainUnderAShortNameIsAskedAboutBeforeHerCloseCountsTwice)
{
    twoYears();
    testCompany.openAnotherYear(QStringLiteral("2011"));
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2010"), 1).outcome, shell::YearOpening::Opened);
    const struct {
        bool clients;
        const char *nom, *shortName, *nif, *typedNif;
        int answer;
        const char *count; // what 2010 and 2011 open the two names at, together
    } cases[] = {
        {true, "Montserrat Giró", "Montse Giró", "47111222-K", "47111222K", forms::vbNo, "60,10"},
        {true, "Jaume Ferrer i Puig", "Jaume Ferrer", "38444555-J", "38444555J", forms::vbYes, "120,20"},
        {false, "Queralt Vidal", "Q. Vidal", "ES46333444-L", "46333444L", forms::vbNo, "-60,10"},
        {false, "Oriol Sants", "Oriol Sants Jr", "45222333-M", "45222333M", forms::vbYes, "-120,20"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.nom), shortName = QString::fromUtf8(c.shortName);
        SCOPED_TRACE(shortName.toStdString());
        speak(c.clients);
        lateParty(c.clients, name, QString::fromLatin1(c.nif), "60,10");
        EXPECT_TRUE(shell::carryClosesUpTo(companyDir, QStringLiteral("2011")).join(u'\n').contains(name));
        const std::vector<qint64> hers = keysNamed(c.clients, name);
        ASSERT_EQ(hers.size(), 1u);
        RegisterWindow &w = partiesWindow(c.clients);
        w.button(QStringLiteral("Alta"))->trigger();
        QLineEdit *nom = child<QLineEdit>(&w, "txtnom");
        nom->setText(shortName);
        child<QLineEdit>(&w, "txtNIF")->setText(QString::fromLatin1(c.typedNif));
        const QString opening = c.clients ? QStringLiteral("60,10") : QStringLiteral("-60,10");
        child<QLineEdit>(&w, "txtsaldo")->setText(opening);
        messages.answer(c.answer);
        w.button(QStringLiteral("Grabar"))->trigger();

        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_EQ(messages.texts()[0],
            strings::str(anotherPartyQuestion(kindOf(c.clients)))
                .arg(name, QString::number(hers[0]), opening, QStringLiteral("2009"), shortName,
                    alikeText(CarryingParty::Alike::Nif), QStringLiteral("2010")));
        const bool another = c.answer == forms::vbYes;
        EXPECT_EQ(keysNamed(c.clients, shortName).size(), another ? 1u : 0u);
        if (!another) {
            // Nothing saved, and the party she is shown.
            EXPECT_EQ(messages.texts().size(), 1);
            EXPECT_EQ(registers::RegisterWindowTesting {w}.mode(), RegisterWindow::Mode::Browse);
            EXPECT_EQ(nom->text(), name);
        }
        shell::carryClosesUpTo(companyDir, QStringLiteral("2011"));
        for (const char *year : {"2010", "2011"})
            EXPECT_EQ(opensAll(year, c.clients, {name, shortName}), text::Currency::parse(QLatin1String(c.count)))
                << year;
    }
}

// Fault: two clients of 2009 whose names fold alike ("Joan Puig" 100,
// "Joan Puig." 200), neither in 2010: typing "Joan Puig" into 2010 offered
// 2009's close at 300 and saved it, nothing saying two parties were summed.
// Each is named with its close as the name is left, and the clerk says
// which she is: the opening offered beside her NIF and saved is what those
// come to, the carry adding nothing to it; those she chose are hers from
// then on. No says they are not hers, nothing more: typed next, the other
// party is offered the close she refused, asked first whether she is
// another party than the one whose name reads the same, and opens at it. A
// name 2009 lacks names nothing. Customers in Spanish, suppliers in Catalan.
TEST_F(CarriedOpenings, SeveralPartiesOfTheYearBeforeAreNamedAndTheClerkSaysWhichSheIs)
{
    twoYears();
    const struct {
        bool clients;
        const char *nom;
        int first, second; // she is the first of 2009's parties of the name, the second
        const char *offered;
    } cases[] = {
        {true, "Joan Puig", forms::vbYes, forms::vbNo, "100,00"},
        {true, "Pere Roca", forms::vbYes, forms::vbYes, "300,00"},
        {false, "Ferran Peña", forms::vbNo, forms::vbYes, "-200,00"},
        {false, "Laia Mas", forms::vbNo, forms::vbNo, ""},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.nom);
        SCOPED_TRACE(name.toStdString());
        speak(c.clients);
        const PartyKind kind = kindOf(c.clients);
        std::vector<qint64> origins;
        for (const auto &[written, saldo] : {std::pair {name, "100"}, {name + QStringLiteral("."), "200"}})
            origins.push_back(addParty(y2009, c.clients, written, QString(), saldo));
        closesMoved(c.clients ? store::InvoiceSide::Issued : store::InvoiceSide::Received);
        RegisterWindow &w = partiesWindow(c.clients);
        QLabel *shown = child<QLabel>(&w, "lblCierreAnterior");
        QLineEdit *nom = child<QLineEdit>(&w, "txtnom");
        QLineEdit *saldo = child<QLineEdit>(&w, "txtsaldo");

        w.button(QStringLiteral("Alta"))->trigger();
        nom->setFocus();
        type(QStringLiteral("Pere"));
        key(Qt::Key_Return);
        EXPECT_FALSE(shown->isVisible());
        EXPECT_EQ(saldo->text(), QString());
        messages.clear();
        messages.answer({c.first, c.second});
        nom->setFocus();
        nom->setText(name);
        key(Qt::Key_Return);

        const auto close
            = [&](int i) { return QLatin1String(c.clients ? "" : "-") + QLatin1String(i == 0 ? "100,00" : "200,00"); };
        const auto told = [&](int i) {
            return (i == 0 ? name : QString(name + u'.')) + QStringLiteral(" (")
                + shell::partyOfYearText(c.clients ? shell::PartyKind::Client : shell::PartyKind::Supplier,
                    origins[static_cast<std::size_t>(i)], QStringLiteral("2009"))
                + u')';
        };
        const QString lines = QStringLiteral("- %1: %2\n- %3: %4").arg(told(0), close(0), told(1), close(1));
        QStringList questions;
        for (int i : {0, 1})
            questions
                << strings::str(carriedOriginQuestion(kind)).arg(QStringLiteral("2009"), lines, told(i), close(i));
        EXPECT_EQ(messages.texts(), questions);
        const QString offered = QString::fromLatin1(c.offered);
        EXPECT_EQ(shown->isVisible(), !offered.isEmpty());
        if (!offered.isEmpty()) {
            EXPECT_EQ(shown->text(), strings::str(CarriedOpeningShown).arg(QStringLiteral("2009"), offered));
        }
        EXPECT_EQ(saldo->text(), offered);

        w.button(QStringLiteral("Grabar"))->trigger();
        const std::vector<qint64> saved = keysNamed(c.clients, name);
        ASSERT_EQ(saved.size(), 1u);
        const text::Currency opens = offered.isEmpty() ? text::Currency() : *shell::readAmount(offered);
        EXPECT_EQ(opensAll("2010", c.clients, {name}), opens);
        EXPECT_FALSE(shown->isVisible());
        // Hers, or not hers, as the clerk said, in the save's commit.
        const auto answered = [&](int i) { return i == 0 ? c.first : c.second; };
        {
            dao::Database record = dao::Database::open(testCompany.companyFile("cartera.mdb"));
            const shell::PartiesKnown known = shell::partiesKnown(record, QStringLiteral("main"),
                c.clients ? store::InvoiceSide::Issued : store::InvoiceSide::Received, QStringLiteral("2010"));
            for (int i : {0, 1}) {
                const bool hers = answered(i) == forms::vbYes;
                const qint64 origin = origins[static_cast<std::size_t>(i)];
                EXPECT_EQ(known.decided.count(origin) ? known.decided.at(origin) : -1, hers ? saved[0] : -1) << i;
                EXPECT_EQ(known.isRefused(origin, saved[0]), !hers) << i;
                EXPECT_EQ(record
                              .scalar(QStringLiteral("SELECT Destino FROM saldos_traidos WHERE In_Out = ? AND "
                                                     "Ejercicio = '2010' AND Fila = '2009' AND Origen = ?"),
                                  {QString::fromLatin1(c.clients ? "Out" : "In"), origin})
                              .toLong(),
                    hers ? saved[0] : 0)
                    << i;
            }
        }
        // The next carry of 2009's closes adds nothing to her: what she took
        // is counted once, what the clerk said is not hers stays apart.
        closesMoved(c.clients ? store::InvoiceSide::Issued : store::InvoiceSide::Received);
        shell::carryClosesUpTo(companyDir, QStringLiteral("2010"));
        EXPECT_EQ(opensAll("2010", c.clients, {name}), opens);

        // Where she took the first close and refused the second, the one
        // written with the dot, typed next, is offered the second: asked
        // whether she is another party than the first, Yes saves her at it.
        if (answered(0) != forms::vbYes || answered(1) != forms::vbNo)
            continue;
        const QString dotted = name + u'.';
        w.button(QStringLiteral("Alta"))->trigger();
        messages.clear();
        messages.answer({forms::vbYes});
        nom->setFocus();
        nom->setText(dotted);
        key(Qt::Key_Return);
        EXPECT_EQ(messages.texts(), QStringList {});
        EXPECT_EQ(saldo->text(), close(1));
        w.button(QStringLiteral("Grabar"))->trigger();
        EXPECT_EQ(messages.texts(),
            (QStringList {strings::str(anotherPartyQuestion(kind))
                              .arg(name, QString::number(saved[0]), offered, QStringLiteral("2009"), dotted,
                                  alikeText(CarryingParty::Alike::Written), QStringLiteral("2010")),
                strings::str(314) + u'1'}));
        EXPECT_EQ(keysNamed(c.clients, dotted).size(), 1u);
        EXPECT_EQ(opensAll("2010", c.clients, {dotted}), *shell::readAmount(close(1)));
        closesMoved(c.clients ? store::InvoiceSide::Issued : store::InvoiceSide::Received);
        EXPECT_EQ(shell::carryClosesUpTo(companyDir, QStringLiteral("2010")), QStringList {});
        EXPECT_EQ(opensAll("2010", c.clients, {name}), opens);
        EXPECT_EQ(opensAll("2010", c.clients, {dotted}), *shell::readAmount(close(1)));
    }
}

// Fault: 2009 has clients "Joan Puig" (100) and "Joan Puig." (200); the
// clerk added Joan Puig to 2010, saying the 100 was not hers and the 200
// was. Typing "JOAN PUIG" next, she was offered the 100 and asked whether
// she was another client than Joan Puig, "Yes: saved as typed"; Yes gave
// "Alta imposible, el nombre ya existe.", nothing said of what to type
// instead, and the 100 stayed unplaced. The name the register has is said
// before any question, naming the party that has it and how to get on, as
// the name is left or the record saved straight; the 100 stays offered,
// and the name typed in its place takes it. Customers in Spanish, suppliers
// in Catalan.
TEST_F(CarriedOpenings, ANameTheRegisterHasIsSaidBeforeAnyQuestionAndItsCloseWaitsForTheNameTyped)
{
    twoYears();
    const struct {
        bool clients;
        const char *nom, *again, *other;
        bool leaves; // the name is left; else the record is saved straight
    } cases[] = {
        {true, "Joan Puig", "JOAN PUIG", "Joan Puig i Serra", true},
        {false, "Ferran Peña", "FERRAN PEÑA", "Ferran Peña Vidal", false},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.nom), again = QString::fromUtf8(c.again);
        const QString other = QString::fromUtf8(c.other);
        SCOPED_TRACE(name.toStdString());
        speak(c.clients);
        const PartyKind kind = kindOf(c.clients);
        for (const auto &[written, saldo] : {std::pair {name, "100"}, {name + QStringLiteral("."), "200"}})
            addParty(y2009, c.clients, written, QString(), saldo);
        closesMoved(c.clients ? store::InvoiceSide::Issued : store::InvoiceSide::Received);
        RegisterWindow &w = partiesWindow(c.clients);
        QLineEdit *nom = child<QLineEdit>(&w, "txtnom");
        QLineEdit *saldo = child<QLineEdit>(&w, "txtsaldo");
        QLabel *shown = child<QLabel>(&w, "lblCierreAnterior");
        const QString close100 = QLatin1String(c.clients ? "" : "-") + QStringLiteral("100,00");

        // The first is not hers, the second is.
        w.button(QStringLiteral("Alta"))->trigger();
        messages.answer({forms::vbNo, forms::vbYes});
        nom->setText(name);
        keypadPlus();
        const std::vector<qint64> hers = keysNamed(c.clients, name);
        ASSERT_EQ(hers.size(), 1u) << messages.texts().join(u'\n').toStdString();

        // The carry first tells the close she said was not hers, then the
        // name: no question.
        w.button(QStringLiteral("Alta"))->trigger();
        messages.clear();
        nom->setText(again);
        if (c.leaves)
            key(Qt::Key_Return);
        else
            keypadPlus();
        ASSERT_EQ(messages.messages().size(), 2u) << messages.texts().join(u'\n').toStdString();
        EXPECT_EQ(messages.messages()[0].style, forms::vbInformation);
        EXPECT_TRUE(messages.texts()[0].contains(close100)) << messages.texts()[0].toStdString();
        EXPECT_EQ(messages.texts()[1],
            strings::str(6843) + QStringLiteral("\n\n")
                + strings::str(nameTakenMessage(kind)).arg(name, QString::number(hers[0])) + QStringLiteral("\n\n")
                + strings::str(OfferedKept).arg(QStringLiteral("2009"), close100));
        EXPECT_EQ(messages.messages()[1].style, forms::vbCritical);
        EXPECT_EQ(registers::RegisterWindowTesting {w}.mode(), RegisterWindow::Mode::New);
        EXPECT_EQ(QApplication::focusWidget(), nom);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(saldo->text(), close100);
        EXPECT_EQ(keysNamed(c.clients, again), hers);

        // Typed otherwise, she is saved at the 100, nothing asked, and the
        // year before's closes are all placed.
        messages.clear();
        nom->setText(other);
        key(Qt::Key_Return);
        EXPECT_EQ(shown->text(), strings::str(CarriedOpeningShown).arg(QStringLiteral("2009"), close100));
        keypadPlus();
        EXPECT_EQ(messages.texts(), QStringList {strings::str(314) + u'1'});
        EXPECT_EQ(opensAll("2010", c.clients, {other}), *shell::readAmount(close100));
        closesMoved(c.clients ? store::InvoiceSide::Issued : store::InvoiceSide::Received);
        EXPECT_EQ(shell::carryClosesUpTo(companyDir, QStringLiteral("2010")), QStringList {});
        EXPECT_EQ(opensAll("2010", c.clients, {other}), *shell::readAmount(close100));
        EXPECT_EQ(shell::unplacedNotice(store::YearContext::forYear(yearDir),
                      c.clients ? shell::PartyKind::Client : shell::PartyKind::Supplier),
            QString());
    }
}

} // namespace
