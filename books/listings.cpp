/*
 * Prepares a report control to print the client or supplier register straight from gest.mdb. The
 * request's two choices pick the template, and the same choices then decide which captions go in,
 * so template and formulas must come from one request. Slots 0 to 2 depend on the layout, 3 to 8
 * are shared, and 9 is filled for the address layout alone.
 */
#include "books/listings.h"

#include "books/book_formulas.h"

#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "store/year_databases.h"

namespace books {

using strings::str;

QString listingTemplate(const ListingRequest &request)
{
    // Prefix and suffix are chosen independently: suppliers without addresses give pro_con.rpt.
    const QString who = request.who == Listed::Customers ? QStringLiteral("cli") : QStringLiteral("pro");
    return who + (request.addresses ? QStringLiteral("_dom.rpt") : QStringLiteral("_con.rpt"));
}

int listingTitle(Listed who)
{
    return who == Listed::Customers ? 6109 : 6110;
}

void prepareListing(report::Crystal &control, const store::YearContext &year, const ListingRequest &request,
    const std::function<void(int)> &progress)
{
    // Calling an empty std::function throws, and the callback defaults to empty, so it is tested
    // at each step.
    const auto step = [&](int value) {
        if (progress)
            progress(value);
    };
    control.setReportFileName(listingTemplate(request));
    // Both branches fill the same three slots, so the shared captions can start at 3 in either
    // layout.
    if (request.addresses) {
        control.setFormula(0, labelFormula("lbl_domicilio= '", str(6102)));
        control.setFormula(1, labelFormula("lbl_poblacion= '", str(6103)));
        control.setFormula(2, labelFormula("lbl_titulo_gral= '", str(6105)));
    } else {
        control.setFormula(0, labelFormula("lbl_email= '", str(6107)));
        control.setFormula(1, labelFormula("lbl_telefono= '", str(6108)));
        control.setFormula(2, labelFormula("lbl_titulo_gral= '", str(6112)));
    }
    control.setDataFile(0, store::dbFilePath(year, store::DbFile::gest));
    step(40);
    control.setFormula(3, labelFormula("Nom= '", request.NomEmpresa));
    control.setFormula(4, labelFormula("lbl_codigo= '", str(6100)));
    control.setFormula(5, labelFormula("lbl_titulo= '", str(request.who == Listed::Customers ? 6101 : 6111)));
    control.setFormula(6, labelFormula("lbl_razon_social= '", str(6104)));
    control.setFormula(7, labelFormula("lbl_fecha= '", request.printDate.toDisplay()));
    control.setFormula(8, labelFormula("lbl_pagina= '", str(6113)));
    if (request.addresses) // the province's caption, which the layout adds, in a free slot
        control.setFormula(9, labelFormula("lbl_provincia= '", str(6403)));
    step(60);
}

} // namespace books
