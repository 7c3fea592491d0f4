#include "store/movement_holders.h"

#include "store/year_databases.h"

#include <optional>

namespace store {

bool holdersKept(dao::Database &db, const QString &schema)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?")
                          .arg(dao::sqlName(schema)),
                  {kHoldersTable.toString()})
                .isNull();
}

void createHolders(dao::Database &db, const QString &schema)
{
    db.execute(QStringLiteral("CREATE TABLE %1.%2 (Ejercicio TEXT NOT NULL, Tesoreria TEXT NOT NULL, UNIQUE "
                              "(Ejercicio, Tesoreria))")
                   .arg(dao::sqlName(schema), kHoldersTable));
}

void noteHolders(dao::Database &db, const QString &holders, const QString &holder, const std::vector<QString> &years)
{
    std::optional<dao::Statement> note;
    for (const QString &year : years) {
        if (year.isEmpty() || year == holder)
            continue;
        if (!note)
            note = db.prepare(
                QStringLiteral("INSERT OR IGNORE INTO %1 (Ejercicio, Tesoreria) VALUES (?, ?)").arg(holders));
        note->bind({year, holder}).execute();
    }
}

void noteHolders(YearDatabases &dbs, const QString &holder, const std::vector<QString> &years)
{
    if (dbs.has(DbFile::cartera) && holdersKept(dbs.db(), dbs.schema(DbFile::cartera)))
        noteHolders(dbs.db(), dbs.table(DbFile::cartera, kHoldersTable), holder, years);
}

std::vector<QString> invoiceYearsIn(dao::Database &db, const QString &movimientos, const QString &holder)
{
    std::vector<QString> out;
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT DISTINCT Ejercicio FROM %1 WHERE Ejercicio IS NOT NULL AND "
                                    "Ejercicio <> '' AND Ejercicio <> ? AND (FrasOut <> 0 OR FrasIn <> 0)")
                         .arg(movimientos));
    st.bind({holder});
    while (st.next())
        out.push_back(st.column(0).toString());
    return out;
}

QString holdersIn(const QString &schema)
{
    return dao::sqlName(schema) + u'.' + kHoldersTable.toString();
}

void noteHoldersOf(dao::Database &db, const QString &schema, const QString &movimientos, const QString &holder)
{
    if (holdersKept(db, schema))
        noteHolders(db, holdersIn(schema), holder, invoiceYearsIn(db, movimientos, holder));
}

std::vector<QString> holdersOf(dao::Database &db, const QString &holders, const QString &year)
{
    std::vector<QString> out;
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT Tesoreria FROM %1 WHERE Ejercicio = ? ORDER BY Tesoreria").arg(holders));
    st.bind({year});
    while (st.next())
        out.push_back(st.column(0).toString());
    return out;
}

void leaveOutHolders(const std::filesystem::path &copy)
{
    dao::Database db = dao::Database::open(copy);
    if (holdersKept(db, QStringLiteral("main")))
        db.execute(QStringLiteral("DROP TABLE ") + kHoldersTable.toString());
}

void forgetHolder(dao::Database &db, const QString &schema, const QString &holder)
{
    if (holdersKept(db, schema))
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Tesoreria = ?").arg(holdersIn(schema)), {holder});
}

} // namespace store
