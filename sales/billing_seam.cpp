/*
 * Both calls go by fixed name through the shell's registry, looked up each time, so a routine
 * registered later is still found.
 */
#include "sales/billing_seam.h"

#include "shell/routine_registry.h"

#include <QString>

namespace sales {

namespace {

void runIfThere(const char *name, const QStringList &texts = {})
{
    const QString routine = QLatin1String(name);
    if (shell::isRoutineRegistered(routine))
        shell::callRoutine(routine, texts);
}

} // namespace

void Buida_Linies()
{
    runIfThere("Buida_Linies");
}

void Imprimeix_Document(const QStringList &texts)
{
    // The list goes on unchanged; its order is the caller's to keep.
    runIfThere("Imprimeix_Document", texts);
}

} // namespace sales
