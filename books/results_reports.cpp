/*
 * Readies the report control for the profit and loss by month and for the balance of accounts.
 * Each of the two first has its figures recalculated through a routine reached by name, then gives
 * the control its template, its data file and its numbered formulas, in that order. A
 * recalculation that fails throws while the control is still untouched. The optional progress
 * callback hears a rising number between the steps.
 */
#include "books/results_reports.h"

#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "store/explota_db.h"

#include <stdexcept>

namespace books {

using strings::str;

namespace {

// The prefix brings the formula's name, the equals sign and the opening quote; only the closing
// quote is added here. The prefix "lbl_ene= '" with the value GEN gives lbl_ene= 'GEN'.
QString formula(const char *prefix, const QString &value)
{
    return QString::fromUtf8(prefix) + value + QLatin1Char('\'');
}

// A false result from the registry becomes an exception, so that no caller goes on to set a report
// over figures that were not recalculated.
void call(const QString &routine, const QStringList &texts)
{
    if (!shell::callRoutine(routine, texts))
        throw std::runtime_error(str(9101).toStdString());
}

} // namespace

// Levels 1 and 2 have their own template and any other value falls to the third, so 0 or 7 also
// gives explota3.rpt.
QString piGTemplate(int level)
{
    return QStringLiteral("explota%1.rpt").arg(level == 1 || level == 2 ? level : 3);
}

void preparePiG(report::Crystal &control, const PiGRequest &request, const std::function<void(int)> &progress)
{
    // The callback may be empty, and calling an empty std::function would throw.
    const auto step = [&](int value) {
        if (progress)
            progress(value);
    };
    const shell::AppState &app = shell::app();
    call(shell::routine::CalculaExplotacio, {QString::number(request.first), QString::number(request.last)});
    step(50);
    control.setReportFileName(piGTemplate(request.level));
    step(60);
    control.setDataFile(0, store::explotaFile(app.company.DirExercici));
    step(70);
    const QString &year = app.year.Exercici;
    control.setFormula(0, formula("Nom= '", app.company.NomEmpresa));
    control.setFormula(1, formula("Nif= '", app.company.NIFEmpresa));
    control.setFormula(2, formula("Exercici= '", str(6143) + year));
    // The title takes the month names from the request, while the recalculation took the month
    // numbers; nothing here compares them, so the caller must fill both alike.
    control.setFormula(3,
        formula("Titol= ' ",
            str(6144) + year + QLatin1Char(' ') + str(6145) + QLatin1Char(' ') + request.firstName.toUpper()
                + QLatin1Char(' ') + str(6146) + QLatin1Char(' ') + request.lastName.toUpper()));
    control.setFormula(4, formula("lbl_titulo= '", str(6148)));
    control.setFormula(5, formula("lbl_fecha= '", request.printDate.toDisplay()));
    control.setFormula(6, formula("lbl_ene= '", str(6149)));
    control.setFormula(7, formula("lbl_may= '", str(6150)));
    control.setFormula(8, formula("lbl_sep= '", str(6151)));
    control.setFormula(9, formula("lbl_dic= '", str(6152)));
    control.setFormula(10, formula("lbl_resultado= '", str(6153)));
    control.setFormula(11, formula("lbl_acumulado= '", str(6154)));
    control.setFormula(12, formula("lbl_pagina= '", str(6113)));
    // The other eight month captions, in free slots: the first three letters of the month's name.
    const std::pair<const char *, int> months[] = {{"lbl_feb= '", 2}, {"lbl_mar= '", 3}, {"lbl_abr= '", 4},
        {"lbl_jun= '", 6}, {"lbl_jul= '", 7}, {"lbl_ago= '", 8}, {"lbl_oct= '", 10}, {"lbl_nov= '", 11}};
    // The eight take slots 13 to 20; the other four months already sit in 6 to 9. February reads
    // text 5002, cut to three letters and put in capitals.
    int slot = 13;
    for (const auto &[name, month] : months)
        control.setFormula(slot++, formula(name, str(5000 + month).left(3).toUpper()));
    step(80);
}

void prepareBalance(report::Crystal &control, const text::Date &printDate, const std::function<void(int)> &progress)
{
    const auto step = [&](int value) {
        if (progress)
            progress(value);
    };
    const shell::AppState &app = shell::app();
    step(20);
    call(shell::routine::CalculaSaldos, {});
    step(40);
    control.setReportFileName(QStringLiteral("saldos.rpt"));
    step(50);
    control.setDataFile(0, text::resolvePath(app.company.DirExercici / "saldos.mdb"));
    step(60);
    control.setFormula(0, formula("Nom= '", app.company.NomEmpresa));
    control.setFormula(1, formula("lbl_titulo= '", BalanceTitle));
    // Slot 2 is passed over: the numbers go from 1 to 3 and then run on to 9.
    control.setFormula(3, formula("lbl_fecha= '", printDate.toDisplay()));
    control.setFormula(4, formula("lbl_cuenta= '", str(6965)));
    control.setFormula(5, formula("lbl_tit_concepto= '", str(6966)));
    control.setFormula(6, formula("lbl_tit_entradas= '", str(6967)));
    control.setFormula(7, formula("lbl_tit_salidas= '", str(6968)));
    control.setFormula(8, formula("lbl_pagina= '", str(6113)));
    control.setFormula(9, formula("lbl_ejercici= '", str(6969) + QLatin1Char(' ') + app.year.Exercici));
    step(70);
}

} // namespace books
