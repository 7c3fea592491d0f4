// For tests of window layout: the texts of a window that its controls cut, as
// the controls' own fonts and the style's frames and paddings measure them,
// and the controls whose font is not the one the windows were drawn in.
#pragma once

#include "platform/forms/form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

class QWidget;

namespace forms::test {

// One line per text that does not show whole in the controls of window shown
// now (hidden ones are left out): captions of labels, buttons, check boxes,
// options, frames and tabs, the sections of column headers, the lines of
// lists, the cells of grids (every row, in view or not), and toolbar buttons
// pushed out of their toolbar; and controls that
// reach out of the window or frame they lie in. Each line names the control, its text,
// the room it needs and the room it has.
QStringList clippedTexts(const QWidget *window);

// One line per shown control of window with a caption whose font resolves to
// no Liberation font (a machine without fonts-liberation2 would give another
// sans serif, and every measure would be of that font).
QStringList foreignFonts(const QWidget *window);

// clippedTexts of window T, loaded and shown for the measure, then unloaded
// so the next company's texts load afresh.
template <class T> QStringList clippedTextsOf()
{
    T &w = forms::form<T>();
    w.show();
    QCoreApplication::processEvents();
    QStringList out = clippedTexts(&w);
    w.unloadForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

} // namespace forms::test
