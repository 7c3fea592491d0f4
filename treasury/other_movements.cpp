#include "treasury/other_movements.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "shell/common/amounts.h"
#include "shell/common/save_refused.h"
#include "store/rows_digest.h"
#include "store/year_databases.h"

#include <QStringList>

#include <stdexcept>

namespace treasury {

namespace {

using text::Currency;

dao::Database openTesorer(const store::YearContext &ctx)
{
    return dao::Database::open(store::dbFilePath(ctx, store::DbFile::tesorer));
}

qint32 nextNumber(dao::Database &db)
{
    const dao::Value top = db.scalar(QStringLiteral("SELECT max(asiento) FROM otros_movimientos"));
    return top.isNull() ? 1 : static_cast<qint32>(top.toLong()) + 1;
}

const char kColumns[]
    = "asiento, data, concepto, Importe, cta_sale_tesoreria, cta_sale_otra, cta_entra_tesoreria, cta_entra_otra";

OtherMovement rowOf(const dao::Statement &st)
{
    OtherMovement m;
    m.asiento = static_cast<qint32>(st.column(0).toLong());
    m.data = st.column(1).toDate();
    m.concepto = st.column(2).toString();
    m.Importe = st.column(3).toCurrency();
    m.cta_sale_tesoreria = static_cast<qint32>(st.column(4).toLong());
    m.cta_sale_otra = static_cast<qint32>(st.column(5).toLong());
    m.cta_entra_tesoreria = static_cast<qint32>(st.column(6).toLong());
    m.cta_entra_otra = static_cast<qint32>(st.column(7).toLong());
    return m;
}

std::optional<OtherMovement> readEntry(dao::Database &db, qint32 asiento)
{
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT %1 FROM otros_movimientos WHERE asiento = ?").arg(QLatin1String(kColumns)));
    st.bind({asiento});
    if (!st.next())
        return std::nullopt;
    return rowOf(st);
}

// What a reopening reads of entry asiento: its rows and its legs.
QByteArray digestOf(dao::Database &db, qint32 asiento)
{
    store::RowsDigest digest;
    digest.label(u"otros_movimientos");
    digest.add(
        db, QStringLiteral("SELECT rowid, * FROM otros_movimientos WHERE asiento = ? ORDER BY rowid"), {asiento});
    digest.label(u"movimientos");
    digest.add(db, QStringLiteral("SELECT * FROM movimientos WHERE Otros = ? AND Otros <> 0 ORDER BY Id"), {asiento});
    return digest.result();
}

// The entry's legs are the movements carrying its number. Number 0 is "no
// origin" there, so an entry numbered 0 (an exchange file may bring one)
// finds each of its legs by what the leg holds: a movement of no origin with
// the entry's date, accounts, concept and amount, one a side.
void removeEntry(dao::Database &db, qint32 asiento)
{
    if (asiento != 0) {
        db.execute(QStringLiteral("DELETE FROM movimientos WHERE Otros = ? AND Otros <> 0"), {asiento});
    } else if (const std::optional<OtherMovement> m = readEntry(db, asiento)) {
        const QString leg = QStringLiteral(
            "DELETE FROM movimientos WHERE Id = (SELECT min(Id) FROM movimientos WHERE Otros = 0 AND FrasOut = 0 "
            "AND FrasIn = 0 AND Supl = 0 AND cliente = 0 AND proveedor = 0 AND data = ? AND entidad = ? AND "
            "cuenta = ? AND ifnull(concepto, '') = ifnull(?, '') AND D = ? AND H = ?)");
        if (m->cta_sale_tesoreria != 0)
            db.execute(leg, {m->data, m->cta_sale_tesoreria, m->cta_entra_otra, m->concepto, Currency(), m->Importe});
        if (m->cta_entra_tesoreria != 0)
            db.execute(leg, {m->data, m->cta_entra_tesoreria, m->cta_sale_otra, m->concepto, m->Importe, Currency()});
    }
    db.execute(QStringLiteral("DELETE FROM otros_movimientos WHERE asiento = ?"), {asiento});
}

} // namespace

qint32 Seguent_Asiento(const store::YearContext &ctx)
{
    dao::Database db = openTesorer(ctx);
    return nextNumber(db);
}

qint32 saveOtherMovement(const store::YearContext &ctx, OtherMovement m, std::optional<qint32> replacing)
{
    dao::Database db = openTesorer(ctx);
    dao::Transaction t(db);
    if (replacing) {
        m.asiento = *replacing;
        // Decided on what this transaction reads, never on what the window
        // read when it opened the entry: changed, deleted or renumbered since,
        // nothing is written.
        if (m.asRead.isEmpty() || digestOf(db, m.asiento) != m.asRead)
            shell::refuseChangedEntry(m.asiento);
        // The entry reopened is the one row of its number: when the number
        // was ever given twice, nothing is written.
        const qint64 found
            = db.scalar(QStringLiteral("SELECT count(*) FROM otros_movimientos WHERE asiento = ?"), {m.asiento})
                  .toLong();
        if (found != 1)
            throw std::runtime_error(strings::str(found == 0 ? 9862 : 9861).arg(m.asiento).toStdString());
        removeEntry(db, m.asiento);
    } else {
        m.asiento = nextNumber(db);
    }
    db.execute(QStringLiteral("INSERT INTO otros_movimientos (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(QLatin1String(kColumns)),
        {m.asiento, m.data, m.concepto, m.Importe, m.cta_sale_tesoreria, m.cta_sale_otra, m.cta_entra_tesoreria,
            m.cta_entra_otra});
    const QString movement = QStringLiteral(
        "INSERT INTO movimientos (data, entidad, cuenta, Otros, concepto, D, H) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // Money leaving a cash or bank account is its H, money entering one its D.
    if (m.cta_sale_tesoreria != 0)
        db.execute(
            movement, {m.data, m.cta_sale_tesoreria, m.cta_entra_otra, m.asiento, m.concepto, Currency(), m.Importe});
    if (m.cta_entra_tesoreria != 0)
        db.execute(
            movement, {m.data, m.cta_entra_tesoreria, m.cta_sale_otra, m.asiento, m.concepto, m.Importe, Currency()});
    t.commit();
    return m.asiento;
}

std::optional<OtherMovement> readOtherMovement(const store::YearContext &ctx, qint32 asiento)
{
    dao::Database db = openTesorer(ctx);
    // What the save will check, and the entry shown, of one moment.
    dao::ReadTransaction read(db);
    const QByteArray asRead = digestOf(db, asiento);
    std::optional<OtherMovement> m = readEntry(db, asiento);
    if (m)
        m->asRead = asRead;
    return m;
}

void deleteOtherMovement(const store::YearContext &ctx, qint32 asiento)
{
    dao::Database db = openTesorer(ctx);
    dao::Transaction t(db);
    removeEntry(db, asiento);
    t.commit();
}

const QStringList &amountOperators()
{
    static const QStringList ops {
        QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
    return ops;
}

std::optional<QString> otherMovementsStatement(const OtherMovementsFilter &f)
{
    QString w;
    const bool startMoved = f.start != text::Date(f.year, 1, 1);
    const bool endMoved = f.end != text::Date(f.year, 12, 31);
    if (startMoved && !endMoved)
        w = QStringLiteral(" data >= ") + dao::sqlLiteral(f.start);
    else if (!startMoved && endMoved)
        w = QStringLiteral(" data <= ") + dao::sqlLiteral(f.end);
    else if (startMoved && endMoved)
        w = QStringLiteral(" data between ") + dao::sqlLiteral(f.start) + QStringLiteral(" and ")
            + dao::sqlLiteral(f.end);

    if (!f.amount.isEmpty()) {
        // A text that is no amount lists nothing rather than reaching the statement.
        const std::optional<Currency> amount = shell::readAmount(f.amount, f.wholeUnits);
        if (!amount)
            return std::nullopt;
        // Only an operator of the list reaches the statement.
        const QString op = amountOperators().contains(f.op) ? f.op : QStringLiteral("=");
        w += (w.isEmpty() ? QStringLiteral(" importe ") : QStringLiteral(" and importe ")) + op + QLatin1Char(' ')
            + dao::sqlLiteral(*amount);
    }

    if (f.account) {
        const QString n = QString::number(*f.account);
        if (!w.isEmpty())
            w = QStringLiteral(" and") + w;
        w = QStringLiteral("where (cta_entra_otra=%1%2) or (cta_sale_otra=%1%2)").arg(n, w);
    } else if (!w.isEmpty()) {
        w = QStringLiteral("where") + w;
    }
    return QStringLiteral("select * from otros_movimientos ") + w + QStringLiteral(" order by data asc, Asiento asc");
}

std::vector<OtherMovement> searchOtherMovements(const store::YearContext &ctx, const OtherMovementsFilter &filter)
{
    std::vector<OtherMovement> out;
    dao::Database db = openTesorer(ctx);
    db.deleteQueryDef(QStringLiteral("SelOtros_movimientos"));
    const std::optional<QString> sql = otherMovementsStatement(filter);
    if (!sql)
        return out;
    db.createQueryDef(QStringLiteral("SelOtros_movimientos"), *sql);
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT %1 FROM SelOtros_movimientos ORDER BY data, asiento").arg(QLatin1String(kColumns)));
    while (st.next())
        out.push_back(rowOf(st));
    return out;
}

} // namespace treasury
