// The billing documents' windows, registered by name for the main window's menus.
#pragma once

namespace billing {

void registerWindows();

} // namespace billing
