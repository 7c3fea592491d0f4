// Interface settings: the language every text is read in. The start-up and the
// settings window set them from idioma.cfg; tests set or reset them directly.
#pragma once

#include <QString>

namespace strings {

struct InterfaceSettings {
    QString Idioma = QStringLiteral("esp"); // "esp" or "cat"
    int BaseIdioma = 20000; // 20000 Spanish, 10000 Catalan
};

// The program's one set of interface settings.
InterfaceSettings &interfaceSettings();
// Back to Spanish, as a fresh test expects.
void resetInterfaceSettings();

} // namespace strings
