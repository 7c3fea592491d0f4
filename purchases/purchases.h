// The purchases subsystem's windows, offered to the others by routine name.
#pragma once

#include <QString>

namespace purchases {

// "Obre_Compres": the received-invoice entry window.
void registerWindows();

// Brings the saved received invoice of that entry number back into the entry
// window for changing; refused while another entry is typed there. Offered
// too as the routine "Modifica_FraIN".
void Modifica_FraIN(const QString &number);

} // namespace purchases
