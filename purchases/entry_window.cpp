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
#include "purchases/purchase_checks.h"
#include "shell/common/help.h"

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
    try {
        step();
    } catch (const std::exception &e) {
        qWarning("velmora: %s: %s: %s", window, what, e.what());
    }
}

void followTyped(ListBox &list, const QString &typed)
{
    if (list.listIndex() >= 0 && list.selectedText() == typed)
        return;
    list.setListIndex(typed.isEmpty() ? -1 : list.findString(typed));
}

void findTyped(ListBox &list, const QString &typed)
{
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
    keys.keyDown = [escape = std::move(escape), save = std::move(save)](int &KeyCode, int) {
        if (KeyCode == vbKeyEscape) {
            KeyCode = 0;
            escape();
        } else if (KeyCode == vbKeyAdd) {
            KeyCode = 0;
            save();
        }
    };
    keys.keyPress = [](int &KeyAscii) {
        if (KeyAscii == vbKeyEscape || KeyAscii == '+')
            KeyAscii = 0;
    };
    keys.keyUp = [helpKey](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            shell::Obre_Ajuda(helpKey, shell::vbMaximizedFocus);
    };
    keys.mouseMove = [](int, int, int, int) { statusPanels().setText(StatusPanels::Hint, QString()); };

    for (QAction *a : bar->actions()) {
        const QString key = a->objectName();
        if (!key.isEmpty())
            QObject::connect(a, &QAction::triggered, &window, trapped(&window, [runToolbar, key] { runToolbar(key); }));
    }
}

bool blankOrMinus(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("-");
}

int tell(const std::vector<Notice> &notices)
{
    int answer = 0;
    for (const Notice &n : notices) {
        if (n.beep)
            beep();
        answer = MsgBox(n.text, n.style);
    }
    return answer;
}

CheckOutcome checkAndTell(const store::YearContext &ctx, const CheckSettings &settings, EntryTexts &e)
{
    CheckAnswers answers;
    for (;;) {
        CheckOutcome c = Valida_Apunt(ctx, settings, e, answers);
        const int answer = tell(c.notices);
        if (c.question == EntryQuestion::None || answer != vbYes)
            return c;
        if (c.question == EntryQuestion::Duplicate)
            answers.duplicate = true;
        else
            answers.difference = true;
    }
}

} // namespace purchases::detail
