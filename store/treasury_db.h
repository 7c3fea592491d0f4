// The treasury set-up and the treasury databases: the year's tesorer.mdb
// (cash and bank accounts, movements, the statement and ledger working
// tables) and the company's cartera.mdb (receivables and payables).
#pragma once

#include "store/invoice_rows.h"
#include "store/store_context.h"

#include "platform/dao/database.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace store {

// String-table texts of the seed rows.
inline constexpr int kTextCashAccount = 6646; // "Caja efectivo"
inline constexpr int kTextOtherGroup = 6848; // "Otras"
inline constexpr int kTextCreditDebts = 6664; // "Deudas con entidades de crédito"
inline constexpr int kTextPublicDebts = 6665; // "Pago deudas administraciones públicas"
inline constexpr int kTextOwnerAccount = 6666; // "Cuenta personal del titular"

// Makes whatever of the treasury files and tables is missing, adds the
// opening balances to the registers and the table Otras, and seeds the cash
// account and the three other accounts into tables that have no row. Stops
// at its first failure, which it returns: each part relies on the one before.
[[nodiscard]] Failures Crea_Tesoreria(const YearContext &ctx);

// The table steps of the set-up.
[[nodiscard]] Failures Crea_Entidades(const YearContext &ctx);
[[nodiscard]] Failures Crea_Movimientos(const YearContext &ctx);
[[nodiscard]] Failures Crea_Cartera(const YearContext &ctx);
[[nodiscard]] Failures Crea_Otros_Movimientos(const YearContext &ctx);

// The statement's working table, made by the statement window when missing;
// it expects tesorer.mdb to exist.
[[nodiscard]] Failures Crea_Movimientos_Extracto(const YearContext &ctx);

// Steps of the upgrade run; with TresoreriaActiva false they do nothing at
// all. Each first runs the set-up when its file is missing.
[[nodiscard]] Failures Actualiza_Extracto_Contrapartida(const YearContext &ctx);
[[nodiscard]] Failures Crea_Mayor(const YearContext &ctx);
[[nodiscard]] Failures Actualiza_Cartera_Vencimiento(const YearContext &ctx);
// movimientos.Ejercicio, the year of the invoice a movement settles, then
// filled in for the movements that have none (fillMovementYears).
[[nodiscard]] Failures Actualiza_Movimientos_Ejercicio(const YearContext &ctx);
// movimientos.ImporteFra: what a movement of an invoice of a year kept in the
// other currency (pesetas beside euros) settled of it, D - H in that year's
// currency; Null for every other movement.
[[nodiscard]] Failures Actualiza_Movimientos_ImporteFra(const YearContext &ctx);
// movimientos.Devuelve: the Id of the movement a counter-movement gives
// back; Null for every other movement, and for a counter-movement written
// before the column, or brought by an exchange file, which has no room for
// it (paired by its amount and concept: shell/common/counter_movements.h).
[[nodiscard]] Failures Actualiza_Movimientos_Devuelve(const YearContext &ctx);
// The indexes on the invoice's number of movimientos and cartera, which every
// look-up of an invoice's movements and receivable or payable is planned on,
// and on its year and number, which a new invoice's number is taken past:
// in the open year's and the company's files, and in every other year's
// tesorer.mdb in place (never a folder aside), which the open year reads too. Another year's file that
// cannot take it is left as it is (its look-ups scan; its own opening says why).
// A treasury file that holds them carries kTreasuryIndexed as its layout mark
// (dao::layoutMarkOf), so that the next opening, of any year, reads its
// header alone instead of its schema.
[[nodiscard]] Failures Actualiza_Indices_Tesoreria(const YearContext &ctx);
// The same on a look taken already at the other years' files.
[[nodiscard]] Failures Actualiza_Indices_Tesoreria(const YearContext &ctx, const std::vector<std::string> &others);
// Each year folder's tesorer.mdb in the company folder (four digits: a
// folder aside, a year being made or deleted, is none), the open year's too, as
// one look at its header finds it, through a file kept open between looks
// (dao::headerKept(); none where the file cannot be read): a header read a
// year, none where the treasury is off.
struct TreasuryHeader {
    std::string folder; // the folder's name
    std::string file; // its path
    std::optional<dao::FileHeader> header;
};
std::vector<TreasuryHeader> treasuryHeaders(const YearContext &ctx);
// The other years' tesorer.mdb (their paths) that do not carry
// kTreasuryIndexed, from those headers or from a look of its own.
std::vector<std::string> treasuriesToIndex(const YearContext &ctx, const std::vector<TreasuryHeader> &headers);
std::vector<std::string> treasuriesToIndex(const YearContext &ctx);
// Raised when the step adds another index.
inline constexpr std::uint32_t kTreasuryIndexed = 2;

// Gives each movement of an invoice (FrasOut or FrasIn not 0) that has no
// year the year of the invoice it settles, from what the files know: the
// open year when its invoice of that number is the movement's party's; else
// the latest other year with a portfolio row of that number and party; else
// the latest other year folder whose invoice of that number is the party's;
// else the open year. Movements with a year are left alone. Throws dao::Error.
void fillMovementYears(const YearContext &ctx);

// The same fill inside a step's own transaction on db, where the year's
// movements, its invoices and the company's portfolio are attached, each
// named as the connection names its table ("tesorer.movimientos"; an empty
// name for a file the step lacks). Another year's invoices are asked of its
// look-up, the latest year first, once for each invoice still without a year.
struct MovementYearTables {
    QString movimientos;
    std::array<QString, 2> invoices; // the open year's FrasOut and FrasIN
    QString cartera;
};
using InvoiceInYear = std::function<bool(InvoiceSide side, qint32 number, qint32 party)>;
void fillMovementYears(dao::Database &db, const QString &open, const MovementYearTables &tables,
    const std::vector<std::pair<QString, InvoiceInYear>> &otherYears);

} // namespace store
