// The query windows' controls as their tests reach them: found by the names
// they were given, the windows keeping them private.
#pragma once

#include "platform/forms/clear_picture.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace querytest {

template <class T> T *control(const QObject &w, const char *name)
{
    return forms::test::child<T>(&w, name);
}
inline forms::FlexGrid *gridOf(const QObject &w, const char *name)
{
    return control<forms::FlexGrid>(w, name);
}
inline forms::ComboBox *comboOf(const QObject &w, const char *name)
{
    return control<forms::ComboBox>(w, name);
}
inline QLineEdit *editOf(const QObject &w, const char *name)
{
    return control<QLineEdit>(w, name);
}
inline forms::DatePicker *pickerOf(const QObject &w, const char *name)
{
    return control<forms::DatePicker>(w, name);
}
inline QLabel *labelOf(const QObject &w, const char *name)
{
    return control<QLabel>(w, name);
}
inline QRadioButton *optionOf(const QObject &w, const char *name)
{
    return control<QRadioButton>(w, name);
}
inline QCheckBox *checkOf(const QObject &w, const char *name)
{
    return control<QCheckBox>(w, name);
}
inline QWidget *widgetOf(const QObject &w, const char *name)
{
    return control<QWidget>(w, name);
}
// A picture that clears a filter.
inline forms::ClearPicture *pictureOf(const QObject &w, const char *name)
{
    return control<forms::ClearPicture>(w, name);
}
inline QToolButton *toolOf(const QObject &w, const char *name)
{
    return control<QToolButton>(w, name);
}
inline QMenu *menuOf(const QObject &w, const char *name)
{
    return control<QMenu>(w, name);
}
// A toolbar's button, by its key.
inline QAction *commandOf(const QObject &w, const char *key)
{
    return control<QAction>(w, key);
}

} // namespace querytest
