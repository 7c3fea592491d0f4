// What the quick view keeps to itself and tests look into.
#pragma once

#include "queries/FormVistaRapida.h"

namespace queries {

struct FormVistaRapidaTesting {
    const FormVistaRapida &w;
    bool figuresComputed() const { return w.figuresComputed(); }
};

} // namespace queries
