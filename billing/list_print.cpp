/*
 * Points the shared report control at a kind's template and the year's two data files, then fills
 * the heading through formulas set by position. Nothing is run here: the caller starts the report
 * afterwards.
 */
#include "billing/list_print.h"

#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "store/year_databases.h"

namespace billing {

namespace {

// Builds one formula assignment with the text in single quotes: name "Nom" and value "ACME" give
// Nom= 'ACME'.
QString formula(const char *name, const QString &value)
{
    return QLatin1String(name) + QLatin1String("= '") + value + QLatin1Char('\'');
}

} // namespace

void prepareListPrint(report::Crystal &control, const store::YearContext &ctx, DocumentKind kind,
    const QString &company, const text::Date &today)
{
    using strings::str;
    const KindInfo &info = kindInfo(kind);
    // Drops the last five characters of the kind's template name before the control gets it.
    control.setReportFileName(QString::fromLatin1(info.reportTemplate).chopped(5));
    control.setDataFile(0, store::dbFilePath(ctx, store::DbFile::fact));
    control.setDataFile(1, store::dbFilePath(ctx, store::DbFile::gest));
    control.setFormula(0, formula("Nom", company));
    control.setFormula(1, formula("lbl_titulo", str(info.title)));
    control.setFormula(2, formula("lbl_fecha", today.toDisplay()));
    control.setFormula(6, formula("lbl_tit_ordre", str(6117).toUpper()));
    control.setFormula(7, formula("lbl_tit_fecha", str(6118)));
    control.setFormula(8, formula("lbl_tit_razon_social", str(6511)));
    control.setFormula(11, formula("lbl_pagina", str(6113)));
}

} // namespace billing
