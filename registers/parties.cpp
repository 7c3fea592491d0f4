#include "registers/parties.h"

#include "platform/dao/recordset.h"
#include "registers/register_db.h"
#include "shell/companies/year_parties.h"
#include "store/invoice_rows.h"

#include <memory>

#include <QStringList>

namespace registers {

namespace {

// What tells the two registers apart.
struct PartyTable {
    QString table, keyColumn, nifColumn;
    int emptyName, deleteQuestion, hasInvoices, hasDisbursements, hasMovements, hasPortfolio;
    db::DbFile invoiceFile;
    QString invoiceTable, invoiceParty, invoiceName;
    QString disbursementType; // Suplidos.Tipus of the rows that name this kind of party
    QString movementColumn; // movimientos and cartera name the party in this column
};

const PartyTable &partyTable(PartyKind kind)
{
    static const PartyTable customers {QStringLiteral("Clients"), QStringLiteral("client"), QStringLiteral("NIF"), 312,
        309, 310, 9305, 6838, 6840, db::DbFile::FrasOUT, QStringLiteral("FrasOut"), QStringLiteral("Client"),
        QStringLiteral("NomClient"), QStringLiteral("P"), QStringLiteral("cliente")};
    static const PartyTable suppliers {QStringLiteral("Proveidors"), QStringLiteral("proveidor"), QStringLiteral("nif"),
        412, 409, 410, 9306, 6841, 6842, db::DbFile::FrasIN, QStringLiteral("FrasIN"), QStringLiteral("Proveidor"),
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
int rewriteCopy(store::YearDatabases &dbs, db::DbFile file, const QString &table, const QString &set,
    const QString &where, const dao::Params &params)
{
    if (!dbs.has(file))
        return 0;
    return db::execute(
        dbs.db(), QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(dbs.table(file, table), set, where), params);
}

// One row of payment terms a customer: the old ones go, the shown ones come in.
void writePaymentTerms(store::YearDatabases &dbs, const PartyRecord &r, qint32 key)
{
    const QString terms = dbs.table(db::DbFile::fact, u"comercial_clientes");
    dbs.db().execute(QStringLiteral("DELETE FROM %1 WHERE Client = ?").arg(terms), {key});
    dbs.db().execute(QStringLiteral("INSERT INTO %1 (Client, FormaPago, Entidad, ccc) VALUES (?, ?, ?, ?)").arg(terms),
        {key, r.FormaPago, r.Entidad, r.ccc});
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
    const bool terms = kind == PartyKind::Customer && ctx.FacturacioActiva;
    db::Files files {{db::DbFile::gest}};
    if (terms)
        files.needed.push_back(db::DbFile::fact);
    if (!isNew)
        files.optional = {t.invoiceFile, db::DbFile::Supl};
    return db::saveTogether(ctx, files, [&](store::YearDatabases &dbs, SaveResult &r) {
        const QString table = dbs.table(db::DbFile::gest, t.table);
        if (isNew && db::anyRow(dbs.db(), QStringLiteral("SELECT 1 FROM %1 WHERE nom = ?").arg(table), {record.nom})) {
            r = db::refusedSave(6843);
            return;
        }
        const QStringList cols = columns(t, kind, ctx.TresoreriaActiva);
        const QString marks = QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        db::writeRecord(dbs.db(), r, isNew,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")), marks),
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(table, cols.join(QStringLiteral(" = ?, ")), t.keyColumn),
            values(record, kind, ctx.TresoreriaActiva), record.key);
        if (!r.saved())
            return;
        if (terms)
            writePaymentTerms(dbs, record, r.key);
        if (isNew)
            return;
        // The name as it is now, in every row of the open year that copies it,
        // whether or not it changed.
        r.copies.push_back(rewriteCopy(dbs, t.invoiceFile, t.invoiceTable, t.invoiceName + QStringLiteral(" = ?"),
            t.invoiceParty + QStringLiteral(" = ?"), {record.nom, record.key}));
        r.copies.push_back(
            rewriteCopy(dbs, db::DbFile::Supl, QStringLiteral("Suplidos"), QStringLiteral("NomProveidor = ?"),
                QStringLiteral("Proveidor = ? AND Tipus = ?"), {record.nom, record.key, t.disbursementType}));
    });
}

DeleteResult deleteParty(const store::YearContext &ctx, PartyKind kind, qint32 key)
{
    const PartyTable &t = partyTable(kind);
    using db::DbFile;
    // A movement or portfolio row of another year carries that year's number
    // for its party: it is this party's where the two years' registers agree
    // on who it is, never by the number alone. The other years' registers
    // are read first: the deletion holds no other year's file.
    auto parties = std::make_shared<shell::YearParties>(
        ctx, kind == PartyKind::Customer ? shell::PartyKind::Client : shell::PartyKind::Supplier);
    (void)parties->registerOf(ctx.year());
    const auto owes = [parties](dao::Statement st, qint32 party) {
        while (st.next())
            if (!st.column(1).isNull() && parties->ownerOf(st.column(0).toString(), st.column(1).toLong()) == party)
                return true;
        return false;
    };
    const QString column = t.movementColumn;
    const QString openYear = ctx.year();
    std::vector<db::DeleteCheck> checks {
        {t.invoiceFile, t.invoiceTable, t.invoiceParty + QStringLiteral(" = ?"), t.hasInvoices},
        {DbFile::Supl, QStringLiteral("Suplidos"),
            QStringLiteral("Proveidor = ? AND Tipus = '%1'").arg(t.disbursementType), t.hasDisbursements},
        {DbFile::tesorer, QStringLiteral("movimientos"), {}, t.hasMovements,
            [=](store::YearDatabases &dbs, const QString &table, qint32 party) {
                const QString year
                    = store::movementYear(dbs.db(), dbs.schema(DbFile::tesorer), QStringLiteral("m"), openYear);
                return owes(
                    dbs.db().prepare(
                        QStringLiteral("SELECT DISTINCT %1, m.%2 FROM %3 m WHERE m.%2 <> 0").arg(year, column, table)),
                    party);
            }},
        {DbFile::cartera, QStringLiteral("cartera"), {}, t.hasPortfolio,
            [=](store::YearDatabases &dbs, const QString &table, qint32 party) {
                return owes(dbs.db().prepare(
                                QStringLiteral("SELECT DISTINCT Ejercicio COLLATE BINARY, %1 FROM %2 WHERE %1 <> 0")
                                    .arg(column, table)),
                    party);
            }},
    };
    db::Files files {{DbFile::gest}, {t.invoiceFile, DbFile::Supl, DbFile::tesorer, DbFile::cartera}};
    const bool billing = kind == PartyKind::Customer && ctx.FacturacioActiva;
    if (billing) {
        checks.push_back({DbFile::fact, QStringLiteral("documentos"), QStringLiteral("Client = ?"), 6839});
        files.optional.push_back(DbFile::fact);
    }
    return db::deleteUnlessReferenced(ctx, files, checks, key, [&](store::YearDatabases &dbs) {
        const int rows = db::execute(dbs.db(),
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(dbs.table(DbFile::gest, t.table), t.keyColumn), {key});
        // The customer's payment terms go with it, in the same step.
        if (billing && dbs.has(DbFile::fact))
            db::execute(dbs.db(),
                QStringLiteral("DELETE FROM %1 WHERE Client = ?").arg(dbs.table(DbFile::fact, u"comercial_clientes")),
                {key});
        return rows;
    });
}

} // namespace registers
