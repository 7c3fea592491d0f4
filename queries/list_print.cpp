/*
 * Sets up the list report of an invoice window by giving the control a template name, the invoice
 * file and numbered formulas built as text. setUpList drives the rest, taking the template from
 * listTemplate and the rate headings from rateText. Slot numbers depend on the invoice kind:
 * issued lists have three rate slots and received ones four, which shifts every later heading by
 * one.
 */
#include "queries/list_print.h"

#include "platform/report/crystal.h"
#include "platform/strings/strings.h"

namespace queries {

using strings::str;

namespace {

// The opening brings the name and first quote, the closing the last quote: "txtbase1='", "10,5"
// and " %'" join into txtbase1='10,5 %'.
QString formula(const char *opening, const QString &value, const char *closing = "'")
{
    return QString::fromUtf8(opening) + value + QString::fromUtf8(closing);
}

} // namespace

QString listTemplate(InvoiceKind kind, bool tickets)
{
    if (kind == InvoiceKind::Issued)
        return tickets ? QStringLiteral("llisven2.rpt") : QStringLiteral("llisvend.rpt");
    return tickets ? QStringLiteral("llisdes2.rpt") : QStringLiteral("llisdesp.rpt");
}

int listTitle(InvoiceKind kind)
{
    return kind == InvoiceKind::Issued ? 816 : 924;
}

QString rateText(const text::Currency &rate, QChar decimalMark)
{
    QString plain = rate.toPlainString();
    plain.replace(QLatin1Char('.'), decimalMark);
    return plain;
}

void setUpList(report::Crystal &control, const ListPrint &print)
{
    const bool issued = print.kind == InvoiceKind::Issued;
    control.setReportFileName(listTemplate(print.kind, print.tickets));
    control.setDataFile(0, print.invoiceFile);
    control.setFormula(0, formula("Nom= '", print.NomEmpresa));
    control.setFormula(1, formula("lbl_titulo= '", str(issued ? 6510 : 6636)));
    control.setFormula(2, formula("lbl_fecha= '", print.today.toDisplay()));
    const int rateSlots = issued ? 3 : 4;
    if (!print.tickets) {
        static const char *const openings[] = {"txtbase1='", "txtbase2='", "txtbase3='", "txtbase4='"};
        for (int i = 0; i < rateSlots; ++i) {
            // A year with fewer rates than slots gets a default Currency, so the vector is not
            // read past its end.
            const text::Currency rate = i < static_cast<int>(print.rates.size()) ? print.rates[i] : text::Currency();
            control.setFormula(3 + i, formula(openings[i], rateText(rate, print.decimalMark), " %'"));
        }
    }
    // Tickets skip the rate slots but still count them: the headings take 6 to 11 when issued, 7
    // to 12 when received, leaving 13 for lbl_ejercicio.
    int slot = 3 + rateSlots;
    control.setFormula(slot++, formula("lbl_tit_ordre= '", str(6117).toUpper()));
    control.setFormula(slot++, formula("lbl_tit_fecha= '", str(6118)));
    control.setFormula(slot++, formula("lbl_tit_razon_social= '", str(6511)));
    control.setFormula(slot++, formula("lbl_tit_cuota= '", str(6512)));
    control.setFormula(slot++, formula("lbl_tit_retencion= '", str(6513)));
    control.setFormula(slot++, formula("lbl_pagina= '", str(6113)));
    if (!issued) {
        control.setFormula(slot, formula("lbl_ejercicio= '", print.Exercici));
        // The exempt column's heading, which no given slot carries, in the interface language.
        if (!print.tickets)
            control.setFormula(slot + 1, formula("lbl_tit_exenta= '", str(6514)));
    }
}

} // namespace queries
