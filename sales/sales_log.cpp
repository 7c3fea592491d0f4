/*
 * Turns the texts the window shows into the rows of a log summary. One table ties each document
 * kind to its label and modify style; it is read from kind to texts when a summary is built, and
 * from a modify cell back to the kind. Rows are appended top to bottom, so the order of the
 * statements is the order on screen.
 */
#include "sales/sales_log.h"

#include "platform/strings/strings.h"
#include "platform/text/date.h"
#include "shell/common/general.h"

namespace sales {

using shell::LogRow;
using strings::str;
using text::Currency;

using shell::amountStyle;
using shell::blankRow;
using shell::descRow;
using shell::logAmount;
using shell::logDate;

using shell::DocumentKind;

namespace {

struct KindRows {
    DocumentKind kind;
    const char *label, *modifyStyle;
};

// A kind without a row here gets no label and no modify style, and cannot be recognised from its
// modify cell.
constexpr KindRows kKindRows[] = {
    {DocumentKind::Invoice, "(Factura)", "modificar"},
    {DocumentKind::Draft, "(Factura Borrador)", "Bor-modificar"},
    {DocumentKind::Proforma, "(Factura Proforma)", "Pro-modificar"},
    {DocumentKind::Quotation, "(Presupuesto)", "Pre-modificar"},
    {DocumentKind::DeliveryNote, "(Albaran)", "Alb-modificar"},
};

// Without the billing module every entry is an invoice.
std::optional<DocumentKind> shownKind(const ShownEntry &e)
{
    return e.billing ? e.document : DocumentKind::Invoice;
}

// Null when no kind is chosen, since an empty optional equals no table entry, or when the kind has
// no row; the callers turn null into an empty string.
const KindRows *rowsOf(std::optional<DocumentKind> kind)
{
    for (const KindRows &r : kKindRows)
        if (kind == r.kind)
            return &r;
    return nullptr;
}

} // namespace

QString documentLabel(const ShownEntry &e)
{
    const KindRows *r = rowsOf(shownKind(e));
    return r ? QLatin1String(r->label) : QString();
}

QString modifyStyle(const ShownEntry &e)
{
    const KindRows *r = rowsOf(shownKind(e));
    return r ? QLatin1String(r->modifyStyle) : QString();
}

std::optional<DocumentKind> kindOfModifyCell(const QString &cell)
{
    // Builds each kind's label with the shared modifyLabel and compares, instead of parsing the
    // cell, so a change to that label's wording needs no change here.
    for (const KindRows &r : kKindRows)
        if (cell == shell::modifyLabel(QLatin1String(r.modifyStyle)))
            return r.kind;
    return std::nullopt;
}

std::vector<LogRow> summaryRows(const ShownEntry &e, int affected)
{
    std::vector<LogRow> rows;
    rows.push_back(shell::startRow(e.modifying));
    rows.push_back(descRow(str(650) + logDate(e.fecha)));
    rows.push_back(descRow(e.client));
    if (e.receiptLines) {
        for (const QString &line : {e.domicili, e.poblacio, e.nif})
            rows.push_back(descRow(line));
        for (const QString &line : e.concepts)
            rows.push_back(descRow(line));
    }
    rows.push_back(descRow(e.tipus));
    rows.push_back(descRow(QStringLiteral("Descrip.: ") + e.descripcio + e.serie));
    if (e.intraCommunity)
        rows.push_back(descRow(e.clasificacion));
    if (const QString label = documentLabel(e); !label.isEmpty())
        rows.push_back(descRow(label));
    // With billing on and no type chosen the kind is none, which also differs from Invoice, so no
    // bank row is written.
    const bool otherDocument = shownKind(e) != DocumentKind::Invoice;
    if (e.treasury && e.bank != QLatin1String("Marca") && !otherDocument)
        rows.push_back(shell::bankRow(e.bank));
    for (const ShownEntry::Slot &s : e.vatSlots) {
        // A slot whose base reads as zero is skipped whole, whatever its VAT and surcharge boxes
        // hold. A negative base is kept.
        const Currency base = logAmount(s.base);
        if (base == Currency())
            continue;
        // The base decides the style of the whole slot, its VAT and surcharge rows included.
        const QString style = amountStyle(base);
        rows.push_back({s.base, style, QStringLiteral("BASE: ") + s.rateCaption + QLatin1Char(' ')});
        rows.push_back({s.vat, style, QStringLiteral("IVA: ") + s.rateCaption + QLatin1Char(' ')});
        if (logAmount(s.surcharge) != Currency())
            rows.push_back({s.surcharge, style, QStringLiteral("R.E. ") + s.surchargeCaption + QLatin1Char(' ')});
        rows.push_back(blankRow());
    }
    if (e.baseNoAplicable != Currency()) {
        rows.push_back({shell::Format_Import(e.baseNoAplicable), amountStyle(e.baseNoAplicable),
            QStringLiteral(" BASE IVA NO APLICABLE: ")});
        rows.push_back(blankRow());
    }
    shell::appendWithholdingRows(rows, e.baseIRPF, e.tipusIRPF, e.retencio);
    // Exactly one affected record counts as saved; 0 and 2 are both passed on as not saved.
    shell::appendSummaryEnd(rows, e.total, affected == 1, modifyStyle(e));
    return rows;
}

} // namespace sales
