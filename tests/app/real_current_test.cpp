// On a real display, in Spanish and in Catalan, a window shows what the files
// hold and what the user chose: a register window reads the party it shows
// again as his line is clicked again and as the window is come back to
// (from another of its windows or from another program); a
// click on the half-visible last row of the issued invoices' list is the
// invoice highlighted, shown in the detail and asked for by the Delete key.
#include "real_display_fixture.h"

#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "purchases/purchase_save.h"
#include "registers/parties.h"
#include "shell/common/amounts.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/main_window/menus.h"
#include "store/closes_moved.h"
#include "tests/support/real_display.h"
#include "tests/support/test_rows.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "years/carry.h"
#include "years/older.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using apptest::BoxAnswerer;
using forms::test::child;
using text::Currency;
using text::Date;

class RealCurrent : public apptest::ProgramTest, public testing::WithParamInterface<const char *> {
protected:
    testsupport::CompanyOptions options() const
    {
        testsupport::CompanyOptions o;
        o.language = QLatin1String(GetParam());
        o.treasury = true;
        return o;
    }
    // A new client's name typed key by key after Ctrl+A, and left with Tab.
    static void newClientTyped(QLineEdit *nom, const QString &name)
    {
        testsupport::pressKey(QStringLiteral("ctrl+a"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == nom; }, 3000));
        testsupport::typeKeys(name);
        testsupport::pressKey(QStringLiteral("Tab"));
    }
    // Saved with the keypad's "+": the window back to browsing, n boxes answered.
    static void savedByPlus(QLineEdit *nom, BoxAnswerer &boxes, int n)
    {
        testsupport::pressKey(QStringLiteral("KP_Add"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !nom->isEnabled(); }, 5000))
            << boxes.texts.join(QStringLiteral("|")).toStdString();
        ASSERT_TRUE(boxes.answered(n)) << boxes.texts.join(QStringLiteral("|")).toStdString();
    }
    // A company of 2025 and 2026, the program on 2026; y2025 the folder of
    // 2025, where another program works.
    void programOn2026(std::filesystem::path &y2025)
    {
        testsupport::CompanyOptions o = options();
        o.year = QStringLiteral("2025");
        buildProgram(o);
        y2025 = company.yearDir();
        company.openAnotherYear(QStringLiteral("2026"));
        openListedYear(1);
        ASSERT_EQ(shell::app().year.Exercici, QStringLiteral("2026"));
    }
    // Two clients of 2025 named alike, no NIF telling them apart, that
    // another program types in late with the openings they brought:
    // Núria Peña at 1.000,00 and NURIA PEÑA at 234,56.
    void namesakesTypedLateInto(const std::filesystem::path &y2025)
    {
        for (const auto &[nom, saldo] : {std::pair {"Núria Peña", "1000"}, {"NURIA PEÑA", "234,56"}}) {
            testsupport::Customer c;
            c.nom = QString::fromUtf8(nom);
            c.saldo = Currency::parse(QString::fromUtf8(saldo));
            testsupport::addCustomer(y2025, c);
        }
        dao::Database cartera = dao::Database::open(company.companyFile("cartera.mdb"));
        store::noteClosesMoved(cartera, QStringLiteral("main"), store::InvoiceSide::Issued, QStringLiteral("2025"));
    }
};

// Fault on a real display: the suppliers window of 2026 kept Muñoz at
// −121,00 after another program paid him his invoice of 2025, also when his
// line was clicked again, until the window was closed and opened. His line
// clicked again shows him paid, 2025's close carried; the next invoice of his
// that another program enters shows as the user comes back to the window.
TEST_P(RealCurrent, ASupplierPaidByAnotherProgramShowsPaidOnHisLineAndOnComingBack)
{
    VELMORA_ON_REAL_DISPLAY();
    testsupport::CompanyOptions o = options();
    o.year = QStringLiteral("2025");
    buildProgram(o);
    const store::YearContext y2025 = company.yearContext();
    testsupport::addSupplier(company.yearDir(), {.nom = QStringLiteral("Muñoz")});
    // What the other program enters in 2025 and pays there.
    const auto purchase = [&](const char *number, qint64 total) {
        purchases::SaveSettings s;
        s.treasury = true;
        s.Exercici = QStringLiteral("2025");
        purchases::PurchaseRecord r;
        r.data = Date(2025, 10, 3);
        r.Proveidor = 1;
        r.NomProveidor = QStringLiteral("Muñoz");
        r.number = QLatin1String(number);
        r.TOTAL = r.Base[0] = Currency::fromUnits(total);
        r.Vencimiento = Date(2025, 11, 3);
        return purchases::savePurchase(y2025, s, r).Ordre;
    };
    const auto pay = [&](qint32 ordre) {
        const qint32 row = static_cast<qint32>(
            dao::Database::open(company.companyFile("cartera.mdb"))
                .scalar(
                    QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2025' AND In_Out = 'In' AND FrasIn = ?"),
                    {ordre})
                .toLong());
        ASSERT_EQ(treasury::stageRow(y2025, row, {}).outcome, treasury::StageResult::Staged);
        ASSERT_EQ(
            treasury::postDraft(y2025, {treasury::Side::Payables, 1, Date(2025, 12, 1), QStringLiteral("2025")}).posted,
            1);
    };
    const qint32 first = purchase("B-1", 121);
    company.openAnotherYear(QStringLiteral("2026"));
    openListedYear(1);
    ASSERT_EQ(shell::app().year.Exercici, QStringLiteral("2026"));

    forms::Form &w = openWindow(shell::Obre_Proveidors, "frmProveidors");
    auto *list = child<forms::ListBox>(&w, "ListProv");
    auto *saldo = child<QLineEdit>(&w, "txtsaldo");
    const auto clickHisLine = [list] {
        testsupport::clickAt(list->viewport(), list->visualItemRect(list->item(0)).center());
        QTest::qWait(300);
    };
    clickHisLine();
    ASSERT_EQ(saldo->text(), QStringLiteral("-121,00"));

    pay(first);
    clickHisLine();
    EXPECT_EQ(saldo->text(), QStringLiteral("0,00"));

    purchase("B-2", 50);
    openWindow(shell::Obre_Clients, "frmclients");
    openWindow(shell::Obre_Proveidors, "frmProveidors");
    EXPECT_EQ(saldo->text(), QStringLiteral("-50,00"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtnom")->text(), QStringLiteral("Muñoz"));

    // The user goes to another program's window, which enters a purchase of
    // his meanwhile, and comes back: the window shows it.
    QProcess other;
    other.start(QStringLiteral("xmessage"),
        {QStringLiteral("-name"), QStringLiteral("otro-programa"), QStringLiteral("otro programa")});
    ASSERT_TRUE(other.waitForStarted()) << "xmessage did not start";
    testsupport::xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--classname"),
        QStringLiteral("otro-programa"), QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    ASSERT_TRUE(QTest::qWaitFor([] { return qGuiApp->applicationState() != Qt::ApplicationActive; }, 5000));
    purchase("B-3", 30);
    testsupport::xdotool(
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(w.window()->winId())});
    ASSERT_TRUE(QTest::qWaitFor([] { return qGuiApp->applicationState() == Qt::ApplicationActive; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(saldo->text(), QStringLiteral("-80,00"));
    other.kill();
    other.waitForFinished();
}

// Fault on a real display: a click on the half-visible last row of the
// issued invoices' list, which the detail panel brings wholly into view,
// highlighted the next invoice, another client's, while the detail and the
// question of the deletion named the one clicked. The invoice clicked is the
// one highlighted, shown and asked for; answered No, it stays.
TEST_P(RealCurrent, AClickOnTheHalfVisibleLastRowIsTheInvoiceHighlightedShownAndAskedFor)
{
    VELMORA_ON_REAL_DISPLAY();
    buildProgram(options());
    const char *clients[] = {"Àngels", "Bernat", "Carla", "Dídac", "Eulàlia", "Ferran", "Gemma", "Hèctor", "Iris",
        "Jordi", "Laia", "Martí", "Núria", "Oriol", "Pau", "Queralt", "Roser", "Sergi", "Txell", "Vicenç"};
    qint32 ordre = 0;
    for (const char *name : clients) {
        testsupport::IssuedInvoice inv;
        inv.Ordre = ++ordre;
        inv.data = Date(2008, 1, ordre);
        inv.NomClient = QString::fromUtf8(name);
        inv.Client = testsupport::addCustomer(company.yearDir(), {.nom = inv.NomClient});
        inv.TOTAL = Currency::fromUnits(100 + ordre);
        testsupport::addIssuedInvoice(company.yearDir(), inv);
    }
    openListedYear(0);
    forms::Form &w = openWindow(shell::Obre_ConsOUT, "FormConsOUT");
    auto *grid = child<forms::FlexGrid>(&w, "DbGrid1");
    ASSERT_EQ(grid->rowCount(), 21);
    ASSERT_TRUE(child<QWidget>(&w, "MesFrame")->isVisible());

    const QPoint spot(grid->columnViewportPosition(2) + 10, grid->viewport()->height() - 3);
    const int clicked = grid->rowAt(spot.y());
    ASSERT_GT(clicked, 1);
    ASSERT_GT(grid->rowViewportPosition(clicked) + grid->rowHeight(clicked), grid->viewport()->height())
        << "the last row in view is whole";
    const QString number = grid->textMatrix(clicked, 0), client = grid->textMatrix(clicked, 2);
    testsupport::clickAt(grid->viewport(), spot);
    // Past the view's own scroll after a click, which waits for a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    ASSERT_NE(grid->rowAt(spot.y()), clicked) << "the click scrolled nothing";

    QStringList highlighted;
    for (const QModelIndex &i : grid->selectionModel()->selectedRows())
        highlighted << grid->textMatrix(i.row(), 0);
    EXPECT_EQ(highlighted, QStringList {number});
    EXPECT_EQ(child<QLabel>(&w, "lblMesID")->text(), QStringLiteral("ID: ") + number);
    EXPECT_EQ(child<QLabel>(&w, "lblMesClient")->text(), client);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    BoxAnswerer boxes({forms::vbNo});
    testsupport::pressKey(QStringLiteral("Delete"));
    ASSERT_TRUE(boxes.answered(1));
    EXPECT_EQ(boxes.texts, QStringList {strings::str(815) + QStringLiteral("\r\r(%1) %2").arg(number, client)});
    EXPECT_EQ(storedRows("FrasOUT.mdb", "FrasOut"), 20);
}

// Two clients of 2025 named alike (no NIF tells them apart) that another
// program types in late, with the openings they brought, while 2026's
// customers window is open: 2026 cannot tell which is whom, so the clerk
// types her in. Her name typed key by key and left, the window asks whether
// she is each of them, naming its close; she is both, and the window names
// what 2025 closes her at, in full beside her opening and clear of every
// field, and puts it in her opening; what is saved is all 2026 opens her
// at, once.
TEST_P(RealCurrent, AClientTypedIntoALaterYearIsShownWhatTheYearBeforeClosesHerAt)
{
    VELMORA_ON_REAL_DISPLAY();
    std::filesystem::path y2025;
    ASSERT_NO_FATAL_FAILURE(programOn2026(y2025));
    forms::Form &w = openWindow(shell::Obre_Clients, "frmclients");

    ASSERT_NO_FATAL_FAILURE(namesakesTypedLateInto(y2025));

    auto *nom = child<QLineEdit>(&w, "txtnom");
    auto *saldo = child<QLineEdit>(&w, "txtsaldo");
    auto *shown = child<QLabel>(&w, "lblCierreAnterior");
    BoxAnswerer boxes({forms::vbOK, forms::vbYes, forms::vbYes, forms::vbOK});
    testsupport::pressKey(QStringLiteral("ctrl+a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == nom; }, 3000))
        << boxes.texts.join(QStringLiteral("|")).toStdString();
    testsupport::typeKeys(QStringLiteral("Núria Peña"));
    testsupport::pressKey(QStringLiteral("Tab"));
    // Leaving her name carries 2025's closes first, telling the namesakes.
    ASSERT_TRUE(boxes.answered(1)) << nom->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isVisible(); }, 10000))
        << nom->text().toStdString() << " | " << boxes.texts.join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(nom->text(), QStringLiteral("Núria Peña"));
    EXPECT_EQ(shown->text(),
        strings::str(registers::CarriedOpeningShown).arg(QStringLiteral("2025"), QStringLiteral("1.234,56")));
    EXPECT_EQ(saldo->text(), QStringLiteral("1.234,56"));
    // Read whole where it stands, overlapping no field of the window.
    EXPECT_GE(shown->width(), shown->sizeHint().width());
    const QRect at(shown->mapTo(&w, QPoint(0, 0)), shown->size());
    EXPECT_TRUE(w.rect().contains(at));
    for (QLineEdit *field : w.findChildren<QLineEdit *>()) {
        if (field->isVisible()) {
            EXPECT_FALSE(QRect(field->mapTo(&w, QPoint(0, 0)), field->size()).intersects(at))
                << field->objectName().toStdString();
        }
    }

    testsupport::pressKey(QStringLiteral("KP_Add"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !nom->isEnabled(); }, 3000));
    dao::Database gest = dao::Database::open(company.companyDir() / "2026" / "gest.mdb");
    EXPECT_EQ(gest.scalar(QStringLiteral("SELECT count(*) FROM Clients WHERE nom = ?"), {QStringLiteral("Núria Peña")})
                  .toLong(),
        1);
    EXPECT_EQ(gest.scalar(QStringLiteral("SELECT saldo FROM Clients WHERE nom = ?"), {QStringLiteral("Núria Peña")})
                  .toCurrency(),
        Currency::parse(QStringLiteral("1234,56")));
    // Before she was typed, the window told what 2026 could not give anyone,
    // by name, then asked about each of them.
    ASSERT_TRUE(boxes.answered(4));
    EXPECT_TRUE(
        boxes.texts[0].contains(QStringLiteral("Núria Peña")) && boxes.texts[0].contains(QStringLiteral("NURIA PEÑA")))
        << boxes.texts[0].toStdString();
    for (const int asked : {1, 2}) {
        EXPECT_TRUE(boxes.texts[asked].contains(QStringLiteral("1.000,00"))
            && boxes.texts[asked].contains(QStringLiteral("234,56")))
            << boxes.texts[asked].toStdString();
    }
}

// The same two clients: the clerk types Núria Peña and says only the first
// close is hers. The other stays apart, and NURIA PEÑA, typed next, is
// offered it; asked whether she is another client than Núria Peña, Yes
// saves her at it. Each opens at her own close, and nothing is left unplaced.
TEST_P(RealCurrent, ACloseTheClerkSaysIsNotHersWaitsForTheClientItIs)
{
    VELMORA_ON_REAL_DISPLAY();
    std::filesystem::path y2025;
    ASSERT_NO_FATAL_FAILURE(programOn2026(y2025));
    forms::Form &w = openWindow(shell::Obre_Clients, "frmclients");
    const QString first = QStringLiteral("Núria Peña"), second = QStringLiteral("NURIA PEÑA");
    ASSERT_NO_FATAL_FAILURE(namesakesTypedLateInto(y2025));
    auto *nom = child<QLineEdit>(&w, "txtnom");
    auto *saldo = child<QLineEdit>(&w, "txtsaldo");
    auto *shown = child<QLabel>(&w, "lblCierreAnterior");
    const auto typed = [&](const QString &name) { newClientTyped(nom, name); };
    const auto saved = [&](BoxAnswerer &boxes, int n) { savedByPlus(nom, boxes, n); };
    {
        // Told of the namesakes, asked of each close: hers, not hers; saved.
        BoxAnswerer boxes({forms::vbOK, forms::vbYes, forms::vbNo, forms::vbOK});
        ASSERT_NO_FATAL_FAILURE(typed(first));
        ASSERT_TRUE(boxes.answered(3)) << boxes.texts.join(QStringLiteral("|")).toStdString();
        EXPECT_TRUE(boxes.texts[1].contains(QStringLiteral("1.000,00"))) << boxes.texts[1].toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isVisible(); }, 10000));
        EXPECT_EQ(saldo->text(), QStringLiteral("1.000,00"));
        ASSERT_NO_FATAL_FAILURE(saved(boxes, 4));
    }
    {
        // Offered the close she was not, asked whether she is another client: yes.
        BoxAnswerer boxes({forms::vbYes, forms::vbOK});
        ASSERT_NO_FATAL_FAILURE(typed(second));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return shown->isVisible() && saldo->text() == QStringLiteral("234,56"); }, 10000))
            << saldo->text().toStdString() << " | " << boxes.texts.join(QStringLiteral("|")).toStdString();
        EXPECT_EQ(shown->text(),
            strings::str(registers::CarriedOpeningShown).arg(QStringLiteral("2025"), QStringLiteral("234,56")));
        ASSERT_NO_FATAL_FAILURE(saved(boxes, 2));
        EXPECT_TRUE(boxes.texts[0].contains(first) && boxes.texts[0].contains(second)) << boxes.texts[0].toStdString();
    }
    dao::Database gest = dao::Database::open(company.companyDir() / "2026" / "gest.mdb");
    for (const auto &[name, opening] : {std::pair {first, "1000"}, {second, "234,56"}})
        EXPECT_EQ(gest.scalar(QStringLiteral("SELECT saldo FROM Clients WHERE nom = ?"), {name}).toCurrency(),
            Currency::parse(QString::fromUtf8(opening)))
            << name.toStdString();
    EXPECT_EQ(gest.scalar(QStringLiteral("SELECT count(*) FROM Clients")).toLong(), 2);
    store::YearContext ctx = store::YearContext::forYear(company.companyDir() / "2026");
    EXPECT_EQ(shell::unplacedNotice(ctx, shell::PartyKind::Client), QString());
}

// Fault on a real display: a client 2025 holds and 2026 did not, typed into
// 2026's customers window; on leaving her name the carry took her into 2026
// and told it, but the form stayed a new, empty record, the list did not
// show her, and the save was refused for her name. Her name typed key by
// key and left, and the box answered, the window shows her record with her
// opening, her line chosen, and says so; the keyboard is back in the search
// box, whose Enter takes her record to be changed.
TEST_P(RealCurrent, AClientTakenInWhileBeingTypedIsShownWithHerOpening)
{
    VELMORA_ON_REAL_DISPLAY();
    std::filesystem::path y2025;
    ASSERT_NO_FATAL_FAILURE(programOn2026(y2025));
    forms::Form &w = openWindow(shell::Obre_Clients, "frmclients");

    const QString name = QStringLiteral("Montserrat Giró");
    testsupport::addCustomer(y2025, {.nom = name, .saldo = Currency::parse(QStringLiteral("60,10"))});
    {
        dao::Database cartera = dao::Database::open(company.companyFile("cartera.mdb"));
        store::noteClosesMoved(cartera, QStringLiteral("main"), store::InvoiceSide::Issued, QStringLiteral("2025"));
    }
    auto *nom = child<QLineEdit>(&w, "txtnom");
    auto *list = child<forms::ListBox>(&w, "ListClients");
    BoxAnswerer boxes({forms::vbOK});
    testsupport::pressKey(QStringLiteral("ctrl+a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == nom; }, 3000));
    testsupport::typeKeys(name);
    testsupport::pressKey(QStringLiteral("Tab"));
    ASSERT_TRUE(boxes.answered(1)) << nom->text().toStdString();

    EXPECT_TRUE(boxes.texts[0].endsWith(strings::str(registers::takenInShownMessage(registers::PartyKind::Customer))
                                            .arg(name, QStringLiteral("60,10"))))
        << boxes.texts[0].toStdString();
    EXPECT_FALSE(nom->isEnabled());
    EXPECT_EQ(nom->text(), name);
    EXPECT_EQ(child<QLineEdit>(&w, "txtsaldo")->text(), QStringLiteral("60,10"));
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_TRUE(list->currentItem()->isSelected());
    EXPECT_EQ(list->currentItem()->text(), name.toUpper());
    auto *search = child<QLineEdit>(&w, "txtBuscaNom");
    EXPECT_EQ(QApplication::focusWidget(), search);

    testsupport::pressKey(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == nom; }, 3000));
    EXPECT_EQ(nom->text(), name);
    testsupport::pressKey(QStringLiteral("KP_Add"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !nom->isEnabled(); }, 3000));
    // Saved, with what it wrote and its copies of her name.
    ASSERT_TRUE(boxes.answered(4));
    dao::Database gest = dao::Database::open(company.companyDir() / "2026" / "gest.mdb");
    EXPECT_EQ(gest.scalar(QStringLiteral("SELECT count(*) FROM Clients WHERE nom = ?"), {name}).toLong(), 1);
    EXPECT_EQ(gest.scalar(QStringLiteral("SELECT saldo FROM Clients WHERE nom = ?"), {name}).toCurrency(),
        Currency::parse(QStringLiteral("60,10")));
}

// Fault on a real display: 2025 has clients "Joan Puig" (100) and "Joan
// Puig." (200); the clerk typed Joan Puig into 2026, said the 100 was not
// hers and the 200 was. Typing "JOAN PUIG" next she was offered the 100 and
// asked whether she was another client, "Yes: saved as typed"; Yes gave
// "Alta imposible, el nombre ya existe.", nothing said of what to type, and
// the 100 stayed unplaced. Her name left, the window says, before any
// question, that the register has it, naming Joan Puig; the keyboard back
// in her name, the rest of it typed, she is saved at the 100, and 2025's
// closes are all placed.
TEST_P(RealCurrent, AClientWhoseNameTheRegisterHasIsToldBeforeAnyQuestionAndTakesTheCloseTypedOtherwise)
{
    VELMORA_ON_REAL_DISPLAY();
    std::filesystem::path y2025;
    ASSERT_NO_FATAL_FAILURE(programOn2026(y2025));
    forms::Form &w = openWindow(shell::Obre_Clients, "frmclients");
    for (const auto &[nom, saldo] : {std::pair {"Joan Puig", "100"}, {"Joan Puig.", "200"}})
        testsupport::addCustomer(y2025, {.nom = QLatin1String(nom), .saldo = Currency::parse(QLatin1String(saldo))});
    {
        dao::Database cartera = dao::Database::open(company.companyFile("cartera.mdb"));
        store::noteClosesMoved(cartera, QStringLiteral("main"), store::InvoiceSide::Issued, QStringLiteral("2025"));
    }
    auto *nom = child<QLineEdit>(&w, "txtnom");
    auto *saldo = child<QLineEdit>(&w, "txtsaldo");
    auto *shown = child<QLabel>(&w, "lblCierreAnterior");
    const auto typed = [&](const QString &name) { newClientTyped(nom, name); };
    const auto saved = [&](BoxAnswerer &boxes, int n) { savedByPlus(nom, boxes, n); };
    dao::Database gest = dao::Database::open(company.companyDir() / "2026" / "gest.mdb");
    const auto opening = [&](const QString &name) {
        return gest.scalar(QStringLiteral("SELECT saldo FROM Clients WHERE nom = ?"), {name}).toCurrency();
    };
    {
        // Told of the namesakes; the 100 not hers, the 200 hers; saved.
        BoxAnswerer boxes({forms::vbOK, forms::vbNo, forms::vbYes, forms::vbOK});
        ASSERT_NO_FATAL_FAILURE(typed(QStringLiteral("Joan Puig")));
        ASSERT_TRUE(boxes.answered(3)) << boxes.texts.join(QStringLiteral("|")).toStdString();
        ASSERT_NO_FATAL_FAILURE(saved(boxes, 4));
        ASSERT_EQ(opening(QStringLiteral("Joan Puig")), Currency::fromUnits(200));
    }
    const qint64 hers = gest.scalar(QStringLiteral("SELECT client FROM Clients WHERE nom = 'Joan Puig'")).toLong();
    {
        // Told the 100 waits for her, then that the name is Joan Puig's: no question.
        BoxAnswerer boxes({forms::vbOK, forms::vbOK});
        ASSERT_NO_FATAL_FAILURE(typed(QStringLiteral("JOAN PUIG")));
        ASSERT_TRUE(boxes.answered(2)) << boxes.texts.join(QStringLiteral("|")).toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("100,00"))) << boxes.texts[0].toStdString();
        EXPECT_EQ(boxes.texts[1],
            strings::str(6843) + QStringLiteral("\n\n")
                + strings::str(registers::nameTakenMessage(registers::PartyKind::Customer))
                      .arg(QStringLiteral("Joan Puig"), QString::number(hers))
                + QStringLiteral("\n\n")
                + strings::str(registers::OfferedKept).arg(QStringLiteral("2025"), QStringLiteral("100,00")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == nom; }, 3000));
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(saldo->text(), QStringLiteral("100,00"));

        // The rest of her name typed where the keyboard is, and saved.
        testsupport::typeKeys(QStringLiteral(" i Serra"));
        testsupport::pressKey(QStringLiteral("Tab"));
        QTest::qWait(300);
        EXPECT_EQ(nom->text(), QStringLiteral("JOAN PUIG i Serra"));
        EXPECT_EQ(shown->text(),
            strings::str(registers::CarriedOpeningShown).arg(QStringLiteral("2025"), QStringLiteral("100,00")));
        ASSERT_NO_FATAL_FAILURE(saved(boxes, 3));
        EXPECT_EQ(boxes.texts[2], strings::str(314) + u'1');
    }
    EXPECT_EQ(opening(QStringLiteral("JOAN PUIG i Serra")), Currency::fromUnits(100));
    EXPECT_EQ(opening(QStringLiteral("Joan Puig")), Currency::fromUnits(200));
    EXPECT_EQ(gest.scalar(QStringLiteral("SELECT count(*) FROM Clients")).toLong(), 2);
    const store::YearContext ctx = store::YearContext::forYear(company.companyDir() / "2026");
    EXPECT_EQ(shell::unplacedNotice(ctx, shell::PartyKind::Client), QString());
}

// Fault on a real display: in a year kept in pesetas, an opening typed
// "205.400", as the clerk writes two hundred and five thousand four
// hundred, became 205,4 pesetas, nothing said. The save refuses it, naming
// the amount as it would be read, and the keys stay in the field; typed
// whole, it is saved as the pesetas typed.
TEST_P(RealCurrent, APesetaOpeningTypedWithAFractionIsRefusedAndTypedWholeIsSaved)
{
    VELMORA_ON_REAL_DISPLAY();
    testsupport::CompanyOptions o = options();
    o.year = QStringLiteral("2001");
    o.newYear.currency = QStringLiteral("Ptes.");
    buildProgram(o);
    openListedYear(0);
    shell::app().ui.SeparadorDecimal = 44; // the point key types the decimal comma, as the program ships
    forms::Form &w = openWindow(shell::Obre_Clients, "frmclients");
    auto *nom = child<QLineEdit>(&w, "txtnom");
    auto *saldo = child<QLineEdit>(&w, "txtsaldo");
    ASSERT_NO_FATAL_FAILURE(newClientTyped(nom, QStringLiteral("Núria Peña")));
    testsupport::clickAt(saldo, saldo->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == saldo; }, 3000));
    testsupport::typeKeys(QStringLiteral("205.400"));
    dao::Database gest = dao::Database::open(company.yearDir() / "gest.mdb");
    const auto stored = [&] { return gest.scalar(QStringLiteral("SELECT count(*) FROM Clients")).toLong(); };
    {
        BoxAnswerer boxes({forms::vbOK});
        testsupport::pressKey(QStringLiteral("KP_Add"));
        ASSERT_TRUE(boxes.answered(1));
        EXPECT_EQ(boxes.texts[0],
            strings::str(shell::FractionInWholeUnits).arg(QStringLiteral("205,400"), QStringLiteral("205,4")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == saldo; }, 3000));
        EXPECT_EQ(saldo->text(), QStringLiteral("205,400"));
        EXPECT_EQ(stored(), 0);
    }
    testsupport::pressKey(QStringLiteral("End"));
    for (int i = 0; i < 7; ++i)
        testsupport::pressKey(QStringLiteral("BackSpace"));
    testsupport::typeKeys(QStringLiteral("205400"));
    {
        BoxAnswerer boxes({forms::vbOK});
        ASSERT_NO_FATAL_FAILURE(savedByPlus(nom, boxes, 1));
        EXPECT_EQ(boxes.texts[0], strings::str(314) + u'1');
    }
    EXPECT_EQ(gest.scalar(QStringLiteral("SELECT saldo FROM Clients WHERE nom = ?"), {QStringLiteral("Núria Peña")})
                  .toCurrency(),
        Currency::fromUnits(205400));
}

// Fault on a real display: a notice about 2027's openings (here what a
// let-go of 2026 by an older build could not take across), the customers
// window said when the clerk clicked a client, not when it opened: the box took the
// keyboard midway, and what she clicked and typed next was lost. The word
// is said once as the window opens; a click then shows the client, and the
// keys after it land in the list and the field.
TEST_P(RealCurrent, AMoveNoCarryCouldTakeAcrossIsSaidAsTheWindowOpensAndNoClickIsLost)
{
    VELMORA_ON_REAL_DISPLAY();
    testsupport::CompanyOptions o = options();
    o.year = QStringLiteral("2025");
    buildProgram(o);
    const std::filesystem::path companyDir = company.companyDir(), y2025 = company.yearDir();
    testsupport::addCustomer(y2025, {.nom = QStringLiteral("Abad")});
    testsupport::addCustomer(y2025, {.nom = QStringLiteral("Peña"), .NIF = QStringLiteral("B-12345674")});
    company.openAnotherYear(QStringLiteral("2026"));
    company.openAnotherYear(QStringLiteral("2027"));
    // What a let-go of 2026 by an older build could not take across: Peña's
    // close of 2025, told until placed.
    {
        dao::Database record = dao::Database::open(company.companyFile("cartera.mdb"));
        testsupport::writeByHand(record, [&] {
            shell::keepUnplacedMoves(record, QStringLiteral("main"),
                {{QStringLiteral("2027"), QStringLiteral("2025"), QStringLiteral("2026"), store::InvoiceSide::Issued, 2,
                    2, QStringLiteral("Peña"), QStringLiteral("B-12345674"), Currency::fromUnits(250)}});
        });
    }
    // The year's opening says it of its own, before any window is open.
    BoxAnswerer boxes;
    openListedYear(2);
    ASSERT_EQ(shell::app().year.Exercici, QStringLiteral("2027"));
    const int atOpening = static_cast<int>(boxes.texts.size());
    forms::Form &w = openWindow(shell::Obre_Clients, "frmclients");
    ASSERT_TRUE(boxes.answered(atOpening + 1));
    EXPECT_EQ(boxes.texts.mid(atOpening), shell::olderRecordNotice(companyDir, QStringLiteral("2027")));

    auto *list = child<forms::ListBox>(&w, "ListClients");
    auto *nom = child<QLineEdit>(&w, "txtnom");
    testsupport::clickAt(list->viewport(), list->visualItemRect(list->item(1)).center());
    testsupport::pressKey(QStringLiteral("Up"));
    testsupport::pressKey(QStringLiteral("Return"));
    testsupport::pressKey(QStringLiteral("End"));
    testsupport::typeKeys(QStringLiteral(" i Fills"));
    QTest::qWait(300);
    EXPECT_EQ(nom->text(), QStringLiteral("Abad i Fills"));
    EXPECT_EQ(QApplication::focusWidget(), nom);
    EXPECT_EQ(boxes.texts.size(), atOpening + 1) << boxes.texts.join(QStringLiteral("|")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, RealCurrent, testing::Values("esp", "cat"),
    [](const testing::TestParamInfo<const char *> &language) { return std::string(language.param); });

} // namespace
