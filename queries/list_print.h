// The list report of an invoice query window: the template by document mode,
// the invoice file as data file 0 (its stored query "SelFras", which the
// search writes just before), and the formula slots of the headings.
#pragma once

#include "queries/invoice_deletion.h"

#include "platform/text/currency.h"
#include "platform/text/date.h"

#include <QString>

#include <filesystem>
#include <vector>

namespace report {
class Crystal;
}

namespace queries {

struct ListPrint {
    InvoiceKind kind = InvoiceKind::Issued;
    bool tickets = false; // a shop's year (OpenYear::isShop): no rate columns
    QString NomEmpresa;
    QString Exercici;
    text::Date today;
    std::vector<text::Currency> rates; // the year's sales (3) or purchase (4) VAT rates
    QChar decimalMark = QLatin1Char(',');
    std::filesystem::path invoiceFile; // FrasOUT.mdb or FrasIN.mdb of the year
};

// "llisvend.rpt", "llisven2.rpt", "llisdesp.rpt" or "llisdes2.rpt".
QString listTemplate(InvoiceKind kind, bool tickets);
// The preview window's title: 816 issued, 924 received.
int listTitle(InvoiceKind kind);
// A rate as its heading shows it: "10,5 %".
QString rateText(const text::Currency &rate, QChar decimalMark);

// Sets the template, data file 0 and the formulas on a control that
// Neteja_Informe emptied; the rate slots stay untouched in shop mode.
void setUpList(report::Crystal &control, const ListPrint &print);

} // namespace queries
