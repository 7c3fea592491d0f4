// The files of the years a treasury step reaches besides the open year's.
//
// Invoice numbers restart every year while the portfolio keeps every year's
// rows and a movement may settle an invoice of another year: such an invoice
// lives in its own year's folder. The open year's file is the step's own;
// another year's is attached to the step's connection from its folder.
//
// A later year may have collected or paid an invoice of the open year: its
// movement is in that year's tesorer.mdb. LaterYears reads those files under
// a read lock held until the step commits, so no program of a later year can
// commit a collection between the check and the write.
#pragma once

#include "platform/dao/database.h"
#include "store/store_context.h"
#include "treasury/portfolio_side.h"

#include <QString>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace treasury {

// SQLite as the systems build it attaches at most ten files to a connection
// (a compile-time limit that sqlite3_limit cannot raise).
inline constexpr int kMaxAttached = 10;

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

// The company's fiscal years after the open one whose folder holds tesorer.mdb.
class LaterYears {
public:
    // Opens their files (several connections when they are more than one
    // connection holds); reads nothing yet. Throws dao::Error.
    LaterYears(const store::YearContext &ctx, const QString &Exercici);
    ~LaterYears();
    LaterYears(const LaterYears &) = delete;
    LaterYears &operator=(const LaterYears &) = delete;

    // Takes the read lock on every file: call it inside the step's own
    // transaction, so both are held together; it lasts until destruction.
    void lock();
    // The first later year with a movement of the invoice (side, its year,
    // party and number); empty when none. After lock().
    QString settling(Side side, const QString &year, qint32 party, qint32 number);

private:
    struct File {
        QString year;
        QString table; // movimientos as its connection names it
        std::size_t connection = 0;
    };
    std::vector<dao::Database> m_connections;
    std::vector<File> m_files;
    bool m_locked = false;
};

} // namespace treasury
