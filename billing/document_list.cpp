/*
 * Lists the saved documents of one kind and deletes one of them. searchDocuments takes the query's
 * name from kindInfo and its text from listStatement, stores the query in fact.mdb, reads through
 * it and adds the client names from gest.mdb. The column named by shell::storedWord holds a
 * document's number for its kind, in the headers and in the lines, and both the search and the
 * deletion rest on it.
 */
#include "billing/document_list.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "store/year_databases.h"

#include <QHash>

#include <stdexcept>

namespace billing {

using text::Date;

const KindInfo &kindInfo(DocumentKind kind)
{
    static const KindInfo infos[] = {
        {DocumentKind::Quotation, "FormConsDOCS_Pre", "SelPress", 6844, "llispres.json"},
        {DocumentKind::Draft, "FormConsDOCS_Bor", "SelBor", 6847, "llisbor.json"},
        {DocumentKind::DeliveryNote, "FormConsDOCS_Alb", "SelAlb", 7016, "llisalb.json"},
        {DocumentKind::Proforma, "FormConsDOCS_Pro", "SelPro", 6846, "llispro.json"},
    };
    for (const KindInfo &info : infos)
        if (info.kind == kind)
            return info;
    // Reached for an invoice. searchDocuments asks for the kind before it opens a file, so no
    // saved query has been touched by then.
    throw std::invalid_argument("invoices have no document listing");
}

const std::vector<DocumentKind> &allKinds()
{
    static const std::vector<DocumentKind> kinds {
        DocumentKind::Quotation, DocumentKind::Draft, DocumentKind::DeliveryNote, DocumentKind::Proforma};
    return kinds;
}

QString listStatement(DocumentKind kind, const ListFilters &filters)
{
    const QString column = shell::storedWord(kind);
    QString sql = QStringLiteral("select * from documentos ");
    if (filters.client)
        sql += QStringLiteral(" where Client = ") + dao::sqlLiteral(dao::Value(*filters.client));
    // A row belongs to the kind when its column holds a number; 0 and Null both fail the test.
    sql += (filters.client ? QStringLiteral(" and ") : QStringLiteral(" where ")) + column + QStringLiteral(" <> 0");
    sql += QStringLiteral(" and Ejercicio=") + dao::sqlLiteral(dao::Value(filters.year));

    // Bounds at the year's first and last day need no condition.
    const Date first(filters.year, 1, 1), last(filters.year, 12, 31);
    // With year 2024, from 1 January and to 31 March, only toMoved is true and the condition is
    // Fecha <= 31 March. With neither moved there is no date condition, so rows with a Null Fecha
    // are listed as well.
    const bool fromMoved = filters.from != first, toMoved = filters.to != last;
    const QString from = dao::sqlLiteral(dao::Value(filters.from));
    const QString to = dao::sqlLiteral(dao::Value(filters.to));
    if (fromMoved && toMoved)
        sql += QStringLiteral(" And Fecha between ") + from + QStringLiteral(" And ") + to;
    else if (fromMoved)
        sql += QStringLiteral(" And Fecha >=") + from;
    else if (toMoved)
        sql += QStringLiteral(" And Fecha <=") + to;
    // Id settles the order of documents of the same day.
    sql += QStringLiteral(" order by Fecha asc, Id asc");
    return sql;
}

namespace {

// A client number found twice keeps the name read last.
QHash<qint32, QString> clientNames(const store::YearContext &ctx)
{
    QHash<qint32, QString> names;
    dao::Database gest = dao::Database::open(store::dbFilePath(ctx, store::DbFile::gest));
    for (dao::Recordset rs = gest.openRecordset(QStringLiteral("select client, nom from clients")); !rs.eof();
         rs.moveNext())
        names.insert(static_cast<qint32>(rs.field(0).toLong()), rs.field(1).toString());
    return names;
}

} // namespace

std::vector<ListedDocument> searchDocuments(
    const store::YearContext &ctx, DocumentKind kind, const ListFilters &filters)
{
    const KindInfo &info = kindInfo(kind);
    const QString query = QLatin1String(info.savedQuery);
    dao::Database fact = dao::Database::open(store::dbFilePath(ctx, store::DbFile::fact));
    // Every search of a kind uses the same query name, so the old query goes before the new one is
    // created.
    fact.deleteQueryDef(query, true);
    fact.createQueryDef(query, listStatement(kind, filters));

    const QHash<qint32, QString> names = clientNames(ctx);
    std::vector<ListedDocument> rows;
    // Only the four columns the list shows, read through the saved query.
    dao::Recordset rs = fact.openRecordset(
        QStringLiteral("select Id, Fecha, Client, ") + shell::storedWord(kind) + QStringLiteral(" from ") + query);
    rows.reserve(static_cast<std::size_t>(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) {
        ListedDocument d;
        d.id = static_cast<qint32>(rs.field(0).toLong());
        const dao::Value &date = rs.field(1);
        if (!date.isNull())
            d.date = date.toDate();
        // An unknown client leaves the name empty and the row is still listed.
        d.clientName = names.value(static_cast<qint32>(rs.field(2).toLong()));
        d.number = static_cast<qint32>(rs.field(3).toLong());
        rows.push_back(d);
    }
    return rows;
}

// Lines are found by number and the header by Id, so both must come from the same listed row. A
// number of 0 would match the lines of the other kinds in that year.
void deleteDocument(const store::YearContext &ctx, DocumentKind kind, qint32 id, qint32 number, int year)
{
    const QString column = shell::storedWord(kind);
    dao::Database fact = dao::Database::open(store::dbFilePath(ctx, store::DbFile::fact));
    dao::Transaction t(fact);
    fact.execute(QStringLiteral("delete from detalle where ") + column + QStringLiteral("=? and Ejercicio=?"),
        {dao::Value(number), dao::Value(year)});
    fact.execute(
        QStringLiteral("delete from documentos where Id=? and Ejercicio=?"), {dao::Value(id), dao::Value(year)});
    // A failure in either delete skips this, and the header and its lines both stay.
    t.commit();
}

} // namespace billing
