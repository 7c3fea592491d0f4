// Every window and routine the subsystems offer, registered by name for the
// main window's menus and for each other: what the program does at start, and
// what a test of the whole program does before opening its windows.
#pragma once

namespace app {

void registerEverything();

} // namespace app
