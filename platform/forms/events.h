// The events a window handles for one of its controls, or for itself. A window
// fills the handlers it needs (form.events(txtnom).keyPress = ...); an empty
// handler is not called. The arguments a handler may change are passed by
// reference: KeyAscii set to 0 swallows the character and set to another number
// types that character instead; KeyCode set to 0 keeps the key from the control;
// Cancel set to true in Validate keeps the focus in the control.
#pragma once

#include <QString>

#include <functional>

namespace forms {

struct ControlEvents {
    std::function<void(int &KeyCode, int Shift)> keyDown;
    std::function<void(int &KeyAscii)> keyPress;
    std::function<void(int &KeyCode, int Shift)> keyUp;
    std::function<void()> gotFocus;
    std::function<void()> lostFocus;
    // Text boxes, labels, editable combos and date pickers: the content changed,
    // by typing or by code.
    std::function<void()> change;
    // Buttons; check and option buttons when their value changes; lists and
    // combos when their selected line changes (by code too); grids, labels and
    // frames on a mouse click.
    std::function<void()> click;
    std::function<void()> dblClick;
    // The focus is about to leave for a control that causes validation.
    std::function<void(bool &Cancel)> validate;
    // Grids: LeaveCell and EnterCell as the current cell moves (Row and Col
    // already name the new cell in both).
    std::function<void()> leaveCell;
    std::function<void()> enterCell;
    // Button and Shift as for keys; X and Y in twips within the control.
    std::function<void(int Button, int Shift, int X, int Y)> mouseMove;
    // A mouse button pressed or let go over the control (Button: the one that changed).
    std::function<void(int Button, int Shift, int X, int Y)> mouseDown;
    std::function<void(int Button, int Shift, int X, int Y)> mouseUp;
    // Shown in panel 1 of the main window's status bar while the mouse moves over
    // the control; empty: the panel keeps what it shows.
    QString hint;
};

} // namespace forms
