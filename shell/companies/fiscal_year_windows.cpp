/*
 * Registers two windows by name, each with a function that fetches its form when called, so no
 * form has to be handed over here.
 */
#include "shell/companies/fiscal_year_windows.h"

#include "shell/companies/blockmes.h"
#include "shell/main_window/FormMenu.h"
#include "shell/main_window/window_registry.h"

namespace shell {

void registerYearWindows()
{
    registerWindow(QStringLiteral("FormMenu"), []() -> forms::Form & { return forms::form<FormMenu>(); });
    registerWindow(QStringLiteral("blockmes"), []() -> forms::Form & { return forms::form<blockmes>(); });
}

} // namespace shell
