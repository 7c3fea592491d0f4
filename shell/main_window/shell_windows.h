// The shell's own windows and commands, made known to the rest of the
// program by name: the fiscal-year window "FormMenu" and the month-lock
// window "blockmes"; the company data window, the settings window and the
// database repair and compaction. Registered from the top of the shell,
// which sees the company and settings windows alike.
#pragma once

namespace shell {

void registerYearWindows();

// Registers the company data window and the settings window under their
// names, for the main window's menus and the start-up, and the database
// repair and compaction under "Repara_Bases" and "Compacta_Bases".
void registerSettingsWindows();

} // namespace shell
