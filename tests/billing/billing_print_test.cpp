// Printing a saved billing document: the template and copies, the formula
// texts by slot, the company, header and client blocks, and failures that
// reach the save road as report errors.
#include "billing/billing_print.h"

#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include "platform/forms/form_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/report/report_error.h"
#include "shell/common/state.h"
#include "shell/settings/module_settings_files.h"
#include "shell/settings/report_setup.h"
#include "shell/settings/settings_files.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <fstream>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Binary mode keeps the bytes as given, so the "\r\n" line ends and the single byte \xf1 in the
// settings texts reach the disk unchanged on every platform. An existing file is replaced. The
// content must not be null, which is why the loop over the settings cases tests the pointer before
// it calls this.
void writeRaw(const fs::path &file, const char *content)
{
    std::ofstream out(file, std::ios::binary);
    out << content;
}

class BillingPrint : public CompanyTest {
protected:
    // Runs once before the first test of the suite, since Qt's printing and window classes need an
    // application object to exist.
    static void SetUpTestSuite() { forms::test::ensureApplication(); }
    CompanyOptions companyOptions() const override
    {
        CompanyOptions o;
        o.billing = true;
        o.address = QStringLiteral("C/ Mayor 3");
        o.town = QStringLiteral("Lleida");
        o.postcode = QStringLiteral("25001");
        return o;
    }
    // The base set-up comes first. The printer check then answers no, so a print fills every
    // formula and returns false without sending anything out. Most tests here rely on that: they
    // ignore the result of print() and read the control afterwards. A test that needs the laid-out
    // document installs a check that answers yes.
    void SetUp() override
    {
        CompanyTest::SetUp();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        shell::installPrinterCheck([] { return false; });
    }
    // The printer check is installed through a free function and outlives the fixture object, so
    // it is emptied here. Otherwise the lambda of one test would still answer in the next.
    void TearDown() override
    {
        shell::installPrinterCheck({});
        CompanyTest::TearDown();
    }

    // A quotation of client ana, number 12, beside another quotation and a delivery note of the same number.
    void storeQuotation()
    {
        Customer ana;
        ana.nom = QStringLiteral("Ana Puig");
        ana.direccio = QStringLiteral("Rambla 1");
        ana.cp = QStringLiteral("08001");
        ana.poblacio = QStringLiteral("Barcelona");
        ana.provincia = QStringLiteral("Barcelona");
        ana.NIF = QStringLiteral("11111111H");
        ana.telefon = QStringLiteral("931112233");
        // The id given by the store is kept in the fixture, because screen() and the expected
        // texts of slot 39 need it. Call storeQuotation() before screen() if the test needs the
        // client to be found.
        client = addCustomer(testCompany.yearDir(), ana);
        BillingDocument q;
        q.Client = client;
        q.Presupuesto = 12;
        q.Fecha = Date(2008, 3, 14);
        q.FormaPago = QStringLiteral("Transferencia");
        // The amounts agree with the figures in screen(): 10 x 2 = 20 and 1 x 50 = 50 give a base
        // of 70 at 16 %, and 2 x 10 = 20 is the base at 4 %. The second concept holds a line break
        // on purpose, so the layout test can check that both halves are printed.
        q.lines = {{QStringLiteral("Tornillos"), 10, Currency::fromUnits(2), 0, Currency::fromUnits(2),
                       Currency::fromUnits(20), 16},
            {QStringLiteral("Montaje\nde la estantería"), 1, Currency::fromUnits(50), 0, Currency::fromUnits(50),
                Currency::fromUnits(50), 16},
            {QStringLiteral("Libro"), 2, Currency::fromUnits(10), 0, Currency::fromUnits(10), Currency::fromUnits(20),
                4}};
        addBillingDocument(testCompany.yearDir(), q);
        // Same client and type, but number 13. Its text and its amount of 99 must not turn up in a
        // print of number 12, which shows that the lines are selected by number.
        BillingDocument other;
        other.Client = client;
        other.Presupuesto = 13;
        other.lines = {{QStringLiteral("Otro presupuesto"), 1, Currency::fromUnits(99), 0, Currency::fromUnits(99),
            Currency::fromUnits(99), 16}};
        addBillingDocument(testCompany.yearDir(), other);
        // Shares number 12 with the quotation, so the number alone does not identify a document;
        // the type column has to be part of the search. The payment text "Contado" tells which of
        // the two header rows a print has read.
        BillingDocument note;
        note.Client = client;
        note.Albaran = 12;
        note.FormaPago = QStringLiteral("Contado");
        note.lines = {{QStringLiteral("Albarán"), 1, Currency::fromUnits(5), 0, Currency::fromUnits(5),
            Currency::fromUnits(5), 16}};
        addBillingDocument(testCompany.yearDir(), note);
    }

    // What the window would hold for the stored quotation. The tax is 70,00 x 16 % = 11,20 and
    // 20,00 x 4 % = 0,80, so the total is 70 + 20 + 11,20 + 0,80 = 102,00. The third rate is left
    // blank to test an unused row. The name is in capitals while the stored one is "Ana Puig", so
    // a match must ignore case. No key is set here, and the quotation is then looked up by its
    // number.
    billing::DocumentOnScreen screen() const
    {
        billing::DocumentOnScreen d;
        d.number = QStringLiteral("12");
        d.client = client;
        d.clientName = QStringLiteral("ANA PUIG");
        d.baseIRPF = QStringLiteral("0,00");
        d.tipusIRPF = QStringLiteral("0");
        d.retencio = QStringLiteral("0,00");
        d.base = {QStringLiteral("70,00"), QStringLiteral("20,00"), QString()};
        d.iva = {QStringLiteral("16"), QStringLiteral("4"), QString()};
        d.quotaIva = {QStringLiteral("11,20"), QStringLiteral("0,80"), QString()};
        d.total = QStringLiteral("102,00");
        return d;
    }

    bool print(const QString &word, const billing::DocumentOnScreen &d)
    {
        return billing::Imprimeix_Document(control, word, d);
    }

    // gtest builds a new fixture object for each test, so no formulas pass from one test to the
    // next. Within a test the control is shared by all calls of print(), and the loops depend on a
    // print replacing or clearing what the one before it left.
    report::Crystal control;
    qint32 client = 0;
};

// The print returns false for lack of a printer, yet the formulas, the data file and the selection
// must already be set by then. That order is what lets the tests inspect a print without a device.
TEST_F(BillingPrint, FormulaTextsOfAQuotation)
{
    storeQuotation();
    forms::test::MsgBoxRecorder messages;
    billing::DocumentOnScreen d = screen();
    d.series = QStringLiteral("/B");
    EXPECT_FALSE(print(QStringLiteral("PRESUPUESTO"), d));
    EXPECT_TRUE(messages.texts().isEmpty()); // no printer: the window tells it

    // Each text is a whole assignment, name and quoted value, and the blank before some closing
    // quotes is part of it. Number and series are joined without a separator of their own: "12"
    // and "/B" give '12/B '. The date in slot 38 and the payment text in slot 47 are not in
    // screen(), so they show that the stored header was read. An empty expected text means the
    // slot must stay unset.
    const std::vector<std::pair<int, QString>> expected {
        {0, QStringLiteral("nom_empresa= 'Ferretería Peña'")},
        {2, QStringLiteral("pob_empresa= '25001 - Lleida'")},
        {4, QStringLiteral("lbl_fecha= 'Fecha: '")},
        {7, QString()},
        {14, QStringLiteral("lbl_entidad= 'Cuenta: '")},
        {16, QStringLiteral("lbl_factura= 'Presupuesto nº: '")},
        {20, QStringLiteral("lbl_end_iva1a= '70,00 '")},
        {26, QStringLiteral("lbl_end_iva2b= '4 '")},
        {30, QStringLiteral("lbl_end_iva3a= ' '")},
        {35, QStringLiteral("lbl_end_total= '102,00 Euros '")},
        {36, QStringLiteral("lbl_tipus_doc= 'Presupuesto'")},
        {37, QStringLiteral("lbl_num_doc= '12/B '")},
        {38, QStringLiteral("lbl_doc_fecha= '14/03/2008 '")},
        {39, QStringLiteral("lbl_num_cliente= '%1 '").arg(client)},
        {40, QStringLiteral("lbl_nom_client= 'Ana Puig '")},
        {42, QStringLiteral("lbl_pob_client= '08001 - Barcelona '")},
        {46, QStringLiteral("lbl_ven_client= ' '")},
        {47, QStringLiteral("lbl_forma_client= 'Transferencia '")},
        {50, QStringLiteral("lbl_vencimiento= 'Vencimiento:  '")},
        {55, QString()},
    };
    for (const auto &[slot, text] : expected)
        EXPECT_EQ(control.formula(slot), text) << slot;
    EXPECT_EQ(control.dataFile(0), testCompany.companyDir() / "fact.mdb");
    // The year goes into the selection beside the number, since another year can hold a document
    // with the same number.
    EXPECT_EQ(control.selectionFormula(), QStringLiteral("{detalle.Presupuesto} = 12 and {detalle.Ejercicio} = 2008"));
}

// An invoice is found by its entry number and shows the number the user gave
// it with its series, as the VAT books do; its file is named after it.
TEST_F(BillingPrint, AnInvoiceShowsItsOwnNumberAndIsFoundByItsEntryNumber)
{
    storeQuotation();
    BillingDocument invoice;
    invoice.Client = client;
    invoice.FrasOut = 3;
    invoice.Fecha = Date(2008, 3, 20);
    invoice.FormaPago = QStringLiteral("Giro");
    addBillingDocument(testCompany.yearDir(), invoice);
    forms::test::MsgBoxRecorder messages;
    billing::DocumentOnScreen d = screen();
    // Number and key differ on purpose: 77 with series A is what gets printed, while 3 is what the
    // stored row holds in FrasOut. If the two were mixed up, either slot 37 or the selection
    // formula would be wrong, and the date 20/03/2008 would not be found.
    d.number = QStringLiteral("77");
    d.series = QStringLiteral("A");
    d.key = QStringLiteral("3");
    billing::Imprimeix_Document(control, QString(), d);
    EXPECT_EQ(control.formula(37), QStringLiteral("lbl_num_doc= '77A '"));
    EXPECT_EQ(control.formula(38), QStringLiteral("lbl_doc_fecha= '20/03/2008 '"));
    EXPECT_EQ(control.formula(47), QStringLiteral("lbl_forma_client= 'Giro '"));
    EXPECT_EQ(control.selectionFormula(), QStringLiteral("{detalle.FrasOut} = 3 and {detalle.Ejercicio} = 2008"));
    // The file name takes the client as the window shows it, in capitals, not as it is stored.
    EXPECT_EQ(control.documentName(), QStringLiteral("Factura 77A - ANA PUIG"));
}

// The type word is matched exactly: "presupuesto" in small letters counts as unknown, just like
// "TICKET", and leaves slots 16, 36 and 47 empty. As "presupuesto" follows "PRESUPUESTO" on the
// same control, the case also proves that old captions do not survive. The empty word means an
// invoice; slot 47 stays empty there because no invoice 12 is stored, while the delivery note and
// the quotation of that number each give their own payment text.
TEST_F(BillingPrint, TypeWordDecidesCaptionsAndTheHeaderRow)
{
    storeQuotation();
    forms::test::MsgBoxRecorder messages;
    struct Case {
        const char *word;
        QString slot16, slot36, slot47;
    };
    const Case cases[] = {
        {"", QStringLiteral("lbl_factura= 'Factura nº: '"), QStringLiteral("lbl_tipus_doc= 'Factura'"), QString()},
        {"ALBARAN", QStringLiteral("lbl_factura= 'Albaran nº:'"), QStringLiteral("lbl_tipus_doc= 'Albaran'"),
            QStringLiteral("lbl_forma_client= 'Contado '")},
        {"PRESUPUESTO", QStringLiteral("lbl_factura= 'Presupuesto nº: '"),
            QStringLiteral("lbl_tipus_doc= 'Presupuesto'"), QStringLiteral("lbl_forma_client= 'Transferencia '")},
        {"presupuesto", QString(), QString(), QString()},
        {"TICKET", QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        print(QLatin1String(c.word), screen());
        EXPECT_EQ(control.formula(16), c.slot16) << c.word;
        EXPECT_EQ(control.formula(36), c.slot36) << c.word;
        EXPECT_EQ(control.formula(47), c.slot47) << c.word;
        // Every other slot is set whatever the word.
        EXPECT_EQ(control.formula(12), QStringLiteral("lbl_bar_importe= 'Importe'")) << c.word;
    }
}

// The client block needs both a header that was found and a name that agrees with the window's.
// The first two cases fail on the header, though the name is right; the third finds the header but
// has another name. In all three, slots 40 to 45 must stay empty. The odd number and name also
// check that quotes and conditions typed as text do not widen the search.
TEST_F(BillingPrint, HeaderAndClientNotFound)
{
    storeQuotation();
    forms::test::MsgBoxRecorder messages;
    struct Case {
        const char *what;
        QString number, clientName;
        bool header;
    };
    const Case cases[] = {
        {"no such document", QStringLiteral("77"), QStringLiteral("Ana Puig"), false},
        {"a number that is no number", QStringLiteral("12 or 1=1"), QStringLiteral("Ana Puig"), false},
        {"a stored name unlike the window's", QStringLiteral("12"), QStringLiteral("Ana Puig' or '1'='1"), true},
    };
    for (const Case &c : cases) {
        billing::DocumentOnScreen d = screen();
        d.number = c.number;
        d.clientName = c.clientName;
        print(QStringLiteral("PRESUPUESTO"), d);
        // Slot 38 holds the date of the stored header and nothing from the window, so whether it
        // is empty tells whether the header was found.
        EXPECT_EQ(control.formula(38).isEmpty(), !c.header) << c.what;
        // None of the lines of another document, whose other type columns hold 0.
        if (!c.header) {
            EXPECT_FALSE(control.selectionFormula().contains(QLatin1String("= 0 "))) << c.what;
        }
        for (int slot = 40; slot <= 45; ++slot)
            EXPECT_TRUE(control.formula(slot).isEmpty()) << c.what << slot;
    }
    // Shop mode: no client selected leaves the client block empty.
    billing::DocumentOnScreen shop = screen();
    // The number in slot 37 comes from the window and is printed all the same; the client block
    // alone depends on the selected client.
    shop.client.reset();
    print(QStringLiteral("PRESUPUESTO"), shop);
    EXPECT_FALSE(control.formula(37).isEmpty());
    EXPECT_TRUE(control.formula(40).isEmpty());
}

// Capitals turn "Peña" into "PEÑA" and "García" into "GARCÍA". A comparison that folds just the
// letters A to Z would take ñ and Ñ for different letters and leave the client block empty. Slot
// 40 must show the name as stored, not the capitals used for the search.
TEST_F(BillingPrint, TheClientOfAnAccentedNameIsFoundAsTheWindowShowsIt)
{
    forms::test::MsgBoxRecorder messages;
    for (const char *name : {"Peña Hermanos", "Construcciones García SL"}) {
        Customer c;
        c.nom = QString::fromUtf8(name);
        c.NIF = QStringLiteral("B12345678");
        BillingDocument q;
        q.Client = addCustomer(testCompany.yearDir(), c);
        // The client id doubles as the quotation number, which gives each round of the loop a
        // number of its own.
        q.Presupuesto = q.Client;
        addBillingDocument(testCompany.yearDir(), q);
        billing::DocumentOnScreen d = screen();
        d.number = QString::number(q.Presupuesto);
        d.client = q.Client;
        d.clientName = c.nom.toUpper(); // as the window's list shows it
        print(QStringLiteral("PRESUPUESTO"), d);
        EXPECT_EQ(control.formula(40), QStringLiteral("lbl_nom_client= '%1 '").arg(c.nom));
        EXPECT_EQ(control.formula(44), QStringLiteral("lbl_numnif_client= 'B12345678 '"));
    }
}

// Three states of the company folder are tried in turn: no billing data, a complete file, and a
// file of two items where the complete one has nine texts and a template name. The short file must
// be ignored as a whole, so even the second name "Otra SL", which it does contain, may not appear.
// Its first literal is split after \xf1 because the hexadecimal escape would otherwise take the
// following "a" as another digit.
TEST_F(BillingPrint, CompanyBlockFromTheBillingDataOrTheRecord)
{
    const shell::OpenCompany &company = shell::app().company;
    billing::Formules_Empresa(control, testCompany.companyDir(), company);
    EXPECT_EQ(control.formula(0), QStringLiteral("nom_empresa= 'Ferretería Peña'"));
    EXPECT_EQ(control.formula(1), QStringLiteral("dir_empresa= 'C/ Mayor 3'"));
    EXPECT_TRUE(control.formula(55).isEmpty());

    shell::writeDocumentData(testCompany.companyDir(),
        {QStringLiteral("Ferrepeña"), QStringLiteral("Ferretería Peña SL"), QStringLiteral("B12345678"),
            QStringLiteral("C/ Nueva 1"), QStringLiteral("Girona"), QStringLiteral("17001"),
            QStringLiteral("972000000"), QStringLiteral("972000001"), QStringLiteral("Gracias")},
        QStringLiteral("f02.rpt"));
    // Without the reset, texts left by the first call could satisfy the checks on the second.
    control.reset();
    billing::Formules_Empresa(control, testCompany.companyDir(), company);
    EXPECT_EQ(control.formula(0), QStringLiteral("nom_empresa= 'Ferretería Peña SL'"));
    EXPECT_EQ(control.formula(55), QStringLiteral("com_empresa= 'Ferrepeña'"));
    EXPECT_EQ(control.formula(2), QStringLiteral("pob_empresa= '17001 - Girona'"));
    EXPECT_EQ(control.formula(58), QStringLiteral("txt_empresa= 'Gracias'"));

    // Cut short: the company record, nothing of the file.
    writeRaw(testCompany.companyFile("fact_da.tos"),
        "\"Ferrepe\xf1"
        "a\"\r\n\"Otra SL\"\r\n");
    control.reset();
    billing::Formules_Empresa(control, testCompany.companyDir(), company);
    EXPECT_EQ(control.formula(0), QStringLiteral("nom_empresa= 'Ferretería Peña'"));
    EXPECT_TRUE(control.formula(55).isEmpty());
}

TEST_F(BillingPrint, TemplateAndCopiesFromTheSettings)
{
    QTemporaryDir program;
    fs::create_directories(fs::path(program.path().toStdString()) / "reports");
    // An empty JSON object will do, because this test asks for the name of a template and does not
    // print it. The settings speak of "f02.rpt" while the folder holds "f02.json".
    for (const char *name : {"f02.json", "f01.json"})
        writeRaw(fs::path(program.path().toStdString()) / "reports" / name, "{}");
    shell::ProgramFolders folders;
    folders.shipped = program.path().toStdString();
    const fs::path settings = testCompany.companyFile("fact_mod.cfg");
    struct Case {
        const char *what;
        const char *content; // nullptr: no file
        QString name;
        int copies;
    };
    // The items are a flag, the template name and the number of copies, one to a line. Missing or
    // unusable items fall back one by one: an empty name gives "f01.rpt", and "muchas" gives 1
    // copy but keeps "f02.rpt".
    const Case cases[] = {
        {"no file", nullptr, QStringLiteral("f01.rpt"), 1},
        {"two items", "#FALSE#\r\n\"\"\r\n", QStringLiteral("f01.rpt"), 1},
        {"three copies", "#TRUE#\r\n\"f02.rpt\"\r\n3\r\n", QStringLiteral("f02.rpt"), 3},
        {"a bad copies item", "#TRUE#\r\n\"f02.rpt\"\r\nmuchas\r\n", QStringLiteral("f02.rpt"), 1},
    };
    for (const Case &c : cases) {
        // Clears the file of the round before; removing a file that does not exist is no error.
        fs::remove(settings);
        if (c.content)
            writeRaw(settings, c.content);
        const billing::TemplateChoice choice = billing::Model_Document(testCompany.companyDir(), folders);
        EXPECT_EQ(choice.name, c.name) << c.what;
        EXPECT_EQ(choice.copies, c.copies) << c.what;
    }
    // With no reports folder to choose from, even the default name is withheld: the result is an
    // empty name, not "f01.rpt".
    shell::ProgramFolders none;
    none.shipped = testCompany.root() / "nothing";
    fs::remove(settings);
    EXPECT_TRUE(billing::Model_Document(testCompany.companyDir(), none).name.isEmpty());
}

TEST_F(BillingPrint, FailuresComeOutAsReportErrors)
{
    storeQuotation();
    forms::test::MsgBoxRecorder messages;
    // The billing database gone: a report error, no message of the print's own.
    fs::rename(testCompany.companyFile("fact.mdb"), testCompany.companyFile("fact.bak"));
    // The printer check still answers no here, so the error shows that the database is read before
    // a missing printer can end the print.
    EXPECT_THROW(print(QStringLiteral("PRESUPUESTO"), screen()), report::ReportError);
    EXPECT_TRUE(messages.texts().isEmpty());
    // Put back so that the second failure can come from the template name alone.
    fs::rename(testCompany.companyFile("fact.bak"), testCompany.companyFile("fact.mdb"));

    // A template name that names no file fails in the report control.
    shell::installPrinterCheck([] { return true; });
    shell::writeBillingSettings(testCompany.companyDir(), {true, QStringLiteral("f99.rpt"), 1});
    EXPECT_THROW(print(QStringLiteral("PRESUPUESTO"), screen()), report::ReportError);
}

class BillingPrintCatalan : public BillingPrint {
protected:
    CompanyOptions companyOptions() const override
    {
        CompanyOptions o = BillingPrint::companyOptions();
        o.language = QStringLiteral("cat");
        return o;
    }
};

// No document is stored, so these captions come from the type word and the company's language
// without any header row.
TEST_F(BillingPrintCatalan, TypeNamesOfTheStringTableButFixedInvoiceNames)
{
    forms::test::MsgBoxRecorder messages;
    print(QStringLiteral("PRESUPUESTO"), screen());
    EXPECT_EQ(control.formula(36), QStringLiteral("lbl_tipus_doc= 'Pressupost'"));
    print(QStringLiteral("PROFORMA"), screen());
    EXPECT_EQ(control.formula(36), QStringLiteral("lbl_tipus_doc= 'Proforma'"));
    EXPECT_EQ(control.formula(16), QStringLiteral("lbl_factura= 'Proforma núm.: '"));
}

} // namespace

namespace {

TEST_F(BillingPrint, TheSalesWindowsPrintIsRegistered)
{
    storeQuotation();
    forms::test::MsgBoxRecorder messages;
    billing::registerRoutines();
    billing::DocumentOnScreen doc;
    doc.key = doc.number = QStringLiteral("12");
    doc.client = client;
    doc.clientName = QStringLiteral("Ana Puig");
    doc.baseIRPF = QStringLiteral("5");
    doc.tipusIRPF = QStringLiteral("6");
    doc.retencio = QStringLiteral("7");
    // Each figure gets its own value, from 5 to 22, so a figure in the wrong slot is noticed. The
    // arrays are filled figure by figure, but the slots run rate by rate, five to a rate from slot
    // 20. The last one, quotaRe[2], is 20 + 2 = 22 and belongs in slot 20 + 2 x 5 + 4 = 34.
    const auto n = [](int i) { return QString::number(i); };
    for (int i = 0; i < 3; ++i) {
        doc.base[i] = n(8 + i);
        doc.iva[i] = n(11 + i);
        doc.quotaIva[i] = n(14 + i);
        doc.re[i] = n(17 + i);
        doc.quotaRe[i] = n(20 + i);
    }
    doc.total = QStringLiteral("102,00");
    const shell::DocumentRoutines *routines = shell::documentRoutines();
    // Stops the test here, as the next call would go through a null pointer or an empty function.
    ASSERT_TRUE(routines && routines->print);
    routines->print(shell::DocumentKind::Quotation, doc);
    // The routines are registered for the whole process, so they are withdrawn before the checks.
    shell::clearDocumentRoutines();
    // The shared control took the print: the figures in their slots, the client found.
    const report::Crystal &shared = shell::crystal();
    EXPECT_EQ(shared.formula(19), QStringLiteral("lbl_end_irpf3= '7 '"));
    EXPECT_EQ(shared.formula(34), QStringLiteral("lbl_end_iva3e= '22 '"));
    EXPECT_EQ(shared.formula(35), QStringLiteral("lbl_end_total= '102,00 Euros '"));
    EXPECT_EQ(shared.formula(40), QStringLiteral("lbl_nom_client= 'Ana Puig '"));
    shell::Neteja_Informe();
}

} // namespace

namespace {

// Gathers the texts of all pages in order, duplicates included. Positions are dropped, so callers
// can check what is printed but not where.
QStringList textsOf(const report::Document &doc)
{
    QStringList out;
    for (const report::Page &page : doc.pages)
        for (const report::TextItem &t : page.texts)
            out << t.text;
    return out;
}

TEST_F(BillingPrint, QuotationLaidOutOnBothTemplates)
{
    storeQuotation();
    shell::installPrinterCheck([] { return true; });
    forms::test::MsgBoxRecorder messages;
    for (const char *name : {"f01.rpt", "f02.rpt"}) {
        shell::writeBillingSettings(testCompany.companyDir(), {true, QLatin1String(name), 2});
        // The optional separates a handler that was not called from a document without texts. Both
        // variables belong to one round, and the handler refers to them, so each round installs
        // its own.
        std::optional<QStringList> printed;
        int copies = 0;
        control.setPrintHandler([&](const report::Document &doc, QPrinter &printer) {
            printed = textsOf(doc);
            copies = printer.copyCount();
        });
        ASSERT_TRUE(print(QStringLiteral("PRESUPUESTO"), screen())) << name;
        ASSERT_TRUE(printed) << name;
        EXPECT_EQ(copies, 2);
        const QStringList &t = *printed;
        // Its own lines only, the concept of two lines whole.
        for (const char *text : {"Tornillos", "Montaje", "de la estantería", "Libro", "10,000", "20,00", "50,00",
                 "Presupuesto", "Presupuesto nº:", "12", "Ana Puig", "08001 - Barcelona", "102,00 Euros",
                 "Transferencia", "Concepto", "Unidades"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(text))) << name << " " << text;
        // The list is searched for whole items, not parts of them. "Contado" and "Albarán" belong
        // to the delivery note that is also number 12, and "99,00" to quotation 13.
        for (const char *text : {"Otro presupuesto", "Albarán", "99,00", "Contado"})
            EXPECT_FALSE(t.contains(QString::fromUtf8(text))) << name << " " << text;
        // The company block only on plain paper.
        EXPECT_EQ(t.contains(QStringLiteral("Ferretería Peña")), QLatin1String(name) == QLatin1String("f01.rpt"));
    }
    EXPECT_TRUE(messages.texts().isEmpty());
}

} // namespace
