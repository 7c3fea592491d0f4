/*
 * Serialises rows, names and other digests into one running SHA-256 hash. Each piece opens with a
 * marker letter, and data of varying length follows its byte count, so that neighbouring pieces
 * cannot run together. add prepares and binds a statement, passes its rows to addRow and closes
 * with endRows. The hash carries on from call to call, so the order of add, label and include is
 * part of the result.
 */
#include "store/rows_digest.h"

namespace store {

void RowsDigest::feed(const void *data, qsizetype size)
{
    m_hash.addData(QByteArrayView(static_cast<const char *>(data), size));
}

void RowsDigest::label(QStringView name)
{
    // The size is counted in UTF-8 bytes, not in characters: "é" gives 2.
    const QByteArray utf8 = name.toUtf8();
    const std::int64_t size = utf8.size();
    feed("L", 1);
    feed(&size, sizeof size);
    feed(utf8.constData(), utf8.size());
}

void RowsDigest::include(const QByteArray &part)
{
    const std::int64_t size = part.size();
    feed("P", 1);
    feed(&size, sizeof size);
    feed(part.constData(), part.size());
}

void RowsDigest::addRow(const dao::Statement &st, const std::vector<bool> &left)
{
    feed("R", 1);
    for (int c = 0; c < st.columnCount(); ++c) {
        // An empty left keeps every column, as no index is below its size.
        if (static_cast<std::size_t>(c) < left.size() && left[static_cast<std::size_t>(c)])
            continue;
        // Each field tagged with its type and length: 1 and '1', or
        // "ab"+"c" and "a"+"bc", never read alike.
        const dao::RawField f = st.raw(c);
        // The digit is the enumerator's value: renumbering dao::RawField::Type would change the
        // digest of the same rows.
        const char type = static_cast<char>('0' + static_cast<int>(f.type));
        feed(&type, 1);
        switch (f.type) {
        case dao::RawField::Type::Null:
            // The type digit alone stands for a null; an empty text also feeds a size of 0.
            break;
        case dao::RawField::Type::Integer:
            feed(&f.integer, sizeof f.integer);
            break;
        case dao::RawField::Type::Double:
            feed(&f.real, sizeof f.real);
            break;
        case dao::RawField::Type::Text:
        case dao::RawField::Type::Blob: {
            const std::int64_t size = static_cast<std::int64_t>(f.text.size());
            feed(&size, sizeof size);
            feed(f.text.data(), static_cast<qsizetype>(f.text.size()));
            break;
        }
        }
    }
}

void RowsDigest::endRows(std::int64_t rows)
{
    // A statement without rows still feeds "E" and 0, so it leaves its mark in the digest.
    feed("E", 1);
    feed(&rows, sizeof rows);
}

std::int64_t RowsDigest::add(
    dao::Database &db, const QString &sql, const dao::Params &params, std::initializer_list<QLatin1String> leaving)
{
    dao::Statement st = db.prepare(sql);
    st.bind(params);
    std::vector<bool> left;
    if (leaving.size() > 0) {
        left.resize(static_cast<std::size_t>(st.columnCount()));
        for (int c = 0; c < st.columnCount(); ++c)
            for (QLatin1String name : leaving)
                if (st.columnName(c).compare(name, Qt::CaseInsensitive) == 0)
                    left[static_cast<std::size_t>(c)] = true;
    }
    std::int64_t rows = 0;
    while (st.next()) {
        ++rows;
        addRow(st, left);
    }
    endRows(rows);
    return rows;
}

QByteArray RowsDigest::result() const
{
    return m_hash.result();
}

} // namespace store
