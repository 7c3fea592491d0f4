#include "queries/quick_view.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "shell/common/error_text.h"
#include "shell/common/general.h"
#include "store/year_databases.h"
#include "years/year_currencies.h"

#include <exception>
#include <optional>

namespace queries {

using text::Currency;

namespace {

// A sum over no rows is Null: it counts as 0.
Currency amountOf(const dao::Recordset &rs, const QString &field)
{
    if (rs.eof())
        return Currency();
    return rs.field(field).toCurrency();
}

// The statement's one row of sums, read from a file opened for it alone.
template <class Read>
QuickFigure readFigure(const store::YearContext &ctx, store::DbFile file, const QString &sql, Read read)
{
    QuickFigure figure;
    try {
        dao::Database db = dao::Database::open(store::dbFilePath(ctx, file));
        dao::Recordset rs = db.openRecordset(sql);
        figure.text = shell::Format_Import(read(rs));
    } catch (const std::exception &e) {
        figure.error = shell::errorText(e);
    }
    return figure;
}

QuickFigure yearTotal(const store::YearContext &ctx, store::DbFile file, const QString &table)
{
    return readFigure(ctx, file, QStringLiteral("select sum(total) as tot from ") + table,
        [](const dao::Recordset &rs) { return amountOf(rs, QStringLiteral("tot")); });
}

// Pendiente holds what was already collected or paid: the rest is still
// owed. Every year's rows, in the open year's currency: a year kept in the
// other one summed in its own and converted once, as the portfolio
// overview's totals take it.
QuickFigure outstanding(const store::YearContext &ctx, const QString &party)
{
    QuickFigure figure;
    try {
        dao::Database db = dao::Database::open(store::dbFilePath(ctx, store::DbFile::cartera));
        shell::YearCurrencies currencies(ctx);
        const shell::PortfolioSums sums
            = shell::portfolioSums(db, QStringLiteral("cartera"), party + QStringLiteral(" <> 0"), {}, currencies);
        figure.text = shell::Format_Import(sums.owed);
    } catch (const std::exception &e) {
        figure.error = shell::errorText(e);
    }
    return figure;
}

// Opening balances plus money in less money out. The legs of other movements
// on a cash or bank account are movimientos rows already, so the
// otros_movimientos amounts are not added again.
QuickFigure cashAndBanks(const store::YearContext &ctx)
{
    Currency balance;
    QuickFigure figure;
    const auto step = [&](const QString &sql, auto apply) {
        try {
            dao::Database db = dao::Database::open(store::dbFilePath(ctx, store::DbFile::tesorer));
            apply(db.openRecordset(sql));
        } catch (const std::exception &e) {
            // A failing statement is passed over; the first failure is told.
            if (figure.error.isEmpty())
                figure.error = shell::errorText(e);
        }
    };
    step(QStringLiteral("select sum(Saldo) as tot from entidades"),
        [&](const dao::Recordset &rs) { balance += amountOf(rs, QStringLiteral("tot")); });
    step(QStringLiteral("select sum(D) as totalD, sum(H) as totalH from movimientos"), [&](const dao::Recordset &rs) {
        balance += amountOf(rs, QStringLiteral("totalD"));
        balance -= amountOf(rs, QStringLiteral("totalH"));
    });
    figure.text = shell::Format_Import(balance);
    return figure;
}

} // namespace

QString treasuryOffText()
{
    return QStringLiteral("Activar tesoreria");
}

QuickFigures quickFigures(const store::YearContext &ctx, bool treasury)
{
    QuickFigures f;
    f.sales = yearTotal(ctx, store::DbFile::FrasOUT, QStringLiteral("FrasOut"));
    f.purchases = yearTotal(ctx, store::DbFile::FrasIN, QStringLiteral("FrasIn"));
    if (!treasury) {
        f.receivables.text = f.payables.text = f.cashAndBanks.text = treasuryOffText();
        return f;
    }
    f.receivables = outstanding(ctx, QStringLiteral("cliente"));
    f.payables = outstanding(ctx, QStringLiteral("proveedor"));
    f.cashAndBanks = cashAndBanks(ctx);
    return f;
}

} // namespace queries
