// The invoice queries' entry for the program.
#pragma once

namespace queries {

// Registers FormConsOUT (Obre_ConsOUT). Called once at start-up.
void registerWindows();

} // namespace queries
