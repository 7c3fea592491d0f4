/*
 * Reads key and name pairs from the year folder's databases into the lists that windows offer.
 * Each public function joins a database file, or a connection the caller already holds, to a
 * SELECT that orders by name and then by key, and the rows end in one shared loop. The throwing
 * functions that open a file go through lines; the Read ones go through tolerant, which turns an
 * exception into a flag and a text kept beside the rows already read. Nothing is cached, so each
 * call reads the register again.
 */
#include "shell/common/register_lists.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/text/paths.h"
#include "shell/common/error_text.h"

#include <exception>

namespace shell {

namespace {

// Capitals as the lists show names; most names are plain ASCII, which needs
// none of the full Unicode rules.
QString upperName(const QString &name)
{
    // The buffer starts uninitialised, so out may be returned only once the loop has written every
    // position; the early return drops the partial copy instead.
    QString out(name.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // One character outside ASCII hands the whole name to Qt: "Peña" is copied as far as "PE",
        // then toUpper starts again and gives "PEÑA". Full Unicode capitals can also change the
        // length, which this one-for-one copy could not hold.
        if (c >= 0x80)
            return name.toUpper();
        // The two cases lie 32 apart in ASCII, so 'm' (109) becomes 'M' (77); digits, spaces and
        // capitals pass unchanged.
        d[i] = QChar(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c);
    }
    return out;
}

// Rows of (key, name) in the collation's order, ties by key. A failure part-way
// keeps what was read when into is given, and throws otherwise.
void readLines(dao::Database &database, const QString &sql, NameCase nameCase, std::vector<ListItem> &into)
{
    dao::Recordset rs = database.openRecordset(sql);
    // Room for every line at once: a register of thousands would be copied again at each growth.
    into.reserve(into.size() + static_cast<std::size_t>(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) {
        // Fields are read by position, so each SELECT below must name the key first and the name
        // second.
        const dao::Value key = rs.field(0);
        const dao::Value name = rs.field(1);
        const QString text = name.toString();
        // A fresh string of the name's length: the texts read come with room to spare.
        into.push_back(
            {key.toInt(), nameCase == NameCase::Upper ? upperName(text) : QString(text.constData(), text.size())});
    }
}

void readLines(const std::filesystem::path &file, const QString &sql, NameCase nameCase, std::vector<ListItem> &into)
{
    dao::Database database = dao::Database::open(text::resolvePath(file));
    readLines(database, sql, nameCase, into);
}

std::vector<ListItem> lines(const std::filesystem::path &file, const QString &sql, NameCase nameCase)
{
    std::vector<ListItem> out;
    readLines(file, sql, nameCase, out);
    return out;
}

ListRead tolerant(const std::filesystem::path &file, const QString &sql, NameCase nameCase)
{
    ListRead out;
    try {
        // The rows go straight into out.items, so those pushed before an exception are still there
        // in the catch block. Reading into a local vector and moving it afterwards would lose
        // them.
        readLines(file, sql, nameCase, out.items);
    } catch (const std::exception &e) {
        out.failed = true;
        out.failure = errorText(e);
    }
    return out;
}

std::filesystem::path gest(const store::YearContext &ctx)
{
    return ctx.yearDir / "gest.mdb";
}
std::filesystem::path tesorer(const store::YearContext &ctx)
{
    return ctx.yearDir / "tesorer.mdb";
}
std::filesystem::path comptes(const store::YearContext &ctx)
{
    return ctx.yearDir / "Comptes.mdb";
}

QString clientsSql(const QString &table = QStringLiteral("clients"))
{
    // The table name goes in as given, so a caller holding a connection can pass a qualified one.
    return QStringLiteral("SELECT client, nom FROM %1 ORDER BY nom ASC, client ASC").arg(table);
}
QString suppliersSql(const QString &table = QStringLiteral("proveidors"))
{
    return QStringLiteral("SELECT proveidor, nom FROM %1 ORDER BY nom ASC, proveidor ASC").arg(table);
}
QString banksSql()
{
    return QStringLiteral("SELECT Id, entidad FROM entidades ORDER BY entidad ASC, Id ASC");
}
QString accountsSql(const QString &table)
{
    return QStringLiteral("SELECT Compte, NomCompte FROM %1 ORDER BY NomCompte ASC, Compte ASC")
        .arg(dao::sqlName(table));
}

} // namespace

std::vector<ListItem> clientItems(const store::YearContext &ctx, NameCase nameCase)
{
    return lines(gest(ctx), clientsSql(), nameCase);
}

std::vector<ListItem> supplierItems(const store::YearContext &ctx, NameCase nameCase)
{
    return lines(gest(ctx), suppliersSql(), nameCase);
}

std::vector<ListItem> clientItems(dao::Database &db, const QString &table, NameCase nameCase)
{
    std::vector<ListItem> out;
    readLines(db, clientsSql(table), nameCase, out);
    return out;
}

std::vector<ListItem> supplierItems(dao::Database &db, const QString &table, NameCase nameCase)
{
    std::vector<ListItem> out;
    readLines(db, suppliersSql(table), nameCase, out);
    return out;
}

std::vector<ListItem> bankItems(const store::YearContext &ctx, NameCase nameCase)
{
    return lines(tesorer(ctx), banksSql(), nameCase);
}

std::vector<ListItem> accountItems(const store::YearContext &ctx, const QString &table, NameCase nameCase)
{
    // Without a name the statement would have nothing after FROM, so the empty list is returned
    // before any file is opened.
    if (table.isEmpty())
        return {};
    return lines(comptes(ctx), accountsSql(table), nameCase);
}

ListRead readClients(const store::YearContext &ctx, NameCase nameCase)
{
    return tolerant(gest(ctx), clientsSql(), nameCase);
}

ListRead readSuppliers(const store::YearContext &ctx, NameCase nameCase)
{
    return tolerant(gest(ctx), suppliersSql(), nameCase);
}

ListRead readBanks(const store::YearContext &ctx, NameCase nameCase)
{
    return tolerant(tesorer(ctx), banksSql(), nameCase);
}

ListRead readAccounts(const store::YearContext &ctx, const QString &table, NameCase nameCase)
{
    // failed stays false here: no table chosen is an empty list, not a failed read.
    if (table.isEmpty())
        return {};
    return tolerant(comptes(ctx), accountsSql(table), nameCase);
}

QString textOfKey(const std::vector<ListItem> &items, qint32 key)
{
    for (const ListItem &i : items)
        if (i.key == key)
            return i.text;
    // An empty result also comes back for a line whose own text is empty, so isEmpty() does not
    // prove that the key is absent.
    return QString();
}

} // namespace shell
