/*
 * Each public function names a file of the year and a two-column query, and read() turns the rows
 * into choices, opening the file anew each call.
 */
#include "treasury/choices.h"

#include "platform/dao/database.h"
#include "store/year_databases.h"

namespace treasury {

namespace {

// sql must select the key first and the name second: columns are read by position.
std::vector<Choice> read(const store::YearContext &ctx, store::DbFile file, const QString &sql)
{
    std::vector<Choice> out;
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, file));
    dao::Statement st = db.prepare(sql);
    // Upper-casing follows the query's ORDER BY, so the order is that of the names as stored.
    while (st.next())
        out.push_back({static_cast<qint32>(st.column(0).toLong()), st.column(1).toString().toUpper()});
    return out;
}

} // namespace

std::vector<Choice> partyChoices(const store::YearContext &ctx, Side side)
{
    return read(ctx, store::DbFile::gest,
        side == Side::Receivables ? QStringLiteral("SELECT Client, nom FROM Clients ORDER BY nom")
                                  : QStringLiteral("SELECT proveidor, nom FROM Proveidors ORDER BY nom"));
}

std::vector<Choice> accountChoices(const store::YearContext &ctx)
{
    return read(ctx, store::DbFile::tesorer, QStringLiteral("SELECT Id, entidad FROM entidades ORDER BY entidad"));
}

} // namespace treasury
