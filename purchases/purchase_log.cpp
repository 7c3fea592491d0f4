/*
 * Builds the log rows of one save from the texts the window shows. Rows go in reading order:
 * heading, date and names, bank, VAT slots, exempt amount, withholding and the closing total.
 * Amounts are parsed only to choose a style and to drop zero lines; the row itself shows the box's
 * own text.
 */
#include "purchases/purchase_log.h"

#include "platform/strings/strings.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace purchases {

using shell::LogRow;
using strings::str;
using text::Currency;

using shell::amountStyle;
using shell::blankRow;
using shell::descRow;
using shell::logAmount;
using shell::logDate;

std::vector<LogRow> purchaseSummaryRows(const ShownPurchase &e, int affected)
{
    std::vector<LogRow> rows;
    rows.push_back(shell::startRow(e.modifying));
    rows.push_back(descRow(str(650) + logDate(e.fecha)));
    rows.push_back(descRow(e.proveidor));
    rows.push_back(descRow(e.despesa));
    rows.push_back(descRow(QStringLiteral("Descrip.: ") + e.descripcio + e.serie));
    if (e.intraCommunity)
        rows.push_back(descRow(e.clasificacion));
    if (e.treasury && !e.paidFromPortfolio)
        rows.push_back(shell::bankRow(e.bank));
    for (const ShownPurchase::Slot &s : e.vatSlots) {
        // The base alone decides: a slot with a zero base loses its VAT row too, and both rows
        // take the base's style.
        const Currency base = logAmount(s.base);
        if (base == Currency())
            continue;
        const QString style = amountStyle(base);
        rows.push_back({s.base, style, QStringLiteral("BASE: ") + s.rateCaption + QLatin1Char(' ')});
        rows.push_back({s.vat, style, QStringLiteral("IVA: ") + s.rateCaption + QLatin1Char(' ')});
        rows.push_back(blankRow());
    }
    if (const Currency exempt = logAmount(e.exempta); !e.shop && exempt != Currency()) {
        rows.push_back({e.exempta, amountStyle(exempt), QStringLiteral(" BASE IVA NO APLICABLE: ")});
        rows.push_back(blankRow());
    }
    shell::appendWithholdingRows(rows, e.baseIRPF, e.tipusIRPF, e.retencio);
    // Only exactly one affected row counts as saved, the same test savePurchase() makes before it
    // commits.
    shell::appendSummaryEnd(rows, e.total, affected == 1, QStringLiteral("modificar"));
    return rows;
}

} // namespace purchases
