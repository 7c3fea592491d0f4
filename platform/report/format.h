// How the reports write a value: the Spanish forms of amounts, dates and numbers.
#pragma once

#include "platform/dao/value.h"
#include "platform/report/report_template.h"

namespace report {

QString formatValue(const dao::Value &v, Format f);

} // namespace report
