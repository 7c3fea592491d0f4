#include "treasury/staging.h"

#include "platform/dao/database.h"
#include "shell/common/amounts.h"
#include "store/year_databases.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"

namespace treasury {

namespace {

using store::DbFile;
using text::Currency;

store::YearDatabases openCartera(const store::YearContext &ctx)
{
    return store::YearDatabases::open(ctx, {DbFile::cartera});
}

QString sideText(Side side)
{
    return QLatin1String(sideInfo(side).In_Out);
}

// Rows of the lists: Id, data, Factura, the row's year and the line's
// amount (two columns subtracted for the pending list, one for the draft
// list), in the open year's currency, then the party's number. The pending
// list leaves out the rows of the years out of reach; a party's list keeps
// the party's rows.
std::vector<PortfolioLine> readLines(const store::YearContext &ctx, dao::Database &db, const QString &sql,
    const dao::Params &params, bool pending, PartyRows *party = nullptr)
{
    std::vector<PortfolioLine> out;
    shell::YearsAway away(ctx.companyDir);
    shell::YearCurrencies currencies(ctx);
    dao::Statement st = db.prepare(sql);
    st.bind(params);
    while (st.next()) {
        const QString year = st.column(3).toString();
        if (pending && away(year))
            continue;
        if (party && !party->keeps(year, st.column(6).toLong()))
            continue;
        PortfolioLine line;
        line.Id = static_cast<qint32>(st.column(0).toLong());
        line.data = st.column(1).toDate();
        line.Factura = st.column(2).toString();
        line.Ejercicio = year;
        line.party = static_cast<qint32>(st.column(6).toLong());
        line.Pendiente = st.column(5).toCurrency();
        if (!pending)
            line.Temporal = st.column(4).toCurrency();
        // What a collection in full, or the staged amount, puts in the bank.
        line.amount = currencies.shown(pending ? st.column(4).toCurrency() - line.Pendiente : line.Temporal, year);
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<PortfolioLine> pendingLines(const store::YearContext &ctx, Side side, PartyRows *party)
{
    store::YearDatabases dbs = openCartera(ctx);
    QString sql = QStringLiteral("SELECT c.Id, c.data, c.Factura, c.Ejercicio, c.Total, c.Pendiente, c.%1 "
                                 "FROM main.cartera c WHERE c.In_Out = ? AND c.Borrador = 'n'")
                      .arg(QLatin1String(sideInfo(side).partyField));
    dao::Params params {sideText(side)};
    if (party) {
        sql += QStringLiteral(" AND ") + party->condition(QStringLiteral("c"), params);
        party->readRecordThrough(dbs.db(), dbs.schema(DbFile::cartera));
    }
    sql += QStringLiteral(" ORDER BY c.data ASC, c.Id ASC");
    return readLines(ctx, dbs.db(), sql, params, true, party);
}

} // namespace

std::vector<PortfolioLine> pendingLines(const store::YearContext &ctx, Side side, std::optional<qint32> party)
{
    if (!party)
        return pendingLines(ctx, side, nullptr);
    PartyRows rows(ctx, side, *party);
    return pendingLines(ctx, side, &rows);
}

std::vector<PortfolioLine> pendingLines(const store::YearContext &ctx, Side side, PartyRows &party)
{
    return pendingLines(ctx, side, &party);
}

std::vector<QString> yearsOutOfReach(const store::YearContext &ctx, Side side)
{
    store::YearDatabases dbs = openCartera(ctx);
    dao::Statement st = dbs.db().prepare(
        QStringLiteral("SELECT DISTINCT Ejercicio FROM main.cartera WHERE In_Out = ? ORDER BY Ejercicio"));
    st.bind({sideText(side)});
    shell::YearsAway away(ctx.companyDir);
    std::vector<QString> out;
    while (st.next())
        if (const QString year = st.column(0).toString(); away(year))
            out.push_back(year);
    return out;
}

std::vector<PortfolioLine> draftLines(const store::YearContext &ctx, Side side)
{
    store::YearDatabases dbs = openCartera(ctx);
    return readLines(ctx, dbs.db(),
        QStringLiteral(
            "SELECT Id, data, Factura, Ejercicio, Temporal, Pendiente, %1 FROM main.cartera WHERE In_Out = ? AND "
            "Borrador = 's' ORDER BY data ASC, Id ASC")
            .arg(QLatin1String(sideInfo(side).partyField)),
        {sideText(side)}, false);
}

std::optional<Currency> draftTotal(const store::YearContext &ctx, Side side)
{
    store::YearDatabases dbs = openCartera(ctx);
    shell::YearCurrencies currencies(ctx);
    // The sum of the draft lines as they show: a year of the open year's
    // currency summed as it stands, one of the other's row by row, converted.
    std::optional<Currency> total;
    std::vector<QString> converted;
    {
        dao::Statement years
            = dbs.db().prepare(QStringLiteral("SELECT Ejercicio, sum(Temporal) FROM main.cartera WHERE In_Out = ? AND "
                                              "Borrador = 's' GROUP BY Ejercicio"));
        years.bind({sideText(side)});
        while (years.next()) {
            const QString year = years.column(0).toString();
            if (currencies.converts(year))
                converted.push_back(year);
            else
                total = total.value_or(Currency()) + years.column(1).toCurrency();
        }
    }
    dao::Statement rows = dbs.db().prepare(
        QStringLiteral("SELECT Temporal FROM main.cartera WHERE In_Out = ? AND Borrador = 's' AND Ejercicio = ?"));
    for (const QString &year : converted) {
        rows.bind({sideText(side), year});
        while (rows.next())
            total = total.value_or(Currency()) + currencies.shown(rows.column(0).toCurrency(), year);
        rows.reset();
    }
    return total;
}

StageResult stageRow(const store::YearContext &ctx, qint32 Id, Currency typed)
{
    StageResult r;
    store::YearDatabases dbs = openCartera(ctx);
    // The outstanding amount is read where it is written: a posting of
    // another program in between would leave an amount checked against the old one.
    dao::Transaction t(dbs.db());
    dao::Statement row = dbs.db().prepare(
        QStringLiteral("SELECT Total, Pendiente, Ejercicio, Borrador FROM main.cartera WHERE Id = ?"));
    row.bind({Id});
    if (!row.next())
        return r;
    const Currency outstanding = row.column(0).toCurrency() - row.column(1).toCurrency();
    r.year = row.column(2).toString();
    // Staged by another program since the pending list showed it: its amount stands.
    const bool staged = row.column(3).toString() == QLatin1String("s");
    row.reset();
    if (staged) {
        r.outcome = StageResult::AlreadyStaged;
        return r;
    }
    // Judged inside the transaction: a deletion moves a year aside only while it holds the portfolio.
    if (shell::YearsAway(ctx.companyDir)(r.year)) {
        r.outcome = StageResult::YearAway;
        return r;
    }
    // Typed as the pending line shows it, in the open year's currency.
    shell::YearCurrencies currencies(ctx);
    r.outstanding = currencies.shown(outstanding, r.year);
    if (typed > Currency() && typed > r.outstanding) {
        r.outcome = StageResult::AboveOutstanding;
        return r;
    }
    // The line's whole amount settles the row to the last unit of its own currency.
    r.staged = typed > Currency() && typed != r.outstanding ? currencies.inYear(typed, r.year) : outstanding;
    dbs.db().execute(
        QStringLiteral("UPDATE main.cartera SET Borrador = 's', Temporal = ? WHERE Id = ?"), {r.staged, Id});
    t.commit();
    r.outcome = StageResult::Staged;
    return r;
}

bool unstageRow(const store::YearContext &ctx, qint32 Id)
{
    store::YearDatabases dbs = openCartera(ctx);
    // In a transaction, as every write of the portfolio is: its commit notes what moved.
    dao::Transaction t(dbs.db());
    dbs.db().execute(
        QStringLiteral("UPDATE main.cartera SET Borrador = 'n', Temporal = 0 WHERE Id = ? AND Borrador = 's'"), {Id});
    const bool unstaged = dbs.db().recordsAffected() > 0;
    t.commit();
    return unstaged;
}

bool stageAll(const store::YearContext &ctx, Side side)
{
    store::YearDatabases dbs = openCartera(ctx);
    dao::Database &db = dbs.db();
    dao::Transaction t(db);
    dao::Params params {sideText(side)};
    QString awayYears;
    {
        shell::YearsAway away(ctx.companyDir);
        dao::Statement years = db.prepare(QStringLiteral(
            "SELECT DISTINCT coalesce(Ejercicio, '') FROM main.cartera WHERE Borrador = 'n' AND In_Out = ?"));
        years.bind({sideText(side)});
        while (years.next())
            if (const QString year = years.column(0).toString(); away(year)) {
                awayYears += awayYears.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
                params.emplace_back(year);
            }
    }
    // Each row's whole outstanding, also a zero or negative one.
    db.execute(
        QStringLiteral("UPDATE main.cartera SET Borrador = 's', Temporal = coalesce(Total, 0) - coalesce(Pendiente, 0) "
                       "WHERE Borrador = 'n' AND In_Out = ?%1")
            .arg(awayYears.isEmpty() ? QString()
                                     : QStringLiteral(" AND coalesce(Ejercicio, '') NOT IN (%1)").arg(awayYears)),
        params);
    const bool any = db.recordsAffected() > 0;
    t.commit();
    return any;
}

void unstageAll(const store::YearContext &ctx, Side side)
{
    store::YearDatabases dbs = openCartera(ctx);
    dao::Transaction t(dbs.db());
    dbs.db().execute(
        QStringLiteral("UPDATE main.cartera SET Borrador = 'n', Temporal = 0 WHERE In_Out = ?"), {sideText(side)});
    t.commit();
}

QString plainAmountText(Currency amount)
{
    return shell::plainNumber(amount);
}

} // namespace treasury
