// The small routines every window calls: status texts, the main window's
// lock, the keys and values of amount fields, the focus colour, the base of
// the interface language and closing the open windows.
#pragma once

#include "platform/dao/value.h"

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
// window up it does nothing.
void Activa_Menus(bool flag);
void installActivaMenus(std::function<void(bool)> handler);

// The decimal key of an amount field: "," and "." both give the configured
// separator (SeparadorDecimal); with none configured yet they swap. The key
// is written back and returned.
int Separador_Decimal(int &key);

// Amount text "#,##0.00", or "#,##0" when the open year's currency is "Ptes.".
QString Format_Import(const text::Currency &value);
// A field or a typed text: a Null field or a text that is no amount throws
// text::CurrencyError, as using Null or a bad number does.
QString Format_Import(const dao::Value &value);
// Unit price text "#,##0.000".
QString Format_Preu(const text::Currency &value);
QString Format_Preu(const dao::Value &value);

// "&HC0FFC0" for exactly "focus", else "&HFFFFFF".
QString Color_Focus(const QString &state);

// User text as the books store it: every apostrophe "'" becomes the acute
// accent "´", as the older books and the template charts write an elision,
// and every "%" and "+" is dropped. The cleaned text is written back into the
// argument and returned; a window shows it in the field it came from.
QString Neteja_Text_SQL(QString &text);
// The same for a text box: its text is written back only when cleaning
// changes it, so that no change handling runs for nothing.
void Neteja_Text_SQL(QLineEdit *box);

// True for 0, False for anything else.
bool Inverteix(int flag);

// True for "-" (a negative amount being typed) and for any text that reads as
// an amount; False for the empty text, letters, two decimal marks or a value
// beyond the amount range.
bool Es_Import(const QString &text);

// The digits of text as a whole number: 0 for "", 1 when there is no digit.
// Digits beyond the Long range throw std::overflow_error.
qint32 Nomes_Digits(const QString &text);

// The string-table base of a language key: 20000 for "esp", 10000 for "cat",
// 0 for any other text (compared exactly, letter case included).
int Base_Idioma(const QString &Idioma);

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
