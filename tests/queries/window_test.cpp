// FormConsOUT driven as a user drives it: the filters, the grid with its
// count and sum, the focus each search gives back, the switches of the
// toolbar, reopening a row and the detail panel.
#include "queries/FormConsOUT.h"

#include "platform/dao/database.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/text_fit_testing.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "queries/queries.h"
#include "shell/common/help.h"
#include "shell/common/list_fill.h"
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
#include <QCalendarWidget>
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
using testsupport::IssuedInvoice;
using text::Currency;
using text::Date;

namespace {

Currency amount(const char *text)
{
    return Currency::parse(QString::fromUtf8(text));
}

void addInvoice(const std::filesystem::path &dir, qint32 ordre, const char *client, const char *total)
{
    testsupport::Customer c;
    c.nom = QString::fromUtf8(client);
    const qint32 key = testsupport::addCustomer(dir, c);
    IssuedInvoice row;
    row.Ordre = ordre;
    row.data = Date(2008, 2, ordre);
    row.Client = key;
    row.NomClient = c.nom;
    row.rates[0] = {amount(total), amount("21"), Currency(), Currency(), Currency()};
    row.TOTAL = amount(total);
    testsupport::addIssuedInvoice(dir, row);
}

class ConsOutWindow : public QueryWindowTest<FormConsOUT> {
protected:
    ConsOutWindow()
        : QueryWindowTest("Modifica_FraOut")
    {
    }

    // A company with invoices 1 (Ana, 100) and 2 (Bea, 12,50), the window shown.
    FormConsOUT &open(bool treasury = true, bool billing = true, bool shop = false, const char *language = "esp",
        const char *currency = "Euros")
    {
        testsupport::CompanyOptions o;
        o.language = QLatin1String(language);
        o.newYear.currency = QLatin1String(currency);
        o.treasury = treasury;
        o.billing = billing;
        o.newYear.shop = shop;
        return show(o, addInvoice);
    }

    static QString statusText() { return forms::statusPanels().text(forms::StatusPanels::Status); }
};

} // namespace

TEST_F(ConsOutWindow, ShowsCountAndSumOrTheNoRecordsMessage)
{
    FormConsOUT &w = open();
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 3);
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("112,50"));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(1, 5), QStringLiteral("100,00"));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(0, 0), QStringLiteral("ID"));

    // 12,5 with no operator: "=" is set and the invoice is found.
    typeAmount(w, QStringLiteral("12,5"));
    EXPECT_EQ(comboOf(w, "cmbOperacio")->currentText(), QStringLiteral("="));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(1, 0), QStringLiteral("2"));
    EXPECT_TRUE(editOf(w, "txtImport")->hasFocus());

    typeAmount(w, QStringLiteral("999"));
    EXPECT_FALSE(gridOf(w, "DbGrid1")->isVisible());
    EXPECT_TRUE(labelOf(w, "Label4")->isVisible());
    EXPECT_EQ(labelOf(w, "Label4")->text(), strings::str(811));
    EXPECT_TRUE(editOf(w, "txtApunts")->text().isEmpty());
    EXPECT_TRUE(editOf(w, "txtTotal")->text().isEmpty());

    // A lone "-": the header row only, and no message.
    typeAmount(w, QStringLiteral("-"));
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 1);
    EXPECT_TRUE(editOf(w, "txtApunts")->text().isEmpty());
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ConsOutWindow, EachSearchGivesTheFocusBackByItsTag)
{
    FormConsOUT &w = open();
    // The design size in the maximised-main-window mode.
    EXPECT_EQ(forms::twipsWidth(w.frameWidget()), 11460);
    EXPECT_EQ(forms::twipsHeight(w.frameWidget()), 7425);
    comboOf(w, "CmbClients")->setCurrentIndex(comboOf(w, "CmbClients")->findText(QStringLiteral("Bea")));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    EXPECT_TRUE(comboOf(w, "CmbClients")->hasFocus());
    EXPECT_EQ(forms::backColor(comboOf(w, "CmbClients")), 0xC0FFC0u);
    EXPECT_TRUE(labelOf(w, "lblclient")->font().bold());

    comboOf(w, "CmbClients")->setCurrentIndex(-1);
    pickerOf(w, "Dtdata2")->setValue(Date(2008, 2, 1));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    // The end date's change gives the focus to the start date.
    EXPECT_TRUE(pickerOf(w, "Dtdata1")->dateEdit()->hasFocus());

    // The end date's clear picture gives it to the end date.
    QTest::mouseClick(pictureOf(w, "Toolbar3"), Qt::LeftButton);
    EXPECT_EQ(pickerOf(w, "Dtdata2")->value(), Date(2008, 12, 31));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
    EXPECT_TRUE(pickerOf(w, "Dtdata2")->dateEdit()->hasFocus());
}

// A date typed into the end date stays in it, key after key: the search and
// the move to the start date wait for the year's last digit, or for the
// date left; a date chosen in the calendar searches at once.
TEST_F(ConsOutWindow, ADateTypedIntoTheEndDateIsTypedWhole)
{
    FormConsOUT &w = open();
    QDateEdit *to = pickerOf(w, "Dtdata2")->dateEdit();
    to->setFocus();
    to->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(to, QStringLiteral("01"));
    QTest::keyClicks(to, QStringLiteral("02"));
    // 01/02/2008 already, and no search yet: the typing goes on in the end date.
    EXPECT_EQ(pickerOf(w, "Dtdata2")->value(), Date(2008, 2, 1));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
    EXPECT_TRUE(to->hasFocus());
    QTest::keyClicks(to, QStringLiteral("2008"));
    EXPECT_EQ(pickerOf(w, "Dtdata2")->value(), Date(2008, 2, 1));
    EXPECT_EQ(pickerOf(w, "Dtdata1")->value(), Date(2008, 1, 1));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    EXPECT_TRUE(pickerOf(w, "Dtdata1")->dateEdit()->hasFocus());

    // Only the day typed, then the date left: the search runs as it is left.
    to->setFocus();
    to->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(to, QStringLiteral("02"));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    editOf(w, "txtImport")->setFocus();
    EXPECT_EQ(pickerOf(w, "Dtdata2")->value(), Date(2008, 2, 2));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));

    // Enter ends the typing too.
    to->setFocus();
    to->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(to, QStringLiteral("01"));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
    QTest::keyClick(to, Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));

    // The calendar's choice searches at once.
    pickerOf(w, "Dtdata2")->dropDown();
    ASSERT_TRUE(to->calendarWidget()->isVisible());
    to->calendarWidget()->setSelectedDate(QDate(2008, 2, 2));
    EXPECT_EQ(pickerOf(w, "Dtdata2")->value(), Date(2008, 2, 2));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
    to->calendarWidget()->window()->close();
}

TEST_F(ConsOutWindow, ClearPicturesClearTheirFilter)
{
    FormConsOUT &w = open();
    comboOf(w, "CmbClients")->setCurrentIndex(comboOf(w, "CmbClients")->findText(QStringLiteral("Ana")));
    ASSERT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    QTest::mouseClick(pictureOf(w, "Toolbar1"), Qt::LeftButton);
    EXPECT_EQ(comboOf(w, "CmbClients")->currentIndex(), -1);
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));

    typeAmount(w, QStringLiteral("100"));
    ASSERT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    QTest::mouseClick(pictureOf(w, "Toolbar4"), Qt::LeftButton);
    EXPECT_TRUE(editOf(w, "txtImport")->text().isEmpty());
    EXPECT_EQ(comboOf(w, "cmbOperacio")->currentIndex(), -1);
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));

    pickerOf(w, "Dtdata1")->setValue(Date(2008, 2, 2));
    ASSERT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    QTest::mouseClick(pictureOf(w, "Toolbar6"), Qt::LeftButton);
    EXPECT_EQ(pickerOf(w, "Dtdata1")->value(), Date(2008, 1, 1));
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("2"));
}

TEST_F(ConsOutWindow, ComingBackResetsTheDatesAndKeepsTheOtherChoices)
{
    FormConsOUT &w = open();
    comboOf(w, "CmbClients")->setCurrentIndex(comboOf(w, "CmbClients")->findText(QStringLiteral("Bea")));
    typeAmount(w, QStringLiteral("12,5"));
    optionOf(w, "OpImport")->setChecked(true);
    pickerOf(w, "Dtdata1")->setValue(Date(2008, 2, 2));
    ASSERT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));

    const QString typed = editOf(w, "txtImport")->text();
    // Another window of the program active for a while; unloaded with the rest.
    auto *elsewhere = new forms::Form;
    elsewhere->showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(elsewhere));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    EXPECT_EQ(pickerOf(w, "Dtdata1")->value(), Date(2008, 1, 1));
    EXPECT_EQ(comboOf(w, "CmbClients")->currentText(), QStringLiteral("Bea"));
    EXPECT_EQ(editOf(w, "txtImport")->text(), typed);
    EXPECT_EQ(comboOf(w, "cmbOperacio")->currentText(), QStringLiteral("="));
    EXPECT_TRUE(optionOf(w, "OpImport")->isChecked());
    EXPECT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
}

// Back from another program that deleted invoice 1 and saved invoice 3: the
// rows show the year as it stands, and every filter (the dates too, which
// a return from another window of the program resets), the invoice chosen
// with its detail and the keyboard stay. A search that fails leaves the rows
// as they were and says so in the status bar.
TEST_F(ConsOutWindow, ComingBackFromAnotherProgramKeepsEveryFilterAndTheInvoiceChosen)
{
    FormConsOUT &w = open();
    pickerOf(w, "Dtdata2")->setValue(Date(2008, 6, 30));
    forms::FlexGrid *grid = gridOf(w, "DbGrid1");
    ASSERT_EQ(grid->rowCount(), 3);
    grid->setCurrentCell(2, 2);
    grid->setFocus();
    ASSERT_EQ(labelOf(w, "lblMesID")->text(), QStringLiteral("ID: 2"));

    testsupport::writeByHand(dao::Database::open(testCompany.yearFile("FrasOUT.mdb")),
        QStringLiteral("DELETE FROM FrasOut WHERE Ordre = 1"));
    addInvoice(testCompany.yearDir(), 3, "Carla", "30");
    forms::test::backFromAnotherProgram();

    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->textMatrix(1, 0), QStringLiteral("2"));
    EXPECT_EQ(grid->textMatrix(2, 0), QStringLiteral("3"));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 2);
    EXPECT_EQ(labelOf(w, "lblMesID")->text(), QStringLiteral("ID: 2"));
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("42,50"));
    EXPECT_EQ(pickerOf(w, "Dtdata2")->value(), Date(2008, 6, 30));
    EXPECT_EQ(QApplication::focusWidget(), grid);

    std::filesystem::remove(testCompany.yearFile("FrasOUT.mdb"));
    forms::test::backFromAnotherProgram();
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_FALSE(statusText().isEmpty());
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ConsOutWindow, OfTwoClientsOfOneNameTheChosenOneStaysThroughARefill)
{
    FormConsOUT &w = open();
    testsupport::Customer c;
    c.nom = QStringLiteral("García");
    testsupport::addCustomer(testCompany.yearDir(), c);
    const qint32 second = testsupport::addCustomer(testCompany.yearDir(), c);
    c.nom = QStringLiteral("Álvarez");
    testsupport::addCustomer(testCompany.yearDir(), c);
    w.Inicia_Filtres();
    QStringList names;
    for (int i = 0; i < comboOf(w, "CmbClients")->count(); ++i)
        names << comboOf(w, "CmbClients")->itemText(i);
    EXPECT_EQ(names,
        (QStringList {QStringLiteral("Álvarez"), QStringLiteral("Ana"), QStringLiteral("Bea"), QStringLiteral("García"),
            QStringLiteral("García")}));
    comboOf(w, "CmbClients")->setCurrentIndex(shell::indexOfKey(comboOf(w, "CmbClients"), second));
    w.Inicia_Filtres();
    EXPECT_EQ(shell::chosenKey(comboOf(w, "CmbClients")), second);
}

TEST_F(ConsOutWindow, ManagementButtonFollowsTreasuryBillingAndTickets)
{
    struct Case {
        bool treasury, billing, shop;
        bool management, duplicate;
    };
    const Case cases[] = {
        {true, true, false, true, true},
        {true, false, false, true, false},
        {false, true, false, false, true},
        {true, true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.treasury << c.billing << c.shop);
        FormConsOUT &w = open(c.treasury, c.billing, c.shop);
        EXPECT_EQ(commandOf(w, "Gestion")->isEnabled(), c.management);
        EXPECT_EQ(menuOf(w, "menuGestio")->actions().at(0)->isEnabled(), c.duplicate);
        EXPECT_TRUE(menuOf(w, "menuGestio")->actions().at(1)->isEnabled());
        closeWindow();
        testCompany.tearDown();
    }
}

TEST_F(ConsOutWindow, ReopensTheCurrentRowAndNeverTheHeader)
{
    FormConsOUT &w = open();
    gridOf(w, "DbGrid1")->setCurrentCell(2, 0);
    const QRect cell = gridOf(w, "DbGrid1")->visualRect(gridOf(w, "DbGrid1")->model()->index(2, 2));
    QTest::mouseDClick(gridOf(w, "DbGrid1")->viewport(), Qt::LeftButton, {}, cell.center());
    gridOf(w, "DbGrid1")->setFocus();
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Return);
    w.runCommand(QStringLiteral("Modificar"));
    EXPECT_EQ(reopened, QStringList({QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")}));

    reopened.clear();
    gridOf(w, "DbGrid1")->setCurrentCell(0, 0);
    w.runCommand(QStringLiteral("Modificar"));
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Return);
    EXPECT_TRUE(reopened.isEmpty());
}

TEST_F(ConsOutWindow, EnteringAResultRowShowsItsDetail)
{
    FormConsOUT &w = open();
    gridOf(w, "DbGrid1")->setCurrentCell(2, 1);
    EXPECT_TRUE(widgetOf(w, "MesFrame")->isVisible());
    EXPECT_EQ(labelOf(w, "lblMesID")->text(), QStringLiteral("ID: 2"));
    EXPECT_EQ(labelOf(w, "lblMesClient")->text(), QStringLiteral("Bea"));
    EXPECT_EQ(labelOf(w, "lblMesPagada")->text(), strings::str(6676));
    EXPECT_EQ(gridOf(w, "MesGrid")->rowCount(), 5);

    // An unknown or empty number leaves the panel as it is.
    w.Mes_FraOut(QStringLiteral("99"));
    w.Mes_FraOut(QString());
    EXPECT_EQ(labelOf(w, "lblMesID")->text(), QStringLiteral("ID: 2"));

    // The header row is no invoice.
    gridOf(w, "DbGrid1")->setCurrentCell(0, 0);
    EXPECT_EQ(labelOf(w, "lblMesID")->text(), QStringLiteral("ID: "));
    EXPECT_EQ(gridOf(w, "MesGrid")->rowCount(), 1);

    // "Más info" released hides it, the close picture too.
    commandOf(w, "masinfo")->trigger();
    gridOf(w, "DbGrid1")->setCurrentCell(1, 0);
    EXPECT_TRUE(widgetOf(w, "MesFrame")->isVisible());
    QTest::mouseClick(toolOf(w, "btn_Mes_close"), Qt::LeftButton);
    EXPECT_FALSE(widgetOf(w, "MesFrame")->isVisible());
    EXPECT_FALSE(commandOf(w, "masinfo")->isChecked());
}

// The panel, up as the window opens on rows, covers none of the list; a
// search that finds nothing takes it away, with what it said of the last
// invoice.
TEST_F(ConsOutWindow, TheDetailCoversNoneOfTheListAndGoesWithAnEmptySearch)
{
    FormConsOUT &w = open();
    expectDetailClearOfTheList(w);

    labelOf(w, "lblMesPagada")->setText(strings::str(6677) + QStringLiteral(" Banco"));
    editOf(w, "txtImport")->setText(QStringLiteral("999999"));
    EXPECT_FALSE(gridOf(w, "DbGrid1")->isVisible());
    EXPECT_FALSE(widgetOf(w, "MesFrame")->isVisible());
    EXPECT_TRUE(labelOf(w, "lblMesPagada")->text().isEmpty());
    EXPECT_EQ(labelOf(w, "lblMesID")->text(), QStringLiteral("ID: "));
}

TEST_F(ConsOutWindow, TreasuryOffLeavesTheStatusEmpty)
{
    FormConsOUT &w = open(false, false);
    gridOf(w, "DbGrid1")->setCurrentCell(1, 0);
    EXPECT_EQ(labelOf(w, "lblMesID")->text(), QStringLiteral("ID: 1"));
    EXPECT_TRUE(labelOf(w, "lblMesPagada")->text().isEmpty());
}

TEST_F(ConsOutWindow, AFailingSearchSaysWhyInTheStatusBar)
{
    FormConsOUT &w = open();
    std::filesystem::remove(testCompany.yearFile("FrasOUT.mdb"));
    w.runCommand(QStringLiteral("Buscar"));
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 1);
    EXPECT_TRUE(editOf(w, "txtApunts")->text().isEmpty());
    EXPECT_FALSE(statusText().isEmpty());
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ConsOutWindow, UnreadableListsLeaveThemEmptyAndTheWindowOpens)
{
    testsupport::CompanyOptions o;
    testCompany.build(o);
    std::filesystem::remove(testCompany.yearFile("gest.mdb"));
    FormConsOUT &w = forms::form<FormConsOUT>();
    w.showForm();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(comboOf(w, "CmbClients")->count(), 0);
    // The other list is there all the same.
    EXPECT_GT(comboOf(w, "CmbTipus")->count(), 0);
    EXPECT_FALSE(statusText().isEmpty());
}

TEST_F(ConsOutWindow, EscapeHidesAndF1OpensTheHelpPage)
{
    FormConsOUT &w = open();
    editOf(w, "txtImport")->setFocus();
    QTest::keyClick(editOf(w, "txtImport"), Qt::Key_F1);
    EXPECT_EQ(helpPages, QStringList({QStringLiteral("5_1.html")}));
    QTest::keyClick(editOf(w, "txtImport"), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.isLoaded());
}

TEST_F(ConsOutWindow, HintsOverTheGridAndTheCount)
{
    FormConsOUT &w = open();
    // On the right, where the detail panel leaves the type, number and total in view.
    QTest::mouseMove(gridOf(w, "DbGrid1")->viewport(), QPoint(gridOf(w, "DbGrid1")->viewport()->width() - 20, 20));
    EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Hint), strings::str(817));
    QTest::mouseMove(editOf(w, "txtApunts"), QPoint(5, 5));
    EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Hint), strings::str(818));
}

// Every caption, button and heading shows whole in both languages, with the
// detail panel up; measured in the fonts the windows were drawn in.
TEST_F(ConsOutWindow, EveryTextShowsWholeInBothLanguages)
{
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"))
        << "The windows are laid out for Arial, which Linux draws as Liberation Sans: install fonts-liberation2";
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        FormConsOUT &w = open(true, true, false, language);
        gridOf(w, "DbGrid1")->setCurrentCell(1, 0);
        ASSERT_TRUE(widgetOf(w, "MesFrame")->isVisible());
        EXPECT_EQ(forms::test::clippedTexts(&w).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(forms::test::foreignFonts(&w).join(QLatin1Char('\n')).toStdString(), "");
        closeWindow();
        testCompany.tearDown();
    }
}

TEST_F(ConsOutWindow, TheMainWindowsRoutineOpensIt)
{
    testCompany.build();
    queries::registerWindows();
    shell::Obre_ConsOUT();
    FormConsOUT *w = forms::loadedForm<FormConsOUT>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    shell::clearWindowRegistry();
}

TEST_F(ConsOutWindow, EnterInTheAmountSelectsItAndSearchesNoMore)
{
    FormConsOUT &w = open();
    typeAmount(w, QStringLiteral("100"));
    ASSERT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    QTest::keyClick(editOf(w, "txtImport"), Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtImport")->text(), QStringLiteral("100"));
    EXPECT_EQ(editOf(w, "txtImport")->selectedText(), QStringLiteral("100"));
    EXPECT_TRUE(reopened.isEmpty());
}

TEST_F(ConsOutWindow, InAPesetaYearAnAmountShownWithThousandsIsWholePesetas)
{
    FormConsOUT &w = open(true, true, false, "esp", "Ptes.");
    addInvoice(testCompany.yearDir(), 3, "Carla", "1234");
    // Pasted as the rows show it.
    editOf(w, "txtImport")->setText(QStringLiteral("1.234"));
    ASSERT_EQ(editOf(w, "txtApunts")->text(), QStringLiteral("1"));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(1, 0), QStringLiteral("3"));
}

TEST_F(ConsOutWindow, PesetasShowWholeInTheRowsAndTheSumKeepsTwoDecimals)
{
    FormConsOUT &w = open(true, true, false, "esp", "Ptes.");
    EXPECT_EQ(labelOf(w, "lblmoneda")->text(), QStringLiteral("Ptes."));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(1, 5), QStringLiteral("100"));
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("112,50"));
}

// Fault on a real display: a click on the half-visible last row of the
// list, which the detail panel's place scrolls into view, highlighted the
// next invoice (another client's) while the detail and the deletion's
// question named the one clicked. Now the highlight, the detail and the
// question of the Delete key all name the invoice clicked.
TEST_F(ConsOutWindow, AClickOnTheHalfVisibleLastRowHighlightsShowsAndAsksForThatInvoice)
{
    FormConsOUT &w = open();
    const char *clients[] = {"Carla", "Dídac", "Eulàlia", "Ferran", "Gemma", "Hèctor", "Iris", "Jordi"};
    for (qint32 n = 3; n <= 10; ++n)
        addInvoice(testCompany.yearDir(), n, clients[n - 3], "50");
    w.runCommand(QStringLiteral("Buscar"));
    forms::FlexGrid *grid = gridOf(w, "DbGrid1");
    ASSERT_EQ(grid->rowCount(), 11);
    ASSERT_TRUE(widgetOf(w, "MesFrame")->isVisible());

    const QPoint spot(grid->columnViewportPosition(2) + 10, grid->viewport()->height() - 2);
    const int clicked = grid->rowAt(spot.y());
    ASSERT_GT(clicked, 1);
    ASSERT_GT(grid->rowViewportPosition(clicked) + grid->rowHeight(clicked), grid->viewport()->height())
        << "the last row in view is whole";
    const QString number = grid->textMatrix(clicked, 0), client = grid->textMatrix(clicked, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, spot);
    ASSERT_NE(grid->rowAt(spot.y()), clicked) << "the click scrolled nothing";

    QStringList highlighted;
    for (const QModelIndex &i : grid->selectionModel()->selectedRows())
        highlighted << grid->textMatrix(i.row(), 0);
    EXPECT_EQ(highlighted, QStringList {number});
    EXPECT_EQ(labelOf(w, "lblMesID")->text(), QStringLiteral("ID: ") + number);
    EXPECT_EQ(labelOf(w, "lblMesClient")->text(), client);
    messages.answer(forms::vbNo);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(messages.texts(), QStringList {strings::str(815) + QStringLiteral("\r\r(%1) %2").arg(number, client)});
}
