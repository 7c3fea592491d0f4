// The invoice files of the years a treasury step reaches. Invoice numbers
// restart every year while the portfolio keeps every year's rows and a
// movement may settle an invoice of another year: such an invoice lives in
// its own year's folder. The open year's file is the step's own; another
// year's is attached to the step's connection from its folder, once.
#pragma once

#include "store/store_context.h"
#include "treasury/portfolio_side.h"

#include <QString>

#include <map>

namespace treasury {

class YearInvoices {
public:
    // dbs holds the open year's invoice file of the side.
    YearInvoices(store::YearDatabases &dbs, const store::YearContext &ctx, Side side, QString Exercici);

    // The invoice table of year as the connection names it, attaching its
    // file the first time (SQLite attaches outside a transaction: ask for
    // every year before one begins); empty when that year's file is not there.
    QString table(const QString &year);

private:
    store::YearDatabases &m_dbs;
    store::YearContext m_ctx;
    Side m_side;
    QString m_Exercici;
    std::map<QString, QString> m_tables;
};

} // namespace treasury
