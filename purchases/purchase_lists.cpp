#include "purchases/purchase_lists.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "registers/register_db.h"

namespace purchases {

namespace {

// Upper case as QString::toUpper gives it, without its cost for plain letters:
// a register of thousands of names is read at every activation.
QString upperCase(const QString &text)
{
    QString upper(text.size(), Qt::Uninitialized);
    const QChar *in = text.constData();
    QChar *out = upper.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t u = in[i].unicode();
        if (u >= 0x80)
            return text.toUpper();
        out[i] = u >= u'a' && u <= u'z' ? QChar(static_cast<char16_t>(u - (u'a' - u'A'))) : in[i];
    }
    return upper;
}

// The lines of one snapshot: the key first, the text second.
std::vector<ListLine> readLines(const std::filesystem::path &file, const QString &sql, bool upper)
{
    dao::Database db = dao::Database::open(file);
    dao::Recordset rs = db.openRecordset(sql);
    std::vector<ListLine> lines;
    lines.reserve(static_cast<std::size_t>(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) {
        const QString text = rs.field(1).toString();
        lines.push_back({static_cast<qint32>(rs.field(0).toLong()), upper ? upperCase(text) : text});
    }
    return lines;
}

} // namespace

const std::vector<ExpenseGroup> &expenseGroups()
{
    static const std::vector<ExpenseGroup> groups {
        {6623, 60, "Compres"},
        {6624, 62, "Serveis"},
        {6625, 63, "Tributs"},
        {6626, 64, "Personal"},
        {6627, 68, "Amortitzacions"},
        {6628, 20, "Inversions"},
    };
    return groups;
}

QString Taula_Grup(int listIndex)
{
    const std::vector<ExpenseGroup> &groups = expenseGroups();
    if (listIndex < 0 || listIndex >= static_cast<int>(groups.size()))
        return QString();
    return QLatin1String(groups[static_cast<std::size_t>(listIndex)].table);
}

std::vector<ListLine> supplierLines(const store::YearContext &ctx)
{
    return readLines(registers::db::yearFile(ctx, "gest.mdb"),
        QStringLiteral("SELECT proveidor, nom FROM proveidors ORDER BY nom ASC"), true);
}

std::vector<ListLine> expenseAccountLines(const store::YearContext &ctx, const QString &table)
{
    if (table.isEmpty())
        return {};
    return readLines(registers::db::yearFile(ctx, "Comptes.mdb"),
        QStringLiteral("SELECT Compte, NomCompte FROM %1 ORDER BY NomCompte ASC").arg(dao::sqlName(table)), true);
}

std::vector<ListLine> bankLines(const store::YearContext &ctx)
{
    return readLines(registers::db::yearFile(ctx, "tesorer.mdb"),
        QStringLiteral("SELECT Id, entidad FROM entidades ORDER BY entidad ASC"), false);
}

} // namespace purchases
