#include "purchases/purchases.h"

#include "purchases/FormCompres.h"
#include "shell/window_registry.h"

namespace purchases {

void registerWindows()
{
    shell::registerWindow(
        QStringLiteral("Obre_Compres"), []() -> forms::Form & { return forms::form<FormCompres>(); });
}

} // namespace purchases
