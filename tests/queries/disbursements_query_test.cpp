// The disbursement and provision query: its statement, its search, deleting
// an entry with its movements, the list print and FormConsSupl driven as a
// user drives it.
#include "queries/FormConsSupl.h"
#include "queries/disbursements_query.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/text_fit_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "queries/queries.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/settings/report_setup.h"
#include "tests/queries/query_controls.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace queries;
using namespace querytest;
using text::Currency;
using text::Date;

namespace {

// The part of the statement that no filter changes. It splits TOTAL into two columns by Tipus,
// with 0 in the column that does not apply. The comparison is on exact text, so the space at its
// end counts too: a tail that starts with a space gives two in a row.
const QString base = QStringLiteral("select *, case when Tipus = 'P' then TOTAL else 0 end as Provision, "
                                    "case when Tipus = 'S' then TOTAL else 0 end as Suplido from Suplidos ");

// Starts from the whole of 2008 and lets the caller's function change what its case is about. The
// change runs last, so it can also replace the dates.
Filters whole(auto change)
{
    Filters f;
    f.from = Date(2008, 1, 1);
    f.to = Date(2008, 12, 31);
    change(f);
    return f;
}

TEST(DisbursementStatement, TypeByItsFirstLetterAndFourSorts)
{
    struct Case {
        const char *name;
        Filters filters;
        QString tail;
    };
    // Each tail holds just the conditions its filters call for. The dates of the whole year add
    // none, so a case that leaves them alone has no condition on data.
    const Case cases[] = {
        {"payee, disbursements, from 1 March, by type", whole([](Filters &f) {
             // The quote in the name must come out doubled, or it would end the SQL text early.
             f.party = QStringLiteral("O'Brien");
             f.account = QStringLiteral("SUPLIDO");
             // Only the start moves away from the year's bounds, so the statement gets a lower
             // limit and none for the end date, which is still 31 December.
             f.from = Date(2008, 3, 1);
             f.sort = SortOrder::Kind;
         }),
            QStringLiteral(" where NomProveidor = 'O''Brien' and Tipus = 'S' And data >='2008-03-01'"
                           " order by nomtipus asc, data asc, Ordre asc")},
        {"payee alone by payee", whole([](Filters &f) {
             f.party = QStringLiteral("Ana");
             f.sort = SortOrder::Party;
         }),
            QStringLiteral(" where NomProveidor = 'Ana' order by nomproveidor asc, data asc, Ordre asc")},
        {"any text starting with P is a provision", whole([](Filters &f) {
             // This is not the text the window's list offers, which is PROVISIÓN DE FONDOS. It
             // still gives Tipus = 'P', so the first letter decides.
             f.account = QStringLiteral("PROVISIÓ DE FONS");
             f.sort = SortOrder::Date;
         }),
            QStringLiteral(" where Tipus = 'P' order by data asc, Ordre asc")},
        {"amount, by amount", whole([](Filters &f) {
             // Amounts are compared as whole numbers of ten-thousandths: 12,5 becomes 125000.
             f.amount = QStringLiteral("12,5");
             f.op = QStringLiteral(">=");
             f.sort = SortOrder::Amount;
         }),
            QStringLiteral(" where total >= 125000 order by total asc, data asc, Ordre asc")},
        {"no sort option", whole([](Filters &f) { f.sort = SortOrder::None; }), QString()},
        {"the hidden entry-number option sorts nothing", whole([](Filters &f) { f.sort = SortOrder::Id; }), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buildStatement(disbursementStatement(), c.filters, 2008).sql, base + c.tail);
    }
}

// A company year with treasury, with helpers that add entries and movements and read back what the
// files hold. Deleting touches two files, Supl.mdb and tesorer.mdb, so the tests check both.
class DisbursementYear : public testsupport::CompanyTest {
protected:
    // The report measures the texts that wrap in their fonts, which needs the application.
    static void SetUpTestSuite() { forms::test::ensureApplication(); }
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        return o;
    }

    // The number also serves as the day of the month, so it must be a valid day, and within one
    // month the entries sort the same by date and by number. Entry 3 with month 6 is dated 3 June
    // 2008 and carries the text F-3.
    qint32 entry(qint32 ordre, qint32 party, const char *name, const char *type, const char *total, int month = 2)
    {
        testsupport::Disbursement d;
        d.Ordre = ordre;
        d.data = Date(2008, month, ordre);
        d.Proveidor = party;
        d.NomProveidor = QString::fromUtf8(name);
        d.Tipus = QLatin1String(type);
        d.TOTAL = Currency::parse(QLatin1String(total));
        d.descripcio = QStringLiteral("F-%1").arg(ordre);
        return testsupport::addDisbursement(testCompany.yearDir(), d);
    }

    // Supl is the number of the entry the movement belongs to. A movement with 0 belongs to none
    // of the entries added here.
    qint32 movement(qint32 supl)
    {
        testsupport::Movement m;
        m.data = Date(2008, 2, 1);
        m.Supl = supl;
        m.concepto = QStringLiteral("m");
        m.H = Currency::parse(QStringLiteral("1"));
        return testsupport::addMovement(testCompany.yearDir(), m);
    }

    // The Ordre of the year's entries, and the Supl of its movements, in order.
    std::vector<qint64> column(const char *file, const char *sql)
    {
        // Opens the file anew for each reading, so the result is what was written to it and not
        // what a window or an earlier recordset holds.
        dao::Database db = dao::Database::open(testCompany.yearFile(file));
        dao::Recordset rs = db.openRecordset(QLatin1String(sql));
        std::vector<qint64> out;
        for (; !rs.eof(); rs.moveNext())
            out.push_back(rs.field(0).toLong());
        return out;
    }
    std::vector<qint64> entries() { return column("Supl.mdb", "select Ordre from Suplidos order by Ordre"); }
    // Sorted by Id rather than by Supl, so the expected lists follow the order in which the
    // movements were added.
    std::vector<qint64> movements() { return column("tesorer.mdb", "select Supl from movimientos order by Id"); }
};

TEST_F(DisbursementYear, SearchSelectsByTypeLetterAndByNameAcrossNumbers)
{
    entry(1, 1, "Ana", "S", "100");
    entry(2, 7, "Ana", "P", "40"); // a customer of the same name
    entry(3, 2, "Bea", "S", "5,5");
    const store::YearContext ctx = testCompany.yearContext();

    // SUPLIDO selects the entries of type S, so Bea's 5,50 is in and the provision of 40 is out.
    // The sum covers the rows found: 100 + 5,5 = 105,5.
    SearchResult r = runSearch(ctx, disbursementSearch(), whole([](Filters &f) {
        f.account = QStringLiteral("SUPLIDO");
        f.sort = SortOrder::Date;
    }),
        2008);
    EXPECT_EQ(r.lines,
        QStringList({QStringLiteral("1\t01/02/2008\tAna\tSuplido\tF-1\t100,00"),
            QStringLiteral("3\t03/02/2008\tBea\tSuplido\tF-3\t5,50")}));
    EXPECT_EQ(r.sum, Currency::parse(QStringLiteral("105,5")));

    // The filter goes by name and not by number, so it finds both party 1 and party 7. Sorted by
    // amount, entry 2 with 40 comes before entry 1 with 100, the reverse of their date order.
    r = runSearch(ctx, disbursementSearch(), whole([](Filters &f) {
        f.party = QStringLiteral("Ana");
        f.sort = SortOrder::Amount;
    }),
        2008);
    ASSERT_EQ(r.count(), 2);
    EXPECT_TRUE(r.lines[0].startsWith(QStringLiteral("2\t")));
    EXPECT_TRUE(r.lines[1].startsWith(QStringLiteral("1\t")));
}

TEST_F(DisbursementYear, DeleteTakesTheEntryWithItsMovementsOnly)
{
    entry(1, 1, "Ana", "S", "100");
    entry(2, 1, "Ana", "S", "50");
    movement(1);
    movement(2);
    movement(1);
    movement(0);
    // Of the movements 1, 2, 1, 0 both of entry 1 must go, not just the first. Those of entry 2
    // and of no entry stay, in their order.
    deleteDisbursement(testCompany.yearContext(), 1);
    EXPECT_EQ(entries(), std::vector<qint64>({2}));
    EXPECT_EQ(movements(), std::vector<qint64>({2, 0}));
}

TEST_F(DisbursementYear, DeleteWithoutTreasuryFileTakesTheEntryAlone)
{
    entry(1, 1, "Ana", "S", "100");
    entry(2, 1, "Ana", "S", "50");
    // The fixture builds the year with treasury, so the file is removed here. The delete must then
    // go through without an error.
    std::filesystem::remove(testCompany.yearFile("tesorer.mdb"));
    deleteDisbursement(testCompany.yearContext(), 2);
    EXPECT_EQ(entries(), std::vector<qint64>({1}));
}

TEST_F(DisbursementYear, AFailingMovementDeleteLeavesBothFilesUnchanged)
{
    entry(1, 1, "Ana", "S", "100");
    movement(1);
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("tesorer.mdb"));
        // The trigger is stored in the file and makes any delete from movimientos fail. The inner
        // block closes this connection before the delete under test opens the file for itself.
        db.execute(QStringLiteral("create trigger keep before delete on movimientos "
                                  "begin select raise(abort, 'refused'); end"));
    }
    // The error must reach the caller, and the entry must still be there afterwards: an entry
    // deleted without its movements would leave them pointing at a number that no longer exists.
    EXPECT_THROW(deleteDisbursement(testCompany.yearContext(), 1), std::exception);
    EXPECT_EQ(entries(), std::vector<qint64>({1}));
    EXPECT_EQ(movements(), std::vector<qint64>({1}));
}

TEST_F(DisbursementYear, ListPrintFormulasAndItsPage)
{
    entry(1, 1, "Ana", "S", "100");
    entry(2, 7, "Bea", "P", "40");
    entry(3, 2, "Carla", "S", "5,5", 6);
    const store::YearContext ctx = testCompany.yearContext();
    // The result is not used, but the call is needed: the print below is given no filters and
    // lists what the last search selected. The end date of 31 May leaves out Carla's entry of 3
    // June.
    runSearch(ctx, disbursementSearch(), whole([](Filters &f) {
        f.to = Date(2008, 5, 31);
        f.sort = SortOrder::Date;
    }),
        2008);

    report::Crystal control;
    control.setTemplateFolder(VELMORA_REPORTS_DIR);
    // A fixed print date keeps the page the same on whatever day the test runs.
    control.setPrintDate(Date(2008, 12, 1));
    prepareDisbursementList(control, ctx, {QStringLiteral("Velmora SL"), Date(2008, 12, 1)});
    EXPECT_EQ(control.reportFileName(), QStringLiteral("llissupl"));
    EXPECT_EQ(control.dataFile(0), testCompany.yearFile("Supl.mdb"));
    // The formulas expected by slot number. A slot missing from the map must be empty, so the loop
    // also catches a formula set in the wrong place.
    const std::map<int, QString> expected {{0, QStringLiteral("Nom= 'Velmora SL'")},
        {1, QStringLiteral("lbl_titulo= 'LISTADO DE SUPLIDOS Y PROVISIONES DE FONDO'")},
        {2, QStringLiteral("lbl_fecha= '01/12/2008'")}, {6, QStringLiteral("lbl_tit_ordre= 'ORDEN'")},
        {7, QStringLiteral("lbl_tit_fecha= 'FECHA'")},
        {8, QStringLiteral("lbl_tit_razon_social= 'NOMBRE O RAZON SOCIAL'")},
        {9, QStringLiteral("lbl_tipo= 'TIPO (suplido o provisión)'")}, {11, QStringLiteral("lbl_pagina= 'Página'")},
        {12, QStringLiteral("lbl_bar_provision= 'PROVISIÓN'")}, {13, QStringLiteral("lbl_bar_suplido= 'SUPLIDO'")}};
    // Runs over the gaps as well: slots 3, 4, 5, 10 and 14 have no entry in the map and must give
    // an empty text.
    for (int slot = 0; slot <= 14; ++slot) {
        const auto it = expected.find(slot);
        EXPECT_EQ(control.formula(slot), it == expected.end() ? QString() : it->second) << "slot " << slot;
    }

    const report::Document doc = control.layout();
    ASSERT_EQ(doc.pages.size(), 1u);
    const QStringList lines = doc.pages[0].textLines();
    const QString text = doc.toText();
    EXPECT_TRUE(lines.contains(QStringLiteral("1 | 01/02/2008 | Suplido | Ana | F-1 | 100,00"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("2 | 02/02/2008 | Provisión | Bea | F-2 | 40,00"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Carla"))) << text.toStdString();
    // The total line gives the number of entries, then the provisions and the disbursements apart:
    // 40 for Bea and 100 for Ana.
    EXPECT_TRUE(lines.contains(QStringLiteral("Total | 2 | 40,00 | 100,00"))) << text.toStdString();
}

// Drives the window itself over two entries, 100 of type S and 40 of type P, with one movement of
// entry 2. What would leave the window, such as reopening an entry, a print preview or a message,
// is recorded in the members below for the tests to check.
class ConsSuplWindow : public DisbursementYear {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    void SetUp() override
    {
        DisbursementYear::SetUp();
        forms::statusPanels().clear();
        // Reopening an entry calls this routine by name. Here it just notes the number it is
        // given, so no entry window is needed.
        shell::registerRoutine(
            shell::routine::ModificaSuplit, shell::TextRoutine([this](const QString &number) { reopened << number; }));
        report::Crystal &control = shell::crystal();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        control.setPreviewHandler([this](std::shared_ptr<const report::Document> doc, const QString &title) {
            previews.push_back({std::move(doc), title});
        });
        // The check reads the member each time it is asked, so a test can take the printer away
        // halfway.
        shell::installPrinterCheck([this] { return hasPrinter; });
        entry(1, 1, "Ana", "S", "100");
        entry(2, 7, "Bea", "P", "40");
        movement(2);
    }

    void TearDown() override
    {
        // Windows are closed and their deferred deletion carried out first, while the handlers and
        // the company's files they may use still exist.
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms::setBusyPointer(false);
        shell::installPrinterCheck({});
        // The report control and the routine registry outlive the test, and their functions hold a
        // pointer to this fixture. They are cleared so that a later test cannot call into a
        // fixture that is gone.
        shell::crystal().setPreviewHandler({});
        shell::clearRoutineRegistry();
        forms::statusPanels().clear();
        DisbursementYear::TearDown();
    }

    FormConsSupl &open()
    {
        FormConsSupl &w = forms::form<FormConsSupl>();
        w.showForm();
        // Keyboard focus exists only in an active window, and several tests check the focus or
        // send keys, so the window must be active before it is returned.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    // Row 0 holds the headings, so row 2 is the second entry found. The focus is set too, because
    // the Delete and Return keys are sent to the grid and depend on it.
    void selectRow(FormConsSupl &w, int row)
    {
        gridOf(w, "DbGrid1")->setCurrentCell(row, 0);
        gridOf(w, "DbGrid1")->setFocus();
    }

    struct Preview {
        std::shared_ptr<const report::Document> doc;
        QString title;
    };
    std::vector<Preview> previews;
    bool hasPrinter = true;
    // Takes the place of the message boxes: it keeps their texts and gives the answer a test has
    // set, so no box waits for a user.
    forms::test::MsgBoxRecorder messages;
    QStringList reopened;
};

TEST_F(ConsSuplWindow, OpensByDateWithItsCaptionsListsAndGrid)
{
    FormConsSupl &w = open();
    EXPECT_TRUE(optionOf(w, "Opdata")->isChecked());
    EXPECT_FALSE(optionOf(w, "OpId")->isVisible());
    EXPECT_FALSE(commandOf(w, "Gestion")->isVisible());
    EXPECT_FALSE(commandOf(w, "masinfo")->isVisible());
    EXPECT_EQ(w.windowTitle(), strings::str(6679));
    EXPECT_EQ(labelOf(w, "lbl_titulo_gral")->text(), QStringLiteral("CONSULTA DE PROVISIONES DE FONDO Y SUPLIDOS"));
    EXPECT_EQ(labelOf(w, "lblingres")->text(), strings::str(810));
    const QStringList heads {QStringLiteral("ID"), QStringLiteral("FECHA"), QStringLiteral("PERCEPTOR / PAGADOR"),
        QStringLiteral("TIPO"), QStringLiteral("FACTURA"), QStringLiteral("TOTAL")};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(0, c), heads[c]);
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
    // Opening the window already searches the whole year, without a click: both entries are listed
    // and 100 + 40 gives 140,00.
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("140,00"));
    EXPECT_EQ(comboOf(w, "CmbTipus")->count(), 2);
    EXPECT_EQ(comboOf(w, "CmbTipus")->itemText(0), QStringLiteral("SUPLIDO"));
    EXPECT_EQ(comboOf(w, "CmbTipus")->itemText(1), QStringLiteral("PROVISIÓN DE FONDOS"));
    EXPECT_EQ(comboOf(w, "CmbClients")->itemText(0), QStringLiteral("Ana"));

    // Choosing a type searches at once. One entry is left and it moves up to row 1, under the
    // headings.
    comboOf(w, "CmbTipus")->setCurrentIndex(1);
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(1, 2), QStringLiteral("Bea"));
}

// Every caption, heading and cell shows whole in both languages over the
// widest entries of a year: a payee of forty capitals, an invoice text of
// twenty-five, totals of millions with their sign.
TEST_F(ConsSuplWindow, EveryTextShowsWholeInBothLanguages)
{
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"))
        << "The windows are laid out for Arial, which Linux draws as Liberation Sans: install fonts-liberation2";
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        testsupport::CompanyOptions o = companyOptions();
        o.language = QLatin1String(language);
        // Builds the company again in this language, which drops the entries made by SetUp. That
        // is why the grid must have three rows: the headings and the two wide entries added next.
        testCompany.build(o);
        for (const char *type : {"S", "P"}) {
            testsupport::Disbursement d;
            d.data = Date(2008, 10, 10);
            d.NomProveidor = QStringLiteral("DISTRIBUCIONES FERNÁNDEZ-VILLAVERDE S.L.");
            d.Tipus = QLatin1String(type);
            d.TOTAL = Currency::parse(QStringLiteral("-9999999.99"));
            d.descripcio = QStringLiteral("FRA-RECTIFICATIVA-2008/01");
            testsupport::addDisbursement(testCompany.yearDir(), d);
        }
        FormConsSupl &w = open();
        ASSERT_EQ(gridOf(w, "DbGrid1")->rowCount(), 3);
        EXPECT_EQ(forms::test::clippedTexts(&w).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(forms::test::foreignFonts(&w).join(QLatin1Char('\n')).toStdString(), "");
        w.unloadForm();
        // The window must really be gone before the next language, so that its texts are loaded
        // again when it opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// "Perc/Pag." shows whole, beside "Total" rather than under it.
TEST_F(ConsSuplWindow, TheSortOptionsShowWholeSideBySide)
{
    FormConsSupl &w = open();
    EXPECT_FALSE(optionOf(w, "OpClients")->geometry().intersects(optionOf(w, "OpImport")->geometry()));
    // The check for cut texts covers the whole window, so its lines are searched for the names of
    // the four sort options and other controls do not affect this test.
    for (const QString &line : forms::test::clippedTexts(&w))
        for (const QRadioButton *o :
            {optionOf(w, "Opdata"), optionOf(w, "OpNatur"), optionOf(w, "OpClients"), optionOf(w, "OpImport")})
            EXPECT_FALSE(line.contains(o->objectName())) << line.toStdString();
}

TEST_F(ConsSuplWindow, OperatorClickMovesTheFocusAndSearchesNothing)
{
    FormConsSupl &w = open();
    // Added behind the window's back: the count stays at 2 until something searches and then goes
    // to 3, which tells whether a search has run.
    entry(3, 2, "Carla", "S", "1");
    gridOf(w, "DbGrid1")->setFocus();
    comboOf(w, "cmbOperacio")->setCurrentIndex(comboOf(w, "cmbOperacio")->findText(QStringLiteral(">=")));
    EXPECT_TRUE(editOf(w, "txtImport")->hasFocus());
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
    // The end date searches and gives the focus to the start date.
    pickerOf(w, "Dtdata2")->setValue(Date(2008, 11, 30));
    // Carla's entry of 3 February lies before the new end date, so the search now finds it beside
    // the first two.
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("3"));
    EXPECT_TRUE(pickerOf(w, "Dtdata1")->dateEdit()->hasFocus());
}

TEST_F(ConsSuplWindow, DeleteKeyEditsTheAmountAndAsksOnlyInTheGrid)
{
    FormConsSupl &w = open();
    editOf(w, "txtImport")->setFocus();
    QTest::keyClicks(editOf(w, "txtImport"), QStringLiteral("40"));
    editOf(w, "txtImport")->setCursorPosition(0);
    // With the cursor in front of 40 the key removes the 4 and leaves 0. It must act as an editing
    // key here, without the question about deleting an entry.
    QTest::keyClick(editOf(w, "txtImport"), Qt::Key_Delete);
    EXPECT_EQ(editOf(w, "txtImport")->text(), QStringLiteral("0"));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(entries(), std::vector<qint64>({1, 2}));
    QTest::mouseClick(pictureOf(w, "Toolbar4"), Qt::LeftButton);
    QTest::keyClick(editOf(w, "txtImport"), Qt::Key_Backspace);
    // The typed amount must no longer narrow the list, since the steps below count on row 2 being
    // Bea's entry.
    ASSERT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
    selectRow(w, 2);
    messages.answer(forms::vbNo);
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Delete);
    ASSERT_EQ(messages.messages().size(), 1u);
    // The question names the entry by number and payee, so the user can see which one is about to
    // go.
    EXPECT_EQ(messages.texts().at(0), strings::str(815) + QStringLiteral("\r\r(2) Bea"));
    EXPECT_EQ(entries(), std::vector<qint64>({1, 2}));

    // Yes: the entry and its movement go, and the list follows.
    messages.answer(forms::vbYes);
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Delete);
    EXPECT_EQ(entries(), std::vector<qint64>({1}));
    // The only movement belonged to entry 2, so none may be left.
    EXPECT_TRUE(movements().empty());
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
}

TEST_F(ConsSuplWindow, AFailedDeleteIsShownAndDeletesNothing)
{
    FormConsSupl &w = open();
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("tesorer.mdb"));
        db.execute(QStringLiteral("create trigger keep before delete on movimientos "
                                  "begin select raise(abort, 'refused'); end"));
    }
    selectRow(w, 2);
    messages.answer(forms::vbYes);
    w.runCommand(QStringLiteral("Esborrar"));
    // The first message is the question, the second reports the failed delete.
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(entries(), std::vector<qint64>({1, 2}));
    EXPECT_EQ(movements(), std::vector<qint64>({2}));
    // The list must still show both entries, in step with the files.
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
}

TEST_F(ConsSuplWindow, ReopensByDoubleClickEnterAndModify)
{
    FormConsSupl &w = open();
    selectRow(w, 2);
    // The click goes to the middle of a cell in row 2, in the viewport's coordinates, as the
    // grid's cells are drawn there.
    const QRect cell = gridOf(w, "DbGrid1")->visualRect(gridOf(w, "DbGrid1")->model()->index(2, 2));
    QTest::mouseDClick(gridOf(w, "DbGrid1")->viewport(), Qt::LeftButton, {}, cell.center());
    gridOf(w, "DbGrid1")->setFocus();
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Return);
    w.runCommand(QStringLiteral("Modificar"));
    // One number for each way of reopening: double click, Return and the Modificar command. A way
    // that fired twice would add a fourth.
    EXPECT_EQ(reopened, QStringList({QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")}));
}

TEST_F(ConsSuplWindow, PrintSearchesFirstAndPreviewsOrSaysThereIsNoPrinter)
{
    FormConsSupl &w = open();
    // A row added after the last search: the print's own search finds it.
    entry(3, 2, "Carla", "S", "1");
    w.runCommand(QStringLiteral("Imprimir"));
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].title, strings::str(6500));
    EXPECT_TRUE(previews[0].doc->toText().contains(QStringLiteral("Carla")));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("3"));
    EXPECT_FALSE(forms::isBusyPointer());

    // Without a printer no second preview may appear. The user gets message 6640 instead, and the
    // busy pointer must be cleared on this path too.
    hasPrinter = false;
    w.runCommand(QStringLiteral("Imprimir"));
    EXPECT_EQ(previews.size(), 1u);
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_EQ(messages.texts().back(), strings::str(6640));
    EXPECT_FALSE(forms::isBusyPointer());
}

TEST_F(ConsSuplWindow, MissingTemplateIsShownAndThePointerRestored)
{
    FormConsSupl &w = open();
    // The company's folder holds no report templates, so the print fails on loading its template.
    // SetUp sets the right folder again for the next test.
    shell::crystal().setTemplateFolder(testCompany.root());
    w.runCommand(QStringLiteral("Imprimir"));
    EXPECT_TRUE(previews.empty());
    EXPECT_FALSE(messages.texts().isEmpty());
    EXPECT_FALSE(forms::isBusyPointer());
}

TEST_F(ConsSuplWindow, RegisteredUnderItsName)
{
    queries::registerWindows();
    // The registry must give the same window object that the form accessor returns, not a second
    // one.
    EXPECT_EQ(shell::registeredWindow(QStringLiteral("Obre_ConsSupl")), &forms::form<FormConsSupl>());
}

} // namespace
