/*
 * Runs the results calculations for the year open in the shell, supplying its context, currency
 * and shop mode, and puts both behind names in the routine registry. The balance path also hands
 * its two totals to the report control as text formulas.
 */
#include "results/results.h"

#include "results/explota.h"

#include "platform/report/crystal.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/settings/report_setup.h"

namespace results {

BalanceTotals printBalanceTotals()
{
    const QString &Moneda = shell::app().year.Moneda;
    const BalanceTotals totals = Calcula_Saldos({shell::yearContext(), Moneda});
    report::Crystal &crystal = shell::crystal();
    crystal.setFormula(10, QStringLiteral("D_TOTAL= '") + amountText(totals.TD, Moneda) + QLatin1Char('\''));
    crystal.setFormula(11, QStringLiteral("H_TOTAL= '") + amountText(totals.TH, Moneda) + QLatin1Char('\''));
    return totals;
}

void runOpenYearStatement(int first, int last)
{
    const shell::AppState &app = shell::app();
    runStatement({shell::yearContext(), app.year.Exercici.toInt(), app.year.isShop()}, first, last);
}

void registerRoutines()
{
    shell::registerRoutine(shell::routine::CalculaExplotacio, shell::Routine([](const QStringList &texts) {
        // value() gives an empty string for a missing text, so a short list reaches Num_Mes
        // instead of being read out of range.
        runOpenYearStatement(Num_Mes(texts.value(0)), Num_Mes(texts.value(1)));
    }));
    shell::registerRoutine(
        shell::routine::CalculaSaldos, shell::Routine([](const QStringList &) { printBalanceTotals(); }));
}

} // namespace results
