/*
 * Registers two windows by name, each with a function that fetches its form only when the function
 * is called.
 */
#include "shell/fiscal_year_windows.h"

#include "shell/FormMenu.h"
#include "shell/blockmes.h"
#include "shell/window_registry.h"

namespace shell {

void registerYearWindows()
{
    registerWindow(QStringLiteral("FormMenu"), []() -> forms::Form & { return forms::form<FormMenu>(); });
    registerWindow(QStringLiteral("blockmes"), []() -> forms::Form & { return forms::form<blockmes>(); });
}

} // namespace shell
