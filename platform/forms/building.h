// The makers windows build their controls with: every control carries its
// given name (the name the windows and tests find it by) and is placed in
// twips as the window was drawn; toolbar buttons are found by their key.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/fonts.h"
#include "platform/forms/twips.h"

#include <QString>
#include <QStyle>

class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace forms {

// The heights the windows were drawn with.
inline constexpr int kFieldHeight = 315;
inline constexpr int kLabelHeight = 255;
inline constexpr int kButtonHeight = 375;

// Gives control its name and returns it.
template <class T> T *named(T *control, const char *name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// Names a control made elsewhere and places it in twips.
template <class T> T *place(T *control, const char *name, int left, int top, int width, int height)
{
    named(control, name);
    setTwipsGeometry(control, left, top, width, height);
    return control;
}

// A new control on parent, named and placed in twips.
template <class T> T *placed(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    return place(new T(parent), name, left, top, width, height);
}

// One member of a control array: the shared name and its index.
template <class T> T *indexed(T *control, int index)
{
    control->setProperty("Index", index);
    return control;
}

Label *label(QWidget *parent, const char *name, int left, int top, int width, int height = kLabelHeight);
Label *label(
    QWidget *parent, const char *name, const QString &caption, int left, int top, int width, int height = kLabelHeight);
QLineEdit *edit(QWidget *parent, const char *name, int left, int top, int width, int height = kFieldHeight);
ComboBox *combo(QWidget *parent, const char *name, int left, int top, int width, int height = kFieldHeight);
QGroupBox *frame(QWidget *parent, const char *name, int left, int top, int width, int height);
// A frame of a stack of panels: opaque, so the one in front hides the ones beneath.
QGroupBox *opaqueFrame(QWidget *parent, const char *name, int left, int top, int width, int height);
void makeOpaque(QGroupBox *frame);
// A button reached by Tab: a click leaves the focus where it was.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
    int height = kButtonHeight);

// A control's caption bold; the control back.
template <class T> T *bold(T *control)
{
    setBold(control, true);
    return control;
}

// A label whose caption wraps at its width; the label back.
template <class T> T *wrapping(T *label)
{
    label->setWordWrap(true);
    return label;
}

// A caption set as a title: bold, at that point size.
void setTitleFont(QWidget *caption, int pointSize);

// An empty toolbar, its buttons showing their texts in that style.
QToolBar *toolbar(QWidget *parent, const char *name, Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly);
// A toolbar button with a standard icon; key is its object name and its data.
QAction *addToolButton(QToolBar *bar, const char *key, QStyle::StandardPixmap icon);
// A toolbar button with no icon: its text is set with the window's texts.
QAction *addTextButton(QToolBar *bar, const char *key);
// The toolbar is worked with the mouse: its buttons take no part in the typing order.
void keepOutOfTabOrder(QToolBar *bar);

} // namespace forms
