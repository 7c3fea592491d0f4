// The registers' entry for the program: each register window is registered
// with the main window under the routine that opens it.
#pragma once

namespace registers {

// Registers frmclients (Obre_Clients), frmProveidors (Obre_Proveidors),
// formComptes (Obre_Comptes), frmTesoreria_otrascuentas
// (Obre_Tesoreria_OtrasCuentas), frmTesoreria_cuentas (Obre_Tesoreria_Cuentas)
// and frmReferencias (Obre_Referencias). Called once at start-up.
void registerWindows();

} // namespace registers
