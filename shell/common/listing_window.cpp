/*
 * Gives the listing windows their shared behaviour by setting handlers on a form and its grid, and
 * helps them through a refill. A window wires its keys once; for a refill it builds a GridPlace
 * before the rows change and calls restore after. searchReportingFailure links one search to the
 * next through the caller's lastError, which must be the same string each time.
 */
#include "shell/common/listing_window.h"

#include "platform/forms/busy.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/events.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <exception>

namespace shell {

void wireListingKeys(forms::Form *form, const QString &helpTopic, std::function<void()> close,
    std::function<void(int &KeyCode)> otherKeyUp)
{
    // Key preview lets the form's handlers see keys typed while one of its controls has the focus.
    form->setKeyPreview(true);
    forms::ControlEvents &window = form->events(form);
    window.keyDown = [close = std::move(close)](int &KeyCode, int) {
        if (KeyCode == forms::vbKeyEscape) {
            KeyCode = 0;
            close();
        }
    };
    window.keyUp = [helpTopic, otherKeyUp = std::move(otherKeyUp)](int &KeyCode, int) {
        if (KeyCode == forms::vbKeyF1)
            Obre_Ajuda(helpTopic, vbMaximizedFocus);
        else if (otherKeyUp)
            otherKeyUp(KeyCode);
    };
    window.mouseMove = [](int, int, int, int) { forms::statusPanels().setText(forms::StatusPanels::Hint, QString()); };
}

void closeListing(forms::Form *form)
{
    forms::guarded(nullptr, [form] {
        Missatge_Barra(QStringLiteral("Descargando ..."));
        forms::setBusyPointer(true);
        form->hideForm();
        // Runs the waiting events while the message and the busy pointer still stand, so the
        // window can go from the screen before both are taken back.
        forms::doEvents();
        Missatge_Barra(QString());
        forms::setBusyPointer(false);
    });
}

void wireListingGrid(forms::Form *form, forms::FlexGrid *grid, std::function<void()> open, std::function<void()> remove)
{
    forms::ControlEvents &events = form->events(grid);
    // Copied, not moved: the Enter handler below needs open as well.
    events.dblClick = open;
    events.keyPress = [open](int &KeyAscii) {
        if (KeyAscii == forms::vbKeyReturn) {
            KeyAscii = 0;
            open();
        }
    };
    events.keyDown = [remove = std::move(remove)](int &KeyCode, int) {
        if (KeyCode == forms::vbKeyDelete) {
            KeyCode = 0;
            remove();
        }
    };
}

void limitToYear(std::initializer_list<forms::DatePicker *> pickers, int year)
{
    for (forms::DatePicker *p : pickers) {
        p->setMaxDate(text::Date(year, 12, 31));
        p->setMinDate(text::Date(year, 1, 1));
    }
}

void setHeading(forms::FlexGrid *grid, int col, const QString &title)
{
    // Colour numbers hold red in the lowest byte, so 0x0000C0 is a red.
    grid->cell(0, col)
        .setText(title)
        .setBold(true)
        .setAlignment(forms::CellAlign::CenterCenter)
        .setForeColor(0xFFFFFF)
        .setBackColor(0x0000C0);
}

QString currentListedText(const forms::FlexGrid *grid, int col)
{
    if (grid->isHidden())
        return QString();
    const int row = grid->currentRow();
    if (row < grid->fixedRows() || row >= grid->rowCount())
        return QString();
    return grid->textMatrix(row, col).trimmed();
}

GridPlace::GridPlace(const forms::FlexGrid *grid, int keyColumn)
    : m_keyColumn(keyColumn)
    , m_column(std::max(0, grid->currentColumn()))
    , m_topRow(grid->topRow())
{
    // m_key stays empty when the current row is a heading or lies outside the grid; restore then
    // does nothing.
    const int row = grid->currentRow();
    if (row >= grid->fixedRows() && row < grid->rowCount())
        m_key = grid->textMatrix(row, keyColumn);
}

bool GridPlace::restore(forms::FlexGrid *grid) const
{
    if (m_key.isEmpty())
        return false;
    int row = grid->fixedRows();
    while (row < grid->rowCount() && grid->textMatrix(row, m_keyColumn) != m_key)
        ++row;
    if (row >= grid->rowCount())
        return false;
    // The old scroll position goes first and scrollTo last, so that the found row has the final
    // word on what is in view.
    if (m_topRow >= 0)
        grid->setTopRow(m_topRow);
    // The grid may have fewer columns now: a kept column 5 in a grid of 4 columns becomes 3.
    grid->setCurrentCell(row, std::min(m_column, grid->columnCount() - 1));
    grid->scrollTo(grid->model()->index(row, 0));
    return true;
}

bool searchReportingFailure(QString &lastError, const std::function<void()> &search)
{
    try {
        search();
    } catch (const std::exception &e) {
        // The earlier failure's text is withdrawn before lastError is overwritten, as it is needed
        // to recognise that notice.
        withdrawNotice(lastError);
        lastError = tellIncompleteRead(e);
        return false;
    }
    withdrawNotice(lastError);
    lastError.clear();
    return true;
}

} // namespace shell
