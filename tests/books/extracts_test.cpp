// The extracts: which template and data file each choice prints, what it
// rebuilds (SelFras with or without a party, the ledger), its formulas, and
// the laid-out pages of a ledger and of the expenses by account.
#include "books/extracts.h"

#include "books_fixture.h"

#include "platform/forms/form_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace bookstest;
using books::ExtractKind;
using books::ExtractRequest;
using text::Date;

namespace {

// Runs each kind of extract over a small 2024 company and checks what it rebuilds and what it
// prints. The fixture creates two customers and a supplier, sale and purchase add invoices with
// fixed amounts, and prepare builds a request and hands it to prepareExtract. Results are then
// read from two places: the year's databases, through count, and the report control, through its
// formulas and layout. Database checks must follow prepare, as that call remakes SelFras and, for
// some choices, the ledger table mayor.
class Extracts : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.year = QStringLiteral("2024");
        // Gives the company its treasury, whose tesorer.mdb holds the ledger. The template test
        // later switches the active flag case by case in the year context.
        o.treasury = true;
        return o;
    }
    void SetUp() override
    {
        forms::test::ensureApplication();
        CompanyTest::SetUp();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        year.year = testCompany.yearContext();
        year.Exercici = QStringLiteral("2024");
        year.NomEmpresa = QStringLiteral("Ferretería Peña");
        // The order matters: Ana is added first and prints as party 1, Bea as party 2. Ana's
        // opening balance of 50 makes her running balance differ from her invoice total.
        ana = customer("Ana", "50");
        bea = customer("Bea", "0");
        sum = supplier("Suministros", "0");
    }
    // Returns the number of the new customer, which the tests use both as the invoice's Client and
    // as the party of an extract.
    qint32 customer(const char *name, const char *balance)
    {
        testsupport::Customer c;
        c.nom = QString::fromUtf8(name);
        c.saldo = eur(balance);
        return testsupport::addCustomer(testCompany.yearDir(), c);
    }
    qint32 supplier(const char *name, const char *balance)
    {
        testsupport::Supplier s;
        s.nom = QString::fromUtf8(name);
        s.saldo = eur(balance);
        return testsupport::addSupplier(testCompany.yearDir(), s);
    }
    // An invoice of 121: 100 at 21 %.
    void sale(qint32 client, const char *name, Date date, const char *number)
    {
        testsupport::IssuedInvoice f;
        f.Client = client;
        f.NomClient = QString::fromUtf8(name);
        f.data = date;
        f.Descripcio = QString::fromUtf8(number);
        // Base, VAT rate, VAT amount, then surcharge rate and amount, the last two left empty: 100
        // + 21 = 121.
        f.rates[0] = {eur("100"), eur("21"), eur("21"), {}, {}};
        testsupport::addIssuedInvoice(testCompany.yearDir(), f);
    }
    // 100 at 21 % less 15 % withholding: 106 paid, 100 net.
    void purchase(qint32 supplier, Date date, const char *number, qint32 grup, qint32 compte, const char *account)
    {
        testsupport::ReceivedInvoice f;
        f.Proveidor = supplier;
        f.NomProveidor = QStringLiteral("Suministros");
        f.data = date;
        f.descripcio = QString::fromUtf8(number);
        f.Grup = grup;
        // Only 60 gets the name Compras; any other group is named Servicios exteriores, so a test
        // using a group besides 60 and 62 needs a new name here.
        f.NomGrup = grup == 60 ? QStringLiteral("Compras") : QStringLiteral("Servicios exteriores");
        f.Compte = compte;
        f.NomCompte = QString::fromUtf8(account);
        f.rates[0] = {eur("100"), eur("21"), eur("21")};
        f.BaseIRPF = eur("100");
        f.TipusIRPF = eur("15");
        // The amounts are stored as given, so they must agree with each other: 100 + 21 - 15 =
        // 106.
        f.Retencio = eur("15");
        testsupport::addReceivedInvoice(testCompany.yearDir(), f);
    }
    qint64 count(const char *file, const char *table)
    {
        dao::Database db = dao::Database::open(testCompany.yearFile(file));
        // A table name cannot be a bound parameter, so it is put into the text. SelFras is a view,
        // and is counted the same way as a table.
        return db.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toLong();
    }
    // The defaults mean no chosen party and no ledger form, so a test names only what it changes.
    void prepare(ExtractKind kind, books::Party party = {}, bool ledger = false)
    {
        ExtractRequest r;
        r.kind = kind;
        r.party = party;
        r.ledger = ledger;
        r.printDate = Date(2024, 12, 31);
        // Empties the control before each run. Without it, formulas of an earlier form could
        // remain in slots the new form does not use, and the checks for empty slots would mean
        // nothing.
        control.reset();
        books::prepareExtract(control, year, r);
    }
    QString lines() const { return control.layout().toText(); }

    report::Crystal control;
    books::BookYear year;
    qint32 ana = 0, bea = 0, sum = 0;
};

} // namespace

TEST_F(Extracts, EachChoiceItsTemplateDataFileAndLedger)
{
    sale(ana, "Ana", Date(2024, 2, 1), "A-1");
    struct Case {
        ExtractKind kind;
        bool treasury, ledger;
        const char *templateName, *dataFile;
        bool rebuildsLedger;
    };
    // The ledger form needs both flags; with the treasury off, a ledger request falls back to the
    // invoice listing. The ledger is rebuilt for clients and suppliers whenever the treasury is
    // on, even when the listing is printed, and never for expenses or income.
    for (const Case &c : {
             Case {ExtractKind::Clients, true, true, "majorcl2.rpt", "tesorer.mdb", true},
             Case {ExtractKind::Clients, true, false, "majorcli.rpt", "FrasOUT.mdb", true},
             Case {ExtractKind::Clients, false, true, "majorcli.rpt", "FrasOUT.mdb", false},
             Case {ExtractKind::Suppliers, true, true, "majorcl2.rpt", "tesorer.mdb", true},
             Case {ExtractKind::Suppliers, false, true, "majorpro.rpt", "FrasIN.mdb", false},
             Case {ExtractKind::Suppliers, true, false, "majorpro.rpt", "FrasIN.mdb", true},
             Case {ExtractKind::Expenses, true, true, "majordes.rpt", "FrasIN.mdb", false},
             Case {ExtractKind::Income, true, true, "majorven.rpt", "FrasOUT.mdb", false},
         }) {
        // Some templates appear in several cases, so the flags are added to tell a failing case
        // from its neighbours.
        SCOPED_TRACE(c.templateName + std::string(c.treasury ? " treasury" : "") + (c.ledger ? " ledger" : ""));
        // A row no rebuild makes: gone only when the ledger is rebuilt.
        execute(testCompany.yearFile("tesorer.mdb"), QStringLiteral("delete from mayor"));
        // The table is emptied first because cases without a rebuild leave their marker behind;
        // this way each case starts with exactly one row for 999.
        execute(testCompany.yearFile("tesorer.mdb"), QStringLiteral("insert into mayor (cuenta) values (999)"));
        year.year.TresoreriaActiva = c.treasury;
        prepare(c.kind, {}, c.ledger);
        EXPECT_EQ(control.reportFileName(), QString::fromLatin1(c.templateName));
        EXPECT_EQ(control.dataFile(0), testCompany.yearFile(c.dataFile));
        dao::Database db = dao::Database::open(testCompany.yearFile("tesorer.mdb"));
        // Compares two truths: the marker is gone exactly when the case expects a rebuild. A
        // marker that vanishes without reason fails just as one that survives does.
        EXPECT_EQ(
            db.scalar(QStringLiteral("select count(*) from mayor where cuenta = 999")).toLong() == 0, c.rebuildsLedger);
    }
}

TEST_F(Extracts, APartyFiltersSelFrasAndTheLedgerNoneTakesAll)
{
    sale(ana, "Ana", Date(2024, 2, 1), "A-1");
    sale(bea, "Bea", Date(2024, 2, 2), "A-2");
    prepare(ExtractKind::Clients, bea, true);

    EXPECT_EQ(count("FrasOUT.mdb", "SelFras"), 1);
    // Each party contributes two rows, the opening balance and its one invoice, so Bea alone gives
    // 2 and both customers give 4.
    EXPECT_EQ(count("tesorer.mdb", "mayor"), 2);
    prepare(ExtractKind::Clients, {}, true);
    EXPECT_EQ(count("FrasOUT.mdb", "SelFras"), 2);
    EXPECT_EQ(count("tesorer.mdb", "mayor"), 4);
    // The income extract takes every invoice, whatever the party.
    prepare(ExtractKind::Clients, ana, false);
    EXPECT_EQ(count("FrasOUT.mdb", "SelFras"), 1);
    prepare(ExtractKind::Income, ana);
    EXPECT_EQ(count("FrasOUT.mdb", "SelFras"), 2);
}

TEST_F(Extracts, TheLedgerPrintsAGroupAPartyFromItsBalanceWithItsTotals)
{
    sale(ana, "Ana", Date(2024, 2, 1), "A-1");
    sale(bea, "Bea", Date(2024, 2, 2), "A-2");
    prepare(ExtractKind::Clients, {}, true);
    const QStringList page = control.layout().pages.at(0).textLines();
    // The balance column runs on from the opening one: Ana 50 + 121 = 171, Bea 0 + 121 = 121. The
    // closing line adds the debits of both, 242, and carries no balance.
    const QStringList expected {
        QStringLiteral("1 | Ana"),
        QStringLiteral("01/01/2024 | Saldo inicial ... | - | 0,00 | 0,00 | 50,00"),
        QStringLiteral("01/02/2024 | N/fra. A-1 | 700.1 - Ventas | 121,00 | 0,00 | 171,00"),
        QStringLiteral("Ana | 121,00 | 0,00 | 171,00"),
        QStringLiteral("2 | Bea"),
        QStringLiteral("01/01/2024 | Saldo inicial ... | - | 0,00 | 0,00 | 0,00"),
        QStringLiteral("02/02/2024 | N/fra. A-2 | 700.1 - Ventas | 121,00 | 0,00 | 121,00"),
        QStringLiteral("Bea | 121,00 | 0,00 | 121,00"),
        QStringLiteral("Total | 242,00 | 0,00"),
    };
    // The slice runs to the end of the page, so a stray line after the total fails the test too.
    EXPECT_EQ(page.mid(page.indexOf(QStringLiteral("1 | Ana"))), expected) << lines().toStdString();
}

TEST_F(Extracts, ExpensesByGroupAndAccountWithNetAmountsAndTotals)
{
    // Stored out of order on purpose. The number printed first on each line follows the order of
    // storing, so F-3 is 1, F-1 is 2 and F-2 is 3, while the page sorts by group, account and
    // date.
    purchase(sum, Date(2024, 3, 3), "F-3", 62, 2, "Reparaciones");
    purchase(sum, Date(2024, 3, 1), "F-1", 60, 1, "Mercaderías");
    purchase(sum, Date(2024, 3, 2), "F-2", 62, 2, "Reparaciones");
    prepare(ExtractKind::Expenses, sum); // a party chosen on the window plays no part
    const QStringList page = control.layout().pages.at(0).textLines();
    // Totals nest: account 2 has two invoices, 200 net and 212 to pay; with the one of group 60
    // the whole comes to three, 300 and 318.
    const QStringList expected {
        QStringLiteral("60 | Compras"),
        QStringLiteral("1 | Mercaderías"),
        QStringLiteral("2 | 01/03/2024 | Suministros | F-1 | 100,00 | 106,00"),
        QStringLiteral("Nº de facturas: | 1 | Total neto: | 100,00"),
        QStringLiteral("Total facturas: | 106,00"),
        QStringLiteral("62 | Servicios exteriores"),
        QStringLiteral("2 | Reparaciones"),
        QStringLiteral("3 | 02/03/2024 | Suministros | F-2 | 100,00 | 106,00"),
        QStringLiteral("1 | 03/03/2024 | Suministros | F-3 | 100,00 | 106,00"),
        QStringLiteral("Nº de facturas: | 2 | Total neto: | 200,00"),
        QStringLiteral("Total facturas: | 212,00"),
        QStringLiteral("Nº de facturas: | 3 | Total neto: | 300,00"),
        QStringLiteral("Total facturas: | 318,00"),
    };
    EXPECT_EQ(page.mid(page.indexOf(QStringLiteral("60 | Compras"))), expected) << lines().toStdString();
    EXPECT_EQ(control.formula(4), QStringLiteral("lbl_tit_ordre= 'ORDEN'"));
    EXPECT_EQ(control.formula(13), QStringLiteral("lbl_neto= 'IMPORTE NETO'"));
}

TEST_F(Extracts, TheFormulasOfEachForm)
{
    // Slot numbers belong to the form, not to the label: the net amount heading is slot 14 here
    // and slot 13 in the expenses extract. Moving a label means changing the checks of that form
    // alone.
    prepare(ExtractKind::Suppliers, {}, false);
    EXPECT_EQ(control.formula(2), QStringLiteral("lbl_titulo_gral= 'PROVEEDORES  |  FACTURAS RECIBIDAS'"));
    EXPECT_EQ(control.formula(3), QStringLiteral("lbl_fecha= '31/12/2024'"));
    EXPECT_EQ(control.formula(7), QStringLiteral("lbl_naturaleza= 'NATURALEZA'"));
    EXPECT_EQ(control.formula(11), QStringLiteral("lbl_pagina= 'Página'"));
    EXPECT_EQ(control.formula(14), QStringLiteral("lbl_neto= 'IMPORTE NETO'"));
    EXPECT_TRUE(control.formula(15).isEmpty());

    prepare(ExtractKind::Clients, {}, true);
    EXPECT_EQ(control.formula(2), QStringLiteral("lbl_titulo_gral= 'CLIENTES  |  FACTURAS EMITIDAS'"));
    EXPECT_EQ(control.formula(6), QStringLiteral("lbl_tit_naturalesa= 'NATURALEZA'"));
    EXPECT_EQ(control.formula(10), QStringLiteral("lbl_debe= 'DEBE'"));
    EXPECT_EQ(control.formula(11), QStringLiteral("lbl_haber= 'HABER'"));
    EXPECT_EQ(control.formula(12), QStringLiteral("lbl_documento= 'Documento'"));

    prepare(ExtractKind::Clients, {}, false);
    EXPECT_EQ(control.formula(9), QStringLiteral("lbl_pagina= 'Página'"));
    EXPECT_EQ(control.formula(10), QStringLiteral("lbl_net= 'NETO'"));
    EXPECT_EQ(control.formula(11), QStringLiteral("lbl_bar_num_factura= 'Nº factura'"));
    // The ledger form just before put 'Documento' in slot 12. This listing ends at slot 11, so the
    // slot has to come up empty after the reset.
    EXPECT_TRUE(control.formula(12).isEmpty());

    prepare(ExtractKind::Income);
    EXPECT_EQ(control.formula(4), QStringLiteral("lbl_tit_orden= 'ORDEN'"));
    EXPECT_EQ(control.formula(11), QStringLiteral("lbl_total_neto_grup= 'Total neto: '"));
    EXPECT_EQ(control.formula(12), QStringLiteral("lbl_bar_num_factura= 'Nº factura'"));
    EXPECT_TRUE(control.formula(13).isEmpty());
}

TEST_F(Extracts, ASelFrasThatCannotBeMadeAgainStopsTheExtract)
{
    // Creates the SelFras view first, so that there is one to drop and replace.
    prepare(ExtractKind::Clients, ana);
    // A table of that name takes the place of the query.
    execute(testCompany.yearFile("FrasOUT.mdb"), QStringLiteral("drop view SelFras"));
    execute(testCompany.yearFile("FrasOUT.mdb"), QStringLiteral("create table SelFras (x integer)"));
    EXPECT_THROW(prepare(ExtractKind::Income), std::exception);
    // The reset inside prepare cleared the earlier name, and the exception came before a new one
    // was set, so no report is left ready to print.
    EXPECT_TRUE(control.reportFileName().isEmpty());
}
