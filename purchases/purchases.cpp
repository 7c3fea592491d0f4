/*
 * Puts the two purchase windows and their reopening routines in the shell's registries under fixed
 * names; the routines pass the number on to the window's reopen.
 */
#include "purchases/purchases.h"

#include "purchases/FormCompres.h"
#include "purchases/FormSuplidos.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/window_registry.h"

namespace purchases {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("Obre_Compres"), []() -> forms::Form & { return forms::form<FormCompres>(); });
    shell::registerWindow(
        QStringLiteral("FormSuplidos"), []() -> forms::Form & { return forms::form<FormSuplidos>(); });
    // The lambda drops the bool that Modifica_Suplit returns; Modifica_FraIN returns nothing and
    // is wrapped as it is.
    shell::registerRoutine(shell::routine::ModificaSuplit, [](const QString &number) { Modifica_Suplit(number); });
    shell::registerRoutine(shell::routine::ModificaFraIN, shell::TextRoutine(Modifica_FraIN));
}

bool Modifica_Suplit(const QString &number)
{
    return forms::form<FormSuplidos>().reopen(number);
}

void Modifica_FraIN(const QString &number)
{
    forms::form<FormCompres>().reopen(number);
}

} // namespace purchases
