/*
 * Validates a typed disbursement or provision, stores it and reads it back. A modification runs in
 * a circle: readDisbursement digests the stored rows into asRead, the caller hands that
 * Disbursement back, and saveDisbursement digests the rows again inside its transaction and
 * refuses if the two differ. Both sides go through digestOf, so a change to what it reads affects
 * them together. Valida_Apunt looks at the typed fields alone and saveDisbursement does not call
 * it, so the caller has to run it first. No state is kept between calls: the functions that need
 * the year's files open them for themselves.
 */
#include "purchases/disbursements.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "shell/common/amounts.h"
#include "shell/common/counter_movements.h"
#include "shell/common/entry_date.h"
#include "shell/common/save_refused.h"
#include "shell/companies/named_party.h"
#include "store/rows_digest.h"
#include "store/year_databases.h"

namespace purchases {

using store::DbFile;
using text::Currency;

QString kindCode(DisbursementKind kind)
{
    return kind == DisbursementKind::Provision ? QStringLiteral("P") : QStringLiteral("S");
}

DisbursementKind kindOfCode(const QString &code)
{
    return code == QLatin1String("P") ? DisbursementKind::Provision : DisbursementKind::Disbursement;
}

QString kindName(DisbursementKind kind)
{
    // Clipped because the column takes ten characters and the translated message may be longer in
    // some language.
    return strings::str(kind == DisbursementKind::Provision ? 6506 : 6501).left(kKindNameLength);
}

// The first check that fails ends the run, so the user gets one message and one field to correct
// at a time. The date is handed out only after the last check has passed; on a refusal the
// caller's variable keeps its old value.
shell::CheckOutcome Valida_Apunt(
    const DisbursementFields &f, const std::function<bool(int month)> &monthLocked, text::Date *date)
{
    using shell::CheckOutcome;
    using shell::EntryField;
    const shell::EntryDateCheck when = shell::checkEntryDate(f.dia, f.mes, f.year, monthLocked);
    if (!when.accepted())
        return shell::dateOutcome(when, f.newEntry);
    // The typed name has to equal the text of the chosen line. A name typed only in part, or
    // changed after the choice, is refused even though a line is still selected.
    if (f.client.isEmpty() || f.client != f.chosenName)
        return CheckOutcome::told(638, EntryField::Party);
    if (CheckOutcome typed = shell::fractionOutcome({{f.total, EntryField::Total}}, f.wholeUnits); !typed.ok())
        return typed;
    // An empty total or one that is no amount is refused like a zero one.
    const std::optional<Currency> total = shell::readAmount(f.total, f.wholeUnits);
    if (!total || total->isZero())
        return CheckOutcome::told(643, EntryField::Total);
    if (f.treasury && f.bankText.isEmpty())
        return CheckOutcome::told(6678, EntryField::Bank);
    if (date)
        *date = when.date;
    return CheckOutcome::goOn();
}

namespace {

// What a reopening reads of entry n: its rows and, with the treasury, its movements.
QByteArray digestOf(store::YearDatabases &dbs, qint32 n, bool treasury)
{
    // The rows are read in a fixed order so that unchanged rows give the same digest on both
    // readings. The treasury flag decides whether movements are included, so a reopening and its
    // save must pass the same flag.
    store::RowsDigest digest;
    digest.label(u"Suplidos");
    digest.add(dbs.db(),
        QStringLiteral("SELECT rowid, * FROM %1 WHERE Ordre = ? ORDER BY rowid")
            .arg(dbs.table(DbFile::Supl, u"Suplidos")),
        {n});
    if (treasury) {
        digest.label(u"movimientos");
        // The second condition matters for n = 0: without it the query would pick up the movements
        // whose Supl is 0; with it, number 0 has none.
        digest.add(dbs.db(),
            QStringLiteral("SELECT * FROM %1 WHERE Supl = ? AND Supl <> 0 ORDER BY Id")
                .arg(dbs.table(DbFile::tesorer, u"movimientos")),
            {n});
    }
    return digest.result();
}

qint32 nextNumber(store::YearDatabases &dbs)
{
    // max() over an empty table is null, which starts the sequence at 1. With 41 as the highest
    // number the next is 42. Gaps lower down are not filled, but once the highest entry is deleted
    // its number is given out again.
    const dao::Value top
        = dbs.db().scalar(QStringLiteral("SELECT max(Ordre) FROM %1").arg(dbs.table(DbFile::Supl, u"Suplidos")));
    return top.isNull() ? 1 : static_cast<qint32>(top.toLong()) + 1;
}

} // namespace

qint32 nextDisbursementOrdre(const store::YearContext &ctx)
{
    // The number is not reserved. saveDisbursement works it out again in its own transaction, so
    // the number stored can differ from the one returned here if another entry was saved in
    // between.
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::Supl});
    return nextNumber(dbs);
}

// The entry is taken by value because its number and description are completed here before they
// are written; the caller learns the final ones from the returned DisbursementSave.
DisbursementSave saveDisbursement(
    const store::YearContext &ctx, Disbursement e, bool treasury, std::optional<qint32> modifying)
{
    std::vector<DbFile> needed {DbFile::Supl};
    if (treasury)
        needed.push_back(DbFile::tesorer);
    // Its movement moves its party's close: the company notes it in the same commit.
    const std::vector<DbFile> optional = treasury ? std::vector<DbFile> {DbFile::cartera} : std::vector<DbFile> {};
    store::YearDatabases dbs = store::YearDatabases::open(ctx, needed, optional);
    dao::Database &db = dbs.db();
    const QString suplidos = dbs.table(DbFile::Supl, u"Suplidos");
    const QString name = kindName(e.kind);

    DisbursementSave out;
    // Its counterpart is confirmed in the register, read along.
    dao::Database *named = shell::readerFor(ctx, e.Proveidor);
    dao::Transaction t(db, shell::withRegister({}, named));
    // A disbursement's is a supplier, a provision's a client.
    shell::confirmParty(named,
        e.kind == DisbursementKind::Provision ? shell::PartyKind::Client : shell::PartyKind::Supplier, e.Proveidor,
        e.NomProveidor);
    shell::registerConfirmed(named);
    if (modifying) {
        // The number to replace comes from the argument, whatever the entry carried. An empty
        // asRead counts as changed, so an entry that did not come from readDisbursement cannot
        // overwrite a stored one. The comparison stands before the first write.
        e.Ordre = *modifying;
        // Decided on what this transaction reads, never on what the window
        // read when it opened the entry.
        if (e.asRead.isEmpty() || digestOf(dbs, e.Ordre, treasury) != e.asRead)
            shell::refuseChangedEntry(e.Ordre);
        dao::Statement st
            = db.prepare(QStringLiteral("UPDATE %1 SET TOTAL = ?, Proveidor = ?, NomProveidor = ?, "
                                        "Tipus = ?, NomTipus = ?, descripcio = ?, data = ? WHERE Ordre = ?")
                             .arg(suplidos));
        st.bind({e.TOTAL, e.Proveidor, e.NomProveidor, kindCode(e.kind), name, e.descripcio, e.data, e.Ordre});
        out.affected = st.execute();
    } else {
        // Read inside the transaction that also inserts the row, so the number and its use belong
        // together.
        e.Ordre = nextNumber(dbs);
        // A description of "-" on a new entry numbered 42 is stored as "42". A modification does
        // not pass here and stores "-" as typed.
        if (e.descripcio == QLatin1String("-"))
            e.descripcio = QString::number(e.Ordre);
        dao::Statement st = db.prepare(QStringLiteral("INSERT INTO %1 (TOTAL, Ordre, Proveidor, NomProveidor, Tipus, "
                                                      "NomTipus, descripcio, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                           .arg(suplidos));
        st.bind({e.TOTAL, e.Ordre, e.Proveidor, e.NomProveidor, kindCode(e.kind), name, e.descripcio, e.data});
        out.affected = st.execute();
    }
    // Filled in before the early return below, so the caller has the number and description even
    // when no row was written.
    out.number = e.Ordre;
    out.descripcio = e.descripcio;
    // An entry deleted meanwhile gets no movement of its own again.
    if (out.affected != 1)
        return out;

    if (treasury) {
        const QString movimientos = dbs.table(DbFile::tesorer, u"movimientos");
        // Deleting before inserting leaves one movement per entry, so a modification needs no
        // search for the old one. It runs for a new entry too, since a number that was used before
        // could still have a movement.
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Supl = ? AND Supl <> 0").arg(movimientos), {e.Ordre});
        // The kind selects both the party column and the side. A provision of 500 goes to cliente
        // with D = 500 and H = 0; a disbursement of 500 goes to proveedor with D = 0 and H = 500.
        const bool provision = e.kind == DisbursementKind::Provision;
        // Money paid out is the account's H, money received its D.
        db.execute(
            QStringLiteral("INSERT INTO %1 (data, entidad, %2, Supl, concepto, D, H) VALUES (?, ?, ?, ?, ?, ?, ?)")
                .arg(movimientos, provision ? QStringLiteral("cliente") : QStringLiteral("proveedor")),
            {e.data, e.entidad, e.Proveidor, e.Ordre,
                (name + QStringLiteral(". ") + e.descripcio).left(shell::kMovementConceptLength),
                provision ? e.TOTAL : Currency(), provision ? Currency() : e.TOTAL});
    }
    // The row and its movement become permanent together here; an exception or an early return
    // above does not reach this point.
    t.commit();
    return out;
}

std::optional<Disbursement> readDisbursement(const store::YearContext &ctx, const QString &number, bool treasury)
{
    bool ok = false;
    // Spaces around the number are ignored, so " 42 " finds entry 42, while "4a" or an empty text
    // ends here before a database is opened.
    const qint32 n = number.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    std::vector<DbFile> needed {DbFile::Supl};
    if (treasury)
        needed.push_back(DbFile::tesorer);
    store::YearDatabases dbs = store::YearDatabases::open(ctx, needed, {}, needed);
    // What the save will check, and the rows shown, of one moment.
    dao::ReadTransaction read(dbs.db());
    const QByteArray asRead = digestOf(dbs, n, treasury);
    dao::Statement st = dbs.db().prepare(
        QStringLiteral("SELECT Ordre, data, Proveidor, NomProveidor, TOTAL, descripcio, Tipus FROM %1 WHERE Ordre = ?")
            .arg(dbs.table(DbFile::Supl, u"Suplidos")));
    st.bind({n});
    if (!st.next())
        return std::nullopt;
    Disbursement d;
    d.asRead = asRead;
    d.Ordre = static_cast<qint32>(st.column(0).toLong());
    d.data = st.column(1).toDate();
    d.Proveidor = static_cast<qint32>(st.column(2).toLong());
    d.NomProveidor = st.column(3).toString();
    d.TOTAL = st.column(4).toCurrency();
    d.descripcio = st.column(5).toString();
    d.kind = kindOfCode(st.column(6).toString());
    if (treasury) {
        // The account is not a column of Suplidos; it is taken from the movement, the one with the
        // lowest Id if there are several.
        const dao::Value bank = dbs.db().scalar(QStringLiteral("SELECT entidad FROM %1 WHERE Supl = ? ORDER BY Id")
                                                    .arg(dbs.table(DbFile::tesorer, u"movimientos")),
            {n});
        d.entidad = bank.toInt();
    }
    return d;
}

bool Verifica_Client(const store::YearContext &ctx, const QString &name)
{
    if (name.isEmpty())
        return false;
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::gest});
    // The query selects a constant, so a null result can only mean that no row matched. Several
    // clients of the same name still give true.
    const dao::Value hit = dbs.db().scalar(
        QStringLiteral("SELECT 1 FROM %1 WHERE nom = ?").arg(dbs.table(DbFile::gest, u"Clients")), {name});
    return !hit.isNull();
}

bool Verifica_Client(const store::YearContext &ctx, const QString &name, qint32 client)
{
    if (name.isEmpty())
        return false;
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::gest});
    // Number and name must match in the same row, so a client renamed since it was chosen no
    // longer passes.
    const dao::Value hit = dbs.db().scalar(
        QStringLiteral("SELECT 1 FROM %1 WHERE client = ? AND nom = ?").arg(dbs.table(DbFile::gest, u"Clients")),
        {client, name});
    return !hit.isNull();
}

} // namespace purchases
