// The small routines every window calls that reach windows: status texts,
// the main window's lock, a text box cleaned as the books store text, and
// closing the open windows; with those on values alone (general.h).
#pragma once

#include "shell/common/general.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QLineEdit;

namespace forms {
class Form;
}

namespace shell {

// Panel 2 of the main window's status bar shows text; "" empties it, but
// for a notice still shown there (below), which only a text replaces.
void Missatge_Barra(const QString &text);
// A notice on panel 2 that outlives the emptying of the status text at the
// end of a road or at a window's activation: where a print without a
// printer went. The next text that is not empty replaces it.
void noticeOnStatusBar(const QString &text);
// The notice taken back once what it said no longer holds, when it is still shown.
void withdrawNotice(const QString &text);
// A read that failed and left what a window shows incomplete, said as a
// notice: message 9911 and the failure in the user's words (errorText).
// Returns the notice's text.
QString tellIncompleteRead(const QString &failure);
QString tellIncompleteRead(const std::exception &e);
// Where prints made without a printer went, each a PDF file: told once the
// printing road is over (the prints of one road together), in a message box
// the user cannot miss, and kept on the status bar as a notice.
void tellPrintedToFile(const QString &file);

// Enables or disables the main window's toolbar buttons 1 to 9 and its top
// menus Mnu1 to Mnu7. The main window installs what it does; with no main
// window up it does nothing. Menus locked from the active window are
// unlocked when that window is hidden or closed.
void Activa_Menus(bool flag);
void installActivaMenus(std::function<void(bool)> handler);

// Neteja_Text_SQL for a text box: its text is written back only when cleaning
// changes it, so that no change handling runs for nothing.
void Neteja_Text_SQL(QLineEdit *box);

// Unloads the loaded windows, oldest first, until none is left or one stays:
// the window that is closing (when called from its QueryUnload) or one that
// refuses. So, called while a window closes, it closes exactly the windows
// loaded before it. Then the normal pointer comes back.
void Tanca_Finestres();

// Unloads every loaded window but the caller and the windows named in kept,
// oldest first. One that refuses stays, and the walk goes past it; at most
// 25 rounds. The settings and company data windows close the others so.
void closeOtherWindows(const forms::Form *caller, const QStringList &kept = {});

} // namespace shell
