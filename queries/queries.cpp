/*
 * Ties four window names to the query forms: each name is registered with a function that asks
 * forms::form for the window when it is run, so the code here creates no form itself.
 */
#include "queries/queries.h"

#include "queries/FormConsIN.h"
#include "queries/FormConsOUT.h"
#include "queries/FormConsSupl.h"
#include "queries/FormVistaRapida.h"
#include "shell/common/window_registry.h"

namespace queries {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("Obre_ConsOUT"), []() -> forms::Form & { return forms::form<FormConsOUT>(); });
    shell::registerWindow(QStringLiteral("Obre_ConsIN"), []() -> forms::Form & { return forms::form<FormConsIN>(); });
    shell::registerWindow(
        QStringLiteral("FormVistaRapida"), []() -> forms::Form & { return forms::form<FormVistaRapida>(); });
    shell::registerWindow(
        QStringLiteral("Obre_ConsSupl"), []() -> forms::Form & { return forms::form<FormConsSupl>(); });
}

} // namespace queries
