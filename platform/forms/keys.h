// Key codes and shift states as the windows' key handlers see them: the codes
// of the Windows virtual keys (KeyDown/KeyUp) and the character numbers of
// Windows-1252 (KeyPress), so handlers compare with the numbers they were
// written with. The keypad keys have codes of their own (the keypad "+" is 107,
// the main "+" is 187), which is how a window tells them apart.
#pragma once

#include <QString>

namespace forms {

// KeyDown / KeyUp codes.
enum : int {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18,
    vbKeyPause = 19,
    vbKeyCapital = 20,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKey0 = 48, // to vbKey0 + 9
    vbKeyA = 65, // to vbKeyA + 25, whatever the shift state
    vbKeyNumpad0 = 96, // to vbKeyNumpad0 + 9
    vbKeyMultiply = 106,
    vbKeyAdd = 107,
    vbKeySubtract = 109,
    vbKeyDecimal = 110,
    vbKeyDivide = 111,
    vbKeyF1 = 112, // to vbKeyF1 + 11
    // The keys for signs, as a Spanish keyboard has them.
    vbKeyOem1 = 186, // ` ^ [
    vbKeyOemPlus = 187, // + * ]
    vbKeyOemComma = 188, // , ;
    vbKeyOemMinus = 189, // - _
    vbKeyOemPeriod = 190, // . :
    vbKeyOem2 = 191, // ç Ç }
    vbKeyOem3 = 192, // ñ Ñ
    vbKeyOem4 = 219, // ' ?
    vbKeyOem5 = 220, // º ª \ (left of 1)
    vbKeyOem6 = 221, // ¡ ¿
    vbKeyOem7 = 222, // ´ ¨ {
    vbKeyOem102 = 226, // < >
    vbKeyPacket = 231, // a character that no key of the keyboard types
};

// Shift state bits.
enum : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// The KeyDown code of a Qt key: a key that types a character has the code of
// the key that types it on a Spanish keyboard (a shifted digit its digit's, an
// accented letter its letter's), so every key that types has one; text is what
// the key types, for keys Qt knows by it alone. 0 for a key that has none.
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text = {});
// The shift state of Qt modifiers.
int shiftState(Qt::KeyboardModifiers modifiers);
// The KeyPress character number of a key event: 13 Enter, 27 Esc, 8 Backspace,
// 1..26 for Ctrl+A..Z, the Windows-1252 number of a typed character (63, "?",
// for one the set lacks); 0 when the key types no character (arrows, Tab, F keys).
int keyAscii(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);
// The character a KeyPress number stands for (Windows-1252), as inserted when a
// handler changes the number.
QString charOfKeyAscii(int keyAscii);

struct ControlEvents;
// A typed apostrophe types the acute accent "´" (180) instead, before the
// control's own key press handling: names are written with it.
void typeAcuteForApostrophe(ControlEvents &events);

} // namespace forms
