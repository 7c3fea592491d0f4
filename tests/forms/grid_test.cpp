#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/text_fit_testing.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QTest>

using namespace forms;

namespace {

// What the header shows for a column: the data it paints from.
QVariant heading(const FlexGrid &grid, int col, int role = Qt::DisplayRole)
{
    return grid.model()->headerData(col, Qt::Horizontal, role);
}

// A grid filling a window of that width, its columns each of its width in
// twips, its first row fixed.
FlexGrid &gridIn(QWidget &window, int width, std::initializer_list<int> colTwips)
{
    window.resize(width, 200);
    auto &g = *new FlexGrid(&window);
    g.setGeometry(0, 0, width, 200);
    g.setColumnCount(static_cast<int>(colTwips.size()));
    g.setFixedRows(1);
    int c = 0;
    for (const int twips : colTwips)
        g.setColWidth(c++, twips);
    return g;
}

} // namespace

class Grid : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }
    void SetUp() override
    {
        grid.setColumnCount(2);
        grid.resize(400, 200);
    }
    FlexGrid grid;
};

TEST_F(Grid, CellLooksStayWithTheirCell)
{
    grid.setRowCount(3);
    grid.setRow(1);
    grid.setCol(0);
    grid.setText(QStringLiteral("MODIFICAR"));
    grid.cell().setBold(true).setUnderline(true).setForeColor(rgb(0, 0, 255)).setAlignment(CellAlign::CenterCenter);
    grid.cell(1, 1).setText(QStringLiteral("17")).setForeColor(rgb(0, 128, 0)).setBackColor(rgb(255, 255, 192));
    grid.setColAlignment(1, CellAlign::RightCenter);

    GridCell a = grid.cell(1, 0);
    EXPECT_EQ(a.text(), QStringLiteral("MODIFICAR"));
    EXPECT_TRUE(a.bold());
    EXPECT_TRUE(a.underline());
    EXPECT_EQ(a.foreColor(), 0xFF0000u);
    EXPECT_EQ(a.alignment(), CellAlign::CenterCenter);
    GridCell b = grid.cell(1, 1);
    EXPECT_FALSE(b.bold());
    EXPECT_FALSE(b.underline());
    EXPECT_EQ(b.foreColor(), 0x008000u);
    EXPECT_EQ(b.backColor(), 0xC0FFFFu);
    EXPECT_EQ(b.alignment(), CellAlign::RightCenter); // its column's
    // Turning one look off keeps the other.
    grid.cell(1, 0).setBold(false);
    EXPECT_FALSE(grid.cell(1, 0).bold());
    EXPECT_TRUE(grid.cell(1, 0).underline());
    // Untouched cells read as the grid.
    GridCell plain = grid.cell(2, 0);
    EXPECT_EQ(plain.text(), QString());
    EXPECT_FALSE(plain.bold());
    EXPECT_EQ(plain.backColor(), fromQColor(grid.palette().color(QPalette::Base)));
    EXPECT_EQ(plain.alignment(), CellAlign::General);
    // What a user sees: the item data the view paints from.
    const QModelIndex painted = grid.model()->index(1, 0);
    EXPECT_EQ(painted.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
    EXPECT_TRUE(painted.data(Qt::FontRole).value<QFont>().underline());
}

TEST_F(Grid, OutsideTheGridIsAnError)
{
    grid.setRowCount(1);
    EXPECT_THROW(grid.cell(1, 0).setText(QStringLiteral("x")), std::out_of_range);
    EXPECT_THROW(grid.cell(0, 2).setBold(true), std::out_of_range);
    EXPECT_EQ(grid.textMatrix(5, 5), QString());
}

TEST_F(Grid, AddItemSplitsAtTabs)
{
    EXPECT_EQ(grid.addItem(QStringLiteral("BASE: 16% \t1.234,50")), 0);
    EXPECT_EQ(grid.addItem(QStringLiteral("solo")), 1);
    EXPECT_EQ(grid.addItem(QStringLiteral("a\tb\tsobra")), 2);
    EXPECT_EQ(grid.addItem(QStringLiteral("primera\t1"), 0), 0);
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("primera"));
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("BASE: 16% "));
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("1.234,50"));
    EXPECT_EQ(grid.textMatrix(2, 1), QString());
    EXPECT_EQ(grid.textMatrix(3, 1), QStringLiteral("b"));
    EXPECT_EQ(grid.columnCount(), 2);
}

TEST_F(Grid, AddItemsFillsAsAddItemDoesBelowAHeader)
{
    grid.setFixedRows(1);
    grid.addItem(QStringLiteral("ID\tIMPORTE"));
    grid.addItems({QStringLiteral("1\t5,00"), QStringLiteral("2"), QStringLiteral("3\t7,00\tsobra")});
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("5,00"));
    EXPECT_EQ(grid.textMatrix(2, 1), QString());
    EXPECT_EQ(grid.textMatrix(3, 0), QStringLiteral("3"));
    // The header still mirrors row 0, which the body leaves out.
    EXPECT_EQ(heading(grid, 1).toString(), QStringLiteral("IMPORTE"));
    EXPECT_TRUE(grid.isRowHidden(0));
}

TEST_F(Grid, CellsMoveAndGoWithTheirRowsAndColumns)
{
    grid.setColumnCount(3);
    grid.addItems({QStringLiteral("a\tb\tc\tsobra"), QStringLiteral("d\te\tf")});
    grid.cell(1, 2).setBold(true);
    // A field past the last column was dropped when added, not kept for later.
    grid.setColumnCount(4);
    EXPECT_EQ(grid.textMatrix(0, 3), QString());
    // Changing one cell of an added row keeps its others.
    grid.setTextMatrix(0, 1, QStringLiteral("B"));
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("a"));
    EXPECT_EQ(grid.textMatrix(0, 2), QStringLiteral("c"));
    // A row put in between carries its cells' texts and looks down with it.
    grid.insertRow(1);
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.textMatrix(1, 0), QString());
    EXPECT_EQ(grid.textMatrix(2, 1), QStringLiteral("e"));
    EXPECT_TRUE(grid.cell(2, 2).bold());
    EXPECT_FALSE(grid.cell(1, 2).bold());
    // Columns and rows dropped and added again come back empty and plain.
    grid.setColumnCount(2);
    grid.setColumnCount(3);
    EXPECT_EQ(grid.textMatrix(2, 2), QString());
    EXPECT_FALSE(grid.cell(2, 2).bold());
    EXPECT_EQ(grid.textMatrix(2, 0), QStringLiteral("d"));
    grid.setRowCount(1);
    grid.setRowCount(3);
    EXPECT_EQ(grid.textMatrix(2, 0), QString());
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("B"));
}

TEST_F(Grid, OneFixedRowStaysInViewAsTheHeader)
{
    grid.setColumnCount(4);
    grid.setRowCount(1);
    grid.setFixedRows(1);
    const char *titles[] = {"ID", "FECHA", "FACTURA", "PENDIENTE"};
    for (int c = 0; c < 4; ++c)
        grid.cell(0, c).setText(QString::fromLatin1(titles[c])).setBold(true).setBackColor(0xC0).setForeColor(White);
    for (int r = 1; r <= 30; ++r)
        grid.addItem(QStringLiteral("%1\t01/02/2008\tF-%1\t10,00").arg(r));
    grid.show();

    EXPECT_TRUE(grid.horizontalHeader()->isVisible());
    EXPECT_TRUE(grid.isRowHidden(0));
    EXPECT_EQ(heading(grid, 3).toString(), QStringLiteral("PENDIENTE"));
    EXPECT_TRUE(heading(grid, 0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(heading(grid, 0, Qt::BackgroundRole).value<QBrush>().color(), QColor(192, 0, 0));
    // The header follows its cells, and row 0 is still the grid's row 0.
    grid.setTextMatrix(0, 1, QStringLiteral("DATA"));
    EXPECT_EQ(heading(grid, 1).toString(), QStringLiteral("DATA"));
    EXPECT_EQ(grid.textMatrix(1, 2), QStringLiteral("F-1"));
    // Scrolled, the first row in view is below the header.
    grid.setTopRow(20);
    EXPECT_EQ(grid.topRow(), 20);
    // A click on the header names row 0 and leaves the current cell alone.
    grid.setCurrentCell(5, 0);
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(grid.horizontalHeader()->sectionViewportPosition(2) + 5, 5));
    EXPECT_EQ(grid.mouseRow(), 0);
    EXPECT_EQ(grid.mouseCol(), 2);
    EXPECT_EQ(grid.currentRow(), 5);

    grid.setFixedRows(0);
    EXPECT_FALSE(grid.horizontalHeader()->isVisible());
    EXPECT_FALSE(grid.isRowHidden(0));
}

TEST_F(Grid, ClearEmptiesCellsAndKeepsTheLayout)
{
    grid.setColWidth(0, 3000);
    grid.setColWidth(1, 1350);
    grid.setColAlignment(1, CellAlign::RightCenter);
    grid.setFixedRows(1);
    grid.addItem(QStringLiteral("ID\tIMPORTE"));
    grid.addItem(QStringLiteral("1\t5,00"));
    grid.cell(1, 1).setBold(true).setBackColor(0xFF);
    grid.clear();
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.textMatrix(1, 1), QString());
    EXPECT_FALSE(grid.cell(1, 1).bold());
    EXPECT_EQ(grid.cell(1, 1).backColor(), fromQColor(grid.palette().color(QPalette::Base)));
    EXPECT_EQ(grid.colWidth(1), 1350);
    EXPECT_EQ(grid.columnWidth(0), 200);
    EXPECT_EQ(grid.columnWidth(1), 90);
    EXPECT_EQ(grid.colAlignment(1), CellAlign::RightCenter);
    EXPECT_TRUE(grid.isRowHidden(0));
    EXPECT_EQ(heading(grid, 0).toString(), QString());
}

TEST_F(Grid, EnterAndLeaveCellFollowTheCurrentCell)
{
    grid.setRowCount(4);
    QStringList log;
    QObject::connect(
        &grid, &FlexGrid::leaveCell, [&log](int r, int c) { log << QStringLiteral("leave %1,%2").arg(r).arg(c); });
    QObject::connect(
        &grid, &FlexGrid::enterCell, [&log](int r, int c) { log << QStringLiteral("enter %1,%2").arg(r).arg(c); });
    grid.setRow(2);
    grid.setCol(1);
    grid.setCol(1);
    EXPECT_EQ(
        log, (QStringList {QStringLiteral("enter 2,0"), QStringLiteral("leave 2,0"), QStringLiteral("enter 2,1")}));
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentColumn(), 1);
    // Shown by its focus frame only: nothing is selected over the cells' colours.
    grid.setCurrentCell(3, 0);
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
}

TEST_F(Grid, TopRowKeepsTheEndOfALogInView)
{
    for (int r = 0; r < 40; ++r)
        grid.addItem(QString::number(r));
    grid.resize(400, 100); // a few rows in view
    grid.show();
    grid.setTopRow(grid.rowCount() - 8);
    EXPECT_EQ(grid.topRow(), 32);
    grid.setTopRow(3);
    EXPECT_EQ(grid.topRow(), 3);
    grid.setTopRow(-5); // a log shorter than eight rows
    EXPECT_EQ(grid.topRow(), 0);
}

TEST_F(Grid, ColumnWidthsInTwips)
{
    grid.setColWidth(1, 1350);
    EXPECT_EQ(grid.columnWidth(1), 90);
    EXPECT_EQ(grid.colWidth(1), 1350);
    grid.setColWidth(3, 600); // not there yet: taken when it is
    grid.setColumnCount(4);
    EXPECT_EQ(grid.columnWidth(3), 40);
}

// A grid that keeps its columns in view: the figures take what they need,
// the names share what is left of the view, short ones whole first, none
// below its width; a name cut short shows whole in its tooltip; the last
// column stays in view at every size the grid is given.
TEST_F(Grid, ColumnsKeptInViewShareTheRoomLeftByTheFigures)
{
    QWidget window;
    FlexGrid &g = gridIn(window, 500, {600, 1800, 1800, 900}); // 40, 120, 120 and 60 pixels
    g.setColFitsFigures(0, true);
    g.setColFitsTexts(1, true);
    g.setColFitsTexts(2, true);
    g.setColFitsFigures(3, true);
    g.setColumnsKeptInView(true);
    window.show();
    const QString client = QStringLiteral("CONSTRUCCIONES Y REFORMAS LLOBREGAT S.L");
    const QString account = QStringLiteral("Obras");
    g.addItem(QStringLiteral("ID\tCLIENTE\tCUENTA\tTOTAL"));
    g.addItem(QStringLiteral("123456\t") + client + QLatin1Char('\t') + account + QStringLiteral("\t-99.999.999,99"));
    g.addItem(QStringLiteral("2\tAna\tPRESTACIONES SERVICIOS ARQUITECTURA\t1,00"));

    const auto lastEdge = [&g] { return g.columnViewportPosition(3) + g.columnWidth(3); };
    EXPECT_LE(lastEdge(), g.viewport()->width());
    EXPECT_GT(g.columnWidth(0), 40); // the figures grew whole
    EXPECT_GT(g.columnWidth(3), 60);
    EXPECT_GE(g.columnWidth(1), 120);
    EXPECT_GE(g.columnWidth(2), 120);
    EXPECT_EQ(g.model()->index(1, 1).data(Qt::ToolTipRole).toString(), client);
    EXPECT_FALSE(g.model()->index(1, 2).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(test::clippedTexts(&window), QStringList());

    // Wider, both names show whole; narrower than the widths given, the grid scrolls.
    g.resize(1200, 200);
    EXPECT_FALSE(g.model()->index(1, 1).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(g.model()->index(2, 2).data(Qt::ToolTipRole).isValid());
    EXPECT_LE(lastEdge(), g.viewport()->width());
    g.resize(300, 200);
    EXPECT_EQ(g.columnWidth(1), 120);
    EXPECT_EQ(g.columnWidth(2), 120);

    // Without the columns kept in view the names grow whole and push the total out.
    g.resize(500, 200);
    g.setColumnsKeptInView(false);
    EXPECT_GT(lastEdge(), g.viewport()->width());
    EXPECT_FALSE(g.model()->index(1, 1).data(Qt::ToolTipRole).isValid());
}

// A column of names grows to hold its widest text and is back to its width
// when the texts are gone; a column left at its width shows the same text cut.
TEST_F(Grid, AColumnOfNamesHoldsItsWidestText)
{
    QWidget window;
    FlexGrid &names = gridIn(window, 600, {1200, 1200, 1200});
    names.setColFitsTexts(1, true);
    const QString name = QStringLiteral("Distribuciones Fernández-Villaverde S.L.");
    names.addItem(QStringLiteral("ID\tNOMBRE\tNOMBRE"));
    names.addItem(QStringLiteral("1\tAna"));
    window.show();
    EXPECT_EQ(names.columnWidth(1), 80);
    EXPECT_EQ(test::clippedTexts(&window), QStringList());

    names.addItems({QStringLiteral("2\t") + name + QLatin1Char('\t') + name, QStringLiteral("3\tLuis")});
    const QStringList cut = test::clippedTexts(&window);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut[0].contains(QStringLiteral("(row 2, column 2)"))) << cut[0].toStdString();
    const int grown = names.columnWidth(1);
    EXPECT_GT(grown, 80);
    EXPECT_EQ(names.colWidth(1), 1200);

    // A cell turned bold needs more room; a text set by code is measured too.
    names.cell(2, 1).setBold(true);
    EXPECT_GT(names.columnWidth(1), grown);
    names.setTextMatrix(3, 1, name + name);
    EXPECT_EQ(test::clippedTexts(&window).size(), 1);

    // A long list whose widest text lies among many of nearly its width.
    names.clear();
    EXPECT_EQ(names.columnWidth(1), 80);
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("%1\tFRA-%2/AVT %3").arg(i).arg(2000 + i % 9).arg(i, 6, 10, QLatin1Char('0'));
    lines[1234] = QStringLiteral("1234\tFRA-2008/MMM 001234");
    names.addItems(lines);
    EXPECT_EQ(test::clippedTexts(&window), QStringList());

    names.clear();
    names.setColFitsTexts(1, false);
    names.addItem(QStringLiteral("4\t") + name);
    EXPECT_EQ(names.columnWidth(1), 80);
    EXPECT_EQ(test::clippedTexts(&window).size(), 1);
}

// Fault of a click on the half-visible last row of a query's grid: its
// EnterCell brought the row wholly into view, and the grid then highlighted
// the row the scroll had put under the pointer, while the row current (what
// the window's detail, its Delete and Enter act on) was the one clicked. The
// row clicked is current and highlighted alone, however its handler scrolls;
// the release and a second click at that spot are of it too, and the arrows
// move on from it with the highlight.
TEST_F(Grid, AClickHighlightsTheRowClickedThoughItsHandlerScrollsTheRows)
{
    QWidget window;
    FlexGrid &g = gridIn(window, 400, {1000, 2500});
    g.setSelectsRows(true);
    for (int r = 1; r <= 30; ++r)
        g.addItem(QStringLiteral("%1\tclient %1").arg(r));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Four rows and half of the fifth in view.
    const int rowHeight = g.rowHeight(1);
    g.resize(400, g.horizontalHeader()->height() + 2 * g.frameWidth() + 4 * rowHeight + rowHeight / 2);
    QCoreApplication::processEvents();
    g.setCurrentCell(1, 0);
    QObject::connect(&g, &FlexGrid::enterCell, [&g](int row, int) { g.scrollTo(g.model()->index(row, 0)); });
    QList<int> opened;
    QObject::connect(&g, &QAbstractItemView::doubleClicked, [&opened](const QModelIndex &i) { opened << i.row(); });
    const auto highlighted = [&g] {
        QList<int> rows;
        for (const QModelIndex &i : g.selectionModel()->selectedRows())
            rows << i.row();
        return rows;
    };

    const QPoint spot(g.columnViewportPosition(1) + 10, g.viewport()->height() - 2);
    const int clicked = g.rowAt(spot.y());
    ASSERT_EQ(clicked, 5);
    ASSERT_GT(g.rowViewportPosition(clicked) + rowHeight, g.viewport()->height()) << "the row is whole in view";
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, spot);
    ASSERT_NE(g.rowAt(spot.y()), clicked) << "the handler scrolled nothing";
    EXPECT_EQ(g.currentRow(), clicked);
    EXPECT_EQ(highlighted(), QList<int> {clicked});

    QMouseEvent second(QEvent::MouseButtonDblClick, spot, g.viewport()->mapToGlobal(spot), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g.viewport(), &second);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, spot);
    EXPECT_EQ(opened, QList<int> {clicked});
    EXPECT_EQ(g.currentRow(), clicked);
    EXPECT_EQ(highlighted(), QList<int> {clicked});

    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.currentRow(), clicked + 1);
    EXPECT_EQ(highlighted(), QList<int> {clicked + 1});
}
