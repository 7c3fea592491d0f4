// Undoing treasury work: an invoice put back into the portfolio as wholly
// outstanding, a movement deleted with what it stands for, and a collection
// or payment returned with a counter-movement.
//
// Invoice numbers restart every year while the portfolio keeps every year's
// rows: an invoice's portfolio rows are those of its number with Ejercicio =
// the open year, and a movement is its invoice's only when it carries that
// invoice's party. Each write is one transaction over the files it touches;
// failures throw dao::Error and leave every file as it was.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "store/store_context.h"
#include "treasury/portfolio_side.h"

#include <QString>

#include <optional>

namespace treasury {

// Text numbers.
inline constexpr int ConfirmDeleteMovement = 815;
inline constexpr int AskReceivableBack = 6869;
inline constexpr int InvoiceBackDone = 6870;
inline constexpr int AskPayableBack = 6871;
inline constexpr int ReturnWord = 6985;
inline constexpr int ConfirmReturn = 6987;

// An invoice of the open year as the portfolio takes it.
struct OpenYearInvoice {
    qint32 Ordre = 0;
    text::Date data;
    qint32 party = 0; // Client / Proveidor
    QString descripcio;
    text::Currency Total;
};
std::optional<OpenYearInvoice> readOpenYearInvoice(const store::YearContext &ctx, Side side, qint32 number);

// Deletes the invoice's movements of the year (those of its party) and its
// portfolio rows of the open year, and writes one row for its whole total.
// false, changing nothing, when the number is no invoice of the open year.
bool invoiceBackToPortfolio(const store::YearContext &ctx, Side side, qint32 number, const QString &Exercici);

// The routines the invoice queries reach by name: the question (6869, the
// issued side doing nothing in shop mode; 6871), the write, then 6870. A
// failure passes to the caller.
void FraOut_A_Cartera(qint32 number);
void FraIN_A_Cartera(qint32 number);

// One row of movimientos, as the undo reads it.
struct TreasuryMovement {
    qint32 Id = 0;
    text::Date data;
    qint32 entidad = 0, cliente = 0, proveedor = 0;
    qint32 FrasOut = 0, FrasIn = 0, Supl = 0, Otros = 0;
    QString concepto;
    text::Currency D, H;
};
std::optional<TreasuryMovement> readMovement(const store::YearContext &ctx, qint32 id);

// Whether the movement settles an invoice of the open year of that side:
// the number is there with the movement's party.
bool settlesOpenYearInvoice(const store::YearContext &ctx, const TreasuryMovement &m, Side side);

struct MovementDeletion {
    qint32 id = 0;
    // Per side, whether the open year's invoice goes back into the portfolio
    // (asked before anything is written).
    bool receivableBack = false;
    bool payableBack = false;
};
struct DeletionResult {
    bool found = false; // false: no movement of that number, nothing done
    int rowsBack = 0; // portfolio rows written
};
// Deletes the movement with what it stands for, all in one transaction:
// - an open year's invoice: its flag cleared, its movements of the year and
//   its portfolio rows of the year deleted, and when asked one row back for
//   its whole total;
// - an invoice of another year (or another party): the movement alone;
// - a disbursement: the disbursement and all its movements;
// - an other movement: the entry and both its legs.
DeletionResult deleteMovement(const store::YearContext &ctx, const MovementDeletion &request, const QString &Exercici);

// The counter-movement's concept in the interface's language, cut to the field.
QString returnConcept(Side side, const QString &concepto);

enum class ReturnOutcome { NotFound, Refused, NothingToReturn, Returned };
// Returns a collection (or a payment): the invoice's flag cleared, the
// amount pending again in the open year's row of that number and party (a
// new row when there is none), and a counter-movement on date. A
// counter-movement, or a movement all of whose like movements are already
// returned, is refused.
ReturnOutcome returnMovement(const store::YearContext &ctx, qint32 id, const text::Date &date, const QString &Exercici);

} // namespace treasury
