// The company's fiscal years other than the open one, earlier and later. The
// draft list spans every year, so any year may have collected or paid an
// invoice of any other: its movement is in that year's tesorer.mdb, with the
// invoice's year. OtherYears reads those files; inside a step's transaction
// it holds their read lock until the step ends, so no program of another
// year can commit a collection between the check and the write.
//
// A step that locks them must also be the writer of cartera.mdb, as every
// step on an invoice's collections is: two such steps then never hold each
// other's files, and never wait on each other.
#pragma once

#include "platform/dao/database.h"
#include "store/invoice_rows.h"
#include "store/rows_digest.h"
#include "store/store_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace shell {

class OtherYears {
public:
    // Opens the tesorer.mdb of every other year whose folder has one (several
    // connections when they are more than one connection holds); reads
    // nothing yet. Throws dao::Error.
    OtherYears(const store::YearContext &ctx, const QString &Exercici);
    ~OtherYears();
    OtherYears(const OtherYears &) = delete;
    OtherYears &operator=(const OtherYears &) = delete;

    // Takes the read lock on every file: call it inside the step's own
    // transaction, so both are held together; it lasts until destruction.
    void lock();

    // The first other year, earliest first, with a movement of the invoice
    // (side, its year, party and number); empty when none.
    QString settling(store::InvoiceSide side, const QString &year, qint32 party, qint32 number);

    // The first movement of the invoice in another year, earliest year first.
    struct Movement {
        QString year; // the year whose treasury holds it
        qint32 entidad = 0;
    };
    std::optional<Movement> firstMovement(store::InvoiceSide side, const QString &year, qint32 party, qint32 number);

    // Every other year's movements of the invoice, year by year, into digest.
    void addMovements(
        store::RowsDigest &digest, store::InvoiceSide side, const QString &year, qint32 party, qint32 number);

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
