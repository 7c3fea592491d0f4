// The books window: its opening state, its clicks and keys, and the issued
// book, the received-invoice books, the disbursements book, the declaration
// of operations with third parties and the listings run through the
// command frame (refused, previewed, printed, without a printer, failing),
// headless.
#include "books/FormLLibres.h"

#include "books_fixture.h"
#include "books_window.h"

#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_fit_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/settings/report_setup.h"
#include "store/closes_moved.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"
#include "years/carry.h"
#include "years/year_parties.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

using namespace bookstest;
using books::FormLLibres;
using forms::test::MsgBoxRecorder;
using strings::str;
using text::Date;

namespace {

// Shared fixture for the books window tests. The report control's preview and print handlers and
// the printer check are replaced by lambdas that write to or read from the fixture, so a test
// clicks a real button and then looks at previews, printed and messages. A derived fixture has to
// register the window before this SetUp runs, because open() takes it from the registry.
class BooksWindow : public testsupport::CompanyTest {
protected:
    // The order matters: the application exists before any widget, the handlers are in place
    // before a click can reach them, and the customers and supplier are stored before open(), so
    // the window's lists already hold them.
    void SetUp() override
    {
        forms::test::ensureApplication();
        CompanyTest::SetUp();
        report::Crystal &control = shell::crystal();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        // The document is moved into previews and lives on there, so a test can read the text of
        // an earlier run after later ones.
        control.setPreviewHandler([this](std::shared_ptr<const report::Document> doc, const QString &title) {
            previews.push_back({std::move(doc), title});
        });
        control.setPrintHandler([this](const report::Document &, QPrinter &) { ++printed; });
        // The lambda reads hasPrinter when it is called, not when it is installed, so a test can
        // take the printer away or give it back between two clicks.
        shell::installPrinterCheck([this] { return hasPrinter; });
        // Added out of alphabetical order on purpose for the checks: Zapatería Álvarez becomes
        // customer 1 and Abad customer 2, yet Abad comes first in the window's list. Tests that
        // speak of client 1 count on this order.
        for (const char *name : {"Zapatería Álvarez", "Abad", "Muñoz"}) {
            testsupport::Customer c;
            c.nom = QString::fromUtf8(name);
            testsupport::addCustomer(testCompany.yearDir(), c);
        }
        testsupport::Supplier s;
        s.nom = QStringLiteral("Proveedor");
        testsupport::addSupplier(testCompany.yearDir(), s);
        open();
    }
    // Undoes SetUp from the window outwards. The handlers capture this fixture, so they are
    // replaced by empty ones before it is destroyed; otherwise a later run could call into a dead
    // object.
    void TearDown() override
    {
        // A test that closes the window itself sets w to null, and then there is nothing left to
        // unload.
        if (w)
            w->unloadForm();
        // Qt holds back deferred deletions until an event loop handles them, and no loop runs
        // here. Sending them by hand destroys what the unload left pending while the company's
        // files are still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::installPrinterCheck({});
        shell::crystal().setPreviewHandler({});
        shell::crystal().setPrintHandler({});
        CompanyTest::TearDown();
    }
    // Asks the registry for the window and ties fresh control pointers to it. It can be called
    // again in the same test. A failed ASSERT leaves this function but not its caller, so a caller
    // that must stop wraps the call in ASSERT_NO_FATAL_FAILURE.
    void open()
    {
        w = static_cast<FormLLibres *>(shell::registeredWindow(QStringLiteral("FormLLibres")));
        ASSERT_NE(w, nullptr);
        ui = BooksControls {w};
    }
    // Stores an issued invoice with one rate: base 100, 21 per cent, tax 21, so a total of 121. No
    // client is given, and the extract tests find these invoices under client 1.
    void invoice(Date date, const char *number)
    {
        testsupport::IssuedInvoice i;
        i.data = date;
        i.Descripcio = QString::fromLatin1(number);
        i.rates = {testsupport::SalesSlot {eur("100"), eur("21"), eur("21"), {}, {}}};
        testsupport::addIssuedInvoice(testCompany.yearDir(), i);
    }
    // Triggers the toolbar action whose data equals the key. A key that matches nothing passes
    // silently, so the caller has to check the effect.
    void toolbar(const char *key)
    {
        for (QAction *a : ui->Toolbar1->actions())
            if (a->data().toString() == QLatin1String(key))
                a->trigger();
    }

    // One preview as the handler received it. The shared pointer keeps the document readable for
    // as long as the entry stays in the list.
    struct Preview {
        std::shared_ptr<const report::Document> doc;
        QString title;
    };
    // Previews in the order they were made. They add up over a test, so the expected sizes count
    // the earlier runs too, unless the test clears the list.
    std::vector<Preview> previews;
    // Number of documents sent to the printer; their content is not kept.
    int printed = 0;
    bool hasPrinter = true;
    // The open window, or null once a test has closed it, which TearDown checks before unloading.
    FormLLibres *w = nullptr;
    // Optional because the controls can be looked up only when there is a window. open() fills it
    // again, since pointers taken from an earlier window must not be used with a new one.
    std::optional<BooksControls> ui;
    // Collects the message boxes with their texts and styles, so none waits for an answer. Like
    // previews, the list grows through the test until it is cleared.
    MsgBoxRecorder messages;
};

// Adds the registration that open() depends on: the windows are registered before the base SetUp
// opens one, and the registry is cleared after the base TearDown has unloaded it.
class BooksWindowRegistered : public BooksWindow {
protected:
    void SetUp() override
    {
        books::registerWindows();
        BooksWindow::SetUp();
    }
    void TearDown() override
    {
        BooksWindow::TearDown();
        shell::clearWindowRegistry();
    }
};

} // namespace

// Checks the state before any click. The months run from index 0 with value 1 to index 11 with
// value 12, so setListIndex(5) in the tests below means June.
TEST_F(BooksWindowRegistered, OpensOnItsFirstChoices)
{
    EXPECT_EQ(w->windowTitle(), str(1001));
    EXPECT_EQ(ui->TabStrip1->tabs().caption(2), str(1003));
    EXPECT_EQ(ui->TabStrip1->selectedItem().index, 1);
    for (forms::ComboBox *first : {ui->OpInici, ui->OpiniciR, ui->OpIniciS, ui->OpIniciE}) {
        ASSERT_EQ(first->count(), 12);
        EXPECT_EQ(first->currentText(), str(5001));
        EXPECT_EQ(first->itemValue(0), 1);
    }
    for (forms::ComboBox *last : {ui->OpFinal, ui->OpFinalR, ui->OpFinalS, ui->OpFinalE}) {
        EXPECT_EQ(last->currentText(), str(5012));
        EXPECT_EQ(FormLLibres::selectedMonth(last), 12);
    }
    // These options belong to different groups, so all of them can be checked at once.
    for (QRadioButton *o : {ui->Opct1, ui->op_series_todas, ui->op_series_todas_ventas, ui->OpE3, ui->Opclidom,
             ui->OpProdom, ui->OpExt1, ui->OpCliMayor, ui->OpProMayor, ui->OpWindow})
        EXPECT_TRUE(o->isChecked()) << o->objectName().toStdString();
    EXPECT_FALSE(ui->OpIRPFpro->isChecked());
    EXPECT_FALSE(ui->OpLibroIRPF->isChecked());
    EXPECT_TRUE(ui->OpLibroIRPF->isEnabled());
    for (forms::ComboBox *list : {ui->CmbClients, ui->CmbProveidors}) {
        EXPECT_FALSE(list->isEnabled());
        EXPECT_EQ(forms::backColor(list), 0xE0E0E0u);
        EXPECT_EQ(list->listIndex(), -1);
    }
    // The names in order, each with its number.
    ASSERT_EQ(ui->CmbClients->count(), 3);
    EXPECT_EQ(ui->CmbClients->itemText(0), QStringLiteral("Abad"));
    // The item's value is the customer's number, not its place in the list: Abad is first by name
    // but was the second one stored.
    EXPECT_EQ(ui->CmbClients->itemValue(0), 2);
    EXPECT_EQ(ui->CmbClients->itemText(2), QStringLiteral("Zapatería Álvarez"));
    EXPECT_EQ(ui->CmbProveidors->count(), 1);
    EXPECT_EQ(ui->data_fecha_impresion->value(), Date::today());
    EXPECT_EQ(ui->btnSaldos->text(), QStringLiteral("Informe de saldos"));
    // Treasury off: no extract kinds.
    EXPECT_FALSE(ui->FrameExtCli->isVisibleTo(w));
    EXPECT_FALSE(ui->FrameExtPro->isVisibleTo(w));
    EXPECT_TRUE(ui->FrameIRPF->isVisibleTo(w));
}

// The window is hidden, not unloaded, and then asked for again. The choices of the previous
// showing must not survive, so the opening state has to be set at each opening and not just when
// the window is first built.
TEST_F(BooksWindowRegistered, ReopeningStartsFromTheOpeningState)
{
    ui->OpE1->click();
    ui->OpiniciR->setListIndex(5);
    ui->Op_series_abonos_ventas->click();
    w->hideForm(); // the modal showing ends
    open();
    EXPECT_TRUE(ui->OpE3->isChecked());
    EXPECT_EQ(ui->OpiniciR->listIndex(), 0);
    EXPECT_TRUE(ui->op_series_todas_ventas->isChecked());
    EXPECT_TRUE(ui->OpLibroIRPF->isEnabled());
}

// The withholding box goes with the choice of all series. Any of the five single series must both
// untick and disable it.
TEST_F(BooksWindowRegistered, SeriesOfTheIssuedBookAndTheWithholdingBox)
{
    ui->OpLibroIRPF->click();
    ASSERT_TRUE(ui->OpLibroIRPF->isChecked());
    for (QRadioButton *o :
        {ui->Op_series_normales_ventas, ui->Op_series_abonos_ventas, ui->Op_series_rectificativas_ventas,
            ui->Op_series_Intracomunitarias_Ventas, ui->Op_series_Canarias_Ventas}) {
        // Each pass starts again from all series with the box ticked. Without this, the second
        // pass would find the box already unticked and disabled and would prove nothing about its
        // own option.
        ui->op_series_todas_ventas->click();
        EXPECT_TRUE(ui->OpLibroIRPF->isEnabled());
        // setChecked gives the same result whatever the box held before, where click() would
        // toggle it.
        ui->OpLibroIRPF->setChecked(true);
        o->click();
        EXPECT_FALSE(ui->OpLibroIRPF->isEnabled()) << o->objectName().toStdString();
        EXPECT_FALSE(ui->OpLibroIRPF->isChecked()) << o->objectName().toStdString();
    }
    ui->op_series_todas_ventas->click();
    EXPECT_TRUE(ui->OpLibroIRPF->isEnabled());
    // Going back to all series enables the box again but does not bring the tick back.
    EXPECT_FALSE(ui->OpLibroIRPF->isChecked());
}

// On the listings tab the chosen extract decides which name list and which kind options can be
// used: OpExt4 opens those of the clients, OpExt3 those of the suppliers.
TEST_F(BooksWindowRegistered, ExtractSubjectsAndTheListingsTab)
{
    ui->TabStrip1->setSelectedItem(5);
    ui->OpExt4->click();
    EXPECT_TRUE(ui->CmbClients->isEnabled());
    EXPECT_EQ(forms::backColor(ui->CmbClients), 0xFFFFFFu);
    EXPECT_TRUE(ui->OpCliFac->isEnabled());
    EXPECT_FALSE(ui->CmbProveidors->isEnabled());
    ui->CmbClients->setListIndex(1);
    ui->OpExt3->click();
    EXPECT_TRUE(ui->CmbProveidors->isEnabled());
    EXPECT_FALSE(ui->OpCliFac->isEnabled());
    EXPECT_TRUE(ui->OpProFac->isEnabled());
    EXPECT_EQ(ui->CmbClients->listIndex(), 1); // a disabled list keeps its name

    // Back on the tab: the state of expenses, whichever subject stays selected.
    ui->TabStrip1->setSelectedItem(2);
    ui->TabStrip1->setSelectedItem(5);
    EXPECT_TRUE(ui->OpExt3->isChecked());
    EXPECT_FALSE(ui->CmbProveidors->isEnabled());
    EXPECT_FALSE(ui->OpProFac->isEnabled());

    // This button empties the client choice that had outlived both the change of subject and the
    // change of tab.
    ui->Toolbar2->click();
    EXPECT_EQ(ui->CmbClients->listIndex(), -1);
}

// Help must open from F1 and from the toolbar at the same page, and the toolbar's other key must
// unload the window.
TEST_F(BooksWindowRegistered, F1AnywhereAndTheToolbar)
{
    QStringList opened;
    // Stands in for the browser. It captures the local list by reference, so it is removed again
    // before the test ends.
    shell::installUrlOpener([&](const QUrl &url, int mode) {
        opened << url.toString();
        EXPECT_EQ(mode, shell::vbMaximizedFocus);
    });
    QKeyEvent down(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier), up(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    // The key goes to a combo box and not to the window, which shows that F1 works wherever the
    // focus is. Press and release are both sent, and the total of two addresses, one from here and
    // one from the toolbar, shows that the pair opens help once.
    QApplication::sendEvent(ui->OpiniciR, &down);
    QApplication::sendEvent(ui->OpiniciR, &up);
    toolbar("Ajuda");
    shell::installUrlOpener({});
    ASSERT_EQ(opened.size(), 2);
    for (const QString &url : opened)
        EXPECT_TRUE(url.endsWith(QStringLiteral("6/6.html"))) << url.toStdString();
    toolbar("Tancar");
    EXPECT_FALSE(w->isLoaded());
    // The window is already unloaded, so TearDown must not touch it.
    w = nullptr;
}

// June to May is refused with a single message. The check comes before any work, so neither the
// report's formulas nor the journal file may show a trace of the run.
TEST_F(BooksWindowRegistered, AReversedRangeIsRefusedBeforeAnythingRuns)
{
    invoice(Date(2008, 3, 1), "1");
    // A marker in slot 0: if the refused run had started to fill in the report, this text would be
    // gone.
    shell::crystal().setFormula(0, QStringLiteral("Nom= 'before'"));
    ui->OpiniciR->setListIndex(5);
    ui->OpFinalR->setListIndex(4);
    ui->btn_llibre_IVAr->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6142)});
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(shell::crystal().formula(0), QStringLiteral("Nom= 'before'"));
    EXPECT_FALSE(std::filesystem::exists(testCompany.yearFile("LLibre.mdb"))); // no journal made
    EXPECT_TRUE(previews.empty());
}

// Follows one good run to the screen and one to the printer. With index 2 in both lists the range
// is March to March, so the invoice of March is printed and that of May is not, although the
// journal holds both.
TEST_F(BooksWindowRegistered, GeneratesAndPreviewsTheIssuedBook)
{
    invoice(Date(2008, 3, 1), "1");
    invoice(Date(2008, 5, 1), "2");
    shell::app().ui.margins = {500, 600, 700, 800};
    ui->OpiniciR->setListIndex(2);
    ui->OpFinalR->setListIndex(2);
    ui->btn_llibre_IVAr->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].title, str(6155));
    const QString text = previews[0].doc->toText();
    EXPECT_TRUE(text.contains(QStringLiteral("000001"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("000002")));
    EXPECT_TRUE(text.contains(QStringLiteral("DESDE MARZO HASTA MARZO")));
    EXPECT_EQ(journalRows(testCompany.yearDir()).size(), 2u); // the journal covers the year
    EXPECT_EQ(shell::crystal().marginLeft(), 0); // not for the screen
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
    // A finished run sets the bar back to zero, while a run stopped for lack of a printer leaves
    // it where it stood.
    EXPECT_EQ(ui->Prog->value(), 0);

    ui->OPprinter->click();
    ui->btn_llibre_IVAr->click();
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(shell::crystal().marginLeft(), 500);
}

// The printer is asked for after the journal is rebuilt: the row is there, but no preview follows
// and the bar stays at 80. The window must still come back enabled and without the busy pointer.
TEST_F(BooksWindowRegistered, WithoutAPrinterTheDataIsRebuiltAndNothingRuns)
{
    invoice(Date(2008, 3, 1), "1");
    hasPrinter = false;
    ui->btn_llibre_IVAr->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6640)});
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(journalRows(testCompany.yearDir()).size(), 1u);
    EXPECT_EQ(ui->Prog->value(), 80);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
}

// The first run succeeds and leaves a journal of one row. The second finds a broken invoice file
// and must show one critical message, keep the earlier row and add no preview.
TEST_F(BooksWindowRegistered, AFailureIsToldAndNothingPrints)
{
    invoice(Date(2008, 3, 1), "1");
    ui->btn_llibre_IVAr->click();
    ASSERT_EQ(previews.size(), 1u);
    // The temporary stream is closed at the end of this statement, so the broken content is on
    // disk before the next click.
    std::ofstream(testCompany.yearFile("FrasOUT.mdb"), std::ios::binary | std::ios::trunc) << "not a database";
    ui->btn_llibre_IVAr->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_EQ(journalRows(testCompany.yearDir()).size(), 1u); // the last rebuild stays
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
}

// A company in shop mode with treasury. The options come through this override because they have
// to hold before SetUp opens the window, which decides then which frames to show.
class ShopBooksWindow : public BooksWindowRegistered {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        o.newYear.shop = true;
        return o;
    }
};

// Shop mode hides the withholding choices, and treasury brings out the extract kinds. The issued
// book then uses its own template and leaves formula 4 empty.
TEST_F(ShopBooksWindow, HidesTheWithholdingAndShowsTheExtractKinds)
{
    EXPECT_FALSE(ui->OpIRPFpro->isVisibleTo(w));
    EXPECT_FALSE(ui->FrameIRPF->isVisibleTo(w));
    EXPECT_FALSE(ui->OpLibroIRPF->isChecked());
    EXPECT_TRUE(ui->FrameExtCli->isVisibleTo(w));
    EXPECT_TRUE(ui->FrameExtPro->isVisibleTo(w));

    invoice(Date(2008, 3, 1), "1");
    ui->btn_llibre_IVAr->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(shell::crystal().reportFileName(), QStringLiteral("llibrei2.rpt"));
    EXPECT_TRUE(shell::crystal().formula(4).isEmpty());
}

// Shows the five tabs in both languages and asks for texts that do not fit. It uses no fixture,
// because the company and the window are built anew for each language.
TEST(BooksWindowTexts, EveryTextShowsWholeOnEveryTabInBothLanguages)
{
    forms::test::ensureApplication();
    // Whether a text fits depends on the font that draws it. With another font the result would
    // say nothing about the layout, so the test stops here.
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"))
        << "The windows are laid out for Arial, which Linux draws as Liberation Sans: install fonts-liberation2";
    testsupport::TestCompany company;
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        testsupport::CompanyOptions options;
        options.language = QString::fromLatin1(language);
        options.treasury = true;
        company.build(options);
        FormLLibres &w = forms::form<FormLLibres>();
        w.show();
        for (int tab = 1; tab <= 5; ++tab) {
            BooksControls {&w}.TabStrip1->setSelectedItem(tab);
            // Comparing with an empty list makes a failure print the clipped texts themselves.
            EXPECT_EQ(forms::test::clippedTexts(&w), QStringList()) << "tab " << tab;
        }
        // The window goes, deferred deletion included, before its company is torn down, so the
        // next pass builds a new one in the other language.
        w.unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        company.tearDown();
    }
}

namespace {

// Adds received invoices to the registered window fixture, for the books on the purchases side.
class ReceivedBooksWindow : public BooksWindowRegistered {
protected:
    // Stores a received invoice of 100 plus 21 of tax. Grup is what the tests vary: 60 unless
    // given, and 20 for the one invoice that the book of Opct3 lists.
    void received(Date date, const char *number, qint32 grup = 60)
    {
        testsupport::ReceivedInvoice i;
        i.data = date;
        i.descripcio = QString::fromLatin1(number);
        i.Grup = grup;
        i.rates = {testsupport::PurchaseSlot {eur("100"), eur("21"), eur("21")}};
        testsupport::addReceivedInvoice(testCompany.yearDir(), i);
    }
};

} // namespace

// Runs the four kinds of book over March with no series chosen. Both March invoices are listed by
// Opct1 and Opct2, Opct3 keeps just F-2/Abon, and F-3 of May is out of range in all four.
TEST_F(ReceivedBooksWindow, EachKindPreviewsItsBookOverEverySeriesWhenNoneIsChosen)
{
    received(Date(2008, 3, 1), "F-1");
    received(Date(2008, 3, 2), "F-2/Abon", 20);
    received(Date(2008, 5, 1), "F-3");
    shell::app().ui.margins = {500, 600, 700, 800};
    ui->OpInici->setListIndex(2);
    ui->OpFinal->setListIndex(2);
    // No series option at all: every invoice.
    ui->op_series_todas->setAutoExclusive(false);
    ui->op_series_todas->setChecked(false);
    ui->op_series_todas->setAutoExclusive(true);
    ASSERT_FALSE(ui->op_series_todas->isChecked());
    // Pairs each kind with its template. Opct2 and Opct3 share one, so the file name cannot tell
    // them apart and the check on F-1 below does.
    struct Case {
        QRadioButton *kind;
        const char *templ;
    };
    for (const Case &c : {Case {ui->Opct1, "llibred1.rpt"}, {ui->Opct2, "llibrem2.rpt"}, {ui->Opct3, "llibrem2.rpt"},
             {ui->OpIRPFpro, "llibrer2.rpt"}}) {
        // Cleared so that the size and the first entry checked below belong to this pass.
        previews.clear();
        c.kind->click();
        ui->btnIVAs_simpli->click();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(previews.size(), 1u) << c.templ;
        EXPECT_EQ(shell::crystal().reportFileName(), QString::fromLatin1(c.templ));
        EXPECT_EQ(previews[0].title, str(6174));
        const QString text = previews[0].doc->toText();
        // The withholding book is checked for its template, its title and the absence of F-3, but
        // not for invoice numbers or the series caption.
        if (c.kind != ui->OpIRPFpro) {
            EXPECT_TRUE(text.contains(QStringLiteral("F-2/Abon"))) << c.templ;
            EXPECT_EQ(text.contains(QStringLiteral("F-1")), c.kind != ui->Opct3) << c.templ;
            EXPECT_TRUE(text.contains(QStringLiteral("Todas las facturas"))) << c.templ;
        }
        EXPECT_FALSE(text.contains(QStringLiteral("F-3"))) << c.templ;
    }
    EXPECT_EQ(shell::crystal().marginLeft(), 500); // on the screen as well
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
    EXPECT_EQ(ui->Prog->value(), 0);
}

// Three failures in one window, one after another. The messages add up, so the expected lists grow
// from one to three, and each run starts from what the previous one left.
TEST_F(ReceivedBooksWindow, RefusedRangeNoPrinterAndAMissingTemplate)
{
    received(Date(2008, 3, 1), "F-1");
    ui->OpInici->setListIndex(5);
    ui->OpFinal->setListIndex(4);
    ui->btnIVAs_simpli->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6142)});
    EXPECT_FALSE(std::filesystem::exists(testCompany.yearFile("LLibre.mdb"))); // nothing rebuilt

    // The range is now June to December, which leaves out the invoice of March. Its row is still
    // rebuilt below, so the rebuild does not depend on the months chosen.
    ui->OpFinal->setListIndex(11);
    hasPrinter = false;
    ui->btnIVAs_simpli->click();
    EXPECT_EQ(messages.texts(), (QStringList {str(6142), str(6640)}));
    EXPECT_EQ(receivedRows(testCompany.yearDir()).size(), 1u); // rebuilt all the same
    EXPECT_EQ(ui->Prog->value(), 80);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());

    // A template that is not there: told, and the window usable again.
    hasPrinter = true;
    ui->OpInici->setListIndex(0);
    // The year's folder holds no templates, so loading the report fails after the data is ready.
    shell::crystal().setTemplateFolder(testCompany.yearDir());
    ui->btnIVAs_simpli->click();
    ASSERT_EQ(messages.messages().size(), 3u);
    EXPECT_EQ(messages.messages()[2].style, forms::vbCritical);
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
}

// The document type is changed after the window has opened, so it is the click that must read it.
// The book then takes llibred3.rpt in place of llibred1.rpt and leaves slots 4 to 15 empty.
TEST_F(ReceivedBooksWindow, ShopModeHasNoRateTotals)
{
    shell::app().year.TipusDocs = QStringLiteral("TICKETS");
    received(Date(2008, 3, 1), "F-1");
    ui->btnIVAs_simpli->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(shell::crystal().reportFileName(), QStringLiteral("llibred3.rpt"));
    for (int slot = 4; slot <= 15; ++slot)
        EXPECT_TRUE(shell::crystal().formula(slot).isEmpty()) << slot;
}

// The disbursement falls on 29 February 2008, so a range from February to February must reach the
// last day of a leap year.
TEST_F(BooksWindowRegistered, TheDisbursementsBookOrItsFailure)
{
    testsupport::Disbursement d;
    d.data = Date(2008, 2, 29);
    d.descripcio = QStringLiteral("Notaría");
    d.TOTAL = eur("300");
    testsupport::addDisbursement(testCompany.yearDir(), d);
    ui->OpIniciS->setListIndex(1);
    ui->OpFinalS->setListIndex(1);
    ui->btnSuplidos->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].title, str(6508));
    EXPECT_TRUE(previews[0].doc->toText().contains(QStringLiteral("Notaría")));

    // SelFras cannot be made again: the book of the last definition is not printed.
    execute(testCompany.yearFile("Supl.mdb"), QStringLiteral("drop view SelFras"));
    // A table now holds the view's name, so creating the view under that name fails.
    execute(testCompany.yearFile("Supl.mdb"), QStringLiteral("create table SelFras (x integer)"));
    ui->btnSuplidos->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());

    // April against the February still chosen as the last month: this book refuses a reversed
    // range too.
    ui->OpIniciS->setListIndex(3);
    ui->btnSuplidos->click();
    EXPECT_EQ(messages.texts().last(), str(6142));
}

// The customer has a tax number and one invoice of 5000 plus 1050, 6050 in all, and must appear by
// name in the declaration.
TEST_F(BooksWindowRegistered, TheDeclarationPreviewsOrItsFailureIsTold)
{
    testsupport::Customer c;
    c.nom = QStringLiteral("Grande SA");
    c.NIF = QStringLiteral("A88888888");
    testsupport::IssuedInvoice i;
    i.data = Date(2008, 6, 1);
    i.Client = testsupport::addCustomer(testCompany.yearDir(), c);
    i.rates = {testsupport::SalesSlot {eur("5000"), eur("21"), eur("1050"), {}, {}}};
    testsupport::addIssuedInvoice(testCompany.yearDir(), i);
    // The month lists play no part.
    ui->OpIniciE->setListIndex(5);
    ui->OpFinalE->setListIndex(4);
    ui->btn500->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].title, str(6134));
    EXPECT_TRUE(previews[0].doc->toText().contains(QStringLiteral("Grande SA")))
        << previews[0].doc->toText().toStdString();
    EXPECT_TRUE(w->isEnabled());

    // A journal that cannot be rebuilt: told, nothing printed, the window usable.
    std::ofstream(testCompany.yearFile("FrasIN.mdb"), std::ios::binary | std::ios::trunc) << "not a database";
    ui->btn500->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
}

// The clients are listed with the option Opclicon and the suppliers with OpProdom. The control
// keeps the state of the last run, so the template and formula checked after both clicks are those
// of the suppliers.
TEST_F(BooksWindowRegistered, TheListingsFollowTheAddressesOptionAndAMissingTemplateIsTold)
{
    ui->Opclicon->click();
    ui->btnLListatClients->click();
    ui->OpProdom->click();
    ui->btnLListatProv->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].title, str(6109));
    EXPECT_TRUE(previews[0].doc->toText().contains(str(6112)));
    EXPECT_TRUE(previews[0].doc->toText().contains(QStringLiteral("Zapatería Álvarez")));
    EXPECT_EQ(previews[1].title, str(6110));
    EXPECT_EQ(shell::crystal().reportFileName(), QStringLiteral("pro_dom.rpt"));
    EXPECT_EQ(shell::crystal().formula(5), QStringLiteral("lbl_titulo= 'PROVEEDORES'"));

    hasPrinter = false;
    ui->btnLListatProv->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6640)});
    // The listing stops for lack of a printer at 60, not at the 80 of the books.
    EXPECT_EQ(ui->Prog->value(), 60);

    hasPrinter = true;
    shell::crystal().setTemplateFolder(testCompany.yearDir());
    ui->btnLListatClients->click();
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].style, forms::vbCritical);
    EXPECT_EQ(previews.size(), 2u);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
}

// Treasury without shop mode: the company in which the ledgers of the extracts can be run.
class ExtractsWindow : public BooksWindowRegistered {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        return o;
    }
};

// 2008 has 2009 after it, which opens each client at what 2008's ledger
// closes, less what no treasury followed: the ledger tells those invoices
// once, before it shows, for every client or the one chosen; the invoice
// list, which closes nobody, and a client none of them is tell nothing.
TEST_F(ExtractsWindow, TheLedgerNamesTheInvoicesTheYearAfterDoesNotOpenAt)
{
    invoice(Date(2008, 3, 1), "1/A"); // client 1, Zapatería Álvarez, no treasury row
    shell::NewYear next;
    next.year = QStringLiteral("2009");
    ASSERT_TRUE(shell::createFiscalYear(testCompany.companyDir(), next, shell::programTemplates()).listed);
    const QString told = QStringLiteral(
        "El extracto de cuentas lista una factura que la tesorería nunca siguió: no es deuda de nadie, y el ejercicio "
        "2009 no la cuenta en los saldos iniciales. Esto es lo que deja fuera del saldo:\n- Zapatería "
        "Álvarez (cliente nº 1 del ejercicio 2008): 121,00 fuera de su saldo, por la factura 1 «1/A», de 121,00, sin "
        "recibo en cartera ni cobro en ningún ejercicio (se guardó con la tesorería desactivada o se sacó de la "
        "cartera)");
    ui->TabStrip1->setSelectedItem(5);
    ui->OpExt4->click();
    ui->OpCliMayor->click();
    ui->btnMajorPro->click();
    EXPECT_EQ(messages.texts(), QStringList {told});
    EXPECT_EQ(messages.messages()[0].style, forms::vbInformation);
    ASSERT_EQ(previews.size(), 1u);

    ui->CmbClients->setListIndex(ui->CmbClients->findText(QStringLiteral("Zapatería Álvarez")));
    ui->btnMajorPro->click();
    EXPECT_EQ(messages.texts(), (QStringList {told, told}));
    ASSERT_EQ(previews.size(), 2u);

    // Abad has no such invoice, and the second click asks for the invoice list of the client who
    // has. The messages stay at two while the previews go from two to four.
    ui->CmbClients->setListIndex(ui->CmbClients->findText(QStringLiteral("Abad")));
    ui->btnMajorPro->click();
    ui->CmbClients->setListIndex(ui->CmbClients->findText(QStringLiteral("Zapatería Álvarez")));
    ui->OpCliFac->click();
    ui->btnMajorPro->click();
    EXPECT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(previews.size(), 4u);
}

// 2008's two clients answer to one name and 2009 has neither: 2009's
// clients' ledger names each close nobody of 2009 opens at yet, with its
// amount and why, every time it is printed, until a client takes it.
TEST_F(ExtractsWindow, TheLedgerNamesTheClosesOfTheYearBeforeNoClientOpensAtYet)
{
    // Taken before 2009 is opened, because the clients have to be stored in the year before.
    const std::filesystem::path y2008 = testCompany.yearDir();
    testCompany.openAnotherYear(QStringLiteral("2009"));
    for (const auto &[nom, saldo] : {std::pair {"Núria Peña", "1000"}, {"NURIA PEÑA", "234,56"}}) {
        testsupport::Customer c;
        c.nom = QString::fromUtf8(nom);
        c.saldo = text::Currency::parse(QString::fromUtf8(saldo));
        testsupport::addCustomer(y2008, c);
    }
    {
        // The inner block closes the database before the window is opened again and reads the
        // company.
        dao::Database cartera = dao::Database::open(testCompany.companyDir() / "cartera.mdb");
        store::noteClosesMoved(cartera, QStringLiteral("main"), store::InvoiceSide::Issued, QStringLiteral("2008"));
    }
    // SetUp opened the window with 2008 as the current year. It is unloaded and opened anew so
    // that it works on 2009.
    w->unloadForm();
    ASSERT_NO_FATAL_FAILURE(open());
    // Prints the clients' ledger from the tab on and returns the messages shown, joined into one
    // text.
    const auto ledger = [&] {
        ui->TabStrip1->setSelectedItem(5);
        ui->OpExt4->click();
        ui->OpCliMayor->click();
        ui->btnMajorPro->click();
        return messages.texts().join(u'|');
    };
    // The second pass shows that the notice is repeated. Clearing the messages first keeps the
    // text of the first pass from satisfying it.
    for (int time = 0; time < 2; ++time) {
        messages.clear();
        const QString told = ledger();
        SCOPED_TRACE(told.toStdString());
        EXPECT_TRUE(
            told.contains(strings::str(shell::ClientsUnplaced).arg(QStringLiteral("2008"), QStringLiteral("2009"))));
        EXPECT_TRUE(told.contains(QStringLiteral("Núria Peña")) && told.contains(QStringLiteral("1.000,00")));
        EXPECT_TRUE(told.contains(QStringLiteral("NURIA PEÑA")) && told.contains(QStringLiteral("234,56")));
        EXPECT_TRUE(told.contains(
            shell::nobodyWhyText(shell::PartyKind::Client, shell::NobodyWhy::NamesakesBefore, QStringLiteral("2009"))));
    }
}

// Goes from a good ledger of one client to a failed one, then to extracts that do without it. The
// title, the invoice line and the absence of Abad show that the choice in the list narrows the
// ledger.
TEST_F(ExtractsWindow, TheChosenClientsLedgerOrItsFailure)
{
    invoice(Date(2008, 3, 1), "1"); // client 1, Zapatería Álvarez
    ui->TabStrip1->setSelectedItem(5);
    ui->OpExt4->click();
    ui->OpCliMayor->click();
    ui->CmbClients->setListIndex(ui->CmbClients->findText(QStringLiteral("Zapatería Álvarez")));
    ui->btnMajorPro->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].title, str(6132));
    const QString text = previews[0].doc->toText();
    EXPECT_TRUE(text.contains(QStringLiteral("N/fra. 1"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Abad")));
    EXPECT_EQ(ui->Prog->value(), 0);

    // The ledger cannot be rebuilt: told, and the ledger left is not printed.
    execute(testCompany.yearFile("tesorer.mdb"), QStringLiteral("drop table movimientos"));
    ui->btnMajorPro->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());

    // The income extract needs no ledger.
    ui->OpExt2->click();
    ui->btnMajorPro->click();
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[1].title, str(6123));

    // Without a printer the selection is made and nothing runs.
    hasPrinter = false;
    ui->OpExt1->click();
    ui->btnMajorPro->click();
    EXPECT_EQ(messages.texts().last(), str(6640));
    EXPECT_EQ(previews.size(), 2u);
    EXPECT_EQ(ui->Prog->value(), 75);
    // The template is already set when the printer is asked for, so the file name is the new one
    // although no preview was added.
    EXPECT_EQ(shell::crystal().reportFileName(), QStringLiteral("majordes.rpt"));
    EXPECT_TRUE(w->isEnabled());
}
