// FlexGrid: the grid of the result lists and entry logs. Rows and columns are
// counted from 0 across the whole grid, fixed ones included (row 0 is the
// header row of a grid with one fixed row). Widths are in twips and colours
// &HBBGGRR. Each cell has its text, bold, underline, alignment and colours;
// cells without an alignment of their own follow their column's.
//
// One fixed row (column) stays in view as the grid scrolls: it is shown as the
// grid's header and mirrors row 0 (column 0), which the body leaves out. More
// fixed rows or columns scroll with the rest. Cells cannot be edited. clear()
// empties every cell and its looks and keeps rows, columns, widths and column
// alignments, as the windows' Clear expects.
//
// A grid that selects one row (cell) at a time highlights the current one
// and nothing else: a click highlights what it clicked, also when the grid
// scrolls it into view meanwhile (a handler of EnterCell may), and the next
// key acts on what is highlighted. A pointer that has not left the spot it
// was pressed at still points at what it pressed: its release and a second
// click there are of that row, wherever the rows moved under it.
//
// The cells live in the grid's own light model (a row is its texts, and the
// looks of the few cells that have one): a list of tens of thousands of rows
// fills and empties at once, with no object per cell.
#pragma once

#include "platform/forms/colours.h"

#include <QStringList>
#include <QTableView>

#include <memory>

namespace forms {

// Alignment numbers as the windows give them.
enum class CellAlign : int {
    LeftTop = 0,
    LeftCenter = 1,
    LeftBottom = 2,
    CenterTop = 3,
    CenterCenter = 4,
    CenterBottom = 5,
    RightTop = 6,
    RightCenter = 7,
    RightBottom = 8,
    General = 9, // text left, numbers right, vertically centred
};

class FlexGrid;

// One cell of a grid, to read or change; setters chain.
class GridCell {
public:
    GridCell(FlexGrid *grid, int row, int col)
        : m_grid(grid)
        , m_row(row)
        , m_col(col)
    {
    }
    int row() const { return m_row; }
    int col() const { return m_col; }

    QString text() const;
    GridCell &setText(const QString &text);
    bool bold() const;
    GridCell &setBold(bool on);
    bool underline() const;
    GridCell &setUnderline(bool on);
    // With no colour of its own a cell reads as the grid's (fixed cells: the button face).
    VbColor foreColor() const;
    GridCell &setForeColor(VbColor colour);
    VbColor backColor() const;
    GridCell &setBackColor(VbColor colour);
    // The cell's own alignment, or its column's.
    CellAlign alignment() const;
    GridCell &setAlignment(CellAlign align);

private:
    FlexGrid *m_grid;
    int m_row;
    int m_col;
};

class FlexGridModel;

class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);
    ~FlexGrid() override;

    // Rows and Cols. Rows and columns added are empty; those dropped take
    // their cells with them.
    int rowCount() const;
    void setRowCount(int rows);
    int columnCount() const;
    void setColumnCount(int cols);
    // An empty row before row (rowCount(): at the bottom); others are ignored.
    void insertRow(int row);
    // Every cell empty and plain again; no current cell.
    void clear();

    int fixedRows() const;
    void setFixedRows(int rows);
    int fixedCols() const;
    void setFixedCols(int cols);

    int colWidth(int col) const; // twips
    void setColWidth(int col, int twips);
    CellAlign colAlignment(int col) const;
    void setColAlignment(int col, CellAlign align);
    // A column of names or free text grows past its width to hold the widest
    // text of its cells, and is back to its width when they are shorter: no
    // text in it is cut, and the grid scrolls sideways only when its columns
    // need more room than it has. colWidth() stays the width given.
    bool colFitsTexts(int col) const;
    void setColFitsTexts(int col, bool on);
    // A column of figures (numbers, dates, amounts) grows past its width to
    // hold its widest figure, and no figure in it is ever cut.
    bool colFitsFigures(int col) const;
    void setColFitsFigures(int col, bool on);
    // Every column in view: the columns of figures and of given width keep
    // what they need, and the columns of texts share the room left in the
    // grid's view (never less than their given widths), so the grid never
    // hides a column sideways at its size; a text longer than its column's
    // share shows cut short ("...") and whole in its tooltip. Off by default:
    // the grid scrolls sideways instead.
    bool columnsKeptInView() const;
    void setColumnsKeptInView(bool on);

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    GridCell cell(int row, int col) { return GridCell(this, row, col); }
    // The current cell (Row, Col): what Text and the Cell properties act on;
    // -1 when there is none. A cell outside the grid leaves none.
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int col);
    GridCell cell() { return GridCell(this, currentRow(), currentColumn()); }
    QString text() const { return textMatrix(currentRow(), currentColumn()); }
    void setText(const QString &text) { cell().setText(text); }

    // Row and Col: moving the current cell; the other coordinate stays (0 when
    // there was none). EnterCell and LeaveCell follow.
    void setRow(int row);
    void setCol(int col);

    // AddItem: a new row at index (-1: at the bottom), its cells from the
    // tab-separated text (missing ones empty, extra ones dropped). Returns the row.
    int addItem(const QString &tabbedText, int index = -1);
    // Many rows at the bottom at once, as addItem would add them one by one:
    // the grid lays itself out once, not once a row.
    void addItems(const QStringList &tabbedTexts);

    // A grid whose keys act on rows (open, delete, stage the current one)
    // highlights the current row whole, and only it: a click highlights the
    // row it clicked. Off by default: the current cell shows by its frame.
    bool selectsRows() const;
    void setSelectsRows(bool on);

    // TopRow: the first row in view below the fixed rows. Setting it scrolls as
    // far towards it as the grid can (clamped to the rows there are).
    int topRow() const;
    void setTopRow(int row);

    // The cell under the mouse at its last move or press over the grid.
    int mouseRow() const;
    int mouseCol() const;

signals:
    // LeaveCell: the current cell left (row, col); comes before enterCell, when
    // Row and Col already name the new cell.
    void leaveCell(int row, int col);
    // EnterCell: the current cell is now (row, col), moved by the user or by code.
    void enterCell(int row, int col);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A grid that selects shows the current row (cell) as its selection,
    // whatever lies under the pointer.
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;

private:
    friend class GridCell;
    friend class FlexGridDelegate;
    friend class FlexGridModel;
    bool mirrors(bool rows) const;
    void mirrorFixed();
    void applyLayout();
    void layoutColumns(int firstRow, int lastRow, bool growOnly);
    int widestText(int col, int first, int last) const;
    bool fits(int col) const;
    int givenWidth(int col) const; // pixels
    void fitTexts(int firstCol, int lastCol, int firstRow, int lastRow, bool growOnly);
    void placeFittingColumns();
    // The cell's text shows cut short: its column is narrower than it needs.
    bool cutShort(int row, int col) const;
    void selectCurrent();
    // The event where the button went down, as long as the pointer stays
    // there: the grid may have scrolled under it since.
    bool atPress(const QMouseEvent *event) const;
    FlexGridModel *m_model;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace forms
