// The menu commands: shortcuts reaching their windows, how each routine opens
// its window, commands whose window is not there yet, the modal dialogs, going
// back to company selection and leaving the program.
#include "year_fixture_mdi.h"

#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "shell/common/general_windows.h"
#include "shell/main_window/frmAbout.h"
#include "tests/shell/window_testing.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

using namespace mditest;
using shell::FormMDI;

namespace {

// Packs a key and its modifiers into the single int that pressMenuShortcut takes. The modifiers
// occupy the high bits, so Ctrl+S becomes 0x04000000 | 0x53 = 0x04000053, while a plain F5 is just
// its key code.
int keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QKeyCombination(modifiers, key).toCombined();
}

class Menus : public YearFixture {
protected:
    // For tests that send real key events: Qt matches a shortcut against the active window, so the
    // main window has to be shown and activated first. Tests that trigger actions or call the
    // routines directly get by with loadMainWindow and show.
    FormMDI &showMainWindow()
    {
        FormMDI &mdi = loadMainWindow();
        mdi.show();
        mdi.activateWindow();
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions returning void and this one returns the window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&mdi));
        return mdi;
    }

    // The stand-in is loaded, shown and the window in front.
    ::testing::AssertionResult inFront(FormMDI &mdi, const char *window)
    {
        FakeWindow *w = loadedFake(QString::fromLatin1(window));
        if (!w)
            return ::testing::AssertionFailure() << window << " is not loaded";
        if (!w->frameWidget()->isVisible())
            return ::testing::AssertionFailure() << window << " is not shown";
        QMdiSubWindow *active = mdi.findChild<QMdiArea *>()->activeSubWindow();
        if (!active || active->widget() != w)
            return ::testing::AssertionFailure() << window << " is not in front";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Menus, EveryShortcutReachesItsCommand)
{
    // The treasury switch goes on before the main window is loaded; with it off, Ctrl+O is
    // refused, as WithoutTreasuryCtrlODoesNothing checks.
    shell::app().company.TresoreriaActiva = true;
    registerAll();
    FormMDI &mdi = showMainWindow();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *window;
    } cases[] = {
        {Qt::Key_F2, Qt::NoModifier, "frmclients"},
        {Qt::Key_F3, Qt::NoModifier, "frmProveidors"},
        {Qt::Key_F4, Qt::NoModifier, "formComptes"},
        {Qt::Key_F5, Qt::NoModifier, "FormVendes"},
        {Qt::Key_F6, Qt::NoModifier, "FormCompres"},
        {Qt::Key_S, Qt::ControlModifier, "FormSuplidos"},
        {Qt::Key_O, Qt::ControlModifier, "FrmTesoreriaOtros"},
        {Qt::Key_F7, Qt::NoModifier, "FormConsOUT"},
        {Qt::Key_F8, Qt::NoModifier, "FormConsIN"},
    };
    auto *area = forms::mdiArea();
    // The order matters, because each window opened becomes the target of the next key: F2 goes to
    // the empty area, F3 to frmclients, F4 to frmProveidors, and so on. This shows that a shortcut
    // still works when typed inside a child window.
    for (const Case &c : cases) {
        // Typed wherever the focus is: in the window in front, once there is one.
        QWidget *target = area->activeSubWindow() ? area->activeSubWindow()->widget() : area;
        QTest::keyClick(target, c.key, c.modifiers);
        EXPECT_TRUE(inFront(mdi, c.window));
    }

    // F9 opens a modal dialog, which never becomes the active MDI child, so it is checked through
    // the names the script records instead of inFront.
    forms::test::ModalScript modal;
    QTest::keyClick(area->activeSubWindow()->widget(), Qt::Key_F9);
    EXPECT_EQ(modal.shown(), QStringList {QStringLiteral("FormLLibres")});
}

// Goes through pressMenuShortcut with the packed key code instead of a key event, so the main
// window need not be active. The return value tells whether a command took the key.
TEST_F(Menus, PressedShortcutsOfTheReopeningRoutines)
{
    shell::app().company.TresoreriaActiva = true;
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    const std::pair<int, const char *> cases[] = {
        {keys(Qt::Key_F5), "FormVendes"},
        {keys(Qt::Key_F6), "FormCompres"},
        {keys(Qt::Key_S, Qt::ControlModifier), "FormSuplidos"},
        {keys(Qt::Key_O, Qt::ControlModifier), "FrmTesoreriaOtros"},
    };
    for (const auto &[key, window] : cases) {
        EXPECT_TRUE(shell::pressMenuShortcut(key)) << window;
        EXPECT_TRUE(inFront(mdi, window));
    }
    // F12 belongs to no command, so the call has to report that nothing took it.
    EXPECT_FALSE(shell::pressMenuShortcut(keys(Qt::Key_F12)));
}

TEST_F(Menus, CommandsOfWindowsNotThereYetAreDisabled)
{
    // Both modules are switched on because the loop below expects each entry to be visible; what
    // remains to be tested is the enabled state alone.
    shell::app().company.TresoreriaActiva = true;
    shell::app().company.FacturacioActiva = true;
    registerFake(QStringLiteral("Obre_Vendes"), QStringLiteral("FormVendes"), forms::WindowKind::MdiChild);
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    for (const shell::MenuEntry &e : shell::menuEntries()) {
        if (e.isSeparator())
            continue;
        QAction *item = shell::FormMDITesting {mdi}.menuItem(QString::fromLatin1(e.name));
        EXPECT_TRUE(item->isVisible()) << e.name; // present...
        // An entry without a needs value depends on no registration and stays enabled. Of the
        // others, only frasemes, the entry served by the FormVendes registered above, may be
        // enabled.
        const bool always = !e.needs; // exit, help and About need no window
        // The names are C strings, so qstrcmp compares their text; == would compare addresses.
        const bool registered = qstrcmp(e.name, "frasemes") == 0;
        EXPECT_EQ(item->isEnabled(), always || registered) << e.name; // ...but only usable once there
    }
    EXPECT_FALSE(shell::FormMDITesting {mdi}.toolButton(QStringLiteral("Clients"))->isEnabled());
    EXPECT_TRUE(shell::FormMDITesting {mdi}.toolButton(QStringLiteral("Vendes"))->isEnabled());
    EXPECT_TRUE(shell::FormMDITesting {mdi}.toolButton(QStringLiteral("Ayuda"))->isEnabled());

    // Called all the same, they do nothing and show nothing.
    forms::test::MsgBoxRecorder messages;
    // The script and the message recorder are in place before the calls, so a dialog or message
    // box raised by mistake shows up in their lists.
    forms::test::ModalScript modal;
    // Direct calls bypass the disabled menu items, so each routine has to cope by itself with a
    // window that is not registered.
    shell::Obre_Clients();
    shell::Obre_ConsOUT();
    shell::openDisbursements();
    shell::openMonthLocks();
    shell::backToCompanySelection();
    shell::repairDatabases();
    EXPECT_FALSE(shell::pressMenuShortcut(keys(Qt::Key_F2)));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(modal.shown().isEmpty());
    // The main window must be the only form loaded. The cast is needed because the list holds base
    // class pointers.
    EXPECT_EQ(forms::loadedForms(), QList<forms::Form *> {static_cast<forms::Form *>(&mdi)});

    // A window registered later gets its command at the next look at the menus.
    registerFake(QStringLiteral("Obre_Clients"), QStringLiteral("frmclients"), forms::WindowKind::MdiChild);
    // Emitting aboutToShow by hand runs the refresh that opening the menu would run, without
    // popping anything up. Until then the item keeps the state it got when the main window was
    // loaded.
    emit shell::FormMDITesting {mdi}.topMenu(QStringLiteral("Mnu2"))->aboutToShow();
    EXPECT_TRUE(shell::FormMDITesting {mdi}.menuItem(QStringLiteral("Clients"))->isEnabled());
}

TEST_F(Menus, OpeningAgainBringsTheSameWindowToTheFront)
{
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    shell::Obre_Clients();
    shell::Obre_Comptes();
    EXPECT_TRUE(inFront(mdi, "formComptes"));
    shell::Obre_Clients();
    EXPECT_TRUE(inFront(mdi, "frmclients"));
    // One load after two calls proves that the second reused the window, and the two subwindows
    // counted below are frmclients and formComptes, with no duplicate.
    EXPECT_EQ(loadedFake(QStringLiteral("frmclients"))->loads, 1);
    EXPECT_EQ(forms::mdiArea()->subWindowList().size(), 2);
}

TEST_F(Menus, ClassicModeMaximisesTheWorkingWindows)
{
    for (const bool maximised : {false, true}) {
        // The file is written before the main window is loaded in each pass. The stored value
        // works in reverse to the check below: false expects maximised windows and true expects
        // them not maximised.
        writeProgramFile("pantalla.cfg", {{maximised}});
        registerAll();
        FormMDI &mdi = loadMainWindow();
        mdi.show();
        // frmProveidors comes twice so that the state is also checked when a window already loaded
        // is brought back from behind another.
        const std::pair<void (*)(), const char *> cases[] = {
            {shell::Obre_Proveidors, "frmProveidors"},
            {shell::Obre_Vendes, "FormVendes"},
            {shell::Obre_Proveidors, "frmProveidors"},
        };
        for (const auto &[command, window] : cases) {
            command();
            EXPECT_EQ(loadedFake(QString::fromLatin1(window))->frameWidget()->isMaximized(), !maximised)
                << window << " " << maximised;
        }
        ASSERT_TRUE(mdi.unloadForm());
        // Deferred deletions normally wait for an event loop, which this test does not run between
        // passes. Sending them here finishes off the first pass's objects before the second builds
        // its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Menus, StatusTextIsClearedByTheRoutinesThatSaySo)
{
    shell::app().company.TresoreriaActiva = true;
    shell::app().company.FacturacioActiva = true;
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    struct Case {
        void (*command)();
        bool clears;
    } cases[] = {
        {shell::Obre_Clients, true},
        {shell::Obre_Comptes, true},
        {shell::Obre_CarteraCobrar, true},
        {shell::Obre_ConsOUT, true},
        {shell::openQuotations, true},
        {shell::openDeliveryNotes, true},
        {shell::Obre_Vendes, false},
        {shell::Obre_Compres, false},
        {shell::openDisbursements, false},
    };
    for (const Case &c : cases) {
        // The text is set anew before each command. Otherwise Obre_Vendes, which must leave it
        // alone, would find it already emptied by openDeliveryNotes.
        shell::Missatge_Barra(QStringLiteral("Procesando..."));
        c.command();
        EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Status).isEmpty(), c.clears);
    }
}

TEST_F(Menus, ShopModeRefusesTheCustomersSilently)
{
    // Set before the main window is loaded. With this document type the customers window is
    // refused by all three ways in tried below: the routine, the toolbar handler and the shortcut,
    // each without a message.
    shell::app().year.TipusDocs = QStringLiteral("TICKETS");
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    forms::test::MsgBoxRecorder messages;
    shell::Obre_Clients(); // as the quick view's link calls it
    mdi.BarraMDI_ButtonClick(QStringLiteral("Clients"));
    EXPECT_FALSE(shell::pressMenuShortcut(keys(Qt::Key_F2)));
    EXPECT_FALSE(loadedFake(QStringLiteral("frmclients")));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(Menus, WithoutTreasuryCtrlODoesNothing)
{
    // The window itself is registered, so the refusal can only come from the treasury switch,
    // which this test leaves off.
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    EXPECT_FALSE(shell::pressMenuShortcut(keys(Qt::Key_O, Qt::ControlModifier)));
    EXPECT_FALSE(loadedFake(QStringLiteral("FrmTesoreriaOtros")));
}

TEST_F(Menus, ToolbarButtonsRunTheirMenuCommands)
{
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    const std::pair<const char *, const char *> cases[] = {
        {"Clients", "frmclients"},
        {"Proveidors", "frmProveidors"},
        {"Comptes", "formComptes"},
        {"Despeses", "FormCompres"},
        {"Vendes", "FormVendes"},
    };
    for (const auto &[key, window] : cases) {
        // QAction::trigger does nothing on a disabled action, so this also proves that the button
        // is enabled.
        shell::FormMDITesting {mdi}.toolButton(QString::fromLatin1(key))->trigger();
        EXPECT_TRUE(inFront(mdi, window)) << key;
    }
    shell::FormMDITesting {mdi}.toolButton(QStringLiteral("Ayuda"))->trigger();
    // Help opens a document rather than a window, and the request is recorded in opened. The check
    // is fatal because the lines below index the first record.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].first.toLocalFile().endsWith(QStringLiteral("esp_help/indice.html")));
    EXPECT_EQ(opened[0].second, shell::vbMaximizedFocus);
}

TEST_F(Menus, ReceivedInvoicesStartOnTheFirstGroupOnlyWhenIdle)
{
    registerAll();
    loadMainWindow().show();
    // The first call only loads the window, so that its controls can be set up before the calls
    // under test.
    shell::Obre_Compres();
    FakeWindow &compres = fake(QStringLiteral("FormCompres"));
    struct Case {
        bool entryUnderWay;
        const char *ordre;
        // Only the idle case, with the panel hidden and the order label empty, goes back to index
        // 0. A visible panel or an order such as 12 is enough on its own to keep index 1.
        int expected;
    } cases[] = {{false, "", 0}, {true, "", 1}, {false, "12", 1}};
    for (const Case &c : cases) {
        // Index 1 is restored on each round, since the idle case leaves 0 behind and would spoil
        // the rounds after it.
        compres.ComboOP->setCurrentIndex(1);
        compres.PanelDades->setVisible(c.entryUnderWay);
        compres.lblOrdre->setText(QString::fromLatin1(c.ordre));
        shell::Obre_Compres();
        EXPECT_EQ(compres.ComboOP->currentIndex(), c.expected) << c.entryUnderWay << " " << c.ordre;
    }
}

TEST_F(Menus, AWindowThatFailsToLoad)
{
    registerAll();
    // Routines that pass over errors still bring the window forward and clear the status text.
    registerFake(QStringLiteral("Obre_ConsOUT"), QStringLiteral("FormConsOUT"), forms::WindowKind::MdiChild, true);
    // The others report the failure and leave the program as it was.
    registerFake(QStringLiteral("Obre_Clients"), QStringLiteral("frmclients"), forms::WindowKind::MdiChild, true);
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    forms::test::MsgBoxRecorder messages;

    shell::Missatge_Barra(QStringLiteral("Procesando..."));
    shell::Obre_ConsOUT();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(inFront(mdi, "FormConsOUT"));
    EXPECT_TRUE(forms::statusPanels().text(forms::StatusPanels::Status).isEmpty());

    shell::Obre_Clients();
    ASSERT_EQ(messages.texts(), QStringList {strings::str(9100) + QStringLiteral("\n\nla carga ha fallado")});
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_TRUE(mdi.isLoaded());
}

TEST_F(Menus, ModalDialogs)
{
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    forms::test::ModalScript modal;
    // The script lets each dialog return at once, so the five triggers run one after another and
    // their names pile up in this order.
    for (const char *item : {"mnuEditarEmpresa", "mnubloc", "mnuimportar", "mnuConfiguracio", "mnullibres"})
        shell::FormMDITesting {mdi}.menuItem(QString::fromLatin1(item))->trigger();
    EXPECT_EQ(modal.shown(),
        (QStringList {QStringLiteral("FormEditaEmpresa"), QStringLiteral("blockmes"), QStringLiteral("frmImportar"),
            QStringLiteral("FormConfiguracio"), QStringLiteral("FormLLibres")}));

    // The title has to be checked from inside the script, while the dialog is up, because the form
    // is unloaded by the time trigger returns. Only the start is compared, as the version follows
    // it.
    modal.then([](forms::Form &about) {
        EXPECT_TRUE(about.windowTitle().startsWith(QStringLiteral("Sobre Brindvale - Velmora 5. V. ")));
    });
    shell::FormMDITesting {mdi}.menuItem(QStringLiteral("SobreBrindvale"))->trigger();
    EXPECT_EQ(modal.shown().last(), QStringLiteral("frmAbout"));
    EXPECT_FALSE(forms::loadedForm<shell::frmAbout>());
}

TEST_F(Menus, QuickViewIsLoadedAfreshEachTime)
{
    registerAll();
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    QAction *assistant = shell::FormMDITesting {mdi}.menuItem(QStringLiteral("mnuAsistente"));
    assistant->trigger();
    FakeWindow *first = loadedFake(QStringLiteral("FormVistaRapida"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    assistant->trigger();
    FakeWindow *second = loadedFake(QStringLiteral("FormVistaRapida"));
    ASSERT_TRUE(second);
    // Unlike the working windows, which are reused, the second trigger has to produce another
    // object. Its own load counter therefore stands at 1, not 2.
    EXPECT_NE(first, second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->loads, 1);
}

TEST_F(Menus, BackToCompanySelectionClosesTheYearsWindows)
{
    registerAll();
    // Loads the month-lock window ahead of the main window, to show below that going back to
    // company selection leaves it loaded while the year's entry windows go.
    forms::Form *locks = shell::registeredWindow(QStringLiteral("blockmes"));
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    shell::Obre_Vendes();
    shell::Obre_ConsIN();
    forms::test::MsgBoxRecorder messages;
    forms::test::ModalScript modal;
    bool mainWindowGone = false;
    // Runs while the selection dialog is up, which proves the order: the main window is already
    // unloaded when the dialog appears, not just afterwards.
    modal.then([&](forms::Form &) { mainWindowGone = !forms::loadedForm<FormMDI>(); });

    shell::FormMDITesting {mdi}.menuItem(QStringLiteral("empresa"))->trigger();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(modal.shown(), QStringList {QStringLiteral("FormSeleccio")});
    EXPECT_TRUE(mainWindowGone);
    EXPECT_FALSE(loadedFake(QStringLiteral("FormVendes")));
    EXPECT_FALSE(loadedFake(QStringLiteral("FormConsIN")));
    EXPECT_TRUE(locks->isLoaded()); // until the next company is opened
    EXPECT_EQ(programEnds, 0);
}

TEST_F(Menus, ExitAsksNothing)
{
    registerAll();
    // Called for its side effect: it leaves a loaded window that is not an MDI child, which exit
    // must unload as well for the list of forms to end up empty.
    shell::registeredWindow(QStringLiteral("blockmes"));
    FormMDI &mdi = loadMainWindow();
    mdi.show();
    shell::Obre_Vendes();
    forms::test::MsgBoxRecorder messages;
    shell::FormMDITesting {mdi}.menuItem(QStringLiteral("sortir"))->trigger();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(forms::loadedForms().isEmpty());
    EXPECT_EQ(programEnds, 1);
}

TEST_F(Menus, RepairAndCompactionOnceRegistered)
{
    int repairs = 0;
    // Registered before the main window is loaded, so the repair item starts out enabled.
    // Compaction has no command registered and stays disabled, so one registration does not enable
    // the other.
    shell::registerCommand(QStringLiteral("Repara_Bases"), [&repairs] { ++repairs; });
    FormMDI &mdi = loadMainWindow();
    EXPECT_TRUE(shell::FormMDITesting {mdi}.menuItem(QStringLiteral("mnuRepara"))->isEnabled());
    EXPECT_FALSE(shell::FormMDITesting {mdi}.menuItem(QStringLiteral("mnuCompactar"))->isEnabled());
    shell::FormMDITesting {mdi}.menuItem(QStringLiteral("mnuRepara"))->trigger();
    EXPECT_EQ(repairs, 1);
}

} // namespace
