// The list print of the invoice query windows: the formula slots by window
// and mode, the template, the search before the print, and what each
// template lays out.
#include "queries/FormConsIN.h"
#include "queries/FormConsOUT.h"
#include "queries/list_print.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "shell/common/state.h"
#include "shell/settings/report_setup.h"
#include "tests/queries/query_controls.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace queries;
using namespace querytest;
using text::Currency;
using text::Date;

namespace {

// Reads amounts written with a decimal comma, so "10,5" is ten and a half.
Currency amount(const char *text)
{
    return Currency::parse(QString::fromUtf8(text));
}

TEST(ListFormulas, SlotsByWindowAndMode)
{
    // One row of the table: a window and mode, the template they must select, and the formula text
    // expected per slot. Slots left out of a row are not checked, and an empty text means that the
    // slot must be empty.
    struct Case {
        InvoiceKind kind;
        bool tickets;
        const char *file;
        std::vector<std::pair<int, const char *>> formulas;
    };
    // The received list has a fourth rate in slot 6, which pushes its titles up by one: ORDEN is
    // in slot 6 for issued invoices and in slot 7 for received ones. The ticket templates keep
    // their side's numbering but leave the rate slots empty.
    const Case cases[] = {
        {InvoiceKind::Issued, false, "llisvend.rpt",
            {{0, "Nom= 'Ferretería Peña'"}, {1, "lbl_titulo= 'LISTADO DE VENTAS / FACTURAS EMITIDAS'"},
                {2, "lbl_fecha= '03/02/2008'"}, {3, "txtbase1='21 %'"}, {4, "txtbase2='10,5 %'"}, {5, "txtbase3='0 %'"},
                {6, "lbl_tit_ordre= 'ORDEN'"}, {7, "lbl_tit_fecha= 'FECHA'"},
                {8, "lbl_tit_razon_social= 'NOMBRE O RAZON SOCIAL'"}, {9, "lbl_tit_cuota= 'CUOTA'"},
                {10, "lbl_tit_retencion= 'RETENCION'"}, {11, "lbl_pagina= 'Página'"}, {12, ""}}},
        {InvoiceKind::Issued, true, "llisven2.rpt",
            {{2, "lbl_fecha= '03/02/2008'"}, {3, ""}, {4, ""}, {5, ""}, {6, "lbl_tit_ordre= 'ORDEN'"},
                {11, "lbl_pagina= 'Página'"}}},
        {InvoiceKind::Received, false, "llisdesp.rpt",
            {{1, "lbl_titulo= 'LISTADO DE GASTOS-INVERSIONES / FACTURAS RECIBIDAS'"}, {3, "txtbase1='21 %'"},
                {4, "txtbase2='10,5 %'"}, {5, "txtbase3='0 %'"}, {6, "txtbase4='4 %'"}, {7, "lbl_tit_ordre= 'ORDEN'"},
                {8, "lbl_tit_fecha= 'FECHA'"}, {9, "lbl_tit_razon_social= 'NOMBRE O RAZON SOCIAL'"},
                {10, "lbl_tit_cuota= 'CUOTA'"}, {11, "lbl_tit_retencion= 'RETENCION'"}, {12, "lbl_pagina= 'Página'"},
                {13, "lbl_ejercicio= '2008'"}, {14, "lbl_tit_exenta= 'EXENTA'"}}},
        {InvoiceKind::Received, true, "llisdes2.rpt",
            {{3, ""}, {6, ""}, {7, "lbl_tit_ordre= 'ORDEN'"}, {13, "lbl_ejercicio= '2008'"}, {14, ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // A new control for each case, so a formula set by an earlier case cannot fill a slot that
        // this one expects to be empty.
        report::Crystal control;
        ListPrint print;
        print.kind = c.kind;
        print.tickets = c.tickets;
        print.NomEmpresa = QStringLiteral("Ferretería Peña");
        print.Exercici = QStringLiteral("2008");
        // The third of February, which must come out day first as 03/02/2008.
        print.today = Date(2008, 2, 3);
        // The order is that of the txtbase labels. The issued list shows the first three, and the
        // 4 % rate appears only on the received list.
        print.rates = {amount("21"), amount("10,5"), amount("0"), amount("4")};
        print.invoiceFile = "/tmp/x.mdb";
        setUpList(control, print);
        EXPECT_EQ(control.reportFileName(), QLatin1String(c.file));
        EXPECT_EQ(control.dataFile(0), std::filesystem::path("/tmp/x.mdb"));
        for (const auto &[slot, text] : c.formulas)
            EXPECT_EQ(control.formula(slot), QString::fromUtf8(text)) << slot;
    }
    // The separator can be chosen by the caller. rateText() gives the bare number, and the percent
    // sign in the slots above is added outside it.
    EXPECT_EQ(rateText(amount("10,5"), QLatin1Char('.')), QStringLiteral("10.5"));
}

// Runs the print command of both windows against the shared report control. SetUp() diverts its
// previews into a list and replaces the printer check, and TearDown() has to undo both because the
// control outlives each test.
class ListPrintWindow : public testing::TestWithParam<InvoiceKind> {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    void SetUp() override
    {
        report::Crystal &control = shell::crystal();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        // Keeps the finished document instead of showing it, so tests can read its text and title.
        // An empty list means that nothing was printed.
        control.setPreviewHandler([this](std::shared_ptr<const report::Document> doc, const QString &title) {
            previews.push_back({std::move(doc), title});
        });
        // Reads hasPrinter at the time of the call, so a test can take the printer away after the
        // window is open.
        shell::installPrinterCheck([this] { return hasPrinter; });
    }

    void TearDown() override
    {
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The installed functions capture this fixture, which is destroyed after each test, so
        // they are removed before anything else can call them.
        shell::installPrinterCheck({});
        shell::crystal().setPreviewHandler({});
        shell::crystal().setTemplateFolder({});
        testCompany.tearDown();
    }

    bool issued() const { return GetParam() == InvoiceKind::Issued; }

    // Invoices 1 (Ana: 100 at the first rate, 21 VAT) and 2 (Bea: 50 at the
    // second, 5 VAT), the window shown.
    QueryFrame &open(bool shop = false)
    {
        // The shop option is fixed when the company is built, before the window opens, and decides
        // whether the list uses the ticket template.
        testsupport::CompanyOptions o;
        o.newYear.shop = shop;
        testCompany.build(o);
        const auto dir = testCompany.yearDir();
        const char *names[] = {"Ana", "Bea"};
        for (int n = 1; n <= 2; ++n) {
            const Currency base = amount(n == 1 ? "100" : "50"), vat = amount(n == 1 ? "21" : "5");
            if (issued()) {
                testsupport::IssuedInvoice inv;
                inv.Ordre = n;
                inv.data = Date(2008, 2, n);
                inv.NomClient = QString::fromUtf8(names[n - 1]);
                // Invoice 1 fills the first rate slot and invoice 2 the second, so their bases and
                // VAT land in different columns of the list.
                inv.rates[n - 1] = {base, amount("21"), vat, Currency(), Currency()};
                testsupport::addIssuedInvoice(dir, inv);
            } else {
                testsupport::ReceivedInvoice inv;
                inv.Ordre = n;
                inv.data = Date(2008, 2, n);
                inv.NomProveidor = QString::fromUtf8(names[n - 1]);
                inv.rates[n - 1] = {base, amount("21"), vat};
                testsupport::addReceivedInvoice(dir, inv);
            }
        }
        QueryFrame &w = issued() ? static_cast<QueryFrame &>(forms::form<FormConsOUT>())
                                 : static_cast<QueryFrame &>(forms::form<FormConsIN>());
        w.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    struct Preview {
        // Shared ownership keeps the document readable after the control has moved on to another
        // print.
        std::shared_ptr<const report::Document> doc;
        QString title;
    };
    testsupport::TestCompany testCompany;
    forms::test::MsgBoxRecorder messages;
    std::vector<Preview> previews;
    bool hasPrinter = true;
};

TEST_P(ListPrintWindow, PrintsTheRowsOfTheFiltersOnScreenWithBasesAndSums)
{
    QueryFrame &w = open();
    w.runCommand(QStringLiteral("Imprimir"));
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].title, strings::str(issued() ? 816 : 924));
    const report::Document &doc = *previews[0].doc;
    EXPECT_TRUE(doc.landscape);
    const QString text = doc.toText();
    // The last two are sums over both invoices: 176,00 is 100 + 21 + 50 + 5, and 26,00 is the VAT,
    // 21 + 5.
    for (const char *want : {"1 | 01/02/2008 | Ana", "Bea", "100,00", "50,00", "21,00", "5,00", "176,00", "26,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << qPrintable(text);
    if (!issued()) {
        EXPECT_TRUE(text.contains(QStringLiteral("2008")));
    }

    // A stale grid: the amount typed is searched before the print.
    previews.clear();
    // 121 is Ana's 100 plus 21 VAT, while Bea's invoice comes to 55. The test starts no search
    // itself, so the print command has to apply the new filter.
    editOf(w, "txtImport")->setText(QStringLiteral("121"));
    w.runCommand(QStringLiteral("Imprimir"));
    ASSERT_EQ(previews.size(), 1u);
    const QString filtered = previews[0].doc->toText();
    EXPECT_TRUE(filtered.contains(QStringLiteral("Ana")));
    EXPECT_FALSE(filtered.contains(QStringLiteral("Bea")));
    // The search also refreshed the grid on screen, which now holds the header and Ana's row.
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 2);

    // "-" matches nothing: an empty list still prints.
    previews.clear();
    editOf(w, "txtImport")->setText(QStringLiteral("-"));
    w.runCommand(QStringLiteral("Imprimir"));
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_FALSE(previews[0].doc->toText().contains(QStringLiteral("Ana")));
}

TEST_P(ListPrintWindow, ShopModeUsesTheTicketTemplate)
{
    QueryFrame &w = open(true);
    w.runCommand(QStringLiteral("Imprimir"));
    ASSERT_EQ(previews.size(), 1u);
    // The control keeps the name of the last template it was given, so it can be read after the
    // print.
    EXPECT_EQ(shell::crystal().reportFileName(), QLatin1String(issued() ? "llisven2.rpt" : "llisdes2.rpt"));
    EXPECT_TRUE(previews[0].doc->toText().contains(QStringLiteral("Bea")));
}

TEST_P(ListPrintWindow, NoPrinterOrAMissingTemplateIsToldAndThePointerComesBack)
{
    QueryFrame &w = open();
    // Only the printer is missing here. The command must stop with a message before any preview is
    // made.
    hasPrinter = false;
    w.runCommand(QStringLiteral("Imprimir"));
    EXPECT_TRUE(previews.empty());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, strings::str(6640));
    EXPECT_FALSE(forms::isBusyPointer());

    hasPrinter = true;
    messages.clear();
    // The year folder holds data files and not the report templates, so loading the template
    // fails. The printer is back by now, which leaves the template as the only cause.
    shell::crystal().setTemplateFolder(testCompany.yearDir());
    w.runCommand(QStringLiteral("Imprimir"));
    EXPECT_TRUE(previews.empty());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].style & forms::vbCritical);
    // The error path must also restore what the command changed while working: the busy pointer
    // goes and the window accepts input again.
    EXPECT_FALSE(forms::isBusyPointer());
    EXPECT_TRUE(w.isEnabled());
}

// Each test runs once for the issued and once for the received window, with the kind as the suffix
// of its name.
INSTANTIATE_TEST_SUITE_P(BothWindows, ListPrintWindow, testing::Values(InvoiceKind::Issued, InvoiceKind::Received),
    [](const testing::TestParamInfo<InvoiceKind> &i) {
        return std::string(i.param == InvoiceKind::Issued ? "Issued" : "Received");
    });

} // namespace
