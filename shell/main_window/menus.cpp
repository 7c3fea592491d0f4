/*
 * Carries out the commands of the main window's menus and toolbar, and holds the tables that
 * describe them. A table row names the function it runs and the window or command it needs; the
 * function finds that by name in a registry, so apart from FormMDI and frmAbout no window class is
 * needed here. Working windows go through openWorkingWindow, modal ones mostly through
 * showModalWindow and the database tasks through runCommand, all under the main window's error
 * trap. A name that is not registered makes these do nothing, and isAvailable answers that
 * question beforehand. Leaving the program ends in endProgramIfNoWindowLeft.
 */
#include "shell/main_window/menus.h"

#include "platform/forms/busy.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/main_window/FormMDI.h"
#include "shell/main_window/frmAbout.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <utility>

namespace shell {

namespace {

// The menu table keeps shortcuts as plain integers, with key and modifiers in one number; F2
// becomes 0x01000031.
constexpr int key(Qt::Key k)
{
    return QKeyCombination(k).toCombined();
}

// The modifier is a high bit joined to the key's code: Ctrl+S is 0x04000000 with 0x53, which gives
// 0x04000053.
constexpr int ctrl(Qt::Key k)
{
    return QKeyCombination(Qt::ControlModifier, k).toCombined();
}

QHash<QString, std::function<void()>> &commands()
{
    // Being local to the function, the table is built at the first call, so a command can be
    // registered however early in the start-up.
    static QHash<QString, std::function<void()>> registered;
    return registered;
}

ProgramEnd &programEnd()
{
    // Empty until installProgramEnd fills it; while it is empty, endProgramIfNoWindowLeft quits
    // the Qt application.
    static ProgramEnd end;
    return end;
}

// A command whose window fails shows what failed and leaves the program as it
// is: the trap of the main window, for the callers that are no menu command.
void reportingErrors(const std::function<void()> &run)
{
    forms::guarded(forms::loadedForm<FormMDI>(), run);
}

// A step whose failure is passed over: the routine goes on with the next one.
template <class F> void ignoringErrors(F &&run)
{
    // Whatever is thrown is dropped, not only standard exceptions, and just the rest of this one
    // step is lost.
    try {
        run();
    } catch (...) {
    }
}

// How one working window is opened.
struct Opening {
    // Callers name only the members that differ from these defaults. Designated initialisers must
    // follow the order of declaration, so moving a member here can stop the calls below from
    // compiling.
    const char *window; // registered name
    bool ignoreErrors = false; // each failing step is passed over; else the command reports it
    bool clearsStatus = false;
    bool pointerFirst = false; // the default pointer before showing rather than after
    bool normalFirst = false; // window state back to normal before showing
    void (*prepare)(forms::Form &) = nullptr; // a step of its own before showing
};

void openWorkingWindow(const Opening &o)
{
    const QString name = QString::fromLatin1(o.window);
    if (!isWindowRegistered(name))
        return;
    // The reference relies on the registration test above. Because each step does its own lookup,
    // a load that throws fails inside that step, and with ignoreErrors the next step asks for the
    // window again.
    const auto window = [&name]() -> forms::Form & { return *registeredWindow(name); };
    // With ignoreErrors each step has its own catch and the later ones still run. Without it the
    // first failure leaves the whole sequence and is reported, so a failing prepare means the
    // window is not shown.
    const auto step = [&o](auto &&run) {
        if (o.ignoreErrors)
            ignoringErrors(run);
        else
            run();
    };
    reportingErrors([&] {
        // The pointer is reset once in a full run: here for pointerFirst, otherwise as the last
        // step, when the window is already up.
        if (o.pointerFirst)
            step([] { forms::setBusyPointer(false); });
        if (o.normalFirst)
            step([&] {
                // A visible window is restored directly. For a hidden one only the maximised and
                // minimised flags are cleared, since showNormal would put it on screen before
                // prepare has run.
                QWidget *frame = window().frameWidget();
                if (frame->isVisible())
                    frame->showNormal();
                else
                    frame->setWindowState(frame->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
            });
        // The lookup loads the window first, so the preparation finds its controls in place and
        // makes its changes before the window is shown.
        if (o.prepare)
            step([&] { o.prepare(window()); });
        // Loads the one instance when it is not loaded, then shows it: a load
        // that fails part-way still leaves a window to bring forward.
        step([&] { window(); });
        step([&] { window().showForm(); });
        if (!app().ui.PantallesMaximitzades)
            step([&] { window().frameWidget()->showMaximized(); });
        step([&] {
            QWidget *frame = window().frameWidget();
            frame->raise();
            // Raising is not enough inside the main window's area, which keeps its own active
            // child. A frame that is no MDI child skips this.
            if (auto *sub = qobject_cast<QMdiSubWindow *>(frame); sub && sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
        });
        if (o.clearsStatus)
            step([] { Missatge_Barra(QString()); });
        if (!o.pointerFirst)
            step([] { forms::setBusyPointer(false); });
    });
}

// With no entry under way and no saved invoice being changed, the received-invoice
// window starts on the first operation group.
void presetOperationGroup(forms::Form &w)
{
    // The controls are found by object name. One that is missing is no error: without the panel or
    // the label the window counts as idle, and without the combo nothing is preset.
    const auto *panel = w.findChild<QWidget *>(QStringLiteral("PanelDades"));
    const auto *ordre = w.findChild<QLabel *>(QStringLiteral("lblOrdre"));
    auto *combo = w.findChild<QComboBox *>(QStringLiteral("ComboOP"));
    // isHidden asks whether the panel itself was hidden. isVisible would also be false for an open
    // panel while its window is off screen, and an entry under way would lose its operation group.
    const bool entryUnderWay = panel && !panel->isHidden();
    const bool modifying = ordre && !ordre->text().isEmpty();
    if (!entryUnderWay && !modifying && combo && combo->count() > 0)
        combo->setCurrentIndex(0);
}

void showModalWindow(const char *window, bool pointerAfter)
{
    reportingErrors([&] {
        // An unregistered window gives null here and the command ends quietly.
        forms::Form *w = registeredWindow(QString::fromLatin1(window));
        if (!w)
            return;
        // The window is shown modally, so the reset after it, where asked for, clears a busy
        // pointer left on by work done in the window.
        w->showModal();
        if (pointerAfter)
            forms::setBusyPointer(false);
    });
}

void runCommand(const char *name)
{
    const auto it = commands().constFind(QString::fromLatin1(name));
    if (it == commands().cend())
        return;
    // The function is copied before it runs, so the command may register others or clear the
    // registry without destroying itself or depending on the iterator.
    const std::function<void()> command = *it;
    reportingErrors(command);
}

} // namespace

void Obre_Clients()
{
    // The menu entry is hidden in a shop year as well; the test here also covers calls that do not
    // come from that entry.
    if (app().year.isShop())
        return;
    openWorkingWindow({.window = "Obre_Clients", .clearsStatus = true});
}

void Obre_Proveidors()
{
    openWorkingWindow({.window = "Obre_Proveidors", .clearsStatus = true, .normalFirst = true});
}

void Obre_Comptes()
{
    openWorkingWindow({.window = "Obre_Comptes", .clearsStatus = true});
}

void Obre_Tesoreria_Cuentas()
{
    openWorkingWindow({.window = "Obre_Tesoreria_Cuentas", .ignoreErrors = true, .clearsStatus = true});
}

void Obre_Tesoreria_OtrasCuentas()
{
    openWorkingWindow({.window = "Obre_Tesoreria_OtrasCuentas", .ignoreErrors = true, .clearsStatus = true});
}

void Obre_Referencias()
{
    openWorkingWindow({.window = "Obre_Referencias", .clearsStatus = true, .normalFirst = true});
}

void Obre_Vendes()
{
    openWorkingWindow({.window = "Obre_Vendes", .pointerFirst = true});
}

void Obre_Compres()
{
    // The preset runs at each opening, also when the window is already loaded, so it relies on its
    // own tests to leave an entry in progress alone.
    openWorkingWindow({.window = "Obre_Compres", .prepare = presetOperationGroup});
}

void Obre_CarteraRecibos()
{
    openWorkingWindow({.window = "Obre_CarteraRecibos", .ignoreErrors = true, .clearsStatus = true});
}

// Made visible before it is shown: showing it does exactly that.
void Obre_CarteraCobrar()
{
    openWorkingWindow({.window = "Obre_CarteraCobrar", .ignoreErrors = true, .clearsStatus = true});
}

void Obre_CarteraPagar()
{
    openWorkingWindow({.window = "Obre_CarteraPagar", .ignoreErrors = true, .clearsStatus = true});
}

void Obre_TesoreriaOtros()
{
    openWorkingWindow({.window = "Obre_TesoreriaOtros", .ignoreErrors = true, .clearsStatus = true});
}

void Obre_ConsOtros()
{
    openWorkingWindow({.window = "Obre_ConsOtros", .ignoreErrors = true, .clearsStatus = true});
}

void Obre_ConsExtracto()
{
    openWorkingWindow({.window = "Obre_ConsExtracto", .ignoreErrors = true, .clearsStatus = true});
}

void Obre_ConsOUT()
{
    openWorkingWindow({.window = "Obre_ConsOUT", .ignoreErrors = true, .clearsStatus = true});
}

void Obre_ConsIN()
{
    openWorkingWindow({.window = "Obre_ConsIN", .ignoreErrors = true, .clearsStatus = true});
}

void Obre_ConsSupl()
{
    openWorkingWindow({.window = "Obre_ConsSupl", .ignoreErrors = true, .clearsStatus = true});
}

void openDisbursements()
{
    openWorkingWindow({.window = "FormSuplidos", .pointerFirst = true});
}

void openQuotations()
{
    openWorkingWindow({.window = "FormConsDOCS_Pre", .ignoreErrors = true, .clearsStatus = true});
}

void openProformas()
{
    openWorkingWindow({.window = "FormConsDOCS_Pro", .ignoreErrors = true, .clearsStatus = true});
}

void openDrafts()
{
    openWorkingWindow({.window = "FormConsDOCS_Bor", .ignoreErrors = true, .clearsStatus = true});
}

void openDeliveryNotes()
{
    openWorkingWindow({.window = "FormConsDOCS_Alb", .ignoreErrors = true, .clearsStatus = true});
}

void backToCompanySelection()
{
    const QString selection = QStringLiteral("FormSeleccio");
    if (!isWindowRegistered(selection))
        return;
    // The main window goes first and the selection is shown only after it, so no year stays open
    // behind the choice of another company. Without a loaded main window the unloading is skipped
    // and the selection comes at once.
    reportingErrors([&] {
        forms::setBusyPointer(true);
        // No question; the child windows go with it. One that refuses keeps the year open.
        if (FormMDI *mdi = forms::loadedForm<FormMDI>(); mdi && !mdi->unloadForm(forms::vbFormCode)) {
            forms::setBusyPointer(false);
            return;
        }
        // Reset before the modal showing, or the busy pointer would last as long as the selection
        // window stays open.
        forms::setBusyPointer(false);
        registeredWindow(selection)->showModal();
    });
}

void openCompanyData()
{
    showModalWindow("FormEditaEmpresa", true);
}

void openMonthLocks()
{
    showModalWindow("blockmes", false);
}

void openExchange()
{
    showModalWindow("frmImportar", true);
}

void openSettings()
{
    showModalWindow("FormConfiguracio", false);
}

void openBooks()
{
    showModalWindow("FormLLibres", false);
}

void openQuickView()
{
    const QString name = QStringLiteral("FormVistaRapida");
    if (!isWindowRegistered(name))
        return;
    reportingErrors([&] {
        // Whatever its state, it is loaded afresh so its figures are computed again.
        const QList<forms::Form *> before = forms::loadedForms();
        // The list of loaded windows has to be taken before this lookup, which loads the window
        // when it is not there yet. Taken afterwards it would contain the view every time, and a
        // view just loaded would be unloaded and loaded again.
        forms::Form *view = registeredWindow(name);
        if (before.contains(view)) {
            view->unloadForm(forms::vbFormCode);
            // The old pointer must not be used after the unload, so the new window is looked up
            // again.
            view = registeredWindow(name);
        }
        view->showForm();
    });
}

void repairDatabases()
{
    runCommand("Repara_Bases");
}

void compactDatabases()
{
    runCommand("Compacta_Bases");
}

void exitProgram()
{
    // No question; a child window that refuses to close keeps the program open.
    if (FormMDI *mdi = forms::loadedForm<FormMDI>(); mdi && !mdi->unloadForm(forms::vbFormCode))
        return;
    // Reached when the main window has gone or was not loaded. The program then ends only if no
    // window is left visible.
    Tanca_Finestres();
    endProgramIfNoWindowLeft();
}

void openHelpIndex()
{
    Obre_Ajuda(QStringLiteral("indice"), vbMaximizedFocus);
}

void openAbout()
{
    frmAbout &about = forms::form<frmAbout>();
    about.showModal();
    // Unloaded after use, so the next opening loads the box again and sets its texts anew.
    about.unloadForm();
}

void registerCommand(const QString &name, std::function<void()> command)
{
    // A name registered twice keeps the later command.
    commands().insert(name, std::move(command));
}

bool isCommandRegistered(const QString &name)
{
    return commands().contains(name);
}

void clearCommandRegistry()
{
    commands().clear();
}

MenuSwitches currentMenuSwitches()
{
    // This is a copy of the state at the time of the call, so after another company or year is
    // opened it has to be taken again.
    MenuSwitches s;
    s.TresoreriaActiva = app().company.TresoreriaActiva;
    s.FacturacioActiva = app().company.FacturacioActiva;
    s.IntracomunitariaActiva = app().company.IntracomunitariaActiva;
    s.shopMode = app().year.isShop();
    return s;
}

bool isShown(ShownWhen when, const MenuSwitches &s)
{
    // The switch has no default, so a compiler can warn when a new ShownWhen value is not handled.
    // The return after it shows the entry for a value outside the list.
    switch (when) {
    case ShownWhen::Always:
        return true;
    case ShownWhen::Treasury:
        return s.TresoreriaActiva;
    case ShownWhen::Billing:
        return s.FacturacioActiva;
    case ShownWhen::NotShop:
        return !s.shopMode;
    }
    return true;
}

const std::vector<TopMenu> &topMenus()
{
    // Each row gives the menu's name, the number of its caption and when it is shown. The rows of
    // menuEntries refer to a menu by this name, so the two spellings must agree.
    static const std::vector<TopMenu> menus = {
        {"Mnu1", 201, ShownWhen::Always},
        {"Mnu2", 209, ShownWhen::Always},
        {"Mnu3", 213, ShownWhen::Always},
        {"Mnu4", 216, ShownWhen::Always},
        {"mnu_Tesoreria", 6643, ShownWhen::Treasury},
        {"Mnu5", 219, ShownWhen::Always},
        {"Mnu6", 221, ShownWhen::Always},
        {"Mnu7", 222, ShownWhen::Always},
    };
    return menus;
}

const std::vector<MenuEntry> &menuEntries()
{
    using S = ShownWhen;
    // A row gives name, menu, caption number, fixed caption, shortcut, when it is shown, what it
    // needs and what it runs. An entry whose caption is not translated has number 0 and the fixed
    // text. Separators carry a condition too: "msn" goes away with the treasury entry below it.
    // The rows of mnu_Tesoreria say Always because the whole menu already depends on the treasury.
    static const std::vector<MenuEntry> entries = {
        {"empresa", "Mnu1", 202, nullptr, 0, S::Always, "FormSeleccio", backToCompanySelection},
        {"Nova", "Mnu1", 203, nullptr, 0, S::Always, "FormSeleccio", backToCompanySelection},
        {"mnuEditarEmpresa", "Mnu1", 6762, nullptr, 0, S::Always, "FormEditaEmpresa", openCompanyData},
        {"sss", "Mnu1", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"mnubloc", "Mnu1", 205, nullptr, 0, S::Always, "blockmes", openMonthLocks},
        {"s4", "Mnu1", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"mnuimportar", "Mnu1", 0, "IMPORTAR / EXPORTAR", 0, S::Always, "frmImportar", openExchange},
        {"ssss", "Mnu1", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"mnuConfiguracio", "Mnu1", 208, nullptr, 0, S::Always, "FormConfiguracio", openSettings},
        {"mnusepa", "Mnu1", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"mnuAsistente", "Mnu1", 6951, nullptr, 0, S::Always, "FormVistaRapida", openQuickView},
        {"mnutt", "Mnu1", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"mnuRepara", "Mnu1", 6763, nullptr, 0, S::Always, "Repara_Bases", repairDatabases},
        {"mnuCompactar", "Mnu1", 6764, nullptr, 0, S::Always, "Compacta_Bases", compactDatabases},
        {"sepbbdd", "Mnu1", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"sortir", "Mnu1", 227, nullptr, 0, S::Always, nullptr, exitProgram},

        {"Clients", "Mnu2", 210, nullptr, key(Qt::Key_F2), S::NotShop, "Obre_Clients", Obre_Clients},
        {"SSE", "Mnu2", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"Proveidorsbd", "Mnu2", 211, nullptr, key(Qt::Key_F3), S::Always, "Obre_Proveidors", Obre_Proveidors},
        {"s6", "Mnu2", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"Comptesbd", "Mnu2", 212, nullptr, key(Qt::Key_F4), S::Always, "Obre_Comptes", Obre_Comptes},
        {"msn", "Mnu2", 0, nullptr, 0, S::Treasury, nullptr, nullptr},
        {"mnu_contrapartidas", "Mnu2", 6648, nullptr, 0, S::Treasury, "Obre_Tesoreria_OtrasCuentas",
            Obre_Tesoreria_OtrasCuentas},
        {"mnusepref", "Mnu2", 0, nullptr, 0, S::Billing, nullptr, nullptr},
        {"mnuReferencias", "Mnu2", 7006, nullptr, 0, S::Billing, "Obre_Referencias", Obre_Referencias},

        {"frasemes", "Mnu3", 214, nullptr, key(Qt::Key_F5), S::Always, "Obre_Vendes", Obre_Vendes},
        {"s7", "Mnu3", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"frasreb", "Mnu3", 215, nullptr, key(Qt::Key_F6), S::Always, "Obre_Compres", Obre_Compres},
        {"mnuspe", "Mnu3", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"MnuSuplidos", "Mnu3", 6503, nullptr, ctrl(Qt::Key_S), S::Always, "FormSuplidos", openDisbursements},
        {"mns2", "Mnu3", 0, nullptr, 0, S::Treasury, nullptr, nullptr},
        {"mnu_movimientos", "Mnu3", 6650, nullptr, ctrl(Qt::Key_O), S::Treasury, "Obre_TesoreriaOtros",
            Obre_TesoreriaOtros},

        {"consing", "Mnu4", 217, nullptr, key(Qt::Key_F7), S::Always, "Obre_ConsOUT", Obre_ConsOUT},
        {"s8", "Mnu4", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"consdes", "Mnu4", 218, nullptr, key(Qt::Key_F8), S::Always, "Obre_ConsIN", Obre_ConsIN},
        {"SSEP", "Mnu4", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"mnuconsSupl", "Mnu4", 6505, nullptr, 0, S::Always, "Obre_ConsSupl", Obre_ConsSupl},
        {"mnusepp", "Mnu4", 0, nullptr, 0, S::Billing, nullptr, nullptr},
        {"mnuconsPre", "Mnu4", 6849, nullptr, 0, S::Billing, "FormConsDOCS_Pre", openQuotations},
        {"mnuconsPro", "Mnu4", 6850, nullptr, 0, S::Billing, "FormConsDOCS_Pro", openProformas},
        {"mnuconsBor", "Mnu4", 6851, nullptr, 0, S::Billing, "FormConsDOCS_Bor", openDrafts},
        {"mnjsep", "Mnu4", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"mnuconsAlb", "Mnu4", 7017, nullptr, 0, S::Always, "FormConsDOCS_Alb", openDeliveryNotes},
        {"mssnu", "Mnu4", 0, nullptr, 0, S::Treasury, nullptr, nullptr},
        {"mnuConsOtros", "Mnu4", 6744, nullptr, 0, S::Treasury, "Obre_ConsOtros", Obre_ConsOtros},

        {"mnu_cuentas", "mnu_Tesoreria", 6647, nullptr, 0, S::Always, "Obre_Tesoreria_Cuentas", Obre_Tesoreria_Cuentas},
        {"mnu_extractos", "mnu_Tesoreria", 6651, nullptr, 0, S::Always, "Obre_ConsExtracto", Obre_ConsExtracto},
        {"mns1", "mnu_Tesoreria", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"mnucartera", "mnu_Tesoreria", 6662, nullptr, 0, S::Always, "Obre_CarteraRecibos", Obre_CarteraRecibos},
        {"mnu_entradas", "mnu_Tesoreria", 6649, nullptr, 0, S::Always, "Obre_CarteraCobrar", Obre_CarteraCobrar},
        {"mnu_salidas", "mnu_Tesoreria", 6652, nullptr, 0, S::Always, "Obre_CarteraPagar", Obre_CarteraPagar},

        {"mnullibres", "Mnu5", 220, nullptr, key(Qt::Key_F9), S::Always, "FormLLibres", openBooks},

        {"contingut", "Mnu7", 6630, nullptr, 0, S::Always, nullptr, openHelpIndex},
        {"s2", "Mnu7", 0, nullptr, 0, S::Always, nullptr, nullptr},
        {"SobreBrindvale", "Mnu7", 0, "Sobre Brindvale", 0, S::Always, nullptr, openAbout},
    };
    return entries;
}

const MenuEntry *menuEntry(const QString &name)
{
    // The comparison is exact, case included. The pointer handed out stays valid, since it points
    // into a constant table that lives as long as the program.
    for (const MenuEntry &e : menuEntries())
        if (name == QLatin1String(e.name))
            return &e;
    return nullptr;
}

bool isAvailable(const MenuEntry &entry)
{
    if (entry.isSeparator())
        return false;
    // Entries that name no need, such as "sortir" and "contingut", can be used whatever is
    // registered.
    if (!entry.needs)
        return true;
    // The name may stand for either kind: "FormLLibres" is looked up as a window, "Repara_Bases"
    // is run as a command. One registration is enough.
    const QString needs = QString::fromLatin1(entry.needs);
    return isWindowRegistered(needs) || isCommandRegistered(needs);
}

const std::vector<ToolbarButton> &toolbarButtons()
{
    // The last column names the menu entry a button stands for: "Despeses" leads to "frasreb" and
    // so to Obre_Compres. Renaming an entry in menuEntries means changing it here too.
    static const std::vector<ToolbarButton> buttons = {
        {"Clients", 228, "Clients"},
        {"Proveidors", 229, "Proveidorsbd"},
        {"Comptes", 230, "Comptesbd"},
        {"", 0, nullptr},
        {"Despeses", 231, "frasreb"},
        {"", 0, nullptr},
        {"Vendes", 232, "frasemes"},
        {"", 0, nullptr},
        {"Ayuda", 233, "contingut"},
    };
    return buttons;
}

void registerMainWindow()
{
    // Only the way to get the window is registered; the main window itself is not created until it
    // is looked up.
    registerWindow(QStringLiteral("FormMDI"), []() -> forms::Form & { return forms::form<FormMDI>(); });
}

bool pressMenuShortcut(int keyCombination)
{
    FormMDI *mdi = forms::loadedForm<FormMDI>();
    // Without a loaded main window the answer is false, and the key is left to the caller.
    return mdi && mdi->pressShortcut(keyCombination);
}

void endProgramIfNoWindowLeft()
{
    // Loaded windows that are hidden do not count, so one kept in memory does not hold the program
    // open. The frame is asked because it is what stands on screen for the window.
    for (forms::Form *f : forms::loadedForms())
        if (f->frameWidget()->isVisible())
            return;
    // An installed end replaces the quit altogether, so it has to stop the program itself if that
    // is wanted.
    if (programEnd())
        programEnd()();
    else
        QCoreApplication::quit();
}

ProgramEnd installProgramEnd(ProgramEnd end)
{
    // The earlier end is returned so that a caller can put it back later; installing an empty one
    // brings back the plain quit.
    return std::exchange(programEnd(), std::move(end));
}

} // namespace shell
