// FormConsIN driven as a user drives it: where each search leaves the focus,
// the operator list, the management button, reopening a row, the hints, the
// detail panel and the captions in both languages.
#include "queries/FormConsIN.h"

#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/text_fit_testing.h"
#include "platform/strings/strings.h"
#include "queries/queries.h"
#include "shell/common/help.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/main_window/menus.h"
#include "tests/queries/query_controls.h"
#include "tests/queries/query_window_fixture.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace queries;
using namespace querytest;
using text::Currency;
using text::Date;

namespace {

// The supplier is stored first because the invoice needs its key, and the name is copied into the
// invoice as well. The number is also the day in February, so invoice 1 falls on the 1st and
// invoice 2 on the 2nd, which the date searches rely on.
void addInvoice(const std::filesystem::path &dir, qint32 ordre, const char *supplier, const char *total)
{
    testsupport::Supplier s;
    s.nom = QString::fromUtf8(supplier);
    const qint32 key = testsupport::addSupplier(dir, s);
    testsupport::ReceivedInvoice row;
    row.Ordre = ordre;
    row.data = Date(2008, 2, ordre);
    row.Proveidor = key;
    row.NomProveidor = s.nom;
    // The last value, the VAT amount, stays empty, so the total equals the base and the expected
    // sums are simply 100 and 12,50.
    row.rates[0] = {Currency::parse(QString::fromUtf8(total)), Currency::parse(QStringLiteral("21")), Currency()};
    row.TOTAL = Currency::parse(QString::fromUtf8(total));
    row.descripcio = QStringLiteral("R-%1").arg(ordre);
    testsupport::addReceivedInvoice(dir, row);
}

// The tests reach the controls by object name, so a control renamed in the form shows up as a
// failure at run time, not as a compile error.
class ConsInWindow : public QueryWindowTest<FormConsIN> {
protected:
    ConsInWindow()
        : QueryWindowTest("Modifica_FraIN")
    {
    }

    // A company with invoices 1 (Ana, 100) and 2 (Bea, 12,50), the window shown.
    FormConsIN &open(bool treasury = true, bool shop = false, const char *language = "esp")
    {
        testsupport::CompanyOptions o;
        o.language = QLatin1String(language);
        o.treasury = treasury;
        o.newYear.shop = shop;
        // The function itself is passed on because it needs the year's directory, which exists
        // only once the company has been built from these options.
        return show(o, addInvoice);
    }

    // The panels are shared by the whole program and keep their last text, so a test has to clear
    // them before it expects a new hint or none.
    static QString hint() { return forms::statusPanels().text(forms::StatusPanels::Hint); }
};

} // namespace

TEST_F(ConsInWindow, ListsTheYearsInvoicesWithCountAndSum)
{
    FormConsIN &w = open();
    EXPECT_EQ(w.windowTitle(), strings::str(900));
    // Three rows are the heading and two invoices.
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 3);
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(0, 2), strings::str(921));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(2, 2), QStringLiteral("Bea"));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(2, 4), QStringLiteral("R-2"));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
    // 100 + 12,50.
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("112,50"));
    EXPECT_EQ(comboOf(w, "CmbProveidors")->count(), 2);
    // The index must be above 0: -1 would mean that the divider is missing, and 0 that it stands
    // before any account.
    EXPECT_GT(comboOf(w, "CmbNaturalesa")->findText(QString(43, QLatin1Char('_'))), 0);
}

TEST_F(ConsInWindow, EachSearchGivesTheFocusBackByItsTag)
{
    FormConsIN &w = open();
    // Changing the selection is enough to start the search; no key or button is needed.
    comboOf(w, "CmbProveidors")->setCurrentIndex(comboOf(w, "CmbProveidors")->findText(QStringLiteral("Bea")));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    EXPECT_TRUE(comboOf(w, "CmbProveidors")->hasFocus());
    EXPECT_TRUE(labelOf(w, "lblProveidor")->font().bold());
    // The supplier filter has to go before the next step. Bea's only invoice is of 2 February, so
    // together with an end date of 1 February nothing would be found.
    comboOf(w, "CmbProveidors")->setCurrentIndex(-1);

    // The end date keeps the focus.
    pickerOf(w, "Dtdata2")->setValue(Date(2008, 2, 1));
    // The end date is inclusive: invoice 1 is of that very day.
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    EXPECT_TRUE(pickerOf(w, "Dtdata2")->dateEdit()->hasFocus());
    // The clear picture puts back the last day of the year and searches again, so both invoices
    // return.
    QTest::mouseClick(control<ClearPicture>(w, "Toolbar4"), Qt::LeftButton);
    EXPECT_EQ(pickerOf(w, "Dtdata2")->value(), Date(2008, 12, 31));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));

    // An amount searched with no operator: "=" is used and not written.
    typeAmount(w, QStringLiteral("12,5"));
    // The typed 12,5 finds the invoice shown as 12,50, because values are compared and not texts.
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    EXPECT_TRUE(comboOf(w, "cmbOperacio")->currentText().isEmpty());
    EXPECT_TRUE(editOf(w, "txtImport")->hasFocus());

    // "Import" moves no focus: the amount's clear picture leaves it on the grid.
    gridOf(w, "DbGrid1")->setFocus();
    QTest::mouseClick(control<ClearPicture>(w, "Toolbar8"), Qt::LeftButton);
    EXPECT_TRUE(editOf(w, "txtImport")->text().isEmpty());
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
    EXPECT_TRUE(gridOf(w, "DbGrid1")->hasFocus());
}

TEST_F(ConsInWindow, ClearPicturesByTheirNames)
{
    FormConsIN &w = open();
    // Finding a picture by its class and finding it through the helper must lead to the same
    // widget, as the tests use both ways.
    const auto picture = [&w](const char *name) { return control<ClearPicture>(w, name); };
    EXPECT_EQ(picture("Toolbar1"), pictureOf(w, "Toolbar1"));
    EXPECT_EQ(picture("Toolbar3"), pictureOf(w, "Toolbar3"));
    EXPECT_EQ(picture("Toolbar4"), pictureOf(w, "Toolbar4"));
    EXPECT_EQ(picture("Toolbar7"), pictureOf(w, "Toolbar7"));
    EXPECT_EQ(picture("Toolbar8"), pictureOf(w, "Toolbar8"));

    // The divider can be chosen like an account, but no invoice carries it as a name. An empty
    // result hides the grid and leaves the message in Label7.
    comboOf(w, "CmbNaturalesa")->setCurrentIndex(comboOf(w, "CmbNaturalesa")->findText(QString(43, QLatin1Char('_'))));
    EXPECT_FALSE(gridOf(w, "DbGrid1")->isVisible());
    EXPECT_EQ(labelOf(w, "Label7")->text(), QStringLiteral("NO SE HAN ENCONTRADO REGISTROS"));
    // Clearing leaves the list with no selection, index -1, rather than on its first entry.
    QTest::mouseClick(pictureOf(w, "Toolbar3"), Qt::LeftButton);
    EXPECT_EQ(comboOf(w, "CmbNaturalesa")->currentIndex(), -1);
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));

    // The start date is inclusive too: from 2 February on, only invoice 2 remains.
    pickerOf(w, "Dtdata1")->setValue(Date(2008, 2, 2));
    ASSERT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    EXPECT_TRUE(pickerOf(w, "Dtdata1")->dateEdit()->hasFocus());
    QTest::mouseClick(pictureOf(w, "Toolbar7"), Qt::LeftButton);
    EXPECT_EQ(pickerOf(w, "Dtdata1")->value(), Date(2008, 1, 1));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
}

TEST_F(ConsInWindow, EnterInTheOperatorListMovesToTheAmountWithoutSearching)
{
    FormConsIN &w = open();
    // A search would put the current row back on the first result.
    gridOf(w, "DbGrid1")->setCurrentCell(2, 0);
    comboOf(w, "cmbOperacio")->setFocus();
    QTest::keyClick(comboOf(w, "cmbOperacio"), Qt::Key_Return);
    EXPECT_TRUE(editOf(w, "txtImport")->hasFocus());
    // The row is still 2, which shows that Enter only moved the focus and ran no search.
    EXPECT_EQ(gridOf(w, "DbGrid1")->currentRow(), 2);
    EXPECT_TRUE(reopened.isEmpty());

    // Choosing an operator searches and puts the focus in the amount.
    gridOf(w, "DbGrid1")->setFocus();
    // No amount has been typed, so the operator filters nothing, yet the search runs: the current
    // row goes from 2 back to 1.
    comboOf(w, "cmbOperacio")->setCurrentIndex(comboOf(w, "cmbOperacio")->findText(QStringLiteral(">=")));
    EXPECT_EQ(gridOf(w, "DbGrid1")->currentRow(), 1);
    EXPECT_TRUE(editOf(w, "txtImport")->hasFocus());
}

TEST_F(ConsInWindow, ManagementButtonFollowsTheTreasuryAlone)
{
    struct Case {
        bool treasury, shop, enabled;
    };
    // The first two cases differ only in the shop option and expect the same, so that option has
    // no effect while treasury is on.
    for (const Case &c : {Case {true, true, true}, Case {true, false, true}, Case {false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.treasury << c.shop);
        FormConsIN &w = open(c.treasury, c.shop);
        EXPECT_EQ(commandOf(w, "Gestion")->isEnabled(), c.enabled);
        ASSERT_EQ(menuOf(w, "menuGestio")->actions().size(), 1);
        QAction *entry = menuOf(w, "menuGestio")->actions().first();
        EXPECT_EQ(entry->objectName(), QStringLiteral("AddCartera"));
        EXPECT_EQ(entry->text(), strings::str(6867) + QStringLiteral(" <F11>"));
        // The entry stays enabled even when the button is not; without treasury only the button
        // blocks the way to it.
        EXPECT_TRUE(entry->isEnabled());
        // The window is closed before its company is removed, and the next round builds both again
        // with other options.
        closeWindow();
        testCompany.tearDown();
    }
}

TEST_F(ConsInWindow, ReopensTheCurrentInvoiceAndNothingForAnEmptyFirstCell)
{
    FormConsIN &w = open();
    gridOf(w, "DbGrid1")->setCurrentCell(2, 0);
    // The rectangle is taken from column 2, away from the number, and used again further down. A
    // double click on the supplier must still reopen the invoice by its first cell.
    const QRect cell = gridOf(w, "DbGrid1")->visualRect(gridOf(w, "DbGrid1")->model()->index(2, 2));
    QTest::mouseDClick(gridOf(w, "DbGrid1")->viewport(), Qt::LeftButton, {}, cell.center());
    gridOf(w, "DbGrid1")->setFocus();
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Return);
    // One entry comes from the double click and one from Enter.
    EXPECT_EQ(reopened, QStringList({QStringLiteral("2"), QStringLiteral("2")}));

    reopened.clear();
    // Only the number is removed; the supplier stays in the row. Both ways of reopening read the
    // first cell and do nothing when it is empty.
    gridOf(w, "DbGrid1")->setTextMatrix(2, 0, QString());
    QTest::mouseDClick(gridOf(w, "DbGrid1")->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Return);
    EXPECT_TRUE(reopened.isEmpty());
}

TEST_F(ConsInWindow, HintsOnTheSortOptionsCountAndSumOnly)
{
    FormConsIN &w = open();
    const std::pair<QWidget *, int> hints[]
        = {{optionOf(w, "Opdata"), 925}, {optionOf(w, "OpImport"), 926}, {optionOf(w, "OpNatur"), 927},
            {optionOf(w, "OpProv"), 928}, {editOf(w, "txtApunts"), 929}, {editOf(w, "txtTotal"), 930}};
    for (const auto &[control, message] : hints) {
        // Without this the hint of the previous control would remain and could hide a control that
        // sets none.
        forms::statusPanels().clear();
        QTest::mouseMove(control, QPoint(5, 5));
        EXPECT_EQ(hint(), strings::str(message)) << message;
    }
    // The grid is represented by its viewport, the widget that receives the mouse over the cells.
    // The cast gives both list elements the same type.
    for (QWidget *silent : {static_cast<QWidget *>(optionOf(w, "OpId")), gridOf(w, "DbGrid1")->viewport()}) {
        forms::statusPanels().clear();
        QTest::mouseMove(silent, QPoint(5, 5));
        EXPECT_TRUE(hint().isEmpty()) << silent->objectName().toStdString();
    }
}

TEST_F(ConsInWindow, EnteringARowShowsItsDetailAndLeavesTheNifAlone)
{
    FormConsIN &w = open();
    gridOf(w, "DbGrid1")->setCurrentCell(2, 1);
    ASSERT_TRUE(widgetOf(w, "MesFrame")->isVisible());
    // A received invoice has no NIF to show: the label keeps its text.
    labelOf(w, "lblMesNIF")->setText(QStringLiteral("kept"));
    // The row is already shown, so the panel is filled again by a direct call. Anything that call
    // writes to the NIF label would replace the marker text.
    w.Mes_FraIN(QStringLiteral("2"));
    EXPECT_EQ(labelOf(w, "lblMesID")->text(), QStringLiteral("ID: 2"));
    EXPECT_EQ(labelOf(w, "lblMesClient")->text(), QStringLiteral("Bea"));
    EXPECT_EQ(labelOf(w, "lblMesDescripcio")->text(), QStringLiteral("FACTURA: R-2"));
    EXPECT_EQ(labelOf(w, "lblMesNIF")->text(), QStringLiteral("kept"));
    // The heading, four rate rows and the exempt row make six, even though only one rate has a
    // base.
    EXPECT_EQ(gridOf(w, "MesGrid")->rowCount(), 6);
    EXPECT_EQ(gridOf(w, "MesGrid")->textMatrix(1, 1), QStringLiteral("12,50"));
    // The invoice has no payment movement, so its status is pending.
    EXPECT_EQ(labelOf(w, "lblMesPagada")->text(), strings::str(6676));

    // An unknown or malformed number leaves the panel as it is.
    w.Mes_FraIN(QStringLiteral("99"));
    w.Mes_FraIN(QStringLiteral("x"));
    EXPECT_EQ(labelOf(w, "lblMesID")->text(), QStringLiteral("ID: 2"));

    // The header row resets it.
    gridOf(w, "DbGrid1")->setCurrentCell(0, 0);
    // Only the caption is left after a reset, and the grid keeps just its heading row. The panel
    // itself stays up until its close button is used.
    EXPECT_EQ(labelOf(w, "lblMesID")->text(), QStringLiteral("ID: "));
    EXPECT_EQ(gridOf(w, "MesGrid")->rowCount(), 1);
    QTest::mouseClick(toolOf(w, "btn_Mes_close"), Qt::LeftButton);
    EXPECT_FALSE(widgetOf(w, "MesFrame")->isVisible());
}

TEST_F(ConsInWindow, TheDetailAsItOpensCoversNoneOfTheList)
{
    expectDetailClearOfTheList(open());
}

TEST_F(ConsInWindow, EscapeHidesAndF1OpensItsHelpPage)
{
    FormConsIN &w = open();
    // The keys are sent to an edit field, because the window has to react to F1 and Escape
    // wherever the focus is.
    editOf(w, "txtImport")->setFocus();
    QTest::keyClick(editOf(w, "txtImport"), Qt::Key_F1);
    EXPECT_EQ(helpPages, QStringList({QStringLiteral("5_1.html")}));
    QTest::keyClick(editOf(w, "txtImport"), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// Every caption, button and heading shows whole in both languages, with the
// detail panel up; the label behind the grid is Spanish in both.
TEST_F(ConsInWindow, EveryTextShowsWholeInBothLanguages)
{
    // Whether a text fits depends on the font's widths. With another font the check below would
    // report texts that are not really cut off, so the test stops here.
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"))
        << "The windows are laid out for Arial, which Linux draws as Liberation Sans: install fonts-liberation2";
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        FormConsIN &w = open(true, false, language);
        gridOf(w, "DbGrid1")->setCurrentCell(1, 0);
        ASSERT_TRUE(widgetOf(w, "MesFrame")->isVisible());
        EXPECT_EQ(labelOf(w, "lblProveidor")->text(), strings::str(902));
        EXPECT_EQ(labelOf(w, "Label7")->text(), QStringLiteral("NO SE HAN ENCONTRADO REGISTROS"));
        EXPECT_EQ(optionOf(w, "OpProv")->text(), QStringLiteral("Prov."));
        // The lists are joined into one string so that a failure prints the texts concerned and
        // not just their number.
        EXPECT_EQ(forms::test::clippedTexts(&w).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(forms::test::foreignFonts(&w).join(QLatin1Char('\n')).toStdString(), "");
        closeWindow();
        testCompany.tearDown();
    }
}

TEST_F(ConsInWindow, TheMainWindowsRoutineOpensIt)
{
    // The window is not opened by the fixture here, so the company has to be built first and the
    // windows registered before the routine is called.
    testCompany.build();
    queries::registerWindows();
    shell::Obre_ConsIN();
    FormConsIN *w = forms::loadedForm<FormConsIN>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // The registry outlives this test, so the entries made above are removed again.
    shell::clearWindowRegistry();
}
