#include "registers/parties.h"

#include "platform/dao/recordset.h"
#include "registers/register_db.h"

#include <QStringList>

namespace registers {

namespace {

// What tells the two registers apart.
struct PartyTable {
    QString table, keyColumn, nifColumn;
    int emptyName, deleteQuestion, hasInvoices, hasDisbursements, hasMovements, hasPortfolio;
    const char *invoiceFile;
    QString invoiceTable, invoiceParty, invoiceName;
    QString disbursementType; // Suplidos.Tipus of the rows that name this kind of party
    QString movementColumn; // movimientos and cartera name the party in this column
};

const PartyTable &partyTable(PartyKind kind)
{
    static const PartyTable customers {QStringLiteral("Clients"), QStringLiteral("client"), QStringLiteral("NIF"), 312,
        309, 310, 9305, 6838, 6840, "FrasOUT.mdb", QStringLiteral("FrasOut"), QStringLiteral("Client"),
        QStringLiteral("NomClient"), QStringLiteral("P"), QStringLiteral("cliente")};
    static const PartyTable suppliers {QStringLiteral("Proveidors"), QStringLiteral("proveidor"), QStringLiteral("nif"),
        412, 409, 410, 9306, 6841, 6842, "FrasIN.mdb", QStringLiteral("FrasIN"), QStringLiteral("Proveidor"),
        QStringLiteral("NomProveidor"), QStringLiteral("S"), QStringLiteral("proveedor")};
    return kind == PartyKind::Customer ? customers : suppliers;
}

// The columns a save writes, in the order of values().
QStringList columns(const PartyTable &t, PartyKind kind, bool treasury)
{
    QStringList c {QStringLiteral("nom"), QStringLiteral("direccio"), QStringLiteral("poblacio"),
        QStringLiteral("provincia"), QStringLiteral("cp"), t.nifColumn, QStringLiteral("telefon"),
        QStringLiteral("fax"), QStringLiteral("email"), QStringLiteral("web")};
    if (kind == PartyKind::Customer)
        c << QStringLiteral("RE");
    // Without the treasury module the balance is left as it is (or at its default).
    if (treasury)
        c << QStringLiteral("saldo");
    return c;
}

dao::Params values(const PartyRecord &r, PartyKind kind, bool treasury)
{
    dao::Params v {r.nom, r.direccio, r.poblacio, r.provincia, r.cp, r.NIF, r.telefon, r.fax, r.email, r.web};
    if (kind == PartyKind::Customer)
        v.emplace_back(r.RE);
    if (treasury)
        v.emplace_back(r.saldo);
    return v;
}

// Rewrites one copy of the name; a file the year does not have holds none.
int rewriteCopy(const std::filesystem::path &file, const QString &sql, const dao::Params &params)
{
    std::optional<dao::Database> db = db::openIfExists(file);
    if (!db)
        return 0;
    db->execute(sql, params);
    return db->recordsAffected();
}

// One row of payment terms a customer: the old ones go, the shown ones come in.
void writePaymentTerms(const store::YearContext &ctx, const PartyRecord &r, qint32 key)
{
    dao::Database fact = dao::Database::open(db::companyFile(ctx, "fact.mdb"));
    dao::Transaction t(fact);
    fact.execute(QStringLiteral("DELETE FROM comercial_clientes WHERE Client = ?"), {key});
    fact.execute(QStringLiteral("INSERT INTO comercial_clientes (Client, FormaPago, Entidad, ccc) VALUES (?, ?, ?, ?)"),
        {key, r.FormaPago, r.Entidad, r.ccc});
    t.commit();
}

} // namespace

int emptyNameMessage(PartyKind kind)
{
    return partyTable(kind).emptyName;
}

int deleteQuestionMessage(PartyKind kind)
{
    return partyTable(kind).deleteQuestion;
}

std::vector<ListLine> partyLines(const store::YearContext &ctx, PartyKind kind)
{
    const PartyTable &t = partyTable(kind);
    return db::listLines(db::yearFile(ctx, "gest.mdb"),
        QStringLiteral("SELECT %1, nom FROM %2 ORDER BY nom ASC").arg(t.keyColumn, t.table), true);
}

std::optional<PartyRecord> loadParty(const store::YearContext &ctx, PartyKind kind, qint32 key)
{
    const PartyTable &t = partyTable(kind);
    dao::Database gest = dao::Database::open(db::yearFile(ctx, "gest.mdb"));
    dao::Recordset rs = gest.openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(t.table, t.keyColumn), dao::RecordsetType::Snapshot, {key});
    if (rs.eof())
        return std::nullopt;
    PartyRecord r;
    r.key = static_cast<qint32>(rs[t.keyColumn].toLong());
    r.nom = rs[QStringLiteral("nom")].toString();
    r.direccio = rs[QStringLiteral("direccio")].toString();
    r.poblacio = rs[QStringLiteral("poblacio")].toString();
    r.provincia = rs[QStringLiteral("provincia")].toString();
    r.cp = rs[QStringLiteral("cp")].toString();
    r.NIF = rs[t.nifColumn].toString();
    r.telefon = rs[QStringLiteral("telefon")].toString();
    r.fax = rs[QStringLiteral("fax")].toString();
    r.email = rs[QStringLiteral("email")].toString();
    r.web = rs[QStringLiteral("web")].toString();
    if (kind == PartyKind::Customer)
        r.RE = rs[QStringLiteral("RE")].toBool();
    if (ctx.TresoreriaActiva)
        r.saldo = rs[QStringLiteral("saldo")].toCurrency();
    if (kind == PartyKind::Customer && ctx.FacturacioActiva) {
        if (std::optional<dao::Database> fact = db::openIfExists(db::companyFile(ctx, "fact.mdb"))) {
            dao::Recordset terms
                = fact->openRecordset(QStringLiteral("SELECT * FROM comercial_clientes WHERE Client = ? ORDER BY Id"),
                    dao::RecordsetType::Snapshot, {key});
            if (!terms.eof()) {
                r.FormaPago = terms[QStringLiteral("FormaPago")].toString();
                r.Entidad = terms[QStringLiteral("Entidad")].toString();
                r.ccc = terms[QStringLiteral("ccc")].toString();
            }
        }
    }
    return r;
}

SaveResult saveParty(const store::YearContext &ctx, PartyKind kind, const PartyRecord &record, bool isNew)
{
    const PartyTable &t = partyTable(kind);
    if (record.nom.isEmpty())
        return db::refusedSave(t.emptyName);
    const std::filesystem::path gestFile = db::yearFile(ctx, "gest.mdb");
    return db::guardedSave([&](SaveResult &r) {
        if (isNew
            && db::anyRow(gestFile, QStringLiteral("SELECT 1 FROM %1 WHERE nom = ?").arg(t.table), {record.nom})) {
            r = db::refusedSave(6843);
            return;
        }
        const QStringList cols = columns(t, kind, ctx.TresoreriaActiva);
        dao::Database gest = dao::Database::open(gestFile);
        const QString marks = QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        db::writeRecord(gest, r, isNew,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.table, cols.join(QStringLiteral(", ")), marks),
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(t.table, cols.join(QStringLiteral(" = ?, ")), t.keyColumn),
            values(record, kind, ctx.TresoreriaActiva), record.key);
        if (!r.saved())
            return;
        gest.close();
        if (kind == PartyKind::Customer && ctx.FacturacioActiva)
            writePaymentTerms(ctx, record, r.key);
        if (isNew)
            return;
        // The name as it is now, in every row of the open year that copies it,
        // whether or not it changed.
        r.copies.push_back(rewriteCopy(db::yearFile(ctx, t.invoiceFile),
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(t.invoiceTable, t.invoiceName, t.invoiceParty),
            {record.nom, record.key}));
        r.copies.push_back(rewriteCopy(db::yearFile(ctx, "Supl.mdb"),
            QStringLiteral("UPDATE Suplidos SET NomProveidor = ? WHERE Proveidor = ? AND Tipus = ?"),
            {record.nom, record.key, t.disbursementType}));
    });
}

DeleteResult deleteParty(const store::YearContext &ctx, PartyKind kind, qint32 key)
{
    const PartyTable &t = partyTable(kind);
    std::vector<db::DeleteCheck> checks {
        {db::yearFile(ctx, t.invoiceFile),
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(t.invoiceTable, t.invoiceParty), t.hasInvoices},
        {db::yearFile(ctx, "Supl.mdb"),
            QStringLiteral("SELECT 1 FROM Suplidos WHERE Proveidor = ? AND Tipus = '%1'").arg(t.disbursementType),
            t.hasDisbursements},
        {db::yearFile(ctx, "tesorer.mdb"),
            QStringLiteral("SELECT 1 FROM movimientos WHERE %1 = ?").arg(t.movementColumn), t.hasMovements},
        {db::companyFile(ctx, "cartera.mdb"),
            QStringLiteral("SELECT 1 FROM cartera WHERE %1 = ?").arg(t.movementColumn), t.hasPortfolio},
    };
    const bool billing = kind == PartyKind::Customer && ctx.FacturacioActiva;
    if (billing)
        checks.push_back(
            {db::companyFile(ctx, "fact.mdb"), QStringLiteral("SELECT 1 FROM documentos WHERE Client = ?"), 6839});
    return db::deleteUnlessReferenced(checks, key, [&] {
        const int rows = db::execute(db::yearFile(ctx, "gest.mdb"),
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.table, t.keyColumn), {key});
        if (billing) {
            if (std::optional<dao::Database> fact = db::openIfExists(db::companyFile(ctx, "fact.mdb")))
                fact->execute(QStringLiteral("DELETE FROM comercial_clientes WHERE Client = ?"), {key});
        }
        return rows;
    });
}

} // namespace registers
