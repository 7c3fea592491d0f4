// What the six register windows share: the toolbar of five commands by key,
// the browse and edit modes kept by the window itself, the list whose lines
// carry their records' keys, the window's keys (Esc, the keypad "+", Ctrl+A,
// F1), the focus colours, the fixed size of the classic window mode, and the
// messages that report a save or a delete.
#pragma once

#include "platform/forms/colours.h"
#include "platform/forms/form.h"
#include "platform/text/currency.h"
#include "registers/register_types.h"
#include "shell/main_window/window_mode.h"

#include <functional>
#include <optional>
#include <utility>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace store {
struct YearContext;
}

namespace forms {
class ComboBox;
class ListBox;
}

namespace registers {

// Detail fields while browsing; lists and the search box while editing.
inline constexpr forms::VbColor Grey = 0xE0E0E0;
// The design size of a register window, kept in the classic window mode.
inline constexpr int kWidthTwips = shell::kWorkingWidthTwips;
inline constexpr int kHeightTwips = shell::kWorkingHeightTwips;
// What that size leaves inside the window's borders and title bar: the
// controls lie within it, so no window frame cuts them.
inline constexpr int kClientWidthTwips = 11340;
inline constexpr int kClientHeightTwips = 6810;
// Where the lists and detail frames end, a margin above the lower border.
inline constexpr int kBottomTwips = kClientHeightTwips - 120;

// The status text while a new record is typed; the same in both languages.
QString newRecordText();

// An amount field's text as the amount stored: an empty field is 0; a text
// that is no amount (a lone "-" included) is nothing.
std::optional<text::Currency> amountOf(const QString &text);

class RegisterWindow : public forms::Form {
    Q_OBJECT
public:
    enum class Mode { Browse, Change, New };

    virtual void OMPLE_LLISTA();
    virtual void MUESTRA_DADES() = 0;

    // The toolbar's commands.
    virtual void Modifica_Registre() = 0;
    virtual void Alta_Registre() = 0;
    virtual void Graba_Registre() = 0;
    virtual void Esborra_Registre() = 0;
    // An edit is dropped without a question, back to browsing; while
    // browsing the window hides, leaving the main window unlocked.
    void Tanca_Registre();
    // Runs the command of a button key, as a click on it does.
    void runCommand(const QString &key);
    // Toolbar1's button of a key ("Modificar", "Alta", "Grabar", "Esborrar", "Tancar").
    QAction *button(const QString &key) const;

protected:
    explicit RegisterWindow(const QString &name);

    // The list and the detail frame, as the window built them.
    forms::ListBox *listBox() const { return m_list; }
    QGroupBox *detailFrame() const { return m_frame; }

    // Set by each window as it builds its controls.
    QString m_helpKey;
    bool m_refillOnActivate = true;
    bool m_escapeClosesWindow = true; // Esc on the window cancels or closes

    Mode m_mode = Mode::Browse;
    qint32 m_key = 0;
    bool m_filling = false; // the list is being refilled: its selection changes are no clicks
    bool m_readByPress = false; // the mouse button down on the list chose a line and read it

    // The records of the list, read for the open year.
    virtual std::vector<shell::ListItem> readLines(const store::YearContext &ctx) = 0;
    // The list read again, its chosen line kept: records others added show.
    void readListAgain();
    // The key of the selected line; 0 with none.
    qint32 selectedKey() const;
    bool hasSelection() const;
    // Selects a line (-1: none); the detail follows as after a click.
    void selectLine(int row);

    // Buttons 1, 2 and 5 while browsing, 4 while editing; button 7 with its caption.
    void setEditButtons(bool editing);
    // The window's status text for its mode: "", message 314 or "Alta ...".
    QString modeText() const;

    // Builders for the windows' controls, geometry in twips.
    // The toolbar, then the window's big title line and the line below it.
    std::pair<QLabel *, QLabel *> addHeader(const char *title, const char *line);
    // A field's caption, in bold while the field has the focus.
    QLabel *addCaption(QWidget *parent, const char *name, int left, int top, int width, QWidget *field);
    QLineEdit *addField(QWidget *parent, const char *name, int left, int top, int width, int maxLength);
    forms::ComboBox *addCombo(QWidget *parent, const char *name, int left, int top, int width);
    forms::ListBox *addList(const char *name, int left, int top, int width, int height);
    // The detail frame; enabled while editing.
    QGroupBox *addFrame(int left, int top, int width, int height);

    // Field behaviour: the focus colour, and white on leaving only while
    // editFrame is enabled (so fields keep their grey while browsing).
    void wireFocus(QWidget *field, QWidget *editFrame);
    // Enter moves on in tab order.
    void enterMovesOn(QWidget *field);
    // Up and Down move round the fields, passing over a hidden one.
    void arrowRing(const QList<QWidget *> &ring);
    // An amount field: the amount box's typing (Enter runs onEnter), without
    // the emptying at each key release unless checkOnKeyUp; leaving it
    // formats the amount. An amount with a fraction the year does not keep
    // is refused at Enter and stays as typed. Call it after wireFocus.
    void amountField(QLineEdit *field, bool checkOnKeyUp, const std::function<void()> &onEnter);
    // The amount of an amount field as the save stores it; where it holds no
    // amount, or a fraction the year does not keep, nothing, told, and the
    // field gets the focus with its text as typed.
    std::optional<text::Currency> fieldAmount(QLineEdit *field);
    // The list: a click shows its record, a double click or Enter runs onEnter.
    void wireList(const std::function<void()> &onEnter, bool enterConsumed = true);
    static void paint(const QList<QWidget *> &controls, forms::VbColor colour);

    // The messages of a save: the refusal or failure (false, the edit stays),
    // or message 314 with the rows saved and message 327 for each copy of the
    // name when showCopies (true, the record is saved).
    bool reportSave(const SaveResult &r, bool showCopies);
    // While browsing with a line selected: the question (text n, then 25) and,
    // on Yes, remove on the selected record, then the check's refusal or the
    // failure, or message 311 with the rows. True when the record is gone.
    bool deleteSelected(
        int question, const std::function<DeleteResult(const store::YearContext &ctx, qint32 key)> &remove);
    // A value of the detail that cannot be stored: the message, the field gets the focus.
    void refuseValue(int message, QWidget *field);

    void onLoad() override;
    void onActivate() override;
    void onComeBack() override;
    void onResize() override;

    // Load: captions from the string table, the window's own set-up, browse
    // mode with the list, then the size rule.
    virtual void Posa_Textos() = 0;
    virtual void setUp() { }
    virtual void enterBrowse() = 0;
    // Tancar's two roads: the edit dropped, and the window's own tidying
    // once it is hidden.
    virtual void dropEdit() { enterBrowse(); }
    virtual void onHidden() { }
    // While browsing, the record shown read again from the files (the
    // window active again); nothing where none is shown.
    virtual void showAgain() { }

private:
    friend struct RegisterWindowTesting; // tests read the mode

    // The mode is the window's own: activating the window or writing the
    // status bar never turns an entry into another.
    Mode mode() const { return m_mode; }

    void addToolbar();
    void wireWindowKeys();
    // readLines(), a failure to read told.
    std::vector<shell::ListItem> linesTold();

    QToolBar *m_toolbar = nullptr; // Toolbar1
    QGroupBox *m_frame = nullptr; // frame
    forms::ListBox *m_list = nullptr;
};

} // namespace registers
