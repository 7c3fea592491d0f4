// Qt's own texts and forms in the interface language: the print, file and
// colour dialogs, the calendars, the context menus of text boxes, and the
// month and day names of the locale. Qt ships them apart from the program
// (Debian's qt6-translations-l10n, qtbase_es.qm and qtbase_ca.qm).
#pragma once

#include <QString>

namespace shell {

// Loads Qt's translation for "esp" or "cat" (Spanish for anything else) in
// place of the one loaded before, and makes Spanish or Catalan (Spain) the
// default locale of every window made from now on. Returns false when Qt's
// translation file is not installed: Qt's texts then stay in English, and
// nothing else is affected.
bool useQtLanguage(const QString &Idioma);

} // namespace shell
