#include "treasury/posting.h"

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "store/year_databases.h"
#include "treasury/year_invoices.h"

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
    return {db.prepare(QStringLiteral("UPDATE %1 SET %2 = ?, Marca = -1 WHERE Ordre = ? AND %3 = ?")
                           .arg(table, QLatin1String(info.settledFlag), QLatin1String(info.invoiceParty))),
        db.prepare(QStringLiteral("UPDATE %1 SET Marca = -1 WHERE Ordre = ? AND %2 = ?")
                       .arg(table, QLatin1String(info.invoiceParty)))};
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
    // before the transaction begins.
    YearInvoices invoices(dbs, ctx, request.side, request.Exercici);
    for (const StagedRow &r : rows)
        invoices.table(r.Ejercicio);

    dao::Transaction t(db);
    dao::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO %1 (data, entidad, %2, %3, Ejercicio, concepto, D, H) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                           .arg(dbs.table(DbFile::tesorer, u"movimientos"),
                                               QLatin1String(info.partyField), QLatin1String(info.invoiceField)));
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
    const bool collecting = request.side == Side::Receivables;

    for (const StagedRow &r : rows) {
        const Currency paid = r.Pendiente + r.Temporal;
        // Above Total (the invoice lowered after staging) is a partial posting too.
        const bool settled = paid == r.Total;
        insert
            .bind({request.date, request.entidad, r.party, r.invoice, r.Ejercicio,
                movementConcept(request.side, r.Factura, settled), collecting ? r.Temporal : Currency(),
                collecting ? Currency() : r.Temporal})
            .execute();
        // The invoice of the row's own year, and only when it is the row's party's.
        if (const QString invoiceTable = invoices.table(r.Ejercicio); !invoiceTable.isEmpty()) {
            InvoiceMarks &m = marksOf(invoiceTable);
            if (settled)
                m.settle.bind({true, r.invoice, r.party}).execute();
            else
                m.mark.bind({r.invoice, r.party}).execute();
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
