#include "sales/billing_seam.h"

#include "shell/routine_registry.h"

#include <QString>

namespace sales {

namespace {

void runIfThere(const char *name)
{
    const QString routine = QLatin1String(name);
    if (shell::isRoutineRegistered(routine))
        shell::callRoutine(routine, QString());
}

} // namespace

void Verifica_Numeracio()
{
    runIfThere("Verifica_Numeracio");
}

void Buida_Linies()
{
    runIfThere("Buida_Linies");
}

} // namespace sales
