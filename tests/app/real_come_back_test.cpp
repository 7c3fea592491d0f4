// On a real display, in Spanish and in Catalan, beside another copy of the
// program working on the same company (a child process, through the
// program's own functions): the collections, payments, statement and
// portfolio windows show, as the user comes back to the program from
// another one, what the other copy collected, paid or undid meanwhile,
// keeping the user's choices, what is typed and the row chosen; a line
// staged here that the other copy collected while the user stayed is
// refused at posting, named; and a click highlights the whole row clicked
// in every grid whose keys act on rows. Fault: those windows kept listing a
// debt collected or paid elsewhere until they were closed and opened,
// staging it did nothing and said nothing, and a click framed one cell.
#include "company_steps.h"
#include "real_display_fixture.h"

#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/strings/strings.h"
#include "shell/common/list_fill.h"
#include "shell/common/state.h"
#include "shell/main_window/menus.h"
#include "tests/support/controls.h"
#include "tests/support/real_display.h"
#include "tests/support/test_rows.h"
#include "treasury/FormConsEXTRACTO.h"
#include "treasury/other_movements.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/undo.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using forms::FlexGrid;
using forms::test::child;
using text::Currency;
using text::Date;

class RealComeBack : public apptest::ProgramTest, public testing::WithParamInterface<const char *> {
protected:
    void TearDown() override
    {
        if (m_other.state() != QProcess::NotRunning) {
            m_other.kill();
            m_other.waitForFinished();
        }
        apptest::ProgramTest::TearDown();
    }

    testsupport::CompanyOptions options() const
    {
        testsupport::CompanyOptions o;
        o.language = QLatin1String(GetParam());
        o.treasury = true;
        o.billing = true;
        return o;
    }

    // An invoice of 2008 with its receivable (payable) for its whole total.
    qint32 receivable(qint32 client, const char *factura, int day, qint64 total)
    {
        testsupport::IssuedInvoice inv;
        inv.data = Date(2008, 3, day);
        inv.Client = client;
        inv.TOTAL = Currency::fromUnits(total);
        inv.Descripcio = QLatin1String(factura);
        testsupport::PortfolioRow row;
        row.data = inv.data;
        row.cliente = client;
        row.Factura = inv.Descripcio;
        row.Total = *inv.TOTAL;
        row.FrasOut = testsupport::addIssuedInvoice(company.yearDir(), inv);
        return testsupport::addPortfolioRow(company.yearDir(), row);
    }
    qint32 payable(qint32 supplier, const char *factura, int day, qint64 total)
    {
        testsupport::ReceivedInvoice inv;
        inv.data = Date(2008, 3, day);
        inv.Proveidor = supplier;
        inv.TOTAL = Currency::fromUnits(total);
        inv.descripcio = QLatin1String(factura);
        inv.Pagada = false;
        testsupport::PortfolioRow row;
        row.data = inv.data;
        row.proveedor = supplier;
        row.In_Out = QStringLiteral("In");
        row.Factura = inv.descripcio;
        row.Total = *inv.TOTAL;
        row.FrasIn = testsupport::addReceivedInvoice(company.yearDir(), inv);
        return testsupport::addPortfolioRow(company.yearDir(), row);
    }

    // Another program's window on the display, for the user to go to.
    void startOtherProgram()
    {
        m_other.start(QStringLiteral("xmessage"),
            {QStringLiteral("-name"), QStringLiteral("otro-programa"), QStringLiteral("otro programa")});
        ASSERT_TRUE(m_other.waitForStarted()) << "xmessage did not start";
    }
    // The user goes to the other program's window.
    static void leave()
    {
        testsupport::xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--classname"),
            QStringLiteral("otro-programa"), QStringLiteral("windowactivate"), QStringLiteral("--sync")});
        ASSERT_TRUE(QTest::qWaitFor([] { return qGuiApp->applicationState() != Qt::ApplicationActive; }, 5000));
    }
    // And comes back to the program's window, the window given in front,
    // until that one and every other one given have read again.
    static void comeBack(forms::Form &front, std::initializer_list<forms::Form *> beside = {})
    {
        std::vector<std::unique_ptr<QSignalSpy>> read;
        for (forms::Form *w : beside)
            read.push_back(std::make_unique<QSignalSpy>(w, &forms::Form::readOnComingBack));
        read.push_back(std::make_unique<QSignalSpy>(&front, &forms::Form::readOnComingBack));
        testsupport::xdotool(
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(front.window()->winId())});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::all_of(read.begin(), read.end(), [](const auto &spy) { return !spy->isEmpty(); }); },
            5000))
            << "a window did not read again";
    }
    // The other copy of the program does its step, to its end.
    static void otherCopy(const std::function<void()> &step)
    {
        companysteps::OtherProgram other(step);
        ASSERT_TRUE(other.ready()) << "the other copy's step failed";
        ASSERT_TRUE(other.finish());
    }

    // A left click on a row of a grid, as the user clicks it, and past the
    // wait for a second click.
    static void clickRow(FlexGrid *grid, int row)
    {
        ASSERT_GT(row, 0);
        grid->scrollTo(grid->model()->index(row, 1));
        QTest::qWait(50);
        testsupport::clickAt(grid->viewport(), grid->visualRect(grid->model()->index(row, 1)).center());
        QTest::qWait(QApplication::doubleClickInterval() + 200);
    }
    // The text in column col of the one row highlighted whole; what is
    // highlighted otherwise.
    static QString highlighted(const FlexGrid *grid, int col = 0)
    {
        const QModelIndexList rows = grid->selectionModel()->selectedRows();
        if (rows.size() != 1)
            return QStringLiteral("(%1 rows highlighted whole, %2 cells)")
                .arg(rows.size())
                .arg(grid->selectionModel()->selectedIndexes().size());
        return grid->textMatrix(rows.front().row(), col);
    }
    static int rowOf(const FlexGrid *grid, const QString &text, int col = 0)
    {
        for (int r = 1; r < grid->rowCount(); ++r)
            if (grid->textMatrix(r, col) == text)
                return r;
        return -1;
    }
    static QStringList column(const FlexGrid *grid, int col = 0, int first = 1)
    {
        QStringList out;
        for (int r = first; r < grid->rowCount(); ++r)
            out << grid->textMatrix(r, col);
        return out;
    }
    static void clickButton(QWidget *button) { testsupport::clickAt(button, button->rect().center()); }

    // García owes F-1 and F-2, Peña F-3; Muñoz is owed C-1 and C-2.
    struct Debts {
        qint32 garcia, pena, munoz;
        qint32 first, second, penas, firstPayable, secondPayable;
    };
    Debts debts()
    {
        Debts d {};
        d.garcia = testsupport::addCustomer(company.yearDir(), {.nom = QStringLiteral("García e Hijos")});
        d.pena = testsupport::addCustomer(company.yearDir(), {.nom = QStringLiteral("Peña Hermanos")});
        d.munoz = testsupport::addSupplier(company.yearDir(), {.nom = QStringLiteral("Muñoz")});
        d.first = receivable(d.garcia, "F-1", 1, 100);
        d.second = receivable(d.garcia, "F-2", 2, 50);
        d.penas = receivable(d.pena, "F-3", 3, 70);
        d.firstPayable = payable(d.munoz, "C-1", 4, 80);
        d.secondPayable = payable(d.munoz, "C-2", 5, 30);
        return d;
    }

    // The collections window on García's receivables, the cash account
    // chosen, his F-2 clicked and 20 typed in the amount to collect.
    struct Collections {
        forms::Form *form;
        forms::ComboBox *clients, *accounts;
        FlexGrid *pending;
        QLineEdit *amount;
    };
    Collections collectionsAtWork(const Debts &d)
    {
        Collections c {};
        c.form = &openWindow(shell::Obre_CarteraCobrar, "FormCarteraCobrar");
        c.clients = child<forms::ComboBox>(c.form, "CmbClients");
        c.accounts = child<forms::ComboBox>(c.form, "cmbEntitats");
        c.clients->setCurrentIndex(shell::indexOfKey(c.clients, d.garcia));
        c.accounts->setCurrentIndex(shell::indexOfKey(c.accounts, 1));
        c.pending = child<FlexGrid>(c.form, "DbGrid1");
        EXPECT_EQ(column(c.pending), (QStringList {QString::number(d.first), QString::number(d.second)}));
        clickRow(c.pending, 2);
        c.amount = child<QLineEdit>(c.form, "txtCobrar");
        testsupport::clickAt(c.amount, c.amount->rect().center());
        testsupport::typeKeys(QStringLiteral("20"));
        return c;
    }

    qint32 movementOf(const char *side, qint32 invoice) const
    {
        return static_cast<qint32>(
            dao::Database::open(company.yearDir() / "tesorer.mdb")
                .scalar(
                    QStringLiteral("SELECT max(Id) FROM movimientos WHERE %1 = ?").arg(QLatin1String(side)), {invoice})
                .toLong());
    }

private:
    QProcess m_other;
};

TEST_P(RealComeBack, TheTreasuryWindowsShowWhatTheOtherCopyCollectedPaidAndUndidOnComingBack)
{
    VELMORA_ON_REAL_DISPLAY();
    buildProgram(options());
    const store::YearContext y = company.yearContext();
    const Debts d = debts();
    const auto [garcia, pena, munoz, first, second, penas, firstPayable, secondPayable] = d;
    const auto post = [y](treasury::Side side, int day) {
        return treasury::postDraft(y, {side, 1, Date(2008, 5, day), QStringLiteral("2008")}).posted;
    };
    // The other copy collects (pays) a row in full.
    const auto settles = [&](qint32 row, treasury::Side side, int day) {
        otherCopy([&] {
            treasury::stageRow(y, row, Currency());
            if (post(side, day) != 1)
                throw std::runtime_error("the row was not settled");
        });
    };
    openListedYear(0);
    startOtherProgram();

    // Collections: García's receivables, his second one clicked, an amount typed.
    const auto [collectionsForm, clients, accounts, pending, amountBox] = collectionsAtWork(d);
    forms::Form &collections = *collectionsForm;
    auto *draft = child<FlexGrid>(&collections, "DbGrid2");
    EXPECT_EQ(highlighted(pending), QString::number(second));

    leave();
    settles(first, treasury::Side::Receivables, 2);
    comeBack(collections);
    EXPECT_EQ(column(pending), QStringList {QString::number(second)});
    EXPECT_EQ(highlighted(pending), QString::number(second));
    EXPECT_EQ(amountBox->text(), QStringLiteral("20"));
    EXPECT_EQ(named(QApplication::focusWidget()), named(amountBox));
    EXPECT_EQ(shell::chosenKey(clients), garcia);
    EXPECT_EQ(shell::chosenKey(accounts), 1);

    // F-2 staged with the 20 typed; the other copy posts it while the user
    // stays: the posting here writes nothing and names it.
    auto *stagingBar = child<QToolBar>(&collections, "Toolbar1");
    clickButton(stagingBar->widgetForAction(child<QAction>(stagingBar, "un")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return column(draft) == QStringList {QString::number(second)}; }, 3000));
    otherCopy([&] {
        if (post(treasury::Side::Receivables, 3) != 1)
            throw std::runtime_error("F-2 was not collected in part");
    });
    apptest::BoxAnswerer boxes;
    clickButton(child<QPushButton>(&collections, "btnContabilizar"));
    ASSERT_TRUE(boxes.answered(1));
    EXPECT_EQ(boxes.texts,
        QStringList {strings::str(treasury::DraftChangedHead) + QStringLiteral("\n\n")
            + strings::str(treasury::sideInfo(treasury::Side::Receivables).postedLine)
                  .arg(QStringLiteral("F-2"), QString::fromUtf8("García e Hijos"), QStringLiteral("20,00"),
                      strings::str(treasury::sideInfo(treasury::Side::Receivables).postedInPart))
            + QStringLiteral("\n\n") + strings::str(treasury::DraftChangedFoot)});
    EXPECT_TRUE(column(draft).isEmpty());
    EXPECT_EQ(column(pending, 3), QStringList {QStringLiteral("30,00")});
    EXPECT_EQ(storedRows("tesorer.mdb", "movimientos"), 2);

    // Payments: Muñoz's second payable clicked; the other copy pays the first.
    forms::Form &payments = openWindow(shell::Obre_CarteraPagar, "FormCarteraPagar");
    auto *payables = child<FlexGrid>(&payments, "DbGrid1");
    ASSERT_EQ(column(payables), (QStringList {QString::number(firstPayable), QString::number(secondPayable)}));
    clickRow(payables, 2);
    EXPECT_EQ(highlighted(payables), QString::number(secondPayable));
    leave();
    settles(firstPayable, treasury::Side::Payables, 4);
    comeBack(payments);
    EXPECT_EQ(column(payables), QStringList {QString::number(secondPayable)});
    EXPECT_EQ(highlighted(payables), QString::number(secondPayable));

    // The statement of the cash account: the payment clicked; the other copy
    // undoes the collection of F-1, which goes back to the portfolio whole.
    const qint32 collectedFirst = movementOf("FrasOut", 1);
    const qint32 paidFirst = movementOf("FrasIn", 1);
    auto &statement
        = static_cast<treasury::FormConsEXTRACTO &>(openWindow(shell::Obre_ConsExtracto, "FormConsEXTRACTO"));
    auto *cash = child<forms::ComboBox>(&statement, "CmbTesoreria");
    cash->setCurrentIndex(shell::indexOfKey(cash, 1));
    statement.Busca_Registres(QStringLiteral("tesoreria"));
    auto *movements = child<FlexGrid>(&statement, "DbGrid1");
    ASSERT_EQ(column(movements, 0, 2).size(), 3);
    clickRow(movements, rowOf(movements, QString::number(paidFirst)));
    EXPECT_EQ(highlighted(movements), QString::number(paidFirst));
    leave();
    otherCopy([&] {
        treasury::MovementDeletion undo;
        undo.id = collectedFirst;
        undo.receivableBack = true;
        if (!treasury::deleteMovement(y, undo, QStringLiteral("2008")).found)
            throw std::runtime_error("the collection of F-1 was not undone");
    });
    comeBack(statement);
    EXPECT_EQ(rowOf(movements, QString::number(collectedFirst)), -1);
    EXPECT_EQ(column(movements, 0, 2).size(), 2);
    EXPECT_EQ(highlighted(movements), QString::number(paidFirst));

    // The overview: García's F-2 clicked; the other copy collects Peña's F-3.
    forms::Form &overview = openWindow(shell::Obre_CarteraRecibos, "FormCarteraRecibos");
    auto *receipts = child<FlexGrid>(&overview, "DbGrid1");
    ASSERT_EQ(column(receipts, 4), (QStringList {QStringLiteral("F-1"), QStringLiteral("F-2"), QStringLiteral("F-3")}));
    clickRow(receipts, 2);
    EXPECT_EQ(highlighted(receipts, 4), QStringLiteral("F-2"));
    leave();
    settles(penas, treasury::Side::Receivables, 5);
    comeBack(overview);
    EXPECT_EQ(column(receipts, 4), (QStringList {QStringLiteral("F-1"), QStringLiteral("F-2")}));
    EXPECT_EQ(highlighted(receipts, 4), QStringLiteral("F-2"));
    EXPECT_EQ(child<QLineEdit>(&overview, "txtCobrar")->text(), QStringLiteral("130,00"));
}

// The collections, payments and statement windows open beside the overview
// in front: coming back, each of them shows what the other copy collected,
// paid and undid, its filter, account, amount typed and chosen line kept, and
// none of them is activated by it; the collections window's own activation
// afterwards clears its filter and account, as every activation does. Fault:
// only the window in front read again, the others listing a debt settled
// elsewhere until the click that activated them cleared the user's choices.
TEST_P(RealComeBack, EveryTreasuryWindowBesideTheOneInFrontReadsAgainOnComingBack)
{
    VELMORA_ON_REAL_DISPLAY();
    buildProgram(options());
    const store::YearContext y = company.yearContext();
    const Debts d = debts();
    const auto [garcia, pena, munoz, first, second, penas, firstPayable, secondPayable] = d;
    const qint32 angels = testsupport::addSupplier(company.yearDir(), {.nom = QStringLiteral("Àngels Puig")});
    const qint32 angelsPaid = payable(angels, "C-3", 6, 40);
    payable(angels, "C-4", 7, 25);
    const auto settle = [y](qint32 row, treasury::Side side, int day) {
        treasury::stageRow(y, row, Currency());
        if (treasury::postDraft(y, {side, 1, Date(2008, 5, day), QStringLiteral("2008")}).posted != 1)
            throw std::runtime_error("the row was not settled");
    };
    // Peña's F-3 collected and Àngels's C-3 paid before the user starts.
    settle(penas, treasury::Side::Receivables, 1);
    settle(angelsPaid, treasury::Side::Payables, 1);
    const qint32 penasCollection = movementOf("FrasOut", 3);
    const qint32 angelsPayment = movementOf("FrasIn", 3);
    openListedYear(0);
    startOtherProgram();

    // Collections: García's receivables, his F-2 clicked, the cash account chosen, 20 typed.
    const auto [collectionsForm, clients, collectInto, receivables, amountBox] = collectionsAtWork(d);
    forms::Form &collections = *collectionsForm;

    // Payments: Muñoz's payables, his C-2 clicked, the cash account chosen.
    forms::Form &payments = openWindow(shell::Obre_CarteraPagar, "FormCarteraPagar");
    auto *suppliers = child<forms::ComboBox>(&payments, "CmbProveidors");
    auto *payFrom = child<forms::ComboBox>(&payments, "cmbEntitats");
    suppliers->setCurrentIndex(shell::indexOfKey(suppliers, munoz));
    payFrom->setCurrentIndex(shell::indexOfKey(payFrom, 1));
    auto *payables = child<FlexGrid>(&payments, "DbGrid1");
    ASSERT_EQ(column(payables), (QStringList {QString::number(firstPayable), QString::number(secondPayable)}));
    clickRow(payables, 2);

    // The statement of the cash account, Àngels's payment clicked.
    auto &statement
        = static_cast<treasury::FormConsEXTRACTO &>(openWindow(shell::Obre_ConsExtracto, "FormConsEXTRACTO"));
    auto *cash = child<forms::ComboBox>(&statement, "CmbTesoreria");
    cash->setCurrentIndex(shell::indexOfKey(cash, 1));
    statement.Busca_Registres(QStringLiteral("tesoreria"));
    auto *movements = child<FlexGrid>(&statement, "DbGrid1");
    ASSERT_NE(rowOf(movements, QString::number(penasCollection)), -1);
    clickRow(movements, rowOf(movements, QString::number(angelsPayment)));

    // The overview in front, García's F-2 clicked.
    forms::Form &overview = openWindow(shell::Obre_CarteraRecibos, "FormCarteraRecibos");
    auto *receipts = child<FlexGrid>(&overview, "DbGrid1");
    ASSERT_EQ(column(receipts, 4), (QStringList {QStringLiteral("F-1"), QStringLiteral("F-2")}));
    clickRow(receipts, 2);

    // The other copy collects F-1, pays C-1 and undoes Peña's collection.
    leave();
    otherCopy([&] {
        settle(first, treasury::Side::Receivables, 2);
        settle(firstPayable, treasury::Side::Payables, 2);
        treasury::MovementDeletion undo;
        undo.id = penasCollection;
        undo.receivableBack = true;
        if (!treasury::deleteMovement(y, undo, QStringLiteral("2008")).found)
            throw std::runtime_error("Peña's collection was not undone");
    });
    comeBack(overview, {&collections, &payments, &statement});

    EXPECT_EQ(forms::activeForm(), &overview);
    EXPECT_EQ(column(receipts, 4), (QStringList {QStringLiteral("F-2"), QStringLiteral("F-3")}));
    EXPECT_EQ(highlighted(receipts, 4), QStringLiteral("F-2"));

    // Peña's F-3, back in the portfolio, stays out of García's list.
    EXPECT_EQ(column(receivables), QStringList {QString::number(second)});
    EXPECT_EQ(highlighted(receivables), QString::number(second));
    EXPECT_EQ(shell::chosenKey(clients), garcia);
    EXPECT_EQ(shell::chosenKey(collectInto), 1);
    EXPECT_EQ(amountBox->text(), QStringLiteral("20"));

    // Àngels's C-4 stays out of Muñoz's list.
    EXPECT_EQ(column(payables), QStringList {QString::number(secondPayable)});
    EXPECT_EQ(highlighted(payables), QString::number(secondPayable));
    EXPECT_EQ(shell::chosenKey(suppliers), munoz);
    EXPECT_EQ(shell::chosenKey(payFrom), 1);

    EXPECT_EQ(rowOf(movements, QString::number(penasCollection)), -1);
    EXPECT_NE(rowOf(movements, QString::number(movementOf("FrasOut", 1))), -1);
    EXPECT_NE(rowOf(movements, QString::number(movementOf("FrasIn", 1))), -1);
    EXPECT_EQ(highlighted(movements), QString::number(angelsPayment));
    EXPECT_EQ(shell::chosenKey(cash), 1);

    // The collections window made active inside the program: its activation
    // clears the client and the account, lists every client's receivables
    // and keeps the amount typed.
    auto *sub = qobject_cast<QMdiSubWindow *>(collections.frameWidget());
    ASSERT_TRUE(sub);
    sub->mdiArea()->setActiveSubWindow(sub);
    ASSERT_TRUE(QTest::qWaitFor([&] { return forms::activeForm() == &collections; }, 3000));
    EXPECT_EQ(shell::chosenKey(clients), std::nullopt);
    EXPECT_EQ(shell::chosenKey(collectInto), std::nullopt);
    EXPECT_EQ(column(receivables, 2), (QStringList {QStringLiteral("F-2"), QStringLiteral("F-3")}));
    EXPECT_EQ(amountBox->text(), QStringLiteral("20"));
}

// A click on a row of every other grid whose keys act on rows highlights
// that row whole, and it alone: the draft list, the other movements' query,
// the issued invoices' query, the quotations' listing and the billing lines
// of the sales window.
TEST_P(RealComeBack, AClickHighlightsTheWholeRowInEveryGridThatActsOnRows)
{
    VELMORA_ON_REAL_DISPLAY();
    buildProgram(options());
    const store::YearContext y = company.yearContext();
    const qint32 client = testsupport::addCustomer(company.yearDir(), {.nom = QStringLiteral("García e Hijos")});
    for (int i = 1; i <= 3; ++i) {
        treasury::stageRow(y, receivable(client, qPrintable(QStringLiteral("F-%1").arg(i)), i, 10 * i), Currency());
        testsupport::BillingDocument quotation;
        quotation.Client = client;
        quotation.Presupuesto = i;
        quotation.Fecha = Date(2008, 4, i);
        quotation.lines.push_back({});
        testsupport::addBillingDocument(company.yearDir(), quotation);
    }
    dao::Database accounts = dao::Database::open(company.yearDir() / "Comptes.mdb");
    accounts.execute(QStringLiteral("INSERT INTO Otras (Grup, NomGrup, NomCompte) VALUES (170, 'Otras', 'Socios')"));
    const qint32 partners
        = static_cast<qint32>(accounts.scalar(QStringLiteral("SELECT max(Compte) FROM Otras")).toLong());
    for (int i = 1; i <= 3; ++i) {
        treasury::OtherMovement m;
        m.data = Date(2008, 5, i);
        m.concepto = QStringLiteral("Aportación %1").arg(i);
        m.Importe = Currency::fromUnits(i);
        m.cta_entra_tesoreria = 1;
        m.cta_sale_otra = partners;
        treasury::saveOtherMovement(y, m, std::nullopt);
    }
    openListedYear(0);
    // The billing module on for the sales window's billing lines.
    shell::app().company.FacturacioActiva = true;

    const auto sales = [this] {
        forms::Form &w = openWindow(shell::Obre_Vendes, "FormVendes");
        fillEntry(w, QStringLiteral("116,00"));
        testsupport::controls::tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
        for (const char *product : {"Tornillos", "Tuercas", "Arandelas"}) {
            child<QPlainTextEdit>(&w, "txtFacturacionConcepto")->setPlainText(QLatin1String(product));
            child<QLineEdit>(&w, "txtFacturacionCantidad")->setText(QStringLiteral("1"));
            child<QLineEdit>(&w, "txtFacturacionPrecio")->setText(QStringLiteral("10"));
            child<QPushButton>(&w, "btnFacturacionAlta")->click();
        }
        return &w;
    };
    struct Grid {
        const char *what;
        std::function<forms::Form *()> open;
        const char *grid;
    };
    const Grid grids[] = {
        {"the draft list", [this] { return &openWindow(shell::Obre_CarteraCobrar, "FormCarteraCobrar"); }, "DbGrid2"},
        {"the other movements' query", [this] { return &openWindow(shell::Obre_ConsOtros, "FormConsOtros"); },
            "ListRegistres"},
        {"the issued invoices' query", [this] { return &openWindow(shell::Obre_ConsOUT, "FormConsOUT"); }, "DbGrid1"},
        {"the quotations' listing", [this] { return &openWindow(shell::openQuotations, "FormConsDOCS_Pre"); },
            "DbGrid1"},
        {"the billing lines", sales, "GridFacturacion"},
    };
    for (const Grid &g : grids) {
        SCOPED_TRACE(g.what);
        forms::Form *w = g.open();
        ASSERT_TRUE(w);
        auto *grid = child<FlexGrid>(w, g.grid);
        ASSERT_GE(grid->rowCount(), 4) << "rows to click";
        clickRow(grid, 2);
        EXPECT_EQ(grid->currentRow(), 2);
        EXPECT_EQ(highlighted(grid), grid->textMatrix(2, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, RealComeBack, testing::Values("esp", "cat"),
    [](const testing::TestParamInfo<const char *> &language) { return std::string(language.param); });

} // namespace
