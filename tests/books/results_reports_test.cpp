// The books window's results reports: the profit and loss at its three levels
// and the balance of accounts, through the results reached by name, headless.
#include "books/FormLLibres.h"
#include "books/results_reports.h"

#include "books_fixture.h"
#include "books_window.h"

#include "platform/dao/database.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "results/results.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/settings/report_setup.h"
#include "store/year_databases.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

using namespace bookstest;
using books::FormLLibres;
using forms::test::MsgBoxRecorder;
using strings::str;
using text::Date;

namespace {

namespace fs = std::filesystem;

// Drives the books window headless, through clicks on its own controls, and reads back what each
// report produced. SetUp registers the windows and the named routines, has the base class prepare
// a company and gives the shared report control a handler that keeps the previewed documents. A
// test then adds rows to the year's files, clicks, and looks at the kept previews, the recorded
// messages and the files on disk. The treasury flag goes into the company's options and decides
// whether the balance can be printed. TearDown takes back the shared settings, because the control
// and the registries outlive the fixture.
class ResultsReports : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.chartTemplates = false;
        o.treasury = treasury;
        return o;
    }
    void SetUp() override
    {
        forms::test::ensureApplication();
        books::registerWindows();
        results::registerRoutines();
        CompanyTest::SetUp();
        report::Crystal &control = shell::crystal();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        // The lambda holds this fixture's address while the control lives on, so TearDown has to
        // replace it. Keeping the shared pointer lets a test read the document after the click has
        // returned.
        control.setPreviewHandler([this](std::shared_ptr<const report::Document> doc, const QString &title) {
            previews.push_back({std::move(doc), title});
        });
        shell::installPrinterCheck([] { return true; });
        // The lookup works by name and so has to follow registerWindows. If the assertion below
        // fails, the test body is skipped but TearDown still runs, which is why it checks w.
        w = static_cast<FormLLibres *>(shell::registeredWindow(QStringLiteral("FormLLibres")));
        ASSERT_NE(w, nullptr);
        ui = BooksControls {w};
    }
    void TearDown() override
    {
        if (w)
            w->unloadForm();
        // Objects released with deleteLater wait for an event loop, and these tests run none.
        // Delivering the deletions here destroys them while the registries and the company are
        // still in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::installPrinterCheck({});
        shell::crystal().setPreviewHandler({});
        shell::clearRoutineRegistry();
        shell::clearWindowRegistry();
        CompanyTest::TearDown();
    }
    void account(const char *table, int grup, const char *group, const char *name)
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("Comptes.mdb"));
        // A table name cannot be a bound parameter, so it is put into the text; the values are
        // bound, which lets a name such as "Lloguer d'oficina" carry its apostrophe.
        db.execute(QStringLiteral("insert into %1 (Grup, NomGrup, NomCompte, Tipus) values (?, ?, ?, '')")
                       .arg(QLatin1String(table)),
            {grup, QString::fromUtf8(group), QString::fromUtf8(name)});
    }
    // A statement: sales in January, purchases and a rent in February.
    void statement()
    {
        // Invoices name their account by its text, so NomCompte below has to repeat these names to
        // the letter. The amounts give the figures the tests look for: income 1000, expenses 300 +
        // 450 = 750, result 250.
        account("Ingresos", 70, "Ingresos", "Ventas tienda");
        account("Compres", 60, "Compras", "Mercaderías");
        account("Serveis", 62, "Servicios", "Lloguer d'oficina");
        testsupport::IssuedInvoice i;
        i.data = Date(2008, 1, 10);
        i.rates[0] = {eur("1000"), eur("21"), eur("210"), {}, {}};
        i.NomCompte = QStringLiteral("Ventas tienda");
        testsupport::addIssuedInvoice(testCompany.yearDir(), i);
        for (const auto &[name, amount] : {std::pair {"Mercaderías", "300"}, std::pair {"Lloguer d'oficina", "450"}}) {
            testsupport::ReceivedInvoice r;
            r.data = Date(2008, 2, 3);
            r.rates[0] = {eur(amount), eur("21"), {}};
            r.NomCompte = QString::fromUtf8(name);
            testsupport::addReceivedInvoice(testCompany.yearDir(), r);
        }
    }

    struct Preview {
        std::shared_ptr<const report::Document> doc;
        QString title;
    };
    std::vector<Preview> previews;
    bool treasury = false;
    FormLLibres *w = nullptr;
    std::optional<BooksControls> ui;
    MsgBoxRecorder messages;
};

class ResultsReportsWithTreasury : public ResultsReports {
protected:
    // The base member starts as false and the constructor body changes it afterwards. It has to
    // happen here, since googletest calls SetUp, where the company is prepared, before any test
    // body.
    ResultsReportsWithTreasury() { treasury = true; }
};

TEST_F(ResultsReports, EachLevelPrintsItsTemplateOverTheStatement)
{
    statement();
    struct Case {
        QRadioButton *option;
        const char *templateName;
        std::vector<const char *> shown, hidden;
    };
    // The levels differ in depth: the first has totals alone, the second adds the group names
    // (Compras, Servicios) and the third the accounts inside them. The hidden names prove that a
    // level does not print the detail of the next. Expenses carry a minus sign at the first level,
    // -750,00, which with 1.000,00 leaves 250,00.
    const Case cases[] = {
        {ui->OpE1, "explota1.rpt", {"INGRESOS", "GASTOS", "RESULTADO", "ACUMULADO", "1.000,00", "-750,00", "250,00"},
            {"Servicios", "Mercaderías"}},
        {ui->OpE2, "explota2.rpt", {"INGRESOS", "Compras", "Servicios", "TOTAL GASTOS", "750,00", "RESULTADO"},
            {"Mercaderías", "Lloguer d'oficina"}},
        {ui->OpE3, "explota3.rpt",
            {"Ventas tienda", "Mercaderías", "Lloguer d'oficina", "Servicios", "450,00", "TOTAL INGRESOS", "ACUMULADO"},
            {}},
    };
    // All three levels run on the same window and the previews pile up, so the newest one is read
    // with back(). A message left by an earlier level would also show up in the later checks.
    for (const Case &c : cases) {
        c.option->click();
        ui->btnPiG->click();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_FALSE(previews.empty()) << c.templateName;
        EXPECT_EQ(shell::crystal().reportFileName(), QString::fromLatin1(c.templateName));
        EXPECT_EQ(previews.back().title, str(6147));
        const QString text = previews.back().doc->toText();
        for (const char *s : c.shown)
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << c.templateName << ": " << s << "\n"
                                                             << text.toStdString();
        for (const char *s : c.hidden)
            EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << c.templateName << ": " << s;
        // No month was chosen, so this also pins the window's initial range as the whole year.
        EXPECT_TRUE(text.contains(QStringLiteral("DESDE ENERO HASTA DICIEMBRE")));
        EXPECT_TRUE(w->isEnabled());
        EXPECT_FALSE(forms::isBusyPointer());
    }
}

TEST_F(ResultsReports, AReversedRangeShowsOnlyItsMessage)
{
    statement();
    // Indexes count from 0, so this asks for the twelfth month up to the first. The missing
    // explota.mdb below shows that the range is refused before the working file is made.
    ui->OpIniciE->setListIndex(11);
    ui->OpFinalE->setListIndex(0);
    ui->btnPiG->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6142)});
    EXPECT_FALSE(fs::exists(testCompany.yearFile("explota.mdb")));
    EXPECT_TRUE(previews.empty());
}

TEST_F(ResultsReports, AFailingRunIsToldAndTheWindowRestored)
{
    statement();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // click. The file keeps its name but no longer opens as a database, which makes the run fail
    // while reading purchases.
    std::ofstream(testCompany.yearFile("FrasIN.mdb"), std::ios::binary | std::ios::trunc) << "not a database";
    ui->btnPiG->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(forms::isBusyPointer());
    EXPECT_EQ(ui->Prog->value(), 0);
}

TEST_F(ResultsReports, TheBalanceNeedsTheTreasury)
{
    // The fixture's default company has no treasury. The refusal is an information box, not an
    // error, and comes before saldos.mdb is created.
    ui->btnSaldos->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6979)});
    EXPECT_EQ(messages.messages()[0].style, forms::vbInformation);
    EXPECT_FALSE(fs::exists(testCompany.yearFile("saldos.mdb")));
    EXPECT_TRUE(previews.empty());
}

TEST_F(ResultsReportsWithTreasury, TheBalancePrintsWithItsTotals)
{
    statement();
    ui->btnSaldos->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].title, QStringLiteral("Informe de saldos"));
    EXPECT_EQ(shell::crystal().reportFileName(), QStringLiteral("saldos.rpt"));
    // Formulas are reached by position, so moving one in the report's setup breaks these checks.
    // For the total only the start is compared: its amount is left open here.
    EXPECT_EQ(shell::crystal().formula(9), QStringLiteral("lbl_ejercici= 'Ejercicio 2008'"));
    EXPECT_TRUE(shell::crystal().formula(10).startsWith(QStringLiteral("D_TOTAL= '")));
    const QString text = previews[0].doc->toText();
    EXPECT_TRUE(text.contains(QStringLiteral("Informe de saldos"))) << text.toStdString();
    EXPECT_TRUE(text.contains(str(6967)));
    EXPECT_TRUE(fs::exists(testCompany.yearFile("saldos.mdb")));
}

} // namespace
