// The printer question as a printing window asks it: the check, and when no
// printer is there, the user told so.
#pragma once

namespace shell {

// True when a report can be printed or previewed; otherwise message 6640,
// critical, and false.
bool Hi_Ha_Impressora();
// Message 6640, for a window whose print found no printer.
void tellNoPrinter();

} // namespace shell
