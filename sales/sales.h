// The sales subsystem's windows, registered for the main window's menus.
#pragma once

namespace sales {

// FormVendes under "Obre_Vendes" (menu frasemes, F5, the toolbar's sales button).
void registerWindows();
// Modifica_FraOut(number), for the windows that reopen an issued invoice.
void registerRoutines();

} // namespace sales
