// explota.mdb of the year folder: the profit-and-loss statement's working
// database, its tables made again before every statement. The row of results
// (RESULTATS) is one row: each month's result, the year's and the running sum.
#pragma once

#include "platform/dao/database.h"

namespace store {

inline QString monthField(int month) { return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')); } // "01".."12"
inline QString runningField(int month) { return QStringLiteral("AC") + monthField(month); } // "AC01".."AC12"

inline dao::TableDef resultatsTable()
{
    using dao::FieldType;
    const dao::Value zero(text::Currency {});
    dao::TableDef def {QStringLiteral("RESULTATS"), {{QStringLiteral("Ordre"), FieldType::Long, 0, true, false, {}}},
        {{QStringLiteral("Ordre"), QStringLiteral("Ordre")}}};
    for (int m = 1; m <= 12; ++m)
        def.fields.push_back({monthField(m), FieldType::Currency, 0, false, false, zero});
    def.fields.push_back({QStringLiteral("TOTAL"), FieldType::Currency, 0, false, false, zero});
    for (int m = 1; m <= 12; ++m)
        def.fields.push_back({runningField(m), FieldType::Currency, 0, false, false, zero});
    return def;
}

} // namespace store
