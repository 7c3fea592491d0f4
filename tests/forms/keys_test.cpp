/*
 * Checks how Qt key presses become the key codes and character numbers that the forms' event
 * handlers work with. Three tables drive it: two for keyCode, without and with the typed text, and
 * one for keyAscii. Each row is a key, its modifiers, the text where it matters and the number
 * expected. shiftState and charOfKeyAscii, which goes back from number to character, are checked
 * by single lines after a table.
 */
#include "platform/forms/keys.h"

#include <gtest/gtest.h>

#include <QString>

using namespace forms;

TEST(Keys, CodesTellTheKeypadApart)
{
    // Only the modifier separates rows that share a key: Qt::Key_Plus is vbKeyAdd with
    // KeypadModifier and vbKeyOemPlus with Shift. The keypad's period and comma both give
    // vbKeyDecimal, as layouts differ in which one that key types.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int code;
    } cases[] = {
        {Qt::Key_Plus, Qt::KeypadModifier, vbKeyAdd},
        {Qt::Key_Plus, Qt::ShiftModifier, vbKeyOemPlus},
        {Qt::Key_Minus, Qt::KeypadModifier, vbKeySubtract},
        {Qt::Key_Minus, {}, vbKeyOemMinus},
        {Qt::Key_Period, Qt::KeypadModifier, vbKeyDecimal},
        {Qt::Key_Comma, Qt::KeypadModifier, vbKeyDecimal},
        {Qt::Key_Comma, {}, vbKeyOemComma},
        {Qt::Key_5, Qt::KeypadModifier, vbKeyNumpad0 + 5},
        {Qt::Key_5, {}, vbKey0 + 5},
        {Qt::Key_Return, {}, vbKeyReturn},
        {Qt::Key_Enter, Qt::KeypadModifier, vbKeyReturn},
        {Qt::Key_A, Qt::ControlModifier, vbKeyA},
        {Qt::Key_Z, Qt::ShiftModifier, vbKeyA + 25},
        {Qt::Key_F1, {}, vbKeyF1},
        {Qt::Key_F12, {}, vbKeyF1 + 11},
        {Qt::Key_Up, {}, vbKeyUp},
        {Qt::Key_Down, {}, vbKeyDown},
        {Qt::Key_Escape, {}, vbKeyEscape},
        {Qt::Key_Backtab, Qt::ShiftModifier, vbKeyTab},
    };
    // EXPECT, not ASSERT, so one wrong row does not hide the rest; the key is printed in hex to
    // match Qt's own key values.
    for (const Case &c : cases)
        EXPECT_EQ(keyCode(c.key, c.mods), c.code) << std::hex << c.key;
    // A bit for each modifier: 1 + 2 + 4 = 7.
    EXPECT_EQ(shiftState(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
    // The keypad shows in the key code alone and adds no bit here.
    EXPECT_EQ(shiftState(Qt::KeypadModifier), 0);
}

// Every key that types something has a code, so KeyDown and KeyUp come for it:
// the codes a Spanish keyboard gives on Windows, by the key that types the character.
TEST(Keys, EveryPrintableKeyOfASpanishKeyboardHasACode)
{
    // The dead-key rows have no text, so the key must decide; the Qt::Key_unknown rows have
    // nothing but text, so "é" must be reduced to E, vbKeyA + 4.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char *text;
        int code;
    } cases[] = {
        {Qt::Key_Apostrophe, {}, "'", 219},
        {Qt::Key_Question, Qt::ShiftModifier, "?", 219},
        {Qt::Key_exclamdown, {}, "¡", 221},
        {Qt::Key_questiondown, Qt::ShiftModifier, "¿", 221},
        {Qt::Key_masculine, {}, "º", 220},
        {Qt::Key_ordfeminine, Qt::ShiftModifier, "ª", 220},
        {Qt::Key_Backslash, Qt::AltModifier, "\\", 220},
        {Qt::Key_Ntilde, {}, "ñ", 192},
        {Qt::Key_Ntilde, Qt::ShiftModifier, "Ñ", 192},
        {Qt::Key_Ccedilla, {}, "ç", 191},
        {Qt::Key_Dead_Acute, {}, "", 222},
        {Qt::Key_Dead_Diaeresis, Qt::ShiftModifier, "", 222},
        {Qt::Key_Dead_Grave, {}, "", 186},
        {Qt::Key_Dead_Circumflex, Qt::ShiftModifier, "", 186},
        {Qt::Key_Semicolon, Qt::ShiftModifier, ";", vbKeyOemComma},
        {Qt::Key_Colon, Qt::ShiftModifier, ":", vbKeyOemPeriod},
        {Qt::Key_Underscore, Qt::ShiftModifier, "_", vbKeyOemMinus},
        {Qt::Key_Asterisk, Qt::ShiftModifier, "*", vbKeyOemPlus},
        {Qt::Key_Less, {}, "<", 226},
        // Shifted digits keep the digit's code; keypad keys keep theirs.
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", vbKey0 + 1},
        {Qt::Key_Slash, Qt::ShiftModifier, "/", vbKey0 + 7},
        {Qt::Key_Equal, Qt::ShiftModifier, "=", vbKey0},
        {Qt::Key_At, Qt::AltModifier, "@", vbKey0 + 2},
        {Qt::Key_Slash, Qt::KeypadModifier, "/", vbKeyDivide},
        {Qt::Key_Asterisk, Qt::KeypadModifier, "*", vbKeyMultiply},
        // An accented letter, however it comes, is its letter's key.
        {Qt::Key_Aacute, {}, "á", vbKeyA},
        {Qt::Key_unknown, {}, "é", vbKeyA + 4},
        {0x00fc, {}, "ü", vbKeyA + 20},
        {0x20ac, Qt::AltModifier, "€", vbKeyA + 4},
        // A character no key of the keyboard types still has a code.
        {Qt::Key_unknown, {}, "Ω", 231},
        // Keys that type nothing and have no code of their own stay at 0.
        {Qt::Key_Print, {}, "", 0},
        {Qt::Key_unknown, {}, "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyCode(c.key, c.mods, QString::fromUtf8(c.text)), c.code) << c.text << " " << std::hex << c.key;
}

TEST(Keys, CharacterNumbersAreWindows1252)
{
    // Tab and Delete expect 0 although they carry text, while Ctrl+S expects 19 without any, S
    // being the 19th letter. "Ω" has no place in Windows-1252 and becomes 63, the question mark.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char *text;
        int ascii;
    } cases[] = {
        {Qt::Key_Return, {}, "\r", 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
        {Qt::Key_Escape, {}, "\x1b", 27},
        {Qt::Key_Backspace, {}, "\b", 8},
        {Qt::Key_Tab, {}, "\t", 0},
        {Qt::Key_Delete, {}, "\x7f", 0},
        {Qt::Key_Up, {}, "", 0},
        {Qt::Key_F5, {}, "", 0},
        {Qt::Key_A, Qt::ControlModifier, "\x01", 1},
        {Qt::Key_S, Qt::ControlModifier, "", 19},
        {Qt::Key_A, Qt::ShiftModifier, "A", 65},
        {Qt::Key_Plus, Qt::KeypadModifier, "+", 43},
        {Qt::Key_Apostrophe, {}, "'", 39},
        {Qt::Key_unknown, {}, "´", 180},
        {Qt::Key_unknown, {}, "€", 128},
        {Qt::Key_unknown, {}, "ñ", 241},
        {Qt::Key_unknown, {}, "Ω", 63},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyAscii(c.key, c.mods, QString::fromUtf8(c.text)), c.ascii) << c.text;
    EXPECT_EQ(charOfKeyAscii(180), QString::fromUtf8("´"));
    // 128 tells Windows-1252 from Latin-1, where that number is a control character and not the
    // euro sign.
    EXPECT_EQ(charOfKeyAscii(128), QString::fromUtf8("€"));
    EXPECT_EQ(charOfKeyAscii(46), QStringLiteral("."));
    // Zero means no character, so the result is an empty string and not one holding a NUL.
    EXPECT_EQ(charOfKeyAscii(0), QString());
}
