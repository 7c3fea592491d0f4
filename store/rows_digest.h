// What a step read of some stored rows, as one digest. A reopened entry keeps
// the digest of its own rows (the entry, its movements, its receivable or
// payable, its document); its save reads the same rows again inside its own
// transaction and writes only when the digest is the same: another program,
// or another window of this one, may have posted, changed, deleted or
// renumbered since.
#pragma once

#include "platform/dao/database.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace store {

class RowsDigest {
public:
    // Every row the statement returns, every column as stored but those of
    // leaving (a column a rebuild recomputes, which no save is about). Order
    // the rows (by Id): the same rows in another order are another digest.
    // Returns how many rows it read.
    std::int64_t add(dao::Database &db, const QString &sql, const dao::Params &params = {},
        std::initializer_list<QLatin1String> leaving = {});
    // The same on a statement already bound; each is called with every row.
    template <class Each> std::int64_t add(dao::Statement &st, Each each)
    {
        std::int64_t rows = 0;
        while (st.next()) {
            ++rows;
            addRow(st, {});
            each(st);
        }
        endRows(rows);
        return rows;
    }
    // A name between parts, so that a row can never pass from one part to
    // another unseen.
    void label(QStringView name);
    // Another digest's result, as one part of this one.
    void include(const QByteArray &part);
    QByteArray result() const;

private:
    void addRow(const dao::Statement &st, const std::vector<bool> &left);
    void endRows(std::int64_t rows);
    void feed(const void *data, qsizetype size);
    QCryptographicHash m_hash {QCryptographicHash::Sha256};
};

} // namespace store
