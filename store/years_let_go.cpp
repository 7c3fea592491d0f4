/*
 * Keeps the years let go as rows of a one-column table inside cartera.mdb, made when the first
 * year is noted. Forgetting and asking check for the table first, because a statement naming a
 * missing table would fail. No transaction is begun here, so the writes belong to whatever
 * transaction the caller has open on the connection.
 */
#include "store/years_let_go.h"

#include "platform/text/paths.h"

namespace store {

namespace {

bool kept(dao::Database &db, const QString &schema)
{
    return db.tableExists(kLetGoTable.toString(), schema);
}

} // namespace

void noteLetGo(dao::Database &db, const QString &schema, const QString &year)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (Ejercicio TEXT NOT NULL PRIMARY KEY)")
                   .arg(dao::sqlName(schema), kLetGoTable));
    // The year is the primary key, so noting it again leaves the one row.
    db.execute(
        QStringLiteral("INSERT OR IGNORE INTO %1.%2 (Ejercicio) VALUES (?)").arg(dao::sqlName(schema), kLetGoTable),
        {year});
}

void forgetLetGo(dao::Database &db, const QString &schema, const std::vector<QString> &years)
{
    if (years.empty() || !kept(db, schema))
        return;
    dao::Statement st
        = db.prepare(QStringLiteral("DELETE FROM %1.%2 WHERE Ejercicio = ?").arg(dao::sqlName(schema), kLetGoTable));
    for (const QString &year : years)
        st.bind({year}).execute();
}

bool isLetGo(dao::Database &db, const QString &schema, const QString &year)
{
    return kept(db, schema)
        && !db.scalar(QStringLiteral("SELECT 1 FROM %1.%2 WHERE Ejercicio = ?").arg(dao::sqlName(schema), kLetGoTable),
                  {year})
                .isNull();
}

bool isLetGo(const std::filesystem::path &companyDir, const QString &year)
{
    const std::filesystem::path file = text::resolvePath(companyDir / "cartera.mdb");
    if (!text::pathExists(file))
        return false;
    // Opened read-only, so that asking cannot change the file.
    dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
    return isLetGo(db, QStringLiteral("main"), year);
}

} // namespace store
