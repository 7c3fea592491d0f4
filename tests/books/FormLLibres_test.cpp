// The books window: its opening state, its clicks and keys, and the issued
// book, the received-invoice books and the disbursements book run through the
// command frame (refused, previewed, printed, without a printer, failing),
// headless.
#include "books/FormLLibres.h"

#include "books_fixture.h"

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
#include "shell/help.h"
#include "shell/report_setup.h"
#include "shell/state.h"
#include "shell/window_registry.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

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

using namespace bookstest;
using books::FormLLibres;
using forms::test::MsgBoxRecorder;
using strings::str;
using text::Date;

namespace {

class BooksWindow : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        forms::test::ensureApplication();
        CompanyTest::SetUp();
        report::Crystal &control = shell::crystal();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        control.setPreviewHandler([this](std::shared_ptr<const report::Document> doc, const QString &title) {
            previews.push_back({std::move(doc), title});
        });
        control.setPrintHandler([this](const report::Document &, QPrinter &) { ++printed; });
        shell::installPrinterCheck([this] { return hasPrinter; });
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
    void TearDown() override
    {
        if (w)
            w->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::installPrinterCheck({});
        shell::crystal().setPreviewHandler({});
        shell::crystal().setPrintHandler({});
        CompanyTest::TearDown();
    }
    void open()
    {
        w = static_cast<FormLLibres *>(shell::registeredWindow(QStringLiteral("FormLLibres")));
        ASSERT_NE(w, nullptr);
    }
    void invoice(Date date, const char *number)
    {
        testsupport::IssuedInvoice i;
        i.data = date;
        i.Descripcio = QString::fromLatin1(number);
        i.rates = {testsupport::SalesSlot {eur("100"), eur("21"), eur("21"), {}, {}}};
        testsupport::addIssuedInvoice(testCompany.yearDir(), i);
    }
    void toolbar(const char *key)
    {
        for (QAction *a : w->Toolbar1->actions())
            if (a->data().toString() == QLatin1String(key))
                a->trigger();
    }

    struct Preview {
        std::shared_ptr<const report::Document> doc;
        QString title;
    };
    std::vector<Preview> previews;
    int printed = 0;
    bool hasPrinter = true;
    FormLLibres *w = nullptr;
    MsgBoxRecorder messages;
};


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

TEST_F(BooksWindowRegistered, OpensOnItsFirstChoices)
{
    EXPECT_EQ(w->windowTitle(), str(1001));
    EXPECT_EQ(w->TabStrip1->tabs().caption(2), str(1003));
    EXPECT_EQ(w->TabStrip1->selectedItem().index, 1);
    for (forms::ComboBox *first : {w->OpInici, w->OpiniciR, w->OpIniciS, w->OpIniciE}) {
        ASSERT_EQ(first->count(), 12);
        EXPECT_EQ(first->currentText(), str(5001));
        EXPECT_EQ(first->itemValue(0), 1);
    }
    for (forms::ComboBox *last : {w->OpFinal, w->OpFinalR, w->OpFinalS, w->OpFinalE}) {
        EXPECT_EQ(last->currentText(), str(5012));
        EXPECT_EQ(FormLLibres::selectedMonth(last), 12);
    }
    for (QRadioButton *o : {w->Opct1, w->op_series_todas, w->op_series_todas_ventas, w->OpE3, w->Opclidom,
             w->OpProdom, w->OpExt1, w->OpCliMayor, w->OpProMayor, w->OpWindow})
        EXPECT_TRUE(o->isChecked()) << o->objectName().toStdString();
    EXPECT_FALSE(w->OpIRPFpro->isChecked());
    EXPECT_FALSE(w->OpLibroIRPF->isChecked());
    EXPECT_TRUE(w->OpLibroIRPF->isEnabled());
    for (forms::ComboBox *list : {w->CmbClients, w->CmbProveidors}) {
        EXPECT_FALSE(list->isEnabled());
        EXPECT_EQ(forms::backColor(list), 0xE0E0E0u);
        EXPECT_EQ(list->listIndex(), -1);
    }
    // The names in order, each with its number.
    ASSERT_EQ(w->CmbClients->count(), 3);
    EXPECT_EQ(w->CmbClients->itemText(0), QStringLiteral("Abad"));
    EXPECT_EQ(w->CmbClients->itemValue(0), 2);
    EXPECT_EQ(w->CmbClients->itemText(2), QStringLiteral("Zapatería Álvarez"));
    EXPECT_EQ(w->CmbProveidors->count(), 1);
    EXPECT_EQ(w->data_fecha_impresion->value(), Date::today());
    EXPECT_EQ(w->btnSaldos->text(), QStringLiteral("Informe de saldos"));
    // Treasury off: no extract kinds.
    EXPECT_FALSE(w->FrameExtCli->isVisibleTo(w));
    EXPECT_FALSE(w->FrameExtPro->isVisibleTo(w));
    EXPECT_TRUE(w->FrameIRPF->isVisibleTo(w));
}

TEST_F(BooksWindowRegistered, ReopeningStartsFromTheOpeningState)
{
    w->OpE1->click();
    w->OpiniciR->setListIndex(5);
    w->Op_series_abonos_ventas->click();
    w->hideForm(); // the modal showing ends
    open();
    EXPECT_TRUE(w->OpE3->isChecked());
    EXPECT_EQ(w->OpiniciR->listIndex(), 0);
    EXPECT_TRUE(w->op_series_todas_ventas->isChecked());
    EXPECT_TRUE(w->OpLibroIRPF->isEnabled());
}

TEST_F(BooksWindowRegistered, SeriesOfTheIssuedBookAndTheWithholdingBox)
{
    w->OpLibroIRPF->click();
    ASSERT_TRUE(w->OpLibroIRPF->isChecked());
    for (QRadioButton *o : {w->Op_series_normales_ventas, w->Op_series_abonos_ventas,
             w->Op_series_rectificativas_ventas, w->Op_series_Intracomunitarias_Ventas, w->Op_series_Canarias_Ventas}) {
        w->op_series_todas_ventas->click();
        EXPECT_TRUE(w->OpLibroIRPF->isEnabled());
        w->OpLibroIRPF->setChecked(true);
        o->click();
        EXPECT_FALSE(w->OpLibroIRPF->isEnabled()) << o->objectName().toStdString();
        EXPECT_FALSE(w->OpLibroIRPF->isChecked()) << o->objectName().toStdString();
    }
    w->op_series_todas_ventas->click();
    EXPECT_TRUE(w->OpLibroIRPF->isEnabled());
    EXPECT_FALSE(w->OpLibroIRPF->isChecked());
}

TEST_F(BooksWindowRegistered, ExtractSubjectsAndTheListingsTab)
{
    w->TabStrip1->setSelectedItem(5);
    w->OpExt4->click();
    EXPECT_TRUE(w->CmbClients->isEnabled());
    EXPECT_EQ(forms::backColor(w->CmbClients), 0xFFFFFFu);
    EXPECT_TRUE(w->OpCliFac->isEnabled());
    EXPECT_FALSE(w->CmbProveidors->isEnabled());
    w->CmbClients->setListIndex(1);
    w->OpExt3->click();
    EXPECT_TRUE(w->CmbProveidors->isEnabled());
    EXPECT_FALSE(w->OpCliFac->isEnabled());
    EXPECT_TRUE(w->OpProFac->isEnabled());
    EXPECT_EQ(w->CmbClients->listIndex(), 1); // a disabled list keeps its name

    // Back on the tab: the state of expenses, whichever subject stays selected.
    w->TabStrip1->setSelectedItem(2);
    w->TabStrip1->setSelectedItem(5);
    EXPECT_TRUE(w->OpExt3->isChecked());
    EXPECT_FALSE(w->CmbProveidors->isEnabled());
    EXPECT_FALSE(w->OpProFac->isEnabled());

    w->Toolbar2->click();
    EXPECT_EQ(w->CmbClients->listIndex(), -1);
}

TEST_F(BooksWindowRegistered, F1AnywhereAndTheToolbar)
{
    QStringList opened;
    shell::installUrlOpener([&](const QUrl &url, int mode) {
        opened << url.toString();
        EXPECT_EQ(mode, shell::vbMaximizedFocus);
    });
    QKeyEvent down(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier), up(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(w->OpiniciR, &down);
    QApplication::sendEvent(w->OpiniciR, &up);
    toolbar("Ajuda");
    shell::installUrlOpener({});
    ASSERT_EQ(opened.size(), 2);
    for (const QString &url : opened)
        EXPECT_TRUE(url.endsWith(QStringLiteral("6/6.html"))) << url.toStdString();
    toolbar("Tancar");
    EXPECT_FALSE(w->isLoaded());
    w = nullptr;
}

TEST_F(BooksWindowRegistered, AReversedRangeIsRefusedBeforeAnythingRuns)
{
    invoice(Date(2008, 3, 1), "1");
    shell::crystal().setFormula(0, QStringLiteral("Nom= 'before'"));
    w->OpiniciR->setListIndex(5);
    w->OpFinalR->setListIndex(4);
    w->btn_llibre_IVAr->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6142)});
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(shell::crystal().formula(0), QStringLiteral("Nom= 'before'"));
    EXPECT_FALSE(std::filesystem::exists(testCompany.yearFile("LLibre.mdb"))); // no journal made
    EXPECT_TRUE(previews.empty());
}

TEST_F(BooksWindowRegistered, GeneratesAndPreviewsTheIssuedBook)
{
    invoice(Date(2008, 3, 1), "1");
    invoice(Date(2008, 5, 1), "2");
    shell::app().ui.margins = {500, 600, 700, 800};
    w->OpiniciR->setListIndex(2);
    w->OpFinalR->setListIndex(2);
    w->btn_llibre_IVAr->click();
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
    EXPECT_EQ(w->Prog->value(), 0);

    w->OPprinter->click();
    w->btn_llibre_IVAr->click();
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(shell::crystal().marginLeft(), 500);
}

TEST_F(BooksWindowRegistered, WithoutAPrinterTheDataIsRebuiltAndNothingRuns)
{
    invoice(Date(2008, 3, 1), "1");
    hasPrinter = false;
    w->btn_llibre_IVAr->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6640)});
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(journalRows(testCompany.yearDir()).size(), 1u);
    EXPECT_EQ(w->Prog->value(), 80);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
}

TEST_F(BooksWindowRegistered, AFailureIsToldAndNothingPrints)
{
    invoice(Date(2008, 3, 1), "1");
    w->btn_llibre_IVAr->click();
    ASSERT_EQ(previews.size(), 1u);
    std::ofstream(testCompany.yearFile("FrasOUT.mdb"), std::ios::binary | std::ios::trunc) << "not a database";
    w->btn_llibre_IVAr->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_EQ(journalRows(testCompany.yearDir()).size(), 1u); // the last rebuild stays
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
}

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

TEST_F(ShopBooksWindow, HidesTheWithholdingAndShowsTheExtractKinds)
{
    EXPECT_FALSE(w->OpIRPFpro->isVisibleTo(w));
    EXPECT_FALSE(w->FrameIRPF->isVisibleTo(w));
    EXPECT_FALSE(w->OpLibroIRPF->isChecked());
    EXPECT_TRUE(w->FrameExtCli->isVisibleTo(w));
    EXPECT_TRUE(w->FrameExtPro->isVisibleTo(w));

    invoice(Date(2008, 3, 1), "1");
    w->btn_llibre_IVAr->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(shell::crystal().reportFileName(), QStringLiteral("llibrei2.rpt"));
    EXPECT_TRUE(shell::crystal().formula(4).isEmpty());
}

TEST(BooksWindowTexts, EveryTextShowsWholeOnEveryTabInBothLanguages)
{
    forms::test::ensureApplication();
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
            w.TabStrip1->setSelectedItem(tab);
            EXPECT_EQ(forms::test::clippedTexts(&w), QStringList()) << "tab " << tab;
        }
        w.unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        company.tearDown();
    }
}

namespace {

class ReceivedBooksWindow : public BooksWindowRegistered {
protected:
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

TEST_F(ReceivedBooksWindow, EachKindPreviewsItsBookOverEverySeriesWhenNoneIsChosen)
{
    received(Date(2008, 3, 1), "F-1");
    received(Date(2008, 3, 2), "F-2/Abon", 20);
    received(Date(2008, 5, 1), "F-3");
    shell::app().ui.margins = {500, 600, 700, 800};
    w->OpInici->setListIndex(2);
    w->OpFinal->setListIndex(2);
    // No series option at all: every invoice.
    w->op_series_todas->setAutoExclusive(false);
    w->op_series_todas->setChecked(false);
    w->op_series_todas->setAutoExclusive(true);
    ASSERT_FALSE(w->op_series_todas->isChecked());
    struct Case {
        QRadioButton *kind;
        const char *templ;
    };
    for (const Case &c : {Case {w->Opct1, "llibred1.rpt"}, {w->Opct2, "llibrem2.rpt"}, {w->Opct3, "llibrem2.rpt"},
             {w->OpIRPFpro, "llibrer2.rpt"}}) {
        previews.clear();
        c.kind->click();
        w->btnIVAs_simpli->click();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(previews.size(), 1u) << c.templ;
        EXPECT_EQ(shell::crystal().reportFileName(), QString::fromLatin1(c.templ));
        EXPECT_EQ(previews[0].title, str(6174));
        const QString text = previews[0].doc->toText();
        if (c.kind != w->OpIRPFpro) {
            EXPECT_TRUE(text.contains(QStringLiteral("F-2/Abon"))) << c.templ;
            EXPECT_EQ(text.contains(QStringLiteral("F-1")), c.kind != w->Opct3) << c.templ;
            EXPECT_TRUE(text.contains(QStringLiteral("Todas las facturas"))) << c.templ;
        }
        EXPECT_FALSE(text.contains(QStringLiteral("F-3"))) << c.templ;
    }
    EXPECT_EQ(shell::crystal().marginLeft(), 500); // on the screen as well
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
    EXPECT_EQ(w->Prog->value(), 0);
}

TEST_F(ReceivedBooksWindow, RefusedRangeNoPrinterAndAMissingTemplate)
{
    received(Date(2008, 3, 1), "F-1");
    w->OpInici->setListIndex(5);
    w->OpFinal->setListIndex(4);
    w->btnIVAs_simpli->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6142)});
    EXPECT_FALSE(std::filesystem::exists(testCompany.yearFile("LLibre.mdb"))); // nothing rebuilt

    w->OpFinal->setListIndex(11);
    hasPrinter = false;
    w->btnIVAs_simpli->click();
    EXPECT_EQ(messages.texts(), (QStringList {str(6142), str(6640)}));
    EXPECT_EQ(receivedRows(testCompany.yearDir()).size(), 1u); // rebuilt all the same
    EXPECT_EQ(w->Prog->value(), 80);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());

    // A template that is not there: told, and the window usable again.
    hasPrinter = true;
    w->OpInici->setListIndex(0);
    shell::crystal().setTemplateFolder(testCompany.yearDir());
    w->btnIVAs_simpli->click();
    ASSERT_EQ(messages.messages().size(), 3u);
    EXPECT_EQ(messages.messages()[2].style, forms::vbCritical);
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
}

TEST_F(ReceivedBooksWindow, ShopModeHasNoRateTotals)
{
    shell::app().year.TipusDocs = QStringLiteral("TICKETS");
    received(Date(2008, 3, 1), "F-1");
    w->btnIVAs_simpli->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(shell::crystal().reportFileName(), QStringLiteral("llibred3.rpt"));
    for (int slot = 4; slot <= 15; ++slot)
        EXPECT_TRUE(shell::crystal().formula(slot).isEmpty()) << slot;
}

TEST_F(BooksWindowRegistered, TheDisbursementsBookOrItsFailure)
{
    testsupport::Disbursement d;
    d.data = Date(2008, 2, 29);
    d.descripcio = QStringLiteral("Notaría");
    d.TOTAL = eur("300");
    testsupport::addDisbursement(testCompany.yearDir(), d);
    w->OpIniciS->setListIndex(1);
    w->OpFinalS->setListIndex(1);
    w->btnSuplidos->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].title, str(6508));
    EXPECT_TRUE(previews[0].doc->toText().contains(QStringLiteral("Notaría")));

    // SelFras cannot be made again: the book of the last definition is not printed.
    execute(testCompany.yearFile("Supl.mdb"), QStringLiteral("drop view SelFras"));
    execute(testCompany.yearFile("Supl.mdb"), QStringLiteral("create table SelFras (x integer)"));
    w->btnSuplidos->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());

    w->OpIniciS->setListIndex(3);
    w->btnSuplidos->click();
    EXPECT_EQ(messages.texts().last(), str(6142));
}
