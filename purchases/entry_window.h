// What the two purchase entry windows (received invoices, disbursements)
// have alike: in twips, the design size, the right-hand place their frames
// share, the caption/field/frame makers and the Guardar-Ayuda-Cancelar
// toolbar; their step runner, the bank combo's click, the keys they take
// before their fields, the focus highlight, the frame brought to the front,
// the status bar a refused save gives back, and the month checked against
// the date and the month locks.
#pragma once

#include "platform/forms/fonts.h"

#include "platform/text/date.h"
#include "shell/common/register_lists.h"

#include <QString>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QWidget;

namespace forms {
class ComboBox;
class Form;
class ListBox;
} // namespace forms

namespace purchases {
struct ShownAmount;
} // namespace purchases

namespace purchases::detail {

// The design size inside the borders, and one row's height.
inline constexpr int kClientWidth = 11340;
inline constexpr int kClientHeight = 6810;
inline constexpr int kRowHeight = 315;
// The right-hand place of the frames, of which the one raised last is seen.
inline constexpr int kRightLeft = 5760, kRightTop = 480, kRightWidth = kClientWidth - 120 - kRightLeft,
                     kRightHeight = kClientHeight - 120 - kRightTop;

// A white field one row high; maxLength limits what the user types (0: free).
QLineEdit *field(QWidget *parent, const char *name, int left, int top, int width, int maxLength = 0);
// A combo box one row high, white.
forms::ComboBox *whiteCombo(QWidget *parent, const char *name, int left, int top, int width);

// "Toolbar1" along the top left: buttons Guardar, Ayuda and Cancelar (2 and
// 4 separate them), found by key and never taking the focus.
QToolBar *entryToolbar(QWidget *window);

using forms::setBold;

// Runs one step of a load, clearing or activation: a failure is only logged
// (as the window's, while doing what) and the next step runs.
void ignoringErrors(const char *window, const char *what, const std::function<void()> &step);

// The list follows the name typed into its field: the first line that begins
// with it, none for an empty name. A chosen line whose text is the name,
// apostrophes aside, stays chosen: of two parties of one name, the one taken
// from the list is the one meant, and so it stays when the save turns the
// name's apostrophe into "´".
void followTyped(forms::ListBox &list, const QString &typed);
// After a refill, which keeps the chosen line: with none chosen, the typed
// name finds its first line.
void findTyped(forms::ListBox &list, const QString &typed);

// The bank chosen changed (by a click, a key or its list): with none chosen
// while the combo holds the window's focus and a day is typed, the first
// (blank) line. The list is never dropped down again here: the next Enter
// would meet a list the user did not open; it drops down when the combo
// gets the focus.
void bankClicked(const QWidget &window, const QLineEdit &day, forms::ComboBox &bank);

// The window sees every key first: Esc runs escape and the numeric pad's "+"
// runs save, and neither Esc nor any "+" reaches a field (the main
// keyboard's "+" is lost); F1 opens the help under helpKey; a pointer move
// empties the hint. Each button of bar runs runToolbar with its key, trapped.
void wireEntryKeys(forms::Form &window, QToolBar *bar, const QString &helpKey, std::function<void()> escape,
    std::function<void()> save, std::function<void(const QString &)> runToolbar);

// The line chosen in a list or combo, by its key and text; none with none chosen.
std::optional<shell::ListItem> chosenLine(const forms::ListBox &list);
std::optional<shell::ListItem> chosenLine(const forms::ComboBox &combo);
// The number a window's entry-number caption shows: the saved entry being
// changed; none for a new entry.
std::optional<qint32> shownEntryNumber(const QString &caption);
// The box shows the amount, unless it already does.
void showIn(QLineEdit *box, const ShownAmount &amount);

// A key the box never takes, before its typing.
void refuseKey(forms::Form &window, QLineEdit *box, int key);

// The field with the focus lit and its caption bold, after clear has taken
// every other highlight off; a box's text selected.
void highlight(const std::function<void()> &clear, QWidget *field, QWidget *caption);
// A frame of the right-hand place shown in front of the others.
void toFront(QWidget *panel);

// The status bar's hint and status as a save found them: a refused save
// says the same again, whatever the work and the fields it left said meanwhile.
struct ShownStatus {
    QString hint, status;

    static ShownStatus now();
    void showAgain() const;
};

// The month typed, on Enter or on leaving it, against the date check and
// the month locks. No such date: 619 after a beep, the month emptied and
// given the focus. A locked month: 622, the day and month emptied unless
// keepTyped, the day given the focus. The date label shows the date once
// there is one. The date when it may be saved; nothing for an empty month.
std::optional<text::Date> checkTypedMonth(QLineEdit &day, QLineEdit &month, QLabel &dateLabel, bool keepTyped);

} // namespace purchases::detail
