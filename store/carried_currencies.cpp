/*
 * Keeps a small table of year and currency inside cartera.mdb; two functions work on a schema of
 * the caller's connection, and the third opens the company's file for itself.
 */
#include "store/carried_currencies.h"

#include "platform/text/paths.h"

namespace store {

void noteCarriedCurrency(dao::Database &db, const QString &schema, const QString &year, const QString &currency)
{
    // Runs on the caller's connection, so a transaction open there takes in the table as well as
    // the row.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (Ejercicio TEXT NOT NULL PRIMARY KEY, Moneda TEXT "
                              "NOT NULL)")
                   .arg(dao::sqlName(schema), kCarriedCurrencyTable));
    // Ejercicio is the primary key: noting 2001 as Ptes. and then as Euros leaves one row, Euros.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1.%2 (Ejercicio, Moneda) VALUES (?, ?)")
                   .arg(dao::sqlName(schema), kCarriedCurrencyTable),
        {year, currency});
}

std::optional<QString> carriedCurrency(dao::Database &db, const QString &schema, const QString &year)
{
    // A query naming a missing table would not compile, so the table is asked for first.
    if (!db.tableExists(kCarriedCurrencyTable.toString(), schema))
        return std::nullopt;
    const dao::Value v = db.scalar(
        QStringLiteral("SELECT Moneda FROM %1.%2 WHERE Ejercicio = ?").arg(dao::sqlName(schema), kCarriedCurrencyTable),
        {year});
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

std::map<QString, QString> carriedCurrencies(const std::filesystem::path &companyDir)
{
    std::map<QString, QString> out;
    const std::filesystem::path file = text::resolvePath(companyDir / "cartera.mdb");
    if (!text::pathExists(file))
        return out;
    dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
    if (!db.tableExists(kCarriedCurrencyTable.toString(), QStringLiteral("main")))
        return out;
    for (dao::Statement st
         = db.prepare(QStringLiteral("SELECT Ejercicio, Moneda FROM main.%1").arg(kCarriedCurrencyTable));
         st.next();)
        out[st.column(0).toString()] = st.column(1).toString();
    return out;
}

} // namespace store
