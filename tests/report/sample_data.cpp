/*
 * Builds the sample movements in memory and writes them to a database. The movements are a fixed
 * function of the counts asked for, so tests can compute expected figures from the same rows that
 * the report reads back. Account names come first, then the rows in print order, which are finally
 * stored in the opposite order.
 */
#include "sample_data.h"

#include "platform/dao/database.h"

namespace sample {

std::vector<QString> accounts(std::size_t count)
{
    std::vector<QString> out
        = {QStringLiteral("Álvarez e Hijos"), QStringLiteral("Bodegas Ñandú S.A."), QStringLiteral("Comercial Zamora")};
    out.resize(std::min(count, out.size()));
    // Continues after the three fixed names, so a count of 5 adds Cuenta 04 and Cuenta 05. The
    // zero padding keeps text order equal to numeric order up to 99.
    for (std::size_t i = out.size(); i < count; ++i)
        out.push_back(QStringLiteral("Cuenta %1").arg(i + 1, 2, 10, QLatin1Char('0')));
    return out;
}

std::vector<Movement> movements(const std::vector<int> &perAccount)
{
    std::vector<Movement> out;
    const std::vector<QString> names = accounts(perAccount.size());
    int n = 0;
    for (std::size_t a = 0; a < perAccount.size(); ++a)
        for (int i = 0; i < perAccount[a]; ++i, ++n) {
            // Cents spread over -1.500,00 .. 7.499,99, some negative.
            const std::int64_t cents = (static_cast<std::int64_t>(n) * 7919) % 900000 - 150000;
            // i restarts with each account, so dates begin again at 1 January, while n runs on and
            // keeps descriptions distinct. Raw amounts are ten-thousandths, hence the factor 100:
            // n = 1 gives -142081 cents, or -1.420,81.
            out.push_back({names[a], text::Date(2024, 1, 1).addDays(i * 2), QStringLiteral("Movimiento %1").arg(n + 1),
                text::Currency::fromRaw(cents * 100)});
        }
    return out;
}

void createDatabase(const std::filesystem::path &file, const std::vector<Movement> &rows)
{
    using dao::FieldType;
    dao::Database db = dao::Database::create(file);
    db.createTable({QStringLiteral("moviments"),
        {{QStringLiteral("id"), FieldType::Long, 0, true}, {QStringLiteral("compte"), FieldType::Text, 60},
            {QStringLiteral("data"), FieldType::Date}, {QStringLiteral("concepte"), FieldType::Text, 80},
            {QStringLiteral("import"), FieldType::Currency}},
        {}});
    // One transaction around all the inserts spares SQLite a separate commit for each row.
    dao::Transaction t(db);
    dao::Statement insert
        = db.prepare(QStringLiteral("INSERT INTO moviments (compte, data, concepte, import) VALUES (?, ?, ?, ?)"));
    // The id is left to the database, so the last row in print order gets the lowest one.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        insert.bind({it->account, it->date, it->description, it->amount}).execute();
    t.commit();
}

} // namespace sample
