// The purchases subsystem's windows, offered to the others by routine name.
#pragma once

namespace purchases {

// "Obre_Compres": the received-invoice entry window.
void registerWindows();

} // namespace purchases
