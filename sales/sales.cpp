#include "sales/sales.h"

#include "sales/FormVendes.h"
#include "sales/billing_panel.h"
#include "shell/window_registry.h"

namespace sales {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("Obre_Vendes"), []() -> forms::Form & { return forms::form<FormVendes>(); });
    registerBillingRoutines();
}

} // namespace sales
