// The document listings driven as a user drives them: the list and its
// filters, reopening, deleting, printing and a search that fails.
#include "billing/FormConsDOCS.h"
#include "billing/billing.h"

#include "platform/dao/database.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/text_fit_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "shell/common/help.h"
#include "shell/common/list_fill.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/settings/report_setup.h"
#include "tests/billing/document_list_testing.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace billing;
using text::Date;

namespace {

// Opens the listing windows over a newly built company, drives them with clicks, keys and
// commands, and checks the grid, the message boxes and the rows left in fact.mdb. SetUp replaces
// what would lead out of the window (reopening a document, the preview, the printer check, the
// help page) with lambdas that record into the fixture, and TearDown takes them out again. A test
// calls build() first and open() after it, since build() makes the data and registers the windows
// that open() looks up.
class Listing : public testing::Test {
protected:
    // Widgets need a running application, so it is made sure of before the first test of the
    // suite.
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    void SetUp() override
    {
        // The panels are shared by the whole program. A text left by an earlier test would satisfy
        // the checks that the status is not empty.
        forms::statusPanels().clear();
        shell::registerRoutine(
            shell::routine::ModificaDocument, shell::Routine([this](const QStringList &texts) { reopened << texts; }));
        report::Crystal &control = shell::crystal();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        control.setPreviewHandler([this](std::shared_ptr<const report::Document> doc, const QString &title) {
            previews.push_back({std::move(doc), title});
        });
        // Reads the member at each call, so a test can take the printer away halfway through by
        // setting hasPrinter to false.
        shell::installPrinterCheck([this] { return hasPrinter; });
        // Keeps the file name alone, so the checks do not depend on where the help pages are.
        shell::installUrlOpener([this](const QUrl &url, int) { helpPages << url.fileName(); });
    }

    // The windows go first, while the file and the routines they use still exist, and the company
    // last. The lambdas hold this fixture's address, so they must be taken out before it is
    // destroyed.
    void TearDown() override
    {
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        // Deletions queued with deleteLater normally wait for the event loop, which is not running
        // here. Sending them now destroys the windows before the registries and the company go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms::setBusyPointer(false);
        shell::installPrinterCheck({});
        shell::installUrlOpener({});
        shell::crystal().setPreviewHandler({});
        shell::clearRoutineRegistry();
        shell::clearWindowRegistry();
        forms::statusPanels().clear();
        testCompany.tearDown();
    }

    // Ana's quotations 1 (10 Feb) and 3 (1 Mar), Bea's 2 (5 Jan); a draft of Ana.
    void build(const char *language = "esp")
    {
        testsupport::CompanyOptions o;
        o.billing = true;
        o.language = QLatin1String(language);
        testCompany.build(o);
        // The order fixes the indexes used throughout: clients[0] is Ana and clients[1] is Bea.
        for (const char *name : {"Ana", "Bea"}) {
            testsupport::Customer c;
            c.nom = QString::fromUtf8(name);
            clients.push_back(testsupport::addCustomer(testCompany.yearDir(), c));
        }
        add(1, clients[0], Date(2008, 2, 10));
        add(2, clients[1], Date(2008, 1, 5));
        add(3, clients[0], Date(2008, 3, 1));
        testsupport::BillingDocument draft;
        draft.Client = clients[0];
        draft.Borrador = 9;
        draft.Fecha = Date(2008, 1, 1);
        testsupport::addBillingDocument(testCompany.yearDir(), draft);
        shell::app().ui.PantallesMaximitzades = true;
        // open() dereferences what the registry returns, so it may not be called before this has
        // run.
        registerWindows();
    }

    // Each quotation gets one default line, so the deletion tests have a row in detalle to look
    // for as well as the header.
    qint32 add(qint32 number, qint32 client, Date date)
    {
        testsupport::BillingDocument d;
        d.Client = client;
        d.Presupuesto = number;
        d.Fecha = date;
        d.lines.push_back({});
        return testsupport::addBillingDocument(testCompany.yearDir(), d);
    }

    // The cast is unchecked, so the name must be that of a document listing. Opening a name a
    // second time shows the same window again, which is why tests go on using the control pointers
    // they took before.
    FormConsDOCS &open(const char *name = "FormConsDOCS_Pre")
    {
        auto &w = static_cast<FormConsDOCS &>(*shell::registeredWindow(QLatin1String(name)));
        w.showForm();
        // Key presses and focus checks need the window to be active, and activation arrives later
        // than the call that shows it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    // The texts of one column from top to bottom, leaving out row 0, which holds the headings.
    // Column 0 has the document's id, 1 the date, 2 the client and 3 the number.
    static QStringList column(const FormConsDOCS &w, int col)
    {
        QStringList out;
        const auto *grid = forms::test::child<forms::FlexGrid>(&w, "DbGrid1");
        for (int r = 1; r < grid->rowCount(); ++r)
            out << grid->textMatrix(r, col);
        return out;
    }

    qint64 count(const char *sql)
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("fact.mdb"));
        return db.scalar(QLatin1String(sql)).toLong();
    }

    testsupport::TestCompany testCompany;
    forms::test::MsgBoxRecorder messages;
    std::vector<qint32> clients;
    // One entry per call of the reopening routine, with the texts it was given.
    QList<QStringList> reopened;
    struct Preview {
        std::shared_ptr<const report::Document> doc;
        QString title;
    };
    std::vector<Preview> previews;
    bool hasPrinter = true;
    QStringList helpPages;
};

// The rows come by date and not by number: 2 is of 5 January, 1 of 10 February and 3 of 1 March.
// Ana's draft must not appear among the quotations.
TEST_F(Listing, ShowsTheKindsDocumentsUnderItsHeadings)
{
    build();
    FormConsDOCS &w = open();
    auto *grid = forms::test::child<forms::FlexGrid>(&w, "DbGrid1");
    auto *clientsBox = forms::test::child<forms::ComboBox>(&w, "CmbClients");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("CONSULTA PRESUPUESTOS"));
    EXPECT_EQ(grid->textMatrix(0, 3), QStringLiteral("DOCUMENTO"));
    EXPECT_EQ(grid->cell(0, 2).backColor(), 0x0000C0u);
    EXPECT_EQ(column(w, 2), QStringList({QStringLiteral("Bea"), QStringLiteral("Ana"), QStringLiteral("Ana")}));
    EXPECT_EQ(column(w, 3), QStringList({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(column(w, 1).first(), Date(2008, 1, 5).toDisplay());
    // After a search the heading row is current, so no document is chosen until the user picks
    // one.
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(clientsBox->count(), 2);

    // build() makes no proforma, so this listing is empty: the notice takes the place of the grid.
    FormConsDOCS &pro = open("FormConsDOCS_Pro");
    auto *proGrid = forms::test::child<forms::FlexGrid>(&pro, "DbGrid1");
    auto *proNotice = forms::test::child<QFrame>(&pro, "PanelINF");
    auto *proNoticeText = forms::test::child<QLabel>(&pro, "Label4");
    EXPECT_FALSE(proGrid->isVisible());
    EXPECT_TRUE(proNotice->isVisible());
    EXPECT_EQ(proNoticeText->text(), QStringLiteral("NO SE HAN ENCONTRADO REGISTROS"));
}

// Each change of a filter searches at once, with no command given. Ana has 1 (10 February) and 3
// (1 March); from 20 February only 3 is left, and with an end of 25 February nothing is, so the
// grid hides.
TEST_F(Listing, FiltersSearchAtOnceAndComingBackResetsTheDatesOnly)
{
    build();
    FormConsDOCS &w = open();
    auto *grid = forms::test::child<forms::FlexGrid>(&w, "DbGrid1");
    auto *clientsBox = forms::test::child<forms::ComboBox>(&w, "CmbClients");
    auto *from = forms::test::child<forms::DatePicker>(&w, "Dtdata1");
    auto *to = forms::test::child<forms::DatePicker>(&w, "Dtdata2");
    auto *clearClient = forms::test::child<ClearPicture>(&w, "Toolbar1");
    auto *clearFrom = forms::test::child<ClearPicture>(&w, "Toolbar6");
    auto *clearTo = forms::test::child<ClearPicture>(&w, "Toolbar3");
    clientsBox->setCurrentIndex(clientsBox->findText(QStringLiteral("Ana")));
    EXPECT_EQ(column(w, 3), QStringList({QStringLiteral("1"), QStringLiteral("3")}));
    from->setValue(Date(2008, 2, 20));
    EXPECT_EQ(column(w, 3), QStringList({QStringLiteral("3")}));
    to->setValue(Date(2008, 2, 25));
    EXPECT_FALSE(grid->isVisible());

    // Clearing one filter leaves the others alone. The start goes back to 1 January while the end
    // stays at 25 February, so 1 is listed and 3 is still out.
    QTest::mouseClick(clearFrom, Qt::LeftButton);
    EXPECT_EQ(from->value(), Date(2008, 1, 1));
    EXPECT_EQ(column(w, 3), QStringList({QStringLiteral("1")}));
    QTest::mouseClick(clearTo, Qt::LeftButton);
    EXPECT_EQ(column(w, 3), QStringList({QStringLiteral("1"), QStringLiteral("3")}));
    QTest::mouseClick(clearClient, Qt::LeftButton);
    EXPECT_EQ(clientsBox->currentIndex(), -1);
    EXPECT_EQ(column(w, 3).size(), 3);

    // Away and back: the whole year again, the client kept, a new document seen.
    clientsBox->setCurrentIndex(clientsBox->findText(QStringLiteral("Bea")));
    // A start of 1 June would hide Bea's quotation 2 of 5 January. It shows again further down
    // because opening the window resets the dates.
    from->setValue(Date(2008, 6, 1));
    // Escape hides the window without destroying it, so the client chosen is still there at the
    // next opening.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    add(4, clients[1], Date(2008, 7, 1));
    open();
    EXPECT_EQ(from->value(), Date(2008, 1, 1));
    EXPECT_EQ(clientsBox->currentText(), QStringLiteral("Bea"));
    EXPECT_EQ(column(w, 3), QStringList({QStringLiteral("2"), QStringLiteral("4")}));
}

// Two clients have the same name and the document belongs to the second. A choice kept by its text
// would land on the first one and list nothing.
TEST_F(Listing, TheClientChosenStaysByItsNumberWhenTwoShareAName)
{
    build();
    std::vector<qint32> pena;
    for (int i = 0; i < 2; ++i) {
        testsupport::Customer c;
        c.nom = QStringLiteral("Peña Hermanos");
        pena.push_back(testsupport::addCustomer(testCompany.yearDir(), c));
    }
    add(5, pena[1], Date(2008, 4, 1));
    FormConsDOCS &w = open();
    auto *clientsBox = forms::test::child<forms::ComboBox>(&w, "CmbClients");
    // Chosen by key, because findText would stop at the first of the two equal names.
    clientsBox->setCurrentIndex(shell::indexOfKey(clientsBox, pena[1]));
    EXPECT_EQ(column(w, 3), QStringList {QStringLiteral("5")});

    // Away and back with a client added meanwhile: the list is read again.
    QTest::keyClick(&w, Qt::Key_Escape);
    testsupport::Customer other;
    other.nom = QStringLiteral("Ángel Ruiz");
    testsupport::addCustomer(testCompany.yearDir(), other);
    open();
    // Ana, Bea, the two of equal name and the one just added. A new entry can shift the positions
    // in the list, so the choice has to be found again by its key and not by its index.
    EXPECT_EQ(clientsBox->count(), 5);
    EXPECT_EQ(shell::chosenKey(clientsBox), pena[1]);
    EXPECT_EQ(column(w, 3), QStringList {QStringLiteral("5")});
}

// Back from another program that saved a quotation of Ana's: the listing
// shows it, and the client, the dates and the document chosen stay.
TEST_F(Listing, ComingBackFromAnotherProgramListsWhatItSavedKeepingTheChoices)
{
    build();
    FormConsDOCS &w = open();
    auto *grid = forms::test::child<forms::FlexGrid>(&w, "DbGrid1");
    auto *clientsBox = forms::test::child<forms::ComboBox>(&w, "CmbClients");
    auto *from = forms::test::child<forms::DatePicker>(&w, "Dtdata1");
    clientsBox->setCurrentIndex(clientsBox->findText(QStringLiteral("Ana")));
    // Both of Ana's quotations are later than 1 February, so the list does not change yet, but the
    // date now differs from the default and its survival can be checked.
    from->setValue(Date(2008, 2, 1));
    ASSERT_EQ(column(w, 3), (QStringList {QStringLiteral("1"), QStringLiteral("3")}));
    // Row 2 is quotation 3.
    grid->setCurrentCell(2, 3);

    // Dated 5 February, it comes before the other two and pushes quotation 3 from row 2 to row 3.
    // The current row has to follow the document, not stay at its old position.
    add(4, clients[0], Date(2008, 2, 5));
    // Unlike opening the window again, this return must not reset the dates.
    forms::test::backFromAnotherProgram();
    EXPECT_EQ(column(w, 3), (QStringList {QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(grid->textMatrix(grid->currentRow(), 3), QStringLiteral("3"));
    EXPECT_EQ(clientsBox->currentText(), QStringLiteral("Ana"));
    EXPECT_EQ(from->value(), Date(2008, 2, 1));
}

TEST_F(Listing, ReopensTheDocumentRowInTheKindsArgumentOnly)
{
    build();
    // The routine takes four texts, and position says which of them carries the number for the
    // kind of this window: the first for drafts, the second for quotations.
    struct Case {
        const char *window;
        int position;
    };
    for (const Case &c : {Case {"FormConsDOCS_Bor", 0}, Case {"FormConsDOCS_Pre", 1}}) {
        FormConsDOCS &w = open(c.window);
        auto *grid = forms::test::child<forms::FlexGrid>(&w, "DbGrid1");
        reopened.clear();
        // The heading row is current after a search: nothing is reopened.
        w.runCommand(QStringLiteral("Modificar"));
        // The mouse needs a point on the screen, so the centre of the heading cell is worked out
        // from the grid's own layout.
        const QRect heading = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, heading.center());
        EXPECT_TRUE(reopened.isEmpty()) << c.window;

        // Return and the button act on the current row, so a document row has to be made current;
        // the double click below lands on another column of it.
        grid->setCurrentCell(1, 0);
        const QRect cell = grid->visualRect(grid->model()->index(1, 2));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        w.button(QStringLiteral("Modificar"))->trigger();
        // Four null texts, of which one is filled in. Double click, Return and the button must
        // each give this same list, hence three equal entries.
        QStringList expected(4);
        expected[c.position] = grid->textMatrix(1, 3);
        EXPECT_EQ(reopened, QList<QStringList>({expected, expected, expected})) << c.window;
    }
}

// Asks first, and deletes on Yes alone. The listing is by date, so row 2 is quotation 1.
TEST_F(Listing, DeletesTheCurrentDocumentAfterTheQuestion)
{
    build();
    FormConsDOCS &w = open();
    auto *grid = forms::test::child<forms::FlexGrid>(&w, "DbGrid1");
    // Nothing is asked on the heading row.
    w.runCommand(QStringLiteral("Esborrar"));
    EXPECT_TRUE(messages.messages().empty());

    grid->setCurrentCell(2, 0); // quotation 1, Ana
    const QString id = grid->textMatrix(2, 0);
    // The answer is set before the key press, because the question is asked and answered within
    // it.
    messages.answer(forms::vbNo);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete);
    ASSERT_EQ(messages.messages().size(), 1u);
    // The question names the document by its id from column 0, in parentheses, followed by the
    // client.
    EXPECT_EQ(messages.messages()[0].text, strings::str(815) + QStringLiteral("\r\r(") + id + QStringLiteral(") Ana"));
    EXPECT_EQ(messages.messages()[0].style, forms::vbYesNo + forms::vbQuestion);
    // Still the three quotations and the draft.
    EXPECT_EQ(count("select count(*) from documentos"), 4);

    messages.answer(forms::vbYes);
    // The row is still current after the No, so the button asks about the same quotation. Both its
    // header and its line must go, and the list is read again without it.
    w.button(QStringLiteral("Esborrar"))->trigger();
    EXPECT_EQ(count("select count(*) from documentos where Presupuesto=1"), 0);
    EXPECT_EQ(count("select count(*) from detalle where Presupuesto=1"), 0);
    EXPECT_EQ(count("select count(*) from documentos"), 3);
    EXPECT_EQ(column(w, 3), QStringList({QStringLiteral("2"), QStringLiteral("3")}));

    // An empty list asks nothing.
    messages.clear();
    FormConsDOCS &alb = open("FormConsDOCS_Alb");
    alb.runCommand(QStringLiteral("Esborrar"));
    EXPECT_TRUE(messages.messages().empty());
}

// Whatever window the question's closing made active, the listing comes back
// in front after a deletion, with the focus in its grid.
TEST_F(Listing, AfterADeletionTheListingStaysInFront)
{
    build();
    FormConsDOCS &other = open("FormConsDOCS_Bor");
    FormConsDOCS &w = open();
    auto *grid = forms::test::child<forms::FlexGrid>(&w, "DbGrid1");
    grid->setCurrentCell(1, 0);
    // Brings the drafts' window to the front while the question is open, as a desktop may do when
    // a box closes. The listing then has to take the front back by itself.
    const forms::MsgBoxAnswerer previous = forms::installMsgBoxAnswerer([&other](const QString &, int) {
        other.showForm();
        return forms::vbYes;
    });
    w.runCommand(QStringLiteral("Esborrar"));
    // Put back before the checks: the lambda refers to a local window and must not answer
    // questions after this test.
    forms::installMsgBoxAnswerer(previous);
    EXPECT_EQ(count("select count(*) from documentos where Presupuesto <> 0"), 2);
    EXPECT_EQ(forms::activeForm(), &w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

// The trigger refuses to delete any header. Row 1 is quotation 2, and its line must still be in
// detalle afterwards, so a refused deletion may not leave a header without lines.
TEST_F(Listing, AFailedDeletionSaysWhyAndKeepsTheDocument)
{
    build();
    FormConsDOCS &w = open();
    auto *grid = forms::test::child<forms::FlexGrid>(&w, "DbGrid1");
    {
        dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
        fact.execute(
            QStringLiteral("create trigger keep before delete on documentos begin select raise(abort, 'kept'); end"));
    }
    grid->setCurrentCell(1, 0);
    messages.answer(forms::vbYes);
    w.runCommand(QStringLiteral("Esborrar"));
    // The question and then the error.
    ASSERT_EQ(messages.messages().size(), 2u);
    // The style may carry other flags too, so only the critical ones are compared.
    EXPECT_EQ(messages.messages()[1].style & forms::vbCritical, forms::vbCritical);
    EXPECT_EQ(count("select count(*) from detalle where Presupuesto=2"), 1);
    EXPECT_TRUE(w.isVisible());
}

// The file disappears after a search that worked. The next search must clear the old rows, leaving
// just the heading, and give its reason in the status panel instead of looking like an empty
// result.
TEST_F(Listing, ASearchThatCannotReadTheFileSaysSo)
{
    build();
    FormConsDOCS &w = open();
    auto *grid = forms::test::child<forms::FlexGrid>(&w, "DbGrid1");
    ASSERT_TRUE(grid->isVisible());
    std::filesystem::remove(testCompany.companyFile("fact.mdb"));
    w.runCommand(QStringLiteral("Buscar"));
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_FALSE(billing::FormConsDOCSTesting {w}.lastError().isEmpty());
    EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Status), billing::FormConsDOCSTesting {w}.lastError());
    EXPECT_FALSE(billing::FormConsDOCSTesting {w}.lastError().contains(strings::str(811)));
}

// The client file is gone before the window is first shown, so the failure comes up during
// activation. A box there would activate the window again on closing and could repeat without end,
// so the reason goes to the status panel.
TEST_F(Listing, AnUnreadableClientFileIsToldWithoutABoxAtEachActivation)
{
    build();
    std::filesystem::remove(testCompany.yearFile("gest.mdb"));
    FormConsDOCS &w = open();
    auto *grid = forms::test::child<forms::FlexGrid>(&w, "DbGrid1");
    auto *clientsBox = forms::test::child<forms::ComboBox>(&w, "CmbClients");
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(clientsBox->count(), 0);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_FALSE(forms::statusPanels().text(forms::StatusPanels::Status).isEmpty());
}

// The window is filtered to Ana, and then a search outside it, for the whole year and no client,
// rewrites the query that the report reads. Printing has to search again with the window's own
// filters, or Bea would be on the paper.
TEST_F(Listing, PrintsTheFilteredListWithClientNames)
{
    build();
    FormConsDOCS &w = open();
    auto *clientsBox = forms::test::child<forms::ComboBox>(&w, "CmbClients");
    clientsBox->setCurrentIndex(clientsBox->findText(QStringLiteral("Ana")));
    // The saved query rewritten meanwhile: the print searches again first.
    ListFilters all;
    all.from = Date(2008, 1, 1);
    all.to = Date(2008, 12, 31);
    all.year = 2008;
    searchDocuments(testCompany.yearContext(), DocumentKind::Quotation, all);
    w.runCommand(QStringLiteral("Imprimir"));
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].title, strings::str(816));
    const QString text = previews[0].doc->toText();
    EXPECT_TRUE(text.contains(QStringLiteral("CONSULTA PRESUPUESTOS"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ana")));
    EXPECT_FALSE(text.contains(QStringLiteral("Bea")));
    EXPECT_TRUE(text.contains(strings::str(6511)));
    // Two rows by date and a total that counts documents: 10 February, 1 March, 2.
    EXPECT_TRUE(text.contains(QStringLiteral("1 | 10/02/2008 | Ana\n3 | 01/03/2008 | Ana\nTotal | 2\n")))
        << text.toStdString();

    // Without a printer no preview is made, so the count stays at 1, and the user is told why.
    hasPrinter = false;
    w.runCommand(QStringLiteral("Imprimir"));
    EXPECT_EQ(previews.size(), 1u);
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_EQ(messages.messages().back().text, strings::str(6640));
}

// Every caption, heading and cell of each kind's listing shows whole in both
// languages over a client of forty capitals and the widest numbers.
TEST_F(Listing, EveryTextShowsWholeInBothLanguages)
{
    // Widths depend on the font, so with another one the measurements below would mean nothing;
    // the test stops here instead.
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"))
        << "The windows are laid out for Arial, which Linux draws as Liberation Sans: install fonts-liberation2";
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        build(language);
        testsupport::Customer c;
        c.nom = QStringLiteral("DISTRIBUCIONES FERNÁNDEZ-VILLAVERDE S.L.");
        const qint32 client = testsupport::addCustomer(testCompany.yearDir(), c);
        testsupport::BillingDocument d;
        d.Client = client;
        d.Fecha = Date(2008, 10, 10);
        // One document with a number of every kind appears in the four listings, so a single row
        // puts the widest number in each.
        d.Presupuesto = d.Borrador = d.Albaran = d.Proforma = 999999;
        testsupport::addBillingDocument(testCompany.yearDir(), d);
        for (const char *name : {"FormConsDOCS_Pre", "FormConsDOCS_Bor", "FormConsDOCS_Alb", "FormConsDOCS_Pro"}) {
            SCOPED_TRACE(name);
            FormConsDOCS &w = open(name);
            // Stops if the wide row is not listed, since the check for clipped texts would then
            // pass over the short ones.
            ASSERT_TRUE(column(w, 3).contains(QStringLiteral("999999")));
            // The texts are joined and compared with an empty one, so a failure prints which of
            // them are cut off.
            EXPECT_EQ(forms::test::clippedTexts(&w).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_EQ(forms::test::foreignFonts(&w).join(QLatin1Char('\n')).toStdString(), "");
        }
        // Each language builds a new company, so the windows of the previous one are unloaded,
        // destroyed and taken out of the registry first.
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::clearWindowRegistry();
        // build() appends, so without this clients[0] would still be a customer of the first
        // language's company.
        clients.clear();
    }
}

// The company has no delivery notes, and the title, headings and buttons must be in Catalan all
// the same.
TEST_F(Listing, CaptionsInCatalan)
{
    build("cat");
    FormConsDOCS &w = open("FormConsDOCS_Alb");
    auto *grid = forms::test::child<forms::FlexGrid>(&w, "DbGrid1");
    auto *clientsBox = forms::test::child<forms::ComboBox>(&w, "CmbClients");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("CONSULTA D'ALBARANS"));
    EXPECT_EQ(grid->textMatrix(0, 3), QStringLiteral("DOCUMENT"));
    EXPECT_EQ(w.button(QStringLiteral("Modificar"))->text(), QStringLiteral("Modificar"));
    EXPECT_EQ(w.button(QStringLiteral("Esborrar"))->text(), strings::str(812));

    // F1 is pressed in the client box and not in the window itself, so the window has to answer
    // for its controls too.
    QTest::keyClick(clientsBox, Qt::Key_F1);
    EXPECT_EQ(helpPages, QStringList({QStringLiteral("11.html")}));
    // A text is put in the hint panel first, so that finding it empty shows that the mouse moving
    // over the window cleared it.
    forms::statusPanels().setText(forms::StatusPanels::Hint, QStringLiteral("x"));
    QTest::mouseMove(&w, QPoint(5, 5));
    EXPECT_TRUE(forms::statusPanels().text(forms::StatusPanels::Hint).isEmpty());
}

} // namespace
