// The portfolio overview window, headless: its tabs, party lists, order and
// totals, the removal of a receipt, the print and a portfolio that cannot be read.
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/tab_strip.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/help.h"
#include "shell/common/window_registry.h"
#include "shell/main_window/menus.h"
#include "shell/settings/report_setup.h"
#include "treasury/FormCarteraPagar.h"
#include "treasury/FormCarteraRecibos.h"
#include "treasury/portfolio_overview.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/treasury.h"
#include "treasury/window_parts.h"
#include "treasury_fixture.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <filesystem>

namespace {

using namespace treasurytest;
using forms::test::MsgBoxRecorder;
using strings::str;
using treasury::FormCarteraRecibos;

// Fixture of the overview tests. Bosch and Alba become clients 1 and 2, Muñoz and Duran suppliers
// 1 and 2, so alphabetical order is the reverse of the numbers and a position in a list cannot
// pass for an id. A test adds receipts with row(), opens the window and reads what it shows
// through the helpers. Printed documents land in previews, and hasPrinter plays the printer.
class OverviewWindow : public WindowTest<TreasuryTest> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        report::Crystal &control = shell::crystal();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        // Documents are kept instead of shown, so a test can count them and read their text; the
        // shared pointer keeps a document alive after printing ends.
        control.setPreviewHandler([this](std::shared_ptr<const report::Document> doc, const QString &title) {
            previews.push_back({std::move(doc), title});
        });
        // The flag is read at the moment of the call, so a test can take the printer away while
        // the window is open.
        shell::installPrinterCheck([this] { return hasPrinter; });
        for (const char *name : {"Bosch", "Alba"}) { // clients 1 and 2
            testsupport::Customer c;
            c.nom = QString::fromLatin1(name);
            testsupport::addCustomer(yearDir(), c);
        }
        testsupport::Supplier s; // supplier 1
        s.nom = QStringLiteral("Muñoz");
        testsupport::addSupplier(yearDir(), s);
        s.nom = QStringLiteral("Duran"); // supplier 2
        testsupport::addSupplier(yearDir(), s);
    }
    void TearDown() override
    {
        // The report control is shared and its handler points at this fixture, so the handler must
        // go before the fixture does.
        shell::crystal().setPreviewHandler({});
        WindowTest::TearDown();
    }

    // Stores one receipt and returns its id. "Out" is a client's receipt and "In" a supplier's,
    // and {} as due date means none. Invoices are named in the order of the calls, from F-1. The
    // amount already paid goes into Pendiente, so what is still owed is Total less Pendiente: 100
    // with 40 paid counts as 60.
    qint32 row(const char *in_out, qint32 party, Date data, Date due, const char *total, const char *paid = "0")
    {
        testsupport::PortfolioRow r;
        r.In_Out = QLatin1String(in_out);
        (r.In_Out == QLatin1String("Out") ? r.cliente : r.proveedor) = party;
        r.data = data;
        r.Vencimiento = due;
        r.Factura = QStringLiteral("F-%1").arg(++invoices);
        r.Total = amount(total);
        r.Pendiente = amount(paid);
        return testsupport::addPortfolioRow(yearDir(), r);
    }
    FormCarteraRecibos &open() { return WindowTest::open<FormCarteraRecibos>(); }
    // As when the user comes back from another window.
    void reactivate(FormCarteraRecibos &w)
    {
        // The other window must really become active first; otherwise showing w would bring no new
        // activation, and the activation is what makes it read the portfolio again.
        forms::form<treasury::FormCarteraPagar>().showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&forms::form<treasury::FormCarteraPagar>()));
        w.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Column 0 holds the id and row 0 the headings, hence the start at 1; a grid without receipts
    // gives an empty list.
    static QList<qint32> ids(const forms::FlexGrid *g)
    {
        QList<qint32> out;
        for (int r = 1; r < g->rowCount(); ++r)
            out << g->textMatrix(r, 0).toInt();
        return out;
    }
    // Tabs count from 1: 1 is the clients, 2 the suppliers.
    static int tab(FormCarteraRecibos &w) { return tabStripOf(w, "TabStrip1")->selectedItem().index; }
    // To collect, to pay, and the first less the second, as the formatted text of the boxes.
    static QStringList totals(const FormCarteraRecibos &w)
    {
        return {editOf(w, "txtCobrar")->text(), editOf(w, "txtPagar")->text(), editOf(w, "txtTotal")->text()};
    }

    struct Preview {
        std::shared_ptr<const report::Document> doc;
        QString title;
    };
    std::vector<Preview> previews;
    bool hasPrinter = true;
    int invoices = 0;
};

// The steps build on each other: tab, order and grouping set in one are still in force in the
// next, so they cannot be reordered freely.
TEST_F(OverviewWindow, TabsPartiesAndOrder)
{
    const qint32 c1 = row("Out", 1, Date(2008, 5, 1), Date(2008, 6, 1), "100", "40");
    const qint32 c2 = row("Out", 2, Date(2008, 3, 1), Date(2008, 9, 1), "50");
    const qint32 c3 = row("Out", 1, Date(2008, 4, 1), {}, "10");
    const qint32 p1 = row("In", 1, Date(2008, 2, 1), {}, "30");
    const qint32 p2 = row("In", 2, Date(2008, 1, 1), {}, "5");
    FormCarteraRecibos &w = open();
    EXPECT_EQ(w.windowTitle(), str(6680));
    EXPECT_EQ(tab(w), 1);
    EXPECT_TRUE(optionOf(w, "OpFecha")->isChecked());
    EXPECT_FALSE(checkOf(w, "OpGrupo")->isChecked());
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(0, 3), QStringLiteral("CLIENTES"));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(0, 6), QStringLiteral("A CUENTA"));
    // By invoice date, oldest first: 1 March, 1 April, 1 May.
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), (QList<qint32> {c2, c3, c1}));
    EXPECT_EQ(gridOf(w, "DbGrid1")->currentRow(), 1);
    const forms::FlexGrid *grid = gridOf(w, "DbGrid1");
    const QStringList line {grid->textMatrix(3, 1), grid->textMatrix(3, 2), grid->textMatrix(3, 3),
        grid->textMatrix(3, 4), grid->textMatrix(3, 5), grid->textMatrix(3, 6)};
    EXPECT_EQ(line,
        (QStringList {QStringLiteral("01/05/2008"), QStringLiteral("01/06/2008"), QStringLiteral("Bosch"),
            QStringLiteral("F-1"), QStringLiteral("100,00"), QStringLiteral("40,00")}));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(2, 2), QString());
    // Clients owe 60 + 50 + 10 = 120, suppliers are owed 30 + 5 = 35, and the difference is 85.
    EXPECT_EQ(totals(w), (QStringList {QStringLiteral("120,00"), QStringLiteral("35,00"), QStringLiteral("85,00")}));
    ASSERT_EQ(comboOf(w, "CmbClients")->count(), 2);
    // Names are listed in capitals and by alphabet, so position 0 is client 2 and position 1 is
    // client 1.
    EXPECT_EQ(comboOf(w, "CmbClients")->itemText(0), QStringLiteral("ALBA"));
    EXPECT_EQ(comboOf(w, "CmbProveidors")->itemText(1), QStringLiteral("MUÑOZ"));

    // A supplier picked on the clients' tab shows that supplier's payables.
    comboOf(w, "CmbProveidors")->setCurrentIndex(1); // Muñoz, supplier 1
    EXPECT_EQ(tab(w), 2);
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(0, 3), QStringLiteral("PROVEEDORES"));
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), QList<qint32> {p1});
    EXPECT_EQ(totals(w)[2], QStringLiteral("85,00")); // totals follow no filter
    // This button drops the supplier chosen and leaves the tab alone; p2 comes first by its
    // earlier date.
    pictureOf(w, "Toolbar2")->click();
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), (QList<qint32> {p2, p1}));
    EXPECT_EQ(tab(w), 2);

    // A client picked goes back to tab 1; on tab 1 already, it narrows the list.
    comboOf(w, "CmbClients")->setCurrentIndex(1); // Bosch, client 1
    EXPECT_EQ(tab(w), 1);
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), (QList<qint32> {c3, c1}));
    comboOf(w, "CmbClients")->setCurrentIndex(0); // Alba
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), QList<qint32> {c2});
    pictureOf(w, "Toolbar1")->click();
    EXPECT_EQ(comboOf(w, "CmbClients")->currentIndex(), -1);
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), (QList<qint32> {c2, c3, c1}));

    // By due date, rows without one first.
    optionOf(w, "OpVencimiento")->click();
    // c3 has no due date, c1 falls due on 1 June and c2 on 1 September.
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), (QList<qint32> {c3, c1, c2}));

    // Coming back clears the party choices and keeps tab, order and grouping.
    checkOf(w, "OpGrupo")->setChecked(true);
    tabStripOf(w, "TabStrip1")->setSelectedItem(2);
    comboOf(w, "CmbProveidors")->setCurrentIndex(0);
    // Stored while the window is open, so it can appear only if coming back reads the portfolio
    // again.
    const qint32 later = row("In", 1, Date(2008, 7, 1), {}, "1");
    reactivate(w);
    EXPECT_EQ(comboOf(w, "CmbProveidors")->currentIndex(), -1);
    EXPECT_EQ(tab(w), 2);
    EXPECT_TRUE(optionOf(w, "OpVencimiento")->isChecked());
    EXPECT_TRUE(checkOf(w, "OpGrupo")->isChecked());
    // None of the three has a due date, so they come in the order they were stored, though p2 has
    // the earliest invoice date. Ticking the grouping does not bring the two of supplier 1
    // together.
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), (QList<qint32> {p1, p2, later}));

    // Escape hides it; the menu opens it again as it was.
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_F1);
    EXPECT_EQ(helpPages, QStringList {QUrl(shell::helpPage(QStringLiteral("Cartera"))).fileName()});
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // The menu routine finds the window through the registry, which is filled for this one call
    // and emptied straight after.
    treasury::registerWindows();
    shell::Obre_CarteraRecibos();
    shell::clearWindowRegistry();
    // The same window object proves that Escape hid it without unloading it, which is how tab and
    // order survive.
    EXPECT_EQ(forms::loadedForm<FormCarteraRecibos>(), &w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(tab(w), 2);
    EXPECT_TRUE(optionOf(w, "OpVencimiento")->isChecked());
}

TEST_F(OverviewWindow, RemovingAReceipt)
{
    const qint32 a = row("Out", 1, Date(2008, 1, 1), Date(2008, 2, 1), "100");
    const qint32 b = row("Out", 1, Date(2008, 2, 1), {}, "1234,5", "34,5");
    const qint32 c = row("Out", 2, Date(2008, 3, 1), {}, "7");
    // b sits in a draft when it is removed, so the removal has to cope with a staged receipt too.
    treasury::stageRow(ctx(), b, Currency());
    FormCarteraRecibos &w = open();
    MsgBoxRecorder messages;

    // The header row is never a receipt.
    gridOf(w, "DbGrid1")->setRow(0);
    buttonOf(w, "btnQuitar")->click();
    EXPECT_TRUE(messages.messages().empty());

    gridOf(w, "DbGrid1")->setRow(2);
    // Answers are queued before the click, because the box is answered while the click is still
    // being handled.
    messages.answer(forms::vbNo);
    buttonOf(w, "btnQuitar")->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    // The question names the id, the invoice and the full total of 1.234,50; the 34,50 already
    // paid is not taken off.
    EXPECT_EQ(
        messages.texts().front(), str(6686) + QStringLiteral("\n\n(%1) \n Factura: F-2\n Total: 1.234,50").arg(b));
    EXPECT_EQ(messages.messages().front().style, forms::vbYesNo + forms::vbQuestion);
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), (QList<qint32> {a, b, c}));

    // Yes, by the Delete key: the row that followed is current at the same place.
    messages.clear();
    messages.answer(forms::vbYes);
    gridOf(w, "DbGrid1")->setFocus();
    // The current row is still 2 after the No, so the key acts on b as the button did.
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Delete);
    EXPECT_EQ(messages.messages().size(), 1u);
    // An empty text from staging() means that the receipt is no longer stored.
    EXPECT_EQ(staging(b), "");
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), (QList<qint32> {a, c}));
    // Row 2 now holds c, which moved up; the place is kept, not the receipt.
    EXPECT_EQ(gridOf(w, "DbGrid1")->currentRow(), 2);
    // 100 + 7; the 1200 still owed on b has left the sum.
    EXPECT_EQ(totals(w), (QStringList {QStringLiteral("107,00"), QStringLiteral("0,00"), QStringLiteral("107,00")}));

    // The last row removed: the list ends with the row before.
    messages.answer(forms::vbYes);
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Delete);
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), QList<qint32> {a});

    // An empty side asks nothing.
    tabStripOf(w, "TabStrip1")->setSelectedItem(2);
    ASSERT_EQ(gridOf(w, "DbGrid1")->rowCount(), 1);
    messages.clear();
    buttonOf(w, "btnQuitar")->click();
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Delete);
    EXPECT_TRUE(messages.messages().empty());
    // An answer left in the queue would mean that a question expected above was not asked.
    EXPECT_EQ(messages.pendingAnswers(), 0u);
}

TEST_F(OverviewWindow, ARefusedRemovalIsToldAndTheReceiptStays)
{
    const qint32 a = row("Out", 1, Date(2008, 1, 1), {}, "100");
    // The trigger makes the database itself refuse, so the failure comes after the user has said
    // yes, and a second box follows the question.
    dao::Database::open(cartera()).execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON cartera BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    FormCarteraRecibos &w = open();
    MsgBoxRecorder messages;
    messages.answer(forms::vbYes);
    buttonOf(w, "btnQuitar")->click();
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages().back().style, forms::vbCritical);
    EXPECT_NE(staging(a), "");
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), QList<qint32> {a});
    EXPECT_EQ(totals(w)[0], QStringLiteral("100,00"));
}

// 2008's folder moved by hand while 2009 is open: its receipt stays listed
// and counted, the window says so where the list is, and its removal is
// refused before the question, naming the year and where it was looked for.
TEST_F(OverviewWindow, AReceiptOfAYearAwayIsToldAndStays)
{
    const qint32 a = row("Out", 1, Date(2008, 1, 1), {}, "100");
    // With 2009 open, the receipt belongs to a year other than the one in use, whose folder can
    // then be moved away.
    testCompany.openAnotherYear(QStringLiteral("2009"));
    std::filesystem::rename(testCompany.companyDir() / "2008", testCompany.companyDir() / "2008 copia");
    const QString lookedAt = text::pathText(testCompany.companyDir() / "2008");
    FormCarteraRecibos &w = open();
    EXPECT_EQ(forms::test::child<QLabel>(&w, "lblAway")->text(),
        str(treasury::RowsOfYearAwayKept).arg(QStringLiteral("2008"), lookedAt));
    MsgBoxRecorder messages;
    buttonOf(w, "btnQuitar")->click();
    // No answer was queued: the one box is the refusal itself, not the question.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.texts().back(), str(treasury::RemovalYearAway).arg(QStringLiteral("2008"), lookedAt));
    EXPECT_EQ(messages.messages().back().style, forms::vbCritical);
    EXPECT_NE(staging(a), "");
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), QList<qint32> {a});
    EXPECT_EQ(totals(w)[0], QStringLiteral("100,00"));
}

TEST_F(OverviewWindow, PrintingTheListing)
{
    row("Out", 1, Date(2008, 1, 1), {}, "100");
    row("Out", 2, Date(2008, 2, 1), {}, "250", "50");
    FormCarteraRecibos &w = open();
    // The choice of Alba narrows the screen, not the print: the listing further down must still
    // contain Bosch.
    comboOf(w, "CmbClients")->setCurrentIndex(0); // Alba alone on screen
    MsgBoxRecorder messages;

    messages.answer(forms::vbNo);
    commandOf(w, "Imprimir")->trigger();
    // The question is made of two texts, and the second depends on the tab: 6688 for clients, 6689
    // for suppliers.
    EXPECT_EQ(messages.texts(), QStringList {str(6687) + str(6688)});
    EXPECT_TRUE(previews.empty());
    EXPECT_FALSE(forms::isBusyPointer());

    // Yes: every client's receipts, grouped.
    messages.clear();
    checkOf(w, "OpGrupo")->setChecked(true);
    messages.answer(forms::vbYes);
    commandOf(w, "Imprimir")->trigger();
    EXPECT_EQ(messages.texts(), QStringList {str(6687) + str(6688)});
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].title, str(6680));
    // The template follows the tab and the grouping box: teso_cli_3 here, teso_pro_3 for suppliers
    // further down with the box still ticked.
    EXPECT_EQ(shell::crystal().reportFileName(), QStringLiteral("teso_cli_3"));
    const QString text = previews[0].doc->toText();
    EXPECT_TRUE(text.contains(QStringLiteral("Bosch | 100,00 | 0,00 | 100,00"))) << text.toStdString();
    // Total, paid and still owed: 250 less 50 is 200.
    EXPECT_TRUE(text.contains(QStringLiteral("Alba | 250,00 | 50,00 | 200,00"))) << text.toStdString();
    EXPECT_FALSE(forms::isBusyPointer());

    // No printer: the question, then its message, nothing printed.
    messages.clear();
    hasPrinter = false;
    messages.answer(forms::vbYes);
    commandOf(w, "Imprimir")->trigger();
    EXPECT_EQ(messages.texts(), (QStringList {str(6687) + str(6688), str(6640)}));
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_FALSE(forms::isBusyPointer());

    // A template missing: told, the pointer back, the window usable.
    hasPrinter = true;
    QTemporaryDir empty;
    // An empty folder makes the template impossible to find. The control is shared between tests,
    // and SetUp() sets its folder again for the next one.
    shell::crystal().setTemplateFolder(empty.path().toStdString());
    messages.clear();
    messages.answer(forms::vbYes);
    tabStripOf(w, "TabStrip1")->setSelectedItem(2);
    commandOf(w, "Imprimir")->trigger();
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.texts().front(), str(6687) + str(6689));
    EXPECT_TRUE(messages.texts().back().contains(QStringLiteral("teso_pro_3")))
        << messages.texts().back().toStdString();
    EXPECT_EQ(messages.messages().back().style, forms::vbCritical);
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_FALSE(forms::isBusyPointer());
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(OverviewWindow, UnreadableFilesAreToldOnceAndLeaveTheWindowEmpty)
{
    row("Out", 1, Date(2008, 1, 1), {}, "100");
    // gest is a file of the year and cartera the portfolio itself; losing either must give the
    // same empty window, so both go through the same checks.
    for (const char *file : {"gest", "cartera"}) {
        SCOPED_TRACE(file);
        const std::filesystem::path path = qstrcmp(file, "gest") == 0 ? testCompany.yearFile("gest.mdb") : cartera();
        std::filesystem::rename(path, path.string() + ".away");
        MsgBoxRecorder messages;
        FormCarteraRecibos &w = open();
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages().front().style, forms::vbCritical);
        EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 1);
        EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(0, 0), QStringLiteral("ID"));
        EXPECT_EQ(comboOf(w, "CmbClients")->count(), 0);
        // Blank, not 0,00: a zero would claim that nothing is owed.
        EXPECT_EQ(totals(w), (QStringList {QString(), QString(), QString()}));
        EXPECT_TRUE(w.isEnabled());
        // Back in place, the next activation shows the portfolio.
        std::filesystem::rename(path.string() + ".away", path);
        reactivate(w);
        // The recorder still holds the box from the opening, so 1 means that the activation added
        // none.
        EXPECT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 2);
        EXPECT_EQ(comboOf(w, "CmbClients")->count(), 2);
        w.unloadForm();
        // Deferred deletions wait for an event loop, which does not run here, so they are forced;
        // otherwise the next pass could find the old window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Back from another program that collected one of Bosch's receipts in full
// and another in part, and paid a supplier: the totals and rows show the
// portfolio as it stands, and the side, the client chosen, the row chosen
// (by its row, not its place) and the keyboard stay. A read that fails
// leaves the window as it was and says so in the status bar, no box over
// it. Fault: the overview kept the debts settled elsewhere until it was
// closed and opened.
TEST_F(OverviewWindow, ComingBackShowsThePortfolioAsItStandsKeepingWhatTheUserChose)
{
    const qint32 gone = row("Out", 1, Date(2008, 1, 1), {}, "100");
    const qint32 chosen = row("Out", 1, Date(2008, 2, 1), {}, "50");
    const qint32 part = row("Out", 1, Date(2008, 3, 1), {}, "80");
    row("Out", 2, Date(2008, 4, 1), {}, "7");
    const qint32 paid = row("In", 1, Date(2008, 2, 1), {}, "30");
    FormCarteraRecibos &w = open();
    comboOf(w, "CmbClients")->setCurrentIndex(1); // Bosch
    forms::FlexGrid *grid = gridOf(w, "DbGrid1");
    ASSERT_EQ(ids(grid), (QList<qint32> {gone, chosen, part}));
    // Row 2 is the receipt named chosen. Once the one above it is settled it becomes row 1, so
    // keeping the place instead of the receipt would select the wrong one.
    grid->setCurrentCell(2, 3);
    grid->setFocus();

    // An empty Currency stages the full amount owed, while 30 is a part of the 80. Staging is just
    // a draft; the posting below settles it.
    treasury::stageRow(ctx(), gone, Currency());
    treasury::stageRow(ctx(), part, amount("30"));
    treasury::stageRow(ctx(), paid, Currency());
    for (treasury::Side side : {treasury::Side::Receivables, treasury::Side::Payables})
        treasury::postDraft(ctx(), {side, 1, Date(2008, 5, 1), QStringLiteral("2008")});
    forms::test::backFromAnotherProgram();

    EXPECT_EQ(ids(grid), (QList<qint32> {chosen, part}));
    EXPECT_EQ(grid->textMatrix(grid->currentRow(), 0), QString::number(chosen));
    EXPECT_EQ(grid->currentColumn(), 3);
    // The partly collected receipt moved up to row 2 and shows its 30 under A CUENTA.
    EXPECT_EQ(grid->textMatrix(2, 6), QStringLiteral("30,00"));
    // 50 + (80 - 30) + 7 = 107. Alba's 7 counts although Bosch is chosen, and the one payable is
    // settled, hence 0,00.
    EXPECT_EQ(totals(w), (QStringList {QStringLiteral("107,00"), QStringLiteral("0,00"), QStringLiteral("107,00")}));
    EXPECT_EQ(comboOf(w, "CmbClients")->currentText(), QStringLiteral("BOSCH"));
    EXPECT_EQ(tab(w), 1);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    const std::filesystem::path path = cartera();
    std::filesystem::rename(path, path.string() + ".away");
    MsgBoxRecorder messages;
    forms::test::backFromAnotherProgram();
    EXPECT_TRUE(messages.texts().isEmpty());
    // The message has a place for details, so the text before its first % sign is compared and the
    // rest is left open.
    EXPECT_TRUE(forms::statusPanels().text(forms::StatusPanels::Status).startsWith(str(9911).section(u'%', 0, 0)));
    // The rows and totals last read stay, whereas a failed first opening leaves them blank.
    EXPECT_EQ(ids(grid), (QList<qint32> {chosen, part}));
    EXPECT_EQ(totals(w)[0], QStringLiteral("107,00"));
    std::filesystem::rename(path.string() + ".away", path);
}

} // namespace
