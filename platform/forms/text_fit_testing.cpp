/*
 * Measures the controls of a window against the room they have and returns one line of text for
 * each finding, so an empty list means that nothing was found. Both public functions walk the list
 * shownControls() builds; clippedTexts() then hands each control to the check for its class, which
 * works out a needed size and an available one from the control's own font and style. Sizes are
 * read as they stand, so the window must be laid out, and shown if it has a toolbar, before it is
 * measured.
 */
#include "platform/forms/text_fit_testing.h"

#include "platform/forms/flex_grid.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

namespace forms::test {
namespace {

QString nameOf(const QWidget *w)
{
    const QString name = w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName();
    return QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), name);
}

QString cut(const QWidget *w, const QString &text, QSize needed, QSize has)
{
    return QStringLiteral("%1: \"%2\" needs %3x%4 px, has %5x%6")
        .arg(nameOf(w), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(has.width())
        .arg(has.height());
}

// An exact fit passes: 80x15 fits in 80x15, but 81x15 does not. Both dimensions must fit.
bool fits(QSize needed, QSize has)
{
    return needed.width() <= has.width() && needed.height() <= has.height();
}

QFont bold(QFont f)
{
    f.setBold(true);
    return f;
}

// A caption turns bold while its field has the focus, and a chosen option
// turns bold in the windows that mark the choice: both must fit in bold too.
QFont widestFont(const QWidget *w)
{
    const auto *label = qobject_cast<const QLabel *>(w);
    if ((label && label->buddy()) || qobject_cast<const QRadioButton *>(w))
        return bold(w->font());
    return w->font();
}

QString withoutMnemonic(QString text)
{
    // A doubled ampersand stands for one that is drawn, so it is set aside before the single ones
    // go. "&Save && close" loses its first mark, keeps the placeholder and ends as "Save & close";
    // removing first would lose both.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

void checkLabel(const QLabel *l, QStringList &out)
{
    // A label that shows a picture, or nothing, has no text to cut.
    if (l->text().isEmpty() || !l->pixmap().isNull())
        return;
    const int m = l->margin();
    // The contents rectangle already leaves out the frame; the label's margin comes off each side
    // as well, so a margin of 2 takes 4 px from the width and 4 from the height.
    const QRect room = l->contentsRect().adjusted(m, m, -m, -m);
    const QFont font = widestFont(l);
    const bool rich
        = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    QSize needed;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(font);
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        if (l->wordWrap())
            doc.setTextWidth(room.width());
        // Wrapped text is laid out at the room's width, so it mostly runs out of height, though a
        // word that cannot break may still make it wider. Sizes are rounded up: 100.2 px needs
        // 101.
        needed = QSize(qCeil(l->wordWrap() ? doc.size().width() : doc.idealWidth()), qCeil(doc.size().height()));
    } else {
        int flags = static_cast<int>(l->alignment());
        if (l->wordWrap())
            flags |= Qt::TextWordWrap;
        // QLabel treats an ampersand as a mnemonic mark only when it has a buddy; without one the
        // character is drawn and must be counted.
        flags |= l->buddy() ? Qt::TextShowMnemonic : 0;
        const QFontMetrics fm(font);
        // The rectangle is far larger than a label in each direction that may grow, so the text
        // reports its natural size instead of being held to the room. Just the size is used, so
        // the shift that centred or right alignment gives the result does not matter.
        const int width = l->wordWrap() ? room.width() : 100000;
        needed = fm.boundingRect(QRect(0, 0, width, 100000), flags, l->text()).size();
    }
    if (!fits(needed, room.size()))
        out << cut(l, l->text(), needed, room.size());
}

// The room the style leaves a button's caption, and the caption's own size.
void checkButton(const QAbstractButton *b, QStringList &out)
{
    if (b->text().isEmpty())
        return;
    const QFont font = widestFont(b);
    const QFontMetrics fm(font);
    const QString text = withoutMnemonic(b->text());
    // The caption counts as a single line: its advance without the mnemonic marks, by the height
    // of the font.
    const QSize textSize(fm.horizontalAdvance(text), fm.height());
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.fontMetrics = fm;
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    const QStyle *style = b->style();
    if (qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b)) {
        // What the style asks for the indicator, its spacing and the caption's margins.
        const bool radio = qobject_cast<const QRadioButton *>(b);
        // This size covers indicator and caption together, so it is compared with the whole button
        // and not with an inner rectangle as for a push button.
        const QSize needed
            = style->sizeFromContents(radio ? QStyle::CT_RadioButton : QStyle::CT_CheckBox, &opt, textSize, b);
        if (!fits(needed, b->size()))
            out << cut(b, b->text(), needed, b->size());
        return;
    }
    if (const auto *push = qobject_cast<const QPushButton *>(b)) {
        // The feature is set before the style is asked for the contents rectangle, since a style
        // may reserve room around a default button.
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        const QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
        // The margin is added to the width alone. An icon adds its width and a gap of 4 px, so a
        // 16 px icon takes 20 px from the caption.
        QSize needed = textSize + QSize(margin, 0);
        if (!b->icon().isNull())
            needed.rwidth() += b->iconSize().width() + 4;
        if (!fits(needed, room.size()))
            out << cut(b, b->text(), needed, room.size());
        return;
    }
    // A button of another class matches none of the three branches and gets no caption check.
    if (const auto *tool = qobject_cast<const QToolButton *>(b)) {
        // The style draws the caption inside the button's frame, under or beside the icon.
        const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        const QSize icon = tool->iconSize();
        QSize needed;
        // With a 24x24 icon and a 40x15 caption, text under the icon needs 40x43 (24 + 4 + 15
        // high) and text beside it 68x24 (24 + 4 + 40 wide), before the frame is added. An
        // icon-only button draws no caption, so it has nothing to fit.
        switch (tool->toolButtonStyle()) {
        case Qt::ToolButtonIconOnly:
            return;
        case Qt::ToolButtonTextUnderIcon:
            needed = QSize(qMax(icon.width(), textSize.width()), icon.height() + 4 + textSize.height());
            break;
        case Qt::ToolButtonTextBesideIcon:
            needed = QSize(icon.width() + 4 + textSize.width(), qMax(icon.height(), textSize.height()));
            break;
        default:
            needed = textSize;
            break;
        }
        needed += QSize(frame, frame);
        if (!fits(needed, b->size()))
            out << cut(b, b->text(), needed, b->size());
    }
}

void checkGroupBox(const QGroupBox *g, QStringList &out)
{
    if (g->title().isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isFlat())
        opt.features |= QStyleOptionFrame::Flat;
    opt.lineWidth = 1;
    // The style places the title from the same options it would draw with, so alignment and
    // flatness must be set before this call.
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    // QRect::right() is the last pixel inside, hence the + 1: a title at x 8 and 60 px wide ends
    // at 67 and needs a box 68 px wide.
    if (!g->rect().contains(label))
        out << cut(g, g->title(), QSize(label.right() + 1, label.bottom() + 1), g->size());
}

// A tab's size as the tab bar asks the style for it; a tab given less shows
// its caption elided, and one beyond the bar's end sits behind its arrows.
QSize tabSize(const QTabBar *bar, int i)
{
    QStyleOptionTab opt;
    opt.initFrom(bar);
    opt.shape = bar->shape();
    opt.text = bar->tabText(i);
    const QStyle *style = bar->style();
    const int hframe = style->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, bar);
    const int vframe = style->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, bar);
    const QFontMetrics &fm = opt.fontMetrics;
    // The text is measured with its mnemonic mark left out, then the style's padding is added to
    // both dimensions, ahead of the style's own adjustment.
    const QSize contents(fm.size(Qt::TextShowMnemonic, opt.text).width() + hframe, fm.height() + vframe);
    return style->sizeFromContents(QStyle::CT_TabBarTab, &opt, contents, bar);
}

void checkTabBar(const QTabBar *bar, QStringList &out)
{
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QRect r = bar->tabRect(i);
        const QSize needed = tabSize(bar, i);
        // Just the part of the tab inside the bar counts. In a bar 200 px wide, a tab at 150 that
        // is 80 wide has 50. A tab scrolled off to the left has a negative left edge and is
        // reported whatever its size.
        const QSize has(qMin(r.width(), bar->width() - qMax(0, r.left())), r.height());
        if (r.left() < 0 || !fits(needed, has))
            out << cut(bar, bar->tabText(i), needed, has);
    }
}

void checkHeader(const QHeaderView *header, QStringList &out)
{
    if (header->orientation() != Qt::Horizontal || !header->model())
        return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        // A column of width 0 is taken as hidden, as in checkGrid().
        if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
            continue;
        const QString text = header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        QFont font = header->font();
        const QVariant given = header->model()->headerData(i, Qt::Horizontal, Qt::FontRole);
        // A model may give a heading its own font; without one the variant is invalid, does not
        // convert, and the header's font stands.
        if (given.canConvert<QFont>())
            font = given.value<QFont>();
        const QFontMetrics fm(font);
        const QSize needed(fm.horizontalAdvance(text) + 2 * margin, fm.height());
        const QSize has(header->sectionSize(i), header->height());
        if (!fits(needed, has))
            out << cut(header, text, needed, has);
    }
}

// A list's lines fit when no line needs the list scrolled sideways.
void checkList(const QListWidget *list, QStringList &out)
{
    // Each side takes the style's focus margin plus one pixel, so a margin of 2 makes 6 px in all.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int room = list->viewport()->width();
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *line = list->item(i);
        const QVariant given = line->data(Qt::FontRole);
        const QFontMetrics fm(given.canConvert<QFont>() ? given.value<QFont>() : list->font());
        const QSize needed(fm.horizontalAdvance(line->text()) + margin, fm.height());
        // Height is not tested, as a list may scroll up and down; the viewport's height is there
        // for the message.
        if (needed.width() > room)
            out << cut(list, line->text(), needed, QSize(room, list->viewport()->height()));
    }
}

// A grid's cell fits when the style draws its text without eliding it: the
// room is the column less the grid line, the need what the cell's delegate
// asks for its text. Every row counts, in view or scrolled away. A grid that
// keeps its columns in view shows each whole there, and may cut a text short
// that its tooltip shows whole.
void checkGrid(const QTableView *grid, QStringList &out)
{
    const QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    const auto *flex = qobject_cast<const FlexGrid *>(grid);
    const bool inView = flex && flex->columnsKeptInView();
    // The loop ends at once for a grid that does not keep its columns in view. Otherwise a column
    // at 180 that is 60 wide reaches 240 and is reported in a viewport of 220.
    for (int col = 0; inView && col < model->columnCount(); ++col)
        if (!grid->isColumnHidden(col)
            && grid->columnViewportPosition(col) + grid->columnWidth(col) > grid->viewport()->width())
            out << QStringLiteral("%1: column %2 reaches out of the view: %3 + %4 in %5")
                       .arg(nameOf(grid))
                       .arg(col)
                       .arg(grid->columnViewportPosition(col))
                       .arg(grid->columnWidth(col))
                       .arg(grid->viewport()->width());
    // A drawn grid line takes one pixel of each cell's width and height, so a column of 80 leaves
    // 79 for the text.
    const int line = grid->showGrid() ? 1 : 0;
    QStyleOptionViewItem opt;
    opt.initFrom(grid);
    opt.widget = grid;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (grid->isRowHidden(row))
            continue;
        for (int col = 0; col < model->columnCount(); ++col) {
            if (grid->isColumnHidden(col) || grid->columnWidth(col) == 0)
                continue;
            const QModelIndex index = model->index(row, col);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            // The delegate is asked for each index, as a row or column may have its own.
            const QSize needed = grid->itemDelegateForIndex(index)->sizeHint(opt, index);
            const QSize has(grid->columnWidth(col) - line, grid->rowHeight(row) - line);
            // The excuse holds only when the tooltip repeats the text exactly; another tooltip
            // leaves the cut reported. It also covers a row that is too low.
            if (!fits(needed, has) && !(inView && index.data(Qt::ToolTipRole).toString() == text))
                out << cut(grid, text, needed, has) + QStringLiteral(" (row %1, column %2)").arg(row).arg(col);
        }
    }
}

// A toolbar too narrow for its buttons puts the last ones behind an arrow.
void checkToolBar(const QToolBar *bar, QStringList &out)
{
    for (QAction *a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QWidget *w = bar->widgetForAction(a);
        // isVisible() is true only while the window itself is shown, so in a window not yet shown
        // each button would be reported as pushed out. An action without a widget is passed over.
        if (w && !w->isVisible())
            out << QStringLiteral("%1: \"%2\" is pushed out of the toolbar").arg(nameOf(bar), a->text());
    }
}

// Containers whose children the window places itself: anything else lays its
// parts out (tab bars, scroll areas, combos...) or is a window. A toolbar lays
// out its buttons, while the window places what else it puts on it.
bool placesChildren(const QWidget *parent)
{
    // The last two classes are matched by name through the meta-object, which finds their
    // subclasses too.
    return !qobject_cast<const QAbstractScrollArea *>(parent) && !qobject_cast<const QTabBar *>(parent)
        && !qobject_cast<const QComboBox *>(parent) && !qobject_cast<const QMdiSubWindow *>(parent)
        && !qobject_cast<const QStatusBar *>(parent) && !qobject_cast<const QMenuBar *>(parent)
        && !qobject_cast<const QAbstractButton *>(parent) && !parent->inherits("QAbstractSpinBox")
        && !parent->inherits("QCalendarWidget");
}

bool isToolBarPart(const QWidget *w)
{
    // A combo or label put on a toolbar is not such a part, so it stays subject to the check
    // against the toolbar's edges.
    return qobject_cast<const QToolBar *>(w->parentWidget())
        && (qobject_cast<const QToolButton *>(w) || w->inherits("QToolBarSeparator"));
}

// Every control the window shows: the window's own controls, the headers of
// its lists and the buttons of its toolbars, not the parts Qt's controls
// are made of.
QList<const QWidget *> shownControls(const QWidget *window)
{
    QList<const QWidget *> out;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        // isVisibleTo() asks whether the control would show if the window did, so one on a hidden
        // page is left out even though it is not hidden itself.
        if (w->isWindow() || !w->isVisibleTo(window) || w->inherits("QToolBarSeparator"))
            continue;
        const QWidget *parent = w->parentWidget();
        const QWidget *container = parent;
        // A header's parent is its view, which does not place its children, so the walk starts one
        // level higher. Without this step every header would be dropped.
        if (qobject_cast<const QHeaderView *>(w) && qobject_cast<const QAbstractItemView *>(parent))
            container = parent->parentWidget();
        bool placed = true;
        // The ancestors are tested, not the control: a toolbar's button is kept while whatever
        // lies inside the button is dropped. The walk stops short of the window, whose own class
        // therefore does not matter.
        for (const QWidget *p = container; p && p != window && placed; p = p->parentWidget())
            placed = placesChildren(p) && !isToolBarPart(p);
        if (placed)
            out << w;
    }
    return out;
}

} // namespace

QStringList clippedTexts(const QWidget *window)
{
    QStringList out;
    for (const QWidget *w : shownControls(window)) {
        const QWidget *parent = w->parentWidget();
        // A control that reaches past the container it lies in is cut by it.
        if (parent && placesChildren(parent) && !isToolBarPart(w) && !parent->rect().contains(w->geometry()))
            out << QStringLiteral("%1 reaches out of %2: %3,%4 %5x%6 in %7x%8")
                       .arg(nameOf(w), nameOf(parent))
                       .arg(w->x())
                       .arg(w->y())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(parent->width())
                       .arg(parent->height());
        // These classes are not derived from one another, so a control matches at most one branch.
        // Others, such as line edits, get no more than the check against their container.
        if (const auto *l = qobject_cast<const QLabel *>(w))
            checkLabel(l, out);
        else if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            checkButton(b, out);
        else if (const auto *g = qobject_cast<const QGroupBox *>(w))
            checkGroupBox(g, out);
        else if (const auto *t = qobject_cast<const QTabBar *>(w))
            checkTabBar(t, out);
        else if (const auto *h = qobject_cast<const QHeaderView *>(w))
            checkHeader(h, out);
        else if (const auto *bar = qobject_cast<const QToolBar *>(w))
            checkToolBar(bar, out);
        else if (const auto *list = qobject_cast<const QListWidget *>(w))
            checkList(list, out);
        else if (const auto *grid = qobject_cast<const QTableView *>(w))
            checkGrid(grid, out);
    }
    return out;
}

QStringList foreignFonts(const QWidget *window)
{
    QStringList out;
    for (const QWidget *w : shownControls(window)) {
        if (!qobject_cast<const QLabel *>(w) && !qobject_cast<const QAbstractButton *>(w)
            && !qobject_cast<const QGroupBox *>(w) && !qobject_cast<const QTabBar *>(w)
            && !qobject_cast<const QAbstractItemView *>(w))
            continue;
        // QFontInfo gives the family the system really draws with, while font() gives the one
        // asked for. A font asked for under another name therefore passes when a Liberation family
        // replaces it, and the message names both.
        const QString family = QFontInfo(w->font()).family();
        if (!family.startsWith(QLatin1String("Liberation")))
            out << QStringLiteral("%1: font %2 is drawn in %3").arg(nameOf(w), w->font().family(), family);
    }
    return out;
}

} // namespace forms::test
