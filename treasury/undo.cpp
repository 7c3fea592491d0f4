#include "treasury/undo.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "shell/common/counter_movements.h"
#include "shell/common/save_refused.h"
#include "shell/companies/invoice_portfolio.h"
#include "shell/companies/invoice_takings.h"
#include "shell/companies/other_years.h"
#include "store/invoice_rows.h"
#include "store/movement_holders.h"
#include "store/year_databases.h"
#include "store/years_let_go.h"
#include "treasury/year_invoices.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace treasury {

namespace {

using store::DbFile;
using text::Currency;

// A step whose movement another program changed between the first read and
// the transaction starts again, with the years it now needs attached.
constexpr int kAttempts = 3;

// The invoice a movement settles on one side: its year, party and number.
struct InvoiceKey {
    Side side = Side::Receivables;
    QString year;
    qint32 party = 0;
    qint32 number = 0;
};

qint32 partyOf(const TreasuryMovement &m, Side side)
{
    return side == Side::Receivables ? m.cliente : m.proveedor;
}

qint32 invoiceOf(const TreasuryMovement &m, Side side)
{
    return side == Side::Receivables ? m.FrasOut : m.FrasIn;
}

Currency sideAmount(const TreasuryMovement &m, Side side)
{
    return side == Side::Receivables ? m.D : m.H;
}

// A movement without a year (from before the year was kept) settles the open year's invoice.
QString yearOf(const TreasuryMovement &m, const QString &Exercici)
{
    return m.Ejercicio.isEmpty() ? Exercici : m.Ejercicio;
}

std::vector<InvoiceKey> keysOf(const TreasuryMovement &m, const QString &Exercici)
{
    std::vector<InvoiceKey> out;
    for (const Side side : {Side::Receivables, Side::Payables})
        if (invoiceOf(m, side) != 0)
            out.push_back({side, yearOf(m, Exercici), partyOf(m, side), invoiceOf(m, side)});
    return out;
}

store::InvoiceSide invoiceSide(Side side)
{
    return side == Side::Receivables ? store::InvoiceSide::Issued : store::InvoiceSide::Received;
}

// The movements of an invoice, a movement without a year counting as the open year's.
QString movementsOf(Side side)
{
    return store::movementsOfInvoice(invoiceSide(side));
}
dao::Params movementsOf(const InvoiceKey &k, const QString &Exercici)
{
    return store::movementsOfInvoice(k.number, k.party, k.year, Exercici);
}

// The portfolio rows of an invoice.
QString rowsOf(Side side)
{
    return store::portfolioRowsOfInvoice(invoiceSide(side));
}
dao::Params rowsOf(const InvoiceKey &k)
{
    return store::portfolioRowsOfInvoice(invoiceSide(k.side), k.number, k.party, k.year);
}

// The invoice of that number in a year's table; only when it is party's when one is given.
std::optional<OpenYearInvoice> readInvoice(
    dao::Database &db, const QString &table, Side side, qint32 number, std::optional<qint32> party = std::nullopt)
{
    const QString partyField = QLatin1String(sideInfo(side).invoiceParty);
    dao::Params params {number};
    QString sql
        = QStringLiteral("SELECT Ordre, data, %1, descripcio, TOTAL FROM %2 WHERE Ordre = ?").arg(partyField, table);
    if (party) {
        sql += QStringLiteral(" AND +%1 = ?").arg(partyField);
        params.emplace_back(*party);
    }
    dao::Statement st = db.prepare(sql);
    st.bind(params);
    if (!st.next())
        return std::nullopt;
    OpenYearInvoice inv;
    inv.Ordre = st.column(0).toInt();
    inv.data = st.column(1).toDate();
    inv.party = st.column(2).toInt();
    inv.descripcio = st.column(3).toString();
    inv.Total = st.column(4).toCurrency();
    st.reset();
    return inv;
}

// The key's invoice in its year's table (empty when that year is not there).
std::optional<OpenYearInvoice> invoiceOfKey(dao::Database &db, const QString &table, const InvoiceKey &k)
{
    if (table.isEmpty())
        return std::nullopt;
    return readInvoice(db, table, k.side, k.number, k.party);
}

QString openYearTable(store::YearDatabases &dbs, Side side)
{
    const SideInfo &info = sideInfo(side);
    return dbs.table(info.invoiceFile, QString::fromLatin1(info.invoiceTable));
}

std::optional<Currency> recordedOf(const dao::Value &v)
{
    return v.isNull() ? std::nullopt : std::optional<Currency>(v.toCurrency());
}

// Whether movimientos (as the connection names it) has Devuelve: its
// counter-movements name what they give back. Asked once a step.
bool namesReturns(dao::Database &db, const QString &movimientos)
{
    return store::movementsCarryReturned(db,
        movimientos.contains(QLatin1Char('.')) ? movimientos.section(QLatin1Char('.'), 0, 0) : QStringLiteral("main"));
}
// The column as a statement reads it: Null in a file without it.
QLatin1String returnedColumn(bool linked)
{
    return QLatin1String(linked ? "Devuelve" : "NULL");
}

// Every year's movements of the key's invoice as the count meets them, once
// the step's own treasury stands as the step leaves it so far: the other
// years' from others, then this year's in their order, each with its Id
// (ids, 0 for another year's).
struct Counted {
    std::vector<shell::Taking> takings;
    std::vector<qint32> ids;
};
Counted countedMovements(store::YearDatabases &dbs, shell::OtherYears &others, const InvoiceKey &k,
    const QString &Exercici, shell::YearCurrencies &currencies, bool linked)
{
    const store::InvoiceSide side = invoiceSide(k.side);
    const bool issued = k.side == Side::Receivables;
    Counted out;
    out.takings = others.movements(side, k.year, k.party, k.number).takings;
    out.ids.assign(out.takings.size(), 0);
    // This year's, in its currency: what each recorded it took where the
    // invoice's year keeps the other one, else its amount as it stands.
    const std::optional<bool> conversion = currencies.conversion(Exercici, k.year);
    const QString movimientos = dbs.table(DbFile::tesorer, u"movimientos");
    dao::Statement st = dbs.db().prepare(QStringLiteral("SELECT Id, coalesce(entidad, 0), concepto, coalesce(D, 0) - "
                                                        "coalesce(H, 0), ImporteFra, %3 FROM %1 WHERE %2 ORDER BY Id")
                                             .arg(movimientos, movementsOf(k.side), returnedColumn(linked)));
    st.bind(movementsOf(k, Exercici));
    while (st.next()) {
        const Currency amount = st.column(3).toCurrency();
        shell::Taking t {Exercici, st.column(1).toInt(), st.column(2).toString(), issued ? amount : -amount};
        t.id = st.column(0).toInt();
        if (!st.column(5).isNull())
            t.returns = st.column(5).toInt();
        if (const std::optional<Currency> recorded = recordedOf(st.column(4)))
            t.known = issued ? *recorded : -*recorded;
        else if (!conversion)
            t.known = t.amount;
        else
            t.toWholeUnits = *conversion;
        out.takings.push_back(std::move(t));
        out.ids.push_back(st.column(0).toInt());
    }
    return out;
}

// What this year's movements of ids took of the key's invoice inv, as the
// count replays every year's movements of it: what their undo gives back.
Currency tookBy(store::YearDatabases &dbs, shell::OtherYears &others, const InvoiceKey &k, const OpenYearInvoice &inv,
    const QString &Exercici, shell::YearCurrencies &currencies, bool linked, const std::vector<qint32> &ids)
{
    const Counted counted = countedMovements(dbs, others, k, Exercici, currencies, linked);
    const shell::Taken taken = shell::replayTakings(
        inv.Total, counted.takings, invoiceSide(k.side), currencies.wholeUnits(k.year).value_or(dbs.wholeUnits()));
    Currency out;
    for (std::size_t i = 0; i < counted.ids.size(); ++i)
        if (counted.ids[i] != 0 && std::find(ids.begin(), ids.end(), counted.ids[i]) != ids.end())
            out += taken.took[i];
    return out;
}

// The settled flag and mark of the key's invoice (inv, in its year's table)
// as a collection or payment leaves them, from what every year settles of
// it once the step's own treasury stands as the step leaves it: each
// movement counted as a reopened save counts it (shell::followCollections()),
// none anywhere leaving neither. Inside the step's transaction, which reads
// others' connections.
void flagsAsOwed(store::YearDatabases &dbs, shell::OtherYears &others, const QString &table, const InvoiceKey &k,
    const OpenYearInvoice &inv, const QString &Exercici, shell::YearCurrencies &currencies, bool linked)
{
    const Counted counted = countedMovements(dbs, others, k, Exercici, currencies, linked);
    std::optional<Currency> settled;
    if (!counted.takings.empty())
        settled = shell::replayTakings(
            inv.Total, counted.takings, invoiceSide(k.side), currencies.wholeUnits(k.year).value_or(dbs.wholeUnits()))
                      .settled;
    const shell::SettledFlags flags = shell::flagsAsCollected(inv.Total, settled);
    const SideInfo &info = sideInfo(k.side);
    dbs.db().execute(QStringLiteral("UPDATE %1 SET %2 = ?, Marca = ? WHERE Ordre = ? AND +%3 = ?")
                         .arg(table, QLatin1String(info.settledFlag), QLatin1String(info.invoiceParty)),
        {flags.settled, flags.marked ? -1 : 0, k.number, k.party});
}

// What the movement took of (a counter-movement gave back to) the key's
// invoice, in the currency of the invoice's year: collected, or paid.
Currency takenOf(const TreasuryMovement &m, const InvoiceKey &k, shell::YearCurrencies &currencies)
{
    const Currency collected = currencies.ofInvoice(m.D - m.H, m.ImporteFra, k.year);
    return k.side == Side::Receivables ? collected : -collected;
}

// What the open year's movements of the invoice collected (paid) of it,
// returns deducted, in the currency of the invoice's year: each movement
// counted as it took, so that an undo gives back exactly that.
Currency netSettled(
    store::YearDatabases &dbs, const InvoiceKey &k, const QString &Exercici, shell::YearCurrencies &currencies)
{
    const std::optional<bool> conversion = currencies.conversion(Exercici, k.year);
    if (conversion)
        shell::convertingIn(dbs.db());
    return dbs.db()
        .scalar(QStringLiteral("SELECT %1 FROM %2 m WHERE %3")
                    .arg(shell::countedSum(invoiceSide(k.side), QStringLiteral("m"), true, conversion),
                        dbs.table(DbFile::tesorer, u"movimientos"), movementsOf(k.side)),
            movementsOf(k, Exercici))
        .toCurrency();
}

void deleteMovementsOf(store::YearDatabases &dbs, const InvoiceKey &k, const QString &Exercici)
{
    dbs.db().execute(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(dbs.table(DbFile::tesorer, u"movimientos"), movementsOf(k.side)),
        movementsOf(k, Exercici));
}

void deleteRowsOf(store::YearDatabases &dbs, const InvoiceKey &k)
{
    dbs.db().execute(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(dbs.table(DbFile::cartera, u"cartera"), rowsOf(k.side)),
        rowsOf(k));
}

// What a new portfolio row of the key is written from.
struct NewRow {
    text::Date data;
    QString Factura;
    Currency Total, Pendiente;
    text::Date Vencimiento; // null: none
};

void insertRow(store::YearDatabases &dbs, const InvoiceKey &k, const NewRow &r)
{
    const SideInfo &info = sideInfo(k.side);
    dbs.db().execute(QStringLiteral("INSERT INTO %1 (data, %2, In_Out, Ejercicio, Factura, Total, Pendiente, %3, "
                                    "Vencimiento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(dbs.table(DbFile::cartera, u"cartera"), QLatin1String(info.partyField),
                             QLatin1String(info.invoiceField)),
        {r.data, k.party, QString(QLatin1String(info.In_Out)), k.year, r.Factura, r.Total, r.Pendiente, k.number,
            r.Vencimiento.isNull() ? dao::Value() : dao::Value(r.Vencimiento)});
}

// amount is outstanding again: taken off what the invoice's row counts as
// collected (paid); when the row is gone, a new one written by fresh.
void restoreOutstanding(store::YearDatabases &dbs, const InvoiceKey &k, Currency amount, const NewRow &fresh)
{
    dao::Database &db = dbs.db();
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");
    dao::Statement row
        = db.prepare(QStringLiteral("SELECT Id, Pendiente FROM %1 WHERE %2 ORDER BY Id").arg(cartera, rowsOf(k.side)));
    row.bind(rowsOf(k));
    if (row.next()) {
        const qint32 rowId = row.column(0).toInt();
        const Currency pendiente = row.column(1).toCurrency();
        row.reset();
        db.execute(
            QStringLiteral("UPDATE %1 SET Pendiente = ? WHERE Id = ?").arg(cartera), {pendiente - amount, rowId});
        return;
    }
    insertRow(dbs, k, fresh);
}

// The row of an invoice with amount outstanding again, its row taken whole
// before: the invoice's own date, text and total, the rest of its total
// counted as settled, and no due date (the invoice's Venciment is the date it
// was entered, never when it falls due).
NewRow rowFromInvoice(const OpenYearInvoice &inv, Currency amount)
{
    return {inv.data, inv.descripcio, inv.Total, inv.Total - amount, text::Date()};
}

// An open year's invoice's portfolio rows go, and with back one row returns
// for its whole total, inside the caller's transaction. Returns the rows written.
int replaceRows(
    store::YearDatabases &dbs, const InvoiceKey &k, const OpenYearInvoice &inv, const QString &Exercici, bool back)
{
    dao::Database &db = dbs.db();
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");
    // The row keeps the due date the portfolio held of it (the earliest, of
    // several); one taken whole comes back with none.
    const dao::Value due = back
        ? db.scalar(QStringLiteral("SELECT min(Vencimiento) FROM %1 WHERE %2").arg(cartera, rowsOf(k.side)), rowsOf(k))
        : dao::Value();
    deleteRowsOf(dbs, k);
    if (!back)
        return 0;
    const SideInfo &info = sideInfo(k.side);
    db.execute(QStringLiteral("INSERT INTO %1 (data, %2, In_Out, Ejercicio, Factura, Total, %3, Vencimiento) VALUES "
                              "(?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(cartera, QLatin1String(info.partyField), QLatin1String(info.invoiceField)),
        {inv.data, inv.party, QString(QLatin1String(info.In_Out)), Exercici, inv.descripcio, inv.Total, inv.Ordre,
            due.isNull() ? dao::Value() : dao::Value(due.toDate())});
    return db.recordsAffected();
}

// The invoice back whole: its movements of the year go as well.
void putBack(store::YearDatabases &dbs, const InvoiceKey &k, const OpenYearInvoice &inv, const QString &Exercici)
{
    deleteMovementsOf(dbs, k, Exercici);
    replaceRows(dbs, k, inv, Exercici, true);
}

// Whether putting the invoice back would write nothing new: no movement of
// the year, neither flag nor mark, and one row for its whole total, nothing
// settled, not staged.
bool isBack(store::YearDatabases &dbs, const InvoiceKey &k, const OpenYearInvoice &inv, const QString &Exercici)
{
    dao::Database &db = dbs.db();
    const dao::Value movements = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                                               .arg(dbs.table(DbFile::tesorer, u"movimientos"), movementsOf(k.side)),
        movementsOf(k, Exercici));
    if (!movements.isNull())
        return false;
    const SideInfo &info = sideInfo(k.side);
    const dao::Value flagged = db.scalar(
        QStringLiteral("SELECT 1 FROM %1 WHERE Ordre = ? AND +%2 = ? AND (coalesce(%3, 0) <> 0 OR "
                       "coalesce(Marca, 0) <> 0)")
            .arg(openYearTable(dbs, k.side), QLatin1String(info.invoiceParty), QLatin1String(info.settledFlag)),
        {k.number, k.party});
    if (!flagged.isNull())
        return false;
    dao::Params params {inv.data, inv.descripcio, inv.Total};
    for (const dao::Value &v : rowsOf(k))
        params.push_back(v);
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT count(*), coalesce(sum(data = ? AND ifnull(Factura, '') = ? AND Total = ? AND "
                       "Pendiente = 0 AND Temporal = 0 AND Borrador = 'n'), 0) FROM %1 WHERE %2")
            .arg(dbs.table(DbFile::cartera, u"cartera"), rowsOf(k.side)));
    st.bind(params);
    bool back = false;
    if (st.next())
        back = st.column(0).toLong() == 1 && st.column(1).toLong() == 1;
    st.reset();
    return back;
}

// The files an undo of the movement's invoices needs besides tesorer.mdb.
std::vector<DbFile> filesFor(const std::vector<InvoiceKey> &keys)
{
    std::vector<DbFile> out {DbFile::tesorer};
    if (!keys.empty())
        out.push_back(DbFile::cartera);
    for (const InvoiceKey &k : keys)
        out.push_back(sideInfo(k.side).invoiceFile);
    return out;
}

TreasuryMovement movementFrom(dao::Statement &st)
{
    TreasuryMovement m;
    m.Id = st.column(0).toInt();
    m.data = st.column(1).toDate();
    m.entidad = st.column(2).toInt();
    m.cliente = st.column(3).toInt();
    m.proveedor = st.column(4).toInt();
    m.FrasOut = st.column(5).toInt();
    m.FrasIn = st.column(6).toInt();
    m.Supl = st.column(7).toInt();
    m.Otros = st.column(8).toInt();
    m.concepto = st.column(9).toString();
    m.D = st.column(10).toCurrency();
    m.H = st.column(11).toCurrency();
    m.Ejercicio = st.column(12).toString();
    m.ImporteFra = recordedOf(st.column(13));
    if (!st.column(14).isNull())
        m.Devuelve = st.column(14).toInt();
    return m;
}

std::optional<TreasuryMovement> readMovementIn(dao::Database &db, const QString &movimientos, qint32 id, bool linked)
{
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT Id, data, entidad, cliente, proveedor, FrasOut, FrasIn, Supl, "
                                    "Otros, concepto, D, H, Ejercicio, ImporteFra, %2 FROM %1 WHERE Id = ?")
                         .arg(movimientos, returnedColumn(linked)));
    st.bind({id});
    if (!st.next())
        return std::nullopt;
    TreasuryMovement m = movementFrom(st);
    st.reset();
    return m;
}

// Whether the company lists the year (the open one always), on the step's
// look: a list that cannot be read names every year (shell::isListed()).
bool listedYear(shell::YearsInPlace &look, const QString &year, const QString &Exercici)
{
    return year == Exercici || look.isListed(year);
}

// The year of the invoice m settles when the user let it go off the company:
// not listed, and noted let go (isLetGo, on the files the caller reads).
// Empty when m settles none, or an invoice of the open year, of a listed
// year, or of a year the company never had (what a carried file brought: its
// rows are kept true as any year's).
template <class LetGo>
QString letGoOf(shell::YearsInPlace &look, const TreasuryMovement &m, const QString &Exercici, LetGo isLetGo)
{
    const std::vector<InvoiceKey> keys = keysOf(m, Exercici);
    if (keys.empty() || listedYear(look, keys.front().year, Exercici) || !isLetGo(keys.front().year))
        return {};
    return keys.front().year;
}
// Read from the company's portfolio as it stands: what a question tells.
QString letGoOf(shell::YearsInPlace &look, const TreasuryMovement &m, const QString &Exercici)
{
    return letGoOf(look, m, Exercici, [&](const QString &year) { return store::isLetGo(look.companyDir(), year); });
}
// Read inside the step's transaction, which holds the portfolio, on its
// look taken there: what the undo decides on.
QString letGoIn(
    store::YearDatabases &dbs, shell::YearsInPlace &look, const TreasuryMovement &m, const QString &Exercici)
{
    return letGoOf(look, m, Exercici, [&](const QString &year) {
        return dbs.has(DbFile::cartera) && store::isLetGo(dbs.db(), dbs.schema(DbFile::cartera), year);
    });
}

// The question no longer says what the undo of m would do: the invoice's
// year was let go, or came back to the company, since it was asked.
void refuseIfLetGoChanged(const TreasuryMovement &m, const QString &letGo, const QString &asked)
{
    if (letGo == asked)
        return;
    if (!letGo.isEmpty())
        throw shell::SaveRefused(strings::str(YearLetGoSinceAsked).arg(QString::number(m.Id), letGo));
    throw shell::SaveRefused(strings::str(YearBackSinceAsked).arg(QString::number(m.Id), asked));
}

// Every movement that deleting m takes, by date and number: the one
// decision behind both the deletion's question and the deletion. Of an
// invoice of a year let go (letGo), the movement with the counter-movements
// that name it: a return stays no longer than what it gave back.
std::vector<GoingMovement> goingWith(dao::Database &db, const QString &movimientos, const TreasuryMovement &m,
    const QString &Exercici, bool letGo, bool linked)
{
    std::vector<GoingMovement> out;
    const auto add = [&](const QString &condition, const dao::Params &params) {
        dao::Statement st
            = db.prepare(QStringLiteral("SELECT Id, data, D, H FROM %1 WHERE %2").arg(movimientos, condition));
        st.bind(params);
        while (st.next())
            out.push_back(
                {st.column(0).toInt(), st.column(1).toDate(), st.column(2).toCurrency() - st.column(3).toCurrency()});
    };
    const std::vector<InvoiceKey> keys = keysOf(m, Exercici);
    for (const InvoiceKey &k : keys) {
        if (!letGo) {
            add(movementsOf(k.side), movementsOf(k, Exercici));
        } else if (linked) {
            dao::Params naming = movementsOf(k, Exercici);
            naming.push_back(m.Id);
            add(movementsOf(k.side) + QStringLiteral(" AND Devuelve = ?"), naming);
        }
    }
    if (!keys.empty())
        add(QStringLiteral("Id = ?"), {m.Id});
    if (m.Supl != 0)
        add(QStringLiteral("Supl = ? AND Supl <> 0"), {m.Supl});
    if (m.Otros != 0)
        add(QStringLiteral("Otros = ? AND Otros <> 0"), {m.Otros});
    std::sort(out.begin(), out.end(), [](const GoingMovement &a, const GoingMovement &b) {
        return std::pair(a.data, a.Id) < std::pair(b.data, b.Id);
    });
    out.erase(std::unique(
                  out.begin(), out.end(), [](const GoingMovement &a, const GoingMovement &b) { return a.Id == b.Id; }),
        out.end());
    return out;
}

// What goes is the movement alone, or nothing (a movement of no origin stays).
bool goesAlone(const std::vector<GoingMovement> &going, qint32 id)
{
    return going.empty() || (going.size() == 1 && going.front().Id == id);
}

// A movement that goes moves its party's close: the company's cartera.mdb
// takes the note in the same commit.
std::vector<DbFile> withRecord(std::vector<DbFile> optional)
{
    optional.push_back(DbFile::cartera);
    return optional;
}

// The step's connection with the files a movement's undo needs, its other
// years' invoice files attached before any transaction begins.
struct MovementStep {
    store::YearDatabases dbs;
    std::map<Side, YearInvoices> invoices;

    MovementStep(const store::YearContext &ctx, const std::vector<InvoiceKey> &keys, const QString &Exercici,
        const std::vector<DbFile> &optional = {})
        : dbs(store::YearDatabases::open(ctx, filesFor(keys), withRecord(optional)))
    {
        for (const InvoiceKey &k : keys)
            invoices.try_emplace(k.side, dbs, ctx, k.side, Exercici).first->second.prepare(k.year);
    }
    QString movimientos() const { return dbs.table(DbFile::tesorer, u"movimientos"); }
    // Whether the connection reaches every file the undo of the movement as
    // the transaction sees it needs (another program may have changed it).
    bool reaches(const std::vector<InvoiceKey> &keys) const
    {
        for (const InvoiceKey &k : keys) {
            const auto it = invoices.find(k.side);
            if (it == invoices.end() || !it->second.prepared(k.year))
                return false;
        }
        return true;
    }
    QString table(const InvoiceKey &k) const { return invoices.at(k.side).table(k.year); }
    // The same where the company lists the key's year; none for one it does
    // not list, of which no file is read or written (a folder of that name
    // is no year of the company's).
    QString listedTable(shell::YearsInPlace &look, const InvoiceKey &k, const QString &Exercici) const
    {
        return listedYear(look, k.year, Exercici) ? table(k) : QString();
    }
};

// The first other year that collected or paid the key's invoice; empty when
// none. Inside a transaction that reads others' connections.
QString settledElsewhere(shell::OtherYears &others, const InvoiceKey &k)
{
    return others.settling(invoiceSide(k.side), k.year, k.party, k.number);
}

// No row of a year out of reach changes: judged inside the transaction, which
// holds the portfolio, as a deletion moves a year aside only while it holds it.
void refuseYearsAway(shell::YearsInPlace &look, const std::vector<InvoiceKey> &keys)
{
    shell::YearsAway away(look);
    for (const InvoiceKey &k : keys)
        if (away(k.year))
            throw YearAwayRefused(k.year, shell::lookedAtFor(look.companyDir(), k.year));
}

// A collection or payment is not undone while a listed year is away: what
// that year collected or paid of the same invoice cannot be read.
void refuseOthersAway(shell::YearsInPlace &look, const QString &Exercici)
{
    if (const std::optional<QString> refusal = shell::refusalForYearsAway(look, Exercici))
        throw YearAwayRefused(*refusal);
}

// An undo's files, planned on the movement as read before its transaction
// (only to learn which files to attach: read, or read again where the step
// begins again); with the other years read, refused as an undo first while
// its invoice's year, then another listed year, is away, on the step's look
// before its transaction: the other years as the look that opened their
// files found them, none looked at again (the look inside the transaction
// decides). None when the movement is gone.
std::unique_ptr<MovementStep> planStep(const store::YearContext &ctx, qint32 id, const QString &Exercici,
    shell::OtherYears *others, std::optional<TreasuryMovement> &read, const std::vector<DbFile> &optional = {})
{
    if (!read)
        read = readMovement(ctx, id);
    const std::optional<TreasuryMovement> m = std::exchange(read, std::nullopt);
    if (!m)
        return nullptr;
    const std::vector<InvoiceKey> keys = keysOf(*m, Exercici);
    auto step = std::make_unique<MovementStep>(ctx, keys, Exercici, optional);
    if (others) {
        refuseYearsAway(others->look(), keys);
        if (!others->awayAsMade().empty())
            refuseOthersAway(others->look(), Exercici);
    }
    return step;
}

// The step's look at the years inside its transaction, which decides: the
// undo's own questions (its invoice's year away, listed, let go), the other
// listed years away and the years the other years' files stand for are all
// answered on it, each year looked at once.
void lookInStep(
    shell::YearsInPlace &now, shell::OtherYears *others, const std::vector<InvoiceKey> &keys, const QString &Exercici)
{
    if (others)
        others->lookInStep(now);
    refuseYearsAway(now, keys);
    if (others)
        refuseOthersAway(now, Exercici);
}

dao::Error movementKeptChanging(const store::YearContext &ctx)
{
    // Another program kept writing it: told as a file held past the wait.
    return dao::Error(store::dbFilePath(ctx, DbFile::tesorer), {},
        QStringLiteral("the entry kept changing elsewhere while it was read"), dao::kBusyCode);
}

} // namespace

YearAwayRefused::YearAwayRefused(const QString &year, const std::filesystem::path &lookedAt)
    : std::runtime_error(strings::str(UndoYearAway).arg(year, text::pathText(lookedAt)).toStdString())
{
}

YearAwayRefused::YearAwayRefused(const QString &refusal)
    : std::runtime_error(refusal.toStdString())
{
}

std::optional<QString> undoRefusal(const store::YearContext &ctx, qint32 id, const QString &Exercici, bool everyYear)
{
    const std::optional<TreasuryMovement> m = readMovement(ctx, id);
    if (!m)
        return std::nullopt;
    const std::vector<InvoiceKey> keys = keysOf(*m, Exercici);
    shell::YearsInPlace look(ctx.companyDir);
    try {
        refuseYearsAway(look, keys);
        // A return writes nothing of a year let go, and so reads no other year for it.
        if (!keys.empty() && (everyYear || letGoOf(look, *m, Exercici).isEmpty()))
            refuseOthersAway(look, Exercici);
    } catch (const YearAwayRefused &e) {
        return e.message();
    }
    return std::nullopt;
}

std::optional<OpenYearInvoice> readOpenYearInvoice(const store::YearContext &ctx, Side side, qint32 number)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {sideInfo(side).invoiceFile});
    return readInvoice(dbs.db(), openYearTable(dbs, side), side, number);
}

BackResult invoiceBackToPortfolio(const store::YearContext &ctx, Side side, qint32 number, const QString &Exercici)
{
    const SideInfo &info = sideInfo(side);
    return shell::withOtherYears(ctx, Exercici, [&](shell::OtherYears &others) {
        store::YearDatabases dbs
            = store::YearDatabases::open(ctx, {DbFile::cartera, DbFile::tesorer, info.invoiceFile});
        BackResult result;
        dao::Transaction t(dbs.db(), others.connections());
        const std::optional<OpenYearInvoice> inv = readInvoice(dbs.db(), openYearTable(dbs, side), side, number);
        if (!inv)
            return result;
        const InvoiceKey key {side, Exercici, inv->party, inv->Ordre};
        result.otherYear = settledElsewhere(others, key);
        if (!result.otherYear.isEmpty()) {
            result.outcome = BackResult::SettledElsewhere;
            return result;
        }
        if (isBack(dbs, key, *inv, Exercici)) {
            result.outcome = BackResult::AlreadyBack;
            return result;
        }
        putBack(dbs, key, *inv, Exercici);
        // No year holds a movement of it now: it owes its whole total.
        shell::YearCurrencies currencies(ctx);
        flagsAsOwed(dbs, others, openYearTable(dbs, side), key, *inv, Exercici, currencies,
            namesReturns(dbs.db(), dbs.table(DbFile::tesorer, u"movimientos")));
        t.commit();
        result.outcome = BackResult::Done;
        return result;
    });
}

std::optional<TreasuryMovement> readMovement(const store::YearContext &ctx, qint32 id)
{
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, DbFile::tesorer));
    const QString movimientos = QStringLiteral("movimientos");
    return readMovementIn(db, movimientos, id, namesReturns(db, movimientos));
}

std::optional<std::vector<GoingMovement>> movementsGoing(
    const store::YearContext &ctx, qint32 id, const QString &Exercici)
{
    // The company's list and its years let go are read before the treasury
    // is held, or with it: read after, they could wait on a save that
    // commits across both.
    shell::YearsInPlace look(ctx.companyDir);
    look.listed();
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, DbFile::tesorer), dao::OpenMode::ReadOnly);
    const std::filesystem::path cartera = text::resolvePath(ctx.companyDir / "cartera.mdb");
    const bool portfolio = text::pathExists(cartera);
    if (portfolio)
        db.attach(cartera, QStringLiteral("cartera"), dao::AttachMode::ReadOnly);
    const QString movimientos = QStringLiteral("main.movimientos");
    dao::ReadTransaction t(db);
    const bool linked = namesReturns(db, movimientos);
    const std::optional<TreasuryMovement> m = readMovementIn(db, movimientos, id, linked);
    if (!m)
        return std::nullopt;
    const bool letGo = !letGoOf(look, *m, Exercici, [&](const QString &year) {
        return portfolio && store::isLetGo(db, QStringLiteral("cartera"), year);
    }).isEmpty();
    return goingWith(db, movimientos, *m, Exercici, letGo, linked);
}

QString invoiceYearLetGo(const store::YearContext &ctx, qint32 id, const QString &Exercici)
{
    const std::optional<TreasuryMovement> m = readMovement(ctx, id);
    shell::YearsInPlace look(ctx.companyDir);
    return m ? letGoOf(look, *m, Exercici) : QString();
}

QString goingText(const std::vector<GoingMovement> &going, bool wholeUnits)
{
    if (going.size() < 2)
        return {};
    QStringList lines {strings::str(GoingTogether)};
    Currency total;
    for (const GoingMovement &g : going) {
        lines << strings::str(GoingLine).arg(
            QString::number(g.Id), g.data.toDisplay(), shell::formatAmount(g.amount, wholeUnits));
        total += g.amount;
    }
    lines << strings::str(GoingTotal).arg(shell::formatAmount(total, wholeUnits));
    return lines.join(QLatin1Char('\n'));
}

bool settlesOpenYearInvoice(
    const store::YearContext &ctx, const TreasuryMovement &m, Side side, const QString &Exercici)
{
    const qint32 number = invoiceOf(m, side);
    if (number == 0 || yearOf(m, Exercici) != Exercici)
        return false;
    const std::optional<OpenYearInvoice> inv = readOpenYearInvoice(ctx, side, number);
    return inv && inv->party == partyOf(m, side);
}

DeletionResult deleteMovement(const store::YearContext &ctx, const MovementDeletion &request, const QString &Exercici)
{
    const bool back = request.receivableBack || request.payableBack;
    // The deletion of a collection or payment reads what every year did, as
    // every other step on an invoice's collections does.
    // Before the transaction the years it touches are looked at (away,
    // listed, let go); inside it every year it reads, once, and that look
    // decides.
    shell::YearsInPlace look(ctx.companyDir);
    std::optional<TreasuryMovement> first = readMovement(ctx, request.id);
    const bool settles = first && !keysOf(*first, Exercici).empty();
    const auto run = [&](shell::OtherYears *others) -> DeletionResult {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const std::unique_ptr<MovementStep> planned
                = planStep(ctx, request.id, Exercici, others, first, {DbFile::Supl});
            if (!planned)
                return {};
            MovementStep &step = *planned;
            store::YearDatabases &dbs = step.dbs;
            dao::Database &db = dbs.db();
            const QString movimientos = step.movimientos();
            dao::Transaction t(db, shell::readAlong(others));
            const bool linked = namesReturns(db, movimientos);
            const std::optional<TreasuryMovement> found = readMovementIn(db, movimientos, request.id, linked);
            if (!found)
                return {};
            const TreasuryMovement &m = *found;
            const std::vector<InvoiceKey> named = keysOf(m, Exercici);
            if (!step.reaches(named))
                continue;
            shell::YearsInPlace now(ctx.companyDir);
            lookInStep(now, others, named, Exercici);
            // An invoice of a year let go: nothing of it is written, the list
            // and the note read while this holds the portfolio.
            const QString letGo = letGoIn(dbs, now, m, Exercici);
            if (request.asked)
                refuseIfLetGoChanged(m, letGo, request.letGo);
            const std::vector<InvoiceKey> keys = letGo.isEmpty() ? named : std::vector<InvoiceKey> {};
            // Its invoice's flags are counted on every year: a movement that
            // settles one now, read first as settling none, has changed meanwhile.
            if (!others && !keys.empty())
                throw movementKeptChanging(ctx);
            // What goes is what was asked about, or nothing does.
            const std::vector<GoingMovement> going = goingWith(db, movimientos, m, Exercici, !letGo.isEmpty(), linked);
            if (request.asked && *request.asked != going)
                throw shell::SaveRefused(strings::str(GoingChanged).arg(m.Id));
            if (!request.asked && !goesAlone(going, m.Id))
                throw shell::SaveRefused(strings::str(GoingUnasked).arg(m.Id).arg(going.size()));
            DeletionResult result;
            result.found = true;

            // Everything decided on what the transaction sees: the open year's
            // invoice of each key and what the year's movements settled of another's.
            struct InvoiceUndo {
                InvoiceKey key;
                QString table; // the invoice's year's file; empty when that year is not there, or not listed
                std::optional<OpenYearInvoice> invoice; // the key's invoice in that file
                Currency settled; // another year's invoice: what this year's movements settled of it
                bool back = false;
            };
            std::vector<InvoiceUndo> undos;
            shell::YearCurrencies currencies(ctx);
            std::vector<qint32> goingIds;
            for (const GoingMovement &g : going)
                goingIds.push_back(g.Id);
            for (const InvoiceKey &k : keys) {
                InvoiceUndo u;
                u.key = k;
                u.table = step.listedTable(now, k, Exercici);
                u.invoice = invoiceOfKey(db, u.table, k);
                // What this year's movements that go took of it, counted as
                // every year's are where its year's file is read.
                if (k.year != Exercici)
                    u.settled = u.invoice ? tookBy(dbs, *others, k, *u.invoice, Exercici, currencies, linked, goingIds)
                                          : netSettled(dbs, k, Exercici, currencies);
                u.back = u.invoice && k.year == Exercici
                    && (k.side == Side::Receivables ? request.receivableBack : request.payableBack);
                // Whole again here while another year counts it collected (paid): refused.
                if (u.back) {
                    result.otherYear = settledElsewhere(*others, k);
                    if (!result.otherYear.isEmpty())
                        return result;
                }
                undos.push_back(std::move(u));
            }

            for (const InvoiceUndo &u : undos) {
                if (u.key.year == Exercici) {
                    // The open year's invoice: its rows gone, and when asked
                    // back whole. A number that is no invoice of the party's
                    // loses its rows alone.
                    if (u.invoice)
                        result.rowsBack += replaceRows(dbs, u.key, *u.invoice, Exercici, u.back);
                    else
                        deleteRowsOf(dbs, u.key);
                    continue;
                }
                // Another year's invoice: what this year settled of it is outstanding
                // again in its own year's row.
                if (u.settled != Currency())
                    restoreOutstanding(dbs, u.key, u.settled,
                        u.invoice ? rowFromInvoice(*u.invoice, u.settled)
                                  : NewRow {m.data, m.concepto, u.settled, Currency(), text::Date()});
            }
            if (m.Supl != 0 && dbs.has(DbFile::Supl))
                db.execute(QStringLiteral("DELETE FROM %1 WHERE Ordre = ?").arg(dbs.table(DbFile::Supl, u"Suplidos")),
                    {m.Supl});
            if (m.Otros != 0)
                db.execute(QStringLiteral("DELETE FROM %1 WHERE asiento = ?")
                               .arg(dbs.table(DbFile::tesorer, u"otros_movimientos")),
                    {m.Otros});
            for (const GoingMovement &g : going)
                db.execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(movimientos), {g.Id});
            // Each invoice's flags from the movements that stay, in every year.
            for (const InvoiceUndo &u : undos)
                if (u.invoice)
                    flagsAsOwed(dbs, *others, u.table, u.key, *u.invoice, Exercici, currencies, linked);
            t.commit();
            return result;
        }
        throw movementKeptChanging(ctx);
    };
    return shell::withOtherYearsIf(back || settles, ctx, Exercici, run, QString(), &look);
}

QString returnConcept(Side side, const QString &concepto)
{
    return shell::returnConcept(invoiceSide(side), concepto);
}

ReturnOutcome returnMovement(const store::YearContext &ctx, qint32 id, const text::Date &date, const QString &Exercici,
    const std::optional<QString> &letGoAsked)
{
    // The invoice's flags afterwards rest on what every year did, read as
    // the deletion reads it; of a year let go nothing is written.
    // Before the transaction the years it touches are looked at (away,
    // listed, let go); inside it every year it reads, once, and that look
    // decides.
    shell::YearsInPlace look(ctx.companyDir);
    std::optional<TreasuryMovement> first = readMovement(ctx, id);
    const bool counts = first && !keysOf(*first, Exercici).empty() && letGoOf(look, *first, Exercici).isEmpty();
    const auto run = [&](shell::OtherYears *others) -> ReturnOutcome {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const std::unique_ptr<MovementStep> planned = planStep(ctx, id, Exercici, others, first);
            if (!planned)
                return ReturnOutcome::NotFound;
            MovementStep &step = *planned;
            store::YearDatabases &dbs = step.dbs;
            dao::Database &db = dbs.db();
            const QString movimientos = step.movimientos();

            dao::Transaction t(db, shell::readAlong(others));
            const bool linked = namesReturns(db, movimientos);
            const std::optional<TreasuryMovement> found = readMovementIn(db, movimientos, id, linked);
            if (!found)
                return ReturnOutcome::NotFound;
            const TreasuryMovement &m = *found;
            if (m.Devuelve || m.concepto.left(7) == QLatin1String("Devoluc"))
                return ReturnOutcome::Refused;
            const std::vector<InvoiceKey> keys = keysOf(m, Exercici);
            if (keys.empty())
                return ReturnOutcome::NothingToReturn;
            if (!step.reaches(keys))
                continue;
            shell::YearsInPlace now(ctx.companyDir);
            lookInStep(now, others, keys, Exercici);
            // An invoice of a year let go: the counter-movement alone.
            const QString letGo = letGoIn(dbs, now, m, Exercici);
            if (letGoAsked)
                refuseIfLetGoChanged(m, letGo, *letGoAsked);
            // Read first as settling none, or one of a year let go: changed meanwhile.
            if (!others && letGo.isEmpty())
                throw movementKeptChanging(ctx);

            // Refused when a counter-movement gives this movement back (one
            // written before they named theirs, by its amount and concept).
            for (const InvoiceKey &k : keys)
                if (shell::isReturned(db, movimientos, linked, invoiceSide(k.side),
                        {m.Id, m.entidad, m.concepto, sideAmount(m, k.side)}, movementsOf(k, Exercici)))
                    return ReturnOutcome::AlreadyReturned;

            shell::YearCurrencies currencies(ctx);
            for (const InvoiceKey &k : keys) {
                const SideInfo &info = sideInfo(k.side);
                const Currency amount = sideAmount(m, k.side);
                // The invoice of the movement's year, when that year is listed and there.
                const QString table = letGo.isEmpty() ? step.listedTable(now, k, Exercici) : QString();
                const std::optional<OpenYearInvoice> inv = invoiceOfKey(db, table, k);
                // What the movement took off the row, in the row's currency,
                // given back as it was: as the count replays every year's
                // movements of the invoice where it can be read.
                const Currency taken = inv ? tookBy(dbs, *others, k, *inv, Exercici, currencies, linked, {m.Id})
                                           : takenOf(m, k, currencies);
                // A receivable comes back on the return date; a payable keeps the payment's.
                if (letGo.isEmpty())
                    restoreOutstanding(dbs, k, taken,
                        {k.side == Side::Receivables ? date : m.data, m.concepto, taken, Currency(), text::Date()});
                const bool collected = k.side == Side::Receivables;
                // The counter-movement records what it gives back where the movement's year and the invoice's
                // differ.
                const dao::Value givenBack = m.ImporteFra || currencies.converts(k.year)
                    ? dao::Value(collected ? -taken : taken)
                    : dao::Value();
                dao::Params counter {date, m.entidad, k.party, k.number, k.year, returnConcept(k.side, m.concepto),
                    collected ? Currency() : amount, collected ? amount : Currency(), givenBack};
                if (linked)
                    counter.push_back(m.Id);
                db.execute(QStringLiteral("INSERT INTO %1 (data, entidad, %2, %3, Ejercicio, concepto, D, H, "
                                          "ImporteFra%4) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?%5)")
                               .arg(movimientos, QLatin1String(info.partyField), QLatin1String(info.invoiceField),
                                   QLatin1String(linked ? ", Devuelve" : ""), QLatin1String(linked ? ", ?" : "")),
                    counter);
                if (!letGo.isEmpty())
                    continue;
                store::noteHolders(dbs, Exercici, {k.year});
                // The collection and its counter-movement both stand.
                if (inv)
                    flagsAsOwed(dbs, *others, table, k, *inv, Exercici, currencies, linked);
            }
            t.commit();
            return ReturnOutcome::Returned;
        }
        throw movementKeptChanging(ctx);
    };
    return shell::withOtherYearsIf(counts, ctx, Exercici, run, QString(), &look);
}

} // namespace treasury
