// The report control: its settings, reset, destinations and errors.
#include "platform/report/render.h"
#include "platform/report/report_error.h"
#include "platform/report/report_template.h"
#include "sample_report.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTest>
#include <QWidget>
#include <QWindow>

using report::Crystal;
using report::ReportError;
using Kind = ReportError::Kind;
namespace fs = std::filesystem;

namespace {

// Returns void because the ASSERT inside needs it. A failed ASSERT leaves only this function, and
// the calling test goes on. The file is flushed and closed when f goes out of scope.
void writeFile(const fs::path &file, const char *content)
{
    fs::create_directories(file.parent_path());
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A template of its own in <dir>/templates, run in place of the sample.
void useTemplate(Crystal &c, const fs::path &dir, const char *json)
{
    // Written as t.json but asked for as t.rpt: the control looks up its own template by the base
    // name of the report file.
    writeFile(dir / "templates" / "t.json", json);
    c.setTemplateFolder(dir / "templates");
    c.setReportFileName(QStringLiteral("t.rpt"));
}

// The sample's movements with the names of a parties file, data file 1.
constexpr const char *kJoinTemplate = R"({ "source": {
    "select": "SELECT m.*, g.Nom FROM moviments m LEFT JOIN gest.Clients g ON g.Nom = m.compte",
    "attach": { "gest": 1 } } })";

// Only top-level windows count, so the widgets inside a preview do not add to the number.
QWidgetList visibleWindows()
{
    QWidgetList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}

// A plain function pointer keeps the cases simple values, so the lambdas below may capture nothing
// and get the control and the test's folder as arguments.
struct ErrorCase {
    const char *what;
    void (*setUp)(Crystal &, const fs::path &dir);
    Kind kind;
};

// GoogleTest finds this overload through the argument's type and prints the case's description in
// place of its raw bytes.
void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.what;
}

// Every case gets a new fixture with the sample report ready to run, so what setUp changes is the
// cause of the error.
class CrystalError : public SampleReport, public testing::WithParamInterface<ErrorCase> { };

// The setters in setUp run outside the try block. They must accept their values, and the error has
// to come from run().
TEST_P(CrystalError, RunRaisesAReportErrorOfItsKind)
{
    GetParam().setUp(m_crystal, fs::path(m_dir.path().toStdString()));
    try {
        m_crystal.run();
        FAIL() << "the report ran";
    } catch (const ReportError &e) {
        // The kind is what tells the causes apart; the message need only exist, so its wording can
        // change without touching the test.
        EXPECT_EQ(e.kind(), GetParam().kind) << e.what();
        EXPECT_FALSE(e.message().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, CrystalError,
    testing::Values(
        ErrorCase {"missing template",
            [](Crystal &c, const fs::path &) { c.setReportFileName(QStringLiteral("C:\\Kestlo\\llibrei9.rpt")); },
            Kind::Template},
        ErrorCase {"no template named",
            [](Crystal &c, const fs::path &) { c.setReportFileName(QStringLiteral("C:\\Kestlo\\")); }, Kind::Template},
        ErrorCase {"template is not JSON", [](Crystal &c, const fs::path &d) { useTemplate(c, d, "{ \"source\": "); },
            Kind::Template},
        ErrorCase {"misspelt band",
            [](Crystal &c, const fs::path &d) {
                // An unknown key in the template is an error. Were it skipped, the report would
                // simply come out without its detail band.
                useTemplate(c, d, R"({ "source": { "table": "moviments" }, "detial": { "height": 200 } })");
            },
            Kind::Template},
        ErrorCase {"unknown format",
            [](Crystal &c, const fs::path &d) {
                useTemplate(c, d, R"({ "source": { "table": "moviments" },
                              "detail": { "height": 200, "items": [ { "field": "data", "format": "yyyy" } ] } })");
            },
            Kind::Template},
        ErrorCase {"unknown table",
            [](Crystal &c, const fs::path &d) { useTemplate(c, d, R"({ "source": { "table": "SelIVAr" } })"); },
            Kind::Table},
        ErrorCase {"unknown field",
            [](Crystal &c, const fs::path &d) {
                // The table exists and the column does not, which gives Field, where the case
                // before gives Table.
                useTemplate(c, d, R"({ "source": { "table": "moviments" },
                              "detail": { "height": 200, "items": [ { "field": "Debe_Haber" } ] } })");
            },
            Kind::Field},
        ErrorCase {"sum over a text",
            [](Crystal &c, const fs::path &d) {
                // A sum needs a numeric column; over a text one the report is refused instead of
                // showing a zero.
                useTemplate(c, d, R"({ "source": { "table": "moviments" },
                              "reportFooter": { "height": 200, "items": [ { "sum": "concepte" } ] } })");
            },
            Kind::Field},
        ErrorCase {"no data file", [](Crystal &c, const fs::path &) { c.setDataFile(0, {}); }, Kind::DataFile},
        ErrorCase {"missing data file", [](Crystal &c, const fs::path &d) { c.setDataFile(0, d / "LLibre.mdb"); },
            Kind::DataFile},
        ErrorCase {"data file not a database",
            [](Crystal &c, const fs::path &d) {
                // The file exists and can be read, so unlike the missing file before it, this one
                // fails on its content.
                writeFile(d / "Texto.mdb", "esto no es una base de datos, es un texto bastante largo para la cabecera");
                c.setDataFile(0, d / "Texto.mdb");
            },
            Kind::DataFile},
        ErrorCase {"data file of an alias not set",
            [](Crystal &c, const fs::path &d) { useTemplate(c, d, kJoinTemplate); }, Kind::DataFile},
        ErrorCase {"data file of an alias missing",
            [](Crystal &c, const fs::path &d) {
                // Slot 1 is filled here, but no such file was written; in the case before, the
                // slot itself is empty. Both count as data file errors.
                useTemplate(c, d, kJoinTemplate);
                c.setDataFile(1, d / "gest.mdb");
            },
            Kind::DataFile},
        ErrorCase {"alias not a plain name",
            [](Crystal &c, const fs::path &d) {
                // The alias becomes a schema name in the SQL, so one with a space is refused as a
                // template error.
                useTemplate(c, d, R"({ "source": { "select": "SELECT * FROM moviments", "attach": { "ge st": 1 } } })");
            },
            Kind::Template},
        ErrorCase {"alias on the source's own file",
            [](Crystal &c, const fs::path &d) {
                // Slot 0 already holds the source's own file, so an alias has to point to another
                // slot.
                useTemplate(c, d, R"({ "source": { "select": "SELECT * FROM moviments", "attach": { "gest": 0 } } })");
            },
            Kind::Template},
        ErrorCase {"table and select",
            [](Crystal &c, const fs::path &d) {
                // The source takes one or the other; with both, there is no telling which should
                // supply the rows.
                useTemplate(c, d, R"({ "source": { "table": "moviments", "select": "SELECT * FROM moviments" } })");
            },
            Kind::Template},
        ErrorCase {"select that is not a query",
            [](Crystal &c, const fs::path &d) {
                // A source may only read: a statement that would change the movements is refused
                // as a template error.
                useTemplate(c, d, R"({ "source": { "select": "UPDATE moviments SET import = 0" } })");
            },
            Kind::Template},
        ErrorCase {"select with two columns of one name",
            [](Crystal &c, const fs::path &d) {
                // Both result columns are called id, so a template item that names "id" would not
                // say which of them it means.
                useTemplate(c, d,
                    R"({ "source": { "select": "SELECT m.id, n.id FROM moviments m JOIN moviments n ON n.id = m.id" } })");
            },
            Kind::Template},
        ErrorCase {"select over an unknown table",
            [](Crystal &c, const fs::path &d) {
                // The query is well formed and only its table is absent from the data file, so the
                // kind is Table and not Template.
                useTemplate(c, d, R"({ "source": { "select": "SELECT * FROM Clients" } })");
            },
            Kind::Table},
        ErrorCase {"wrap on a line",
            [](Crystal &c, const fs::path &d) {
                // Wrapping applies to text, and a ruled line has none.
                useTemplate(c, d, R"({ "source": { "table": "moviments" },
                              "detail": { "height": 200, "items": [ { "line": true, "wrap": true } ] } })");
            },
            Kind::Template},
        ErrorCase {"wrap in the page footer",
            [](Crystal &c, const fs::path &d) {
                // The same wrap option is refused in the page footer even on a field that holds
                // text.
                useTemplate(c, d, R"({ "source": { "table": "moviments" },
                              "pageFooter": { "height": 200, "items": [ { "field": "concepte", "wrap": true } ] } })");
            },
            Kind::Template},
        ErrorCase {"formula without =",
            [](Crystal &c, const fs::path &) { c.setFormula(7, QStringLiteral("lbl_factura 'Factura nº: '")); },
            Kind::Formula},
        ErrorCase {"bad selection",
            [](Crystal &c, const fs::path &) { c.setSelectionFormula(QStringLiteral("{moviments.import} >")); },
            Kind::Selection},
        ErrorCase {"unknown sort field",
            [](Crystal &c, const fs::path &) { c.setSortField(0, QStringLiteral("+{moviments.vencimiento}")); },
            Kind::Field},
        ErrorCase {"no PDF file named",
            [](Crystal &c, const fs::path &) { c.setDestination(report::Destination::File); }, Kind::Output}));

TEST_F(SampleReport, SlotsOutOfRangeAreRefused)
{
    // Each call is just past an edge: formulas run from 0 to 70, data files and sort fields stop
    // at 9, and destination 3 does not exist.
    for (auto set :
        std::initializer_list<void (*)(Crystal &)> {[](Crystal &c) { c.setFormula(71, QStringLiteral("a= 'b'")); },
            [](Crystal &c) { c.setFormula(-1, QStringLiteral("a= 'b'")); },
            [](Crystal &c) { c.setDataFile(10, "x.mdb"); },
            [](Crystal &c) { c.setSortField(10, QStringLiteral("+{a.b}")); },
            [](Crystal &c) { c.setDestination(3); }}) {
        // The setter itself must throw, before any run. ADD_FAILURE, unlike FAIL, lets the loop go
        // on to the other setters.
        try {
            set(m_crystal);
            ADD_FAILURE() << "accepted";
        } catch (const ReportError &e) {
            EXPECT_EQ(e.kind(), Kind::Setting);
        }
    }
    // The last valid slot, to pin the upper edge from the inside.
    m_crystal.setFormula(70, QStringLiteral("a= 'b'"));
    EXPECT_EQ(m_crystal.formula(70), QStringLiteral("a= 'b'"));
}

TEST_F(SampleReport, ResetEmptiesWhatTheNextReportMustNotSee)
{
    // Every slot is filled, not just the first, so a reset that stops short leaves a trace the
    // loops below will find.
    for (int i = 0; i < Crystal::FormulaCount; ++i)
        m_crystal.setFormula(i, QStringLiteral("Empresa= 'Antigua %1'").arg(i));
    m_crystal.setSelectionFormula(QStringLiteral("{moviments.import} < 0"));
    m_crystal.setSortField(0, QStringLiteral("-{moviments.import}"));
    for (int i = 0; i < Crystal::DataFileCount; ++i)
        m_crystal.setDataFile(i, "old.mdb");
    // These three get values that the reset must leave alone; they are checked after it.
    m_crystal.setMarginLeft(300);
    m_crystal.setCopiesToPrinter(2);
    m_crystal.setDestination(report::Destination::Printer);

    m_crystal.reset();

    // The template name goes too, so the next report has to name its own before it can run.
    EXPECT_TRUE(m_crystal.reportFileName().isEmpty());
    for (int i = 0; i < Crystal::FormulaCount; ++i)
        EXPECT_TRUE(m_crystal.formula(i).isEmpty()) << i;
    for (int i = 0; i < Crystal::DataFileCount; ++i)
        EXPECT_TRUE(m_crystal.dataFile(i).empty()) << i;
    for (int i = 0; i < Crystal::SortFieldCount; ++i)
        EXPECT_TRUE(m_crystal.sortField(i).isEmpty()) << i;
    EXPECT_TRUE(m_crystal.selectionFormula().isEmpty());
    // The rest of the control stays as the last report left it.
    EXPECT_EQ(m_crystal.marginLeft(), 300);
    EXPECT_EQ(m_crystal.copiesToPrinter(), 2);
    EXPECT_EQ(m_crystal.destination(), report::Destination::Printer);
    // The title comes from the fixture and is not set in this test; it outlives the reset as well.
    EXPECT_EQ(m_crystal.windowTitle(), QStringLiteral("Listado de movimientos"));

    // The next report sets only slot 0: nothing of slots 1..70 comes through.
    m_crystal.setReportFileName(QStringLiteral("sample_listing"));
    // The reset emptied slot 0 along with the others, so the sample's data file has to be given
    // again.
    m_crystal.setDataFile(0, m_db);
    m_crystal.setFormula(0, QStringLiteral("Empresa= 'Nueva'"));
    const report::Document doc = m_crystal.layout();
    // All the old formulas set Empresa, so if one of them were left in a later slot it could show
    // in place of "Nueva".
    EXPECT_EQ(doc.pages[0].textLines()[0], QStringLiteral("Nueva | Fecha: 15/06/2024"));
    // The count is that of the unfiltered report; had the old selection survived, only movements
    // below zero would be counted.
    EXPECT_EQ(find(doc, QStringLiteral("Movimientos:")).second, QStringLiteral("Movimientos: | 135"));
}

TEST_F(SampleReport, TemplateNamesFromTheWindowsFindOurTemplate)
{
    const fs::path folder = VELMORA_REPORTS_DIR;
    // The folder part and the extension are dropped and case is ignored. The backslash is an
    // ordinary character in a Linux path, so the Windows form has to be split on purpose.
    for (const char *name :
        {"C:\\Kestlo\\SAMPLE_LISTING.RPT", "/opt/velmora/sample_listing.rpt", "sample_listing", "Sample_Listing.json"})
        EXPECT_EQ(report::findTemplate(folder, QString::fromLatin1(name)), folder / "sample_listing.json") << name;
}

TEST_F(SampleReport, PreviewGoesToTheWindowWithItsTitleWithoutBlocking)
{
    // Holding a share of the document keeps it alive after run() has returned, when it is checked.
    std::shared_ptr<const report::Document> shown;
    QString title;
    m_crystal.setPreviewHandler([&](std::shared_ptr<const report::Document> doc, const QString &t) {
        shown = std::move(doc);
        title = t;
    });
    // 0 is the preview, given here as the bare number the control also takes.
    m_crystal.setDestination(0);
    m_crystal.run();
    ASSERT_TRUE(shown);
    EXPECT_EQ(title, QStringLiteral("Listado de movimientos"));
    EXPECT_EQ(shown->title, title);
    EXPECT_EQ(shown->pages.size(), 3u);
    // With a handler set, the document goes to it alone and no window of the control's own opens.
    EXPECT_TRUE(visibleWindows().isEmpty());
}

TEST_F(SampleReport, DefaultPreviewOpensItsWindowAndReturns)
{
    // An empty handler brings back the built-in preview window.
    m_crystal.setPreviewHandler({});
    m_crystal.run();
    const QWidgetList windows = visibleWindows();
    // An ASSERT, because the lines below read windows[0], which an empty list does not have.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("Listado de movimientos"));
    windows[0]->close();
    // A closed window is deleted later, by a posted event. With no event loop running, the test
    // has to deliver that event itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visibleWindows().isEmpty());
}

// A press of the mouse sent to a window as the window system sends it: a
// window that a modal window blocks never gets it.
bool takesAClick(QWidget *window)
{
    struct Counter : QObject {
        QWidget *window = nullptr;
        int presses = 0;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            // The filter sits on the whole application and also sees the press on its way to the
            // QWindow. That is not a QWidget, so the cast gives null and it is not counted.
            const auto *w = qobject_cast<QWidget *>(o);
            presses += e->type() == QEvent::MouseButtonPress && w && w->window() == window;
            // Returning false lets the press travel on, so watching does not change where it goes.
            return false;
        }
    } counter;
    counter.window = window;
    qApp->installEventFilter(&counter);
    // Aimed at the native window handle, so the press passes through the check for modal windows.
    // Sent to the widget directly, it would arrive even if the window were blocked. The window
    // must have been shown, or it has no handle.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(window->width() / 2, window->height() / 2));
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&counter);
    // A press that a child ignores is offered to its parent and counted again, so the test is for
    // more than zero and not for exactly one.
    return counter.presses > 0;
}

TEST_F(SampleReport, PreviewOpensAboveTheModalWindowThatAskedAndWorksWhileItIsOpen)
{
    m_crystal.setPreviewHandler({});
    // Created with new because the test deletes it halfway through, while the preview is still
    // open.
    auto *owner = new QDialog;
    owner->setWindowModality(Qt::ApplicationModal);
    owner->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), owner);

    // As the books window does, the owner is disabled while the report is made.
    owner->setEnabled(false);
    // The preview has to work although it is opened while its owner is disabled, and the owner is
    // enabled again only after run() returns.
    m_crystal.run();
    owner->setEnabled(true);
    QWidgetList windows = visibleWindows();
    windows.removeAll(owner);
    ASSERT_EQ(windows.size(), 1);
    QWidget *preview = windows[0];
    // The transient parent is what makes the window system keep the preview above the dialog that
    // asked for it.
    EXPECT_EQ(preview->windowHandle()->transientParent(), owner->windowHandle());
    // The owner is application-modal and would normally block every other window; the click must
    // get through all the same.
    EXPECT_TRUE(takesAClick(preview));
    EXPECT_EQ(QApplication::activeModalWidget(), owner) << "the preview must not block its owner";

    // The owner closed and deleted: the preview stays, on its own.
    const QPointer<QWidget> kept(preview);
    // From here on kept is used in place of preview: a QPointer turns null if deleting the owner
    // takes the preview with it, where a plain pointer would dangle.
    owner->hide();
    delete owner;
    QCoreApplication::processEvents();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isVisible());
    EXPECT_TRUE(takesAClick(kept));
    kept->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visibleWindows().isEmpty());
}

TEST_F(SampleReport, ActionOneRunsTheReportAndNothingElseDoes)
{
    // Counts the runs through the preview handler, so no window opens.
    int runs = 0;
    m_crystal.setPreviewHandler([&](auto, const QString &) { ++runs; });
    m_crystal.setAction(0);
    EXPECT_EQ(runs, 0);
    m_crystal.setAction(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(SampleReport, PrinterGetsCopiesMarginsAndPaper)
{
    // The user's margins: left 300, right 200, top 400, bottom 500 twips.
    m_crystal.setMarginLeft(300);
    // Four different values, so that two sides swapped on the way to the printer would show.
    m_crystal.setMarginRight(200);
    m_crystal.setMarginTop(400);
    m_crystal.setMarginBottom(500);
    m_crystal.setCopiesToPrinter(3);
    m_crystal.setDestination(report::Destination::Printer);
    // The checks live in the handler and would be passed over in silence if it were never called;
    // this flag catches that.
    bool printed = false;
    m_crystal.setPrintHandler([&](const report::Document &doc, QPrinter &printer) {
        printed = true;
        // QMarginsF takes left, top, right, bottom, so the order differs from that of the setters
        // above.
        EXPECT_EQ(doc.margins, QMarginsF(300, 400, 200, 500));
        EXPECT_EQ(printer.copyCount(), 3);
        EXPECT_EQ(printer.docName(), QStringLiteral("Listado de movimientos"));
        const QPageLayout layout = printer.pageLayout();
        EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
        EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
        // A point is 20 twips: the left margin of 300 twips reaches the printer as 15 points, and
        // 15 * 20 gives 300 again.
        EXPECT_EQ(layout.margins(QPageLayout::Point) * 20, QMarginsF(300, 400, 200, 500));
        // What follows holds only on a machine without printers; elsewhere the check is left out
        // and the rest of the test still counts.
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            // No system printer: the print becomes a PDF file, named after the report.
            EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
            EXPECT_TRUE(printer.outputFileName().endsWith(QStringLiteral("Listado de movimientos.pdf")))
                << printer.outputFileName().toStdString();
        }
    });
    m_crystal.run();
    EXPECT_TRUE(printed);
}

// A document's name names its file: a title's "/" would make a folder of it.
TEST(ReportFileName, KeepsWhatAFileNameMayHoldAndNothingElse)
{
    // Slashes and backslashes become "-", tabs and line breaks become spaces, and quotes, colons
    // and question marks are dropped. Spaces and dots at the ends are trimmed, so "  Recibo 5.  "
    // gives "Recibo 5" and "..." leaves an empty name.
    const std::pair<const char *, const char *> cases[] {
        {"Libro de IVA repercutido / Ingresos", "Libro de IVA repercutido - Ingresos"},
        {"Factura 77A - L'Avenç", "Factura 77A - L'Avenç"},
        {"Presupuesto 12 - \"Peña\": ¿Ñandú?", "Presupuesto 12 - Peña ¿Ñandú"},
        {"Albarán 3\\4\tcon\nsalto", "Albarán 3-4 con salto"},
        {"  Recibo 5.  ", "Recibo 5"},
        {"...", ""},
    };
    for (const auto &[name, file] : cases)
        EXPECT_EQ(report::fileNameOf(QString::fromUtf8(name)), QString::fromUtf8(file)) << name;
}

TEST_F(SampleReport, APrintWithoutAPrinterIsAFileNamedAfterTheDocumentAndSaidWhere)
{
    // Title and document name differ on purpose: both the print job and the file must take the
    // document name.
    m_crystal.setWindowTitle(QStringLiteral("Listado de ventas e ingresos"));
    m_crystal.setDocumentName(QStringLiteral("Libro de IVA repercutido / Ingresos"));
    m_crystal.setDestination(report::Destination::Printer);
    std::vector<fs::path> told;
    m_crystal.setOutputHandler([&told](const fs::path &file) { told.push_back(file); });
    // Copied out inside the handler, because the printer is only handed over for the length of
    // that call.
    QString docName, outputName;
    m_crystal.setPrintHandler([&](const report::Document &, QPrinter &printer) {
        docName = printer.docName();
        outputName = printer.outputFileName();
    });
    m_crystal.run();
    EXPECT_EQ(docName, QStringLiteral("Libro de IVA repercutido - Ingresos"));
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // The leading "/" requires a folder before the name and shows that the slash in the title
        // has not split it in two.
        EXPECT_TRUE(outputName.endsWith(QStringLiteral("/Libro de IVA repercutido - Ingresos.pdf")))
            << outputName.toStdString();
        // The user is told once, and of the same path that outputFile() gives.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], m_crystal.outputFile());
    } else {
        // With a real printer there is no file, so there is nothing to announce.
        EXPECT_TRUE(told.empty());
    }
    // The next report names its own document.
    m_crystal.reset();
    // Unlike the window title, the document name does not outlive a reset; otherwise the next
    // print would be filed under the last one's name.
    EXPECT_TRUE(m_crystal.documentName().isEmpty());
}

TEST_F(SampleReport, ZeroMarginsKeepTheTemplatesOwn)
{
    m_crystal.setMarginLeft(0);
    m_crystal.setMarginTop(1000);
    const report::Document doc = m_crystal.layout();
    // The left margin of 0 counts as not set and falls back to the template's 720, the top one
    // takes the 1000 given, and the two sides left alone also stay at 720.
    EXPECT_EQ(doc.margins, QMarginsF(720, 1000, 720, 720));
}

TEST_F(SampleReport, PdfFileHoldsEveryPage)
{
    const fs::path pdf = path("listado.pdf");
    m_crystal.setDestination(report::Destination::File);
    m_crystal.setPrintFileName(pdf);
    m_crystal.run();
    EXPECT_EQ(m_crystal.outputFile(), pdf);
    QFile f(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // The lookahead leaves out "/Type /Pages", the node that lists the pages, so only the pages
    // themselves are counted.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    // Latin-1 maps each byte to one character, so binary data cannot upset the search. Three is
    // also the page count of the preview.
    EXPECT_EQ(QString::fromLatin1(bytes).count(page), 3);
}

TEST_F(SampleReport, UnwritablePdfIsAReportError)
{
    m_crystal.setDestination(report::Destination::File);
    // The folders do not exist and are not created; the failure must come out as an Output error
    // and not as a run that seems to have worked.
    m_crystal.setPrintFileName(path("no/such/folder/listado.pdf"));
    try {
        m_crystal.run();
        FAIL();
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), Kind::Output);
    }
}

TEST(Crystal, APdfPrinterIsAlwaysThere)
{
    // Holds on a machine with no printer installed too, since a print can then go to a PDF file.
    EXPECT_TRUE(Crystal::hasPrinter());
}

} // namespace
