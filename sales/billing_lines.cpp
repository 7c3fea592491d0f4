/*
 * Keeps the lines of a billing document in the work table detalle_temp and does the arithmetic
 * that goes with them. Each function on that table opens its own connection through
 * store::openBillingWork and lets errors reach the caller, while lineOf and valuesOf translate
 * between a row and a BillingLine. The line amount, the sums per VAT rate and the display texts
 * are worked out from what the caller passes in. The two lookups at the end read the fact database
 * instead and answer a missing file or a database error as nothing found.
 */
#include "sales/billing_lines.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "store/billing_work.h"
#include "store/year_databases.h"

namespace sales {

namespace {

constexpr std::int64_t Scale = Currency::Scale;

std::filesystem::path factFile(const store::YearContext &ctx)
{
    return store::dbFilePath(ctx, store::DbFile::fact);
}

dao::Database openFact(const store::YearContext &ctx)
{
    return dao::Database::open(factFile(ctx));
}

// The Double columns hold the exact decimals the editors showed.
Currency fromColumn(const dao::Value &v)
{
    // Null counts as zero here, so a caller that must tell "no value" from 0 has to test for Null
    // first, as findReference does.
    if (v.isNull())
        return {};
    if (v.isCurrency())
        return v.toCurrency();
    return Currency::fromDouble(v.toDouble());
}

// Reads the record the set stands on, so the caller checks eof() first.
BillingLine lineOf(dao::Recordset &rs)
{
    BillingLine line;
    line.Id = static_cast<qint32>(rs[QStringLiteral("Id")].toLong());
    const dao::Value fecha = rs[QStringLiteral("fecha")];
    if (!fecha.isNull())
        line.fecha = fecha.toDate();
    line.concepto = rs[QStringLiteral("concepto")].toString();
    line.unidades = fromColumn(rs[QStringLiteral("unidades")]);
    line.pvp = fromColumn(rs[QStringLiteral("pvp")]);
    line.dto = fromColumn(rs[QStringLiteral("dto")]);
    line.importe = fromColumn(rs[QStringLiteral("importe")]);
    line.iva = fromColumn(rs[QStringLiteral("iva")]);
    line.client = static_cast<qint32>(rs[QStringLiteral("Client")].toLong());
    line.Ejercicio = static_cast<qint32>(rs[QStringLiteral("Ejercicio")].toLong());
    return line;
}

// The order is that of the nine columns in the INSERT and the UPDATE, which bind by position: a
// change here needs the same change in both statements. Id is left out because the table assigns
// it.
dao::Params valuesOf(const BillingLine &line)
{
    return {dao::Value(line.fecha), line.concepto, line.unidades.toDouble(), line.pvp, line.dto.toDouble(),
        line.importe, line.iva.toDouble(), line.client, line.Ejercicio};
}

} // namespace

Currency lineAmount(const QString &quantity, const QString &price, const QString &discount, bool pesetas)
{
    const int amountDecimals = pesetas ? 0 : 2;
    const Currency q = shell::amountOrZero(quantity, false).round(3, text::Rounding::HalfAwayFromZero);
    // The price and discount as the amount format shows them: "1.235" is 1235 in pesetas.
    const Currency p = shell::amountOrZero(price, pesetas).round(amountDecimals, text::Rounding::HalfAwayFromZero);
    // The discount is rounded like an amount, so a value of 12.5 percent counts as 13 with
    // pesetas.
    const Currency d = shell::amountOrZero(discount, pesetas).round(amountDecimals, text::Rounding::HalfAwayFromZero);
    // q x p x (100 - d) / 100 in ten-thousandths, then to the amount format.
    const text::WideInt num = text::WideInt(q.raw()) * p.raw() * (100 * Scale - d.raw());
    // The divisor removes the extra Scale left by q x p and the 100 x Scale of the percentage. For
    // 2 x 10.50 less 10 percent the raw values 20000 x 105000 x 900000 over 10^10 give 189000,
    // which is 18.90.
    const text::WideInt den = text::WideInt(Scale) * 100 * Scale;
    // The smallest step of the result in raw units: a whole unit, or 100 for a cent. Dividing by
    // it together with den and multiplying back afterwards keeps the rounding to a single step.
    const std::int64_t unit = amountDecimals == 0 ? Scale : 100;
    return Currency::fromRaw(text::roundedDivide(num, den * unit, text::Rounding::HalfAwayFromZero) * unit);
}

qint32 addLine(const store::YearContext &ctx, const BillingLine &line)
{
    dao::Database db = store::openBillingWork(ctx);
    db.execute(QStringLiteral("INSERT INTO detalle_temp (fecha, concepto, unidades, pvp, dto, importe, iva, Client, "
                              "Ejercicio) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        valuesOf(line));
    // Read on the connection that did the insert: the line just added is taken to have the highest
    // Id.
    return static_cast<qint32>(db.scalar(QStringLiteral("SELECT max(Id) FROM detalle_temp")).toLong());
}

void rewriteLine(const store::YearContext &ctx, const BillingLine &line)
{
    dao::Params params = valuesOf(line);
    // Id goes last, as the tenth value, to fill the WHERE. An Id that is not in the table changes
    // no row and raises no error.
    params.push_back(line.Id);
    store::openBillingWork(ctx).execute(
        QStringLiteral("UPDATE detalle_temp SET fecha = ?, concepto = ?, unidades = ?, pvp = ?, "
                       "dto = ?, importe = ?, iva = ?, Client = ?, Ejercicio = ? WHERE Id = ?"),
        params);
}

void deleteLine(const store::YearContext &ctx, qint32 Id)
{
    store::openBillingWork(ctx).execute(QStringLiteral("DELETE FROM detalle_temp WHERE Id = ?"), {Id});
}

std::optional<BillingLine> loadLine(const store::YearContext &ctx, qint32 Id)
{
    dao::Database db = store::openBillingWork(ctx);
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT * FROM detalle_temp WHERE Id = ?"), dao::RecordsetType::Snapshot, {Id});
    if (rs.eof())
        return std::nullopt;
    return lineOf(rs);
}

std::vector<BillingLine> listLines(const store::YearContext &ctx)
{
    dao::Database db = store::openBillingWork(ctx);
    dao::Recordset rs
        = db.openRecordset(QStringLiteral("SELECT * FROM detalle_temp ORDER BY Id ASC"), dao::RecordsetType::Snapshot);
    std::vector<BillingLine> out;
    for (; !rs.eof(); rs.moveNext())
        out.push_back(lineOf(rs));
    return out;
}

void emptyLines(const store::YearContext &ctx)
{
    store::openBillingWork(ctx).execute(QStringLiteral("DELETE FROM detalle_temp"));
}

RateBases rateBases(const std::vector<BillingLine> &lines, const std::array<Currency, 3> &salesRates)
{
    RateBases out;
    for (const BillingLine &line : lines) {
        // Tested before the rate list, so that a sales rate of 0 in the list cannot draw untaxed
        // lines into a VAT base.
        if (line.iva.isZero()) {
            out.b[0] += line.importe;
            continue;
        }
        for (std::size_t i = 0; i < salesRates.size(); ++i) {
            if (line.iva == salesRates[i]) {
                out.b[i + 1] += line.importe;
                // Without the break, rates of 21, 10 and 10 would add a line at 10 to both b[2]
                // and b[3].
                break;
            }
        }
    }
    return out;
}

std::array<VatSlot, 3> vatSlots(const RateBases &bases, const std::array<Currency, 3> &salesRates,
    const std::array<Currency, 3> &surchargeRates, bool pesetas)
{
    std::array<VatSlot, 3> out;
    for (std::size_t i = 0; i < 3; ++i) {
        // The bases are shifted by one against the rates, since b[0] holds the lines at rate 0.
        const shell::Breakdown parts = shell::slotParts(bases.b[i + 1], salesRates[i], surchargeRates[i], pesetas);
        out[i] = {parts.base, parts.iva, parts.re};
    }
    return out;
}

QString rateText(const Currency &rate)
{
    // Four decimals, then trimmed: "16,0000" loses its zeros and then the comma to give "16", and
    // "0,5000" stops at "0,5". The comma test keeps the zeros of a whole number such as "10" from
    // being cut.
    QString t = rate.format(4);
    if (t.contains(QLatin1Char(','))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char(',')))
            t.chop(1);
    }
    return t.remove(QLatin1Char('.'));
}

// The order must match the titles of Capcalera_Grid and the widths of prepareGrid; the panel also
// reads the Id back from column 0 and the concept from column 1.
std::array<QString, 7> gridCells(const BillingLine &line, bool pesetas)
{
    const auto amount = [pesetas](const Currency &c) { return shell::formatAmount(c, pesetas); };
    return {QString::number(line.Id), line.concepto, line.unidades.formatPrice(), amount(line.pvp), amount(line.dto),
        rateText(line.iva), amount(line.importe)};
}

int firstVisibleRow(int rowCount)
{
    // With 15 rows the first one shown is 6, which leaves rows 6 to 14 in view.
    return rowCount > 9 ? rowCount - 9 : 0;
}

PaymentTerms clientPaymentTerms(const store::YearContext &ctx, qint32 client)
{
    PaymentTerms out;
    try {
        if (!text::pathExists(factFile(ctx)))
            return out;
        dao::Database db = openFact(ctx);
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM comercial_clientes WHERE Client = ?"),
            dao::RecordsetType::Snapshot, {client});
        if (rs.eof())
            return out;
        // A Null field reads as the empty text.
        out = {rs[QStringLiteral("FormaPago")].toString(), rs[QStringLiteral("Entidad")].toString(),
            rs[QStringLiteral("ccc")].toString()};
    } catch (const dao::Error &) {
        // A database error gives the same empty terms as an unknown client, so the caller has no
        // failure to handle.
        return {};
    }
    return out;
}

std::optional<ReferenceHit> findReference(const store::YearContext &ctx, const QString &referencia)
{
    if (referencia.isEmpty())
        return std::nullopt;
    try {
        if (!text::pathExists(factFile(ctx)))
            return std::nullopt;
        dao::Database db = openFact(ctx);
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Referencias WHERE Referencia = ?"),
            dao::RecordsetType::Snapshot, {referencia});
        if (rs.eof())
            return std::nullopt;
        // Tested for Null before fromColumn, which would turn a missing price into 0.
        const dao::Value precio = rs[QStringLiteral("Precio")];
        return ReferenceHit {rs[QStringLiteral("Descripcion")].toString(),
            precio.isNull() ? std::nullopt : std::optional<Currency>(fromColumn(precio))};
    } catch (const dao::Error &) {
        // The caller cannot tell a database error from an unknown reference.
        return std::nullopt;
    }
}

} // namespace sales
