#include "treasury/undo.h"

#include "platform/dao/database.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "shell/state.h"
#include "store/year_databases.h"

#include <vector>

namespace treasury {

namespace {

using store::DbFile;
using text::Currency;

// The invoice table's party field: Client / Proveidor.
QLatin1String invoiceParty(Side side)
{
    return QLatin1String(side == Side::Receivables ? "Client" : "Proveidor");
}

qint32 toId(const dao::Value &v)
{
    return v.isNull() ? 0 : static_cast<qint32>(v.toLong());
}

std::optional<OpenYearInvoice> readInvoice(store::YearDatabases &dbs, Side side, qint32 number)
{
    const SideInfo &info = sideInfo(side);
    dao::Statement st = dbs.db().prepare(
        QStringLiteral("SELECT Ordre, data, %1, descripcio, TOTAL FROM %2 WHERE Ordre = ?")
            .arg(invoiceParty(side), dbs.table(info.invoiceFile, QString::fromLatin1(info.invoiceTable))));
    st.bind({number});
    if (!st.next())
        return std::nullopt;
    OpenYearInvoice inv;
    inv.Ordre = toId(st.column(0));
    inv.data = st.column(1).toDate();
    inv.party = toId(st.column(2));
    inv.descripcio = st.column(3).isNull() ? QString() : st.column(3).toString();
    inv.Total = st.column(4).toCurrency();
    st.reset();
    return inv;
}

// The undo of an open year's invoice, inside the caller's transaction:
// the portfolio rows of the year and the invoice's movements go, and with
// back one row returns for its whole total. Returns the rows written.
int putBack(store::YearDatabases &dbs, Side side, const OpenYearInvoice &inv, const QString &Exercici, bool back)
{
    const SideInfo &info = sideInfo(side);
    dao::Database &db = dbs.db();
    const QString party = QLatin1String(info.partyField), invoice = QLatin1String(info.invoiceField);
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %2 <> 0 AND %3 = ?")
                   .arg(dbs.table(DbFile::tesorer, u"movimientos"), invoice, party),
        {inv.Ordre, inv.party});
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %2 <> 0 AND Ejercicio = ? AND In_Out = ?")
                   .arg(dbs.table(DbFile::cartera, u"cartera"), invoice),
        {inv.Ordre, Exercici, QString(QLatin1String(info.In_Out))});
    if (!back)
        return 0;
    db.execute(
        QStringLiteral("INSERT INTO %1 (data, %2, In_Out, Ejercicio, Factura, Total, %3) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .arg(dbs.table(DbFile::cartera, u"cartera"), party, invoice),
        {inv.data, inv.party, QString(QLatin1String(info.In_Out)), Exercici, inv.descripcio, inv.Total, inv.Ordre});
    return db.recordsAffected();
}

bool ask(int message)
{
    return forms::MsgBox(strings::str(message), forms::vbYesNo | forms::vbQuestion) == forms::vbYes;
}

void backRoutine(Side side, qint32 number)
{
    const shell::OpenYear &year = shell::app().year;
    if (side == Side::Receivables && year.isShop())
        return;
    if (number == 0)
        return;
    if (!ask(side == Side::Receivables ? AskReceivableBack : AskPayableBack))
        return;
    if (invoiceBackToPortfolio(shell::yearContext(), side, number, year.Exercici))
        forms::MsgBox(strings::str(InvoiceBackDone), forms::vbInformation);
}

Currency sideAmount(const TreasuryMovement &m, Side side)
{
    return side == Side::Receivables ? m.D : m.H;
}

qint32 partyOf(const TreasuryMovement &m, Side side)
{
    return side == Side::Receivables ? m.cliente : m.proveedor;
}

qint32 invoiceOf(const TreasuryMovement &m, Side side)
{
    return side == Side::Receivables ? m.FrasOut : m.FrasIn;
}

QString returnConceptWith(const QString &word, Side side, const QString &concepto)
{
    return (word + (side == Side::Receivables ? QStringLiteral(" n/fra. ") : QStringLiteral(" ")) + concepto).left(40);
}

} // namespace

std::optional<OpenYearInvoice> readOpenYearInvoice(const store::YearContext &ctx, Side side, qint32 number)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {sideInfo(side).invoiceFile});
    return readInvoice(dbs, side, number);
}

bool invoiceBackToPortfolio(const store::YearContext &ctx, Side side, qint32 number, const QString &Exercici)
{
    const SideInfo &info = sideInfo(side);
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera, DbFile::tesorer, info.invoiceFile});
    const std::optional<OpenYearInvoice> inv = readInvoice(dbs, side, number);
    if (!inv)
        return false;
    dao::Transaction t(dbs.db());
    const int written = putBack(dbs, side, *inv, Exercici, true);
    t.commit();
    return written == 1;
}

void FraOut_A_Cartera(qint32 number)
{
    backRoutine(Side::Receivables, number);
}

void FraIN_A_Cartera(qint32 number)
{
    backRoutine(Side::Payables, number);
}

std::optional<TreasuryMovement> readMovement(const store::YearContext &ctx, qint32 id)
{
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, DbFile::tesorer));
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT Id, data, entidad, cliente, proveedor, FrasOut, FrasIn, Supl, "
                                    "Otros, concepto, D, H FROM movimientos WHERE Id = ?"));
    st.bind({id});
    if (!st.next())
        return std::nullopt;
    TreasuryMovement m;
    m.Id = toId(st.column(0));
    m.data = st.column(1).toDate();
    m.entidad = toId(st.column(2));
    m.cliente = toId(st.column(3));
    m.proveedor = toId(st.column(4));
    m.FrasOut = toId(st.column(5));
    m.FrasIn = toId(st.column(6));
    m.Supl = toId(st.column(7));
    m.Otros = toId(st.column(8));
    m.concepto = st.column(9).isNull() ? QString() : st.column(9).toString();
    m.D = st.column(10).toCurrency();
    m.H = st.column(11).toCurrency();
    st.reset();
    return m;
}

bool settlesOpenYearInvoice(const store::YearContext &ctx, const TreasuryMovement &m, Side side)
{
    const qint32 number = invoiceOf(m, side);
    if (number == 0)
        return false;
    const std::optional<OpenYearInvoice> inv = readOpenYearInvoice(ctx, side, number);
    return inv && inv->party == partyOf(m, side);
}

DeletionResult deleteMovement(const store::YearContext &ctx, const MovementDeletion &request, const QString &Exercici)
{
    DeletionResult result;
    const std::optional<TreasuryMovement> found = readMovement(ctx, request.id);
    if (!found)
        return result;
    result.found = true;
    const TreasuryMovement &m = *found;

    std::vector<DbFile> needed {DbFile::tesorer};
    if (m.FrasOut != 0)
        needed.insert(needed.end(), {DbFile::FrasOUT, DbFile::cartera});
    if (m.FrasIn != 0)
        needed.insert(needed.end(), {DbFile::FrasIN, DbFile::cartera});
    store::YearDatabases dbs = store::YearDatabases::open(ctx, needed, {DbFile::Supl});
    dao::Database &db = dbs.db();
    const QString movimientos = dbs.table(DbFile::tesorer, u"movimientos");

    // Read before anything changes: which invoices are the open year's.
    struct InvoiceUndo {
        Side side;
        std::optional<OpenYearInvoice> invoice;
        bool back;
    };
    std::vector<InvoiceUndo> invoices;
    for (const Side side : {Side::Receivables, Side::Payables}) {
        if (invoiceOf(m, side) == 0)
            continue;
        std::optional<OpenYearInvoice> inv = readInvoice(dbs, side, invoiceOf(m, side));
        if (inv && inv->party != partyOf(m, side))
            inv.reset();
        invoices.push_back({side, inv, side == Side::Receivables ? request.receivableBack : request.payableBack});
    }

    dao::Transaction t(db);
    bool selfDeleted = false;
    for (const InvoiceUndo &u : invoices) {
        if (!u.invoice) {
            // Another year's invoice, or another party's: the movement alone.
            if (!selfDeleted)
                db.execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(movimientos), {m.Id});
            selfDeleted = true;
            continue;
        }
        const SideInfo &info = sideInfo(u.side);
        db.execute(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE Ordre = ?")
                       .arg(dbs.table(info.invoiceFile, QString::fromLatin1(info.invoiceTable)),
                           QLatin1String(info.settledFlag)),
            {u.invoice->Ordre});
        result.rowsBack += putBack(dbs, u.side, *u.invoice, Exercici, u.back);
    }
    if (m.Supl != 0) {
        if (dbs.has(DbFile::Supl))
            db.execute(
                QStringLiteral("DELETE FROM %1 WHERE Ordre = ?").arg(dbs.table(DbFile::Supl, u"Suplidos")), {m.Supl});
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Supl = ? AND Supl <> 0").arg(movimientos), {m.Supl});
    }
    if (m.Otros != 0) {
        db.execute(
            QStringLiteral("DELETE FROM %1 WHERE asiento = ?").arg(dbs.table(DbFile::tesorer, u"otros_movimientos")),
            {m.Otros});
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Otros = ? AND Otros <> 0").arg(movimientos), {m.Otros});
    }
    t.commit();
    return result;
}

QString returnConcept(Side side, const QString &concepto)
{
    return returnConceptWith(strings::str(ReturnWord), side, concepto);
}

ReturnOutcome returnMovement(const store::YearContext &ctx, qint32 id, const text::Date &date, const QString &Exercici)
{
    const std::optional<TreasuryMovement> found = readMovement(ctx, id);
    if (!found)
        return ReturnOutcome::NotFound;
    const TreasuryMovement &m = *found;
    if (m.concepto.left(7) == QLatin1String("Devoluc"))
        return ReturnOutcome::Refused;
    std::vector<Side> sides;
    std::vector<DbFile> needed {DbFile::tesorer, DbFile::cartera};
    for (const Side side : {Side::Receivables, Side::Payables})
        if (invoiceOf(m, side) != 0) {
            sides.push_back(side);
            needed.push_back(sideInfo(side).invoiceFile);
        }
    if (sides.empty())
        return ReturnOutcome::NothingToReturn;

    store::YearDatabases dbs = store::YearDatabases::open(ctx, needed);
    dao::Database &db = dbs.db();
    const QString movimientos = dbs.table(DbFile::tesorer, u"movimientos");
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");

    // Refused when each like movement already has its counter-movement, in
    // whichever language it was written.
    for (const Side side : sides) {
        const SideInfo &info = sideInfo(side);
        const QString amountField = QLatin1String(info.amountField);
        const QString otherField = side == Side::Receivables ? QStringLiteral("H") : QStringLiteral("D");
        const QString party = QLatin1String(info.partyField), invoice = QLatin1String(info.invoiceField);
        const Currency amount = sideAmount(m, side);
        const qint64 like = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE entidad = ? AND %2 = ? AND %3 = ? "
                                                     "AND %4 = ? AND ifnull(concepto, '') = ?")
                                          .arg(movimientos, party, invoice, amountField),
                                  {m.entidad, partyOf(m, side), invoiceOf(m, side), amount, m.concepto})
                                .toLong();
        const QString es = returnConceptWith(strings::spanishTable().texts.value(ReturnWord), side, m.concepto);
        const QString ca = returnConceptWith(strings::catalanTable().texts.value(ReturnWord), side, m.concepto);
        const qint64 returned
            = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE entidad = ? AND %2 = ? AND %3 = ? "
                                       "AND %4 = ? AND concepto IN (?, ?)")
                            .arg(movimientos, party, invoice, otherField),
                    {m.entidad, partyOf(m, side), invoiceOf(m, side), amount, es, ca})
                  .toLong();
        if (returned >= like)
            return ReturnOutcome::Refused;
    }

    dao::Transaction t(db);
    for (const Side side : sides) {
        const SideInfo &info = sideInfo(side);
        const QString party = QLatin1String(info.partyField), invoice = QLatin1String(info.invoiceField);
        const qint32 number = invoiceOf(m, side), who = partyOf(m, side);
        const Currency amount = sideAmount(m, side);
        // The open year's invoice when the number is there with that party;
        // otherwise the movement settled an earlier year's, whose row it reaches.
        const std::optional<OpenYearInvoice> own = readInvoice(dbs, side, number);
        const bool openYear = own && own->party == who;
        if (openYear)
            db.execute(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE Ordre = ?")
                           .arg(dbs.table(info.invoiceFile, QString::fromLatin1(info.invoiceTable)),
                               QLatin1String(info.settledFlag)),
                {number});
        dao::Statement row
            = db.prepare(QStringLiteral("SELECT Id, Pendiente FROM %1 WHERE %2 = ? AND %3 = ? AND "
                                        "In_Out = ? AND %4 ORDER BY Ejercicio DESC, Id")
                             .arg(cartera, invoice, party,
                                 openYear ? QStringLiteral("Ejercicio = ?") : QStringLiteral("Ejercicio <> ?")));
        row.bind({number, who, QString(QLatin1String(info.In_Out)), Exercici});
        if (row.next()) {
            const qint32 rowId = toId(row.column(0));
            const Currency pendiente = row.column(1).toCurrency();
            row.reset();
            db.execute(
                QStringLiteral("UPDATE %1 SET Pendiente = ? WHERE Id = ?").arg(cartera), {pendiente - amount, rowId});
        } else {
            // A receivable comes back on the return date; a payable keeps the payment's.
            db.execute(QStringLiteral("INSERT INTO %1 (data, %2, In_Out, Ejercicio, Factura, Total, %3) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)")
                           .arg(cartera, party, invoice),
                {side == Side::Receivables ? date : m.data, who, QString(QLatin1String(info.In_Out)), Exercici,
                    m.concepto, amount, number});
        }
        const bool collected = side == Side::Receivables;
        db.execute(QStringLiteral("INSERT INTO %1 (data, entidad, %2, %3, concepto, D, H) VALUES (?, ?, ?, ?, ?, ?, ?)")
                       .arg(movimientos, party, invoice),
            {date, m.entidad, who, number, returnConcept(side, m.concepto), collected ? Currency() : amount,
                collected ? amount : Currency()});
    }
    t.commit();
    return ReturnOutcome::Returned;
}

} // namespace treasury
