// A rule of the program that a template's SELECT calls by name on each row,
// as the print that fills the report control gives it: an amount of another
// year in the currency of the year printing, through the program's own
// conversion rather than a second one written in SQL.
#pragma once

#include "platform/dao/value.h"

#include <QString>

#include <functional>
#include <vector>

namespace report {

struct SqlFunction {
    QString name;
    int arguments = 1;
    std::function<dao::Value(const std::vector<dao::Value> &)> function;
};
using SqlFunctions = std::vector<SqlFunction>;

} // namespace report
