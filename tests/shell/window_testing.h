// What the main window and the settings window keep to themselves and tests
// look into: menus, toolbar buttons and status panels; the frame in front.
#pragma once

#include "shell/main_window/FormMDI.h"
#include "shell/settings/FormConfiguracio.h"

namespace shell {

struct FormMDITesting {
    FormMDI &w;
    QAction *menuItem(const QString &name) const { return w.menuItem(name); }
    QMenu *topMenu(const QString &name) const { return w.topMenu(name); }
    QAction *toolButton(const QString &key) const { return w.toolButton(key); }
    forms::StatusPanels &panels() const { return w.panels(); }
};

struct FormConfiguracioTesting {
    const FormConfiguracio &w;
    QGroupBox *frontFrame() const { return w.frontFrame(); }
};

} // namespace shell
