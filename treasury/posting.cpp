#include "treasury/posting.h"

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "platform/text/paths.h"
#include "shell/fiscal_year.h"
#include "store/year_databases.h"

#include <algorithm>
#include <map>
#include <vector>

namespace treasury {

namespace {

using store::DbFile;
using text::Currency;

struct StagedRow {
    qint32 Id = 0;
    qint32 party = 0;
    qint32 invoice = 0;
    QString Factura;
    Currency Total, Pendiente, Temporal;
    QString Ejercicio;
};

std::vector<StagedRow> stagedRows(dao::Database &db, const QString &cartera, const SideInfo &info)
{
    std::vector<StagedRow> rows;
    dao::Statement st = db.prepare(QStringLiteral("SELECT Id, %1, %2, Factura, Total, Pendiente, Temporal, Ejercicio "
                                                  "FROM %3 WHERE Borrador = 's' AND In_Out = ? ORDER BY Id DESC")
                                       .arg(QLatin1String(info.partyField), QLatin1String(info.invoiceField), cartera));
    st.bind({QString(QLatin1String(info.In_Out))});
    while (st.next()) {
        StagedRow r;
        r.Id = static_cast<qint32>(st.column(0).toLong());
        r.party = static_cast<qint32>(st.column(1).toLong());
        r.invoice = static_cast<qint32>(st.column(2).toLong());
        r.Factura = st.column(3).toString();
        r.Total = st.column(4).toCurrency();
        r.Pendiente = st.column(5).toCurrency();
        r.Temporal = st.column(6).toCurrency();
        r.Ejercicio = st.column(7).toString();
        rows.push_back(std::move(r));
    }
    return rows;
}

// The invoice statements of one year's invoice file.
struct InvoiceMarks {
    dao::Statement settle;
    dao::Statement mark;
};

InvoiceMarks prepareMarks(dao::Database &db, const QString &table, const SideInfo &info)
{
    return {db.prepare(QStringLiteral("UPDATE %1 SET %2 = ?, Marca = -1 WHERE Ordre = ?")
                           .arg(table, QLatin1String(info.settledFlag))),
        db.prepare(QStringLiteral("UPDATE %1 SET Marca = -1 WHERE Ordre = ?").arg(table))};
}

} // namespace

QString movementConcept(Side side, const QString &Factura, bool settled)
{
    const SideInfo &info = sideInfo(side);
    QString out;
    if (side == Side::Receivables && settled && Factura.startsWith(QLatin1String("N/Fra."), Qt::CaseSensitive))
        out = Factura;
    else
        out = QLatin1String(info.conceptPrefix) + Factura;
    return out.left(kConceptLength);
}

text::Date defaultPostingDate(const text::Date &today, int year)
{
    const int lastDay = text::lastDayOfMonth(year, today.month()).day();
    return text::Date(year, today.month(), std::min(today.day(), lastDay));
}

PostingResult postDraft(const store::YearContext &ctx, const PostingRequest &request)
{
    const SideInfo &info = sideInfo(request.side);
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera, DbFile::tesorer, info.invoiceFile});
    dao::Database &db = dbs.db();
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");
    const std::vector<StagedRow> rows = stagedRows(db, cartera, info);
    PostingResult result;
    if (rows.empty())
        return result;

    // The invoice files of the other years the draft list reaches, attached
    // before the transaction begins (SQLite attaches outside one).
    const char *invoiceFileName = store::dbFileInfo(info.invoiceFile).name;
    std::map<QString, QString> otherYearTables; // year -> its invoice table
    for (const StagedRow &r : rows) {
        if (r.Ejercicio == request.Exercici || otherYearTables.count(r.Ejercicio))
            continue;
        QString table;
        if (const auto folder = shell::yearFolder(ctx.companyDir, r.Ejercicio)) {
            const std::filesystem::path file = text::resolvePath(*folder / invoiceFileName);
            if (text::pathExists(file)) {
                const QString alias = QStringLiteral("invoices") + r.Ejercicio;
                db.attach(file, alias);
                table = alias + QLatin1Char('.') + QLatin1String(info.invoiceTable);
            }
        }
        otherYearTables[r.Ejercicio] = table; // empty: that year is not there, no invoice to mark
    }

    dao::Transaction t(db);
    dao::Statement insert = db.prepare(
        QStringLiteral("INSERT INTO %1 (data, entidad, %2, %3, concepto, D, H) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .arg(dbs.table(DbFile::tesorer, u"movimientos"), QLatin1String(info.partyField),
                QLatin1String(info.invoiceField)));
    dao::Statement remove = db.prepare(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(cartera));
    dao::Statement reduce = db.prepare(
        QStringLiteral("UPDATE %1 SET Borrador = 'n', Temporal = 0, Pendiente = ? WHERE Id = ?").arg(cartera));
    std::map<QString, InvoiceMarks> marks; // by the invoice table
    auto marksOf = [&](const QString &table) -> InvoiceMarks & {
        auto it = marks.find(table);
        if (it == marks.end())
            it = marks.emplace(table, prepareMarks(db, table, info)).first;
        return it->second;
    };
    const QString openYearTable = dbs.table(info.invoiceFile, QString::fromLatin1(info.invoiceTable));
    const bool collecting = request.side == Side::Receivables;

    for (const StagedRow &r : rows) {
        const Currency paid = r.Pendiente + r.Temporal;
        // Above Total (the invoice lowered after staging) is a partial posting too.
        const bool settled = paid == r.Total;
        insert
            .bind({request.date, request.entidad, r.party, r.invoice, movementConcept(request.side, r.Factura, settled),
                collecting ? r.Temporal : Currency(), collecting ? Currency() : r.Temporal})
            .execute();
        const QString invoiceTable = r.Ejercicio == request.Exercici ? openYearTable : otherYearTables[r.Ejercicio];
        if (!invoiceTable.isEmpty()) {
            InvoiceMarks &m = marksOf(invoiceTable);
            if (settled)
                m.settle.bind({true, r.invoice}).execute();
            else
                m.mark.bind({r.invoice}).execute();
        }
        if (settled) {
            remove.bind({r.Id}).execute();
            ++result.settled;
        } else {
            reduce.bind({paid, r.Id}).execute();
        }
        ++result.posted;
    }
    t.commit();
    return result;
}

} // namespace treasury
