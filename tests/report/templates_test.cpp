// Every shipped report template, in both languages, in a year in euros and
// in one in pesetas, laid out as the program prints it: the template, data
// files and formulas its printing road sets on the report control (company,
// dates and totals as wide as they come), over rows holding the widest values
// its columns can carry. No text may be cut by its box or the page, none may
// touch its neighbour, every column of figures has a heading apart from the
// next and every line of totals a caption; no column of names breaks a word
// of the program's own chart of accounts; a carried-forward line prints on
// every page another follows and never on the last; pesetas print whole.
#include "template_fit.h"

#include "app/registrations.h"
#include "billing/billing_print.h"
#include "billing/document_list.h"
#include "billing/list_print.h"
#include "books/disbursements_book.h"
#include "books/extracts.h"
#include "books/issued_book.h"
#include "books/listings.h"
#include "books/received_book.h"
#include "books/results_reports.h"
#include "books/third_parties.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/form_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/layout.h"
#include "platform/report/text_wrap.h"
#include "platform/strings/strings.h"
#include "queries/disbursements_query.h"
#include "queries/list_print.h"
#include "queries/search.h"
#include "sales/receipts.h"
#include "shell/common/state.h"
#include "shell/settings/module_settings_files.h"
#include "shell/settings/report_setup.h"
#include "shell/settings/settings_files.h"
#include "store/treasury_db.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"
#include "treasury/bank_statement.h"
#include "treasury/portfolio_overview.h"

#include "sample_data.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using strings::str;
using text::Currency;
using text::Date;

// Fixed so that no page depends on the day the tests run. It is printed as 28/12/2008, two digits
// for day and month, as wide as a date comes.
const Date kPrintDate(2008, 12, 28);

// Fills a text to the capacity the caller states; widestText(5) gives WWWWW. The length must be
// that of the real field, or the layout is tried with a text wider or narrower than users can
// enter.
QString widestText(int length)
{
    return QString(length, QLatin1Char('W'));
}

// The open company and year with every text as wide as it comes.
struct Year {
    // Carries its own copy of ctx in book.year, so a road that takes only the book still reaches
    // the year's files.
    books::BookYear book;
    store::YearContext ctx;
    // The year's data files lie directly in it, and its parent is the company's directory, which
    // is how billingDocument finds where to write the settings.
    fs::path yearDir;
    QString month; // the widest month name of the interface language, as the lists show it
    // Taken from the open year's wholeUnits(), not from the test's parameter, so it tells what the
    // program itself made of the currency.
    bool pesetas = false;
    // The widest amount a window shows, in the year's currency.
    QString widestAmount() const
    {
        // Both forms have ten digits, three separators and a minus sign: the two digits lost with
        // the decimals are taken up by the larger figures of pesetas.
        return pesetas ? QStringLiteral("-9.999.999.999") : QStringLiteral("-99.999.999,99");
    }
};

using Road = std::function<void(report::Crystal &, const Year &)>;

// The widest month stands at both ends of the period, so a title naming the first and the last
// month is as long as it can get. The withholding flag is what separates the llibrei1 case from
// llibrer1.
books::IssuedBookRequest issuedRequest(const Year &y, bool withholding)
{
    books::IssuedBookRequest r;
    r.firstName = r.lastName = y.month;
    r.withholding = withholding;
    r.printDate = kPrintDate;
    return r;
}

Road receivedBook(books::ReceivedKind kind)
{
    // Captures by value, as the other road makers do: the lambda is kept in the static list of
    // cases and runs long after this call has returned.
    return [kind](report::Crystal &c, const Year &y) {
        books::ReceivedBookRequest r;
        r.kind = kind;
        r.firstName = r.lastName = y.month;
        r.printDate = kPrintDate;
        books::prepareReceivedBook(c, y.book, r);
    };
}

// Wraps another road so that it sees the year as a shop's. The change is made on a copy, because
// the same Year is handed to every case and the flag must not reach those that follow.
Road shop(Road road)
{
    return [road](report::Crystal &c, const Year &y) {
        Year shopYear = y;
        shopYear.book.shop = true;
        road(c, shopYear);
    };
}

Road extract(books::ExtractKind kind, bool ledger)
{
    return [kind, ledger](report::Crystal &c, const Year &y) {
        books::prepareExtract(c, y.book, {kind, std::nullopt, ledger, kPrintDate});
    };
}

Road listing(books::Listed who, bool addresses)
{
    return [who, addresses](report::Crystal &c, const Year &y) {
        books::prepareListing(c, y.ctx, {who, addresses, y.book.NomEmpresa, kPrintDate});
    };
}

Road profitAndLoss(int level)
{
    return [level](report::Crystal &c, const Year &y) {
        // Covers months 1 to 12 with the widest name at both ends; the callback has nothing to do
        // here, as no window waits on it.
        books::preparePiG(c, {1, 12, y.month, y.month, level, kPrintDate}, [](int) {});
    };
}

Road portfolio(treasury::Side side, bool grouped)
{
    return [side, grouped](report::Crystal &c, const Year &y) {
        // One listing goes to both calls below, so the template chosen and the data prepared for
        // it agree on side and grouping.
        const treasury::PortfolioListing listing {
            side, grouped, treasury::OverviewOrder::Date, y.book.NomEmpresa, kPrintDate};
        treasury::prepareListingTemplate(c, listing);
        treasury::prepareListingData(c, y.ctx, listing);
    };
}

Road documentList(billing::DocumentKind kind)
{
    return [kind](report::Crystal &c, const Year &y) {
        // The search has to run before the print is prepared. Its result is not handed over here:
        // the two calls share only the year's context and the kind of document.
        billing::searchDocuments(y.ctx, kind, {std::nullopt, Date(2008, 1, 1), Date(2008, 12, 31), 2008});
        billing::prepareListPrint(c, y.ctx, kind, y.book.NomEmpresa, kPrintDate);
    };
}

Road invoiceList(queries::InvoiceKind kind, bool tickets)
{
    return [kind, tickets](report::Crystal &c, const Year &y) {
        // Decides three things that must agree: which search runs, which VAT rates are listed, and
        // which invoice file is read. Mixing them would pair sales rates with purchase invoices.
        const bool issued = kind == queries::InvoiceKind::Issued;
        // Run first with empty criteria, since the print set up below is a list of what a search
        // has found.
        queries::runSearch(y.ctx, issued ? queries::issuedSearch() : queries::receivedSearch(), {}, 2008);
        queries::ListPrint print;
        print.kind = kind;
        print.tickets = tickets;
        print.NomEmpresa = y.book.NomEmpresa;
        print.Exercici = y.book.Exercici;
        print.today = kPrintDate;
        print.rates = issued ? std::vector<Currency>(y.book.IVAVendes.begin(), y.book.IVAVendes.end())
                             : std::vector<Currency>(y.book.IVACompres.begin(), y.book.IVACompres.end());
        print.invoiceFile = y.yearDir / (issued ? "FrasOUT.mdb" : "FrasIN.mdb");
        queries::setUpList(c, print);
    };
}

// An invoice of the billing with its client, as wide as they come, printed.
void billingInvoice(report::Crystal &c, const Year &y)
{
    // The customer's texts are filled to their fields' lengths, and the invoice is given twice: as
    // a stored record and as the figures on the billing window. The print takes the window's data,
    // so both must name the same client and number.
    testsupport::Customer customer;
    customer.nom = widestText(40);
    customer.direccio = widestText(50);
    customer.poblacio = widestText(25);
    customer.cp = widestText(5);
    customer.provincia = widestText(75);
    customer.telefon = widestText(12);
    customer.NIF = widestText(15);
    // The number given to the new customer ties the stored document and the on-screen one to it,
    // so it has to be added before either.
    const qint32 client = testsupport::addCustomer(y.yearDir, customer);
    testsupport::BillingDocument d;
    d.Client = client;
    // The same number as doc.number below, written there as text. Change both together, or the
    // window would show an invoice that is not the one stored.
    d.FrasOut = 999999;
    d.Fecha = d.Vencimiento = kPrintDate;
    d.FormaPago = d.Entidad = widestText(40);
    d.ccc = widestText(20);
    testsupport::addBillingDocument(y.yearDir, d);

    billing::DocumentOnScreen doc;
    doc.number = QStringLiteral("999999");
    doc.series = QStringLiteral("/Rect");
    doc.client = client;
    doc.clientName = customer.nom;
    // The window's figures are texts already formatted, so the amount follows the year's currency
    // here and not in the layout. With pesetas each base and quota reads -9.999.999.999.
    const QString amount = y.widestAmount(), rate = QStringLiteral("100");
    doc.baseIRPF = doc.retencio = doc.total = amount;
    doc.tipusIRPF = rate;
    // Fills the three VAT lines of the document, so no line of the breakdown is left blank and
    // untried.
    for (int i = 0; i < 3; ++i) {
        doc.base[i] = doc.quotaIva[i] = doc.quotaRe[i] = amount;
        doc.iva[i] = doc.re[i] = rate;
    }
    // Takes the place of real printing: the document is dropped, and the test later lays the
    // template out again with its own widest rows.
    c.setPrintHandler([](const report::Document &, QPrinter &) {});
    // A failed ASSERT leaves only this function. The test notices because it runs each road inside
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(billing::Imprimeix_Document(c, QStringLiteral("FACTURA"), doc));
}

// A saved invoice of the billing, printed on the company template chosen.
Road billingDocument(const char *templ)
{
    // Keeps the bare pointer, which is sound only because the callers pass string literals that
    // live as long as the program.
    return [templ](report::Crystal &c, const Year &y) {
        const fs::path companyDir = y.yearDir.parent_path();
        // The settings hold the name with its old extension, f01.rpt, while the case is named f01;
        // the test resolves both through findTemplate before comparing them.
        const QString chosen = QString::fromLatin1(templ) + QStringLiteral(".rpt");
        shell::writeDocumentData(companyDir,
            {widestText(40), widestText(40), widestText(15), widestText(50), widestText(25), widestText(5),
                widestText(12), widestText(12), widestText(100)},
            chosen);
        // Reads the settings back and changes only the template's name, so the others the company
        // has are kept; defaults serve when none are saved. This must come before billingInvoice,
        // which prints on the template chosen.
        shell::BillingSettings settings = shell::readBillingSettings(companyDir).value_or(shell::BillingSettings {});
        settings.templateName = chosen;
        shell::writeBillingSettings(companyDir, settings);
        billingInvoice(c, y);
    };
}

// The name is that of the template file without its extension, and it must be the one the road
// ends up setting on the control: the test checks this for each case.
struct Case {
    const char *templ;
    Road road;
};

// One entry for each shipped template; the test compares the names with the folder, so a template
// added or removed there needs the same change here. Roads run in this order on one company, and
// what they write to its files stays for the later ones.
const std::vector<Case> &cases()
{
    using books::ExtractKind;
    using books::ReceivedKind;
    static const std::vector<Case> all = {
        {"llibrei1",
            [](report::Crystal &c, const Year &y) { books::prepareIssuedBook(c, y.book, issuedRequest(y, false)); }},
        {"llibrer1",
            [](report::Crystal &c, const Year &y) { books::prepareIssuedBook(c, y.book, issuedRequest(y, true)); }},
        {"llibrei2", shop([](report::Crystal &c, const Year &y) {
             // Prepared just as llibrei1 is, with no withholding; only the shop flag set by the
             // wrapper leads to the other template.
             books::prepareIssuedBook(c, y.book, issuedRequest(y, false));
         })},
        {"llibred1", receivedBook(ReceivedKind::Simplified)},
        {"llibred3", shop(receivedBook(ReceivedKind::Simplified))},
        {"llibrem2", receivedBook(ReceivedKind::VatBook)},
        {"llibrer2", receivedBook(ReceivedKind::Withholding)},
        {"llibre_s",
            [](report::Crystal &c, const Year &y) {
                books::prepareDisbursementsBook(c, y.book, {1, 12, y.month, y.month, kPrintDate});
            }},
        {"500000",
            [](report::Crystal &c, const Year &y) { books::prepareThirdPartyDeclaration(c, y.book, kPrintDate); }},
        {"cli_dom", listing(books::Listed::Customers, true)},
        {"cli_con", listing(books::Listed::Customers, false)},
        {"pro_dom", listing(books::Listed::Suppliers, true)},
        {"pro_con", listing(books::Listed::Suppliers, false)},
        {"majorcli", extract(ExtractKind::Clients, false)},
        {"majorpro", extract(ExtractKind::Suppliers, false)},
        {"majorcl2", extract(ExtractKind::Clients, true)},
        {"majordes", extract(ExtractKind::Expenses, false)},
        {"majorven", extract(ExtractKind::Income, false)},
        {"explota1", profitAndLoss(1)},
        {"explota2", profitAndLoss(2)},
        {"explota3", profitAndLoss(3)},
        {"saldos", [](report::Crystal &c, const Year &) { books::prepareBalance(c, kPrintDate, [](int) {}); }},
        {"extracto",
            [](report::Crystal &c, const Year &y) {
                // The work table, as the statement window's load makes it.
                ASSERT_TRUE(store::Crea_Movimientos_Extracto(y.ctx).empty());
                // The steps build on one another: the work table is made, the counterparts are
                // updated, the statement is generated and read, and only then is its print
                // prepared. An ASSERT that fails here ends the road before a half-made table is
                // printed.
                ASSERT_TRUE(store::Actualiza_Extracto_Contrapartida(y.ctx).empty());
                ASSERT_TRUE(treasury::Genera_Extracte(y.ctx, 1));
                treasury::readStatement(y.ctx, {2008, 1, Date(2008, 1, 1), Date(2008, 12, 31)});
                // The balance is passed as a finished text, so it has to be the widest of the
                // year's currency; no row supplies it.
                treasury::prepareStatementPrint(
                    c, y.ctx, {y.book.NomEmpresa, widestText(40), y.widestAmount(), kPrintDate});
            }},
        {"teso_cli_2", portfolio(treasury::Side::Receivables, false)},
        {"teso_cli_3", portfolio(treasury::Side::Receivables, true)},
        {"teso_pro_2", portfolio(treasury::Side::Payables, false)},
        {"teso_pro_3", portfolio(treasury::Side::Payables, true)},
        {"llispres", documentList(billing::DocumentKind::Quotation)},
        {"llisbor", documentList(billing::DocumentKind::Draft)},
        {"llisalb", documentList(billing::DocumentKind::DeliveryNote)},
        {"llispro", documentList(billing::DocumentKind::Proforma)},
        {"llisvend", invoiceList(queries::InvoiceKind::Issued, false)},
        {"llisven2", invoiceList(queries::InvoiceKind::Issued, true)},
        {"llisdesp", invoiceList(queries::InvoiceKind::Received, false)},
        {"llisdes2", invoiceList(queries::InvoiceKind::Received, true)},
        {"llissupl",
            [](report::Crystal &c, const Year &y) {
                // As with the invoice lists, the search goes first and the list is prepared from
                // what it leaves in the year's context.
                queries::runSearch(y.ctx, queries::disbursementSearch(), {}, 2008);
                queries::prepareDisbursementList(c, y.ctx, {y.book.NomEmpresa, kPrintDate});
            }},
        {"recibo",
            [](report::Crystal &c, const Year &y) {
                // Makes the selection of invoices the receipts are printed from, so it must
                // precede the print's preparation.
                sales::Crea_SelFras(y.ctx, 1);
                sales::prepareReceiptPrint(
                    c, y.ctx, {widestText(40), widestText(15), widestText(5), widestText(25), widestText(50)}, true);
            }},
        {"f01", billingDocument("f01")},
        {"f02", billingDocument("f02")},
        {"sample_listing",
            [](report::Crystal &c, const Year &y) {
                // This template belongs to no window of the program, so its road makes the
                // database itself and sets by hand what the other roads leave to the program:
                // template name, data file and formula.
                const fs::path file = y.yearDir / "Sample.mdb";
                sample::createDatabase(file, sample::movements({3}));
                c.setReportFileName(QStringLiteral("sample_listing"));
                c.setDataFile(0, file);
                // The formula is written as the control takes it, name, equals sign and quoted
                // text; forty W stand between the quotes, as for the company's name elsewhere.
                c.setFormula(0, QStringLiteral("Empresa= '%1'").arg(widestText(40)));
            }},
    };
    return all;
}

// The checker itself, on pages made by hand: what a reader would see is told,
// and only that.
TEST(FitChecker, TellsCutTouchingAndStrayTextsAndNothingElse)
{
    forms::test::ensureApplication(); // texts are measured in their fonts
    struct PageCase {
        const char *what;
        std::vector<report::TextItem> texts;
        QStringList faults;
        bool wholeUnits = false; // a year kept in pesetas
    };
    // Boxes are 240 high, enough for the 201 that the default font needs, so that only the case
    // with a lower box is told for its height.
    const auto text = [](double x, double y, double w, const char *s, report::Align a = report::Align::Left) {
        return report::TextItem {QRectF(x, y, w, 240), QString::fromUtf8(s), {}, a};
    };
    // Positions count from the margins. In the third case the figures end at 700 and the date
    // starts at 720: a gap of 20, less than a blank. In pesetas, 100,00 and 1.234,500 pass as a
    // rate and a quantity; only -9.999.999,99 is told.
    const std::vector<PageCase> cases = {
        {"apart", {text(0, 0, 1000, "Orden"), text(1100, 0, 1000, "Fecha"), text(0, 240, 1000, "12")}, {}},
        {"cut", {text(0, 0, 300, "Naturaleza")},
            {QStringLiteral("página 1: «Naturaleza» necesita 879 de ancho y tiene 300")}},
        {"touching", {text(0, 0, 700, "123456", report::Align::Right), text(720, 0, 1000, "28/12/2008")},
            {QStringLiteral("página 1: «123456» y «28/12/2008» se tocan")}},
        {"over the margin", {text(10300, 0, 1000, "Total")},
            {QStringLiteral("página 1: «Total» sale del área de impresión")}},
        {"too low a box", {report::TextItem {QRectF(0, 0, 1000, 100), QStringLiteral("Total"), {}, {}}},
            {QStringLiteral("página 1: «Total» necesita 201 de alto y tiene 100")}},
        {"an amount with decimals in pesetas",
            {text(0, 0, 1500, "-9.999.999,99", report::Align::Right),
                text(2000, 0, 600, "100,00", report::Align::Right),
                text(3000, 0, 1200, "1.234,500", report::Align::Right),
                text(4500, 0, 1500, "-999.999.999", report::Align::Right)},
            {QStringLiteral("página 1: «-9.999.999,99» lleva decimales en un año en pesetas")}, true},
        {"the same in euros",
            {text(0, 0, 1500, "-9.999.999,99", report::Align::Right),
                text(2000, 0, 600, "100,00", report::Align::Right)},
            {}},
    };
    for (const PageCase &c : cases) {
        report::Document doc;
        doc.margins = QMarginsF(720, 720, 720, 720);
        // With margins of 720 the printable width is 11900 - 1440 = 10460. A text that starts at
        // 10300 has 160 left, too little for the word Total.
        doc.pageSize = QSizeF(11900, 16840);
        doc.pages.push_back({c.texts, {}, {}});
        // Compares whole lists, so a fault too many fails as surely as one missing.
        EXPECT_EQ(fit::layoutFaults(doc, c.wholeUnits), c.faults) << c.what;
    }
}

// A template of the checker's own, written as JSON and read as the program reads one.
report::ReportTemplate templateOf(const char *json)
{
    // The directory and its file vanish on return; by then the template has been read into memory.
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "t.json";
    QFile f(QString::fromStdString(file.string()));
    // Throws because ASSERT can only be used in a function returning void; the test framework
    // reports the exception as a failure.
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("the template could not be written");
    f.write(json);
    // Closing writes out what is still buffered; loadTemplate opens the file by its path and could
    // otherwise find it incomplete.
    f.close();
    return report::loadTemplate(file);
}

TEST(FitChecker, TellsAColumnWithoutHeadingAndATotalWithoutCaption)
{
    forms::test::ensureApplication(); // headings are measured in their fonts
    // The title spans 0 to 10000, over both columns, yet must not count as a heading for either.
    // The base column has a fixed heading; importe and the total depend on formulas, which are
    // left without a value at first.
    const report::ReportTemplate t = templateOf(R"({ "source": { "table": "t" },
      "pageHeader": { "height": 600, "items": [
        { "formula": "titulo", "x": 0, "y": 0, "w": 10000 },
        { "text": "Base", "x": 0, "y": 300, "w": 1000, "align": "right" },
        { "formula": "lbl_importe", "x": 1100, "y": 300, "w": 1000, "align": "right" } ] },
      "detail": { "height": 240, "items": [
        { "field": "base", "x": 0, "w": 1000, "format": "amount", "align": "right" },
        { "field": "importe", "x": 1100, "w": 1000, "format": "amount", "align": "right" } ] },
      "reportFooter": { "height": 240, "items": [
        { "formula": "lbl_total", "x": 0, "y": 0, "w": 1000 },
        { "sum": "importe", "x": 1100, "w": 1000, "format": "amount" } ] } })");
    report::FormulaValues formulas;
    formulas.set({QStringLiteral("titulo"), QStringLiteral("Libro de ventas")});
    // A label whose formula has no value prints nothing, so it counts as absent: the importe
    // column and its total are told, and base is not.
    EXPECT_EQ(fit::headingFaults(t, formulas),
        (QStringList {QStringLiteral("la columna importe en x=1100 no tiene encabezado"),
            QStringLiteral("el total importe en x=1100 de pie del informe no tiene rótulo")}));
    formulas.set({QStringLiteral("lbl_importe"), QStringLiteral("Importe")});
    formulas.set({QStringLiteral("lbl_total"), QStringLiteral("Total")});
    EXPECT_TRUE(fit::headingFaults(t, formulas).isEmpty());
}

// A heading is drawn on the screen wider than the layout measures it: one
// that fills its box spills out of it there, into the heading before it. Two
// headings a blank apart read as one ("Base Tipus %"); a heading on the right
// of numbers on the left stands off them; a rate under an amount's form
// loses its decimals in pesetas.
TEST(FitChecker, TellsHeadingsThatSpillTouchOrStandOffAndARatePrintedAsAnAmount)
{
    forms::test::ensureApplication();
    // The heading over the rate is aligned right in a box from 1200 to 1820. Tipus % needs 629 on
    // a screen, 9 more than its box, so it starts at 1191, only 41 after the box of Base ends at
    // 1150.
    const report::ReportTemplate t
        = templateOf(R"({ "source": { "table": "t" }, "font": { "family": "Arial", "size": 8 },
      "pageHeader": { "height": 300, "items": [
        { "text": "Base", "x": 0, "y": 0, "w": 1150, "align": "right", "font": { "bold": true } },
        { "formula": "lbl_tit_tipo", "x": 1200, "y": 0, "w": 620, "align": "right", "font": { "bold": true } },
        { "text": "Orden", "x": 2500, "y": 0, "w": 600, "align": "right", "font": { "bold": true } } ] },
      "detail": { "height": 240, "items": [
        { "field": "base", "x": 0, "w": 1150, "format": "amount", "align": "right" },
        { "field": "TipusIVA", "x": 1200, "w": 620, "format": "amount", "align": "right" },
        { "field": "Ordre", "x": 2500, "w": 600, "format": "number" } ] } })");
    // Ordre has no alignment of its own and so stands left, while its heading stands right. This
    // comes from the template alone, so it is expected with either wording of the rate's heading.
    const QString standsOff = QStringLiteral("el encabezado de la columna Ordre en x=2500 no está alineado como ella");
    const QString rate
        = QStringLiteral("la columna TipusIVA en x=1200 es un tipo y se imprime como importe: lleva «rate»");
    report::FormulaValues formulas;
    formulas.set({QStringLiteral("lbl_tit_tipo"), QStringLiteral("Tipus %")});
    EXPECT_EQ(fit::headingFaults(t, formulas),
        (QStringList {standsOff,
            QStringLiteral("el encabezado «Tipus %» en x=1200 necesita 629 de ancho en pantalla y tiene 620"),
            QStringLiteral("los encabezados «Base» en x=0 y «Tipus %» en x=1200 se tocan"), rate}));
    // The shorter wording clears both faults of the heading. The other two lie in the template and
    // not in the formulas, so they must remain.
    formulas.set({QStringLiteral("lbl_tit_tipo"), QStringLiteral("Tipo %")});
    EXPECT_EQ(fit::headingFaults(t, formulas), (QStringList {standsOff, rate}));
}

// A column of names breaks no word of the chart; a tax number stays on one line.
TEST(FitChecker, TellsAColumnOfNamesThatBreaksAWord)
{
    forms::test::ensureApplication();
    // Four wrapping columns, two of them at fault. NomProveidor is wide enough for the word;
    // direccio, at 300, is the narrowest of all and is still not told, as it holds neither names
    // nor a tax number.
    const report::ReportTemplate t
        = templateOf(R"({ "source": { "table": "t" }, "font": { "family": "Arial", "size": 6.5 },
      "detail": { "height": 240, "items": [
        { "field": "NomCompte", "x": 0, "w": 700, "wrap": true },
        { "field": "nif", "x": 800, "w": 600, "wrap": true },
        { "field": "NomProveidor", "x": 1500, "w": 3000, "wrap": true },
        { "field": "direccio", "x": 4600, "w": 300, "wrap": true } ] } })");
    const QStringList faults = fit::columnFaults(t, {QString::fromUtf8("d´arquitectura")});
    // Fatal, because the lines below index the list; with fewer than two faults they would read
    // past its end.
    ASSERT_EQ(faults.size(), 2) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        faults[0].startsWith(QString::fromUtf8("la columna NomCompte en x=0 (700 de ancho) parte «d´arquitectura»")));
    // This text is not among the words passed in: the checker supplies its own widest tax number
    // for nif columns.
    EXPECT_TRUE(faults[1].startsWith(QString::fromUtf8("la columna nif en x=800 (600 de ancho) parte «ESW99999999»")));
}

// The carried-forward line: on every page another page follows, never on the last.
TEST(FitChecker, TellsACarriedForwardLineOutOfPlace)
{
    forms::test::ensureApplication();
    // The footer has both a caption given by a formula and a sum, the shape a carried-forward line
    // takes in the templates.
    const report::ReportTemplate t = templateOf(R"({ "source": { "table": "t" },
      "detail": { "height": 240, "items": [ { "field": "importe", "x": 3000, "w": 1500, "format": "amount" } ] },
      "pageFooter": { "height": 240, "items": [
        { "formula": "lbl_suma_sigue", "x": 0, "w": 2900 },
        { "sum": "importe", "x": 3000, "w": 1500, "format": "amount" } ] } })");
    report::FormulaValues formulas;
    formulas.set({QStringLiteral("lbl_suma_sigue"), QStringLiteral("Suma y sigue")});
    // Builds a page with one row and, if asked, the caption low on the page. Its text must equal
    // the formula's value, since a page holds only finished texts and nothing else marks the line.
    const auto page = [](bool carried) {
        report::Page p;
        p.texts.push_back({QRectF(3000, 0, 1500, 240), QStringLiteral("1,00"), {}, report::Align::Right});
        if (carried)
            p.texts.push_back({QRectF(0, 15000, 2900, 240), QStringLiteral("Suma y sigue"), {}, report::Align::Left});
        return p;
    };
    report::Document doc;
    // Both mistakes at once: the first page lacks the line though another follows, and the last
    // one has it. Swapping the two pages below gives the right order and no fault.
    doc.pages = {page(false), page(true)};
    EXPECT_EQ(fit::carriedForwardFaults(t, formulas, doc),
        (QStringList {QStringLiteral("página 1: le falta «Suma y sigue», y otra página sigue"),
            QStringLiteral("página 2, la última: lleva «Suma y sigue»")}));
    doc.pages = {page(true), page(false)};
    EXPECT_TRUE(fit::carriedForwardFaults(t, formulas, doc).isEmpty());
}

// A language, and whether the year is kept in pesetas.
using Setting = std::tuple<const char *, bool>;

// Each combination of language and currency gets a company of its own, built in SetUp and removed
// in TearDown, so files written by the roads do not pass from one setting to another.
class Templates : public testing::TestWithParam<Setting> {
protected:
    testsupport::TestCompany company;

    void SetUp() override
    {
        forms::test::ensureApplication();
        // SetUp runs once for each setting, but the registrations are to be made once in the
        // process; the static's initializer sees to that, and the comma gives it a value to hold.
        static const bool registered = (app::registerEverything(), true);
        (void)registered;
        testsupport::CompanyOptions options;
        options.treasury = true;
        options.billing = true;
        options.language = QString::fromLatin1(std::get<0>(GetParam()));
        // The currency's name is all that is set here. Whether it makes a year of whole units is
        // left to the program, which the test asks through oy.wholeUnits().
        if (std::get<1>(GetParam()))
            options.newYear.currency = QStringLiteral("Ptes.");
        company.build(options);
        // Answers that there is a printer, so the roads run the same on a machine without one. The
        // check it replaces is kept for TearDown.
        m_printers = shell::installPrinterCheck([] { return true; });
    }
    void TearDown() override
    {
        // Put back even though each test installs its own, because the check is shared by the
        // process and other tests may run after these.
        shell::installPrinterCheck(m_printers);
        company.tearDown();
    }

    // The open year as the program holds it, its company's texts as wide as they come.
    Year year() const
    {
        // A reference to the program's own state, so these wide texts are seen also by roads that
        // read the open company and not the Year. That is why year() must be called before a road
        // runs, although it is const.
        shell::OpenCompany &open = shell::app().company;
        open.NomEmpresa = widestText(40);
        open.NIFEmpresa = widestText(15);
        open.DomiciliEmpresa = widestText(50);
        open.PoblacioEmpresa = widestText(25);
        open.CPEmpresa = widestText(5);
        const shell::OpenYear &oy = shell::app().year;
        Year y;
        y.ctx = company.yearContext();
        y.yearDir = company.yearDir();
        y.book.year = y.ctx;
        y.book.Exercici = oy.Exercici;
        y.book.shop = oy.isShop();
        y.book.NomEmpresa = open.NomEmpresa;
        y.book.NIFEmpresa = open.NIFEmpresa;
        y.book.IVAVendes = oy.IVAVendes;
        y.book.RecarrecEquiv = oy.RecarrecEquiv;
        y.book.IVACompres = oy.IVACompres;
        // Decides the width of the amounts, the layout in whole units and the faults looked for;
        // the test also checks that the control agrees.
        y.pesetas = oy.wholeUnits();
        // Months are compared by drawn width and not by number of letters, as letters differ in
        // width. y.month starts empty, with width 0, so the first month is taken and then gives
        // way only to a wider one.
        QFontMetricsF m(QFont(QStringLiteral("Arial"), 9));
        for (int month = 1; month <= 12; ++month)
            if (m.horizontalAdvance(str(5000 + month)) > m.horizontalAdvance(y.month))
                y.month = str(5000 + month);
        return y;
    }

    // The words of the year's chart of accounts (the program's own, in the
    // interface language), the widest first: a column of names holds them whole.
    QStringList chartWords() const
    {
        // Read from the company just built, so the words are in the language it was created with.
        dao::Database db = dao::Database::open(company.yearFile("Comptes.mdb"));
        std::set<QString> words;
        for (const char *table :
            {"Compres", "Serveis", "Tributs", "Personal", "Amortitzacions", "Inversions", "Ingresos", "Otras"}) {
            // A table that this year's chart does not have is passed over; if none gave a word,
            // the test would stop at its own check for an empty list.
            if (!db.tableExists(QString::fromLatin1(table)))
                continue;
            // Group and account names are joined by a space and then split at spaces, so the set
            // receives single words, each once however many accounts use it.
            for (dao::Recordset rs = db.openRecordset(
                     QStringLiteral("SELECT NomGrup || ' ' || NomCompte FROM %1").arg(QLatin1String(table)));
                 !rs.eof(); rs.moveNext())
                for (const QString &w : rs.field(0).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    words.insert(w);
        }
        // Measured in the default font, which serves only to rank the words; columnFaults is given
        // the template and works with its columns.
        const report::TextWrapper measure({});
        QStringList out(words.begin(), words.end());
        std::sort(out.begin(), out.end(),
            [&](const QString &a, const QString &b) { return measure.width(a) > measure.width(b); });
        // The five widest are enough, since a column that holds them holds the narrower ones; with
        // fewer than five words, all are returned.
        return out.mid(0, 5);
    }

    // The printer check found in place at SetUp, held until TearDown restores it.
    shell::PrinterCheck m_printers;
};

TEST_P(Templates, EveryOneHoldsItsWidestValuesWithNothingCutOrTouching)
{
    // The templates' Arial is Liberation Sans on Debian: measured in another
    // font, the layout would say nothing of what users print.
    ASSERT_TRUE(QFontInfo(report::qtFont({})).family().startsWith(QLatin1String("Liberation")))
        << "Arial is not drawn in Liberation Sans: install fonts-liberation2";
    const fs::path folder = VELMORA_REPORTS_DIR;
    std::set<QString> shipped;
    // Drops the five characters of .json, so f01.json becomes f01, the form in which the cases are
    // named.
    for (const QString &f : QDir(QString::fromStdString(folder.string())).entryList({QStringLiteral("*.json")}))
        shipped.insert(f.chopped(5));
    std::set<QString> tried;
    // Taken before the first road, because it also widens the open company's texts, and shared by
    // all the cases.
    const Year y = year();
    const QStringList words = chartWords();
    ASSERT_FALSE(words.isEmpty());
    for (const Case &c : cases()) {
        const QString name = QString::fromLatin1(c.templ);
        SCOPED_TRACE(c.templ);
        tried.insert(name);
        // A new control for each case, so formulas, data files and functions set by one road
        // cannot show up in the next report.
        report::Crystal control;
        control.setTemplateFolder(folder);
        shell::Neteja_Informe(control);
        // Checked before the road runs: a control that took the wrong currency would make the
        // faults found later misleading.
        ASSERT_EQ(control.wholeUnits(), y.pesetas);
        // Roads and the helpers under them use ASSERT, which leaves only the function it stands
        // in; this wrapper ends the test as well, before a half-prepared control is laid out.
        ASSERT_NO_FATAL_FAILURE(c.road(control, y));
        // Compares the files found and not the names, since a road may set a name with another
        // extension or case. It proves that the road leads to the template its case names.
        EXPECT_EQ(report::findTemplate(folder, control.reportFileName()), report::findTemplate(folder, name));
        const report::ReportTemplate t = report::loadTemplate(report::findTemplate(folder, name));
        // Has to follow the road, which is what sets the formulas; the same holds for the data
        // files copied below.
        const report::FormulaValues formulas = fit::widestFormulas(control);
        report::DataFiles files;
        for (int i = 0; i < report::Crystal::DataFileCount; ++i)
            files[static_cast<std::size_t>(i)] = control.dataFile(i);
        fit::WidestRows rows(t, files, 10, y.pesetas, control.functions());
        // A printed column of unknown width would go untried, so it fails the test by name and
        // calls for a rule in WidestRows.
        EXPECT_TRUE(rows.unknown().isEmpty()) << rows.unknown().join(QStringLiteral(", ")).toStdString();
        const report::LayoutOptions options {kPrintDate, y.pesetas};
        const report::Document doc = report::layOut(t, rows, formulas, options);
        // The four checks are joined into one list, so a single run tells everything wrong with a
        // template.
        const QStringList faults = fit::layoutFaults(doc, y.pesetas) + fit::headingFaults(t, formulas)
            + fit::columnFaults(t, words) + fit::carriedForwardFaults(t, formulas, doc);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

        // Rows enough for several pages: every page but the last carries its sums forward.
        const auto &footer = t.pageFooter.items;
        // Only a footer with a sum carries figures forward; for the others, laying out many rows
        // would add nothing to the check.
        if (t.pageFooter.present() && std::any_of(footer.begin(), footer.end(), [](const report::Item &it) {
                return it.kind == report::ItemKind::Sum;
            })) {
            // A new source is needed, because the first layout has already read the other one to
            // its end.
            fit::WidestRows many(t, files, 150, y.pesetas, control.functions());
            const report::Document pages = report::layOut(t, many, formulas, options);
            // With a single page there would be no line to carry forward, and the check below
            // would pass without having tried anything.
            EXPECT_GE(pages.pages.size(), 2u);
            const QStringList carried = fit::carriedForwardFaults(t, formulas, pages);
            EXPECT_TRUE(carried.isEmpty()) << carried.join(QLatin1Char('\n')).toStdString();
        }
    }
    // Equality fails both ways: for a template in the folder that has no case, and for a case
    // whose template is no longer shipped.
    EXPECT_EQ(tried, shipped) << "every shipped template is laid out, and only those";
}

// Two languages by two currencies give four runs: esp_euros, esp_pesetas, cat_euros and
// cat_pesetas. The names use only letters and underscores, as the test framework does not take
// other signs.
INSTANTIATE_TEST_SUITE_P(Years, Templates, testing::Combine(testing::Values("esp", "cat"), testing::Bool()),
    [](const testing::TestParamInfo<Setting> &setting) {
        return std::string(std::get<0>(setting.param)) + (std::get<1>(setting.param) ? "_pesetas" : "_euros");
    });

} // namespace
