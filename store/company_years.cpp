/*
 * Keeps one row per year in a table of cartera.mdb whose mere presence says that the company has
 * such a record. startCompanyYears() makes the table and fills it through noteYearMade(); without
 * it the readers answer nullopt or false and the writers do nothing, so callers may note a year
 * made or gone without asking first.
 */
#include "store/company_years.h"

#include "platform/text/paths.h"

namespace store {

namespace {

QString tableIn(const QString &schema)
{
    return dao::sqlName(schema) + u'.' + kCompanyYearsTable.toString();
}

} // namespace

bool companyYearsKept(dao::Database &db, const QString &schema)
{
    return db.tableExists(kCompanyYearsTable.toString(), schema);
}

std::optional<std::vector<RecordedYear>> companyYears(dao::Database &db, const QString &schema)
{
    // No record and a record without rows are different answers: nullopt here, an empty vector
    // below.
    if (!companyYearsKept(db, schema))
        return std::nullopt;
    std::vector<RecordedYear> out;
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT Ejercicio, Moneda FROM %1 ORDER BY Ejercicio").arg(tableIn(schema)));
    while (st.next())
        out.push_back({st.column(0).toString(), st.column(1).toString()});
    return out;
}

std::optional<std::vector<RecordedYear>> companyYears(const std::filesystem::path &companyDir)
{
    const std::filesystem::path file = text::resolvePath(companyDir / "cartera.mdb");
    if (!text::pathExists(file))
        return std::nullopt;
    dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
    return companyYears(db, QStringLiteral("main"));
}

bool companyHasYear(dao::Database &db, const QString &schema, const QString &year)
{
    // The table is looked for first, since a query on a missing one would fail; a year without a
    // row gives a null scalar.
    return companyYearsKept(db, schema)
        && !db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Ejercicio = ?").arg(tableIn(schema)), {year}).isNull();
}

void startCompanyYears(dao::Database &db, const QString &schema, const std::vector<RecordedYear> &years)
{
    // A record already begun stays as it is: years is not merged into it.
    if (companyYearsKept(db, schema))
        return;
    db.execute(QStringLiteral("CREATE TABLE %1 (Ejercicio TEXT NOT NULL PRIMARY KEY, Moneda TEXT NOT NULL)")
                   .arg(tableIn(schema)));
    // Only after the table is made, as noteYearMade() skips a schema without it.
    for (const RecordedYear &year : years)
        noteYearMade(db, schema, year);
}

void noteYearMade(dao::Database &db, const QString &schema, const RecordedYear &year)
{
    if (!companyYearsKept(db, schema))
        return;
    // Ejercicio is the key, so noting a year again replaces its currency instead of adding a
    // second row.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (Ejercicio, Moneda) VALUES (?, ?)").arg(tableIn(schema)),
        {year.year, year.currency});
}

void noteYearGone(dao::Database &db, const QString &schema, const QString &year)
{
    if (companyYearsKept(db, schema))
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(tableIn(schema)), {year});
}

} // namespace store
