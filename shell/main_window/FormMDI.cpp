/*
 * Runs the program's main window: it builds the menus, toolbar and status bar from tables, holds
 * the child windows in an MDI area and keeps commands and layout in step with the program's state.
 * The constructor makes the controls; onLoad() installs the shared services, reads the settings
 * and gives the menus their captions; onUnload() takes the services back once the child windows
 * have agreed to close. Menu entries, top menus and buttons are found by name in maps, so a name
 * in the tables must match the one used here.
 */
#include "shell/main_window/FormMDI.h"

#include "platform/forms/building.h"
#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/companies/named_party.h"
#include "shell/main_window/menus.h"
#include "shell/settings/settings_files.h"
#include "store/treasury_db.h"
#include "store/upgrade.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace shell {

using forms::pixelsToTwips;
using forms::twipsToPixels;
using strings::str;

namespace {

const QString Caption = QStringLiteral("Velmora 5 - Brindvale");
constexpr forms::VbColor Grey = 0x808080;
// The toolbar's labels keep their left edge; the window's growth widens them.
constexpr int FrameLeftAndMargin = 7530;
constexpr int ButtonWidth = 960;

// A settings file read by its reader; nothing when the file is missing or its
// item cannot be read as asked.
template <class Read> auto readSetting(Read read) -> decltype(read())
{
    // Only an ItemFileError counts as no setting; any other exception goes on to the caller. The
    // reader's result type must accept std::nullopt.
    try {
        return read();
    } catch (const text::ItemFileError &) {
        return std::nullopt;
    }
}

bool isShopMode()
{
    return app().year.isShop();
}

// The menus that Activa_Menus locks; the treasury menu is not one of them.
bool isLockable(const char *menu)
{
    // The test is the name's prefix alone, so a new top menu is locked or not by how it is named.
    return QByteArray(menu).startsWith("Mnu");
}

// A loaded window by its name, as a window names itself or by its class.
forms::Form *loadedWindow(const QString &name)
{
    // The class name may carry its namespace: "FormVistaRapida" also finds a form of class
    // shell::FormVistaRapida. The first match wins, and null means no such window is loaded.
    for (forms::Form *f : forms::loadedForms()) {
        const QString cls = QString::fromLatin1(f->metaObject()->className());
        if (f->objectName() == name || cls == name || cls.endsWith(QStringLiteral("::") + name))
            return f;
    }
    return nullptr;
}

QStyle::StandardPixmap buttonIcon(const QString &key)
{
    const QHash<QString, QStyle::StandardPixmap> icons = {
        {QStringLiteral("Clients"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("Proveidors"), QStyle::SP_FileDialogListView},
        {QStringLiteral("Comptes"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Despeses"), QStyle::SP_ArrowDown},
        {QStringLiteral("Vendes"), QStyle::SP_ArrowUp},
        {QStringLiteral("Ayuda"), QStyle::SP_DialogHelpButton},
    };
    // A key not in the table still gets an icon, the plain file one.
    return icons.value(key, QStyle::SP_FileIcon);
}

} // namespace

// A setting whose file gives nothing keeps the default of ProgramSettings, so an installation
// without these files still starts.
ProgramSettings readProgramSettings(const ProgramFolders &folders, int screenLines)
{
    const auto file = [&folders](const char *name) { return folders.programFile(QString::fromLatin1(name)); };
    ProgramSettings s;
    if (const auto key = readSetting([&] { return readDecimalKey(file("velmora3.cfg")); }))
        s.SeparadorDecimal = *key;
    const auto maximised = readSetting([&] { return readSwitchFile(file("pantalla.cfg")); });
    // Without a readable file the screen decides: 768 lines or more start maximised, 600 do not.
    s.PantallesMaximitzades = maximised ? *maximised : screenLines >= 768;
    if (const auto messaging = readSetting([&] { return readSwitchFile(file("mensa.cfg")); }))
        s.MissatgeriaActiva = *messaging;
    s.receipts = readReceipts(file("gnradoc.dat"));
    if (const auto margins = readSetting([&] { return readMargins(file("marge.cfg")); }))
        s.margins = *margins;
    return s;
}

// All measures are in one unit, twips as layoutWindow() passes them. An area of 9000 by 6000 with
// a frame of 8000 by 5000 puts the frame at 500, 500. With a frame 6500 high and an outer height
// of 7000, the view becomes 7000 high; the top, reckoned from the inner height, comes to -250 and
// is replaced by the left indent, 500.
QuickViewPlacement placeQuickView(int innerWidth, int innerHeight, int outerHeight, int frameWidth, int frameHeight)
{
    QuickViewPlacement p {innerWidth, innerHeight, 0, 0};
    if (p.height < frameHeight)
        p.height = outerHeight;
    p.frameLeft = (innerWidth - frameWidth) / 2;
    p.frameTop = (innerHeight - frameHeight) / 2;
    // A frame taller than the window starts as far down as it is indented.
    if (p.frameTop < 0)
        p.frameTop = p.frameLeft;
    return p;
}

FormMDI::FormMDI()
    : Form(forms::WindowKind::TopLevel)
    , m_crystal(std::make_unique<report::Crystal>())
    , m_backColor(Grey)
{
    setObjectName(QStringLiteral("FormMDI"));
    setWindowTitle(Caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The menu bar and the area are the window's own, no controls: they carry no name.
    menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    BarraMDI = forms::toolbar(this, "BarraMDI", Qt::ToolButtonTextUnderIcon);
    layout->addWidget(BarraMDI);
    mdiArea = new QMdiArea(this);
    mdiArea->viewport()->setMouseTracking(true);
    layout->addWidget(mdiArea, 1);
    Barra = forms::named(new QStatusBar(this), "Barra");
    Barra->setSizeGripEnabled(false);
    layout->addWidget(Barra);
    m_panels = std::make_unique<forms::StatusPanels>(Barra);

    // The order counts: buildMenus() needs menuBar and mdiArea, and buildToolbar() makes the
    // lblWeb whose click is set below. Captions, visibility and enabling wait for onLoad().
    buildMenus();
    buildToolbar();
    setBackColor(Grey);
    setMinimumSize(twipsToPixels(DesignWidth), twipsToPixels(DesignHeight));
    forms::resizeTwips(this, DesignWidth, DesignHeight);

    // The mouse over the window's own area leaves no field hint behind.
    events(this).mouseMove = [](int, int, int, int) { forms::statusPanels().setText(forms::StatusPanels::Hint, {}); };
    events(lblWeb).click = [] { Obre_Web_MDI(WebFabricant(), vbNormalFocus); };
}

FormMDI::~FormMDI()
{
    // Gone without an unload (the program ending): nothing may reach it any more.
    if (isLoaded())
        installActivaMenus({});
    // Crystal goes with this window, so the shared pointer must not outlive it; one installed
    // since by another owner is left alone.
    if (&crystal() == m_crystal.get())
        installCrystal(nullptr);
}

report::Crystal &FormMDI::Crystal()
{
    return *m_crystal;
}

forms::StatusPanels &FormMDI::panels()
{
    return *m_panels;
}

// Holds the top menus' own actions as well as the entries; an unknown name gives null.
QAction *FormMDI::menuItem(const QString &name) const
{
    return m_items.value(name);
}

QMenu *FormMDI::topMenu(const QString &name) const
{
    return m_menus.value(name);
}

QAction *FormMDI::toolButton(const QString &key) const
{
    return m_buttons.value(key);
}

void FormMDI::buildMenus()
{
    for (const TopMenu &t : topMenus()) {
        const QString name = QString::fromLatin1(t.name);
        QMenu *menu = menuBar->addMenu(QString());
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        m_menus.insert(name, menu);
        // Kept beside the entries' actions, so captions, visibility and enabling go through one
        // map. A top menu and an entry must therefore not share a name.
        m_items.insert(name, menu->menuAction());
        // A window registered after the load gets its command at the next look.
        connect(menu, &QMenu::aboutToShow, this, forms::trapped(this, [this] { refreshCommands(); }));
    }
    // Runs after the loop above because each entry looks up its menu in m_menus, and a name not
    // found there would give a null menu.
    for (const MenuEntry &e : menuEntries()) {
        QMenu *menu = m_menus.value(QString::fromLatin1(e.menu));
        QAction *a = e.isSeparator() ? menu->addSeparator() : menu->addAction(QString());
        a->setObjectName(QString::fromLatin1(e.name));
        if (e.fixedCaption)
            a->setText(QString::fromUtf8(e.fixedCaption));
        if (e.shortcut)
            a->setShortcut(QKeySequence(QKeyCombination::fromCombined(e.shortcut)));
        // An entry without a command gets no connection, so triggering it does nothing here.
        if (e.command)
            connect(a, &QAction::triggered, this, forms::trapped(this, [command = e.command] { command(); }));
        m_items.insert(a->objectName(), a);
    }
    // Qt pops up no empty menu, so the window list cannot wait for the menu to
    // be opened: it follows the child windows as they come, go and take turns.
    mdiArea->viewport()->installEventFilter(this);
    // Activation is not among the events eventFilter() handles, so this signal moves the check
    // mark to the new active window.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, forms::trapped(this, [this] { fillWindowList(); }));
}

void FormMDI::buildToolbar()
{
    BarraMDI->setMovable(false);
    BarraMDI->setIconSize(QSize(32, 26));
    BarraMDI->setFont(QFont(QStringLiteral("Arial"), 8));
    for (const ToolbarButton &b : toolbarButtons()) {
        const QString key = QString::fromLatin1(b.key);
        // An empty key stands for a separator, which gets no entry in m_buttons.
        if (key.isEmpty()) {
            BarraMDI->addSeparator()->setData(key);
        } else {
            QAction *a = forms::addToolButton(BarraMDI, b.key, buttonIcon(key));
            m_buttons.insert(key, a);
            connect(a, &QAction::triggered, this, forms::trapped(this, [this, key] { BarraMDI_ButtonClick(key); }));
            // Buttons of one width, so the labels to their right keep their place.
            if (QWidget *button = BarraMDI->widgetForAction(a))
                button->setFixedWidth(twipsToPixels(ButtonWidth));
        }
    }

    // After the buttons, whose captions need a little more room than the design
    // gave them, and as wide as the room left before the frame.
    Label1 = forms::label(BarraMDI, "Label1", QStringLiteral("Més ajuda a:"), 6300, 195, 1020, 240);
    Frame1 = forms::placed<QFrame>(BarraMDI, "Frame1", 7320, 0, 3975, 615);
    Frame1->setFrameShape(QFrame::NoFrame);

    lblEmpresa = forms::label(Frame1, "lblEmpresa", 0, 120, 3900, 210);
    lblEmpresa->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold(QStringLiteral("Arial"), 8);
    bold.setBold(true);
    lblEmpresa->setFont(bold);
    forms::setForeColor(lblEmpresa, 0x800000);

    // Down to the frame's lower edge, not past it.
    lblWeb = forms::label(Frame1, "lblWeb", 0, 360, 3900, 255);
    lblWeb->setAlignment(Qt::AlignRight | Qt::AlignTop);
    forms::setForeColor(lblWeb, 0xC00000);
    lblWeb->setCursor(Qt::PointingHandCursor);
}

// Items with caption number 0 are passed over, so a fixed caption set in buildMenus() stays. It
// can run again to put the captions in another language, as it only replaces texts.
void FormMDI::Posa_Textos()
{
    for (const TopMenu &t : topMenus())
        m_items.value(QString::fromLatin1(t.name))->setText(str(t.caption));
    for (const MenuEntry &e : menuEntries())
        if (e.caption)
            m_items.value(QString::fromLatin1(e.name))->setText(str(e.caption));
    for (const ToolbarButton &b : toolbarButtons())
        if (b.caption)
            m_buttons.value(QString::fromLatin1(b.key))->setText(str(b.caption));
}

// Decides only what is seen; refreshCommands() decides what can be used, and pressShortcut() asks
// for both.
void FormMDI::applyMenuVisibility()
{
    const MenuSwitches s = currentMenuSwitches();
    for (const TopMenu &t : topMenus())
        m_items.value(QString::fromLatin1(t.name))->setVisible(isShown(t.shown, s));
    for (const MenuEntry &e : menuEntries())
        m_items.value(QString::fromLatin1(e.name))->setVisible(isShown(e.shown, s));
    m_buttons.value(QStringLiteral("Clients"))->setVisible(!s.shopMode);
}

void FormMDI::refreshCommands()
{
    const bool shop = isShopMode();
    for (const TopMenu &t : topMenus())
        if (isLockable(t.name))
            m_items.value(QString::fromLatin1(t.name))->setEnabled(!m_locked);
    for (const MenuEntry &e : menuEntries()) {
        if (e.isSeparator())
            continue;
        // While locked, an entry is disabled only if its menu is lockable, so the treasury menu's
        // entries still follow isAvailable() alone.
        const bool locked = m_locked && isLockable(e.menu);
        const bool shopRefuses = shop && qstrcmp(e.name, "Clients") == 0;
        m_items.value(QString::fromLatin1(e.name))->setEnabled(isAvailable(e) && !locked && !shopRefuses);
    }
    for (const ToolbarButton &b : toolbarButtons()) {
        // A button with no menu item, such as help, is not touched and so works even while the
        // menus are locked.
        if (!b.item)
            continue;
        // A button whose item names no entry is disabled here, which keeps BarraMDI_ButtonClick()
        // from following a null pointer. Unlike the entries, these buttons are locked whatever
        // menu their item belongs to.
        const MenuEntry *e = menuEntry(QString::fromLatin1(b.item));
        const bool shopRefuses = shop && qstrcmp(b.key, "Clients") == 0;
        m_buttons.value(QString::fromLatin1(b.key))->setEnabled(!m_locked && e && isAvailable(*e) && !shopRefuses);
    }
}

void FormMDI::setMenusLocked(bool locked)
{
    // The state is kept, not just applied, because refreshCommands() runs again at each activation
    // and menu opening and would otherwise undo the lock.
    m_locked = locked;
    refreshCommands();
}

void FormMDI::fillWindowList()
{
    QMenu *list = m_menus.value(QStringLiteral("Mnu6"));
    // Empties the menu and deletes the actions it owns. A fixed entry placed in this menu would be
    // lost while m_items still pointed at it, so the menu must hold the window list only.
    list->clear();
    int n = 0;
    for (QMdiSubWindow *sub : mdiArea->subWindowList()) {
        // Shown inside the area, whether or not the main window is on screen yet.
        if (sub->isHidden())
            continue;
        // The number counts shown windows only: of three with the second hidden, the third gets 2.
        // The title goes in last, so a "%1" in it is left as written.
        QAction *a = list->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == mdiArea->activeSubWindow());
        // The list may still show a window that has since been destroyed; the QPointer is null
        // then and the click does nothing.
        connect(a, &QAction::triggered, this, forms::trapped(this, [this, window = QPointer<QMdiSubWindow>(sub)] {
            if (window)
                mdiArea->setActiveSubWindow(window);
        }));
    }
}

void FormMDI::BarraMDI_ButtonClick(const QString &key)
{
    // Checked here too, so that a direct call with this key is refused in shop mode just as the
    // disabled button is.
    if (key == QLatin1String("Clients") && isShopMode())
        return;
    for (const ToolbarButton &b : toolbarButtons())
        if (b.item && key == QLatin1String(b.key)) {
            // Neither the entry nor its command is tested: a click relies on refreshCommands()
            // having disabled a button without an entry, and a direct caller must pass a key that
            // has one.
            menuEntry(QString::fromLatin1(b.item))->command();
            return;
        }
    // Any other key is the help button.
    openHelpIndex();
}

bool FormMDI::pressShortcut(int keyCombination)
{
    // Brings the enabled states up to date first, since the test below reads them and no menu need
    // have been opened before.
    refreshCommands();
    for (const MenuEntry &e : menuEntries()) {
        if (e.shortcut != keyCombination)
            continue;
        QAction *item = m_items.value(QString::fromLatin1(e.name));
        const QAction *menu = m_items.value(QString::fromLatin1(e.menu));
        // The menu is tested as well as the entry, because hiding a menu leaves its entries' own
        // flags as they were. An entry that fails the test does not end the search, so a later one
        // with the same keys can still answer.
        if (item->isVisible() && item->isEnabled() && menu->isVisible() && menu->isEnabled()) {
            item->trigger();
            return true;
        }
    }
    return false;
}

void FormMDI::applyWindowMode()
{
    if (app().ui.PantallesMaximitzades) {
        // No layout call is needed here: the change of state reaches layoutWindow() through
        // changeEvent().
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return;
    }
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    move(0, 0);
    layoutWindow();
}

void FormMDI::setBackColor(forms::VbColor colour)
{
    m_backColor = colour;
    mdiArea->setBackground(forms::toQColor(colour));
}

forms::VbColor FormMDI::backColor() const
{
    return m_backColor;
}

void FormMDI::onLoad()
{
    // The shared services point to this window's own objects from here on; onUnload() must
    // withdraw them before those objects go.
    forms::setMdiArea(mdiArea);
    forms::installStatusPanels(m_panels.get());
    installCrystal(m_crystal.get());
    if (!app().folders.shipped.empty())
        m_crystal->setTemplateFolder(app().folders.shipped / "reports");
    m_crystal->setOutputHandler([](const std::filesystem::path &file) { tellPrintedToFile(text::pathText(file)); });
    // The handler is told whether the menus are active, the opposite of locked, hence the
    // negation. It captures this window, so onUnload() and the destructor replace it with an empty
    // one.
    installActivaMenus([this](bool flag) { setMenusLocked(!flag); });

    const OpenCompany &company = app().company;
    lblEmpresa->setCaption(company.NomEmpresa);
    lblWeb->setCaption(webFabricantCaption());

    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen known, 768 is assumed, which counts as large enough to start maximised.
    const ProgramSettings settings = readProgramSettings(app().folders, screen ? screen->size().height() : 768);
    app().ui.SeparadorDecimal = settings.SeparadorDecimal;
    app().ui.PantallesMaximitzades = settings.PantallesMaximitzades;
    // Reads PantallesMaximitzades from the shared state, so it must come after the line that
    // stores it.
    applyWindowMode();
    app().ui.MissatgeriaActiva = settings.MissatgeriaActiva;
    receipts() = settings.receipts;
    // The window opens all the same; the year's opening tells what they could not do.
    if (settings.receipts.GnradocActiu)
        noteOpeningFailures(store::Actualiza_FrasOut_Client(yearContext()));
    if (company.TresoreriaActiva)
        noteOpeningFailures(store::Crea_Tesoreria(yearContext()));

    applyMenuVisibility();
    Posa_Textos();
    // Puts the shop's text before the company name set earlier in this load. As that name is
    // written afresh each time, loading again does not double the prefix.
    if (isShopMode())
        lblEmpresa->setCaption(str(6629) + lblEmpresa->caption());
    app().ui.margins = settings.margins;
    // Last, when the company, settings and menus it depends on are in place.
    refreshCommands();
}

void FormMDI::onActivate()
{
    // What is available may have changed while another window was in front.
    refreshCommands();
}

void FormMDI::onQueryUnload(bool &Cancel, forms::UnloadMode mode)
{
    // Only the user's own closing asks; the menus' commands close it without a word.
    if (mode != forms::vbFormControlMenu)
        return;
    // A window not on screen closes without the question. Any answer but yes cancels before a
    // single child window has been closed.
    if (isVisible() && forms::MsgBox(str(6407), forms::vbYesNo + forms::vbQuestion) != forms::vbYes) {
        Cancel = true;
        return;
    }
    Tanca_Finestres();
}

void FormMDI::onUnload(bool &Cancel)
{
    // Child windows go first, and one that refuses stops everything: the year, the register and
    // the shared services are still held then, so the main window can go on working. Children
    // unloaded before the refusal stay unloaded.
    for (forms::Form *f : forms::loadedForms()) {
        if (f == this || f->kind() != forms::WindowKind::MdiChild)
            continue;
        if (!f->unloadForm(forms::vbFormMDIForm)) {
            Cancel = true;
            return;
        }
    }
    OpenCompany &company = app().company;
    // The file goes while yearInUse is still held, before another program may touch the year. A
    // removal that fails does not stop the unload.
    if (company.yearOpen && !company.DirExercici.empty()) {
        std::error_code ignored;
        std::filesystem::remove(company.yearFile(QStringLiteral("usada.cfg")), ignored);
    }
    // No window works in the year any more: another program may delete it.
    company.yearInUse.reset();
    letRegisterGo();
    // The panels, Crystal and the area are withdrawn only if they are still this window's, so
    // those another main window has installed meanwhile stay in place.
    if (&forms::statusPanels() == m_panels.get())
        forms::installStatusPanels(nullptr);
    if (&crystal() == m_crystal.get())
        installCrystal(nullptr);
    installActivaMenus({});
    if (forms::mdiArea() == mdiArea)
        forms::setMdiArea(nullptr);
}

void FormMDI::onResize()
{
    layoutWindow();
}

void FormMDI::changeEvent(QEvent *event)
{
    Form::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        layoutWindow();
}

void FormMDI::closeEvent(QCloseEvent *event)
{
    Form::closeEvent(event);
    // A window still loaded after the base class's handling has not been closed, so the program
    // must not end.
    if (!isLoaded())
        endProgramIfNoWindowLeft();
}

bool FormMDI::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Each child window gets this same filter as it arrives; without it, its showing, hiding
        // and change of title would not reach the cases below.
        if (watched == mdiArea->viewport())
            if (auto *sub = qobject_cast<QMdiSubWindow *>(static_cast<QChildEvent *>(event)->child()))
                sub->installEventFilter(this);
        break;
    case QEvent::ChildRemoved:
        // The departing child may be partly destroyed by now, so it is not examined; the list is
        // simply made again from the area.
        if (watched == mdiArea->viewport())
            fillWindowList();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowTitleChange:
        if (qobject_cast<QMdiSubWindow *>(watched))
            fillWindowList();
        break;
    default:
        break;
    }
    // The filter only watches: the event goes on to the base class in every case.
    return Form::eventFilter(watched, event);
}

void FormMDI::layoutWindow()
{
    // Resizing and changing state below come back here through onResize() and changeEvent(). The
    // flag cuts that loop, and the rollback clears it at whichever return is taken.
    if (m_inLayout || !isLoaded())
        return;
    const QScopedValueRollback<bool> guard(m_inLayout, true);
    const bool minimised = windowState() & Qt::WindowMinimized;
    if (!minimised) {
        // The classic mode keeps the design size; no mode lets the window be smaller.
        if (!app().ui.PantallesMaximitzades) {
            // A maximised window must first leave that state to take the design size, so this mode
            // undoes a maximising by the user.
            if (windowState() & Qt::WindowMaximized)
                setWindowState(windowState() & ~Qt::WindowMaximized);
            forms::resizeTwips(this, DesignWidth, DesignHeight);
        }
        if (forms::twipsWidth(this) < DesignWidth || forms::twipsHeight(this) < DesignHeight)
            forms::resizeTwips(this, DesignWidth, DesignHeight);
    }

    // The subtracted 7530 is the frame's left edge, 7320, and a margin of 210. A window 12000
    // twips wide gives the frame and both labels 4470; their heights stay.
    const int width = forms::twipsWidth(this) - FrameLeftAndMargin;
    for (QWidget *w :
        {static_cast<QWidget *>(Frame1), static_cast<QWidget *>(lblEmpresa), static_cast<QWidget *>(lblWeb)})
        forms::resizeTwips(w, width, forms::twipsHeight(w));

    // The quick view alone among the child windows is fitted to the area, and only while it is
    // loaded and visible and the main window is not minimised.
    forms::Form *view = loadedWindow(QStringLiteral("FormVistaRapida"));
    if (!view || !view->isVisible() || minimised)
        return;
    QWidget *frameTot = view->findChild<QWidget *>(QStringLiteral("FrameTot"));
    const QSize inner = mdiArea->viewport()->size();
    // Without a FrameTot the frame counts as 0 by 0, so the view still fills the area and nothing
    // is moved inside it.
    const QuickViewPlacement p = placeQuickView(pixelsToTwips(inner.width()), pixelsToTwips(inner.height()),
        pixelsToTwips(frameGeometry().height()), frameTot ? forms::twipsWidth(frameTot) : 0,
        frameTot ? forms::twipsHeight(frameTot) : 0);
    forms::resizeTwips(view->frameWidget(), p.width, p.height);
    if (frameTot)
        frameTot->move(twipsToPixels(p.frameLeft), twipsToPixels(p.frameTop));
}

} // namespace shell
