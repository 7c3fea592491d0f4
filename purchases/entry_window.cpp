/*
 * Supplies the pieces from which the purchase entry windows are built and run: control makers, key
 * and toolbar wiring, list and highlight helpers, and the check of a typed month. The window
 * passes its own actions in as functions, and wireEntryKeys connects them to the keys and buttons.
 * Nothing is stored here between calls; the state lives in the controls, in the status panels and
 * in the ShownStatus a caller holds. The helpers that look at a list's chosen line treat a
 * negative index as nothing chosen.
 */
#include "purchases/entry_window.h"

#include "platform/forms/building.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/forms/typing_limit.h"
#include "platform/strings/strings.h"
#include "platform/text/apostrophes.h"
#include "purchases/purchase_entry.h"
#include "shell/common/entry_date.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/companies/month_locks.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

#include <exception>

namespace purchases::detail {

using namespace forms;

QLineEdit *field(QWidget *parent, const char *name, int left, int top, int width, int maxLength)
{
    auto *f = edit(parent, name, left, top, width, kRowHeight);
    // Text read back from a file is never cut: the limit is the user's typing.
    if (maxLength > 0)
        forms::limitTyping(f, maxLength);
    setBackColor(f, White);
    return f;
}

ComboBox *whiteCombo(QWidget *parent, const char *name, int left, int top, int width)
{
    ComboBox *c = combo(parent, name, left, top, width, kRowHeight);
    setBackColor(c, White);
    return c;
}

QToolBar *entryToolbar(QWidget *window)
{
    QToolBar *bar = toolbar(window, "Toolbar1");
    // The bar is 5760 - 120 = 5640 twips wide, which leaves a gap before the right-hand frames,
    // and its height of 450 ends above their top at 480.
    setTwipsGeometry(bar, 0, 0, kRightLeft - 120, 450);
    addToolButton(bar, "Guardar", QStyle::SP_DialogSaveButton);
    bar->addSeparator();
    addToolButton(bar, "Ayuda", QStyle::SP_DialogHelpButton);
    bar->addSeparator();
    addToolButton(bar, "Cancelar", QStyle::SP_DialogCloseButton);
    keepOutOfTabOrder(bar);
    return bar;
}

void ignoringErrors(const char *window, const char *what, const std::function<void()> &step)
{
    // Only exceptions derived from std::exception are logged and dropped; anything else still
    // reaches the caller.
    try {
        step();
    } catch (const std::exception &e) {
        qWarning("velmora: %s: %s: %s", window, what, e.what());
    }
}

void followTyped(ListBox &list, const QString &typed)
{
    if (list.listIndex() >= 0 && text::plainApostrophes(list.selectedText()) == text::plainApostrophes(typed))
        return;
    list.setListIndex(typed.isEmpty() ? -1 : list.findString(typed));
}

void findTyped(ListBox &list, const QString &typed)
{
    // A line already chosen is left alone even if the typed text differs; moving the choice along
    // with the typing is followTyped's work.
    if (list.listIndex() < 0 && !typed.isEmpty())
        list.setListIndex(list.findString(typed));
}

void bankClicked(const QWidget &window, const QLineEdit &day, ComboBox &bank)
{
    if (day.text().isEmpty() || window.focusWidget() != &bank)
        return;
    if (bank.listIndex() < 0)
        bank.setListIndex(0);
}

void wireEntryKeys(Form &window, QToolBar *bar, const QString &helpKey, std::function<void()> escape,
    std::function<void()> save, std::function<void(const QString &)> runToolbar)
{
    window.setKeyPreview(true);
    ControlEvents &keys = window.events(&window);
    // The code is set to zero before the action runs, so the key is already used up if the action
    // opens a message or moves the focus.
    keys.keyDown = [escape = std::move(escape), save = std::move(save)](int &KeyCode, int) {
        if (KeyCode == vbKeyEscape) {
            KeyCode = 0;
            escape();
        } else if (KeyCode == vbKeyAdd) {
            KeyCode = 0;
            save();
        }
    };
    // The key code and the character arrive as separate events, so the character has to be dropped
    // here as well. The main keyboard's "+" has a different key code from the numeric pad's, so it
    // starts no save but is still swallowed.
    keys.keyPress = [](int &KeyAscii) {
        if (KeyAscii == vbKeyEscape || KeyAscii == '+')
            KeyAscii = 0;
    };
    keys.keyUp = [helpKey](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            shell::Obre_Ajuda(helpKey, shell::vbMaximizedFocus);
    };
    keys.mouseMove = [](int, int, int, int) { statusPanels().setText(StatusPanels::Hint, QString()); };

    // Actions without an object name have no key to pass on and stay unconnected. Each connection
    // holds its own copy of runToolbar and of its key, since both are used long after this
    // function returns.
    for (QAction *a : bar->actions()) {
        const QString key = a->objectName();
        if (!key.isEmpty())
            QObject::connect(a, &QAction::triggered, &window, trapped(&window, [runToolbar, key] { runToolbar(key); }));
    }
}

std::optional<shell::ListItem> chosenLine(const ListBox &list)
{
    const int i = list.listIndex();
    if (i < 0)
        return std::nullopt;
    return shell::ListItem {list.itemValue(i), list.lineText(i)};
}

std::optional<shell::ListItem> chosenLine(const ComboBox &combo)
{
    const int i = combo.listIndex();
    if (i < 0)
        return std::nullopt;
    return shell::ListItem {combo.itemValue(i), combo.itemText(i)};
}

std::optional<qint32> shownEntryNumber(const QString &caption)
{
    // An empty caption stands for a new entry. A caption that is no number would give 0, not
    // nothing, so the window must put only the plain number there.
    return caption.isEmpty() ? std::nullopt : std::optional<qint32>(caption.toInt());
}

void showIn(QLineEdit *box, const ShownAmount &amount)
{
    // QLineEdit::setText moves the cursor to the end and clears the selection and the undo history
    // even when the text is the same, hence the comparison.
    if (box->text() != amount.text)
        box->setText(amount.text);
}

void refuseKey(Form &window, QLineEdit *box, int key)
{
    ControlEvents &e = window.events(box);
    // The box's present keyPress handler is kept and called for the other keys. Set that handler
    // first: one assigned afterwards would replace this filter. Calls for several keys can be
    // stacked.
    e.keyPress = [key, typing = e.keyPress](int &KeyAscii) {
        if (KeyAscii == key)
            KeyAscii = 0;
        else if (typing)
            typing(KeyAscii);
    };
}

void highlight(const std::function<void()> &clear, QWidget *field, QWidget *caption)
{
    clear();
    setBackColor(field, FocusBackColor);
    if (caption)
        setBold(caption, true);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
}

void toFront(QWidget *panel)
{
    panel->show();
    panel->raise();
}

ShownStatus ShownStatus::now()
{
    return {statusPanels().text(StatusPanels::Hint), statusPanels().text(StatusPanels::Status)};
}

void ShownStatus::showAgain() const
{
    statusPanels().setText(StatusPanels::Hint, hint);
    statusPanels().setText(StatusPanels::Status, status);
}

std::optional<text::Date> checkTypedMonth(QLineEdit &day, QLineEdit &month, QLabel &dateLabel, bool keepTyped)
{
    if (month.text().isEmpty())
        return std::nullopt;
    // The result has three cases: no date at all, a real date in a locked month, and a date that
    // is accepted. A null date has to be tested first, because it is not accepted either and would
    // otherwise be reported as a locked month.
    const shell::EntryDateCheck date
        = shell::checkEntryDate(day.text(), month.text(), shell::app().year.Exercici.toInt(), shell::isMonthLocked);
    if (date.date.isNull()) {
        beep();
        MsgBox(strings::str(619), vbOKOnly + vbCritical);
        month.clear();
        month.setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    // Set before the lock is looked at, so the label shows the date of a locked month too,
    // although nothing is returned for it.
    dateLabel.setText(date.date.toDisplay());
    if (!date.accepted()) {
        MsgBox(strings::str(622), vbOKOnly + vbInformation);
        if (!keepTyped) {
            month.clear();
            day.clear();
        }
        day.setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return date.date;
}

} // namespace purchases::detail
