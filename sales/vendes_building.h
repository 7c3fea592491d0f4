// The makers the sales window and its panels build their controls with: each
// control under its given name, placed in twips as the window was drawn.
#pragma once

#include "platform/forms/building.h"
#include "platform/forms/controls.h"
#include "platform/forms/twips.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace sales::building {

inline constexpr int kFieldHeight = 315;
inline constexpr int kLabelHeight = 255;

template <class T> T *place(T *w, const char *name, int left, int top, int width, int height)
{
    forms::named(w, name);
    forms::setTwipsGeometry(w, left, top, width, height);
    return w;
}

inline forms::Label *label(
    QWidget *parent, const char *name, const QString &caption, int left, int top, int width, int height = kLabelHeight)
{
    return place(new forms::Label(caption, parent), name, left, top, width, height);
}

inline QLineEdit *edit(QWidget *parent, const char *name, int left, int top, int width)
{
    return place(new QLineEdit(parent), name, left, top, width, kFieldHeight);
}

inline forms::ComboBox *combo(QWidget *parent, const char *name, int left, int top, int width)
{
    return place(new forms::ComboBox(parent), name, left, top, width, kFieldHeight);
}

// Frames are opaque: the panels of one stack hide the ones beneath.
inline QGroupBox *frame(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *f = place(new QGroupBox(parent), name, left, top, width, height);
    f->setAutoFillBackground(true);
    return f;
}

// A panel that is itself a frame of the window, placed and opaque likewise.
inline void placeFrame(QGroupBox *f, const char *name, int left, int top, int width, int height)
{
    place(f, name, left, top, width, height);
    f->setAutoFillBackground(true);
}

inline QPushButton *pushButton(
    QWidget *parent, const char *name, const QString &caption, int left, int top, int width, int height = 375)
{
    auto *b = place(new QPushButton(caption, parent), name, left, top, width, height);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// One member of a control array: the shared name and its index.
template <class T> T *indexed(T *w, int index)
{
    w->setProperty("Index", index);
    return w;
}

} // namespace sales::building
