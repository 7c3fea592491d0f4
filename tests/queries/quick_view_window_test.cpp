// FormVistaRapida inside the main window: links by shop mode and treasury,
// a link's click, splash.cfg as closing writes it, the figures again on
// coming back, a file that cannot be read, centring and help.
#include "queries/FormVistaRapida.h"

#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/text_fit_testing.h"
#include "platform/forms/twips.h"
#include "queries/queries.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/main_window/FormMDI.h"
#include "shell/main_window/menus.h"
#include "tests/queries/query_controls.h"
#include "tests/queries/quick_view_testing.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <span>

using queries::FormVistaRapida;
using text::Currency;
using text::Date;

namespace {

using namespace querytest;

// lbl1 to lbl28, by number.
forms::Label *link(const FormVistaRapida &view, int number)
{
    // The number is written without padding, so link(view, 9) looks for "lbl9" and link(view, 25)
    // for "lbl25".
    const QByteArray name = "lbl" + QByteArray::number(number);
    return control<forms::Label>(view, name.constData());
}

// The label draws its text in the links' blue.
bool drawnAsLink(forms::Label *label)
{
    // The label is painted into an image in its current state, so a disabled label gives the
    // colours it has when disabled.
    const QImage drawn = label->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            // One pixel is enough. Pure blue (0, 0, 255) passes; a grey such as (128, 128, 128)
            // fails on red and green, and white fails the same way. The margins let slightly
            // blended edges of the letters count.
            if (c.blue() > 150 && c.red() < 60 && c.green() < 60)
                return true;
        }
    return false;
}

// A working window a link opens: counts how often it was made.
class Target : public forms::Form {
public:
    explicit Target(const QString &name)
        : Form(forms::WindowKind::MdiChild)
    {
        // The routine's name becomes the object name, by which both registerTarget() and the tests
        // tell which link opened the window.
        setObjectName(name);
        resize(200, 150);
    }
};

// Shared by the tests of this file, so SetUp() sets it back to 0.
int targetsMade = 0;
// Does not own the window: it turns null by itself once the window is deleted, which the routine
// below relies on.
QPointer<Target> lastTarget;

// Registers a routine that opens a Target. The routine's name is captured by value because the
// registry keeps the function after this call has returned.
void registerTarget(const QString &routine)
{
    shell::registerWindow(routine, [routine]() -> forms::Form & {
        // The last window is used again only while it exists, is loaded and belongs to this
        // routine; otherwise a new one is made and counted. The null test must come first, as the
        // others go through the pointer. Since only one window is remembered, two routines called
        // in turn would make a new one each time.
        if (!lastTarget || !lastTarget->isLoaded() || lastTarget->objectName() != routine) {
            ++targetsMade;
            lastTarget = new Target(routine);
            lastTarget->ensureLoaded();
        }
        return *lastTarget;
    });
}

// The total is text with a decimal comma: "1500,25" is the sale the window then shows as 1.500,25.
void addSale(const std::filesystem::path &yearDir, const char *total)
{
    testsupport::IssuedInvoice row;
    row.data = Date(2008, 4, 1);
    row.TOTAL = Currency::parse(QString::fromLatin1(total));
    testsupport::addIssuedInvoice(yearDir, row);
}

QByteArray fileBytes(const std::filesystem::path &file)
{
    QFile f(QString::fromStdString(file.string()));
    // Read without text translation, so the "\r\n" of a line stays in the bytes compared. A file
    // that cannot be opened gives an empty array, which fails the comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class QuickViewWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    void SetUp() override
    {
        targetsMade = 0;
        forms::statusPanels().clear();
        // Ending the program does nothing during a test. The function installed before is kept and
        // put back by TearDown().
        m_end = shell::installProgramEnd([] {});
        // Only the page's file name is recorded, so its folder does not matter. The function holds
        // this fixture's address and must be replaced before the fixture goes.
        m_opener = shell::installUrlOpener([this](const QUrl &url, int) { helpPages << url.fileName(); });
    }

    void TearDown() override
    {
        // The windows go first, while the registry, the hooks and the company's folders still
        // exist: closing the quick view writes splash.cfg in the user folder.
        closeAll();
        shell::clearWindowRegistry();
        shell::installUrlOpener(std::move(m_opener));
        shell::installProgramEnd(std::move(m_end));
        forms::statusPanels().clear();
        testCompany.tearDown();
    }

    static void closeAll()
    {
        // A copy of the list is walked, since unloading changes what is loaded. It runs backwards
        // so that windows loaded later, such as the quick view, go before the main window that
        // holds them.
        const QList<forms::Form *> loaded = forms::loadedForms();
        for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
            (*it)->unloadForm();
        // Windows waiting for a deferred deletion are destroyed now, so that none is left over
        // when the next company is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The company built, the main window up and the quick view opened from the menu.
    // What open() builds: the company with its modules and the year's mode, and the main window.
    struct Opening {
        // The defaults let a test name only what it changes, as in open({.beforeView = ...}).
        bool treasury = true;
        bool shop = false;
        bool maximised = true;
        const char *language = "esp";
        std::function<void()> beforeView; // runs once the main window is up
    };

    FormVistaRapida &open(bool treasury = true, bool shop = false, bool maximised = true, const char *language = "esp")
    {
        return open(Opening {treasury, shop, maximised, language, {}});
    }

    // The company built, the main window up and the quick view opened from the menu.
    FormVistaRapida &open(const Opening &how)
    {
        testsupport::CompanyOptions o;
        o.language = QLatin1String(how.language);
        o.treasury = how.treasury;
        o.newYear.shop = how.shop;
        testCompany.build(o);
        // Done at each opening, because the registry is cleared after each test and after each
        // turn of the loops that open several companies.
        queries::registerWindows();
        mdi = &forms::form<shell::FormMDI>();
        shell::app().ui.PantallesMaximitzades = how.maximised; // after the main window's load has read its own
        mdi->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(mdi));
        if (how.beforeView)
            how.beforeView();
        shell::openQuickView();
        // Events posted while opening are handled here, before the test looks at the window.
        QCoreApplication::processEvents();
        FormVistaRapida *view = forms::loadedForm<FormVistaRapida>();
        EXPECT_TRUE(view);
        return *view;
    }

    static QString statusText() { return forms::statusPanels().text(forms::StatusPanels::Status); }
    std::filesystem::path splashFile() const { return testCompany.userDir() / "splash.cfg"; }

    testsupport::TestCompany testCompany;
    forms::test::MsgBoxRecorder messages;
    // Set by open() and not owned here; it must not be used after closeAll().
    shell::FormMDI *mdi = nullptr;
    QStringList helpPages;

private:
    shell::ProgramEnd m_end;
    shell::UrlOpener m_opener;
};

TEST_F(QuickViewWindow, LinksFollowTheShopModeAndTheTreasury)
{
    struct Case {
        bool shop, treasury;
        // The character at position n - 1 stands for lbl n.
        const char *enabled; // lbl1 to lbl18, 1 enabled
    };
    // The two conditions add up: shop mode turns off lbl1 to lbl4, and a missing treasury turns
    // off lbl5, lbl6, lbl11, lbl12 and lbl14 to lbl18. With both, only lbl7 to lbl10 and lbl13
    // stay on, as in the last row.
    const Case cases[] {
        {false, true, "111111111111111111"},
        {false, false, "111100111100100000"},
        {true, true, "000011111111111111"},
        {true, false, "000000111100100000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "shop " << c.shop << " treasury " << c.treasury);
        FormVistaRapida &view = open(c.treasury, c.shop);
        QString states, drawn;
        for (int n = 1; n <= 18; ++n) {
            states += link(view, n)->isEnabled() ? u'1' : u'0';
            drawn += drawnAsLink(link(view, n)) ? u'1' : u'0';
        }
        EXPECT_EQ(states, QLatin1String(c.enabled));
        // A link that does nothing does not look like one.
        EXPECT_EQ(drawn, QLatin1String(c.enabled));
        // These two figures depend on the treasury alone; shop mode does not change them.
        EXPECT_EQ(editOf(view, "txtRecibosPendientes")->text(),
            c.treasury ? QStringLiteral("0,00") : QStringLiteral("Activar tesoreria"));
        EXPECT_EQ(editOf(view, "txtsaldobancos")->text(),
            c.treasury ? QStringLiteral("0,00") : QStringLiteral("Activar tesoreria"));
        // Each turn needs a fresh company and main window, so it clears up as TearDown() does, in
        // the same order, leaving the hooks in place.
        closeAll();
        shell::clearWindowRegistry();
        testCompany.tearDown();
    }
}

TEST_F(QuickViewWindow, LoadsWithItsTextsTickedAndWhite)
{
    // Load brings the year's files up to date before reading them.
    FormVistaRapida &view
        = open({.beforeView = [this] { ASSERT_TRUE(std::filesystem::remove(testCompany.yearFile("Supl.mdb"))); }});
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Asistente de Velmora 5"));
    EXPECT_EQ(forms::backColor(&view), forms::White);
    EXPECT_TRUE(checkOf(view, "Check1")->isChecked());
    EXPECT_EQ(link(view, 9)->caption(), QStringLiteral("Consultar facturas"));
    EXPECT_EQ(link(view, 25)->caption(), QStringLiteral("Debo a los proveedores") + QStringLiteral(" .").repeated(28));
    EXPECT_EQ(editOf(view, "txtVentas")->text(), QStringLiteral("0,00"));
    // The file was removed before the view opened, so finding it again shows that opening the view
    // made it anew.
    EXPECT_TRUE(std::filesystem::exists(testCompany.yearFile("Supl.mdb")));
    // Shown inside the main window, over its whole inner area.
    EXPECT_EQ(view.frameWidget()->size(), forms::mdiArea()->viewport()->size());
}

TEST_F(QuickViewWindow, ALinkOpensItsWindowADisabledOneNothing)
{
    FormVistaRapida &view = open(false);
    // Registered after open(), which registers the real windows, so that the targets are the last
    // to take these names.
    registerTarget(QStringLiteral("Obre_ConsIN"));
    registerTarget(QStringLiteral("Obre_CarteraRecibos"));
    QTest::mouseClick(link(view, 11), Qt::LeftButton); // lbl11, off without the treasury
    EXPECT_EQ(targetsMade, 0);
    QTest::mouseClick(link(view, 9), Qt::LeftButton); // lbl9
    // An assertion that stops the test, because the lines below go through lastTarget.
    ASSERT_EQ(targetsMade, 1);
    EXPECT_EQ(lastTarget->objectName(), QStringLiteral("Obre_ConsIN"));
    EXPECT_TRUE(lastTarget->isVisible());
    EXPECT_EQ(forms::activeForm(), lastTarget.data());
}

TEST_F(QuickViewWindow, SplashFileFollowsTheBoxAtEveryClosing)
{
    FormVistaRapida &view = open();
    EXPECT_TRUE(shell::quickViewWanted()); // no file yet
    // A colour other than the one expected at the end, so that the check of 0x808080 proves that
    // closing set it.
    mdi->setBackColor(forms::White);
    // The click unloads the view, so the reference is not used after this line.
    checkOf(view, "Check1")->click(); // unticked: closes at once
    EXPECT_FALSE(forms::loadedForm<FormVistaRapida>());
    EXPECT_EQ(fileBytes(splashFile()), QByteArray("0\r\n"));
    EXPECT_FALSE(shell::quickViewWanted());
    EXPECT_EQ(mdi->backColor(), 0x808080u);

    // From the menu it comes back ticked; closing it then asks for it again.
    shell::openQuickView();
    FormVistaRapida *again = forms::loadedForm<FormVistaRapida>();
    ASSERT_TRUE(again);
    EXPECT_TRUE(checkOf(*again, "Check1")->isChecked());
    // Clicking the picture closes the window with the box still ticked, hence "1" in the file.
    QTest::mouseClick(control<forms::Label>(*again, "Image1"), Qt::LeftButton);
    EXPECT_FALSE(forms::loadedForm<FormVistaRapida>());
    EXPECT_EQ(fileBytes(splashFile()), QByteArray("1\r\n"));
    EXPECT_TRUE(shell::quickViewWanted());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(QuickViewWindow, AFileThatCannotBeWrittenStillLetsItClose)
{
    FormVistaRapida &view = open();
    // The user folder is a file: nothing can be written under it.
    const std::filesystem::path blocked = testCompany.root() / "blocked";
    QFile f(QString::fromStdString(blocked.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Changed only after open(), so that loading still worked with the real user folder.
    shell::app().folders.user = blocked;
    // Closed as from the window's own menu; true means that the failed write did not cancel the
    // closing.
    EXPECT_TRUE(view.unloadForm(forms::vbFormControlMenu));
    EXPECT_FALSE(forms::loadedForm<FormVistaRapida>());
    // The failure is told in the status bar and not in a message box.
    EXPECT_FALSE(statusText().isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(QuickViewWindow, ComingBackShowsWhatWasSavedMeanwhile)
{
    FormVistaRapida &view = open();
    EXPECT_EQ(editOf(view, "txtVentas")->text(), QStringLiteral("0,00"));
    registerTarget(QStringLiteral("Obre_Vendes"));
    // Put in the corner first, so that a position above 0 later can only come from centring.
    widgetOf(view, "FrameTot")->move(0, 0);
    QTest::mouseClick(link(view, 2), Qt::LeftButton);
    ASSERT_EQ(forms::activeForm(), lastTarget.data());
    // Left for another window, it centres its content again.
    EXPECT_GT(widgetOf(view, "FrameTot")->x(), 0);
    // Saved after the view was left, so the new total can only come from reading the files again
    // on return.
    addSale(testCompany.yearDir(), "1500,25");
    forms::mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(view.frameWidget()));
    EXPECT_EQ(forms::activeForm(), &view);
    EXPECT_EQ(editOf(view, "txtVentas")->text(), QStringLiteral("1.500,25"));
}

// Back from another program that saved a sale meanwhile, the quick view the
// active window throughout: it shows it.
TEST_F(QuickViewWindow, ComingBackFromAnotherProgramShowsWhatItSaved)
{
    FormVistaRapida &view = open();
    // With the view already active, no change of window inside the program can explain the new
    // figure below.
    ASSERT_EQ(forms::activeForm(), &view);
    addSale(testCompany.yearDir(), "1500,25");
    forms::test::backFromAnotherProgram();
    EXPECT_EQ(editOf(view, "txtVentas")->text(), QStringLiteral("1.500,25"));
}

TEST_F(QuickViewWindow, AnUnreadableFileLeavesTheOtherFiguresAndTellsTheStatusBar)
{
    FormVistaRapida *view = &open({.beforeView = [this] {
        addSale(testCompany.yearDir(), "10");
        // The purchases file is overwritten with bytes that are no database before the view reads
        // it; the sales were added beforehand and stay readable.
        QFile f(QString::fromStdString(testCompany.yearFile("FrasIN.mdb").string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }});
    EXPECT_EQ(editOf(*view, "txtVentas")->text(), QStringLiteral("10,00"));
    // Empty and not 0,00: a figure that could not be read differs from one that is zero, like the
    // one below.
    EXPECT_TRUE(editOf(*view, "txtGastos")->text().isEmpty());
    EXPECT_EQ(editOf(*view, "txtFacturasPendientes")->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(statusText().contains(QStringLiteral("FrasIN.mdb"), Qt::CaseInsensitive)) << statusText().toStdString();
    EXPECT_TRUE(messages.texts().isEmpty());
    // An empty figure is no figure still to compute: the frame is centred all the same.
    EXPECT_TRUE(queries::FormVistaRapidaTesting {*view}.figuresComputed());
    widgetOf(*view, "FrameTot")->move(0, 0);
    view->Centra_Assistent();
    EXPECT_GT(widgetOf(*view, "FrameTot")->x(), 0);
}

TEST_F(QuickViewWindow, CentresInAVeryWideMainWindowAndNotWhenMinimised)
{
    FormVistaRapida &view = open();
    // Back to the normal state first, so that the size set next applies.
    mdi->showNormal();
    forms::resizeTwips(mdi, 60000, 12000);
    const int inner = forms::pixelsToTwips(forms::mdiArea()->viewport()->width());
    // Makes sure the wide size was really given; in a narrower window the checks below would prove
    // little.
    ASSERT_GT(inner, 40000);
    widgetOf(view, "FrameTot")->move(0, 0);
    view.Centra_Assistent();
    // The left edge is half of what the frame leaves free: with 50000 inside and a frame of 10000
    // it would be 20000. The 8 twips allow for rounding to whole pixels, a pixel being 15 twips at
    // 96 dpi.
    EXPECT_NEAR(
        forms::twipsLeft(widgetOf(view, "FrameTot")), (inner - forms::twipsWidth(widgetOf(view, "FrameTot"))) / 2, 8);
    EXPECT_GT(forms::twipsTop(widgetOf(view, "FrameTot")), 0);

    mdi->showMinimized();
    // Moved to the corner again, so that staying at (0, 0) shows that centring does nothing while
    // minimised.
    widgetOf(view, "FrameTot")->move(0, 0);
    view.Centra_Assistent();
    EXPECT_EQ(widgetOf(view, "FrameTot")->pos(), QPoint(0, 0));
}

TEST_F(QuickViewWindow, EveryTextShowsWholeInBothLanguages)
{
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        FormVistaRapida &view = open(true, false, true, language);
        EXPECT_EQ(forms::test::foreignFonts(&view), QStringList());
        // Compared through a list, so that a failure prints each clipped text on its own line.
        const QStringList clipped = forms::test::clippedTexts(&view);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
        closeAll();
        shell::clearWindowRegistry();
        testCompany.tearDown();
    }
}

TEST_F(QuickViewWindow, IsMaximisedInTheClassicWindowMode)
{
    // The last argument turns PantallesMaximitzades off; the view's frame is then itself
    // maximised.
    FormVistaRapida &view = open(true, false, false);
    EXPECT_TRUE(view.frameWidget()->isMaximized());
}

TEST_F(QuickViewWindow, F1OpensTheMonthLocksHelp)
{
    FormVistaRapida &view = open();
    QTest::keyClick(&view, Qt::Key_F1);
    // The whole list is compared, so a second page opened by the same key would fail too.
    EXPECT_EQ(helpPages, QStringList {QStringLiteral("9_1.html")});
}

} // namespace
