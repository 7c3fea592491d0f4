// The main window's menus and the commands behind them: the routines that open
// the working windows, the modal dialogs, going back to company selection and
// leaving the program.
//
// Every window is reached through the window registry: a subsystem registers
// its window's instance under the name of the routine that opens it
// ("Obre_Clients") or, for a command with no routine, under the window's own
// name ("FormSuplidos"). A command whose window is not registered stays in
// its menu, disabled, and does nothing when called.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace shell {

// The opening routines. Each shows the window's one instance inside the main
// window (maximised in the classic window mode), brings it to the front and,
// for most, clears the status text.
void Obre_Clients(); // nothing at all in shop mode
void Obre_Proveidors();
void Obre_Comptes();
void Obre_Tesoreria_Cuentas();
void Obre_Tesoreria_OtrasCuentas();
void Obre_Referencias();
void Obre_Vendes();
void Obre_Compres(); // selects the first operation group when no entry is under way
void Obre_CarteraRecibos();
void Obre_CarteraCobrar();
void Obre_CarteraPagar();
void Obre_TesoreriaOtros();
void Obre_ConsOtros();
void Obre_ConsExtracto();
void Obre_ConsOUT();
void Obre_ConsIN();
void Obre_ConsSupl();

// The commands of the menu items that have no routine of their own.
void backToCompanySelection(); // empresa, Nova: unloads the main window, shows FormSeleccio modally
void openCompanyData(); // mnuEditarEmpresa: FormEditaEmpresa, modal
void openMonthLocks(); // mnubloc: blockmes, modal
void openExchange(); // mnuimportar: frmImportar, modal
void openSettings(); // mnuConfiguracio: FormConfiguracio, modal
void openQuickView(); // mnuAsistente: FormVistaRapida unloaded, loaded again and shown
void repairDatabases(); // mnuRepara: the registered command "Repara_Bases"
void compactDatabases(); // mnuCompactar: the registered command "Compacta_Bases"
void exitProgram(); // sortir: no question
void openDisbursements(); // MnuSuplidos: FormSuplidos
void openQuotations(); // mnuconsPre: FormConsDOCS_Pre
void openProformas(); // mnuconsPro: FormConsDOCS_Pro
void openDrafts(); // mnuconsBor: FormConsDOCS_Bor
void openDeliveryNotes(); // mnuconsAlb: FormConsDOCS_Alb
void openBooks(); // mnullibres: FormLLibres, modal
void openHelpIndex(); // contingut: the help index
void openAbout(); // SobreBrindvale: frmAbout, modal

// The commands that are no window (database repair and compaction) register
// here the same way.
void registerCommand(const QString &name, std::function<void()> command);
bool isCommandRegistered(const QString &name);
// For tests: forget every registered command.
void clearCommandRegistry();

// When an item is in the menus.
enum class ShownWhen {
    Always,
    Treasury, // treasury module on
    Billing, // billing documents module on
    NotShop, // the year does not record shop tickets
};

// What decides it: the open company's modules and the year's document mode.
struct MenuSwitches {
    bool TresoreriaActiva = false;
    bool FacturacioActiva = false;
    bool IntracomunitariaActiva = false; // changes nothing in the menus
    bool shopMode = false; // OpenYear::isShop()
};
MenuSwitches currentMenuSwitches();
bool isShown(ShownWhen when, const MenuSwitches &switches);

struct TopMenu {
    const char *name; // "Mnu1"
    int caption; // string-table text
    ShownWhen shown;
};

// One row of a menu: a command or a separator.
struct MenuEntry {
    const char *name; // "frasemes"
    const char *menu; // its top menu, "Mnu3"
    int caption; // string-table text; 0 for a fixed caption or a separator
    const char *fixedCaption; // the caption that is never translated, or nullptr
    int shortcut; // Qt key combination (QKeyCombination::toCombined), 0 for none
    ShownWhen shown;
    const char *needs; // the registered window or command it opens; nullptr: always there
    void (*command)(); // nullptr for a separator

    bool isSeparator() const { return command == nullptr; }
};

// The top menus and their rows, in menu-bar order.
const std::vector<TopMenu> &topMenus();
const std::vector<MenuEntry> &menuEntries();
const MenuEntry *menuEntry(const QString &name);
// The command can run: what it opens is registered.
bool isAvailable(const MenuEntry &entry);

// The main window's toolbar: button keys and captions in order, "" for a
// separator, and the menu item whose command each runs.
struct ToolbarButton {
    const char *key; // "Clients"; "" for a separator
    int caption;
    const char *item; // the menu item whose command it runs
};
const std::vector<ToolbarButton> &toolbarButtons();

// Registers the main window under "FormMDI", where the fiscal-year opening
// finds it. The program calls it once at start.
void registerMainWindow();

// A keystroke that a menu item has as its shortcut, as the windows that reopen
// a saved record press it (F5, F6, Ctrl+S, Ctrl+O): runs the item's command
// when the item is in the main window's menus and enabled. False when nothing ran.
bool pressMenuShortcut(int keyCombination);

// The program ends once no window is left. Tests install their own ending; an
// empty one restores the program's.
void endProgramIfNoWindowLeft();
using ProgramEnd = std::function<void()>;
ProgramEnd installProgramEnd(ProgramEnd end);

} // namespace shell
