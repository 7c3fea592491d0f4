#include "treasury/portfolio_overview.h"

#include "platform/dao/database.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"
#include "store/year_databases.h"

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

// The register and its key field that name a side's parties.
struct Register {
    const char16_t *table;
    const char16_t *key;
};
Register registerOf(Side side)
{
    return side == Side::Receivables ? Register {u"Clients", u"Client"} : Register {u"Proveidors", u"proveidor"};
}

QString formula(const char *name, const QString &value)
{
    return QLatin1String(name) + QLatin1String("= '") + value + QLatin1Char('\'');
}

} // namespace

std::vector<OverviewLine> overviewLines(
    const store::YearContext &ctx, Side side, std::optional<qint32> party, OverviewOrder order)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera, DbFile::gest});
    const Register reg = registerOf(side);
    const QString partyField = QLatin1String(sideInfo(side).partyField);
    // One name per row, the register's first, as a lookup by number gives it.
    QString sql = QStringLiteral("SELECT c.Id, c.data, c.Vencimiento, "
                                 "(SELECT r.nom FROM %1 r WHERE r.%2 = c.%3 LIMIT 1), "
                                 "c.Factura, c.Total, c.Pendiente, c.%3 FROM %4 c WHERE c.In_Out = ?")
                      .arg(dbs.table(DbFile::gest, reg.table), QString::fromUtf16(reg.key), partyField,
                          dbs.table(DbFile::cartera, u"cartera"));
    dao::Params params {sideText(side)};
    if (party) {
        sql += QStringLiteral(" AND c.%1 = ?").arg(partyField);
        params.emplace_back(*party);
    }
    sql += order == OverviewOrder::Date ? QStringLiteral(" ORDER BY c.data ASC, c.Id ASC")
                                        : QStringLiteral(" ORDER BY c.Vencimiento ASC, c.Id ASC");
    std::vector<OverviewLine> out;
    // Room for every row at once: growing a large list copies it to fresh memory again and again.
    {
        QString count = QStringLiteral("SELECT count(*) FROM %1 c WHERE c.In_Out = ?")
                            .arg(dbs.table(DbFile::cartera, u"cartera"));
        if (party)
            count += QStringLiteral(" AND c.%1 = ?").arg(partyField);
        out.reserve(static_cast<std::size_t>(dbs.db().scalar(count, params).toLong()));
    }
    dao::Statement st = dbs.db().prepare(sql);
    st.bind(params);
    // A party's name read once and shared by its rows: one client may hold them all.
    std::unordered_map<qint64, QString> names;
    while (st.next()) {
        OverviewLine l;
        l.Id = static_cast<qint32>(st.column(0).toLong());
        l.data = st.column(1).toDate();
        l.Vencimiento = st.column(2).toDate();
        if (const dao::Value rowParty = st.column(7); rowParty.isNull()) {
            l.name = st.column(3).toString();
        } else {
            auto name = names.find(rowParty.toLong());
            if (name == names.end())
                name = names.emplace(rowParty.toLong(), st.column(3).toString()).first;
            l.name = name->second;
        }
        l.Factura = st.column(4).toString();
        l.Total = st.column(5).toCurrency();
        l.Pendiente = st.column(6).toCurrency();
        out.push_back(std::move(l));
    }
    return out;
}

PortfolioTotals portfolioTotals(const store::YearContext &ctx)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera});
    const auto outstanding = [&](Side side) -> std::optional<Currency> {
        dao::Statement st
            = dbs.db().prepare(QStringLiteral("SELECT sum(Total), sum(Pendiente) FROM main.cartera WHERE In_Out = ?"));
        st.bind({sideText(side)});
        if (!st.next() || st.column(0).isNull())
            return std::nullopt;
        return st.column(0).toCurrency() - st.column(1).toCurrency();
    };
    return {outstanding(Side::Receivables), outstanding(Side::Payables)};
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

bool removeReceipt(const store::YearContext &ctx, qint32 Id)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera});
    dbs.db().execute(QStringLiteral("DELETE FROM main.cartera WHERE Id = ?"), {Id});
    return dbs.db().recordsAffected() > 0;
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
