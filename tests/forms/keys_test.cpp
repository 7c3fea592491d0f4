#include "platform/forms/keys.h"

#include <gtest/gtest.h>

#include <QString>

using namespace forms;

TEST(Keys, CodesTellTheKeypadApart)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int code;
    } cases[] = {
        { Qt::Key_Plus, Qt::KeypadModifier, vbKeyAdd },
        { Qt::Key_Plus, Qt::ShiftModifier, vbKeyOemPlus },
        { Qt::Key_Minus, Qt::KeypadModifier, vbKeySubtract },
        { Qt::Key_Minus, {}, vbKeyOemMinus },
        { Qt::Key_Period, Qt::KeypadModifier, vbKeyDecimal },
        { Qt::Key_Comma, Qt::KeypadModifier, vbKeyDecimal },
        { Qt::Key_Comma, {}, vbKeyOemComma },
        { Qt::Key_5, Qt::KeypadModifier, vbKeyNumpad0 + 5 },
        { Qt::Key_5, {}, vbKey0 + 5 },
        { Qt::Key_Return, {}, vbKeyReturn },
        { Qt::Key_Enter, Qt::KeypadModifier, vbKeyReturn },
        { Qt::Key_A, Qt::ControlModifier, vbKeyA },
        { Qt::Key_Z, Qt::ShiftModifier, vbKeyA + 25 },
        { Qt::Key_F1, {}, vbKeyF1 },
        { Qt::Key_F12, {}, vbKeyF1 + 11 },
        { Qt::Key_Up, {}, vbKeyUp },
        { Qt::Key_Down, {}, vbKeyDown },
        { Qt::Key_Escape, {}, vbKeyEscape },
        { Qt::Key_Backtab, Qt::ShiftModifier, vbKeyTab },
        { Qt::Key_Ccedilla, {}, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyCode(c.key, c.mods), c.code) << std::hex << c.key;
    EXPECT_EQ(shiftState(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
    EXPECT_EQ(shiftState(Qt::KeypadModifier), 0);
}

TEST(Keys, CharacterNumbersAreWindows1252)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char *text;
        int ascii;
    } cases[] = {
        { Qt::Key_Return, {}, "\r", 13 },
        { Qt::Key_Enter, Qt::KeypadModifier, "\r", 13 },
        { Qt::Key_Escape, {}, "\x1b", 27 },
        { Qt::Key_Backspace, {}, "\b", 8 },
        { Qt::Key_Tab, {}, "\t", 0 },
        { Qt::Key_Delete, {}, "\x7f", 0 },
        { Qt::Key_Up, {}, "", 0 },
        { Qt::Key_F5, {}, "", 0 },
        { Qt::Key_A, Qt::ControlModifier, "\x01", 1 },
        { Qt::Key_S, Qt::ControlModifier, "", 19 },
        { Qt::Key_A, Qt::ShiftModifier, "A", 65 },
        { Qt::Key_Plus, Qt::KeypadModifier, "+", 43 },
        { Qt::Key_Apostrophe, {}, "'", 39 },
        { Qt::Key_unknown, {}, "´", 180 },
        { Qt::Key_unknown, {}, "€", 128 },
        { Qt::Key_unknown, {}, "ñ", 241 },
        { Qt::Key_unknown, {}, "Ω", 63 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyAscii(c.key, c.mods, QString::fromUtf8(c.text)), c.ascii) << c.text;
    EXPECT_EQ(charOfKeyAscii(180), QString::fromUtf8("´"));
    EXPECT_EQ(charOfKeyAscii(128), QString::fromUtf8("€"));
    EXPECT_EQ(charOfKeyAscii(46), QStringLiteral("."));
    EXPECT_EQ(charOfKeyAscii(0), QString());
}
