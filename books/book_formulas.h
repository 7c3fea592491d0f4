// The label formulas every book sets alike: "name= 'value'" and the period.
#pragma once

#include <QString>

namespace books {

// A label formula: the opening literal ("Nom= '") and the value, closed by "'".
QString labelFormula(const char *opening, const QString &value);

// "Periodo: DESDE MARZO HASTA JUNIO", the month names in capitals.
QString periodText(const QString &firstName, const QString &lastName);

} // namespace books
