#include "registers/registers.h"

#include "registers/formComptes.h"
#include "registers/frmProveidors.h"
#include "registers/frmReferencias.h"
#include "registers/frmTesoreria_cuentas.h"
#include "registers/frmTesoreria_otrascuentas.h"
#include "registers/frmclients.h"
#include "shell/common/window_registry.h"

namespace registers {

namespace {

template <class T> void registerAs(const char *routine)
{
    shell::registerWindow(QLatin1String(routine), []() -> forms::Form & { return forms::form<T>(); });
}

} // namespace

void registerWindows()
{
    registerAs<frmclients>("Obre_Clients");
    registerAs<frmProveidors>("Obre_Proveidors");
    registerAs<formComptes>("Obre_Comptes");
    registerAs<frmTesoreria_otrascuentas>("Obre_Tesoreria_OtrasCuentas");
    registerAs<frmTesoreria_cuentas>("Obre_Tesoreria_Cuentas");
    registerAs<frmReferencias>("Obre_Referencias");
}

} // namespace registers
