/*
 * Supplies the disbursements query with its SQL pieces, its grid columns, its payee list, the
 * deletion of an entry and the set-up of its printed list. The statement and the search
 * description are built once and handed out by reference, while the payee list and the deletion
 * open the year's files anew at each call. Printing only prepares the report control: running it
 * is left to the caller.
 */
#include "queries/disbursements_query.h"

#include "platform/dao/database.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "store/year_databases.h"

namespace queries {

using store::DbFile;
using strings::str;

// The two case columns split TOTAL by kind: a row of Tipus 'S' with TOTAL 50 gives Provision 0 and
// Suplido 50, so each column can be summed on its own. Each order clause but the empty first one
// ends in Ordre, which settles ties between rows.
const StatementParts &disbursementStatement()
{
    // A lambda builds the value because one flag is set after the braces; the static keeps it for
    // the whole run, so the returned reference stays valid.
    static const StatementParts params = [] {
        StatementParts p {
            QStringLiteral("select *, case when Tipus = 'P' then TOTAL else 0 end as Provision, "
                           "case when Tipus = 'S' then TOTAL else 0 end as Suplido from Suplidos "),
            QStringLiteral("NomProveidor"),
            QStringLiteral("Tipus"),
            QStringLiteral("data"),
            QStringLiteral("total"),
            {
                QString(), // no option for the entry number: no sort clause
                QStringLiteral(" order by data asc, Ordre asc"),
                QStringLiteral(" order by nomtipus asc, data asc, Ordre asc"),
                QStringLiteral(" order by nomproveidor asc, data asc, Ordre asc"),
                QStringLiteral(" order by total asc, data asc, Ordre asc"),
            },
        };
        p.accountFirstLetter = true;
        return p;
    }();
    return params;
}

const SearchSource &disbursementSearch()
{
    static const SearchSource params {
        DbFile::Supl,
        disbursementStatement(),
        {
            {QStringLiteral("Ordre"), ColumnKind::Plain},
            {QStringLiteral("Data"), ColumnKind::Date},
            {QStringLiteral("NomProveidor"), ColumnKind::Plain},
            {QStringLiteral("NomTipus"), ColumnKind::Plain},
            {QStringLiteral("Descripcio"), ColumnKind::Plain},
            {QStringLiteral("Total"), ColumnKind::Amount},
        },
        QStringLiteral("Total"),
    };
    return params;
}

std::vector<shell::ListItem> disbursementParties(const store::YearContext &ctx)
{
    std::vector<shell::ListItem> out;
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, DbFile::Supl));
    dao::Statement st = db.prepare(QStringLiteral(
        "select distinct Proveidor, NomProveidor from Suplidos order by NomProveidor asc, Proveidor asc"));
    while (st.next())
        out.push_back({st.column(0).toInt(), st.column(1).toString()});
    return out;
}

QStringList disbursementTypeNames()
{
    return {str(6501).toUpper(), str(6502).toUpper()};
}

void deleteDisbursement(const store::YearContext &ctx, qint32 ordre)
{
    // Its movement goes from its party's close: the company notes it in the same commit.
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::Supl}, {DbFile::tesorer, DbFile::cartera});
    dao::Database &db = dbs.db();
    dao::Transaction t(db);
    db.execute(QStringLiteral("delete from %1 where Ordre = ?").arg(dbs.table(DbFile::Supl, u"Suplidos")), {ordre});
    // Without tesorer.mdb there are no movements to delete. The test on 0 matters for ordre 0:
    // movements with Supl 0 would match the first condition, and the second keeps them.
    if (dbs.has(DbFile::tesorer))
        db.execute(QStringLiteral("delete from %1 where Supl = ? and Supl <> 0")
                       .arg(dbs.table(DbFile::tesorer, u"movimientos")),
            {ordre});
    t.commit();
}

namespace {

// Gives the text of one report formula: "Nom" and "Acme" become Nom= 'Acme'.
QString formula(const char *name, const QString &value)
{
    return QLatin1String(name) + QLatin1String("= '") + value + QLatin1Char('\'');
}

} // namespace

// The formula numbers are not consecutive: 3 to 5 and 10 are not set here.
void prepareDisbursementList(
    report::Crystal &control, const store::YearContext &ctx, const DisbursementListPrint &print)
{
    control.setReportFileName(QStringLiteral("llissupl"));
    control.setDataFile(0, store::dbFilePath(ctx, DbFile::Supl));
    control.setFormula(0, formula("Nom", print.NomEmpresa));
    control.setFormula(1, formula("lbl_titulo", str(6516)));
    control.setFormula(2, formula("lbl_fecha", print.today.toDisplay()));
    control.setFormula(6, formula("lbl_tit_ordre", str(6117).toUpper()));
    control.setFormula(7, formula("lbl_tit_fecha", str(6118)));
    control.setFormula(8, formula("lbl_tit_razon_social", str(6511)));
    control.setFormula(9, formula("lbl_tipo", str(6515)));
    control.setFormula(11, formula("lbl_pagina", str(6113)));
    // The two amount headings: the first word of each type name, so each language has its own.
    control.setFormula(12, formula("lbl_bar_provision", str(6502).section(QLatin1Char(' '), 0, 0).toUpper()));
    control.setFormula(13, formula("lbl_bar_suplido", str(6501).toUpper()));
}

} // namespace queries
