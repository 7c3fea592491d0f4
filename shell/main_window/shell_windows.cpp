/*
 * Fills the window and command registries by name; each lambda holds back its forms::form call
 * until it is run.
 */
#include "shell/main_window/shell_windows.h"

#include "shell/common/window_registry.h"
#include "shell/companies/FormEditaEmpresa.h"
#include "shell/companies/blockmes.h"
#include "shell/companies/maintenance_commands.h"
#include "shell/main_window/FormMenu.h"
#include "shell/main_window/menus.h"
#include "shell/settings/FormConfiguracio.h"

namespace shell {

void registerYearWindows()
{
    registerWindow(QStringLiteral("FormMenu"), []() -> forms::Form & { return forms::form<FormMenu>(); });
    registerWindow(QStringLiteral("blockmes"), []() -> forms::Form & { return forms::form<blockmes>(); });
}

void registerSettingsWindows()
{
    registerWindow(
        QStringLiteral("FormEditaEmpresa"), []() -> forms::Form & { return forms::form<FormEditaEmpresa>(); });
    registerWindow(
        QStringLiteral("FormConfiguracio"), []() -> forms::Form & { return forms::form<FormConfiguracio>(); });
    // These go in as plain functions with no form behind them; the keys must match the names the
    // menu rows look up, or those items stay disabled.
    registerCommand(QStringLiteral("Repara_Bases"), Repara_Bases);
    registerCommand(QStringLiteral("Compacta_Bases"), Compacta_Bases);
}

} // namespace shell
