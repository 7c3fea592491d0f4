// The lines of the billing document being written in the sales window: this
// program's own work table of the company (store/billing_work.h), the line
// amount and the VAT bases the lines carry into the window's VAT panel. Plain
// functions: the window only reads its editors and shows what these return.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "store/store_context.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace sales {

using text::Currency;

// A line as stored. unidades, dto and iva are Double columns; they are kept
// here as exact decimals (quantity at three places, percentages at four).
struct BillingLine {
    qint32 Id = 0; // given by the table on adding; 0 for a line not stored yet
    text::Date fecha;
    QString concepto;
    Currency unidades;
    Currency pvp;
    Currency dto;
    Currency importe;
    Currency iva;
    qint32 client = 0;
    qint32 Ejercicio = 0;
};

// The line amount from the editors' texts as they show them (the quantity
// "#,##0.000", price and discount as amounts of the year: whole units with
// pesetas): quantity rounded to three decimals, price and discount to the
// amount format, amount = Q x P less D percent, rounded once to the amount
// format. An editor that holds no number counts as 0. Exact, never through a float.
Currency lineAmount(const QString &quantity, const QString &price, const QString &discount, bool pesetas);

// This program's work table, no other program's. Each call opens it, runs its
// statement and closes it; a failure (no fact.mdb, statement refused) throws
// dao::Error.
qint32 addLine(const store::YearContext &ctx, const BillingLine &line);
// Rewrites the line with line.Id; the line keeps its Id and its place.
void rewriteLine(const store::YearContext &ctx, const BillingLine &line);
void deleteLine(const store::YearContext &ctx, qint32 Id);
std::optional<BillingLine> loadLine(const store::YearContext &ctx, qint32 Id);
std::vector<BillingLine> listLines(const store::YearContext &ctx); // in Id order
void emptyLines(const store::YearContext &ctx);

// The amounts summed per rate: b[0] the lines at rate 0 (outside every VAT
// base), b[1..3] the lines at the year's sales rates 1 to 3. A line counts in
// the first slot its rate matches only; a rate that is none of them counts nowhere.
struct RateBases {
    std::array<Currency, 4> b {};
};
RateBases rateBases(const std::vector<BillingLine> &lines, const std::array<Currency, 3> &salesRates);

// The VAT panel's three slots from the bases: base, VAT quota and (for a
// client with the surcharge) surcharge quota, each quota rounded once from
// the exact product to the decimals shown.
struct VatSlot {
    Currency base, vat, surcharge;
};
std::array<VatSlot, 3> vatSlots(const RateBases &bases, const std::array<Currency, 3> &salesRates,
    const std::array<Currency, 3> &surchargeRates, bool pesetas);

// The grid's cell texts of a line, columns 0 to 6.
std::array<QString, 7> gridCells(const BillingLine &line, bool pesetas);

// A rate as the rate list and the grid show it: a plain number without fixed
// decimals ("16", "0,5").
QString rateText(const Currency &rate);

// Index of the grid row to show first so that the last nine rows are in view
// (header included); 0 when nine rows or fewer.
int firstVisibleRow(int rowCount);

// A client's payment terms from comercial_clientes; empty texts when fact.mdb,
// the table or the client's row is missing, or a field is Null.
struct PaymentTerms {
    QString FormaPago, Entidad, ccc;
};
PaymentTerms clientPaymentTerms(const store::YearContext &ctx, qint32 client);

// The product reference whose text is exactly the given one; nothing when
// fact.mdb or the reference is missing.
struct ReferenceHit {
    QString Descripcion;
    std::optional<Currency> Precio; // none when the stored price has no value
};
std::optional<ReferenceHit> findReference(const store::YearContext &ctx, const QString &referencia);

} // namespace sales
