// What the document listings keep to themselves and tests look into.
#pragma once

#include "billing/FormConsDOCS.h"

namespace billing {

struct FormConsDOCSTesting {
    const FormConsDOCS &w;
    QString lastError() const { return w.lastError(); }
};

} // namespace billing
