// Colours as the windows give them: a number &HBBGGRR (red in the low byte).
// A number with the top bit set names a system colour (&H8000000F is the face
// of a button), taken from the application's palette.
#pragma once

#include <QtGlobal>

class QColor;
class QLabel;
class QWidget;

namespace forms {

using VbColor = quint32;

constexpr VbColor rgb(int red, int green, int blue)
{
    return static_cast<VbColor>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}

constexpr VbColor White = 0xFFFFFF;
constexpr VbColor Black = 0x000000;
constexpr VbColor FocusBackColor = 0xC0FFC0; // light green: the field with the focus
constexpr VbColor ButtonFace = 0x8000000F; // system colour of a button's face
constexpr VbColor WindowBackground = 0x80000005;
constexpr VbColor WindowText = 0x80000008;

QColor toQColor(VbColor colour);
VbColor fromQColor(const QColor &colour);

// BackColor and ForeColor of a control. Fields (text boxes, lists, combos, date
// pickers, grids) colour their writing area; labels, frames, check and option
// buttons colour their face.
void setBackColor(QWidget *control, VbColor colour);
VbColor backColor(const QWidget *control);
void setForeColor(QWidget *control, VbColor colour);
VbColor foreColor(const QWidget *control);

// The label that captions a control: the QLabel of its window whose buddy it is.
QLabel *captionOf(const QWidget *control);

// The focus rule every entry field follows: light green with its caption in
// bold while it has the focus, white with its caption in normal weight when it
// loses it. Windows call it from their GotFocus and LostFocus handlers.
void paintFocus(QWidget *control, bool focused);

} // namespace forms
