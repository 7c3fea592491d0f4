/*
 * Fills a report control for the printed book of issued invoices. The sales side of the journal is
 * rebuilt first, then SelIVAr is defined over it, then the control gets its template, data file
 * and captions. Outside shop mode the totals per rate come last, summed through SelIVAr, so they
 * need both earlier steps done. Formula slots are shared with the totals code, which takes 4 to 17
 * and 40 to 45; captions here keep clear of those.
 */
#include "books/issued_book.h"

#include "books/book_formulas.h"
#include "books/journal.h"

#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "store/year_databases.h"

namespace books {

using strings::str;

// Fills at most one of the two filters: series is matched against the invoice number, cls against
// the classification. For example, IntraCommunity leaves series empty and gives cls "ntra". All,
// or a value outside the enumeration, falls through to the last return, which filters nothing.
SeriesChoice seriesChoice(IssuedSeries option)
{
    switch (option) {
    case IssuedSeries::All:
        break;
    case IssuedSeries::Normal:
        return {QStringLiteral("NORMALS"), {}, 6171};
    case IssuedSeries::CreditNotes:
        return {QStringLiteral("/Abon"), {}, 6172};
    case IssuedSeries::Rectifying:
        return {QStringLiteral("/Rect"), {}, 6173};
    case IssuedSeries::IntraCommunity:
        return {{}, QStringLiteral("ntra"), 6863};
    case IssuedSeries::Canary:
        return {{}, QStringLiteral("can"), 6864};
    }
    return {{}, {}, 6170};
}

namespace {

QString formula(const char *opening, const QString &value)
{
    return labelFormula(opening, value);
}

} // namespace

// Shop mode is tested before the withholding box, the same precedence prepareIssuedBook gives its
// own flag, so template, selection and captions agree.
QString issuedBookTemplate(const BookYear &year, const IssuedBookRequest &request)
{
    if (year.shop)
        return QStringLiteral("llibrei2.rpt");
    return request.withholding ? QStringLiteral("llibrer1.rpt") : QStringLiteral("llibrei1.rpt");
}

void prepareIssuedBook(report::Crystal &control, const BookYear &year, const IssuedBookRequest &request,
    const std::function<void(int)> &progress)
{
    // An empty std::function throws when called, so the steps go through this guard and progress
    // may be left out.
    const auto step = [&](int value) {
        if (progress)
            progress(value);
    };
    const bool shop = year.shop;
    // The box cannot be ticked in shop mode; a request that says so is read as the window shows it.
    const bool withholding = request.withholding && !shop;

    // Replaces the issued rows of the whole year, whatever period was asked for; the months only
    // narrow SelIVAr below.
    OMPLE_DIARI_Vendes(year.year);
    step(30);
    const SeriesChoice series = seriesChoice(request.series);
    step(35);
    // toInt gives 0 for text that is not a number, so Exercici must hold the plain year.
    CREA_SelIVAr(year.year.yearDir, year.Exercici.toInt(),
        {request.first, request.last, series.series, series.cls, withholding});
    step(40);

    control.setReportFileName(issuedBookTemplate(year, request));
    // Each form sets its own captions, and slots 37 to 39 change meaning between them: 37 is the
    // withholding caption here but the VAT quota caption in a shop's book.
    if (!shop && withholding) {
        control.setFormula(20, formula("lbl_titulo_gral= '", str(7008)));
        // The listing's withholding and total columns need their captions too: free slots carry them.
        control.setFormula(37, formula("lbl_bar_retencion= '", str(6161)));
        control.setFormula(38, formula("lbl_bar_importe= '", str(6160)));
    } else if (!shop) {
        control.setFormula(20, formula("lbl_titulo_gral= '", str(6158)));
        control.setFormula(23, formula("lbl_bar_retencion= '", str(6161)));
        control.setFormula(24, formula("lbl_bar_cuota_iva= '", str(6162)));
        control.setFormula(25, formula("lbl_bar_cuota_re= '", str(6163)));
        control.setFormula(33, formula("lbl_bar_cuota= '", str(6169)));
        control.setFormula(22, formula("lbl_bar_importe= '", str(6160)));
    } else {
        // A shop's book has its VAT, surcharge and total columns too: free slots carry their captions.
        control.setFormula(37, formula("lbl_bar_cuota_iva= '", str(6162)));
        control.setFormula(38, formula("lbl_bar_importe= '", str(6160)));
        control.setFormula(39, formula("lbl_bar_cuota_re= '", str(6163)));
    }
    step(50);
    control.setDataFile(0, store::dbFilePath(year.year, store::DbFile::LLibre));
    step(60);

    control.setFormula(0, formula("Nom= '", year.NomEmpresa));
    control.setFormula(1, formula("NIF= '", year.NIFEmpresa));
    control.setFormula(2, formula("lbl_ejercicio= '", str(6143) + year.Exercici));
    control.setFormula(3,
        formula("periode= ' ",
            periodText(request.firstName, request.lastName) + QStringLiteral(" - ") + str(series.title)));
    control.setFormula(19, formula("lbl_titulo= '", str(6157)));
    control.setFormula(21, formula("lbl_bar_identificacion= '", str(6159)));
    control.setFormula(26, formula("lbl_fecha= '", request.printDate.toDisplay()));
    control.setFormula(27, formula("lbl_pagina= '", str(6113)));
    control.setFormula(28, formula("lbl_orden= '", str(6164)));
    control.setFormula(29, formula("lbl_bar_fecha= '", str(6165)));
    control.setFormula(30, formula("lbl_bar_cliente= '", str(6166)));
    control.setFormula(31, formula("lbl_bar_naturaleza= '", str(6167)));
    control.setFormula(32, formula("lbl_bar_sumas_periodo= '", str(6168)));
    // Column captions the formulas above do not carry, in free slots.
    control.setFormula(34, formula("lbl_bar_num_factura= '", str(6194)));
    control.setFormula(35, formula("lbl_bar_base_retencion= '", str(6195)));
    control.setFormula(36, formula("lbl_suma_sigue= '", str(6196)));
    step(70);

    // Applies to the withholding listing as well, whose totals then cover only invoices with
    // withholding, since they are read through the same SelIVAr.
    if (!shop) {
        TOTALS_IVAr(control, year.year.yearDir, year.IVAVendes, year.RecarrecEquiv);
        step(80);
    }
}

} // namespace books
