#include "purchases/purchases.h"

#include "purchases/FormCompres.h"
#include "shell/routine_registry.h"
#include "shell/window_registry.h"

namespace purchases {

void registerWindows()
{
    shell::registerWindow(
        QStringLiteral("Obre_Compres"), []() -> forms::Form & { return forms::form<FormCompres>(); });
    shell::registerRoutine(QStringLiteral("Modifica_FraIN"), shell::TextRoutine(Modifica_FraIN));
}

} // namespace purchases
