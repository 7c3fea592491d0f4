/*
 * Registers the four listing windows with the shell, each under its class name and with a function
 * that captures nothing and returns the window by reference, so the shell can reach a window
 * without knowing its class.
 */
#include "billing/billing.h"

#include "billing/FormConsDOCS.h"
#include "shell/common/window_registry.h"

namespace billing {

void registerWindows()
{
    shell::registerWindow(
        QStringLiteral("FormConsDOCS_Pre"), []() -> forms::Form & { return forms::form<FormConsDOCS_Pre>(); });
    shell::registerWindow(
        QStringLiteral("FormConsDOCS_Bor"), []() -> forms::Form & { return forms::form<FormConsDOCS_Bor>(); });
    shell::registerWindow(
        QStringLiteral("FormConsDOCS_Alb"), []() -> forms::Form & { return forms::form<FormConsDOCS_Alb>(); });
    shell::registerWindow(
        QStringLiteral("FormConsDOCS_Pro"), []() -> forms::Form & { return forms::form<FormConsDOCS_Pro>(); });
}

} // namespace billing
