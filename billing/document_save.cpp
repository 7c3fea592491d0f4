#include "billing/document_save.h"

#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/document_numbers.h"
#include "shell/common/save_refused.h"
#include "store/billing_work.h"
#include "store/year_databases.h"

#include <stdexcept>
#include <vector>

namespace billing {

namespace {

dao::Database openFact(const store::YearContext &ctx)
{
    const std::filesystem::path file = store::dbFilePath(ctx, store::DbFile::fact);
    if (!text::pathExists(file)) // opening would make an empty one
        throw dao::Error::missingFile(file);
    return dao::Database::open(file);
}

using shell::DocumentKind;

// The file a schema of the connection names.
std::filesystem::path fileOf(dao::Database &db, const QString &schema)
{
    return std::filesystem::path(
        db.scalar(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = ?"), {dao::Value(schema)})
            .toString()
            .toStdString());
}

// The five type columns of a document of kind and number, in the order the
// statements name them: its number in its own column, 0 in the others.
dao::Params kindColumns(DocumentKind kind, qint64 number)
{
    dao::Params p;
    for (DocumentKind k : shell::kDocumentKinds)
        p.push_back(dao::Value(kind == k ? number : qint64(0)));
    return p;
}

// A kept number: a whole number above 0, as the number field shows it.
std::optional<qint64> keptNumber(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n > 0 ? std::optional<qint64>(n) : std::nullopt;
}

// A refusal, told in the interface language.
[[noreturn]] void refuse(int text)
{
    throw std::invalid_argument(strings::str(text).toStdString());
}

} // namespace

void verifyNumbering(dao::Database &fact, qint32 year)
{
    dao::Transaction t(fact);
    shell::ensureCounterRow(fact, QStringLiteral("main"), dao::Value(year));
    t.commit();
}

void Verifica_Numeracio(const store::YearContext &ctx, qint32 year)
{
    dao::Database db = openFact(ctx);
    verifyNumbering(db, year);
}

SavedDocument writeDocument(dao::Database &db, const QString &factSchema, qint32 year, const DocumentToSave &doc)
{
    if (doc.fecha.isNull())
        refuse(9802);
    const bool invoice = doc.kind == DocumentKind::Invoice;
    const bool sameKindReopened = doc.reopenedKind == doc.kind;

    SavedDocument out;
    if (invoice) {
        if (doc.invoiceNumber <= 0)
            refuse(9803);
        out.number = doc.invoiceNumber;
    } else if (sameKindReopened) {
        const std::optional<qint64> kept = keptNumber(doc.numberText);
        if (!kept)
            refuse(9800);
        out.number = *kept;
    }
    // A new document of a reopened invoice's kind does not happen: a reopened
    // invoice stays an invoice and keeps the number the sales save gives it.
    out.newNumber = !sameKindReopened;

    const auto table
        = [&factSchema](const char *name) { return dao::sqlName(factSchema) + u'.' + QLatin1String(name); };
    const QString numeracion = table("Numeracion_Documentos");
    const QString documentos = table("documentos");
    const dao::Value ejercicio(year);
    shell::ensureCounterRow(db, factSchema, ejercicio);

    // The reopened document goes first, so that its own number is free again;
    // only while it is as its reopening read it: another program or window
    // may have changed, deleted or invoiced it since, and bringing back the
    // copy read then would undo that.
    if (doc.reopenedKind) {
        if (doc.reopenedAsRead.isEmpty()
            || shell::documentDigest(db, factSchema, *doc.reopenedKind, doc.reopenedNumber, year) != doc.reopenedAsRead)
            shell::refuseChangedDocument(doc.reopenedNumber);
        const QString column = dao::sqlName(shell::storedWord(*doc.reopenedKind));
        for (const char *name : {"detalle", "documentos"})
            db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND Ejercicio = ?").arg(table(name), column),
                {dao::Value(doc.reopenedNumber), ejercicio});
    }

    const QString kindColumn = dao::sqlName(shell::storedWord(doc.kind));
    if (!invoice && !sameKindReopened) {
        // Read on this connection, inside the transaction, so that the number
        // seen is the one the counter will hold.
        out.number = shell::nextFreeNumber(db, factSchema, ejercicio, doc.kind);
    } else if (db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND Ejercicio = ?")
                             .arg(documentos, kindColumn),
                     {dao::Value(out.number), ejercicio})
                   .toLong()
        > 0) {
        // Two documents under one key could no longer be told apart.
        refuse(9801);
    }

    const dao::Params kinds = kindColumns(doc.kind, out.number);
    // The lines this program typed, no other's, in their order, each with its
    // own date and year. Read from the program's own work file, written here
    // inside the caller's transaction.
    if (const std::optional<std::filesystem::path> work = store::billingWorkFile(fileOf(db, factSchema))) {
        dao::Params lineParams {dao::Value(doc.client)};
        lineParams.insert(lineParams.end(), kinds.begin(), kinds.end());
        dao::Database typed = dao::Database::open(*work);
        dao::Statement from = typed.prepare(QStringLiteral(
            "SELECT fecha, concepto, unidades, pvp, dto, importe, iva, Ejercicio FROM detalle_temp ORDER BY Id"));
        dao::Statement to = db.prepare(
            QStringLiteral("INSERT INTO %1 (fecha, concepto, unidades, pvp, dto, importe, iva, Ejercicio, Client, "
                           "FrasOut, Borrador, Presupuesto, Proforma, Albaran) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(table("detalle")));
        store::copyRows(from, to, lineParams);
    }

    dao::Params header {dao::Value(doc.fecha), dao::Value(doc.client), ejercicio,
        doc.vencimiento.isNull() ? dao::Value() : dao::Value(doc.vencimiento), dao::Value(doc.formaPago),
        dao::Value(doc.entidad), dao::Value(doc.ccc)};
    header.insert(header.end(), kinds.begin(), kinds.end());
    for (const dao::Value &v : {dao::Value(doc.compte), dao::Value(doc.nomCompte), dao::Value(doc.baseIRPF),
             dao::Value(doc.tipusIRPF), dao::Value(doc.retencio)})
        header.push_back(v);
    db.execute(
        QStringLiteral("INSERT INTO %1 (Fecha, Client, Ejercicio, Vencimiento, FormaPago, Entidad, ccc, FrasOut, "
                       "Borrador, Presupuesto, Proforma, Albaran, Compte, NomCompte, BaseIRPF, TipusIRPF, "
                       "Retencio) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(documentos),
        header);
    out.rowsTouched = db.recordsAffected();

    // A re-save under its own kind moves no counter.
    if (!sameKindReopened) {
        db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Ejercicio = ?").arg(numeracion, kindColumn),
            {dao::Value(out.number), ejercicio});
        out.rowsTouched = db.recordsAffected();
    }
    return out;
}

SavedDocument saveDocument(dao::Database &fact, qint32 year, const DocumentToSave &doc)
{
    dao::Transaction t(fact);
    const SavedDocument out = writeDocument(fact, QStringLiteral("main"), year, doc);
    t.commit();
    return out;
}

std::optional<ReopenedDocument> reopenDocument(
    dao::Database &fact, qint32 year, DocumentKind kind, const QString &number)
{
    const std::optional<qint64> n = keptNumber(number);
    if (!n)
        return std::nullopt;
    const QString column = dao::sqlName(shell::storedWord(kind));
    const dao::Params key {dao::Value(*n), dao::Value(year)};
    // What the save will check first, then the rows shown, all in one read of
    // fact.mdb, so that they are of one moment, without the writer's lock on
    // a file this only reads: the header stays on its row while the lines
    // are read.
    const QByteArray asRead = shell::documentDigest(fact, QStringLiteral("main"), kind, *n, year);
    dao::Statement h = fact.prepare(QStringLiteral("SELECT Fecha, Vencimiento, Client, Compte, NomCompte, FormaPago, "
                                                   "Entidad, ccc, BaseIRPF, TipusIRPF, Retencio FROM documentos "
                                                   "WHERE %1 = ? AND Ejercicio = ? ORDER BY Id")
                                        .arg(column));
    h.bind(key);
    if (!h.next())
        return std::nullopt;
    ReopenedDocument out;
    out.kind = kind;
    out.number = *n;
    out.asRead = asRead;
    out.fecha = h.column(0).toDate();
    out.vencimiento = h.column(1).toDate();
    out.client = qint32(h.column(2).toLong());
    out.compte = qint32(h.column(3).toLong());
    out.nomCompte = h.column(4).toString();
    out.formaPago = h.column(5).toString();
    out.entidad = h.column(6).toString();
    out.ccc = h.column(7).toString();
    out.baseIRPF = h.column(8).toCurrency();
    out.tipusIRPF = h.column(9).toCurrency();
    out.retencio = h.column(10).toCurrency();
    dao::Statement lines = fact.prepare(
        QStringLiteral("SELECT fecha, concepto, unidades, pvp, dto, importe, iva, Client, Ejercicio, FrasOut, "
                       "Borrador, Presupuesto, Proforma, Albaran FROM detalle WHERE %1 = ? AND Ejercicio = ? "
                       "ORDER BY Id")
            .arg(column));
    lines.bind(key);
    // Into this program's work table only.
    out.lines = store::replaceBillingWork(fact.file(), lines);
    h.reset();
    return out;
}

shell::DocumentRoutines saveRoutines()
{
    shell::DocumentRoutines r;
    r.verifyNumbering = [](const store::YearContext &ctx, qint32 year) { Verifica_Numeracio(ctx, year); };
    r.save = writeDocument;
    r.reopen = [](const store::YearContext &ctx, qint32 year, DocumentKind kind, const QString &number) {
        dao::Database db = openFact(ctx);
        return reopenDocument(db, year, kind, number);
    };
    return r;
}

void registerSaveRoutines()
{
    shell::registerDocumentRoutines(saveRoutines());
}

} // namespace billing
