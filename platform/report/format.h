// How the reports write a value: the Spanish forms of amounts, dates and numbers.
#pragma once

#include "platform/dao/value.h"
#include "platform/report/report_template.h"

namespace report {

// wholeUnits: the year keeps whole units (pesetas), and Amount writes "#,##0".
QString formatValue(const dao::Value &v, Format f, bool wholeUnits = false);

} // namespace report
