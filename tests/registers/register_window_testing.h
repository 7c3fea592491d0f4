// What the register windows keep to themselves and tests look into.
#pragma once

#include "registers/register_window.h"

namespace registers {

struct RegisterWindowTesting {
    const RegisterWindow &w;
    RegisterWindow::Mode mode() const { return w.mode(); }
};

} // namespace registers
