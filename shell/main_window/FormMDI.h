// FormMDI: the main window while a fiscal year is open. It hosts the working
// windows, the menus and the toolbar, and owns what every window uses: the
// status bar Barra, the report control Crystal, and the program-folder
// settings its load reads into the program-wide state.
#pragma once

#include "platform/forms/colours.h"
#include "platform/forms/form.h"
#include "shell/settings/report_setup.h"

#include <QHash>

#include <array>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;

namespace forms {
class Label;
class StatusPanels;
} // namespace forms

namespace report {
class Crystal;
}

namespace shell {

struct ProgramFolders;

// The program-folder settings the main window's load reads. A missing file,
// or one whose item cannot be read, gives the default.
struct ProgramSettings {
    int SeparadorDecimal = 44; // velmora3.cfg
    bool PantallesMaximitzades = true; // pantalla.cfg; without it, by the screen's height
    bool MissatgeriaActiva = true; // mensa.cfg
    Receipts receipts; // gnradoc.dat
    std::array<int, 4> margins {}; // marge.cfg: left, right, top, bottom
};
// screenLines: the screen's height in pixels; 768 or more chooses maximised windows.
ProgramSettings readProgramSettings(const ProgramFolders &folders, int screenLines);

// Where the quick view goes inside the main window (all in twips): its size,
// and the top left corner of its content frame, centred.
struct QuickViewPlacement {
    int width, height, frameLeft, frameTop;
};
QuickViewPlacement placeQuickView(int innerWidth, int innerHeight, int outerHeight, int frameWidth, int frameHeight);

class FormMDI : public forms::Form {
    Q_OBJECT
public:
    // The window's design size, which is also its smallest, in twips.
    static constexpr int DesignWidth = 11505;
    static constexpr int DesignHeight = 8505;

    FormMDI();
    ~FormMDI() override;

    // The one report control of the program.
    report::Crystal &Crystal();
    // Every translated caption, in the interface language of the moment.
    void Posa_Textos();
    // A click on a toolbar button, by its key.
    void BarraMDI_ButtonClick(const QString &key);
    // The command of the menu item with this shortcut, when the item is shown
    // and enabled; false when nothing ran.
    bool pressShortcut(int keyCombination);
    // Enables the commands whose windows are registered and not locked by
    // Activa_Menus; the load and each opening of a menu call it.
    void refreshCommands();
    // Applies the window mode of the interface settings: maximised, or the
    // design size in the top left corner.
    void applyWindowMode();
    // The background behind the working windows.
    void setBackColor(forms::VbColor colour);
    forms::VbColor backColor() const;

protected:
    void onLoad() override;
    void onActivate() override;
    void onQueryUnload(bool &Cancel, forms::UnloadMode mode) override;
    void onUnload(bool &Cancel) override;
    void onResize() override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend struct FormMDITesting; // tests look into the menus, buttons and panels

    // The four panels of Barra.
    forms::StatusPanels &panels();
    // A menu item or top menu by its name ("frasemes", "Mnu3"), a separator
    // included; nullptr for an unknown name.
    QAction *menuItem(const QString &name) const;
    QMenu *topMenu(const QString &name) const;
    // A toolbar button by its key ("Clients").
    QAction *toolButton(const QString &key) const;

    QMenuBar *menuBar;
    QToolBar *BarraMDI;
    QLabel *Label1;
    QFrame *Frame1;
    forms::Label *lblEmpresa;
    forms::Label *lblWeb;
    QMdiArea *mdiArea;
    QStatusBar *Barra;

    void buildMenus();
    void buildToolbar();
    void applyMenuVisibility();
    void fillWindowList();
    void setMenusLocked(bool locked);
    void layoutWindow();

    QHash<QString, QAction *> m_items; // menu items and top menus by name
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_buttons; // toolbar buttons by key
    std::unique_ptr<forms::StatusPanels> m_panels;
    std::unique_ptr<report::Crystal> m_crystal;
    forms::VbColor m_backColor;
    bool m_locked = false;
    bool m_inLayout = false;
};

} // namespace shell
