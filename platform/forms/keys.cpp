/*
 * Translates Qt's key events into the numbers key handlers compare with. keyCode tells which key
 * was pressed, going from Qt's named keys through the keypad to the character typed, while
 * keyAscii tells which character results; both answer 0 when there is nothing to report.
 * charOfKeyAscii turns a character number back into text, and typeAcuteForApostrophe changes such
 * a number on its way to a handler.
 */
#include "platform/forms/keys.h"

#include "platform/forms/events.h"
#include "platform/text/cp1252.h"

#include <QString>

namespace forms {

int shiftState(Qt::KeyboardModifiers modifiers)
{
    // The bits add up: Ctrl with Shift gives 3, all three give 7.
    return (modifiers & Qt::ShiftModifier ? vbShiftMask : 0) | (modifiers & Qt::ControlModifier ? vbCtrlMask : 0)
        | (modifiers & Qt::AltModifier ? vbAltMask : 0);
}

namespace {

// The key of a Spanish keyboard that types c (alone, with Shift or with AltGr); 0 for none.
int codeOfCharacter(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return vbKey0 + static_cast<int>(c - U'0');
    if (c >= U'A' && c <= U'Z')
        return vbKeyA + static_cast<int>(c - U'A');
    // Small and capital letters share a code: both c and C give 65 + 2 = 67.
    if (c >= U'a' && c <= U'z')
        return vbKeyA + static_cast<int>(c - U'a');
    // Signs are grouped by the key they sit on, so "/" gives 48 + 7 = 55, the code of 7. ñ, ç and
    // ª must be matched here: each also decomposes to a plain letter, and the step after the
    // switch would report N, C or A.
    switch (c) {
    case U' ':
        return vbKeySpace;
    case U'=':
        return vbKey0;
    case U'!':
    case U'|':
        return vbKey0 + 1;
    case U'"':
    case U'@':
        return vbKey0 + 2;
    case U'·':
    case U'#':
        return vbKey0 + 3;
    case U'$':
    case U'~':
        return vbKey0 + 4;
    case U'%':
        return vbKey0 + 5;
    case U'&':
    case U'¬':
        return vbKey0 + 6;
    case U'/':
        return vbKey0 + 7;
    case U'(':
        return vbKey0 + 8;
    case U')':
        return vbKey0 + 9;
    case U'€':
        return vbKeyA + 4; // AltGr+E
    case U'`':
    case U'^':
    case U'[':
        return vbKeyOem1;
    case U'+':
    case U'*':
    case U']':
        return vbKeyOemPlus;
    case U',':
    case U';':
        return vbKeyOemComma;
    case U'-':
    case U'_':
        return vbKeyOemMinus;
    case U'.':
    case U':':
        return vbKeyOemPeriod;
    case U'ç':
    case U'Ç':
    case U'}':
        return vbKeyOem2;
    case U'ñ':
    case U'Ñ':
        return vbKeyOem3;
    case U'\'':
    case U'?':
        return vbKeyOem4;
    case U'º':
    case U'ª':
    case U'\\':
        return vbKeyOem5;
    case U'¡':
    case U'¿':
        return vbKeyOem6;
    case U'´':
    case U'¨':
    case U'{':
        return vbKeyOem7;
    case U'<':
    case U'>':
        return vbKeyOem102;
    default:
        break;
    }
    // An accented letter comes from its accent's key and then its letter's.
    const QString parts = QChar::decomposition(c);
    // "á" decomposes to "a" and a combining accent, giving 65. The ASCII letter test ends the
    // recursion after one step, as such a letter is answered by the ranges at the top. A letter
    // whose first part is itself accented gives 0.
    if (!parts.isEmpty() && parts.at(0).unicode() < 0x80 && parts.at(0).isLetter())
        return codeOfCharacter(parts.at(0).unicode());
    return 0;
}

} // namespace

int keyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Keypad 5 gives 96 + 5 = 101, the main 5 gives 53. With Num Lock off the keypad sends Home,
    // arrows and the like, which take the same codes as the separate keys.
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (keypad ? vbKeyNumpad0 : vbKey0) + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return vbKeyA + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return vbKeyF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vbKeyReturn;
    case Qt::Key_Shift:
        return vbKeyShift;
    case Qt::Key_Control:
        return vbKeyControl;
    case Qt::Key_Alt:
        return vbKeyMenu;
    case Qt::Key_Pause:
        return vbKeyPause;
    case Qt::Key_CapsLock:
        return vbKeyCapital;
    case Qt::Key_Escape:
        return vbKeyEscape;
    case Qt::Key_Space:
        return vbKeySpace;
    case Qt::Key_PageUp:
        return vbKeyPageUp;
    case Qt::Key_PageDown:
        return vbKeyPageDown;
    case Qt::Key_End:
        return vbKeyEnd;
    case Qt::Key_Home:
        return vbKeyHome;
    case Qt::Key_Left:
        return vbKeyLeft;
    case Qt::Key_Up:
        return vbKeyUp;
    case Qt::Key_Right:
        return vbKeyRight;
    case Qt::Key_Down:
        return vbKeyDown;
    case Qt::Key_Insert:
        return vbKeyInsert;
    case Qt::Key_Delete:
        return vbKeyDelete;
    case Qt::Key_Dead_Grave:
    case Qt::Key_Dead_Circumflex:
        return vbKeyOem1;
    case Qt::Key_Dead_Acute:
    case Qt::Key_Dead_Diaeresis:
        return vbKeyOem7;
    default:
        break;
    }
    // Must come before the lookup by character, which would give the keypad "+" 187 instead of
    // 107. Comma and period share one code, since the layout decides which of them the decimal key
    // types.
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return vbKeyMultiply;
        case Qt::Key_Plus:
            return vbKeyAdd;
        case Qt::Key_Minus:
            return vbKeySubtract;
        case Qt::Key_Slash:
            return vbKeyDivide;
        case Qt::Key_Comma:
        case Qt::Key_Period:
            return vbKeyDecimal;
        default:
            break;
        }
    }
    // Qt names a key that types a character by the character (its capital).
    if (qtKey >= 0x20 && qtKey < Qt::Key_Escape)
        if (const int code = codeOfCharacter(static_cast<char32_t>(qtKey)))
            return code;
    // Keys that neither their Qt code nor the character lookup settled go by their text; one
    // without text, such as F13, has no code.
    if (text.isEmpty())
        return 0;
    // A character beyond U+FFFF takes two QChars, joined here into one code point.
    const char32_t typed = text.at(0).isHighSurrogate() && text.size() > 1
        ? QChar::surrogateToUcs4(text.at(0), text.at(1))
        : text.at(0).unicode();
    if (typed < 0x20 || typed == 0x7F)
        return 0;
    const int code = codeOfCharacter(typed);
    // A printable character found on no key, such as a Cyrillic letter, still gets a nonzero code,
    // 231.
    return code ? code : vbKeyPacket;
}

int keyAscii(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // These are settled by key, before the text is looked at, so the result does not depend on
    // what text the event carries for them.
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return 0;
    default:
        break;
    }
    // Ctrl+C gives 3. Alt is ruled out because Windows reports AltGr as Ctrl+Alt: AltGr+E must go
    // on to its text and give 128 for "€", not 5.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier) && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey - Qt::Key_A + 1;
    if (text.isEmpty())
        return 0;
    // Only the first character counts; a surrogate pair is kept whole so that it converts as one
    // character, not as two halves.
    const QString first = text.left(text.at(0).isHighSurrogate() ? 2 : 1);
    if (first.at(0).unicode() < 32 || first.at(0).unicode() == 127)
        return 0;
    const QByteArray bytes = text::toCp1252(first);
    // Through unsigned char, "é" is 233; a signed char would make it negative.
    return bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.at(0));
}

QString charOfKeyAscii(int keyAscii)
{
    // 0 means no character, so it gives an empty string, as does a number that does not fit in one
    // byte.
    if (keyAscii <= 0 || keyAscii > 255)
        return {};
    return text::fromCp1252(QByteArray(1, static_cast<char>(keyAscii)));
}

void typeAcuteForApostrophe(ControlEvents &events)
{
    // The handler already set is moved into the new one, so set it before calling this; assigning
    // keyPress later would drop the replacement. KeyAscii is a reference, so the inner handler
    // sees 180 and may still change it.
    events.keyPress = [own = std::move(events.keyPress)](int &KeyAscii) {
        if (KeyAscii == '\'')
            KeyAscii = 180;
        // The control may have had no handler; the accent is then still put in.
        if (own)
            own(KeyAscii);
    };
}

} // namespace forms
