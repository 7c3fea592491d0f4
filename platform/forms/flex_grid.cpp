#include "platform/forms/flex_grid.h"

#include "platform/forms/twips.h"
#include "platform/text/currency.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace forms {
namespace {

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

void markColumn(QSet<int> &columns, int col, bool on)
{
    if (on)
        columns.insert(col);
    else
        columns.remove(col);
}

} // namespace

struct FlexGrid::Private {
    int fixedRows = 0;
    int fixedCols = 0;
    QHash<int, int> colTwips;
    QHash<int, CellAlign> colAlign;
    QSet<int> fitCols;
    QSet<int> figureCols;
    bool keptInView = false;
    // What each fitting column needs, in pixels: its given width, or its widest cell.
    QHash<int, int> needs;
    // The advances of the font's first characters, measured as they come (-1: not yet).
    std::optional<QFont> advancesFont;
    std::array<qreal, 256> advances {};
    int mouseRow = -1;
    int mouseCol = -1;
    // The cell the button went down on, and where.
    QPersistentModelIndex pressed;
    QPoint pressedAt;
    bool mirroredRows = false;
    bool mirroredCols = false;
};

// The cells: per row its texts and the looks of the cells that have one of
// their own. A row added as tab-separated text keeps that text and is split
// only when one of its cells changes: a long list is filled without making
// each cell's string, and only the rows in view are ever read.
class FlexGridModel final : public QAbstractTableModel {
public:
    struct Look {
        std::optional<QFont> font;
        std::optional<QBrush> fore;
        std::optional<QBrush> back;
        std::optional<CellAlign> align;
    };
    struct Row {
        QString line; // the cells as added, tab-separated; null once split
        QStringList texts; // the cells once split (the last empty ones may be missing)
        QHash<int, Look> looks;
    };

    explicit FlexGridModel(FlexGrid *grid)
        : QAbstractTableModel(grid)
        , m_grid(grid)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_cols; }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    bool inside(int row, int col) const { return row >= 0 && col >= 0 && row < m_rows.size() && col < m_cols; }

    QString text(int row, int col) const
    {
        if (!inside(row, col))
            return QString();
        const Row &r = m_rows[row];
        if (r.line.isNull())
            return col < r.texts.size() ? r.texts[col] : QString();
        return textView(row, col).toString();
    }

    // The cell's text where it lies, valid until the cells change.
    QStringView textView(int row, int col) const
    {
        if (!inside(row, col))
            return {};
        const Row &r = m_rows[row];
        if (r.line.isNull())
            return col < r.texts.size() ? QStringView(r.texts[col]) : QStringView();
        qsizetype from = 0;
        for (int c = 0; c < col; ++c) {
            from = r.line.indexOf(u'\t', from);
            if (from < 0)
                return {};
            ++from;
        }
        const qsizetype to = r.line.indexOf(u'\t', from);
        return QStringView(r.line).mid(from, to < 0 ? -1 : to - from);
    }

    const Look *look(int row, int col) const
    {
        if (!inside(row, col))
            return nullptr;
        const auto &looks = m_rows[row].looks;
        const auto it = looks.constFind(col);
        return it != looks.cend() ? &*it : nullptr;
    }

    void check(int row, int col) const
    {
        if (!inside(row, col))
            throw std::out_of_range(
                "grid cell " + std::to_string(row) + "," + std::to_string(col) + " outside the grid");
    }

    void setText(int row, int col, const QString &text)
    {
        check(row, col);
        split(m_rows[row], m_cols);
        QStringList &texts = m_rows[row].texts;
        if (texts.size() <= col)
            texts.resize(col + 1);
        texts[col] = text;
        changed(row, col);
    }

    template <typename Change> void changeLook(int row, int col, Change change)
    {
        check(row, col);
        change(m_rows[row].looks[col]);
        changed(row, col);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int row = index.row();
        const int col = index.column();
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return text(row, col);
        if (role == Qt::ToolTipRole)
            return m_grid->cutShort(row, col) ? QVariant(text(row, col)) : QVariant();
        const Look *l = look(row, col);
        if (!l)
            return {};
        switch (role) {
        case Qt::FontRole:
            return l->font ? QVariant(*l->font) : QVariant();
        case Qt::ForegroundRole:
            return l->fore ? QVariant(*l->fore) : QVariant();
        case Qt::BackgroundRole:
            return l->back ? QVariant(*l->back) : QVariant();
        default:
            return {};
        }
    }

    // A mirrored header shows its fixed row's (column's) cells as they are.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const bool rows = orientation == Qt::Horizontal;
        if (!m_grid->mirrors(rows))
            return QAbstractTableModel::headerData(section, orientation, role);
        const int row = rows ? 0 : section;
        const int col = rows ? section : 0;
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(toQt(GridCell(m_grid, row, col).alignment(), text(row, col)));
        if (!inside(row, col))
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        return data(index(row, col), role);
    }

    void setRowCount(int rows)
    {
        rows = qMax(0, rows);
        const int now = rowCount();
        if (rows > now) {
            beginInsertRows({}, now, rows - 1);
            m_rows.resize(rows);
            endInsertRows();
        } else if (rows < now) {
            beginRemoveRows({}, rows, now - 1);
            m_rows.resize(rows);
            endRemoveRows();
        }
    }

    void setColumnCount(int cols)
    {
        cols = qMax(0, cols);
        if (cols > m_cols) {
            beginInsertColumns({}, m_cols, cols - 1);
            // Fields past the old last column were dropped: the new columns start empty.
            for (Row &r : m_rows)
                split(r, m_cols);
            m_cols = cols;
            endInsertColumns();
        } else if (cols < m_cols) {
            beginRemoveColumns({}, cols, m_cols - 1);
            for (Row &r : m_rows) {
                split(r, cols);
                if (r.texts.size() > cols)
                    r.texts.resize(cols);
                r.looks.removeIf([cols](const auto &it) { return it.key() >= cols; });
            }
            m_cols = cols;
            endRemoveColumns();
        }
    }

    // New rows at row, their cells from tab-separated texts (fields past the
    // last column are never read).
    void addRows(int row, const QStringList &lines)
    {
        if (lines.isEmpty() || row < 0 || row > rowCount())
            return;
        beginInsertRows({}, row, row + static_cast<int>(lines.size()) - 1);
        QList<Row> added;
        added.reserve(lines.size());
        for (const QString &line : lines)
            added.append(Row {line, {}, {}});
        if (row == rowCount()) {
            m_rows.append(std::move(added));
        } else {
            m_rows.insert(row, added.size(), Row {});
            for (qsizetype i = 0; i < added.size(); ++i)
                m_rows[row + i] = std::move(added[i]);
        }
        endInsertRows();
    }

    void clear()
    {
        beginResetModel();
        for (Row &r : m_rows) {
            r.line = QString();
            r.texts.clear();
            r.looks.clear();
        }
        endResetModel();
    }

private:
    static void split(Row &r, int cols)
    {
        if (r.line.isNull())
            return;
        r.texts = r.line.split(u'\t');
        if (r.texts.size() > cols)
            r.texts.resize(cols);
        r.line = QString();
    }

    void changed(int row, int col)
    {
        const QModelIndex at = index(row, col);
        emit dataChanged(at, at);
        if (row == 0 && m_grid->mirrors(true))
            emit headerDataChanged(Qt::Horizontal, col, col);
        if (col == 0 && m_grid->mirrors(false))
            emit headerDataChanged(Qt::Vertical, row, row);
    }

    FlexGrid *m_grid;
    QList<Row> m_rows;
    int m_cols = 0;
};

// Paints each cell with its column's alignment unless it has its own, and
// fixed cells on the button face unless they have a colour of their own.
class FlexGridDelegate : public QStyledItemDelegate {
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

QString GridCell::text() const
{
    return m_grid->m_model->text(m_row, m_col);
}

GridCell &GridCell::setText(const QString &text)
{
    m_grid->m_model->setText(m_row, m_col, text);
    return *this;
}

bool GridCell::bold() const
{
    const FlexGridModel::Look *look = m_grid->m_model->look(m_row, m_col);
    return look && look->font && look->font->bold();
}

GridCell &GridCell::setBold(bool on)
{
    m_grid->m_model->changeLook(m_row, m_col, [this, on](FlexGridModel::Look &look) {
        QFont font = look.font.value_or(m_grid->font());
        font.setBold(on);
        look.font = font;
    });
    return *this;
}

bool GridCell::underline() const
{
    const FlexGridModel::Look *look = m_grid->m_model->look(m_row, m_col);
    return look && look->font && look->font->underline();
}

GridCell &GridCell::setUnderline(bool on)
{
    m_grid->m_model->changeLook(m_row, m_col, [this, on](FlexGridModel::Look &look) {
        QFont font = look.font.value_or(m_grid->font());
        font.setUnderline(on);
        look.font = font;
    });
    return *this;
}

VbColor GridCell::foreColor() const
{
    const FlexGridModel::Look *look = m_grid->m_model->look(m_row, m_col);
    if (look && look->fore)
        return fromQColor(look->fore->color());
    const bool fixed = m_row < m_grid->fixedRows() || m_col < m_grid->fixedCols();
    return fromQColor(m_grid->palette().color(fixed ? QPalette::ButtonText : QPalette::Text));
}

GridCell &GridCell::setForeColor(VbColor colour)
{
    m_grid->m_model->changeLook(
        m_row, m_col, [colour](FlexGridModel::Look &look) { look.fore = QBrush(toQColor(colour)); });
    return *this;
}

VbColor GridCell::backColor() const
{
    const FlexGridModel::Look *look = m_grid->m_model->look(m_row, m_col);
    if (look && look->back)
        return fromQColor(look->back->color());
    const bool fixed = m_row < m_grid->fixedRows() || m_col < m_grid->fixedCols();
    return fromQColor(m_grid->palette().color(fixed ? QPalette::Button : QPalette::Base));
}

GridCell &GridCell::setBackColor(VbColor colour)
{
    m_grid->m_model->changeLook(
        m_row, m_col, [colour](FlexGridModel::Look &look) { look.back = QBrush(toQColor(colour)); });
    return *this;
}

CellAlign GridCell::alignment() const
{
    const FlexGridModel::Look *look = m_grid->m_model->look(m_row, m_col);
    if (look && look->align)
        return *look->align;
    return m_grid->colAlignment(m_col);
}

GridCell &GridCell::setAlignment(CellAlign align)
{
    m_grid->m_model->changeLook(m_row, m_col, [align](FlexGridModel::Look &look) { look.align = align; });
    return *this;
}

FlexGrid::FlexGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new FlexGridModel(this))
    , d(std::make_unique<Private>())
{
    setModel(m_model);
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

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current, const QModelIndex &previous) {
            if (previous.isValid())
                emit leaveCell(previous.row(), previous.column());
            if (current.isValid())
                emit enterCell(current.row(), current.column());
            // Made current without a selection of its own (the mouse makes
            // its cell current first), or moved on by a handler meanwhile.
            selectCurrent();
        });
    connect(m_model, &QAbstractItemModel::modelReset, this, &FlexGrid::applyLayout);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &FlexGrid::applyLayout);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, &FlexGrid::applyLayout);
    // Rows added only widen what fits their texts: a list filled row by row is not measured again each time.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first, int last) { layoutColumns(first, last, true); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &FlexGrid::applyLayout);
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        fitTexts(from.column(), to.column(), from.row(), to.row(), true);
    });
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
    disconnect(m_model, nullptr, this, nullptr);
}

int FlexGrid::rowCount() const
{
    return m_model->rowCount();
}

void FlexGrid::setRowCount(int rows)
{
    m_model->setRowCount(rows);
}

int FlexGrid::columnCount() const
{
    return m_model->columnCount();
}

void FlexGrid::setColumnCount(int cols)
{
    m_model->setColumnCount(cols);
}

void FlexGrid::insertRow(int row)
{
    m_model->addRows(row, {QString()});
}

void FlexGrid::clear()
{
    selectionModel()->clear();
    m_model->clear();
}

int FlexGrid::currentRow() const
{
    return currentIndex().row();
}

int FlexGrid::currentColumn() const
{
    return currentIndex().column();
}

void FlexGrid::setCurrentCell(int row, int col)
{
    setCurrentIndex(m_model->index(row, col));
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
    fitTexts(col, col, 0, rowCount() - 1, false);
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

bool FlexGrid::colFitsTexts(int col) const
{
    return d->fitCols.contains(col);
}

void FlexGrid::setColFitsTexts(int col, bool on)
{
    markColumn(d->fitCols, col, on);
    applyLayout();
}

bool FlexGrid::colFitsFigures(int col) const
{
    return d->figureCols.contains(col);
}

void FlexGrid::setColFitsFigures(int col, bool on)
{
    markColumn(d->figureCols, col, on);
    applyLayout();
}

bool FlexGrid::columnsKeptInView() const
{
    return d->keptInView;
}

void FlexGrid::setColumnsKeptInView(bool on)
{
    d->keptInView = on;
    applyLayout();
}

bool FlexGrid::fits(int col) const
{
    return d->fitCols.contains(col) || d->figureCols.contains(col);
}

// The room the widest cell of col in rows first..last asks for as the
// delegate paints it: the text in its font, the style's text margins and the
// grid line; 0 when they are empty. The fixed row shown as the header is the
// header's to fit.
int FlexGrid::widestText(int col, int first, int last) const
{
    const QFontMetricsF plain(font());
    if (!d->advancesFont || *d->advancesFont != font()) {
        d->advancesFont = font();
        d->advances.fill(-1);
    }
    // A text is never wider than its characters' advances added up (kerning
    // only brings letters closer): those bounds, largest first, say which few
    // texts of a long list need measuring at all. Measuring stops once no
    // text left can be more than two pixels wider than the widest measured,
    // the column then taking the bound.
    const auto bound = [&](QStringView text) -> qreal {
        qreal sum = 0;
        for (const QChar c : text) {
            if (c.unicode() >= d->advances.size())
                return -1;
            qreal &advance = d->advances[c.unicode()];
            if (advance < 0)
                advance = plain.horizontalAdvance(c);
            sum += advance;
        }
        return sum;
    };
    const int from = qMax(first, mirrors(true) ? 1 : 0), to = qMin(last, rowCount() - 1);
    std::vector<std::pair<qreal, int>> candidates;
    // Room for a bound a row at once: a list of thousands would grow it again and again.
    candidates.reserve(static_cast<std::size_t>(qMax(0, to - from + 1)));
    qreal widest = 0;
    for (int row = from; row <= to; ++row) {
        const QStringView text = m_model->textView(row, col);
        if (text.isEmpty())
            continue;
        const FlexGridModel::Look *look = m_model->look(row, col);
        const qreal most = look && look->font ? -1 : bound(text);
        if (most >= 0)
            candidates.emplace_back(most, row);
        else
            widest = qMax(
                widest, QFontMetricsF(look && look->font ? *look->font : font()).horizontalAdvance(text.toString()));
    }
    // A heap, not a sort: only the few largest bounds are ever taken out.
    std::make_heap(candidates.begin(), candidates.end());
    for (auto end = candidates.end(); end != candidates.begin(); --end) {
        std::pop_heap(candidates.begin(), end);
        const auto &[most, row] = *(end - 1);
        if (most <= widest + 2) {
            widest = qMax(widest, most);
            break;
        }
        widest = qMax(widest, plain.horizontalAdvance(m_model->text(row, col)));
    }
    if (widest <= 0)
        return 0;
    // The painter's text layout may come out a pixel wider than the font's advances.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    return qCeil(widest) + 1 + margins + (showGrid() ? 1 : 0);
}

// The columns between firstCol and lastCol that fit their texts or figures:
// at their width given (growOnly: the width they have now), or wider when a
// text of rows firstRow..lastRow needs it. A change of a few cells only
// widens. With the columns kept in view, what they need is placed in the view.
void FlexGrid::fitTexts(int firstCol, int lastCol, int firstRow, int lastRow, bool growOnly)
{
    for (int col = qMax(0, firstCol); col <= lastCol && col < columnCount(); ++col) {
        if (!fits(col))
            continue;
        const int now = d->keptInView ? d->needs.value(col, columnWidth(col)) : columnWidth(col);
        const int width = growOnly ? now : givenWidth(col);
        const int need = qMax(width, widestText(col, firstRow, lastRow));
        d->needs[col] = need;
        if (!d->keptInView)
            setColumnWidth(col, need);
    }
    if (d->keptInView)
        placeFittingColumns();
}

int FlexGrid::givenWidth(int col) const
{
    const auto given = d->colTwips.constFind(col);
    return given != d->colTwips.cend() ? twipsToPixels(*given) : horizontalHeader()->defaultSectionSize();
}

// The columns kept in view: figures at what they need, and the columns of
// texts sharing what the others leave of the view, those needing least
// served first, none below its given width.
void FlexGrid::placeFittingColumns()
{
    const auto need = [this](int col) { return d->needs.value(col, columnWidth(col)); };
    const auto given = [this](int col) { return givenWidth(col); };
    std::vector<int> texts;
    // The room of the view with a vertical scroll bar, there or to come.
    int room = contentsRect().width() - (verticalHeader()->isVisible() ? verticalHeader()->width() : 0)
        - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int col = 0; col < columnCount(); ++col) {
        if (isColumnHidden(col))
            continue;
        if (d->fitCols.contains(col)) {
            texts.push_back(col);
            room -= given(col);
            continue;
        }
        if (fits(col))
            setColumnWidth(col, need(col));
        room -= columnWidth(col);
    }
    std::sort(texts.begin(), texts.end(), [&](int a, int b) { return need(a) - given(a) < need(b) - given(b); });
    int left = static_cast<int>(texts.size());
    for (const int col : texts) {
        const int share = qMax(0, room) / left--;
        const int more = qMin(qMax(0, need(col) - given(col)), share);
        setColumnWidth(col, given(col) + more);
        room -= more;
    }
}

bool FlexGrid::cutShort(int row, int col) const
{
    return d->keptInView && d->fitCols.contains(col) && widestText(col, row, row) > columnWidth(col);
}

QString FlexGrid::textMatrix(int row, int col) const
{
    return m_model->text(row, col);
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
    m_model->addRows(row, {tabbedText});
    return row;
}

void FlexGrid::addItems(const QStringList &tabbedTexts)
{
    m_model->addRows(rowCount(), tabbedTexts);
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
    // A hand's tremble is no drag: the row pressed stays current, though the
    // grid scrolled another under the pointer.
    if ((event->buttons() & Qt::LeftButton) && atPress(event))
        return;
    QTableView::mouseMoveEvent(event);
}

void FlexGrid::mousePressEvent(QMouseEvent *event)
{
    d->mouseRow = rowAt(event->position().toPoint().y());
    d->mouseCol = columnAt(event->position().toPoint().x());
    d->pressed = QPersistentModelIndex();
    // A fixed cell never becomes the current cell.
    if ((d->mouseRow >= 0 && d->mouseRow < d->fixedRows) || (d->mouseCol >= 0 && d->mouseCol < d->fixedCols))
        return;
    d->pressed = indexAt(event->position().toPoint());
    d->pressedAt = event->position().toPoint();
    QTableView::mousePressEvent(event);
}

bool FlexGrid::atPress(const QMouseEvent *event) const
{
    return d->pressed.isValid()
        && (event->position().toPoint() - d->pressedAt).manhattanLength() < QApplication::startDragDistance();
}

// The release, or the second press of a double click, where the button went
// down: of the cell pressed, wherever it lies now.
void FlexGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (!atPress(event) || indexAt(event->position().toPoint()) == d->pressed) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    QMouseEvent there(event->type(), visualRect(d->pressed).center(), event->scenePosition(), event->globalPosition(),
        event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    QTableView::mouseReleaseEvent(&there);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!atPress(event) || indexAt(event->position().toPoint()) == d->pressed) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    QMouseEvent there(event->type(), visualRect(d->pressed).center(), event->scenePosition(), event->globalPosition(),
        event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    QTableView::mouseDoubleClickEvent(&there);
}

bool FlexGrid::selectsRows() const
{
    return selectionMode() == QAbstractItemView::SingleSelection
        && selectionBehavior() == QAbstractItemView::SelectRows;
}

void FlexGrid::setSelectsRows(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(on ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    if (on)
        selectCurrent();
    else
        selectionModel()->clearSelection();
}

void FlexGrid::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    // Qt selects what lies under the pointer once the press made its cell
    // current; the current cell's handlers may have scrolled another there.
    if (selectionMode() == QAbstractItemView::SingleSelection)
        selectCurrent();
    else
        QTableView::setSelection(rect, command);
}

void FlexGrid::selectCurrent()
{
    if (selectionMode() != QAbstractItemView::SingleSelection)
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QItemSelectionModel::SelectionFlags whole = selectionBehavior() == QAbstractItemView::SelectRows
        ? QItemSelectionModel::Rows
        : selectionBehavior() == QAbstractItemView::SelectColumns ? QItemSelectionModel::Columns
                                                                  : QItemSelectionModel::NoUpdate;
    selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | whole);
}

// One fixed row (column) is shown as the header, which stays in view; the
// body leaves that row out. The header copies the cells' texts and looks.
bool FlexGrid::mirrors(bool rows) const
{
    return (rows ? d->fixedRows : d->fixedCols) == 1;
}

void FlexGrid::mirrorFixed()
{
    for (const bool rows : {true, false}) {
        const bool on = mirrors(rows);
        bool &was = rows ? d->mirroredRows : d->mirroredCols;
        (rows ? horizontalHeader() : verticalHeader())->setVisible(on);
        if (!on && !was)
            continue;
        if ((rows ? rowCount() : columnCount()) > 0) {
            if (rows)
                setRowHidden(0, on);
            else
                setColumnHidden(0, on);
        }
        const int count = rows ? columnCount() : rowCount();
        if (count > 0)
            emit m_model->headerDataChanged(rows ? Qt::Horizontal : Qt::Vertical, 0, count - 1);
        was = on;
    }
}

void FlexGrid::applyLayout()
{
    layoutColumns(0, rowCount() - 1, false);
}

void FlexGrid::layoutColumns(int firstRow, int lastRow, bool growOnly)
{
    for (auto it = d->colTwips.cbegin(); it != d->colTwips.cend(); ++it)
        if (it.key() < columnCount() && !(growOnly && fits(it.key())))
            setColumnWidth(it.key(), twipsToPixels(it.value()));
    mirrorFixed();
    fitTexts(0, columnCount() - 1, firstRow, lastRow, growOnly);
}

void FlexGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (d->keptInView)
        placeFittingColumns();
}

} // namespace forms
