// The company's fiscal years after the open one. A later year may have
// collected or paid an invoice of the open year: its movement is in that
// year's tesorer.mdb. LaterYears reads those files under a read lock held
// until the step commits, so no program of a later year can commit a
// collection between the check and the write.
#pragma once

#include "platform/dao/database.h"
#include "store/invoice_rows.h"
#include "store/store_context.h"

#include <QString>

#include <vector>

namespace shell {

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
    QString settling(store::InvoiceSide side, const QString &year, qint32 party, qint32 number);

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

} // namespace shell
