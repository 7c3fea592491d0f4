/*
 * Runs one two-column query per list against a file in the year's folder and turns each row into a
 * text and a key. The three public functions differ in file, query and letter case, and share the
 * reading loop and the failure handling. Each call opens its own database and keeps nothing for
 * the next.
 */
#include "sales/sales_lists.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/text/paths.h"

#include <exception>

namespace sales {

namespace {

// Upper case as the lists show names; most names are plain ASCII, which
// needs none of the full Unicode rules.
QString upperName(const QString &name)
{
    // A fresh string of the name's length: the texts read come with room to spare.
    QString out(name.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // One non-ASCII character hands the whole name to Qt: its upper case can be longer (ß
        // becomes SS), while out has a fixed size.
        if (c >= 0x80)
            return name.toUpper();
        d[i] = QChar(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c);
    }
    return out;
}

ListRead readItems(const std::filesystem::path &file, const QString &sql, bool upperCase)
{
    ListRead out;
    try {
        dao::Database database = dao::Database::open(text::resolvePath(file));
        // A row with a null name or key is still listed, with an empty text or key 0.
        for (dao::Recordset rs = database.openRecordset(sql); !rs.eof(); rs.moveNext()) {
            const dao::Value name = rs.field(0);
            const QString text = name.isNull() ? QString() : name.toString();
            const dao::Value key = rs.field(1);
            out.items.push_back(
                {upperCase ? upperName(text) : text, key.isNull() ? 0 : static_cast<qint32>(key.toLong())});
        }
    } catch (const std::exception &e) {
        // The rows already pushed stay in out.items, so only this flag tells a cut-off list from a
        // complete one.
        out.failed = true;
        out.failure = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace

ListRead clientItems(const store::YearContext &ctx)
{
    return readItems(
        ctx.yearDir / "gest.mdb", QStringLiteral("SELECT nom, client FROM clients ORDER BY nom ASC"), true);
}

ListRead salesTypeItems(const store::YearContext &ctx)
{
    return readItems(ctx.yearDir / "Comptes.mdb",
        QStringLiteral("SELECT NomCompte, Compte FROM Ingresos ORDER BY NomCompte ASC"), true);
}

ListRead bankItems(const store::YearContext &ctx)
{
    return readItems(
        ctx.yearDir / "tesorer.mdb", QStringLiteral("SELECT entidad, Id FROM entidades ORDER BY entidad ASC"), false);
}

} // namespace sales
