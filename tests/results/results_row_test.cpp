/*
 * Hands twelve monthly results to Graba_Resultats and checks both places it writes to: the year's
 * total in the array's last slot, and the single RESULTATS row with months, running sums and
 * TOTAL. The table must exist before the call, so each case creates it in a new database.
 */
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "results/results_row.h"
#include "store/explota_db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using text::Currency;

Currency units(qint64 n)
{
    return Currency::fromUnits(n);
}

TEST(ResultsRow, MonthsTotalAndRunningSums)
{
    struct Case {
        const char *name;
        std::array<qint64, 12> months;
        std::array<qint64, 12> running;
        qint64 total;
    };
    // Running sums carry on to December after the last month with a result: 100, then 100 - 40 =
    // 60, then 60 + 10 = 70, and 70 from there on.
    const Case cases[] = {
        {"January to March", {100, -40, 10}, {100, 60, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70}, 70},
        {"March to May", {0, 0, 5, 7, -2}, {0, 0, 5, 12, 10, 10, 10, 10, 10, 10, 10, 10}, 10},
        {"no result", {}, {}, 0},
    };
    for (const Case &c : cases) {
        QTemporaryDir tmp;
        dao::Database db = dao::Database::create(std::filesystem::path(tmp.path().toStdString()) / "explota.mdb");
        db.createTable(store::resultatsTable());
        results::MonthResults r {};
        for (int m = 0; m < 12; ++m)
            r[m] = units(c.months[m]);
        r[12] = units(999); // whatever the last statement left
        // The total must replace the 999 and not add to it: 70 in the first case, not 1069.
        results::Graba_Resultats(db, r);
        EXPECT_EQ(r[12], units(c.total)) << c.name;

        dao::Recordset rs = db.openRecordset(QStringLiteral("select * from RESULTATS"));
        ASSERT_EQ(rs.recordCount(), 1) << c.name;
        for (int m = 1; m <= 12; ++m) {
            EXPECT_EQ(rs[store::monthField(m)].toCurrency(), units(c.months[m - 1])) << c.name << " month " << m;
            EXPECT_EQ(rs[store::runningField(m)].toCurrency(), units(c.running[m - 1])) << c.name << " AC" << m;
        }
        EXPECT_EQ(rs[QStringLiteral("TOTAL")].toCurrency(), units(c.total)) << c.name;
    }
}

} // namespace
