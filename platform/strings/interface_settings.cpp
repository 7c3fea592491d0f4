/*
 * Keeps one settings object, built on first use and handed out by reference; a reset assigns over
 * it, so references taken earlier stay good.
 */
#include "platform/strings/interface_settings.h"

namespace strings {

InterfaceSettings &interfaceSettings()
{
    static InterfaceSettings settings;
    return settings;
}

void resetInterfaceSettings()
{
    interfaceSettings() = InterfaceSettings();
}

} // namespace strings
