/*
 * Builds an account's statement in the treasury database, reads it back, and explains or reopens
 * single movements of it. Genera_Extracte() fills movimientos_extracto with one account's
 * movements and running balances; readStatement() then reads that table through a stored query
 * carrying the date filter, so the filling has to come first. movementDetail() and reopenTarget()
 * go by a movement's Id to the movimientos table itself and do not need the statement.
 * prepareStatementPrint() hands the report its database and captions. Each function that reads the
 * treasury opens its own connection to it.
 */
#include "treasury/bank_statement.h"

#include "platform/dao/database.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/common/general.h"
#include "shell/common/lookups.h"
#include "store/invoice_rows.h"
#include "store/year_databases.h"
#include "years/year_parties.h"

namespace treasury {

namespace {

using store::DbFile;
using strings::str;
using text::Currency;

dao::Database openTesorer(const store::YearContext &ctx)
{
    return dao::Database::open(store::dbFilePath(ctx, DbFile::tesorer));
}

// The counterpart's name by the movement's origin: a client, else a
// supplier, else the other account an other movement enters, else the one it
// leaves; a transfer between two cash or bank accounts has none. A party is
// named from the register of the year whose invoice the movement settles
// (%1 that year, %2 the open year): the open year's in the statement, another
// year's by nombre_ejercicio(year, side, number). A name the register no
// longer holds is an empty text.
const char kCounterpart[] = R"(CASE
 WHEN coalesce(m.cliente, 0) <> 0 THEN CASE WHEN %1 = %2
   THEN coalesce((SELECT c.nom FROM gest.Clients c WHERE c.Client = m.cliente), '')
   ELSE nombre_ejercicio(%1, 0, m.cliente) END
 WHEN coalesce(m.proveedor, 0) <> 0 THEN CASE WHEN %1 = %2
   THEN coalesce((SELECT p.nom FROM gest.Proveidors p WHERE p.proveidor = m.proveedor), '')
   ELSE nombre_ejercicio(%1, 1, m.proveedor) END
 WHEN coalesce(m.Otros, 0) <> 0 THEN coalesce((SELECT CASE
     WHEN coalesce(o.cta_entra_otra, 0) <> 0 THEN (SELECT a.NomCompte FROM comptes.Otras a WHERE a.Compte = o.cta_entra_otra)
     WHEN coalesce(o.cta_sale_otra, 0) <> 0 THEN (SELECT a.NomCompte FROM comptes.Otras a WHERE a.Compte = o.cta_sale_otra)
   END FROM otros_movimientos o WHERE o.asiento = m.Otros LIMIT 1), '')
 ELSE '' END)";

// The clients and suppliers of every year a statement names, each register read once.
struct PartiesOfYears {
    explicit PartiesOfYears(const store::YearContext &ctx)
        : clients(ctx, shell::PartyKind::Client)
        , suppliers(ctx, shell::PartyKind::Supplier)
    {
        // Before the statement holds the treasury: see YearParties::readRecordNow().
        clients.readRecordNow();
        suppliers.readRecordNow();
    }
    shell::YearParties &of(bool supplier) { return supplier ? suppliers : clients; }
    shell::YearParties clients, suppliers;
};

// Gives the report a quoted text formula: the name Nom with the value ABC becomes Nom= 'ABC'.
QString formula(const char *name, const QString &value)
{
    return QLatin1String(name) + QLatin1String("= '") + value + QLatin1Char('\'');
}

} // namespace

// An empty result means that entidades has no such account, which callers can tell apart from an
// account whose Saldo is zero.
std::optional<Currency> openingBalance(const store::YearContext &ctx, qint32 account)
{
    dao::Database db = openTesorer(ctx);
    dao::Statement st = db.prepare(QStringLiteral("SELECT Saldo FROM entidades WHERE Id = ?"));
    st.bind({account});
    if (!st.next())
        return std::nullopt;
    const Currency saldo = st.column(0).toCurrency();
    st.reset();
    return saldo;
}

// Replaces the stored statement with that of one account, covering all its movements whatever
// their date; the date filter is applied only on reading. Returns false for an unknown account
// before anything is deleted, so the former statement stays in place.
bool Genera_Extracte(const store::YearContext &ctx, qint32 account)
{
    const std::optional<Currency> opening = openingBalance(ctx, account);
    if (!opening)
        return false;
    // Declared before the connection on purpose: the SQL function below holds a reference to it,
    // and locals are destroyed in reverse order, so it outlives the connection that can call that
    // function.
    PartiesOfYears parties(ctx);
    dao::Database db = openTesorer(ctx);
    // The names gest and comptes are the ones kCounterpart writes before its tables, so they must
    // change together. Both files are attached for reading only, since names are all that is taken
    // from them.
    db.attach(store::dbFilePath(ctx, DbFile::gest), QStringLiteral("gest"), dao::AttachMode::ReadOnly);
    db.attach(store::dbFilePath(ctx, DbFile::Comptes), QStringLiteral("comptes"), dao::AttachMode::ReadOnly);
    // The arguments come in the order kCounterpart passes them: year, side (0 for a client,
    // anything else for a supplier) and party number.
    db.createFunction(QStringLiteral("nombre_ejercicio"), 3, [&parties](const std::vector<dao::Value> &a) {
        return dao::Value(parties.of(a[1].toLong() != 0).nameOf(a[0].toString(), a[2].toLong()));
    });
    // Fills %1 with an SQL expression giving the year of the invoice behind row m, worked out row
    // by row, and %2 with the open year as a literal. Rows where the two agree take the name from
    // the attached register and never reach nombre_ejercicio.
    const QString counterpart
        = QString::fromLatin1(kCounterpart)
              .arg(store::movementYear(db, QStringLiteral("main"), QStringLiteral("m"), ctx.year()),
                  dao::sqlLiteral(dao::Value(ctx.year())));
    // One statement writes every row with its balance: the values are bound,
    // amounts add up exactly as whole ten-thousandths, and movements of one
    // date follow their Id.
    dao::Transaction t(db);
    // Has no condition: the table holds one account's statement at a time. Emptying and refilling
    // share the transaction, so the old rows go only when the new ones are committed.
    db.execute(QStringLiteral("DELETE FROM movimientos_extracto"));
    // The first bound value is the opening balance, the second the account. S adds D and takes off
    // H from the first movement down to the current one: with an opening of 100, a row with D 50
    // gives 150 and the next with H 30 gives 120. A null amount counts as zero, as it would
    // otherwise make the row's difference null.
    db.execute(QStringLiteral("INSERT INTO movimientos_extracto (Id, data, concepto, contrapartida, entidad, D, H, S) "
                              "SELECT m.Id, m.data, m.concepto, %1, m.entidad, coalesce(m.D, 0), coalesce(m.H, 0), "
                              "? + sum(coalesce(m.D, 0) - coalesce(m.H, 0)) OVER (ORDER BY m.data, m.Id "
                              "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
                              "FROM movimientos m WHERE m.entidad = ? ORDER BY m.data, m.Id")
                   .arg(counterpart),
        {*opening, account});
    t.commit();
    return true;
}

// Adds a date condition only for an end moved away from the year's first or last day. For year
// 2023, 1 March to 31 December gives just "data >=" 1 March, and the whole year gives no condition
// at all, so movements dated outside the year are then listed too. Both limits are inclusive.
QString statementQueryText(const StatementFilter &f)
{
    QString sql = QStringLiteral("select * from movimientos_extracto  where entidad = ") + QString::number(f.account);
    const bool startMoved = f.start != text::Date(f.year, 1, 1);
    const bool endMoved = f.end != text::Date(f.year, 12, 31);
    if (startMoved && !endMoved)
        sql += QStringLiteral(" And data >=") + dao::sqlLiteral(f.start);
    else if (!startMoved && endMoved)
        sql += QStringLiteral(" And data <=") + dao::sqlLiteral(f.end);
    else if (startMoved && endMoved)
        sql += QStringLiteral(" And data between ") + dao::sqlLiteral(f.start) + QStringLiteral(" And ")
            + dao::sqlLiteral(f.end);
    return sql + QStringLiteral(" order by data asc, Id asc");
}

// Reads what Genera_Extracte() last stored; an account other than that one gives no rows. The
// balances are not worked out again for the filter: the first row of a list starting in March
// already includes the movements before it.
std::vector<StatementRow> readStatement(const store::YearContext &ctx, const StatementFilter &filter)
{
    std::vector<StatementRow> out;
    dao::Database db = openTesorer(ctx);
    // The stored query is made anew on each read, because its text holds the account and dates of
    // this filter.
    db.deleteQueryDef(QStringLiteral("Selmovimientos_extracto"));
    db.createQueryDef(QStringLiteral("Selmovimientos_extracto"), statementQueryText(filter));
    // The order is stated again here because SQL does not promise that the order inside a query
    // survives a select from it.
    dao::Statement st = db.prepare(QStringLiteral("SELECT Id, data, entidad, concepto, contrapartida, D, H, S "
                                                  "FROM Selmovimientos_extracto ORDER BY data, Id"));
    while (st.next()) {
        StatementRow r;
        r.Id = st.column(0).toInt();
        r.data = st.column(1).toDate();
        r.entidad = st.column(2).toInt();
        r.concepto = st.column(3).toString();
        r.contrapartida = st.column(4).toString();
        r.D = st.column(5).toCurrency();
        r.H = st.column(6).toCurrency();
        r.S = st.column(7).toCurrency();
        out.push_back(std::move(r));
    }
    return out;
}

// Shows a movement as a two-sided entry, with a debit and a credit account. An empty result means
// no movement has this Id; one with no client, supplier or other movement behind it returns a
// detail with nothing filled in.
std::optional<MovementDetail> movementDetail(const store::YearContext &ctx, qint32 id)
{
    struct Movement {
        qint32 entidad, cliente, proveedor, Otros;
        text::Date data;
        QString concepto;
        Currency D, H;
        QString year; // of the invoice it settles
    };
    // Filled inside the block below, so that the statement and its connection are closed before
    // the name lookups and before the treasury is opened again for an other movement.
    std::optional<Movement> m;
    {
        dao::Database db = openTesorer(ctx);
        dao::Statement st = db.prepare(
            QStringLiteral("SELECT m.entidad, m.cliente, m.proveedor, m.Otros, m.data, m.concepto, m.D, m.H, %1 "
                           "FROM movimientos m WHERE m.Id = ?")
                .arg(store::movementYear(db, QStringLiteral("main"), QStringLiteral("m"), ctx.year())));
        st.bind({id});
        if (st.next())
            m = Movement {st.column(0).toInt(), st.column(1).toInt(), st.column(2).toInt(), st.column(3).toInt(),
                st.column(4).toDate(), st.column(5).toString(), st.column(6).toCurrency(), st.column(7).toCurrency(),
                st.column(8).toString()};
        st.reset();
    }
    if (!m)
        return std::nullopt;
    const std::filesystem::path &dir = ctx.yearDir;
    MovementDetail d;
    const auto ownAccount = [&] {
        return QStringLiteral("(57.") + QString::number(m->entidad) + QStringLiteral(")  ")
            + shell::Nom_Entitat(m->entidad, dir);
    };
    // A party's movement: both sides carry its amount; money in debits the
    // cash or bank account, money out debits the party.
    const auto party = [&](const QString &partyText) {
        d.ID = QString::number(id);
        d.Fecha = m->data.toDisplay();
        // The side without an amount borrows the other's: D 0 and H 75 show 75 on both. Which
        // account is debited depends on D being above zero, so a negative D still shows its amount
        // but puts the party on the debit side.
        d.Debe = shell::Format_Import(m->D != Currency() ? m->D : m->H);
        d.Haber = shell::Format_Import(m->H != Currency() ? m->H : m->D);
        if (m->D > Currency()) {
            d.CuentaDebe = ownAccount();
            d.CuentaHaber = partyText;
        } else {
            d.CuentaDebe = partyText;
            d.CuentaHaber = ownAccount();
        }
        d.Descripcio = m->concepto;
    };
    // The party's account as the open year's ledger names it: a movement of
    // another year's invoice carries that year's number, which is the open
    // year's party its register agrees on (shell::YearParties); one nobody
    // of the open year is, as its own year names it, with the year.
    const auto partyText = [&](shell::PartyKind kind, qint32 number, const char *account) {
        // The number is translated only for another year's invoice: if client 12 of that year is
        // owned by 15 in the open year, the text carries 15's name and ends in (430.15). Without
        // an owner, the text from toldName() is returned with no account number added.
        qint32 own = number;
        if (!m->year.isEmpty() && m->year != ctx.year()) {
            shell::YearParties parties(ctx, kind);
            const std::optional<qint64> owner = parties.ownerOf(m->year, number);
            if (!owner)
                return parties.toldName(m->year, number);
            own = static_cast<qint32>(*owner);
        }
        const QString name
            = kind == shell::PartyKind::Client ? shell::Nom_Client(own, dir) : shell::Nom_Proveidor(own, dir);
        return name + QStringLiteral("  (") + QLatin1String(account) + QString::number(own) + QLatin1Char(')');
    };
    if (m->cliente != 0)
        party(partyText(shell::PartyKind::Client, m->cliente, "430."));
    if (m->proveedor != 0)
        party(partyText(shell::PartyKind::Supplier, m->proveedor, "400."));
    // Otros is the asiento of the row in otros_movimientos. When that row is not found, the Id,
    // date and concept are still filled in and the accounts are left alone.
    if (m->Otros != 0) {
        dao::Database db = openTesorer(ctx);
        dao::Statement st
            = db.prepare(QStringLiteral("SELECT cta_entra_tesoreria, cta_entra_otra, cta_sale_tesoreria, "
                                        "cta_sale_otra, Importe FROM otros_movimientos WHERE asiento = ?"));
        st.bind({m->Otros});
        d.ID = QString::number(id);
        d.Fecha = m->data.toDisplay();
        if (st.next()) {
            const qint32 entraBank = st.column(0).toInt(), entraOther = st.column(1).toInt();
            const qint32 saleBank = st.column(2).toInt(), saleOther = st.column(3).toInt();
            const QString importe = shell::Format_Import(st.column(4).toCurrency());
            st.reset();
            const auto bankText = [&](qint32 n) {
                return shell::Nom_Entitat(n, dir) + QStringLiteral("  (57.") + QString::number(n) + QLatin1Char(')');
            };
            const auto otherText = [&](qint32 n) {
                return shell::Nom_Compte_Otras(n, dir) + QStringLiteral("  (") + shell::Grup_Compte_Otras(n, dir)
                    + QLatin1Char('.') + QString::number(n) + QLatin1Char(')');
            };
            // A key of zero means the side does not use that kind of account. The account entered
            // is debited and the one left is credited, both with the single Importe: 200 leaving
            // bank 1 for bank 2 debits 57.2 and credits 57.1.
            if (entraBank != 0) {
                d.Debe = importe;
                d.CuentaDebe = bankText(entraBank);
            }
            if (entraOther != 0) {
                d.Debe = importe;
                d.CuentaDebe = otherText(entraOther);
            }
            if (saleBank != 0) {
                d.Haber = importe;
                d.CuentaHaber = bankText(saleBank);
            }
            if (saleOther != 0) {
                d.Haber = importe;
                d.CuentaHaber = otherText(saleOther);
            }
        }
        d.Descripcio = m->concepto;
    }
    return d;
}

// Tells which kind of entry a movement is reopened as, and with what number. An unknown Id gives
// an empty result, whereas a movement with none of the four keys gives a default ReopenTarget.
std::optional<ReopenTarget> reopenTarget(const store::YearContext &ctx, qint32 id)
{
    dao::Database db = openTesorer(ctx);
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT Supl, cliente, proveedor, Otros FROM movimientos WHERE Id = ?"));
    st.bind({id});
    if (!st.next())
        return std::nullopt;
    const qint32 supl = st.column(0).toInt(), cliente = st.column(1).toInt();
    const qint32 proveedor = st.column(2).toInt(), otros = st.column(3).toInt();
    st.reset();
    // A disbursement or provision carries its party too: its number wins.
    if (supl != 0)
        return ReopenTarget {ReopenKind::Disbursement, supl};
    // Only the kind is passed on for an invoice; the 0 stands in the number's place, as the
    // party's number does not identify an invoice.
    if (cliente != 0 || proveedor != 0)
        return ReopenTarget {ReopenKind::Invoice, 0};
    if (otros != 0)
        return ReopenTarget {ReopenKind::OtherMovement, otros};
    return ReopenTarget {};
}

// Points the report at the treasury database of the open year, the same file in which
// Genera_Extracte() and readStatement() leave the table and the stored query. It only sets the
// report up and does not start the printing. The heading values come ready in print; the opening
// balance is placed as text, with no calculation here.
void prepareStatementPrint(report::Crystal &control, const store::YearContext &ctx, const StatementPrint &print)
{
    control.setReportFileName(QStringLiteral("extracto"));
    control.setDataFile(0, store::dbFilePath(ctx, DbFile::tesorer));
    control.setFormula(0, formula("Nom", print.NomEmpresa));
    control.setFormula(1, formula("lbl_titulo", str(StatementTitle) + QStringLiteral(": ") + print.account));
    control.setFormula(2, formula("lbl_fecha", print.today.toDisplay()));
    control.setFormula(3, QStringLiteral("lbl_tit_ordre= 'ID'"));
    control.setFormula(4, formula("lbl_tit_fecha", str(820).toUpper()));
    control.setFormula(5, formula("lbl_tit_concepto", str(6741).toUpper()));
    control.setFormula(6, formula("lbl_tit_entradas", str(6747).toUpper()));
    control.setFormula(7, formula("lbl_tit_salidas", str(6748).toUpper()));
    control.setFormula(8, QStringLiteral("lbl_tit_saldo= 'SALDO'"));
    control.setFormula(9, formula("lbl_saldo", print.openingBalance));
}

} // namespace treasury
