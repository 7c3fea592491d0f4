// The program's start: the program folders, the first window, and what the
// company selection prepares on every showing (first-run settings, the
// interface language, the configuration database, the data folder).
#pragma once

#include "shell/common/state.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace shell {

// Called by main() once the QApplication exists: sets the program folders
// (defaultProgramFolders()), registers the start windows and shows the
// company selection, not modally, as the first window. Closing it by the
// user with no other window left ends the program.
void startProgram();

// Registers the company selection under "FormSeleccio", for the windows that
// go back to it.
void registerStartWindows();

// ---- what the company selection's load reads and prepares

// True when the program has not been set up yet: no velmora3.cfg.
bool isFirstRun(const ProgramFolders &folders);
// idioma.cfg's language key; "" when the file holds no item; nullopt when it is missing.
std::optional<QString> readInterfaceLanguage(const ProgramFolders &folders);
// Sets the interface language: "esp", "cat", or Spanish for an empty or unknown key.
void applyInterfaceLanguage(const QString &Idioma);
// cfg.mdb in the user's program folder, made with its empty table when missing.
void prepareConfigurationDatabase(const ProgramFolders &folders);

// The folder that holds the data root: the one remembered in unitat.cfg while
// it still exists, else the home folder.
std::filesystem::path defaultDataFolder();
std::filesystem::path rememberedDataFolder(const ProgramFolders &folders);
// Remembers it for the next start; a failure is not told (the next start uses
// what was remembered before).
void rememberDataFolder(const ProgramFolders &folders, const std::filesystem::path &folder);

// The program's version as the build gives it ("5.0.0"); without it, the
// application's version, which may be empty.
QString programVersion();

} // namespace shell
