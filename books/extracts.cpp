/*
 * Prepares the four extracts: expenses, income, suppliers and customers. For each request it
 * redefines the stored query SelFras over the issued or received invoices, then chooses the
 * template, the data file and the captions for the report control. Supplier and customer extracts
 * can be narrowed to one party and, when the year has its treasury active, printed as a ledger
 * from another database. That ledger decision is made in printsLedger alone, so that template,
 * data file and captions agree.
 */
#include "books/extracts.h"

#include "books/book_formulas.h"

#include "platform/dao/database.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "store/year_databases.h"

namespace books {

using store::DbFile;
using strings::str;

namespace {

// The query is a stored definition and takes no bound value: the party is a
// number, written by the program.
QString partyFilter(const char *field, Party party)
{
    // With no party the filter is empty and the query covers all invoices. Party 12 on the field
    // client gives " where client=12"; the leading space parts it from the table name it is
    // appended to. A party holding 0 is still a party and filters on 0.
    return party ? QStringLiteral(" where %1=%2").arg(QLatin1String(field)).arg(*party) : QString();
}

void defineSelFras(const store::YearContext &year, DbFile file, const QString &statement)
{
    dao::Database db = dao::Database::open(store::dbFilePath(year, file));
    // Delete and create succeed or fail together, so an error in between does not leave the file
    // without the query its reports read.
    dao::Transaction t(db);
    db.deleteQueryDef(QStringLiteral("SelFras"));
    db.createQueryDef(QStringLiteral("SelFras"), statement);
    t.commit();
}

bool isParty(ExtractKind kind)
{
    // These two kinds alone take a chosen party and can print as a ledger; expenses and income
    // ignore both settings.
    return kind == ExtractKind::Clients || kind == ExtractKind::Suppliers;
}

// Sets the captions for three layouts: the supplier invoice list, the customer invoice list and
// the ledger, which both sides share. The first six slots are common. From slot 6 on, the same
// number carries different formulas in each layout, so a caption added to one branch does not
// reach the others.
void partyFormulas(report::Crystal &control, const BookYear &year, const ExtractRequest &request, bool ledger,
    const std::function<void(int)> &step)
{
    const bool clients = request.kind == ExtractKind::Clients;
    control.setFormula(0, labelFormula("Nom= '", year.NomEmpresa));
    control.setFormula(1, labelFormula("lbl_titulo= '", str(6124)));
    // Customers and suppliers print the ledger on the same template, so this heading is what tells
    // the two apart.
    control.setFormula(2, labelFormula("lbl_titulo_gral= '", str(clients ? 6133 : 6128)));
    control.setFormula(3, labelFormula("lbl_fecha= '", request.printDate.toDisplay()));
    control.setFormula(4, labelFormula("lbl_tit_orden= '", str(6117)));
    control.setFormula(5, labelFormula("lbl_tit_fecha= '", str(6118)));
    step(60);
    if (!clients && !ledger) {
        // The supplier invoice list has captions of its own.
        control.setFormula(6, labelFormula("lbl_tit_descripcion= '", str(6120)));
        control.setFormula(7, labelFormula("lbl_naturaleza= '", str(6129)));
        control.setFormula(8, labelFormula("lbl_tit_grupo_gasto= '", str(6130)));
        control.setFormula(9, labelFormula("lbl_tit_num_facturas= '", str(6122)));
        control.setFormula(10, labelFormula("lbl_tit_facturas= '", str(6121)));
        control.setFormula(11, labelFormula("lbl_pagina= '", str(6113)));
        control.setFormula(12, labelFormula("lbl_total_neto= '", str(6637)));
        control.setFormula(13, labelFormula("lbl_total_facturas= '", str(6638)));
        control.setFormula(14, labelFormula("lbl_neto= '", str(6639)));
    } else {
        control.setFormula(6, labelFormula("lbl_tit_naturalesa= '", str(6129)));
        control.setFormula(7, labelFormula("lbl_tit_facturas= '", str(6121)));
        control.setFormula(8, labelFormula("lbl_tit_num_facturas= '", str(6122)));
        control.setFormula(9, labelFormula("lbl_pagina= '", str(6113)));
        if (ledger) {
            control.setFormula(10, labelFormula("lbl_debe= '", str(6911)));
            control.setFormula(11, labelFormula("lbl_haber= '", str(6912)));
            control.setFormula(12, labelFormula("lbl_documento= '", str(6199)));
        } else {
            // The caption of the net amount the client's invoice list shows.
            control.setFormula(10, labelFormula("lbl_net= '", str(6980)));
            control.setFormula(11, labelFormula("lbl_bar_num_factura= '", str(6194)));
        }
    }
    step(75);
}

// The expense extract has a single layout, so its captions need no branches. The names belong to
// its own template: the order caption is lbl_tit_ordre here but lbl_tit_orden in the other
// extracts, and one cannot stand in for the other.
void expensesFormulas(report::Crystal &control, const BookYear &year, const ExtractRequest &request)
{
    control.setFormula(0, labelFormula("Nom= '", year.NomEmpresa));
    control.setFormula(1, labelFormula("lbl_titulo= '", str(6115)));
    control.setFormula(2, labelFormula("lbl_titulo_gral= '", str(6116)));
    control.setFormula(3, labelFormula("lbl_fecha= '", request.printDate.toDisplay()));
    control.setFormula(4, labelFormula("lbl_tit_ordre= '", str(6117)));
    control.setFormula(5, labelFormula("lbl_tit_fecha= '", str(6118)));
    control.setFormula(6, labelFormula("lbl_tit_proveedor= '", str(6119)));
    control.setFormula(7, labelFormula("lbl_tit_descripcion= '", str(6120)));
    control.setFormula(8, labelFormula("lbl_tit_facturas= '", str(6121)));
    control.setFormula(9, labelFormula("lbl_tit_num_facturas= '", str(6122)));
    control.setFormula(10, labelFormula("lbl_pagina= '", str(6113)));
    control.setFormula(11, labelFormula("lbl_total_neto= '", str(6637)));
    control.setFormula(12, labelFormula("lbl_total_facturas= '", str(6638)));
    control.setFormula(13, labelFormula("lbl_neto= '", str(6639)));
}

void incomeFormulas(report::Crystal &control, const BookYear &year, const ExtractRequest &request)
{
    control.setFormula(0, labelFormula("Nom= '", year.NomEmpresa));
    control.setFormula(1, labelFormula("lbl_titulo= '", str(6124)));
    control.setFormula(2, labelFormula("lbl_titulo_gral= '", str(6125)));
    control.setFormula(3, labelFormula("lbl_fecha= '", request.printDate.toDisplay()));
    control.setFormula(4, labelFormula("lbl_tit_orden= '", str(6117)));
    control.setFormula(5, labelFormula("lbl_tit_fecha= '", str(6118)));
    control.setFormula(6, labelFormula("lbl_tit_cliente= '", str(6126)));
    control.setFormula(7, labelFormula("lbl_tit_facturas= '", str(6121)));
    control.setFormula(8, labelFormula("lbl_tit_num_facturas= '", str(6122)));
    control.setFormula(9, labelFormula("lbl_net= '", str(6980)));
    control.setFormula(10, labelFormula("lbl_total_net= '", str(6981)));
    // Both totals show string 6981 but are separate formulas of the template, so each needs its
    // own slot.
    control.setFormula(11, labelFormula("lbl_total_neto_grup= '", str(6981)));
    control.setFormula(12, labelFormula("lbl_bar_num_factura= '", str(6194)));
}

} // namespace

QString selFrasClientStatement(Party party)
{
    // Neto is worked back from the invoice total: the tax withheld is added again and the VAT and
    // RE amounts are taken off. With TOTAL 106, Retencio 15 and Iva1 21 it is 106 + 15 - 21 = 100.
    // Each coalesce turns an empty column into 0, as a single null would make the whole sum null.
    return QStringLiteral("select *, coalesce(TOTAL, 0) + coalesce(Retencio, 0) - coalesce(Iva1, 0) - "
                          "coalesce(Iva2, 0) - coalesce(Iva3, 0) - coalesce(RE1, 0) - coalesce(RE2, 0) - "
                          "coalesce(RE3, 0) as Neto from frasOUT")
        + partyFilter("client", party);
}

QString selFrasProveidorStatement(Party party)
{
    // Received invoices have a fourth VAT column and no RE columns in the sum. With TOTAL 121 and
    // Iva1 21, and the rest empty, Neto is 100.
    return QStringLiteral("select *, coalesce(TOTAL, 0) + coalesce(Retencio, 0) - coalesce(Iva1, 0) - "
                          "coalesce(Iva2, 0) - coalesce(Iva3, 0) - coalesce(Iva4, 0) as Neto from frasIN")
        + partyFilter("proveidor", party);
}

void CREA_SelFras_Client(const store::YearContext &year, Party party)
{
    defineSelFras(year, DbFile::FrasOUT, selFrasClientStatement(party));
}

void CREA_SelFras_Proveidor(const store::YearContext &year, Party party)
{
    defineSelFras(year, DbFile::FrasIN, selFrasProveidorStatement(party));
}

bool printsLedger(const BookYear &year, const ExtractRequest &request)
{
    // All three conditions must hold. A customer extract that asks for the ledger in a year
    // without active treasury falls back to the invoice list, with no message from here.
    return isParty(request.kind) && request.ledger && year.year.TresoreriaActiva;
}

QString extractTemplate(const BookYear &year, const ExtractRequest &request)
{
    switch (request.kind) {
    case ExtractKind::Expenses:
        return QStringLiteral("majordes.rpt");
    case ExtractKind::Income:
        return QStringLiteral("majorven.rpt");
    case ExtractKind::Suppliers:
        return printsLedger(year, request) ? QStringLiteral("majorcl2.rpt") : QStringLiteral("majorpro.rpt");
    case ExtractKind::Clients:
        return printsLedger(year, request) ? QStringLiteral("majorcl2.rpt") : QStringLiteral("majorcli.rpt");
    }
    // Reached just for a value outside the enumeration; the name is then empty.
    return {};
}

int extractTitle(ExtractKind kind)
{
    switch (kind) {
    case ExtractKind::Expenses:
        return 6114;
    case ExtractKind::Income:
        return 6123;
    case ExtractKind::Suppliers:
        return 6127;
    case ExtractKind::Clients:
        return 6132;
    }
    return 0;
}

// The order matters: the data are prepared first, then the control is set. An error while
// preparing the data therefore leaves the control as it was. Progress runs 40, 60, 75 for each
// kind.
void prepareExtract(report::Crystal &control, const BookYear &year, const ExtractRequest &request,
    const std::function<void(int)> &progress)
{
    const auto step = [&](int value) {
        if (progress)
            progress(value);
    };
    const bool clientsSide = request.kind == ExtractKind::Clients || request.kind == ExtractKind::Income;
    // The income and expense extracts cover every invoice, whatever party is chosen.
    const Party party = isParty(request.kind) ? request.party : std::nullopt;
    // This depends on the treasury, not on request.ledger, so it also runs when the invoice list
    // is printed. Without active treasury printsLedger is false too, and no ledger is read.
    if (isParty(request.kind) && year.year.TresoreriaActiva) {
        if (clientsSide)
            OMPLE_MAJOR_Clients(year.year, year.Exercici.toInt(), party);
        else
            OMPLE_MAJOR_Proveidors(year.year, year.Exercici.toInt(), party);
    }
    // Customers and income share the SelFras of the issued invoices, suppliers and expenses that
    // of the received ones. The definition stays in the file between runs, so it must be written
    // again each time, or an income extract could show just the party of the last customer
    // extract.
    if (clientsSide)
        CREA_SelFras_Client(year.year, party);
    else
        CREA_SelFras_Proveidor(year.year, party);
    step(40);
    const bool ledger = printsLedger(year, request);
    control.setReportFileName(extractTemplate(year, request));
    // The ledger test comes before the side: a ledger reads tesorer for customers and suppliers
    // alike, and the side picks the invoice file for the other reports.
    control.setDataFile(0,
        store::dbFilePath(year.year,
            ledger            ? DbFile::tesorer
                : clientsSide ? DbFile::FrasOUT
                              : DbFile::FrasIN));
    switch (request.kind) {
    case ExtractKind::Expenses:
        step(60);
        expensesFormulas(control, year, request);
        step(75);
        break;
    case ExtractKind::Income:
        step(60);
        incomeFormulas(control, year, request);
        step(75);
        break;
    case ExtractKind::Suppliers:
    case ExtractKind::Clients:
        // This call reports steps 60 and 75 itself, which is why they are not repeated here.
        partyFormulas(control, year, request, ledger, step);
        break;
    }
}

} // namespace books
