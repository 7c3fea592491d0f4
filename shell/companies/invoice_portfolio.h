// A reopened invoice whose collections (an issued invoice) or payments (a
// received one) were posted from the portfolio, saved again: its receivable
// or payable follows the new total. What the invoice still owes is its total
// less what every year collected or paid of it, returns taken off; the row
// is written back when a full collection had taken it out, and goes when the
// new total is exactly what was collected. A total below what was collected
// is refused, naming the amount: nothing is written.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "store/invoice_rows.h"

#include <QString>

namespace store {
class YearDatabases;
}

namespace shell {

class OtherYears;

// The receivable's or payable's fields as the save gives them.
struct PortfolioRowNow {
    text::Date data;
    qint32 party = 0;
    QString factura;
    text::Currency total;
    text::Date vencimiento;
};

// Inside the save's transaction (on dbs: tesorer and cartera attached;
// others read with them): the invoice (side, the open year exercici, number
// Ordre) stored under oldParty. Throws SaveRefused (9875, 9876) for a total
// below what was collected or paid.
void followCollections(store::YearDatabases &dbs, OtherYears &others, store::InvoiceSide side, const QString &exercici,
    qint32 Ordre, qint32 oldParty, const PortfolioRowNow &now);

} // namespace shell
