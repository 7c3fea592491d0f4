// Small helpers for windows that build their controls in code: every control
// carries its given name, and toolbar buttons are found by their key.
#pragma once

#include "platform/forms/twips.h"

#include <QString>
#include <QStyle>

class QAction;
class QToolBar;

namespace forms {

// Gives control its name (the name the windows and tests find it by) and returns it.
template <class T> T *named(T *control, const char *name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A new control on parent, named and placed in twips.
template <class T> T *placed(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    T *control = named(new T(parent), name);
    setTwipsGeometry(control, left, top, width, height);
    return control;
}

// A toolbar button with a standard icon; key is its object name and its data.
QAction *addToolButton(QToolBar *bar, const char *key, QStyle::StandardPixmap icon);

} // namespace forms
