#include "registers/parties.h"

#include "platform/dao/recordset.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "registers/register_db.h"
#include "shell/common/amounts.h"
#include "shell/common/error_text.h"
#include "store/closes_moved.h"
#include "store/file_marks.h"
#include "store/invoice_rows.h"
#include "store/portfolio_sides.h"
#include "years/fiscal_year.h"
#include "years/older.h"
#include "years/record.h"
#include "years/year_currencies.h"
#include "years/year_parties.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>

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
QStringList columns(const PartyTable &t, PartyKind kind, bool balance)
{
    QStringList c {QStringLiteral("nom"), QStringLiteral("direccio"), QStringLiteral("poblacio"),
        QStringLiteral("provincia"), QStringLiteral("cp"), t.nifColumn, QStringLiteral("telefon"),
        QStringLiteral("fax"), QStringLiteral("email"), QStringLiteral("web")};
    if (kind == PartyKind::Customer)
        c << QStringLiteral("RE");
    // Without the treasury module the balance is left as it is (or at its
    // default); a change moves it on its own (saveParty()).
    if (balance)
        c << QStringLiteral("saldo");
    return c;
}

dao::Params values(const PartyRecord &r, PartyKind kind, bool balance)
{
    dao::Params v {r.nom, r.direccio, r.poblacio, r.provincia, r.cp, r.NIF, r.telefon, r.fax, r.email, r.web};
    if (kind == PartyKind::Customer)
        v.emplace_back(r.RE);
    if (balance)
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
        r.saldo = r.saldoShown = rs[QStringLiteral("saldo")].toCurrency();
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

int carriedMovedMessage(PartyKind kind)
{
    return kind == PartyKind::Customer ? 1673 : 1674;
}

int takenInShownMessage(PartyKind kind)
{
    return kind == PartyKind::Customer ? 1712 : 1713;
}

int anotherPartyQuestion(PartyKind kind)
{
    return kind == PartyKind::Customer ? 1714 : 1715;
}

QString alikeText(CarryingParty::Alike alike)
{
    switch (alike) {
    case CarryingParty::Alike::Nif:
        return strings::str(1718);
    case CarryingParty::Alike::Name:
        return strings::str(1719);
    case CarryingParty::Alike::Written:
        break;
    }
    return strings::str(1722);
}

int carriedOriginQuestion(PartyKind kind)
{
    return kind == PartyKind::Customer ? 1716 : 1717;
}

void OpeningCarried::refuse(std::size_t i)
{
    CarriedOrigin &origin = origins.at(i);
    if (std::exchange(origin.hers, false))
        amount -= origin.amount;
}

bool OpeningCarried::anyHers() const
{
    return std::any_of(origins.begin(), origins.end(), [](const CarriedOrigin &o) { return o.hers; });
}

namespace {

shell::PartyKind yearPartyKind(PartyKind kind)
{
    return kind == PartyKind::Customer ? shell::PartyKind::Client : shell::PartyKind::Supplier;
}

store::InvoiceSide sideOf(PartyKind kind)
{
    return kind == PartyKind::Customer ? store::InvoiceSide::Issued : store::InvoiceSide::Received;
}

// The side as the carried rows name it.
QString inOutOf(PartyKind kind)
{
    return QString::fromLatin1(store::portfolioSide(sideOf(kind)).In_Out);
}

// A number no row of another year carries, for a party not written yet.
constexpr qint64 kTyped = -1;

// What the open year was carried of the year before's parties nobody of it
// is (Destino 0), by their numbers there: what they were carried at, as the
// company's record (schema, as db names cartera.mdb) keeps it.
std::map<qint64, text::Currency> carriedToNobody(
    dao::Database &db, const QString &schema, PartyKind kind, const QString &year, const QString &yearBefore)
{
    std::map<qint64, text::Currency> out;
    for (const auto &[key, row] : shell::carriedRows(db, schema, sideOf(kind), year))
        if (key.first == yearBefore && key.second > 0 && row.destino == 0)
            out.emplace(key.second, row.llevado);
    return out;
}

// The year the open year follows as the company's record (schema) says; empty for none.
QString yearFollowed(dao::Database &db, const QString &schema, PartyKind kind, const QString &year)
{
    const std::optional<shell::Follows> f = shell::followsOf(db, schema, sideOf(kind), year);
    return f ? f->before : QString();
}

// The year before's parties a new party takes the place of, as shown while
// it was typed and chosen by the clerk, read again: where those that are
// hers still stand so (nobody's of this year, carried at what was shown),
// they are carried into it from now on, and what they were carried at is in
// the opening the clerk typed; those she is not stay open for whichever
// party they are, and the company's record notes both, so that no carry
// gives her what she refused; else the save is refused, nothing written.
bool takeCarried(const store::YearContext &ctx, store::YearDatabases &dbs, PartyKind kind, const OpeningCarried &shown,
    SaveResult &r)
{
    const QString year = ctx.year();
    if (!dbs.has(db::DbFile::cartera)
        || yearFollowed(dbs.db(), dbs.schema(db::DbFile::cartera), kind, year) != shown.year) {
        r = db::refusedSave(carriedMovedMessage(kind));
        return false;
    }
    const QString schema = dbs.schema(db::DbFile::cartera);
    const std::map<qint64, text::Currency> nobody = carriedToNobody(dbs.db(), schema, kind, year, shown.year);
    text::Currency now;
    for (const CarriedOrigin &origin : shown.origins) {
        if (!origin.hers)
            continue;
        const auto it = nobody.find(origin.number);
        if (it == nobody.end()) {
            r = db::refusedSave(carriedMovedMessage(kind));
            return false;
        }
        now += it->second;
    }
    if (now != shown.amount) {
        r = db::refusedSave(carriedMovedMessage(kind));
        return false;
    }
    dao::Statement take
        = dbs.db().prepare(QStringLiteral("UPDATE %1 SET Destino = ? WHERE Ejercicio = ? AND In_Out = ? "
                                          "AND Fila = ? AND Origen = ?")
                               .arg(dbs.table(db::DbFile::cartera, shell::kCarriedRowsTable)));
    for (const CarriedOrigin &origin : shown.origins) {
        if (origin.hers) {
            take.bind({qint64(r.key), year, inOutOf(kind), shown.year, origin.number}).execute();
            shell::notePartyKnown(dbs.db(), schema, sideOf(kind), year, origin.number, r.key);
        } else {
            // Not hers, and nothing more: the close stays for whichever party it is.
            shell::notePartyRefused(dbs.db(), schema, sideOf(kind), year, origin.number, r.key);
        }
    }
    shell::sealCarried(dbs.db(), schema, sideOf(kind), year);
    return true;
}

// The select of the columns of the parties of a register that have a name,
// as a new party's save refuses it.
QString sameNameSql(const QString &table, const QString &columns)
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE nom = ?").arg(columns, table);
}

} // namespace

namespace {

// The open year's register, read with the company's record attached
// (as "cartera"), read-only; false where the company keeps no record.
bool attachRecord(dao::Database &gest, const store::YearContext &ctx)
{
    const std::filesystem::path record = text::resolvePath(ctx.companyDir / "cartera.mdb");
    if (!text::pathExists(record))
        return false;
    gest.attach(record, QStringLiteral("cartera"), dao::AttachMode::ReadOnly);
    return shell::recordKept(gest, QStringLiteral("cartera"));
}

} // namespace

std::optional<OpeningCarried> openingCarriedFor(
    const store::YearContext &ctx, PartyKind kind, const QString &nom, const QString &nif)
{
    dao::Database gest = dao::Database::open(db::yearFile(ctx, "gest.mdb"), dao::OpenMode::ReadOnly);
    if (!attachRecord(gest, ctx))
        return std::nullopt;
    std::map<qint64, text::Currency> nobody;
    shell::YearParties::SharedRegister open;
    QString before;
    {
        dao::ReadTransaction read(gest);
        before = yearFollowed(gest, QStringLiteral("cartera"), kind, ctx.year());
        if (before.isEmpty())
            return std::nullopt;
        nobody = carriedToNobody(gest, QStringLiteral("cartera"), kind, ctx.year(), before);
        if (nobody.empty())
            return std::nullopt;
        open = shell::YearParties::readRegister(
            gest, partyTable(kind).table, yearPartyKind(kind), std::pair {kTyped, shell::PartyEntry {nom, nif}});
    }
    shell::YearParties parties(ctx, yearPartyKind(kind));
    parties.setRegister(ctx.year(), std::move(open));
    OpeningCarried out;
    out.year = before;
    for (const auto &[origin, amount] : nobody)
        if (parties.owner(before, origin).party == kTyped) {
            out.origins.push_back({origin, parties.toldName(before, origin), amount});
            out.amount += amount;
        }
    if (out.origins.empty())
        return std::nullopt;
    return out;
}

std::vector<CarryingParty> carryingPartiesLike(
    const store::YearContext &ctx, PartyKind kind, const QString &nom, const QString &nif)
{
    const PartyTable &t = partyTable(kind);
    dao::Database gest = dao::Database::open(db::yearFile(ctx, "gest.mdb"), dao::OpenMode::ReadOnly);
    if (!attachRecord(gest, ctx))
        return {};
    const QString typedNif = shell::nifKey(nif);
    const bool nifTells = shell::nifTells(typedNif);
    const QString typedName = shell::writtenKey(nom);
    std::vector<CarryingParty> out;
    dao::ReadTransaction read(gest);
    const QString before = yearFollowed(gest, QStringLiteral("cartera"), kind, ctx.year());
    if (before.isEmpty())
        return {};
    const bool balance = store::registerKeepsBalance(gest, QStringLiteral("main"), t.table);
    dao::Statement st = gest.prepare(
        QStringLiteral("SELECT %1, nom, %2, %3 FROM main.%4 WHERE %1 IN (SELECT Destino FROM cartera.%5 WHERE "
                       "Ejercicio = ? AND In_Out = ? AND Fila = ? AND Destino > 0 AND Llevado <> 0) ORDER BY %1")
            .arg(t.keyColumn, t.nifColumn, balance ? QStringLiteral("saldo") : QStringLiteral("0"), t.table,
                shell::kCarriedRowsTable.toString()));
    st.bind({ctx.year(), inOutOf(kind), before});
    while (st.next()) {
        const QString partyNom = st.column(1).toString();
        const bool sameNif = nifTells && shell::nifKey(st.column(2).toString()) == typedNif;
        const bool sameName = !typedName.isEmpty() && shell::writtenKey(partyNom) == typedName;
        if (!sameNif && !sameName)
            continue;
        const CarryingParty::Alike alike = sameNif      ? CarryingParty::Alike::Nif
            : partyNom.simplified() == nom.simplified() ? CarryingParty::Alike::Name
                                                        : CarryingParty::Alike::Written;
        out.push_back({static_cast<qint32>(st.column(0).toLong()), partyNom, st.column(3).toCurrency(), before, alike});
    }
    return out;
}

std::optional<NamedParty> partyNamed(const store::YearContext &ctx, PartyKind kind, const QString &nom)
{
    const PartyTable &t = partyTable(kind);
    dao::Database gest = dao::Database::open(db::yearFile(ctx, "gest.mdb"), dao::OpenMode::ReadOnly);
    // Of several (a change may give one the name of another), the first.
    dao::Recordset rs = gest.openRecordset(
        sameNameSql(t.table, t.keyColumn + QStringLiteral(", nom")) + QStringLiteral(" ORDER BY ") + t.keyColumn,
        dao::RecordsetType::Snapshot, {nom});
    if (rs.eof())
        return std::nullopt;
    return NamedParty {static_cast<qint32>(rs.field(0).toLong()), rs.field(1).toString()};
}

int nameTakenMessage(PartyKind kind)
{
    return kind == PartyKind::Customer ? 1725 : 1726;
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
    // Who the party is and what it opens at move what the year before
    // carries into it: the company notes it in the same commit (with the
    // treasury off too, for the day it is switched on).
    files.optional.push_back(db::DbFile::cartera);
    return db::saveTogether(ctx, files, [&](store::YearDatabases &dbs, SaveResult &r) {
        const QString table = dbs.table(db::DbFile::gest, t.table);
        if (isNew && db::anyRow(dbs.db(), sameNameSql(table, t.keyColumn), {record.nom})) {
            r = db::refusedSave(6843);
            return;
        }
        const bool balance = ctx.TresoreriaActiva && isNew;
        const QStringList cols = columns(t, kind, balance);
        const QString marks = QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        db::writeRecord(dbs.db(), r, isNew,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")), marks),
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(table, cols.join(QStringLiteral(" = ?, ")), t.keyColumn),
            values(record, kind, balance), record.key);
        if (!r.saved())
            return;
        if (isNew && record.carried && !takeCarried(ctx, dbs, kind, *record.carried, r))
            return;
        if (ctx.TresoreriaActiva && !isNew && record.saldo != record.saldoShown)
            db::execute(dbs.db(),
                QStringLiteral("UPDATE %1 SET saldo = coalesce(saldo, 0) + ? WHERE %2 = ?").arg(table, t.keyColumn),
                {record.saldo - record.saldoShown, record.key});
        // An opening the clerk typed places what the year before's record could not tell of her.
        if (ctx.TresoreriaActiva && dbs.has(db::DbFile::cartera) && (isNew || record.saldo != record.saldoShown))
            shell::placeOpening(
                dbs.db(), dbs.schema(db::DbFile::cartera), sideOf(kind), ctx.year(), r.key, record.nom, record.NIF);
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

namespace {

// Another year's rows a refusal names, as many as a message holds.
constexpr std::size_t kRowsNamed = 10;

// Text numbers of a deletion refused for another year, a customer's and then a supplier's.
constexpr int YearInUse = 1430; // %1 the year
constexpr int YearAway = 1432; // %1 the year, %2 where its folder was looked for
constexpr int RegisterUnread = 1434; // %1 the year, %2 its register, %3 what went wrong
// The rows of other years that refused it, a heading and one line each.
constexpr int OtherYearsRows = 1436;
constexpr int OtherYearsRow = 1438; // %1 the invoice, %2 its year, %3 its party as it names it, %4 what it owes
constexpr int OtherYearsMovements = 1439; // 1440 a supplier's
constexpr int OtherYearsMovement
    = 1441; // %1 its number, %2 its date, %3 its concept, %4 the invoice's year, %5 its party
constexpr int RowsMore = 1442; // %1 how many more
// Rows of other years that may be the party's, several of the open year answering to their name.
constexpr int MaybeRows = 1443;

int ofKind(int text, PartyKind kind)
{
    return text + (kind == PartyKind::Customer ? 0 : 1);
}

DeleteResult refused(int message, QString detail = {}, int failureCode = 0)
{
    DeleteResult r;
    r.status = DeleteResult::Refused;
    r.message = message;
    r.detail = std::move(detail);
    r.failureCode = failureCode;
    return r;
}

// A year whose register the deletion cannot read: it cannot tell whose
// that year's rows are, and does not decide as if they were nobody's.
DeleteResult refusedFor(const shell::YearParties::UnreadYear &u, PartyKind kind, const store::YearContext &ctx)
{
    if (u.away || dao::causeOf(u.code) == dao::Cause::Missing)
        return refused(0,
            strings::str(ofKind(YearAway, kind))
                .arg(u.year, text::pathText(shell::lookedAtFor(ctx.companyDir, u.year))),
            u.code);
    if (dao::causeOf(u.code) == dao::Cause::InUse)
        return refused(0, strings::str(ofKind(YearInUse, kind)).arg(u.year), u.code);
    return refused(0,
        strings::str(ofKind(RegisterUnread, kind))
            .arg(u.year, text::pathText(u.file), shell::databaseCause(u.code, u.words)),
        u.code);
}

// A row of another year that is the party's, as the refusal names it.
struct OtherYearRow {
    QString year;
    qint64 number = 0;
    QString Factura; // a portfolio row's invoice, or a movement's concept
    text::Currency owed; // a portfolio row's Total - Pendiente, in its year's currency
    qint32 id = 0; // a movement's number
    text::Date data; // a movement's date
};

// The rows of year and number a statement reads (its year and number bound).
void readRows(dao::Database &db, const QString &sql, const QString &year, qint64 number, bool movements,
    std::vector<OtherYearRow> &into)
{
    dao::Statement st = db.prepare(sql);
    st.bind({year, number});
    while (st.next()) {
        OtherYearRow &row = into.emplace_back();
        row.year = year;
        row.number = number;
        if (movements) {
            row.id = static_cast<qint32>(st.column(0).toLong());
            row.data = st.column(1).toDate();
            row.Factura = st.column(2).toString();
        } else {
            row.Factura = st.column(0).toString();
            row.owed = st.column(1).toCurrency() - st.column(2).toCurrency();
        }
    }
}

// What a check found of other years' rows: those that are the party's, or,
// where none is, those that may be (maybe).
struct OtherYearsFound {
    std::vector<OtherYearRow> rows;
    bool maybe = false;
};

// The words of a refusal for the rows of other years: a heading, each row,
// and how many more there are than a message holds.
QString rowsText(const store::YearContext &ctx, PartyKind kind, shell::YearParties &parties,
    const OtherYearsFound &found, bool movements)
{
    const std::vector<OtherYearRow> &rows = found.rows;
    if (rows.empty())
        return {};
    shell::YearCurrencies currencies(ctx);
    QStringList lines {strings::str(ofKind(found.maybe ? MaybeRows
            : movements                                ? OtherYearsMovements
                                                       : OtherYearsRows,
        kind))};
    for (std::size_t i = 0; i < rows.size() && i < kRowsNamed; ++i) {
        const OtherYearRow &r = rows[i];
        const QString party = parties.toldName(r.year, r.number);
        lines << (movements ? strings::str(OtherYearsMovement)
                                  .arg(QString::number(r.id), r.data.toDisplay(), r.Factura, r.year, party)
                            : strings::str(OtherYearsRow)
                                  .arg(r.Factura, r.year, party,
                                      shell::formatAmount(currencies.shown(r.owed, r.year), ctx.wholeUnits)));
    }
    if (rows.size() > kRowsNamed)
        lines << strings::str(RowsMore).arg(rows.size() - kRowsNamed);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

DeleteResult deleteParty(const store::YearContext &ctx, PartyKind kind, qint32 key)
{
    const PartyTable &t = partyTable(kind);
    using db::DbFile;
    // A movement or portfolio row of another year carries that year's number
    // for its party: it is this party's where the two years' registers agree
    // on who it is, never by the number alone. Every other year's register
    // is read first, before the deletion holds its own files; a year that
    // cannot be read refuses it, as whose its rows are cannot be told.
    auto parties = std::make_shared<shell::YearParties>(ctx, yearPartyKind(kind));
    if (const std::optional<shell::YearParties::UnreadYear> unread = parties->readOtherYears())
        return refusedFor(*unread, kind, ctx);
    const QString column = t.movementColumn;
    const QString openYear = ctx.year();
    // A year listed and put in place since its register was read: its rows
    // cannot be told now, and the deletion is refused naming it.
    auto appeared = std::make_shared<QString>();
    const auto yearAppeared = [companyDir = ctx.companyDir, appeared](const QString &year) {
        if (!shell::isYearText(year) || !shell::isListed(companyDir, year)
            || !shell::yearInPlace(companyDir, year, shell::yearFiles(companyDir)))
            return false;
        *appeared = year;
        return true;
    };
    // The open year's register as the deletion's transaction reads it, once.
    const QString registerTable = t.table;
    auto weighed = std::make_shared<bool>(false);
    const auto weigh = [parties, openYear, registerTable, kind, weighed](store::YearDatabases &dbs) {
        if (std::exchange(*weighed, true))
            return;
        parties->setRegister(openYear,
            shell::YearParties::readRegister(dbs.db(), dbs.table(DbFile::gest, registerTable), yearPartyKind(kind)));
    };
    // The party pairs (year, number) read that are this party, those of
    // another year to be named; and, where none is, those that may be: rows
    // of several namesakes of the open year, this party among them, that
    // none can tell apart (deleting it might leave their debt to nobody).
    using Pair = std::pair<QString, qint64>;
    struct Weighed {
        bool owes = false;
        std::vector<Pair> others, maybe;
    };
    const auto owned = [parties, openYear, yearAppeared](dao::Statement st, qint32 party) {
        Weighed w;
        while (st.next()) {
            if (st.column(1).isNull())
                continue;
            const QString year = st.column(0).toString();
            const qint64 number = st.column(1).toLong();
            const shell::RowOwner owner = parties->owner(year, number);
            if (owner.why == shell::NobodyWhy::Unread && yearAppeared(year)) {
                w.owes = true;
                return w;
            }
            if (owner.party == party) {
                w.owes = true;
                if (!year.isEmpty() && year != openYear)
                    w.others.emplace_back(year, number);
            } else if (owner.why == shell::NobodyWhy::Namesakes
                && std::find(owner.namesakes.begin(), owner.namesakes.end(), party) != owner.namesakes.end()) {
                w.maybe.emplace_back(year, number);
            }
        }
        return w;
    };
    // The rows a check names: the party's of other years, else those that may be its.
    const auto named = [](const Weighed &w, OtherYearsFound &found, const std::function<void(const Pair &)> &read) {
        found.maybe = !w.owes;
        for (const Pair &pair : w.owes ? w.others : w.maybe)
            read(pair);
        return w.owes || !w.maybe.empty();
    };
    auto movements = std::make_shared<OtherYearsFound>();
    auto receivables = std::make_shared<OtherYearsFound>();
    std::vector<db::DeleteCheck> checks {
        {t.invoiceFile, t.invoiceTable, t.invoiceParty + QStringLiteral(" = ?"), t.hasInvoices},
        {DbFile::Supl, QStringLiteral("Suplidos"),
            QStringLiteral("Proveidor = ? AND Tipus = '%1'").arg(t.disbursementType), t.hasDisbursements},
        {DbFile::tesorer, QStringLiteral("movimientos"), {}, t.hasMovements,
            [=](store::YearDatabases &dbs, const QString &table, qint32 party) {
                weigh(dbs);
                const QString year
                    = store::movementYear(dbs.db(), dbs.schema(DbFile::tesorer), QStringLiteral("m"), openYear);
                const Weighed w = owned(
                    dbs.db().prepare(
                        QStringLiteral("SELECT DISTINCT %1, m.%2 FROM %3 m WHERE m.%2 <> 0").arg(year, column, table)),
                    party);
                return named(w, *movements, [&](const Pair &p) {
                    readRows(dbs.db(),
                        QStringLiteral("SELECT m.Id, m.data, m.concepto FROM %1 m WHERE %2 = ? COLLATE BINARY AND "
                                       "m.%3 = ? ORDER BY m.Id")
                            .arg(table, year, column),
                        p.first, p.second, true, movements->rows);
                });
            }},
        {DbFile::cartera, QStringLiteral("cartera"), {}, t.hasPortfolio,
            [=](store::YearDatabases &dbs, const QString &table, qint32 party) {
                weigh(dbs);
                const Weighed w = owned(dbs.db().prepare(QStringLiteral(
                                            "SELECT DISTINCT Ejercicio COLLATE BINARY, %1 FROM %2 WHERE %1 <> 0")
                                                             .arg(column, table)),
                    party);
                return named(w, *receivables, [&](const Pair &p) {
                    readRows(dbs.db(),
                        QStringLiteral("SELECT Factura, Total, Pendiente FROM %1 WHERE Ejercicio = ? COLLATE BINARY "
                                       "AND %2 = ? ORDER BY Id")
                            .arg(table, column),
                        p.first, p.second, false, receivables->rows);
                });
            }},
    };
    db::Files files {{DbFile::gest}, {t.invoiceFile, DbFile::Supl, DbFile::tesorer, DbFile::cartera}};
    const bool billing = kind == PartyKind::Customer && ctx.FacturacioActiva;
    if (billing) {
        checks.push_back({DbFile::fact, QStringLiteral("documentos"), QStringLiteral("Client = ?"), 6839});
        files.optional.push_back(DbFile::fact);
    }
    DeleteResult r = db::deleteUnlessReferenced(ctx, files, checks, key, [&](store::YearDatabases &dbs) {
        const int rows = db::execute(dbs.db(),
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(dbs.table(DbFile::gest, t.table), t.keyColumn), {key});
        // The customer's payment terms go with it, in the same step.
        if (billing && dbs.has(DbFile::fact))
            db::execute(dbs.db(),
                QStringLiteral("DELETE FROM %1 WHERE Client = ?").arg(dbs.table(DbFile::fact, u"comercial_clientes")),
                {key});
        return rows;
    });
    if (r.status != DeleteResult::Refused)
        return r;
    if (!appeared->isEmpty())
        return refused(0, strings::str(ofKind(YearInUse, kind)).arg(*appeared));
    // Rows the open year does not show, named as their years name them.
    const OtherYearsFound *found = r.message == t.hasMovements ? movements.get()
        : r.message == t.hasPortfolio                          ? receivables.get()
                                                               : nullptr;
    if (!found)
        return r;
    r.detail = rowsText(ctx, kind, *parties, *found, found == movements.get());
    // Rows that may be its are no rows it has: their heading is the refusal.
    if (found->maybe)
        r.message = 0;
    return r;
}

} // namespace registers
