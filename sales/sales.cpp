/*
 * Hands the shell named entry points into the sales window, so that other code can open it or
 * reopen an entry by name.
 */
#include "sales/sales.h"

#include "sales/FormVendes.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/window_registry.h"

namespace sales {

void registerWindows()
{
    // The form is asked for when the window is opened, not at registration.
    shell::registerWindow(QStringLiteral("Obre_Vendes"), []() -> forms::Form & { return forms::form<FormVendes>(); });
}

void registerRoutines()
{
    // This routine takes one number as text, the next a list.
    shell::registerRoutine(
        shell::routine::ModificaFraOut, shell::TextRoutine([](const QString &number) { Modifica_FraOut(number); }));
    shell::registerRoutine(shell::routine::ModificaDocument,
        shell::Routine([](const QStringList &numbers) { Modifica_Document(numbers); }));
}

} // namespace sales
