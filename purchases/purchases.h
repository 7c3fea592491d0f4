// The purchases subsystem's windows and routines, registered for the main
// window's menus and for the windows of other subsystems.
#pragma once

#include <QString>

namespace purchases {

// FormCompres under "Obre_Compres" (frasreb, F6), FormSuplidos under
// "FormSuplidos" (menu MnuSuplidos, Ctrl+S), and the routines "Modifica_FraIN"
// and "Modifica_Suplit".
void registerWindows();

// Reopens the stored disbursement or provision of that number in
// FormSuplidos for modification. Refused while an entry is being typed
// there; a number without an entry shows nothing. True when it reopened it.
bool Modifica_Suplit(const QString &number);

// Brings the saved received invoice of that entry number back into the entry
// window for changing; refused while another entry is typed there. Offered
// too as the routine "Modifica_FraIN".
void Modifica_FraIN(const QString &number);

} // namespace purchases
