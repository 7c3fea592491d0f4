#include "store/closes_moved.h"

#include "store/file_marks.h"
#include "store/movement_holders.h"
#include "store/portfolio_sides.h"

#include <set>

namespace store {

namespace fs = std::filesystem;

namespace {

QString tableIn(const QString &schema, QStringView table)
{
    return dao::sqlName(schema) + u'.' + table.toString();
}

QString inOut(InvoiceSide side)
{
    return QString::fromLatin1(portfolioSide(side).In_Out);
}

thread_local int carrying = 0;

} // namespace

bool closesMovedKept(dao::Database &db, const QString &schema)
{
    return db.tableExists(kClosesMovedTable.toString(), schema);
}

void createClosesMoved(dao::Database &db, const QString &schema)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, Parte "
                              "INTEGER NOT NULL, Vez INTEGER NOT NULL, PRIMARY KEY (Ejercicio, In_Out, Parte))")
                   .arg(tableIn(schema, kClosesMovedTable)));
}

void noteClosesMoved(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, qint64 party)
{
    if (!closesMovedKept(db, schema))
        return;
    db.execute(QStringLiteral("INSERT INTO %1 (In_Out, Ejercicio, Parte, Vez) VALUES (?, ?, ?, random()) "
                              "ON CONFLICT (Ejercicio, In_Out, Parte) DO UPDATE SET Vez = excluded.Vez")
                   .arg(tableIn(schema, kClosesMovedTable)),
        {inOut(side), year, party});
}

void noteClosesMoved(dao::Database &db, const QString &schema, const QString &year)
{
    for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received})
        noteClosesMoved(db, schema, side, year);
}

std::vector<MovedClose> closesMoved(dao::Database &db, const QString &schema, const QString &before)
{
    std::vector<MovedClose> out;
    if (!closesMovedKept(db, schema))
        return out;
    dao::Statement st = db.prepare(QStringLiteral("SELECT In_Out, Ejercicio, Parte, Vez FROM %1%2 ORDER BY "
                                                  "Ejercicio, In_Out, Parte")
                                       .arg(tableIn(schema, kClosesMovedTable),
                                           before.isEmpty() ? QString() : QStringLiteral(" WHERE Ejercicio < ?")));
    if (!before.isEmpty())
        st.bind({before});
    while (st.next())
        out.push_back(
            {st.column(0).toString() == inOut(InvoiceSide::Received) ? InvoiceSide::Received : InvoiceSide::Issued,
                st.column(1).toString(), st.column(2).toLong(), st.column(3).toLong()});
    return out;
}

void closesCarried(dao::Database &db, const QString &schema, const std::vector<MovedClose> &carried)
{
    if (carried.empty() || !closesMovedKept(db, schema))
        return;
    dao::Statement st
        = db.prepare(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND In_Out = ? AND Parte = ? AND Vez = ?")
                         .arg(tableIn(schema, kClosesMovedTable)));
    for (const MovedClose &c : carried)
        st.bind({c.year, inOut(c.side), c.party, c.vez}).execute();
}

void noteWrittenCloses(dao::Database &db)
{
    if (carrying > 0)
        return;
    const std::vector<dao::Database::FileOfConnection> files = db.files();
    for (const dao::Database::FileOfConnection &f : files) {
        if (f.readOnly || !db.written(f.schema))
            continue;
        const QString name = QString::fromStdString(f.file.filename().string()).toLower();
        const bool issued = name == QLatin1String("frasout.mdb");
        const bool received = name == QLatin1String("frasin.mdb");
        const bool treasury = name == QLatin1String("tesorer.mdb");
        const bool registers = name == QLatin1String("gest.mdb");
        if (!issued && !received && !treasury && !registers)
            continue;
        const fs::path folder = f.file.parent_path();
        const QString year = QString::fromStdString(folder.filename().string());
        if (!yearFolderName(year))
            continue;
        const std::optional<QString> record = recordOf(files, folder.parent_path());
        if (!record || !closesMovedKept(db, *record))
            continue;
        if (issued || treasury)
            noteClosesMoved(db, *record, InvoiceSide::Issued, year);
        if (received || treasury)
            noteClosesMoved(db, *record, InvoiceSide::Received, year);
        if (!registers)
            continue;
        noteClosesMoved(db, *record, year);
        // The year before carries into its parties; the years that collected
        // its invoices name its parties for them.
        std::set<QString> also {yearFrom(year, -1)};
        if (holdersKept(db, *record))
            for (const QString &holder : holdersOf(db, holdersIn(*record), year))
                also.insert(holder);
        for (const QString &other : also)
            if (other != year && yearFolderName(other))
                noteClosesMoved(db, *record, other);
    }
}

ClosesCarrying::ClosesCarrying()
{
    ++carrying;
}

ClosesCarrying::~ClosesCarrying()
{
    --carrying;
}

void createCarried(dao::Database &db, const QString &schema)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, Origen "
                              "INTEGER NOT NULL, Cierre INTEGER NOT NULL, Destino INTEGER NOT NULL, Llevado INTEGER "
                              "NOT NULL, Motivo INTEGER NOT NULL, PRIMARY KEY (In_Out, Ejercicio, Origen))")
                   .arg(tableIn(schema, kCarriedTable)));
}

} // namespace store
