// What the purchase windows' tests read of their state and set up, through
// the windows' test-only friends: the number of the entry last saved, a save
// running, an entry that belongs to the window, a reopened invoice paid from
// the portfolio.
#pragma once

#include "purchases/FormCompres.h"
#include "purchases/FormSuplidos.h"

namespace purchases {

struct FormCompresTesting {
    static qint32 entryNumber(const FormCompres &w) { return w.NumApunt; }
    static bool saveRunning(const FormCompres &w) { return w.EnProces; }
    static bool reopenedFromLog(const FormCompres &w) { return w.OrigenApunt == QLatin1String("aqui"); }
    static bool paidFromPortfolio(const FormCompres &w) { return w.m_entry.paidFromPortfolio; }
    // A save already running, as a second request meets it.
    static void simulateSaveRunning(FormCompres &w, bool running) { w.EnProces = running; }
};

struct FormSuplidosTesting {
    static qint32 entryNumber(const FormSuplidos &w) { return w.NumApunt; }
    static bool saveRunning(const FormSuplidos &w) { return w.EnProces; }
    static bool reopenedFromLog(const FormSuplidos &w) { return w.OrigenApunt == QLatin1String("aqui"); }
};

} // namespace purchases
