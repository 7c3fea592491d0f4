// MsgBox: every message the program shows, with the styles and answers the
// windows were written with. A message has no title of its own: the box shows
// the program's name. Every message goes through one answerer; the program's
// shows a box and waits, a test's records the message and answers from a script.
// Beep: the one beep of every window, which a test counts instead.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace forms {

// Buttons (add one icon and at most one default button).
enum : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// Answers.
enum : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

int MsgBox(const QString &prompt, int style = vbOKOnly);

// The narrowest a box is: wide enough for its title bar to show the program's name whole.
inline constexpr int MessageBoxMinWidthTwips = 4500;
// The box the program's answerer shows for a message, built and not shown:
// the style's icon and buttons (each button's "velmoraAnswer" property is its
// answer), the default and Esc buttons, the program's name as its title.
std::unique_ptr<QMessageBox> messageBox(const QString &prompt, int style, QWidget *parent = nullptr);

// The answer of the default button of a style (what Enter gives).
int defaultAnswer(int style);

using MsgBoxAnswerer = std::function<int(const QString &prompt, int style)>;
// Installs an answerer (an empty one restores the program's); returns the one
// it replaces. The program's answerer shows a box, except under a headless
// platform (offscreen, minimal), where nobody could answer: there it warns and
// gives the default answer.
MsgBoxAnswerer installMsgBoxAnswerer(MsgBoxAnswerer answerer);

// Beeps, or runs the installed hook instead.
void beep();
using BeepHook = std::function<void()>;
// Installs a hook (an empty one restores the beep); returns the one it replaces.
BeepHook installBeepHook(BeepHook hook);

} // namespace forms
