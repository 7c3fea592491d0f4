// The files of the years a treasury step reaches besides the open year's.
//
// Invoice numbers restart every year while the portfolio keeps every year's
// rows and a movement may settle an invoice of another year: such an invoice
// lives in its own year's folder. The open year's file is the step's own;
// another year's is attached to the step's connection from its folder.
#pragma once

#include "store/store_context.h"
#include "treasury/portfolio_side.h"

#include <QString>

#include <filesystem>
#include <map>
#include <optional>

namespace treasury {

// The invoice file of side in year's folder; nullopt when that year or its
// file is not there.
std::optional<std::filesystem::path> yearInvoiceFile(const store::YearContext &ctx, Side side, const QString &year);

class YearInvoices {
public:
    // dbs holds the open year's invoice file of the side.
    YearInvoices(store::YearDatabases &dbs, const store::YearContext &ctx, Side side, QString Exercici);

    // Attaches year's file when it is there and not yet attached. SQLite
    // attaches outside a transaction only: prepare every year before one begins.
    void prepare(const QString &year);
    // Whether prepare() saw the year (the open year always counts): a year
    // met inside a transaction that was not prepared means starting again.
    bool prepared(const QString &year) const;
    // The invoice table of a prepared year as the connection names it; empty
    // when that year's file is not there.
    QString table(const QString &year) const;

private:
    store::YearDatabases &m_dbs;
    store::YearContext m_ctx;
    Side m_side;
    QString m_Exercici;
    std::map<QString, QString> m_tables;
};

} // namespace treasury
