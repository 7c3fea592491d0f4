#include "treasury/portfolio_overview.h"

#include "platform/dao/database.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"
#include "store/closes_moved.h"
#include "store/year_databases.h"
#include "years/carry.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"
#include "years/year_parties.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

namespace treasury {

namespace {

using store::DbFile;
using strings::str;
using text::Currency;

QString sideText(Side side)
{
    return QLatin1String(sideInfo(side).In_Out);
}

QString formula(const char *name, const QString &value)
{
    return QLatin1String(name) + QLatin1String("= '") + value + QLatin1Char('\'');
}

} // namespace

std::vector<OverviewLine> overviewLines(
    const store::YearContext &ctx, Side side, std::optional<qint32> party, OverviewOrder order)
{
    if (!party)
        return overviewLines(ctx, side, nullptr, order);
    PartyRows rows(ctx, side, *party);
    return overviewLines(ctx, side, &rows, order);
}

namespace {

// The side's rows read on dbs (cartera and gest attached), the years their
// rows carry, each once (the open year's where one carries it as it
// stands), and what the rows listed owe, each year's in its own currency.
struct LinesRead {
    std::vector<OverviewLine> lines;
    std::vector<QString> years;
    std::map<QString, Currency> owedByYear;
};

LinesRead readLines(store::YearDatabases &dbs, const store::YearContext &ctx, Side side, PartyRows *party,
    OverviewOrder order, shell::YearCurrencies &currencies)
{
    const QString partyField = QLatin1String(sideInfo(side).partyField);
    const QString openYear = ctx.year();
    // A row of the open year reads no year: one text less a row. A row
    // without one reads it empty, and is the open year's too.
    QString sql = QStringLiteral("SELECT c.Id, c.data, c.Vencimiento, c.Factura, c.Total, c.Pendiente, c.%1, "
                                 "CASE WHEN c.Ejercicio = ?1 COLLATE BINARY THEN NULL ELSE coalesce(c.Ejercicio, '') "
                                 "END FROM %2 c WHERE c.In_Out = ?2")
                      .arg(partyField, dbs.table(DbFile::cartera, u"cartera"));
    dao::Params params {openYear, sideText(side)};
    // One pass over the side: the party's rows of other years are told
    // apart as they come, never by a scan of their own.
    if (party) {
        sql += QStringLiteral(" AND ") + party->condition(QStringLiteral("c"), params);
        party->readRecordThrough(dbs.db(), dbs.schema(DbFile::cartera));
    }
    sql += order == OverviewOrder::Date ? QStringLiteral(" ORDER BY c.data ASC, c.Id ASC")
                                        : QStringLiteral(" ORDER BY c.Vencimiento ASC, c.Id ASC");
    LinesRead out;
    std::vector<OverviewLine> &lines = out.lines;
    // Room for every row at once: growing a large list copies it to fresh
    // memory again and again. The table's rows, counted without reading
    // them, are as many as the list can hold.
    lines.reserve(static_cast<std::size_t>(
        dbs.db()
            .scalar(QStringLiteral("SELECT count(*) FROM %1").arg(dbs.table(DbFile::cartera, u"cartera")))
            .toLong()));
    dao::Statement st = dbs.db().prepare(sql);
    st.bind(params);
    shell::YearParties names(ctx, partyKind(side));
    names.readRecordThrough(dbs.db(), dbs.schema(DbFile::cartera));
    // The open year's register from the file open here. One that cannot be
    // read there is left to YearParties, which reads it as it reads every
    // year's and names the rows by number and year where it cannot either.
    try {
        names.setRegister(openYear,
            shell::YearParties::readRegister(dbs.db(),
                dbs.table(DbFile::gest, side == Side::Receivables ? u"Clients" : u"Proveidors"), partyKind(side)));
    } catch (const dao::Error &) {
    }
    bool openYearSeen = false;
    QString lastYear, owedYear;
    Currency *owedHere = nullptr;
    while (st.next()) {
        const dao::Value rowYear = st.column(7);
        QString year = openYear;
        if (rowYear.isNull()) {
            openYearSeen = true;
        } else if (QString text = rowYear.toString(); !text.isEmpty()) {
            // Rows come by date: a year is mostly the one of the row before.
            if (text != lastYear) {
                if (std::find(out.years.begin(), out.years.end(), text) == out.years.end())
                    out.years.push_back(text);
                lastYear = text;
            }
            year = std::move(text);
        }
        const dao::Value rowParty = st.column(6);
        if (party && !party->keeps(year, rowParty.toLong()))
            continue;
        OverviewLine &l = lines.emplace_back();
        l.Id = static_cast<qint32>(st.column(0).toLong());
        l.data = st.column(1).toDate();
        l.Vencimiento = st.column(2).toDate();
        // No party: no name.
        if (!rowParty.isNull())
            l.name = names.nameOf(year, rowParty.toLong());
        l.Factura = st.column(3).toString();
        const Currency Total = st.column(4).toCurrency(), Pendiente = st.column(5).toCurrency();
        l.Total = currencies.shown(Total, year);
        l.Pendiente = currencies.shown(Pendiente, year);
        // Rows come by date: a year is mostly the one of the row before.
        if (!owedHere || year != owedYear) {
            owedHere = &out.owedByYear[year];
            owedYear = year;
        }
        *owedHere += Total - Pendiente;
    }
    if (openYearSeen)
        out.years.push_back(openYear);
    return out;
}

// The outstanding of a side's rows of every year as listed: each year's
// sum converted once (shell::owedOver), as portfolioSums() takes it.
std::optional<Currency> outstandingOf(const LinesRead &rows, shell::YearCurrencies &currencies)
{
    if (rows.lines.empty())
        return std::nullopt;
    return shell::owedOver(rows.owedByYear, currencies);
}

std::optional<Currency> outstanding(dao::Database &db, Side side, shell::YearCurrencies &currencies)
{
    const shell::PortfolioSums sums = shell::portfolioSums(
        db, QStringLiteral("main.cartera"), QStringLiteral("In_Out = ?"), {sideText(side)}, currencies);
    if (sums.rows == 0)
        return std::nullopt;
    return sums.owed;
}

} // namespace

std::vector<OverviewLine> overviewLines(const store::YearContext &ctx, Side side, PartyRows *party, OverviewOrder order)
{
    // The register is attached so that a year without it fails here, as one
    // without its portfolio does; the rows' names come from the registers
    // read whole once (shell::YearParties), the open year's as another's.
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera, DbFile::gest});
    // Every year's rows in one list, each amount in the open year's currency.
    shell::YearCurrencies currencies(ctx);
    return readLines(dbs, ctx, side, party, order, currencies).lines;
}

OverviewFill readOverview(const store::YearContext &ctx, Side side, PartyRows *party, OverviewOrder order, bool lists)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera, DbFile::gest});
    dao::Database &db = dbs.db();
    // One moment for everything shown: the totals are those of the rows listed.
    dao::ReadTransaction read(db);
    OverviewFill out;
    if (lists) {
        out.clients = shell::clientItems(db, dbs.table(DbFile::gest, u"Clients"), shell::NameCase::Upper);
        out.suppliers = shell::supplierItems(db, dbs.table(DbFile::gest, u"Proveidors"), shell::NameCase::Upper);
    }
    shell::YearCurrencies currencies(ctx);
    LinesRead rows = readLines(dbs, ctx, side, party, order, currencies);
    // A party's rows are not the side's: both sides are summed over the portfolio.
    const std::optional<Currency> sideTotal
        = party ? outstanding(db, side, currencies) : outstandingOf(rows, currencies);
    out.lines = std::move(rows.lines);
    const Side other = side == Side::Receivables ? Side::Payables : Side::Receivables;
    const std::optional<Currency> otherTotal = outstanding(db, other, currencies);
    out.totals.toCollect = side == Side::Receivables ? sideTotal : otherTotal;
    out.totals.toPay = side == Side::Receivables ? otherTotal : sideTotal;
    read.end();
    if (!party) {
        // The years the rows carry, looked at once each.
        std::sort(rows.years.begin(), rows.years.end());
        shell::YearsAway away(ctx.companyDir);
        for (const QString &year : rows.years)
            if (away(year))
                out.away.push_back(year);
    }
    return out;
}

PortfolioTotals portfolioTotals(const store::YearContext &ctx)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera});
    shell::YearCurrencies currencies(ctx);
    return {outstanding(dbs.db(), Side::Receivables, currencies), outstanding(dbs.db(), Side::Payables, currencies)};
}

TotalsTexts totalsTexts(const PortfolioTotals &totals)
{
    TotalsTexts t;
    // A side without rows shows its zero as every other amount shows one.
    t.toCollect = shell::Format_Import(totals.toCollect.value_or(Currency()));
    t.toPay = shell::Format_Import(totals.toPay.value_or(Currency()));
    // The net of the two totals as shown, so it agrees with them in a peseta year too.
    t.net = shell::Format_Import(shell::amountOrZero(t.toCollect) - shell::amountOrZero(t.toPay));
    return t;
}

RemovalResult removeReceipt(const store::YearContext &ctx, Side side, qint32 Id)
{
    RemovalResult r;
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera});
    dao::Database &db = dbs.db();
    // The row's side and year are read where it is deleted: a deletion moves
    // a year aside only while it holds the portfolio, which this holds now.
    // The same read asks the record whether a year is still to be reckoned
    // since its pair was away: that is done first, outside this
    // transaction, and the row read again after it.
    std::optional<dao::Transaction> t(std::in_place, db);
    dao::Statement row = db.prepare(QStringLiteral("SELECT Ejercicio, %1 FROM main.cartera WHERE Id = ? AND In_Out = ?")
                                        .arg(store::yearsToReckonAsked(db, dbs.schema(DbFile::cartera))));
    row.bind({Id, sideText(side)});
    if (!row.next())
        return r;
    if (row.column(1).toBool()) {
        row.reset();
        t.reset();
        shell::reckonYearsBack(ctx.companyDir);
        t.emplace(db);
        row.bind({Id, sideText(side)});
        if (!row.next())
            return r;
    }
    r.year = row.column(0).toString();
    row.reset();
    if (shell::YearsAway(ctx.companyDir)(r.year)) {
        r.outcome = RemovalResult::YearAway;
        return r;
    }
    db.execute(QStringLiteral("DELETE FROM main.cartera WHERE Id = ?"), {Id});
    t->commit();
    r.outcome = RemovalResult::Removed;
    return r;
}

std::optional<QString> yearOutOfReach(const store::YearContext &ctx, Side side, qint32 Id)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera});
    const dao::Value year = dbs.db().scalar(
        QStringLiteral("SELECT Ejercicio FROM main.cartera WHERE Id = ? AND In_Out = ?"), {Id, sideText(side)});
    if (year.isNull() || !shell::YearsAway(ctx.companyDir)(year.toString()))
        return std::nullopt;
    return year.toString();
}

QString listingTemplate(Side side, bool grouped)
{
    return QStringLiteral("teso_") + (side == Side::Receivables ? QStringLiteral("cli") : QStringLiteral("pro"))
        + (grouped ? QStringLiteral("_3") : QStringLiteral("_2"));
}

QString listingSideName(Side side)
{
    return str(side == Side::Receivables ? 6688 : 6689);
}

QString listingQuestion(Side side)
{
    return str(6687) + listingSideName(side);
}

void prepareListingTemplate(report::Crystal &control, const PortfolioListing &listing)
{
    control.setReportFileName(listingTemplate(listing.side, listing.grouped));
    control.setFormula(
        1, formula("lbl_titulo", str(OverviewTitle) + QStringLiteral(": ") + listingSideName(listing.side)));
}

void prepareListingData(report::Crystal &control, const store::YearContext &ctx, const PortfolioListing &listing)
{
    // The listing's rows as the overview shows them: each amount in the open
    // year's currency, each party named from its own year's register.
    auto currencies = std::make_shared<shell::YearCurrencies>(ctx);
    control.setFunction(QStringLiteral("importe"), 2, [currencies](const std::vector<dao::Value> &a) {
        return dao::Value(currencies->shown(a[0].toCurrency(), a[1].toString()));
    });
    // The open year's rows are named by the template from the open year's
    // register; another year's here, or by number and year where that
    // year's register cannot be read.
    auto names = std::make_shared<shell::YearParties>(ctx, partyKind(listing.side));
    // Who is who read before the listing's query holds the portfolio.
    names->readRecordNow();
    control.setFunction(QStringLiteral("nombre"), 2, [names](const std::vector<dao::Value> &a) {
        const QString year = a[0].toString();
        if (a[1].isNull() || year.isEmpty() || year == names->openYear())
            return dao::Value();
        return dao::Value(names->nameOf(year, a[1].toLong()));
    });
    // A grouped listing gathers each party's rows of every year under the
    // open year's number for it; a row nobody of the open year is has none,
    // and is grouped apart under its party as its year names it, number and
    // year told.
    control.setFunction(QStringLiteral("titular"), 2, [names](const std::vector<dao::Value> &a) {
        if (a[1].isNull())
            return dao::Value();
        const std::optional<qint64> owner = names->ownerOf(a[0].toString(), a[1].toLong());
        return owner ? dao::Value(*owner) : dao::Value();
    });
    control.setFunction(QStringLiteral("ajeno"), 2, [names](const std::vector<dao::Value> &a) {
        if (a[1].isNull() || names->ownerOf(a[0].toString(), a[1].toLong()))
            return dao::Value();
        return dao::Value(names->toldName(a[0].toString(), a[1].toLong()));
    });
    control.setDataFile(0, store::dbFilePath(ctx, DbFile::cartera));
    control.setDataFile(1, store::dbFilePath(ctx, DbFile::gest));
    control.setFormula(0, formula("Nom", listing.NomEmpresa));
    control.setFormula(2, formula("lbl_fecha", listing.today.toDisplay()));
    control.setFormula(6, formula("lbl_tit_ordre", str(6117).toUpper()));
    control.setFormula(7, formula("lbl_tit_fecha", str(6118)));
    control.setFormula(8, formula("lbl_tit_razon_social", str(6511)));
    control.setFormula(9, QStringLiteral("lbl_tipo= 'FACTURA'"));
    control.setFormula(10, formula("lbl_pagado", str(6691).toUpper()));
    control.setFormula(11, formula("lbl_pagina", str(6113)));
    control.setFormula(12, formula("lbl_saldoneto", str(6694)));
    control.setFormula(13, formula("lbl_acuenta", str(6693)));
    control.setFormula(15, formula("lbl_res_tit", str(6913)));
    control.setFormula(16, formula("lbl_tit_vencimiento", str(6998).toUpper()));
    control.setSortField(0,
        listing.order == OverviewOrder::Date ? QStringLiteral("+{cartera.data}")
                                             : QStringLiteral("+{cartera.vencimiento}"));
}

} // namespace treasury
