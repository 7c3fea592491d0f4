// The statement of one cash or bank account: the work table
// movimientos_extracto rebuilt from the account's movements of the year with
// each movement's counterpart and the running balance, the stored query
// Selmovimientos_extracto the window and the print read it through, the
// accounting entry behind a movement, what reopening a movement opens, and
// the print's settings. Plain functions on the open year's files; failures
// throw dao::Error.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "store/store_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace report {
class Crystal;
}

namespace treasury {

// Rebuilds movimientos_extracto with the movements of account, by date and
// then Id, the balance running from that account's stored opening balance.
// Returns false, touching nothing, when the account has no row. The rebuild
// is one transaction: a failure throws and leaves the previous statement.
bool Genera_Extracte(const store::YearContext &ctx, qint32 account);

// One row of movimientos_extracto.
struct StatementRow {
    qint32 Id = 0;
    text::Date data;
    qint32 entidad = 0;
    QString concepto, contrapartida;
    text::Currency D, H, S;
};

struct StatementFilter {
    int year = 0; // the open year: its bounds mean no date condition
    qint32 account = 0;
    text::Date start, end;
};

// The stored query's text: the account and at most one date condition.
QString statementQueryText(const StatementFilter &filter);

// Re-creates Selmovimientos_extracto for the filter and returns its rows.
std::vector<StatementRow> readStatement(const store::YearContext &ctx, const StatementFilter &filter);

// The opening balance entidades.Saldo of an account; nullopt without a row.
std::optional<text::Currency> openingBalance(const store::YearContext &ctx, qint32 account);

// The accounting entry behind a movement as the detail panel shows it.
struct MovementDetail {
    QString ID, Fecha, Debe, Haber, CuentaDebe, CuentaHaber, Descripcio;
};
// nullopt when there is no movement of that number.
std::optional<MovementDetail> movementDetail(const store::YearContext &ctx, qint32 id);

// What reopening a movement opens: the first of its origins that applies.
enum class ReopenKind { None, Disbursement, Invoice, OtherMovement };
struct ReopenTarget {
    ReopenKind kind = ReopenKind::None;
    qint32 number = 0; // Supl or Otros
};
// nullopt when there is no movement of that number.
std::optional<ReopenTarget> reopenTarget(const store::YearContext &ctx, qint32 id);

// What the statement's print is given besides the year's files.
struct StatementPrint {
    QString NomEmpresa;
    QString account; // the account's name as the list shows it
    QString openingBalance; // through Format_Import
    text::Date today;
};
// Template, data file 0 and formulas 0 to 9.
void prepareStatementPrint(report::Crystal &control, const store::YearContext &ctx, const StatementPrint &print);

// Text numbers of the window.
inline constexpr int StatementTitle = 6745;
inline constexpr int StatementNoAccount = 6750;
inline constexpr int StatementInvoiceMovement = 6751;

} // namespace treasury
