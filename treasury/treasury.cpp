#include "treasury/treasury.h"

#include "shell/window_registry.h"
#include "treasury/FormCarteraCobrar.h"
#include "treasury/FormCarteraPagar.h"
#include "treasury/FormCarteraRecibos.h"

namespace treasury {

namespace {

template <class T> void registerAs(const char *routine)
{
    shell::registerWindow(QLatin1String(routine), []() -> forms::Form & { return forms::form<T>(); });
}

} // namespace

void registerWindows()
{
    registerAs<FormCarteraCobrar>("Obre_CarteraCobrar");
    registerAs<FormCarteraPagar>("Obre_CarteraPagar");
    registerAs<FormCarteraRecibos>("Obre_CarteraRecibos");
}

} // namespace treasury
