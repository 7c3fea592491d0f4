// The two results reports of the books window: the profit and loss by
// month at three levels (explota1..3 over explota.mdb) and the balance of
// accounts (saldos over saldos.mdb). The data are rebuilt by the results,
// reached by name ("Calcula_Explotacio", "Calcula_Saldos"); here the report
// control is set.
#pragma once

#include "platform/text/date.h"

#include <QString>

#include <functional>

namespace report {
class Crystal;
}

namespace books {

constexpr int PiGTitle = 6147;
inline const QString BalanceTitle = QStringLiteral("Informe de saldos"); // the same in every language

struct PiGRequest {
    int first = 1, last = 12; // month numbers
    QString firstName, lastName; // the months as the lists show them
    int level = 3; // 1..3
    text::Date printDate;
};

// "explota1.rpt".."explota3.rpt".
QString piGTemplate(int level);

// Rebuilds the statement of the open year for the months and sets the
// template, the data file and the formulas. Throws what the run throws
// (nothing set then); a run that is not registered throws too.
void preparePiG(report::Crystal &control, const PiGRequest &request, const std::function<void(int)> &progress);

// Rebuilds the balance of the open year and sets the template, the data
// file and the formulas (the totals in 10 and 11 from the balance).
void prepareBalance(report::Crystal &control, const text::Date &printDate, const std::function<void(int)> &progress);

} // namespace books
