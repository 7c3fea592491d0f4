/*
 * Turns the twelve month results into one inserted row, building the column names and the
 * parameters side by side so that each value lands in its own column.
 */
#include "results/results_row.h"

#include "platform/dao/database.h"
#include "store/explota_db.h"

#include <QStringList>

namespace results {

void Graba_Resultats(dao::Database &explota, MonthResults &ResultatMes)
{
    // Cleared first, so that a second call with the same array doesn't add the old total in.
    ResultatMes[12] = {};
    for (int m = 0; m < 12; ++m)
        ResultatMes[12] += ResultatMes[m];

    QStringList fields;
    dao::Params values;
    for (int m = 1; m <= 12; ++m) {
        fields << dao::sqlName(store::monthField(m));
        values.emplace_back(ResultatMes[m - 1]);
    }
    fields << QStringLiteral("TOTAL");
    values.emplace_back(ResultatMes[12]);
    text::Currency running;
    for (int m = 1; m <= 12; ++m) {
        // Months of 10, -4 and 5 give running columns of 10, 6 and 11.
        running += ResultatMes[m - 1];
        fields << dao::sqlName(store::runningField(m));
        values.emplace_back(running);
    }
    explota.execute(QStringLiteral("insert into RESULTATS (%1) values (%2)")
                        .arg(fields.join(QStringLiteral(", ")),
                            QStringList(int(values.size()), QStringLiteral("?")).join(QStringLiteral(", "))),
        values);
}

} // namespace results
