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

namespace store {

class RowsDigest {
public:
    // Every row the statement returns, every column, as stored. Order the
    // rows (by Id): the same rows in another order are another digest.
    void add(dao::Database &db, const QString &sql, const dao::Params &params = {});
    // A name between parts, so that a row can never pass from one part to
    // another unseen.
    void label(QStringView name);
    QByteArray result() const;

private:
    void feed(const void *data, qsizetype size);
    QCryptographicHash m_hash {QCryptographicHash::Sha256};
};

} // namespace store
