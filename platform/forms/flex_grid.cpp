#include "platform/forms/flex_grid.h"

#include "platform/forms/twips.h"
#include "platform/text/currency.h"

#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <stdexcept>

namespace forms {
namespace {

constexpr int AlignRole = Qt::UserRole + 1; // a cell's own CellAlign

Qt::Alignment toQt(CellAlign align, const QString &text)
{
    if (align == CellAlign::General)
        return (text::Currency::tryParse(text) && !text.trimmed().isEmpty() ? Qt::AlignRight : Qt::AlignLeft)
            | Qt::AlignVCenter;
    const int n = static_cast<int>(align);
    const Qt::Alignment horizontal = n / 3 == 0 ? Qt::AlignLeft : n / 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight;
    const Qt::Alignment vertical = n % 3 == 0 ? Qt::AlignTop : n % 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
    return horizontal | vertical;
}

} // namespace

struct FlexGrid::Private {
    int fixedRows = 0;
    int fixedCols = 0;
    QHash<int, int> colTwips;
    QHash<int, CellAlign> colAlign;
    int mouseRow = -1;
    int mouseCol = -1;
    bool mirroredRows = false;
    bool mirroredCols = false;
};

// Paints each cell with its column's alignment unless it has its own, and
// fixed cells on the button face unless they have a colour of their own.
class FlexGridDelegate : public QStyledItemDelegate
{
public:
    explicit FlexGridDelegate(FlexGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        GridCell cell(m_grid, index.row(), index.column());
        option->displayAlignment = toQt(cell.alignment(), option->text);
        const bool fixed = index.row() < m_grid->d->fixedRows || index.column() < m_grid->d->fixedCols;
        if (fixed && !index.data(Qt::BackgroundRole).isValid())
            option->backgroundBrush = m_grid->palette().button();
    }

private:
    FlexGrid *m_grid;
};

QTableWidgetItem *GridCell::item() const
{
    return m_grid->item(m_row, m_col);
}

QTableWidgetItem *GridCell::makeItem()
{
    if (m_row < 0 || m_col < 0 || m_row >= m_grid->rowCount() || m_col >= m_grid->columnCount())
        throw std::out_of_range(
            "grid cell " + std::to_string(m_row) + "," + std::to_string(m_col) + " outside the grid");
    QTableWidgetItem *cell = m_grid->item(m_row, m_col);
    if (!cell) {
        cell = new QTableWidgetItem;
        m_grid->setItem(m_row, m_col, cell);
    }
    return cell;
}

QString GridCell::text() const
{
    const QTableWidgetItem *cell = item();
    return cell ? cell->text() : QString();
}

GridCell &GridCell::setText(const QString &text)
{
    makeItem()->setText(text);
    return *this;
}

bool GridCell::bold() const
{
    const QTableWidgetItem *cell = item();
    return cell && cell->data(Qt::FontRole).isValid() && cell->font().bold();
}

GridCell &GridCell::setBold(bool on)
{
    QTableWidgetItem *cell = makeItem();
    QFont font = cell->data(Qt::FontRole).isValid() ? cell->font() : m_grid->font();
    font.setBold(on);
    cell->setFont(font);
    return *this;
}

bool GridCell::underline() const
{
    const QTableWidgetItem *cell = item();
    return cell && cell->data(Qt::FontRole).isValid() && cell->font().underline();
}

GridCell &GridCell::setUnderline(bool on)
{
    QTableWidgetItem *cell = makeItem();
    QFont font = cell->data(Qt::FontRole).isValid() ? cell->font() : m_grid->font();
    font.setUnderline(on);
    cell->setFont(font);
    return *this;
}

VbColor GridCell::foreColor() const
{
    const QTableWidgetItem *cell = item();
    if (cell && cell->data(Qt::ForegroundRole).isValid())
        return fromQColor(cell->foreground().color());
    const bool fixed = m_row < m_grid->fixedRows() || m_col < m_grid->fixedCols();
    return fromQColor(m_grid->palette().color(fixed ? QPalette::ButtonText : QPalette::Text));
}

GridCell &GridCell::setForeColor(VbColor colour)
{
    makeItem()->setForeground(toQColor(colour));
    return *this;
}

VbColor GridCell::backColor() const
{
    const QTableWidgetItem *cell = item();
    if (cell && cell->data(Qt::BackgroundRole).isValid())
        return fromQColor(cell->background().color());
    const bool fixed = m_row < m_grid->fixedRows() || m_col < m_grid->fixedCols();
    return fromQColor(m_grid->palette().color(fixed ? QPalette::Button : QPalette::Base));
}

GridCell &GridCell::setBackColor(VbColor colour)
{
    makeItem()->setBackground(toQColor(colour));
    return *this;
}

CellAlign GridCell::alignment() const
{
    const QTableWidgetItem *cell = item();
    if (cell && cell->data(AlignRole).isValid())
        return static_cast<CellAlign>(cell->data(AlignRole).toInt());
    return m_grid->colAlignment(m_col);
}

GridCell &GridCell::setAlignment(CellAlign align)
{
    makeItem()->setData(AlignRole, static_cast<int>(align));
    return *this;
}

FlexGrid::FlexGrid(QWidget *parent)
    : QTableWidget(parent)
    , d(std::make_unique<Private>())
{
    setItemDelegate(new FlexGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The cells keep their own colours: the current cell shows by its focus frame only.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(qMax(twipsToPixels(240), fontMetrics().height() + 2));
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);

    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col, int oldRow, int oldCol) {
        if (oldRow >= 0 && oldCol >= 0)
            emit leaveCell(oldRow, oldCol);
        if (row >= 0 && col >= 0)
            emit enterCell(row, col);
    });
    QAbstractItemModel *m = model();
    connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
        if (topLeft.row() == 0 && mirrors(true))
            mirrorCell(true, topLeft.column());
        if (topLeft.column() == 0 && mirrors(false))
            mirrorCell(false, topLeft.row());
    });
    connect(m, &QAbstractItemModel::modelReset, this, &FlexGrid::applyLayout);
    connect(m, &QAbstractItemModel::columnsInserted, this, &FlexGrid::applyLayout);
    connect(m, &QAbstractItemModel::columnsRemoved, this, &FlexGrid::applyLayout);
    connect(m, &QAbstractItemModel::rowsInserted, this, &FlexGrid::applyLayout);
    connect(m, &QAbstractItemModel::rowsRemoved, this, &FlexGrid::applyLayout);
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int col) {
        d->mouseRow = 0;
        d->mouseCol = col;
    });
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this](int row) {
        d->mouseRow = row;
        d->mouseCol = 0;
    });
    applyLayout();
}

FlexGrid::~FlexGrid()
{
    // The model empties itself as it goes: no layout for a grid being destroyed.
    disconnect(model(), nullptr, this, nullptr);
}

int FlexGrid::fixedRows() const
{
    return d->fixedRows;
}

void FlexGrid::setFixedRows(int rows)
{
    d->fixedRows = qMax(0, rows);
    applyLayout();
}

int FlexGrid::fixedCols() const
{
    return d->fixedCols;
}

void FlexGrid::setFixedCols(int cols)
{
    d->fixedCols = qMax(0, cols);
    applyLayout();
}

int FlexGrid::colWidth(int col) const
{
    const auto it = d->colTwips.constFind(col);
    return it != d->colTwips.cend() ? *it : pixelsToTwips(columnWidth(col));
}

void FlexGrid::setColWidth(int col, int twips)
{
    d->colTwips[col] = twips;
    if (col < columnCount())
        setColumnWidth(col, twipsToPixels(twips));
}

CellAlign FlexGrid::colAlignment(int col) const
{
    return d->colAlign.value(col, CellAlign::General);
}

void FlexGrid::setColAlignment(int col, CellAlign align)
{
    d->colAlign[col] = align;
    mirrorFixed();
    viewport()->update();
}

QString FlexGrid::textMatrix(int row, int col) const
{
    const QTableWidgetItem *cell = item(row, col);
    return cell ? cell->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    cell(row, col).setText(text);
}

void FlexGrid::setRow(int row)
{
    setCurrentCell(row, qMax(0, currentColumn()));
}

void FlexGrid::setCol(int col)
{
    setCurrentCell(qMax(0, currentRow()), col);
}

int FlexGrid::addItem(const QString &tabbedText, int index)
{
    const int row = index < 0 || index > rowCount() ? rowCount() : index;
    insertRow(row);
    const QStringList fields = tabbedText.split(u'\t');
    for (int col = 0; col < columnCount() && col < fields.size(); ++col)
        setItem(row, col, new QTableWidgetItem(fields[col]));
    return row;
}

void FlexGrid::addItems(const QStringList &tabbedTexts)
{
    if (tabbedTexts.isEmpty())
        return;
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const int first = rowCount();
    setRowCount(first + static_cast<int>(tabbedTexts.size()));
    const int cols = columnCount();
    {
        // The rows are new and below the header: no one listens for their
        // cells one by one, the view repaints once at the end.
        const QSignalBlocker quiet(model());
        for (int i = 0; i < tabbedTexts.size(); ++i) {
            const QStringList fields = tabbedTexts[i].split(u'\t');
            for (int col = 0; col < cols && col < fields.size(); ++col)
                setItem(first + i, col, new QTableWidgetItem(fields[col]));
        }
    }
    setUpdatesEnabled(updates);
    viewport()->update();
}

int FlexGrid::topRow() const
{
    return rowAt(0);
}

void FlexGrid::setTopRow(int row)
{
    if (rowCount() == 0)
        return;
    row = qBound(0, row, rowCount() - 1);
    while (row < rowCount() - 1 && isRowHidden(row))
        ++row;
    updateGeometries();
    scrollTo(model()->index(row, qMax(0, columnAt(0))), QAbstractItemView::PositionAtTop);
}

int FlexGrid::mouseRow() const
{
    return d->mouseRow;
}

int FlexGrid::mouseCol() const
{
    return d->mouseCol;
}

void FlexGrid::mouseMoveEvent(QMouseEvent *event)
{
    d->mouseRow = rowAt(event->position().toPoint().y());
    d->mouseCol = columnAt(event->position().toPoint().x());
    QTableWidget::mouseMoveEvent(event);
}

void FlexGrid::mousePressEvent(QMouseEvent *event)
{
    d->mouseRow = rowAt(event->position().toPoint().y());
    d->mouseCol = columnAt(event->position().toPoint().x());
    // A fixed cell never becomes the current cell.
    if ((d->mouseRow >= 0 && d->mouseRow < d->fixedRows) || (d->mouseCol >= 0 && d->mouseCol < d->fixedCols))
        return;
    QTableWidget::mousePressEvent(event);
}

// One fixed row (column) is shown as the header, which stays in view; the
// body leaves that row out. The header copies the cells' texts and looks.
bool FlexGrid::mirrors(bool rows) const
{
    return (rows ? d->fixedRows : d->fixedCols) == 1;
}

void FlexGrid::mirrorCell(bool rows, int i)
{
    QTableWidgetItem *head = nullptr;
    if (mirrors(rows)) {
        const int r = rows ? 0 : i;
        const int c = rows ? i : 0;
        const bool exists = r < rowCount() && c < columnCount();
        const QTableWidgetItem *source = exists ? item(r, c) : nullptr;
        head = source ? source->clone() : new QTableWidgetItem;
        const CellAlign align = exists ? GridCell(this, r, c).alignment() : colAlignment(c);
        head->setTextAlignment(toQt(align, head->text()));
    }
    if (rows)
        setHorizontalHeaderItem(i, head);
    else
        setVerticalHeaderItem(i, head);
}

void FlexGrid::mirrorFixed()
{
    for (const bool rows : { true, false }) {
        const bool on = mirrors(rows);
        bool &was = rows ? d->mirroredRows : d->mirroredCols;
        (rows ? static_cast<QHeaderView *>(horizontalHeader()) : verticalHeader())->setVisible(on);
        if (!on && !was)
            continue;
        if ((rows ? rowCount() : columnCount()) > 0) {
            if (rows)
                setRowHidden(0, on);
            else
                setColumnHidden(0, on);
        }
        const int count = rows ? columnCount() : rowCount();
        for (int i = 0; i < count; ++i)
            mirrorCell(rows, i);
        was = on;
    }
}

void FlexGrid::applyLayout()
{
    for (auto it = d->colTwips.cbegin(); it != d->colTwips.cend(); ++it)
        if (it.key() < columnCount())
            setColumnWidth(it.key(), twipsToPixels(it.value()));
    mirrorFixed();
}

} // namespace forms
