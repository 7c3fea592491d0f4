/*
 * Prepares the disbursements report for a range of months. It first redefines the stored query
 * SelFras in Supl.mdb, then gives the report control its template, that database and the label
 * formulas. The query comes first, so a failure there throws before the control is touched.
 */
#include "books/disbursements_book.h"

#include "books/book_formulas.h"
#include "books/month_range.h"

#include "platform/dao/database.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "store/year_databases.h"

namespace books {

namespace fs = std::filesystem;
using strings::str;

QString selFrasSuplidosStatement(int year, int first, int last)
{
    const auto [from, to] = periodDates(year, first, last);
    // A row of kind P with TOTAL 100 gives Provision 100, Suplido 0 and Diferencia 100; one of
    // kind S with 40 gives 0, 40 and -40. Diferencia then sums to 60, what remains of the
    // provisions. Rows of another kind count as zero, and both end dates are included.
    return QStringLiteral("Select *, case when Tipus = 'P' then TOTAL else 0 end as Provision, "
                          "case when Tipus = 'S' then TOTAL else 0 end as Suplido, "
                          "case when Tipus = 'P' then TOTAL when Tipus = 'S' then -TOTAL else 0 end as Diferencia "
                          "from Suplidos where data between %1 AND %2 order by data asc, descripcio asc, Ordre asc")
        .arg(dao::sqlLiteral(from), dao::sqlLiteral(to));
}

void CREA_SelFras_Suplidos(const fs::path &yearDir, int year, int first, int last)
{
    dao::Database db = dao::Database::open(text::resolvePath(yearDir / "Supl.mdb"));
    // Dropping and creating belong to one transaction, so a failed create does not leave the
    // database without SelFras.
    dao::Transaction t(db);
    db.deleteQueryDef(QStringLiteral("SelFras"));
    db.createQueryDef(QStringLiteral("SelFras"), selFrasSuplidosStatement(year, first, last));
    t.commit();
}

void prepareDisbursementsBook(report::Crystal &control, const BookYear &year, const DisbursementsRequest &request,
    const std::function<void(int)> &progress)
{
    const auto step = [&](int value) {
        // The default argument is an empty function, and calling one would throw.
        if (progress)
            progress(value);
    };
    step(25);
    // An Exercici that is not a number becomes year 0 here.
    CREA_SelFras_Suplidos(year.year.yearDir, year.Exercici.toInt(), request.first, request.last);
    step(40);
    control.setReportFileName(QStringLiteral("llibre_s.rpt"));
    step(50);
    control.setDataFile(0, store::dbFilePath(year.year, store::DbFile::Supl));
    step(60);
    control.setFormula(0, labelFormula("Nom= '", year.NomEmpresa));
    control.setFormula(1, labelFormula("NIF= '", year.NIFEmpresa));
    control.setFormula(2, labelFormula("lbl_ejercicio= '", str(6143) + year.Exercici));
    control.setFormula(3, labelFormula("periode= ' ", periodText(request.firstName, request.lastName)));
    control.setFormula(4, labelFormula("lbl_bar_importe= '", str(6160)));
    control.setFormula(5, labelFormula("lbl_titulo= '", str(6508)));
    control.setFormula(6, labelFormula("lbl_orden= '", str(6164).toUpper()));
    control.setFormula(7, labelFormula("lbl_bar_fecha= '", str(6165).toUpper()));
    control.setFormula(8, labelFormula("lbl_pagina= '", str(6113)));
    control.setFormula(9, labelFormula("lbl_fecha= '", request.printDate.toDisplay()));
    // Column captions the formulas above do not carry, in free slots.
    control.setFormula(10, labelFormula("lbl_bar_perceptor= '", str(6197)));
    control.setFormula(11, labelFormula("lbl_bar_descripcion= '", str(6198)));
    control.setFormula(12, labelFormula("lbl_bar_provision= '", str(6502)));
    control.setFormula(13, labelFormula("lbl_bar_suplido= '", str(6501)));
    // Slots 14 to 30 are not set by this book.
    control.setFormula(31, labelFormula("lbl_bar_naturaleza= '", str(6167).toUpper()));
    control.setFormula(32, labelFormula("lbl_bar_sumas_periodo= '", str(6168)));
    step(80);
}

} // namespace books
