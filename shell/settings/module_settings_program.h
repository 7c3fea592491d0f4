// The program-wide settings the settings window shows and applies: the
// decimal key of amount fields, the interface language with its chart of
// accounts template, the window mode, the report margins and messaging. Each
// apply sets the program-wide state and rewrites its file in the user's
// program folder, where the start-up and the main window read it back.
#pragma once

#include <QString>

#include <array>

namespace shell {

struct ProgramFolders;

// velmora3.cfg: 44 (",") or 46 ("."); 44 when the file is missing or holds no number.
int readDecimalKeySetting(const ProgramFolders &folders);
void applyDecimalKey(int SeparadorDecimal);

// idioma.cfg: "esp" or "cat"; "esp" when missing, empty, unreadable or unknown.
QString readLanguageSetting(const ProgramFolders &folders);
// Writes idioma.cfg and sets the interface language, then puts the chart of
// accounts template of that language (Ctes_esp.mdb or Ctes_cat.mdb) in
// place of the program folder's Comptes.mdb, also when the language did not
// change. A template that cannot be copied throws
// std::filesystem::filesystem_error after the language is set; Comptes.mdb is
// then left as it was.
void applyLanguage(const QString &Idioma);
// The copy alone: the template is copied beside Comptes.mdb and only then
// takes its place.
void replaceChartTemplate(const ProgramFolders &folders, const QString &Idioma);

// pantalla.cfg.
void applyWindowMode(bool PantallesMaximitzades);

// marge.cfg: left, right, top, bottom, each 0 to 5000 (a stored value beyond
// is brought within); all 0 when the file is missing or unreadable.
std::array<int, 4> readMarginSettings(const ProgramFolders &folders);
void applyMargins(const std::array<int, 4> &margins);

// mensa.cfg. Written to the program folder, the one the main window reads
// it from, so the choice holds for every company and before any is open.
void applyMessaging(bool MissatgeriaActiva);

// What an amount text reads as under the program's regional forms (decimal
// comma, "." grouping), shown as "#,##0.00": "123456,78" gives "123.456,78"
// and "123456.78" gives "12.345.678,00", so the user sees which key is the
// decimal one.
QString decimalSample(const QString &typed);

} // namespace shell
