// The balance of accounts: every account line of the open year worked out
// from the portfolio, the treasury, the other accounts and the three books,
// written into table saldos of the year's saldos.mdb for saldos.rpt, with the
// debit and credit totals netted per account.
#pragma once

#include "platform/text/currency.h"
#include "store/store_context.h"

#include <QString>

#include <filesystem>
#include <vector>

namespace dao {
class Database;
}

namespace results {

using text::Currency;

struct BalanceContext {
    store::YearContext year; // the year's and company's folders, the captions (str)
    QString Moneda; // "Ptes." keeps whole units
};

// The column a positive balance goes to; None writes the line without amounts.
enum class Side { D, H, None };

struct BalanceLine {
    qint32 Cuenta = 0;
    QString Descripcion;
    Currency SaldoD, SaldoH;
    friend bool operator==(const BalanceLine &, const BalanceLine &) = default;
};

struct BalanceTotals {
    Currency TD, TH;
};

// An amount as the balance shows it: two decimals, whole units in "Ptes.",
// halves away from zero (what the amount text reads back as).
Currency shownAmount(Currency value, const QString &Moneda);
// The amount text of the report: "#,##0.00", or "#,##0" in "Ptes.".
QString amountText(Currency value, const QString &Moneda);

// A positive value on its own side, a negative one as its absolute value on
// the other, 0 (or Side::None) on neither.
BalanceLine balanceLine(qint32 Cuenta, const QString &Descripcion, Currency value, Side own);

// Every line in the order the report lists them: 430, 400, 570, the five
// expense groups, 700, 472, 477, one per other account (by Compte), 473 of
// each book, 200, 554 of disbursements and of provisions. Throws dao::Error
// naming the source that could not be read.
std::vector<BalanceLine> balanceLines(const BalanceContext &ctx);

// saldos.mdb of the year folder: made when missing; its table saldos dropped
// and made again empty, the file's other tables left alone.
std::filesystem::path saldosFile(const BalanceContext &ctx);
void Crea_Taula_Saldos(dao::Database &saldos);

// Sums per Cuenta, netted: an account whose debit outweighs its credit adds
// the difference to TD, the other way round to TH.
BalanceTotals Totals_Saldos(dao::Database &saldos);

// Rebuilds saldos with every line and returns the totals. All of it in one
// transaction: any failure throws (dao::Error naming the file) and the table
// saldos of the previous run stays as it was.
BalanceTotals Calcula_Saldos(const BalanceContext &ctx);

} // namespace results
