// The main window: what its load reads and sets up, its menus by the
// company's modules and the year's mode, its size rules, the close box,
// and the status bar and menu lock other windows use.
#include "year_fixture_mdi.h"

#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/twips.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/common/general_windows.h"
#include "shell/common/window_registry.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/settings/report_setup.h"
#include "tests/shell/window_testing.h"

#include <QAction>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QStatusBar>
#include <QTest>

using namespace mditest;
using shell::FormMDI;

namespace {

// The tests start from the year and company of YearFixture, set the application's state or the
// program files, and only then load the main window, because the load is what reads them. They
// look inside the window through FormMDITesting and find its controls by object name.
class MdiWindow : public YearFixture {
protected:
    // Every menu item, top menu and separator that is not shown.
    static QSet<QString> hiddenItems(FormMDI &mdi)
    {
        // Both tables are walked, top menus and entries, and the names of all hidden items are
        // gathered. Comparing the full set also catches an item hidden by mistake, which checks on
        // single items would miss.
        QSet<QString> hidden;
        for (const shell::TopMenu &t : shell::topMenus())
            if (!shell::FormMDITesting {mdi}.menuItem(QString::fromLatin1(t.name))->isVisible())
                hidden << QString::fromLatin1(t.name);
        for (const shell::MenuEntry &e : shell::menuEntries())
            if (!shell::FormMDITesting {mdi}.menuItem(QString::fromLatin1(e.name))->isVisible())
                hidden << QString::fromLatin1(e.name);
        return hidden;
    }
};

// Runs through every mix of the three modules and the shop mode, loading a fresh main window for
// each, so that an effect of one switch on another shows up.
TEST_F(MdiWindow, MenusFollowTheModulesAndTheShopMode)
{
    const QSet<QString> treasury {QStringLiteral("mnu_Tesoreria"), QStringLiteral("mnu_movimientos"),
        QStringLiteral("mnuConsOtros"), QStringLiteral("mnu_contrapartidas"), QStringLiteral("msn"),
        QStringLiteral("mns2"), QStringLiteral("mssnu")};
    const QSet<QString> billing {QStringLiteral("mnuconsPre"), QStringLiteral("mnuconsPro"),
        QStringLiteral("mnuconsBor"), QStringLiteral("mnusepp"), QStringLiteral("mnusepref"),
        QStringLiteral("mnuReferencias")};
    // Each bit of the counter is one switch. 5 is binary 0101: treasury and intra on, billing and
    // shop off, so only the billing items are hidden. 11 is 1011: treasury, billing and shop on,
    // so only Clients is hidden.
    for (int combination = 0; combination < 16; ++combination) {
        const bool tesoreria = combination & 1, facturacio = combination & 2, intra = combination & 4,
                   shop = combination & 8;
        SCOPED_TRACE(testing::Message() << "treasury " << tesoreria << " billing " << facturacio << " intra " << intra
                                        << " shop " << shop);
        shell::app().company.TresoreriaActiva = tesoreria;
        shell::app().company.FacturacioActiva = facturacio;
        shell::app().company.IntracomunitariaActiva = intra;
        // The shop mode is not a module of the company; it follows from the kind of documents of
        // the year, "TICKETS" against "FACTURES".
        shell::app().year.TipusDocs = shop ? QStringLiteral("TICKETS") : QStringLiteral("FACTURES");
        registerAll();

        FormMDI &mdi = loadMainWindow();
        // Built up from the switches that are off, plus Clients in a shop. The intra switch adds
        // nothing, so the test also states that it hides no menu item.
        QSet<QString> expected;
        if (!tesoreria)
            expected += treasury;
        if (!facturacio)
            expected += billing;
        if (shop)
            expected << QStringLiteral("Clients");
        EXPECT_EQ(hiddenItems(mdi), expected);
        // The delivery-note listing and the separator after the customers stay in every case.
        EXPECT_TRUE(shell::FormMDITesting {mdi}.menuItem(QStringLiteral("mnuconsAlb"))->isVisible());
        EXPECT_TRUE(shell::FormMDITesting {mdi}.menuItem(QStringLiteral("SSE"))->isVisible());
        // In a shop the customers are closed off on the toolbar and in the menu alike, and are
        // disabled as well as hidden.
        EXPECT_EQ(shell::FormMDITesting {mdi}.toolButton(QStringLiteral("Clients"))->isVisible(), !shop);
        EXPECT_EQ(shell::FormMDITesting {mdi}.toolButton(QStringLiteral("Clients"))->isEnabled(), !shop);
        EXPECT_EQ(shell::FormMDITesting {mdi}.menuItem(QStringLiteral("Clients"))->isEnabled(), !shop);
        EXPECT_EQ(forms::test::child<forms::Label>(&mdi, "lblEmpresa")->text(),
            shop ? QStringLiteral("COMERCIO: Talleres Ribera S.L.") : QStringLiteral("Talleres Ribera S.L."));
        // With treasury on, every load sets up the treasury files; with it off none is made.
        EXPECT_EQ(fs::exists(yearDir / "tesorer.mdb"), tesoreria);
        // The two treasury files live apart: tesorer.mdb in the year's folder, cartera.mdb in the
        // company's. Both must be checked and removed.
        EXPECT_EQ(fs::exists(companyDir / "cartera.mdb"), tesoreria);

        ASSERT_TRUE(mdi.unloadForm());
        // Deferred deletions wait for an event loop, which does not run here. Sending them by hand
        // clears what the unload left behind before the next round loads its own window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Without this, the files made in a round with treasury would still be there in the next
        // one, which expects none: round 1 makes them, round 2 has the treasury off.
        fs::remove(yearDir / "tesorer.mdb");
        fs::remove(companyDir / "cartera.mdb");
    }
}

TEST_F(MdiWindow, LoadReadsTheProgramSettings)
{
    writeProgramFile("velmora3.cfg", {{qint64(46)}});
    writeProgramFile("mensa.cfg", {{false}});
    writeProgramFile("marge.cfg", {{qint64(300), qint64(200), qint64(400), qint64(500)}});
    // A 2 separates the two receipt settings: the file being there turns GnradocActiu on, while
    // GnradocValor is true only for a 1.
    writeProgramFile("gnradoc.dat", {{qint64(2)}});
    loadMainWindow();
    EXPECT_EQ(shell::app().ui.SeparadorDecimal, 46);
    EXPECT_FALSE(shell::app().ui.PantallesMaximitzades);
    EXPECT_FALSE(shell::app().ui.MissatgeriaActiva);
    EXPECT_EQ(shell::app().ui.margins, (std::array<int, 4> {300, 200, 400, 500}));
    EXPECT_TRUE(shell::receipts().GnradocActiu);
    EXPECT_FALSE(shell::receipts().GnradocValor);
}

TEST_F(MdiWindow, WhatItsLoadCouldNotSetUpIsLeftForTheOpeningToTell)
{
    // The list of failures is shared and is emptied by reading it. This first call drops what
    // earlier loads may have left, so that the one read below belongs to this load.
    shell::takeOpeningFailures();
    shell::app().company.TresoreriaActiva = true;
    // With the treasury on, the load needs gest.mdb to set up the treasury files, so removing it
    // makes that step fail. The load must still finish and keep the failure for later.
    fs::remove(yearDir / "gest.mdb");
    loadMainWindow();
    const store::Failures failures = shell::takeOpeningFailures();
    // ASSERT and not EXPECT, because the next line reads the first element.
    ASSERT_FALSE(failures.empty());
    EXPECT_TRUE(failures[0].message.contains(QStringLiteral("gest.mdb"))) << failures[0].message.toStdString();
    EXPECT_TRUE(shell::takeOpeningFailures().empty()); // told once
}

TEST_F(MdiWindow, CaptionsComeFromTheStringTable)
{
    struct Case {
        int base;
        const char *mnu1, *frasemes, *vendes, *tesoreria;
    } cases[] = {
        {20000, "&Archivo", "Entrar facturas emitidas", "Ingresos", "Tesoreria"},
        {10000, "&Arxiu", "Entrar factures emeses", "Ingressos", "Tresoreria"},
    };
    shell::app().company.TresoreriaActiva = true;
    for (const Case &c : cases) {
        // Set before the load, so that each round checks the captions of a window built in that
        // language.
        strings::interfaceSettings().BaseIdioma = c.base;
        FormMDI &mdi = loadMainWindow();
        EXPECT_EQ(shell::FormMDITesting {mdi}.menuItem(QStringLiteral("Mnu1"))->text(), QString::fromUtf8(c.mnu1));
        EXPECT_EQ(
            shell::FormMDITesting {mdi}.menuItem(QStringLiteral("frasemes"))->text(), QString::fromUtf8(c.frasemes));
        EXPECT_EQ(
            shell::FormMDITesting {mdi}.toolButton(QStringLiteral("Vendes"))->text(), QString::fromUtf8(c.vendes));
        EXPECT_EQ(shell::FormMDITesting {mdi}.menuItem(QStringLiteral("mnu_Tesoreria"))->text(),
            QString::fromUtf8(c.tesoreria));
        // Never translated.
        EXPECT_EQ(shell::FormMDITesting {mdi}.menuItem(QStringLiteral("mnuimportar"))->text(),
            QStringLiteral("IMPORTAR / EXPORTAR"));
        EXPECT_EQ(shell::FormMDITesting {mdi}.menuItem(QStringLiteral("SobreBrindvale"))->text(),
            QStringLiteral("Sobre Brindvale"));
        // This label, too, stays the same in both rounds: its Catalan text is expected with the
        // Spanish base as well.
        EXPECT_EQ(forms::test::child<QLabel>(&mdi, "Label1")->text(), QStringLiteral("Més ajuda a:"));
        EXPECT_EQ(mdi.windowTitle(), QStringLiteral("Velmora 5 - Brindvale"));
        ASSERT_TRUE(mdi.unloadForm());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A caption is kept as one number and read at that number plus the language's base. A number
// present in only one half would leave a menu without its text in the other language.
TEST_F(MdiWindow, EveryCaptionNumberIsInBothHalves)
{
    std::vector<int> numbers {6407, 6629, 6640};
    for (const shell::TopMenu &t : shell::topMenus())
        numbers.push_back(t.caption);
    // A caption of 0 means that the entry takes no text from the table, so there is nothing to
    // look up.
    for (const shell::MenuEntry &e : shell::menuEntries())
        if (e.caption)
            numbers.push_back(e.caption);
    for (const shell::ToolbarButton &b : shell::toolbarButtons())
        if (b.caption)
            numbers.push_back(b.caption);
    for (int n : numbers) {
        // For 6407 this asks for 26407 and 16407.
        EXPECT_TRUE(strings::hasString(20000 + n)) << n;
        EXPECT_TRUE(strings::hasString(10000 + n)) << n;
    }
}

TEST_F(MdiWindow, CloseBoxAsksFirst)
{
    registerAll();
    // A window loaded before the main window, as the month locks are.
    forms::Form *locks = shell::registeredWindow(QStringLiteral("blockmes"));
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    shell::Obre_Vendes();
    ASSERT_TRUE(loadedFake(QStringLiteral("FormVendes")));
    // An empty usada.cfg is put in the year's folder to see that closing the program removes it.
    // It is closed at once, since an open file cannot be deleted on every platform.
    QFile usada(QString::fromStdString((yearDir / "usada.cfg").string()));
    ASSERT_TRUE(usada.open(QIODevice::WriteOnly));
    usada.close();

    forms::test::MsgBoxRecorder messages;
    // The answer is set before the close, because the question is asked inside close() and the
    // recorder replies there in place of a user.
    messages.answer(forms::vbNo);
    mdi.close();
    ASSERT_EQ(messages.texts(), QStringList {QStringLiteral("¿Estás seguro/a que deseas salir?")});
    EXPECT_EQ(messages.messages()[0].style, forms::vbYesNo + forms::vbQuestion);
    // A "no" must undo nothing halfway: the main window, the window loaded before it and the one
    // opened from it are all still loaded, and the program's end has not been called.
    EXPECT_TRUE(mdi.isLoaded());
    EXPECT_TRUE(mdi.isVisible());
    EXPECT_TRUE(locks->isLoaded());
    EXPECT_TRUE(loadedFake(QStringLiteral("FormVendes")));
    EXPECT_EQ(programEnds, 0);

    // With "yes" every loaded form goes, including the one that was loaded before the main window,
    // then the year's mark is gone and the program's end is called exactly once.
    messages.answer(forms::vbYes);
    mdi.close();
    EXPECT_EQ(messages.texts().size(), 2);
    EXPECT_FALSE(mdi.isLoaded());
    EXPECT_FALSE(locks->isLoaded());
    EXPECT_FALSE(loadedFake(QStringLiteral("FormVendes")));
    EXPECT_TRUE(forms::loadedForms().isEmpty());
    EXPECT_FALSE(fs::exists(yearDir / "usada.cfg"));
    EXPECT_EQ(programEnds, 1);
}

// The question belongs to the user's close box. An unload with vbFormCode goes straight through,
// even with the window on screen.
TEST_F(MdiWindow, UnloadedByTheProgramItAsksNothing)
{
    forms::test::MsgBoxRecorder messages;
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    // Also makes sure that the unload is tried with no usada.cfg to remove; it must succeed all
    // the same.
    ASSERT_FALSE(fs::exists(yearDir / "usada.cfg"));
    EXPECT_TRUE(mdi.unloadForm(forms::vbFormCode));
    EXPECT_TRUE(messages.texts().isEmpty());
}

// In this mode the size is fixed in both directions. At 15 twips a pixel, 11505 by 8505 twips is
// 767 by 567 pixels.
TEST_F(MdiWindow, ClassicModeKeepsTheDesignSize)
{
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    EXPECT_EQ(forms::twipsWidth(&mdi), 11505);
    EXPECT_EQ(forms::twipsHeight(&mdi), 8505);
    // Asking for the maximised state must leave neither the state flag nor a changed size behind.
    mdi.showMaximized();
    EXPECT_FALSE(mdi.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(forms::twipsWidth(&mdi), 11505);
    EXPECT_EQ(forms::twipsHeight(&mdi), 8505);
    forms::resizeTwips(&mdi, 14505, 9000);
    EXPECT_EQ(forms::twipsWidth(&mdi), 11505);
}

TEST_F(MdiWindow, MaximisedModeNeverGetsSmallerThanTheDesignSize)
{
    // Written before the load, which picks the mode from it; a true value means maximised whatever
    // the height of the screen.
    writeProgramFile("pantalla.cfg", {{true}});
    FormMDI &mdi = loadMainWindow();
    EXPECT_TRUE(mdi.windowState() & Qt::WindowMaximized);
    mdi.show();
    // The window loads maximised, so it is brought back to normal first; only then does a resize
    // test the lower limit. 9000 by 6000 is below it and ends as 11505 by 8505.
    mdi.showNormal();
    forms::resizeTwips(&mdi, 9000, 6000);
    EXPECT_EQ(forms::twipsWidth(&mdi), 11505);
    EXPECT_EQ(forms::twipsHeight(&mdi), 8505);
    // Larger is allowed; the company and web labels follow the right edge.
    forms::resizeTwips(&mdi, 14505, 9000);
    EXPECT_EQ(forms::twipsWidth(&mdi), 14505);
    EXPECT_EQ(forms::twipsWidth(forms::test::child<QFrame>(&mdi, "Frame1")), 6975);
    EXPECT_EQ(forms::twipsWidth(forms::test::child<forms::Label>(&mdi, "lblEmpresa")), 6975);
    EXPECT_EQ(forms::twipsWidth(forms::test::child<forms::Label>(&mdi, "lblWeb")), 6975);
    // The frame starts at 7320 and is 6975 wide, so it ends at 14295, which leaves 210 twips to
    // the right edge of a window 14505 wide.
    EXPECT_EQ(forms::twipsLeft(forms::test::child<QFrame>(&mdi, "Frame1")), 7320);
}

TEST_F(MdiWindow, QuickViewCoversTheAreaWithItsFrameCentred)
{
    writeProgramFile("pantalla.cfg", {{true}});
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    mdi.showNormal();
    forms::resizeTwips(&mdi, 15000, 12000);
    forms::Form *view = shell::registeredWindow(QStringLiteral("FormVistaRapida"));
    // The registered window is a bare fake, so the test gives it the frame to be centred. The
    // object name must stay FrameTot, since that is how the main window can tell it from other
    // children.
    auto *frameTot = new QFrame(view);
    frameTot->setObjectName(QStringLiteral("FrameTot"));
    forms::resizeTwips(frameTot, 9000, 6000);
    // Shown before the last resize, because it is the resize of the main window that places a
    // quick view already open.
    view->showForm();
    forms::resizeTwips(&mdi, 15600, 12300); // the resize places it

    // Measured from the MDI area's viewport and not from the main window, whose menus, toolbar and
    // status bar take part of the height.
    const QSize inner = forms::mdiArea()->viewport()->size();
    EXPECT_EQ(view->frameWidget()->size(), inner);
    // Placed to the nearest pixel.
    EXPECT_NEAR(forms::twipsLeft(frameTot), (forms::pixelsToTwips(inner.width()) - 9000) / 2, 8);
    // A pixel is 15 twips, so rounding to the nearest one moves the frame by at most 7.5; hence
    // the tolerance of 8.
    EXPECT_NEAR(forms::twipsTop(frameTot), (forms::pixelsToTwips(inner.height()) - 6000) / 2, 8);
}

TEST_F(MdiWindow, StatusBarCarriesTheTextsOfEveryWindow)
{
    FormMDI &mdi = loadMainWindow();
    // While the main window is loaded, the global status panels are its own, so code that knows
    // nothing of the window can write to its status bar.
    EXPECT_EQ(&forms::statusPanels(), &shell::FormMDITesting {mdi}.panels());
    shell::Missatge_Barra(QStringLiteral("Procesando..."));
    forms::statusPanels().setText(forms::StatusPanels::FiscalYear, QStringLiteral("2008"));
    // Finds a panel's label by its number, as "Barra2" for the second. It gives null when there is
    // none, which is why panel 4 is asserted before the others are read.
    const auto panel = [&mdi](int n) {
        return forms::test::child<QStatusBar>(&mdi, "Barra")->findChild<QLabel *>(QStringLiteral("Barra%1").arg(n));
    };
    ASSERT_TRUE(panel(4));
    EXPECT_EQ(panel(2)->text(), QStringLiteral("Procesando..."));
    EXPECT_EQ(panel(3)->text(), QStringLiteral("2008"));
    EXPECT_FALSE(panel(4)->text().isEmpty());

    // The mouse over the window's own area empties the field hint.
    forms::statusPanels().setText(forms::StatusPanels::Hint, QStringLiteral("Nombre del cliente"));
    mdi.show();
    // Two moves: QTest repeats its last time stamp, and a repeated event is taken for one already handled.
    QTest::mouseMove(forms::mdiArea()->viewport(), QPoint(40, 40));
    QTest::mouseMove(forms::mdiArea()->viewport(), QPoint(60, 60));
    EXPECT_TRUE(forms::statusPanels().text(forms::StatusPanels::Hint).isEmpty());

    ASSERT_TRUE(mdi.unloadForm());
    // After the unload the global panels must no longer be those of the closed window, or later
    // messages would go to a window on its way out. The object itself can still be read here, as
    // the test has not sent its deferred deletion.
    EXPECT_NE(&forms::statusPanels(), &shell::FormMDITesting {mdi}.panels());
}

TEST_F(MdiWindow, ActivaMenusLocksTheToolbarAndTheSevenMenus)
{
    // Turns on the treasury so that its menu is in use: it is the one menu checked below that must
    // stay enabled during the lock.
    shell::app().company.TresoreriaActiva = true;
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    const QStringList menus {QStringLiteral("Mnu1"), QStringLiteral("Mnu2"), QStringLiteral("Mnu3"),
        QStringLiteral("Mnu4"), QStringLiteral("Mnu5"), QStringLiteral("Mnu6"), QStringLiteral("Mnu7")};

    shell::Activa_Menus(false);
    for (const QString &m : menus)
        EXPECT_FALSE(shell::FormMDITesting {mdi}.menuItem(m)->isEnabled()) << m.toStdString();
    for (const char *key : {"Clients", "Proveidors", "Comptes", "Despeses", "Vendes", "Ayuda"})
        EXPECT_FALSE(shell::FormMDITesting {mdi}.toolButton(QString::fromLatin1(key))->isEnabled()) << key;
    EXPECT_TRUE(shell::FormMDITesting {mdi}.menuItem(QStringLiteral("mnu_Tesoreria"))->isEnabled());
    // Their shortcuts are locked with them.
    EXPECT_FALSE(shell::pressMenuShortcut(QKeyCombination(Qt::Key_F5).toCombined()));
    // A refused shortcut must also open nothing. After the unlocking the same key returns true and
    // loads the sales window, which proves that F5 was held back by the lock alone.
    EXPECT_FALSE(loadedFake(QStringLiteral("FormVendes")));

    shell::Activa_Menus(true);
    for (const QString &m : menus)
        EXPECT_TRUE(shell::FormMDITesting {mdi}.menuItem(m)->isEnabled()) << m.toStdString();
    for (const char *key : {"Clients", "Proveidors", "Comptes", "Despeses", "Vendes", "Ayuda"})
        EXPECT_TRUE(shell::FormMDITesting {mdi}.toolButton(QString::fromLatin1(key))->isEnabled()) << key;
    EXPECT_TRUE(shell::pressMenuShortcut(QKeyCombination(Qt::Key_F5).toCombined()));
    EXPECT_TRUE(loadedFake(QStringLiteral("FormVendes")));
}

// A window that locked the menus (a register in the middle of an edit) and is
// closed by a road that does not unlock them (its close box) leaves them
// unlocked; minimised, it keeps them locked; a window closed after its
// unlocking leaves them alone.
TEST_F(MdiWindow, AWindowClosedLeavesTheMenusItLockedUnlocked)
{
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.showForm();
    // The lock is tied to the window that is active when it is set, so the main window must really
    // be active before any child is shown.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mdi));
    QAction *menu = shell::FormMDITesting {mdi}.menuItem(QStringLiteral("Mnu1"));
    // Opens a window, checks that it is the active form and locks the menus from it. The order
    // matters: locked before the window is active, the lock would not belong to it.
    const auto editing = [&](const char *name) -> forms::Form & {
        forms::Form &w = *shell::registeredWindow(QLatin1String(name));
        w.showForm();
        EXPECT_EQ(forms::activeForm(), &w);
        shell::Activa_Menus(false);
        EXPECT_FALSE(menu->isEnabled());
        return w;
    };

    forms::Form &clients = editing("Obre_Clients");
    auto *sub = qobject_cast<QMdiSubWindow *>(clients.frameWidget());
    ASSERT_TRUE(sub);
    // Minimising also takes the window out of sight but does not end the edit, so the lock has to
    // outlast it.
    sub->showMinimized();
    EXPECT_FALSE(menu->isEnabled());
    sub->showNormal();
    // Closes the subwindow as its close box does, without the call that unlocks the menus; the
    // unload has to release them.
    sub->close();
    EXPECT_FALSE(clients.isLoaded());
    EXPECT_TRUE(menu->isEnabled());

    forms::Form &suppliers = editing("Obre_Proveidors");
    // The suppliers give up their lock here, and the accounts then set one of their own. Hiding
    // the suppliers must not release it; only hiding the accounts does.
    shell::Activa_Menus(true);
    forms::Form &accounts = editing("Obre_Comptes");
    suppliers.hideForm();
    EXPECT_FALSE(menu->isEnabled());
    accounts.hideForm();
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(MdiWindow, WindowMenuListsTheOpenWindows)
{
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    QMenu *list = shell::FormMDITesting {mdi}.topMenu(QStringLiteral("Mnu6"));
    // Qt pops up no empty menu, so the list is there before the menu is asked to show.
    const auto titles = [list] {
        // The list is read anew at each call. A checked entry is the active window and is marked
        // with " *" so that one comparison covers order, number, title and mark.
        QStringList out;
        for (const QAction *a : list->actions())
            out << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
        return out;
    };
    EXPECT_TRUE(list->actions().isEmpty());
    shell::Obre_Vendes();
    shell::Obre_Comptes();
    EXPECT_EQ(titles(), (QStringList {QStringLiteral("&1 FormVendes"), QStringLiteral("&2 formComptes *")}));
    // Choosing an entry activates its window. The order stays that of opening and only the mark
    // moves.
    list->actions()[0]->trigger();
    EXPECT_EQ(forms::mdiArea()->activeSubWindow()->widget(), loadedFake(QStringLiteral("FormVendes")));
    EXPECT_EQ(titles(), (QStringList {QStringLiteral("&1 FormVendes *"), QStringLiteral("&2 formComptes")}));

    // The numbers are positions and not fixed to a window: once the first is unloaded, formComptes
    // goes from &2 to &1. Hiding a window takes it off the list just as unloading does.
    ASSERT_TRUE(fake(QStringLiteral("FormVendes")).unloadForm());
    EXPECT_EQ(titles(), QStringList {QStringLiteral("&1 formComptes *")});
    fake(QStringLiteral("formComptes")).hideForm();
    EXPECT_TRUE(list->actions().isEmpty());
}

TEST_F(MdiWindow, ReportControlIsTheMainWindowsWhileItIsUp)
{
    FormMDI &mdi = loadMainWindow();
    // Addresses are compared, not contents: reports must use the main window's own control while
    // it is loaded and a different one after its unload.
    EXPECT_EQ(&shell::crystal(), &mdi.Crystal());
    ASSERT_TRUE(mdi.unloadForm());
    EXPECT_NE(&shell::crystal(), &mdi.Crystal());
}

TEST_F(MdiWindow, WebLabelOpensTheMakersAddress)
{
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    // Until the program has a home page of its own the address is its help index, and the label says so.
    EXPECT_EQ(
        forms::test::child<forms::Label>(&mdi, "lblWeb")->text(), QStringLiteral("Índice de la ayuda de Velmora"));
    QTest::mouseClick(forms::test::child<forms::Label>(&mdi, "lblWeb"), Qt::LeftButton);
    // The fixture records what would be opened, as a pair of address and window style. The count
    // is asserted first, since the lines below read the first entry.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(
        opened[0].first.toLocalFile(), QString::fromStdString((shippedDir / "esp_help" / "indice.html").string()));
    EXPECT_EQ(opened[0].second, shell::vbNormalFocus);
}

} // namespace
