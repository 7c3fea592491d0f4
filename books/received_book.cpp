/*
 * Builds a book of received invoices in a fixed order: the journal's received side is rebuilt, the
 * stored query SelIVAs is redefined over it, and the report control is then pointed at LLibre.mdb
 * and given its formulas. The kind of book decides both the rows selected and the template with
 * its titles. The rate totals come last because they are summed through SelIVAs, and shop mode
 * goes without them.
 */
#include "books/received_book.h"

#include "books/book_formulas.h"
#include "books/journal.h"
#include "books/received_selection.h"

#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "store/year_databases.h"

namespace books {

using strings::str;

ReceivedBookLook receivedBookLook(const BookYear &year, ReceivedKind kind)
{
    // Shop mode changes the template of the simplified book alone; the VAT and investments books
    // share one template and differ in their titles.
    switch (kind) {
    case ReceivedKind::Simplified:
        return {year.shop ? QStringLiteral("llibred3.rpt") : QStringLiteral("llibred1.rpt"), 6175, 6176};
    case ReceivedKind::VatBook:
        return {QStringLiteral("llibrem2.rpt"), 6175, 6176};
    case ReceivedKind::Investments:
        return {QStringLiteral("llibrem2.rpt"), 6193, 0};
    case ReceivedKind::Withholding:
        break;
    }
    // Withholding leaves the switch to reach this return, which also gives every path out of the
    // function a value.
    return {QStringLiteral("llibrer2.rpt"), 7009, 7010};
}

void prepareReceivedBook(report::Crystal &control, const BookYear &year, const ReceivedBookRequest &request,
    const std::function<void(int)> &progress)
{
    const auto step = [&](int value) {
        if (progress)
            progress(value);
    };
    const bool shop = year.shop;
    const ReceivedKind kind = request.kind;

    // The rebuild precedes everything that reads Diari: without it the totals and the report would
    // show the invoices as of the previous rebuild.
    OMPLE_DIARI_Compres(year.year);
    step(30);
    const SeriesChoice series = seriesChoice(request.series);
    step(35);
    ReceivedSelection choice;
    choice.first = request.first;
    choice.last = request.last;
    // Investments sets both flags, since it starts from the rows that have a VAT order and narrows
    // them to one group; the simplified and withholding books leave both unset.
    choice.vatRows = kind == ReceivedKind::VatBook || kind == ReceivedKind::Investments;
    choice.investments = kind == ReceivedKind::Investments;
    choice.series = series.series;
    choice.cls = series.cls;
    choice.withholding = kind == ReceivedKind::Withholding;
    CREA_SelIVAs(year.year.yearDir, year.Exercici.toInt(), shop, choice);
    step(40);

    const ReceivedBookLook look = receivedBookLook(year, kind);
    control.setReportFileName(look.templ);
    step(50);
    control.setDataFile(0, store::dbFilePath(year.year, store::DbFile::LLibre));
    step(60);

    // Title number 0 means no title, as the investments book has for its general one, so it must
    // not be looked up as a string.
    const auto text = [](int n) { return n ? str(n) : QString(); };
    control.setFormula(0, labelFormula("Nom= '", year.NomEmpresa));
    control.setFormula(1, labelFormula("NIF= '", year.NIFEmpresa));
    control.setFormula(2, labelFormula("lbl_ejercicio= '", str(6143) + year.Exercici));
    control.setFormula(3,
        labelFormula("periode= ' ",
            periodText(request.firstName, request.lastName) + QStringLiteral(" - ") + str(series.title)));
    control.setFormula(16, labelFormula("lbl_titulo= '", text(look.title)));
    control.setFormula(17, labelFormula("lbl_titulo_gral= '", text(look.generalTitle)));
    control.setFormula(18, labelFormula("lbl_fecha= '", request.printDate.toDisplay()));
    static constexpr std::pair<const char *, int> captions[] = {{"lbl_bar_identificacion= '", 6177},
        {"lbl_bar_tipo= '", 6178}, {"lbl_bar_iva= '", 6179}, {"lbl_bar_retencion= '", 6180}, {"lbl_bar_fecha= '", 6181},
        {"lbl_bar_proveedor= '", 6182}, {"lbl_bar_naturaleza= '", 6183}, {"lbl_bar_compras= '", 6184},
        {"lbl_bar_servicios= '", 6185}, {"lbl_bar_tributos= '", 6186}, {"lbl_bar_sous= '", 6187},
        {"lbl_bar_amortit= '", 6188}, {"lbl_bar_inversiones= '", 6189}, {"lbl_bar_cuota= '", 6190},
        {"lbl_tit_tipo= '", 6191}, {"lbl_tit_periodo= '", 6192}};
    // The sixteen captions take slots 19 to 34 in array order, so adding one would run into slot
    // 35, set just below. Slots 4 to 15 stay free for the rate totals.
    int slot = 19;
    for (const auto &[opening, n] : captions)
        control.setFormula(slot++, labelFormula(opening, str(n)));
    // Captions the formulas above do not carry, in free slots.
    control.setFormula(35, labelFormula("lbl_pagina= '", str(6113)));
    control.setFormula(36, labelFormula("lbl_orden= '", str(6164)));
    control.setFormula(37, labelFormula("lbl_bar_num_factura= '", str(6194)));
    control.setFormula(38, labelFormula("lbl_bar_base_retencion= '", str(6195)));
    control.setFormula(39, labelFormula("lbl_suma_sigue= '", str(6196)));
    step(70);

    // TOTALS_IVAs queries SelIVAs, so it has to follow CREA_SelIVAs.
    if (!shop)
        TOTALS_IVAs(control, year.year.yearDir, year.IVACompres);
    step(80);
}

} // namespace books
